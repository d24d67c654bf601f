// Library files read line by line. A file's encoding is decided once, when it
// is opened; from then on every line costs the same whatever the encoding, and
// drawing a line only converts what was stored when it was read.
#include "saver/TextFile.h"
#include "saver/SaverState.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

enum {
    REPLACEMENT_CHARACTER = 0xFFFD,
    END_OF_TEXT = -1,        // from the decoding steps: nothing more can be read
    ODD_FINAL_BYTE = 0x10000 // a UTF-16 file's last byte, alone: no code unit has this value
};

// ---- Deciding the encoding -------------------------------------------------

// What a UTF-8 lead byte promises: the continuation bytes that follow, the
// range the first of them must lie in (which rules out overlong forms,
// surrogates and code points above U+10FFFF) and the lead's own bits.
struct Utf8Lead {
    int continuations;
    int low, high;
    int bits;
};

static int DescribeUtf8Lead(int byte, Utf8Lead *lead)
{
    lead->low = 0x80;
    lead->high = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        lead->continuations = 1;
        lead->bits = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        lead->continuations = 2;
        lead->bits = byte & 0x0F;
        if (byte == 0xE0)
            lead->low = 0xA0;
        else if (byte == 0xED)
            lead->high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        lead->continuations = 3;
        lead->bits = byte & 0x07;
        if (byte == 0xF0)
            lead->low = 0x90;
        else if (byte == 0xF4)
            lead->high = 0x8F;
    } else {
        return 0;
    }
    return 1;
}

// Whether bytes are UTF-8 with at least one non-ASCII character. A sequence
// cut by the end of a full look-ahead counts as sound: the file goes on. Plain
// ASCII is left to code page 932, which reads it the same.
static int LooksLikeUtf8(const unsigned char *bytes, DWORD count, int fileGoesOn)
{
    int nonAscii = 0;
    for (DWORD i = 0; i < count;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        Utf8Lead lead;
        if (!DescribeUtf8Lead(bytes[i], &lead))
            return 0;
        for (int k = 1; k <= lead.continuations; ++k) {
            if (i + k >= count)
                return fileGoesOn;
            int low = k == 1 ? lead.low : 0x80;
            int high = k == 1 ? lead.high : 0xBF;
            if (bytes[i + k] < low || bytes[i + k] > high)
                return 0;
        }
        nonAscii = 1;
        i += (DWORD)lead.continuations + 1;
    }
    return nonAscii;
}

// The encoding of the file's first bytes, and how many of them (a byte order
// mark) come before the text. A look-ahead that cannot be made leaves the file
// to code page 932 from its start; its reads meet the same fault later.
static int DecideEncoding(HANDLE handle, DWORD *textStart)
{
    *textStart = 0;
    unsigned char *start = (unsigned char *)malloc(TEXT_LOOKAHEAD);
    if (!start)
        return TEXT_CP932;
    DWORD count = 0;
    if (!ReadFile(handle, start, TEXT_LOOKAHEAD, &count, NULL))
        count = 0;
    int encoding = TEXT_CP932;
    if (count >= 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) {
        encoding = TEXT_UTF8;
        *textStart = 3;
    } else if (count >= 2 && start[0] == 0xFF && start[1] == 0xFE) {
        encoding = TEXT_UTF16LE;
        *textStart = 2;
    } else if (count >= 2 && start[0] == 0xFE && start[1] == 0xFF) {
        encoding = TEXT_UTF16BE;
        *textStart = 2;
    } else if (LooksLikeUtf8(start, count, count == TEXT_LOOKAHEAD)) {
        encoding = TEXT_UTF8;
    }
    free(start);
    return encoding;
}

