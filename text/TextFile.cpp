// Library files read line by line, each in the encoding its first bytes show
// (text/TextEncoding.h): stored as code page 932 bytes or as UTF-8.
#include "text/TextFile.h"
#include "text/FilePath.h"
#include "text/Utf8.h"
#include "platform/Scoped.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

// ---- Opening -----------------------------------------------------------------

FILE *OpenTextFile(const WCHAR *path, TextDecoder *decoder, UINT systemCodePage)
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
    StartDecoder(handle.Get(), systemCodePage, decoder, &textStart);
    if (SetFilePointer(handle.Get(), (LONG)textStart, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
        return NULL;
    // Binary for every encoding: the reader itself reads CR LF as LF and ends
    // text in a code page at a Ctrl-Z, as a text-mode stream would, so that a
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

// The wide and full-width characters of East Asian Width (Unicode 14), in
// order, for the characters among them that code page 932 lacks: Hangul,
// the CJK blocks and their extensions, the full-width forms, emoji.
static int IsWideCharacter(int codePoint)
{
    static const struct { int first, last; } WIDE[] = {
    { 0x1100, 0x115F }, { 0x231A, 0x231B }, { 0x2329, 0x232A }, { 0x23E9, 0x23EC }, { 0x23F0, 0x23F0 },
    { 0x23F3, 0x23F3 }, { 0x25FD, 0x25FE }, { 0x2614, 0x2615 }, { 0x2648, 0x2653 }, { 0x267F, 0x267F },
    { 0x2693, 0x2693 }, { 0x26A1, 0x26A1 }, { 0x26AA, 0x26AB }, { 0x26BD, 0x26BE }, { 0x26C4, 0x26C5 },
    { 0x26CE, 0x26CE }, { 0x26D4, 0x26D4 }, { 0x26EA, 0x26EA }, { 0x26F2, 0x26F3 }, { 0x26F5, 0x26F5 },
    { 0x26FA, 0x26FA }, { 0x26FD, 0x26FD }, { 0x2705, 0x2705 }, { 0x270A, 0x270B }, { 0x2728, 0x2728 },
    { 0x274C, 0x274C }, { 0x274E, 0x274E }, { 0x2753, 0x2755 }, { 0x2757, 0x2757 }, { 0x2795, 0x2797 },
    { 0x27B0, 0x27B0 }, { 0x27BF, 0x27BF }, { 0x2B1B, 0x2B1C }, { 0x2B50, 0x2B50 }, { 0x2B55, 0x2B55 },
    { 0x2E80, 0x2E99 }, { 0x2E9B, 0x2EF3 }, { 0x2F00, 0x2FD5 }, { 0x2FF0, 0x2FFB }, { 0x3000, 0x303E },
    { 0x3041, 0x3096 }, { 0x3099, 0x30FF }, { 0x3105, 0x312F }, { 0x3131, 0x318E }, { 0x3190, 0x31E3 },
    { 0x31F0, 0x321E }, { 0x3220, 0x3247 }, { 0x3250, 0x4DBF }, { 0x4E00, 0xA48C }, { 0xA490, 0xA4C6 },
    { 0xA960, 0xA97C }, { 0xAC00, 0xD7A3 }, { 0xF900, 0xFAFF }, { 0xFE10, 0xFE19 }, { 0xFE30, 0xFE52 },
    { 0xFE54, 0xFE66 }, { 0xFE68, 0xFE6B }, { 0xFF01, 0xFF60 }, { 0xFFE0, 0xFFE6 }, { 0x16FE0, 0x16FE4 },
    { 0x16FF0, 0x16FF1 }, { 0x17000, 0x187F7 }, { 0x18800, 0x18CD5 }, { 0x18D00, 0x18D08 },
    { 0x1AFF0, 0x1AFF3 }, { 0x1AFF5, 0x1AFFB }, { 0x1AFFD, 0x1AFFE }, { 0x1B000, 0x1B122 },
    { 0x1B150, 0x1B152 }, { 0x1B164, 0x1B167 }, { 0x1B170, 0x1B2FB }, { 0x1F004, 0x1F004 },
    { 0x1F0CF, 0x1F0CF }, { 0x1F18E, 0x1F18E }, { 0x1F191, 0x1F19A }, { 0x1F200, 0x1F202 },
    { 0x1F210, 0x1F23B }, { 0x1F240, 0x1F248 }, { 0x1F250, 0x1F251 }, { 0x1F260, 0x1F265 },
    { 0x1F300, 0x1F320 }, { 0x1F32D, 0x1F335 }, { 0x1F337, 0x1F37C }, { 0x1F37E, 0x1F393 },
    { 0x1F3A0, 0x1F3CA }, { 0x1F3CF, 0x1F3D3 }, { 0x1F3E0, 0x1F3F0 }, { 0x1F3F4, 0x1F3F4 },
    { 0x1F3F8, 0x1F43E }, { 0x1F440, 0x1F440 }, { 0x1F442, 0x1F4FC }, { 0x1F4FF, 0x1F53D },
    { 0x1F54B, 0x1F54E }, { 0x1F550, 0x1F567 }, { 0x1F57A, 0x1F57A }, { 0x1F595, 0x1F596 },
    { 0x1F5A4, 0x1F5A4 }, { 0x1F5FB, 0x1F64F }, { 0x1F680, 0x1F6C5 }, { 0x1F6CC, 0x1F6CC },
    { 0x1F6D0, 0x1F6D2 }, { 0x1F6D5, 0x1F6D7 }, { 0x1F6DD, 0x1F6DF }, { 0x1F6EB, 0x1F6EC },
    { 0x1F6F4, 0x1F6FC }, { 0x1F7E0, 0x1F7EB }, { 0x1F7F0, 0x1F7F0 }, { 0x1F90C, 0x1F93A },
    { 0x1F93C, 0x1F945 }, { 0x1F947, 0x1F9FF }, { 0x1FA70, 0x1FA74 }, { 0x1FA78, 0x1FA7C },
    { 0x1FA80, 0x1FA86 }, { 0x1FA90, 0x1FAAC }, { 0x1FAB0, 0x1FABA }, { 0x1FAC0, 0x1FAC5 },
    { 0x1FAD0, 0x1FAD9 }, { 0x1FAE0, 0x1FAE7 }, { 0x1FAF0, 0x1FAF6 }, { 0x20000, 0x2FFFD },
    { 0x30000, 0x3FFFD }
    };
    size_t low = 0, high = sizeof WIDE / sizeof WIDE[0];
    while (low < high) {
        size_t middle = (low + high) / 2;
        if (codePoint < WIDE[middle].first)
            high = middle;
        else if (codePoint > WIDE[middle].last)
            low = middle + 1;
        else
            return 1;
    }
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
    int count = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, units, bytes, sizeof bytes, NULL, &lacking);
    if (count > 0 && !lacking)
        return count;
    return IsWideCharacter(codePoint) ? 2 : 1;
}

// Columns of the stored UTF-8 text from p to stop.
static int RunColumns(const char *p, const char *stop)
{
    int columns = 0;
    while (p < stop) {
        int count = 1;
        columns += (unsigned char)*p < 0x80 ? 1 : CharacterColumns(DecodeStoredUtf8(p, &count));
        p += count < stop - p ? count : stop - p;
    }
    return columns;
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
    // The text between two tabs is copied whole; a tab never falls inside a
    // character, as no byte of one is 0x09.
    for (const char *p = line; p < end && fits;) {
        const char *tab = (const char *)memchr(p, '\t', (size_t)(end - p));
        const char *stop = tab ? tab : end;
        int run = (int)(stop - p);
        if (run > capacity - 1 - length) {
            fits = 0;
            break;
        }
        memcpy(work + length, p, (size_t)run);
        length += run;
        if (!tab)
            break;
        column += utf8 ? RunColumns(p, stop) : run;
        p = stop;
        int spaces = tabLength - column % tabLength;
        if (spaces > capacity - 1 - length) {
            fits = 0;
            break;
        }
        memset(work + length, ' ', (size_t)spaces);
        length += spaces;
        column += spaces;
        ++p;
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
