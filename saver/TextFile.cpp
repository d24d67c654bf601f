// Library files read line by line. A file's encoding is decided once: when
// it is opened, or, for a file whose start is all ASCII, at its first byte of
// 0x80 or above. From then on every line costs the same whatever the
// encoding, and drawing a line only converts what was stored when it was read.
#include "saver/TextFile.h"
#include "saver/SaverState.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

enum {
    REPLACEMENT_CHARACTER = 0xFFFD,
    CTRL_Z = 0x1A,           // ends text in a code page, as a text-mode stream reads it
    ESC = 0x1B,
    END_OF_TEXT = -1,        // from the decoding steps: nothing more can be read
    ODD_FINAL_BYTE = 0x10000 // a UTF-16 file's last byte, alone: no code unit has this value
};

// TextDecoder.jisSet: what ISO-2022-JP's escapes choose.
enum { JIS_ASCII = 0, JIS_X0208, JIS_KANA, JIS_X0212 };

// ---- Deciding the encoding -------------------------------------------------

int ReadsAsText(const unsigned char *bytes, size_t count, int fileGoesOn, UINT systemCodePage)
{
    return JudgeText(bytes, count, fileGoesOn, systemCodePage).readsAsText;
}

// The file's first TEXT_LOOKAHEAD bytes into start (that many bytes), read
// from its beginning; how many were read. A read that fails reads nothing.
static size_t ReadStart(HANDLE handle, unsigned char *start)
{
    DWORD count = 0;
    if (!ReadFile(handle, start, TEXT_LOOKAHEAD, &count, NULL))
        count = 0;
    return count;
}

// A look-ahead that cannot be made leaves the file to code page 932 from its
// start; its reads meet the same fault later.
static int DecideFileEncoding(HANDLE handle, UINT systemCodePage, size_t *textStart)
{
    *textStart = 0;
    unsigned char *start = (unsigned char *)malloc(TEXT_LOOKAHEAD);
    if (!start)
        return TEXT_CP932;
    size_t count = ReadStart(handle, start);
    TextVerdict verdict = JudgeText(start, count, count == TEXT_LOOKAHEAD, systemCodePage);
    free(start);
    *textStart = verdict.textStart;
    return verdict.encoding;
}

static void SetEncoding(TextDecoder *decoder, int encoding)
{
    decoder->encoding = encoding;
    if (encoding == TEXT_ANSI && decoder->codePage.codePage != decoder->systemCodePage)
        DescribeCodePage(decoder->systemCodePage, &decoder->codePage);
}

// What a file that was ASCII so far is when nothing more will tell: its
// system's own code page.
static int SystemEncoding(const TextDecoder *decoder)
{
    return decoder->systemCodePage == 932 ? TEXT_CP932 : TEXT_ANSI;
}

// A TEXT_ASCII file has reached byte, the first that may change the
// encoding (a byte of 0x80 or above, a Ctrl-Z, an escape): the bytes from it
// on decide, and the stream goes on after it. An escape that starts no
// ISO-2022-JP leaves the file undecided, and later escapes are not judged.
static void DecideOnTheWay(FILE *file, TextDecoder *decoder, int byte)
{
    int encoding = SystemEncoding(decoder);
    unsigned char *ahead = (unsigned char *)malloc(TEXT_LOOKAHEAD);
    fpos_t resume;
    if (ahead && fgetpos(file, &resume) == 0) {
        ahead[0] = (unsigned char)byte;
        size_t count = 1 + fread(ahead + 1, 1, TEXT_LOOKAHEAD - 1, file);
        encoding = JudgeTextFrom(ahead, count, count == TEXT_LOOKAHEAD, decoder->systemCodePage);
        fsetpos(file, &resume);
    }
    free(ahead);
    if (encoding == TEXT_ASCII && byte == ESC)
        decoder->escapeJudged = 1;
    else if (encoding == TEXT_ASCII)
        encoding = SystemEncoding(decoder);
    SetEncoding(decoder, encoding);
}

FILE *OpenTextFile(const WCHAR *path, TextDecoder *decoder, UINT systemCodePage)
{
    memset(decoder, 0, sizeof *decoder);
    decoder->encoding = TEXT_CP932;
    decoder->systemCodePage = systemCodePage;
    HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE)
        return NULL;
    // A name like con.txt or com1.txt opens a device, whose read may never
    // return: only a file on a disk is read.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return NULL;
    }
    size_t textStart;
    SetEncoding(decoder, DecideFileEncoding(handle, systemCodePage, &textStart));
    if (SetFilePointer(handle, (LONG)textStart, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        CloseHandle(handle);
        return NULL;
    }
    // Binary for every encoding: the reader itself reads CR LF as LF and ends
    // text in a code page at a Ctrl-Z, as a text-mode stream would, so that a
    // file still undecided can turn out UTF-8.
    int descriptor = _open_osfhandle((intptr_t)handle, _O_RDONLY | _O_BINARY);
    if (descriptor == -1) {
        CloseHandle(handle);
        return NULL;
    }
    FILE *file = _fdopen(descriptor, "rb");
    if (!file)
        _close(descriptor);   // closes the handle too
    return file;
}

