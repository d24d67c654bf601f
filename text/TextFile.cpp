// Library files read line by line: code page 932 files as their own bytes,
// UTF-8 and UTF-16 files decoded (text/TextEncoding.h) and stored as UTF-8.
#include "text/TextFile.h"
#include "text/FilePath.h"
#include "text/Utf8.h"
#include "platform/Scoped.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

// ---- Opening -----------------------------------------------------------------

FILE *OpenTextFile(const WCHAR *path, TextDecoder *decoder)
{
    memset(decoder, 0, sizeof *decoder);
    decoder->encoding = TEXT_CP932;
    WCHAR platformPath[PLATFORM_PATH_SIZE];
    ScopedHandle handle(CreateFileW(PlatformPath(path, platformPath, PLATFORM_PATH_SIZE), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    // A name like con.txt or com1.txt opens a device, whose read may never
    // return: only a file on a disk is read.
    if (!handle.Valid() || GetFileType(handle.Get()) != FILE_TYPE_DISK)
        return NULL;
    size_t textStart;
    decoder->encoding = DecideFileEncoding(handle.Get(), &textStart);
    if (SetFilePointer(handle.Get(), (LONG)textStart, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return NULL;
    // Binary for every encoding: the reader itself reads CR LF as LF and ends
    // code page 932 text at a Ctrl-Z, as a text-mode stream would, so that a
    // file still undecided can turn out UTF-8.
    int descriptor = _open_osfhandle((intptr_t)handle.Get(), _O_RDONLY | _O_BINARY);
    if (descriptor == -1)
        return NULL;
    handle.Release();   // the descriptor owns it now
    FILE *file = _fdopen(descriptor, "rb");
    if (!file)
        _close(descriptor);   // closes the handle too
    return file;
}

// ---- Tabs --------------------------------------------------------------------

// Blocks whose characters East Asian fonts draw full width: Hangul, CJK and
// the full-width forms, for the characters among them that code page 932 lacks.
static int IsWideBlock(int codePoint)
{
    static const struct { int first, last; } WIDE[] = {
        { 0x1100, 0x115F }, { 0x2E80, 0x303E }, { 0x3041, 0x33FF }, { 0x3400, 0x4DBF },
        { 0x4E00, 0x9FFF }, { 0xA000, 0xA4CF }, { 0xAC00, 0xD7A3 }, { 0xF900, 0xFAFF },
        { 0xFE30, 0xFE4F }, { 0xFF00, 0xFF60 }, { 0xFFE0, 0xFFE6 }, { 0x20000, 0x3FFFD },
    };
    for (size_t i = 0; i < sizeof WIDE / sizeof WIDE[0]; ++i)
        if (codePoint >= WIDE[i].first && codePoint <= WIDE[i].last)
            return 1;
    return 0;
}

int CharacterColumns(int codePoint)
{
    if (codePoint >= 0 && codePoint < 0x80)
        return 1;
    WCHAR wide[2];
    int units = 1;
    if (codePoint >= 0x10000) {
        wide[0] = (WCHAR)(0xD800 + ((codePoint - 0x10000) >> 10));
        wide[1] = (WCHAR)(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        units = 2;
    } else {
        wide[0] = (WCHAR)codePoint;
    }
    // No best fit: only the code page's own characters take its widths.
    char bytes[8];
    BOOL lacking = FALSE;
    int count = WideCharToMultiByte(TEXT_CODE_PAGE, WC_NO_BEST_FIT_CHARS, wide, units, bytes, sizeof bytes, NULL, &lacking);
    if (count > 0 && !lacking)
        return count;
    return IsWideBlock(codePoint) ? 2 : 1;
}

// Tab stops every tabLength columns. A code page 932 byte is one column, so a
// double-byte character takes two; a UTF-8 line counts columns per character.
// The result must fit capacity in bytes, or the line stays as it was.
static int ExpandTabsIn(char *line, int capacity, int tabLength, int utf8)
{
    // The settings store already turns a TAB_LEN below 1 into the default; a
    // caller that sets the record by hand gets the line back untouched.
    if (!line || capacity < 1 || tabLength < 1)
        return 0;
    const char *end = (const char *)memchr(line, '\0', (size_t)capacity);
    if (!end)
        return 0;
    if (!memchr(line, '\t', (size_t)(end - line)))
        return 1;   // already its own expansion; most lines have no tab

    // A line buffer's worth fits on the stack, so reading a line allocates nothing.
    char local[LINE_BUFFER_SIZE];
    char *work = capacity <= LINE_BUFFER_SIZE ? local : (char *)malloc((size_t)capacity);
    if (!work)
        return 0;
    int length = 0;
    int column = 0;
    int fits = 1;
    for (const char *p = line; p < end && fits;) {
        if (*p == '\t') {
            int spaces = tabLength - column % tabLength;
            if (spaces > capacity - 1 - length) {
                fits = 0;
            } else {
                memset(work + length, ' ', (size_t)spaces);
                length += spaces;
                column += spaces;
            }
            ++p;
            continue;
        }
        int count = 1;
        int columns = 1;
        if (utf8)
            columns = CharacterColumns(DecodeStoredUtf8(p, &count));
        if (count > end - p)
            count = (int)(end - p);
        if (count > capacity - 1 - length) {
            fits = 0;
        } else {
            memcpy(work + length, p, (size_t)count);
            length += count;
            column += columns;
            p += count;
        }
    }
    if (fits) {
        work[length] = '\0';
        memcpy(line, work, (size_t)length + 1);
    }
    if (work != local)
        free(work);
    return fits;
}

// ---- Lines -------------------------------------------------------------------

static void DropLineEnd(char *line)
{
    size_t length = strlen(line);
    if (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n'))
        line[length - 1] = '\0';
}

int ReadTextLine(FILE *file, TextDecoder *decoder, char *line, int capacity, int tabLength)
{
    if (!line || capacity < 1)
        return 0;
    line[0] = '\0';
    if (!file || !decoder)
        return 0;
    _lock_file(file);
    int read = DecodeLine(file, decoder, line, capacity);
    _unlock_file(file);
    if (!read)
        return 0;
    ExpandTabsIn(line, capacity, tabLength, !KeepsFileBytes(decoder->encoding));
    DropLineEnd(line);
    return 1;
}