FILE *OpenTextFile(const char *path, TextDecoder *decoder)
{
    decoder->encoding = TEXT_CP932;
    decoder->carried = 0;
    decoder->pendingUnit = 0;
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return NULL;
    // A name like con.txt or com1.txt opens a device, whose read may never
    // return: only a file on a disk is read.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return NULL;
    }
    DWORD textStart;
    decoder->encoding = DecideEncoding(handle, &textStart);
    if (SetFilePointer(handle, (LONG)textStart, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        CloseHandle(handle);
        return NULL;
    }
    // Code page 932 files go through a text-mode stream, as fopen "r" made
    // them: CR LF reads as LF and Ctrl-Z ends the text. The others are decoded
    // from their bytes.
    int text = decoder->encoding == TEXT_CP932;
    int descriptor = _open_osfhandle((intptr_t)handle, _O_RDONLY | (text ? _O_TEXT : _O_BINARY));
    if (descriptor == -1) {
        CloseHandle(handle);
        return NULL;
    }
    FILE *file = _fdopen(descriptor, text ? "r" : "rb");
    if (!file)
        _close(descriptor);   // closes the handle too
    return file;
}

// ---- Decoding ----------------------------------------------------------------

// The next byte or code unit: the one a faulty sequence left, or the file's.
static int TakePending(TextDecoder *decoder)
{
    int unit = decoder->pendingUnit - 1;
    decoder->pendingUnit = 0;
    return unit;
}

static int NextByte(FILE *file, TextDecoder *decoder)
{
    if (decoder->pendingUnit)
        return TakePending(decoder);
    int byte = getc(file);
    return byte == EOF ? END_OF_TEXT : byte;
}