// ---- Decoding ----------------------------------------------------------------

// ReadTextLine holds the stream's lock for the whole line, so each byte is
// taken without locking again.
static int ReadByte(FILE *file)
{
    int byte = _getc_nolock(file);
    return byte == EOF ? END_OF_TEXT : byte;
}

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
    return ReadByte(file);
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
    int first = ReadByte(file);
    if (first == END_OF_TEXT)
        return END_OF_TEXT;
    int second = ReadByte(file);
    if (second == END_OF_TEXT)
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

// A character whose bytes fit nothing of the encoding: FAULT_BYTE in a code
// page 932 line. A byte read after it that did not belong to it is read again.
static int Fault(TextDecoder *decoder, int next)
{
    if (next != END_OF_TEXT)
        decoder->pendingUnit = next + 1;
    return FAULT_BYTE;
}

// A double-byte character given as its first byte; the second follows.
static int GiveDouble(TextDecoder *decoder, int lead, int trail)
{
    decoder->trailByte = trail + 1;
    return lead;
}

static int ShiftJisByte(FILE *file, TextDecoder *decoder, int byte)
{
    if (byte < 0x80 || IsHalfWidthKana(byte))
        return byte;
    if (!IsShiftJisLead(byte))
        return FAULT_BYTE;
    int next = ReadByte(file);
    return IsShiftJisTrail(next) ? GiveDouble(decoder, byte, next) : Fault(decoder, next);
}

static int IsEucByte(int byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}

static int GiveJis(TextDecoder *decoder, int row, int cell)
{
    unsigned char lead, trail;
    JisToShiftJis(row, cell, &lead, &trail);
    return GiveDouble(decoder, lead, trail);
}

// JIS X 0212 (0x8F and two bytes) has no code page 932 form: one U+FFFD.
static int EucJpByte(FILE *file, TextDecoder *decoder, int byte)
{
    if (byte < 0x80)
        return byte;
    if (byte != 0x8E && byte != 0x8F && !IsEucByte(byte))
        return FAULT_BYTE;
    int next = ReadByte(file);
    if (byte == 0x8E)
        return IsHalfWidthKana(next) ? next : Fault(decoder, next);
    if (!IsEucByte(next))
        return Fault(decoder, next);
    if (byte == 0x8F) {
        int third = ReadByte(file);
        return IsEucByte(third) ? FAULT_BYTE : Fault(decoder, third);
    }
    return GiveJis(decoder, byte - 0x80, next - 0x80);
}

// An escape sequence after its ESC: the set it chooses, or -1 when it is
// none, with the byte that showed it read again.
static int ReadEscape(FILE *file, TextDecoder *decoder)
{
    int first = ReadByte(file);
    int second = first == '(' || first == '$' ? ReadByte(file) : first;
    if (first == '(' && (second == 'B' || second == 'J'))
        return JIS_ASCII;
    if (first == '(' && second == 'I')
        return JIS_KANA;
    if (first == '$' && (second == '@' || second == 'B'))
        return JIS_X0208;
    if (first == '$' && second == '(') {
        int third = ReadByte(file);
        if (third == 'D')
            return JIS_X0212;
        if (third == 'O' || third == 'Q')   // JIS X 0213, whose first plane holds JIS X 0208
            return JIS_X0208;
        second = third;
    }
    Fault(decoder, second);
    return -1;
}

// Controls, the blank and line ends are themselves in every set.
static int Iso2022JpByte(FILE *file, TextDecoder *decoder, int byte)
{
    while (byte == ESC) {
        int set = ReadEscape(file, decoder);
        if (set < 0)
            return FAULT_BYTE;
        decoder->jisSet = set;
        byte = ReadByte(file);
    }
    if (byte < 0x21 || byte == 0x7F || decoder->jisSet == JIS_ASCII)
        return byte < 0x80 ? byte : FAULT_BYTE;
    if (byte >= 0x80)
        return FAULT_BYTE;
    if (decoder->jisSet == JIS_KANA)
        return byte <= 0x5F ? byte + 0x80 : FAULT_BYTE;
    int next = ReadByte(file);
    if (next < 0x21 || next > 0x7E)
        return Fault(decoder, next);
    return decoder->jisSet == JIS_X0212 ? FAULT_BYTE : GiveJis(decoder, byte, next);
}

static int DecodeCodePage(FILE *file, TextDecoder *decoder, int byte)
{
    const CodePageBytes *page = &decoder->codePage;
    if (byte < 0x80)
        return byte;
    if (!page->leads[byte - 0x80])
        return page->singles[byte - 0x80] ? (int)page->singles[byte - 0x80] : (int)REPLACEMENT_CHARACTER;
    int next = ReadByte(file);
    int character = next == END_OF_TEXT ? 0 : CodePagePair(page, byte, next);
    if (!character) {
        Fault(decoder, next);
        return REPLACEMENT_CHARACTER;
    }
    return character;
}

// The text of a code page, and ASCII text until a byte decides: a Ctrl-Z
// ends it. Only an undecided file carries no pending byte, so a byte read
// there is the one before the stream's position.
static int NextCodePageCharacter(FILE *file, TextDecoder *decoder)
{
    if (decoder->trailByte) {
        int trail = decoder->trailByte - 1;
        decoder->trailByte = 0;
        return trail;
    }
    if (decoder->ended)
        return END_OF_TEXT;
    int byte = NextByte(file, decoder);
    if (byte == END_OF_TEXT)
        return END_OF_TEXT;
    if (decoder->encoding == TEXT_ASCII && (byte >= 0x80 || byte == CTRL_Z || (byte == ESC && !decoder->escapeJudged))) {
        DecideOnTheWay(file, decoder, byte);
        if (decoder->encoding == TEXT_UTF8) {
            decoder->pendingUnit = byte + 1;
            return DecodeUtf8(file, decoder);
        }
    }
    if (byte == CTRL_Z) {
        decoder->ended = 1;
        return END_OF_TEXT;
    }
    switch (decoder->encoding) {
    case TEXT_ANSI:      return DecodeCodePage(file, decoder, byte);
    case TEXT_EUCJP:     return EucJpByte(file, decoder, byte);
    case TEXT_ISO2022JP: return Iso2022JpByte(file, decoder, byte);
    default:             return ShiftJisByte(file, decoder, byte);
    }
}

static int NextCharacter(FILE *file, TextDecoder *decoder)
{
    if (decoder->carried) {
        int character = decoder->carried - 1;
        decoder->carried = 0;
        return character;
    }
    switch (decoder->encoding) {
    case TEXT_UTF8:    return DecodeUtf8(file, decoder);
    case TEXT_UTF16LE:
    case TEXT_UTF16BE: return DecodeUtf16(file, decoder);
    default:           return NextCodePageCharacter(file, decoder);
    }
}

// Whether lines of the encoding reach the ring as code page 932 bytes.
static int KeepsFileBytes(int encoding)
{
    return encoding == TEXT_CP932 || encoding == TEXT_ASCII || encoding == TEXT_EUCJP ||
           encoding == TEXT_ISO2022JP;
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
// the decoder for the next line, so none is ever cut. A code page 932
// character is a byte here, so its line is cut where the bytes fill it.
static int ReadDecodedLine(FILE *file, TextDecoder *decoder, char *line, int capacity)
{
    int length = 0;
    int any = 0;
    for (;;) {
        int character = NextCharacter(file, decoder);
        if (character == END_OF_TEXT)
            break;
        char bytes[4];
        int count = 1;
        bytes[0] = (char)character;
        if (!KeepsFileBytes(decoder->encoding))
            count = EncodeUtf8(character, bytes);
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
    _lock_file(file);
    int read = ReadDecodedLine(file, decoder, line, capacity);
    _unlock_file(file);
    if (!read)
        return 0;
    ExpandTabsIn(line, capacity, tabLength, !KeepsFileBytes(decoder->encoding));
    DropLineEnd(line);
    return 1;
}

// ---- Drawing -----------------------------------------------------------------

// A slot's text as UTF-16 into wide (LINE_BUFFER_SIZE units); returns how many.
// A line of n bytes has at most n UTF-16 units in either code page.
static int WidenSlotText(const char *text, int encoding, WCHAR *wide)
{
    const char *end = (const char *)memchr(text, '\0', LINE_BUFFER_SIZE);
    int length = end ? (int)(end - text) : LINE_BUFFER_SIZE;
    if (!KeepsFileBytes(encoding))
        return length > 0 ? MultiByteToWideChar(CP_UTF8, 0, text, length, wide, LINE_BUFFER_SIZE) : 0;
    // FAULT_BYTE is no lead or second byte of code page 932: the text
    // between two of them converts by itself.
    int units = 0;
    for (const char *p = text; p < text + length;) {
        const char *fault = (const char *)memchr(p, FAULT_BYTE, (size_t)(text + length - p));
        const char *stop = fault ? fault : text + length;
        if (stop > p)
            units += MultiByteToWideChar(932, 0, p, (int)(stop - p), wide + units, LINE_BUFFER_SIZE - units);
        if (!fault)
            break;
        wide[units++] = REPLACEMENT_CHARACTER;
        p = fault + 1;
    }
    return units;
}

void DrawSlotText(HDC dc, int x, int y, const char *text, int encoding)
{
    WCHAR wide[LINE_BUFFER_SIZE];
    int units = WidenSlotText(text, encoding, wide);
    if (units > 0)
        TextOutW(dc, x, y, wide, units);
}

SIZE MeasureSlotText(HDC dc, const char *text, int encoding)
{
    WCHAR wide[LINE_BUFFER_SIZE];
    SIZE extent = { 0, 0 };
    int units = WidenSlotText(text, encoding, wide);
    if (units > 0)
        GetTextExtentPoint32W(dc, wide, units, &extent);
    return extent;
}