// A faulty sequence becomes one U+FFFD per maximal part of it, and the byte
// that broke it starts the next character.
static int DecodeUtf8(FILE *file, TextDecoder *decoder)
{
    int byte = NextByte(file, decoder);
    if (byte < 0x80)
        return byte;   // END_OF_TEXT among them
    Utf8Lead lead;
    if (!DescribeUtf8Lead(byte, &lead))
        return REPLACEMENT_CHARACTER;
    int codePoint = lead.bits;
    for (int k = 1; k <= lead.continuations; ++k) {
        int next = NextByte(file, decoder);
        int low = k == 1 ? lead.low : 0x80;
        int high = k == 1 ? lead.high : 0xBF;
        if (next < low || next > high) {
            if (next != END_OF_TEXT)
                decoder->pendingUnit = next + 1;
            return REPLACEMENT_CHARACTER;
        }
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    return codePoint;
}

static int NextUnit(FILE *file, TextDecoder *decoder)
{
    if (decoder->pendingUnit)
        return TakePending(decoder);
    int first = getc(file);
    if (first == EOF)
        return END_OF_TEXT;
    int second = getc(file);
    if (second == EOF)
        return ODD_FINAL_BYTE;
    return decoder->encoding == TEXT_UTF16LE ? first | second << 8 : first << 8 | second;
}

static int DecodeUtf16(FILE *file, TextDecoder *decoder)
{
    int unit = NextUnit(file, decoder);
    if (unit == END_OF_TEXT)
        return END_OF_TEXT;
    if (unit == ODD_FINAL_BYTE || (unit >= 0xDC00 && unit <= 0xDFFF))
        return REPLACEMENT_CHARACTER;
    if (unit < 0xD800 || unit > 0xDBFF)
        return unit;
    int low = NextUnit(file, decoder);
    if (low >= 0xDC00 && low <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    if (low != END_OF_TEXT)
        decoder->pendingUnit = low + 1;
    return REPLACEMENT_CHARACTER;
}

static int NextCharacter(FILE *file, TextDecoder *decoder)
{
    if (decoder->carried) {
        int character = decoder->carried - 1;
        decoder->carried = 0;
        return character;
    }
    return decoder->encoding == TEXT_UTF8 ? DecodeUtf8(file, decoder) : DecodeUtf16(file, decoder);
}

static int EncodeUtf8(int codePoint, char *bytes)
{
    if (codePoint < 0x80) {
        bytes[0] = (char)codePoint;
        return 1;
    }
    if (codePoint < 0x800) {
        bytes[0] = (char)(0xC0 | codePoint >> 6);
        bytes[1] = (char)(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        bytes[0] = (char)(0xE0 | codePoint >> 12);
        bytes[1] = (char)(0x80 | (codePoint >> 6 & 0x3F));
        bytes[2] = (char)(0x80 | (codePoint & 0x3F));
        return 3;
    }
    bytes[0] = (char)(0xF0 | codePoint >> 18);
    bytes[1] = (char)(0x80 | (codePoint >> 12 & 0x3F));
    bytes[2] = (char)(0x80 | (codePoint >> 6 & 0x3F));
    bytes[3] = (char)(0x80 | (codePoint & 0x3F));
    return 4;
}

// The code point of the UTF-8 character at p (one this file stored, so sound)
// and its byte count.
static int DecodeStoredUtf8(const char *p, int *count)
{
    const unsigned char *u = (const unsigned char *)p;
    Utf8Lead lead;
    if (u[0] < 0x80 || !DescribeUtf8Lead(u[0], &lead)) {
        *count = 1;
        return u[0];
    }
    int codePoint = lead.bits;
    int k = 1;
    for (; k <= lead.continuations && (u[k] & 0xC0) == 0x80; ++k)
        codePoint = codePoint << 6 | (u[k] & 0x3F);
    *count = k;
    return codePoint;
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
    int count = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide, units, bytes, sizeof bytes, NULL, &lacking);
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

int ExpandTabs(char *line, int capacity, int tabLength)
{
    return ExpandTabsIn(line, capacity, tabLength, 0);
}

// ---- Lines -------------------------------------------------------------------

static void DropLineEnd(char *line)
{
    size_t length = strlen(line);
    if (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n'))
        line[length - 1] = '\0';
}

// Characters until a LF, or until the next would not fit: that one waits in
// the decoder for the next line, so none is ever cut.
static int ReadDecodedLine(FILE *file, TextDecoder *decoder, char *line, int capacity)
{
    int length = 0;
    int any = 0;
    for (;;) {
        int character = NextCharacter(file, decoder);
        if (character == END_OF_TEXT)
            break;
        char bytes[4];
        int count = EncodeUtf8(character, bytes);
        if (count > capacity - 1 - length) {
            decoder->carried = character + 1;
            break;
        }
        if (character == '\r') {
            // CR LF is one LF, as a text-mode stream reads it.
            int next = NextCharacter(file, decoder);
            if (next == '\n')
                character = bytes[0] = '\n';
            else if (next != END_OF_TEXT)
                decoder->carried = next + 1;
        }
        memcpy(line + length, bytes, (size_t)count);
        length += count;
        any = 1;
        if (character == '\n')
            break;
    }
    line[length] = '\0';
    return any;
}

int ReadTextLine(FILE *file, TextDecoder *decoder, char *line, int capacity, int tabLength)
{
    if (!line || capacity < 1)
        return 0;
    line[0] = '\0';
    if (!file || !decoder)
        return 0;
    if (decoder->encoding == TEXT_CP932) {
        if (!fgets(line, capacity, file)) {
            line[0] = '\0';
            return 0;
        }
        ExpandTabsIn(line, capacity, tabLength, 0);
    } else {
        if (!ReadDecodedLine(file, decoder, line, capacity))
            return 0;
        ExpandTabsIn(line, capacity, tabLength, 1);
    }
    DropLineEnd(line);
    return 1;
}

// ---- Drawing -----------------------------------------------------------------

void DrawSlotText(HDC dc, int x, int y, const char *text, int encoding)
{
    const char *end = (const char *)memchr(text, '\0', LINE_BUFFER_SIZE);
    int length = end ? (int)(end - text) : LINE_BUFFER_SIZE;
    if (encoding == TEXT_CP932) {
        TextOutA(dc, x, y, text, length);
        return;
    }
    // A UTF-8 line of n bytes has at most n UTF-16 units.
    WCHAR wide[LINE_BUFFER_SIZE];
    int units = length > 0 ? MultiByteToWideChar(CP_UTF8, 0, text, length, wide, LINE_BUFFER_SIZE) : 0;
    if (units > 0)
        TextOutW(dc, x, y, wide, units);
}
