// The encoding of a text file from its first bytes: each candidate reads the
// bytes and counts what it finds, and one function (JudgeBytes) weighs the
// counts in the order the header gives. Then the decoding of each encoding,
// one character at a time. A file's encoding is decided once: when it is
// opened, or, for a file whose start is all ASCII, at the first byte that
// may change it. From then on every character costs about the same whatever
// the encoding.
#include "text/TextEncoding.h"
#include "text/Utf8.h"

#include <stdlib.h>
#include <string.h>

namespace {

enum {
    ESC = 0x1B,
    // Real Shift-JIS text makes a sound UTF-8 sequence of about one non-ASCII
    // character in five by chance; damaged UTF-8 is still nearly all sound.
    SOUND_PER_FAULT = 4,
    // A double-byte reading is Japanese only with kana among its characters.
    DOUBLES_PER_KANA = 8,
    // UTF-16 after a mark: random bytes make an impossible unit in about one
    // of eight (lone surrogates, private use, controls); text almost never.
    UNITS_PER_UTF16_FAULT = 16
};

// What one reading of a run of bytes finds among its non-ASCII characters.
// A character cut by the end of a run that the file goes on after is none.
struct Reading {
    size_t sound;     // characters that decode
    size_t faulty;    // bytes or sequences that decode to nothing, each one U+FFFD
    size_t doubles;   // double-byte characters among the sound ones
    size_t paired;    // double-byte characters next to another one
    size_t kana;      // full-width hiragana and katakana among them
    size_t run;       // double-byte characters in a row so far
};

int MostlySound(const Reading &reading)
{
    return reading.faulty * SOUND_PER_FAULT <= reading.sound;
}

void EndRun(Reading *reading)
{
    if (reading->run >= 2)
        reading->paired += reading->run;
    reading->run = 0;
}

void CountDouble(Reading *reading, int kana)
{
    ++reading->sound;
    ++reading->doubles;
    ++reading->run;
    reading->kana += kana != 0;
}

void CountSingle(Reading *reading, int sound)
{
    EndRun(reading);
    if (sound)
        ++reading->sound;
    else
        ++reading->faulty;
}

// The first byte of 0x80 or above from i on, or count: eight bytes at a
// time, since the look-ahead of most files is ASCII nearly all through.
size_t NextHighByte(const unsigned char *bytes, size_t i, size_t count)
{
    const unsigned long long HIGH_BITS = 0x8080808080808080ull;
    while (i + 8 <= count) {
        unsigned long long eight;
        memcpy(&eight, bytes + i, sizeof eight);
        if (eight & HIGH_BITS)
            break;
        i += 8;
    }
    while (i < count && bytes[i] < 0x80)
        ++i;
    return i;
}

// The same in a double-byte reading, where ASCII ends a run of double-byte characters.
size_t NextNonAscii(Reading *reading, const unsigned char *bytes, size_t i, size_t count)
{
    size_t high = NextHighByte(bytes, i, count);
    if (high != i)
        EndRun(reading);
    return high;
}

// Japanese words: most double-byte characters stand next to another one,
// and, where told, kana are among them.
int ReadsAsJapanese(const Reading &reading, int kanaNeeded)
{
    if (reading.doubles == 0 || !MostlySound(reading) || reading.paired * 2 <= reading.doubles)
        return 0;
    return !kanaNeeded || reading.kana * DOUBLES_PER_KANA >= reading.doubles;
}

// ---- Readings ----------------------------------------------------------------

// Faulty parts counted as the reader shows them: one per maximal part, the
// byte that broke a sequence starting the next.
Reading ReadUtf8(const unsigned char *bytes, size_t count, int fileGoesOn)
{
    Reading reading = {};
    for (size_t i = NextHighByte(bytes, 0, count); i < count; i = NextHighByte(bytes, i, count)) {
        Utf8Lead lead;
        if (!DescribeUtf8Lead(bytes[i], &lead)) {
            ++reading.faulty;
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= (size_t)lead.continuations && i + k < count; ++k) {
            int low = k == 1 ? lead.low : 0x80;
            int high = k == 1 ? lead.high : 0xBF;
            if (bytes[i + k] < low || bytes[i + k] > high)
                break;
        }
        if (k > (size_t)lead.continuations)
            ++reading.sound;
        else if (i + k < count || !fileGoesOn)
            ++reading.faulty;
        i += k;
    }
    return reading;
}

// Code page 932 as Japanese text uses it: the rows of JIS X 0208 and the
// extensions Windows fills; the leads of unassigned and user-defined rows
// are faults here, though the reader shows them as the code page does.
int AssignedShiftJisLead(int lead)
{
    return (lead >= 0x81 && lead <= 0x84) || (lead >= 0x87 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA) ||
           lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC);
}

int ShiftJisKana(int lead, int trail)
{
    return (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) || (lead == 0x83 && trail >= 0x40 && trail <= 0x96) ||
           (lead == 0x81 && trail == 0x5B);   // the long vowel mark
}

Reading ReadShiftJis(const unsigned char *bytes, size_t count, int fileGoesOn)
{
    Reading reading = {};
    for (size_t i = NextNonAscii(&reading, bytes, 0, count); i < count; i = NextNonAscii(&reading, bytes, i + 1, count)) {
        int byte = bytes[i];
        if (!IsShiftJisLead(byte)) {
            CountSingle(&reading, IsHalfWidthKana(byte));
            continue;
        }
        if (i + 1 == count) {
            if (!fileGoesOn)
                CountSingle(&reading, 0);
            break;
        }
        int trail = bytes[i + 1];
        if (!IsShiftJisTrail(trail)) {
            CountSingle(&reading, 0);   // the byte after is read again
            continue;
        }
        ++i;
        if (AssignedShiftJisLead(byte))
            CountDouble(&reading, ShiftJisKana(byte, trail));
        else
            CountSingle(&reading, 0);
    }
    EndRun(&reading);
    return reading;
}

int IsEucByte(int byte)
{
    return byte >= 0xA1 && byte <= 0xFE;
}

// The rows of JIS X 0208 with characters, and NEC's row 13, as EUC-JP leads.
int AssignedEucLead(int lead)
{
    int row = lead - 0xA0;
    return (row >= 1 && row <= 8) || row == 13 || (row >= 16 && row <= 84);
}

int EucKana(int lead, int trail)
{
    return (lead == 0xA4 && trail <= 0xF3) || (lead == 0xA5 && trail <= 0xF6) || (lead == 0xA1 && trail == 0xBC);
}

// Half-width kana after 0x8E, JIS X 0212 after 0x8F, JIS X 0208 in two
// bytes of 0xA1 to 0xFE.
Reading ReadEucJp(const unsigned char *bytes, size_t count, int fileGoesOn)
{
    Reading reading = {};
    for (size_t i = NextNonAscii(&reading, bytes, 0, count); i < count; i = NextNonAscii(&reading, bytes, i + 1, count)) {
        int byte = bytes[i];
        size_t length = byte == 0x8F ? 3 : 2;
        if (byte != 0x8E && byte != 0x8F && !IsEucByte(byte)) {
            CountSingle(&reading, 0);
            continue;
        }
        if (i + length > count) {
            if (!fileGoesOn)
                CountSingle(&reading, 0);
            break;
        }
        int second = bytes[i + 1];
        if (byte == 0x8E) {
            if (IsHalfWidthKana(second))
                ++i;
            CountSingle(&reading, IsHalfWidthKana(second));
        } else if (byte == 0x8F) {
            if (IsEucByte(second) && IsEucByte(bytes[i + 2])) {   // JIS X 0212
                i += 2;
                CountDouble(&reading, 0);
            } else {
                CountSingle(&reading, 0);
            }
        } else if (!IsEucByte(second)) {
            CountSingle(&reading, 0);
        } else {
            ++i;
            if (AssignedEucLead(byte))
                CountDouble(&reading, EucKana(byte, second));
            else
                CountSingle(&reading, 0);
        }
    }
    EndRun(&reading);
    return reading;
}

Reading ReadCodePage(const CodePageBytes &page, const unsigned char *bytes, size_t count, int fileGoesOn)
{
    Reading reading = {};
    for (size_t i = NextHighByte(bytes, 0, count); i < count; i = NextHighByte(bytes, i + 1, count)) {
        int byte = bytes[i];
        if (!page.leads[byte - 0x80]) {
            CountSingle(&reading, page.singles[byte - 0x80] != 0);
            continue;
        }
        if (i + 1 == count) {
            if (!fileGoesOn)
                CountSingle(&reading, 0);
            break;
        }
        if (CodePagePair(&page, byte, bytes[i + 1])) {
            ++i;
            CountSingle(&reading, 1);
        } else {
            CountSingle(&reading, 0);
        }
    }
    return reading;
}

// ---- UTF-16 and ISO-2022-JP --------------------------------------------------

int ImpossibleUnit(int unit)
{
    if (unit < 0x20)
        return unit != '\t' && unit != '\n' && unit != '\v' && unit != '\f' && unit != '\r' && unit != 0x1A &&
               unit != ESC;
    return (unit >= 0xE000 && unit <= 0xF8FF) || unit == 0xFFFE || unit == 0xFFFF;
}

// UTF-16 text after a byte order mark: almost no NUL, control, private-use
// unit, noncharacter or lone surrogate.
int ReadsAsUtf16(const unsigned char *bytes, size_t count, int bigEndian)
{
    size_t units = count / 2, faults = 0;
    for (size_t i = 0; i < units; ++i) {
        const unsigned char *p = bytes + 2 * i;
        int unit = bigEndian ? p[0] << 8 | p[1] : p[0] | p[1] << 8;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const unsigned char *q = p + 2;
            int low = bigEndian ? q[0] << 8 | q[1] : q[0] | q[1] << 8;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ++i;
                continue;
            }
        }
        faults += (unit >= 0xD800 && unit <= 0xDFFF && i + 1 < units) || ImpossibleUnit(unit);
    }
    return faults * UNITS_PER_UTF16_FAULT <= units;
}

// ISO-2022-JP: seven bits, and an escape to JIS X 0208 (ESC $ @, ESC $ B)
// or to half-width kana (ESC ( I).
int IsIso2022Jp(const unsigned char *bytes, size_t count)
{
    if (!memchr(bytes, ESC, count))
        return 0;
    int escapes = 0;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] >= 0x80)
            return 0;
        if (bytes[i] == ESC && i + 2 < count &&
            ((bytes[i + 1] == '$' && (bytes[i + 2] == '@' || bytes[i + 2] == 'B')) ||
             (bytes[i + 1] == '(' && bytes[i + 2] == 'I')))
            escapes = 1;
    }
    return escapes;
}

// ---- The rule ------------------------------------------------------------------

struct Judged {
    TextEncoding encoding;
    Reading reading;   // of the encoding judged
};

// After the marks and UTF-16: the encodings that read bytes one or two at a time.
Judged JudgeBytes(const unsigned char *bytes, size_t count, int fileGoesOn, UINT systemCodePage)
{
    Judged judged = { TEXT_ASCII, {} };
    if (IsIso2022Jp(bytes, count)) {
        judged.encoding = TEXT_ISO2022JP;
        return judged;
    }
    Reading utf8 = ReadUtf8(bytes, count, fileGoesOn);
    if (utf8.sound == 0 && utf8.faulty == 0)
        return judged;   // no whole non-ASCII character to go by
    if (utf8.sound > 0 && MostlySound(utf8))
        return Judged{ TEXT_UTF8, utf8 };

    CodePageBytes page = {};
    int japaneseSystem = systemCodePage == TEXT_CODE_PAGE;
    if (!japaneseSystem)
        DescribeCodePage(systemCodePage, &page);
    int kanaNeeded = japaneseSystem || page.doubleByte;
    Reading shiftJis = ReadShiftJis(bytes, count, fileGoesOn);
    Reading eucJp = ReadEucJp(bytes, count, fileGoesOn);
    int shiftJisJapanese = ReadsAsJapanese(shiftJis, kanaNeeded);
    if (ReadsAsJapanese(eucJp, 1) && (!shiftJisJapanese || eucJp.kana > shiftJis.kana))
        return Judged{ TEXT_EUCJP, eucJp };
    if (shiftJisJapanese || japaneseSystem)
        return Judged{ TEXT_CP932, shiftJis };
    Reading ansi = ReadCodePage(page, bytes, count, fileGoesOn);
    if (!MostlySound(ansi) && shiftJis.sound > 0 && MostlySound(shiftJis))
        return Judged{ TEXT_CP932, shiftJis };
    return Judged{ TEXT_ANSI, ansi };
}

int JudgedAsText(const Judged &judged, const unsigned char *bytes, size_t count)
{
    if (memchr(bytes, 0, count))
        return 0;
    return judged.reading.faulty <= judged.reading.sound;
}

} // namespace

// UTF-16 without a mark: NULs in every other byte, as the high bytes of the
// ASCII and Latin characters of UTF-16 text (at odd offsets in little-endian
// order, at even ones in big-endian order). A quarter of the code units
// suffices; NULs at the other offsets (characters such as U+4E00) may be a
// quarter of those. TEXT_CP932 when there is no such pattern.
TextEncoding Utf16Pattern(const unsigned char *bytes, size_t count)
{
    if (!memchr(bytes, 0, count))
        return TEXT_CP932;
    size_t units = count / 2;
    size_t nulsAt[2] = { 0, 0 };
    for (size_t i = 0; i < 2 * units; ++i)
        nulsAt[i & 1] += bytes[i] == 0;
    for (int high = 0; high < 2; ++high) {
        size_t there = nulsAt[high], elsewhere = nulsAt[1 - high];
        if (there > 0 && there * 4 >= units && elsewhere * 4 <= there)
            return high == 1 ? TEXT_UTF16LE : TEXT_UTF16BE;
    }
    return TEXT_CP932;
}

TextVerdict JudgeText(const unsigned char *bytes, size_t count, int fileGoesOn, UINT systemCodePage)
{
    TextVerdict verdict = { TEXT_CP932, 0, 0 };
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        verdict.encoding = TEXT_UTF8;
        verdict.textStart = 3;
        Reading rest = ReadUtf8(bytes + 3, count - 3, fileGoesOn);
        verdict.readsAsText = !memchr(bytes, 0, count) && (rest.faulty == 0 || MostlySound(rest));
        return verdict;
    }
    for (int bigEndian = 0; bigEndian < 2; ++bigEndian) {
        int first = bigEndian ? 0xFE : 0xFF;
        if (count >= 2 && bytes[0] == first && bytes[1] == (0x1FD - first) &&
            ReadsAsUtf16(bytes + 2, count - 2, bigEndian)) {
            verdict.encoding = bigEndian ? TEXT_UTF16BE : TEXT_UTF16LE;
            verdict.textStart = 2;
            verdict.readsAsText = 1;
            return verdict;
        }
    }
    // NULs in a pattern are as much the mark of a binary file: the reader
    // takes them for UTF-16, a judge of text does not.
    TextEncoding utf16 = Utf16Pattern(bytes, count);
    if (utf16 != TEXT_CP932) {
        verdict.encoding = utf16;
        return verdict;
    }
    Judged judged = JudgeBytes(bytes, count, fileGoesOn, systemCodePage);
    verdict.readsAsText = JudgedAsText(judged, bytes, count);
    verdict.encoding = judged.encoding;
    // A file that is ASCII to its end reads the same in any of them.
    if (judged.encoding == TEXT_ASCII && !fileGoesOn)
        verdict.encoding = systemCodePage == TEXT_CODE_PAGE ? TEXT_CP932 : TEXT_ANSI;
    return verdict;
}

TextEncoding JudgeTextFrom(const unsigned char *bytes, size_t count, int fileGoesOn, UINT systemCodePage)
{
    return JudgeBytes(bytes, count, fileGoesOn, systemCodePage).encoding;
}

// ---- Code pages ------------------------------------------------------------------

// A byte the code page maps to a C1 control or to private use stands for no
// character of its own (0x81 in code page 1252, for one).
static int AssignedCharacter(int character)
{
    return character >= 0xA0 && !(character >= 0xE000 && character <= 0xF8FF) && character != 0xFFFD;
}

void DescribeCodePage(UINT codePage, CodePageBytes *bytes)
{
    memset(bytes, 0, sizeof *bytes);
    bytes->codePage = codePage;
    CPINFO info;
    bytes->doubleByte = GetCPInfo(codePage, &info) && info.MaxCharSize == 2;
    char high[128];
    for (int i = 0; i < 128; ++i)
        high[i] = (char)(0x80 + i);
    // A single-byte code page in one conversion, each byte its own character.
    WCHAR characters[128];
    if (!bytes->doubleByte && MultiByteToWideChar(codePage, 0, high, 128, characters, 128) == 128) {
        for (int i = 0; i < 128; ++i)
            bytes->singles[i] = AssignedCharacter(characters[i]) ? characters[i] : 0;
        return;
    }
    for (int i = 0; i < 128; ++i) {
        if (bytes->doubleByte && IsDBCSLeadByteEx(codePage, (BYTE)high[i])) {
            bytes->leads[i] = 1;
            continue;
        }
        WCHAR character = 0;
        if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &high[i], 1, &character, 1) == 1 &&
            AssignedCharacter(character))
            bytes->singles[i] = character;
    }
}

int CodePagePair(const CodePageBytes *bytes, int lead, int trail)
{
    // A byte below 0x40 (a digit, a blank, a line end) ends the text before
    // it in every double-byte code page; it is read again on its own.
    if (trail < 0x40)
        return 0;
    char pair[2] = { (char)lead, (char)trail };
    WCHAR character = 0;
    if (MultiByteToWideChar(bytes->codePage, MB_ERR_INVALID_CHARS, pair, 2, &character, 1) != 1 ||
        !AssignedCharacter(character))
        return 0;
    return character;
}

void JisToShiftJis(int row, int cell, unsigned char *lead, unsigned char *trail)
{
    *lead = (unsigned char)(((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0));
    if (row & 1)
        *trail = (unsigned char)(cell + (cell >= 0x60 ? 0x20 : 0x1F));
    else
        *trail = (unsigned char)(cell + 0x7E);
}

int ReadsAsText(const unsigned char *bytes, size_t count, int fileGoesOn, UINT systemCodePage)
{
    return JudgeText(bytes, count, fileGoesOn, systemCodePage).readsAsText;
}

// ---- Deciding a file's encoding ------------------------------------------------

enum {
    REPLACEMENT_CHARACTER = 0xFFFD,
    CTRL_Z = 0x1A,           // ends text in a code page, as a text-mode stream reads it
    END_OF_TEXT = -1,        // from the decoding steps: nothing more can be read
    ODD_FINAL_BYTE = 0x10000 // a UTF-16 file's last byte, alone: no code unit has this value
};

// TextDecoder.jisSet: what ISO-2022-JP's escapes choose.
enum { JIS_ASCII = 0, JIS_X0208, JIS_KANA, JIS_X0212 };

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
static TextEncoding DecideFileEncoding(HANDLE handle, UINT systemCodePage, size_t *textStart)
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

static void SetEncoding(TextDecoder *decoder, TextEncoding encoding)
{
    decoder->encoding = encoding;
    if (encoding == TEXT_ANSI && decoder->codePage.codePage != decoder->systemCodePage)
        DescribeCodePage(decoder->systemCodePage, &decoder->codePage);
}

// What a file that was ASCII so far is when nothing more will tell: its
// system's own code page.
static TextEncoding SystemEncoding(const TextDecoder *decoder)
{
    return decoder->systemCodePage == TEXT_CODE_PAGE ? TEXT_CP932 : TEXT_ANSI;
}

// A TEXT_ASCII file has reached byte, the first that may change the
// encoding (a byte of 0x80 or above, a Ctrl-Z, an escape): the bytes from it
// on decide, and the stream goes on after it. An escape that starts no
// ISO-2022-JP leaves the file undecided, and later escapes are not judged.
static void DecideOnTheWay(FILE *file, TextDecoder *decoder, int byte)
{
    TextEncoding encoding = SystemEncoding(decoder);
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

void StartDecoder(HANDLE handle, UINT systemCodePage, TextDecoder *decoder, size_t *textStart)
{
    memset(decoder, 0, sizeof *decoder);
    decoder->systemCodePage = systemCodePage;
    SetEncoding(decoder, DecideFileEncoding(handle, systemCodePage, textStart));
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
    if (IsEucByte(byte)) {   // JIS X 0208, nearly every character of the text
        int next = ReadByte(file);
        return IsEucByte(next) ? GiveJis(decoder, byte - 0x80, next - 0x80) : Fault(decoder, next);
    }
    if (byte != 0x8E && byte != 0x8F)
        return FAULT_BYTE;
    int next = ReadByte(file);
    if (byte == 0x8E)
        return IsHalfWidthKana(next) ? next : Fault(decoder, next);
    if (!IsEucByte(next))
        return Fault(decoder, next);
    int third = ReadByte(file);
    return IsEucByte(third) ? FAULT_BYTE : Fault(decoder, third);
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
// ends it. In an undecided file the byte in hand, read here or handed back
// by the reader, is always the one before the stream's position.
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
int KeepsFileBytes(TextEncoding encoding)
{
    return encoding == TEXT_CP932 || encoding == TEXT_ASCII || encoding == TEXT_EUCJP ||
           encoding == TEXT_ISO2022JP;
}

// Whether the file's next byte, when it is one of 0x20 to 0x7E, a tab or a
// LF, is that character: in every encoding but UTF-16 and ISO-2022-JP's
// double-byte sets, when no character of the decoder's is waiting.
static int NextBytesArePlain(const TextDecoder *decoder)
{
    return !decoder->carried && !decoder->pendingUnit && !decoder->trailByte && !decoder->ended &&
           decoder->encoding != TEXT_UTF16LE && decoder->encoding != TEXT_UTF16BE &&
           (decoder->encoding != TEXT_ISO2022JP || decoder->jisSet == JIS_ASCII);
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

static int IsPlainByte(int byte)
{
    return (byte >= 0x20 && byte < 0x7F) || byte == '\t';
}

// One call a line rather than a character, so that the per-character steps
// stay in this file and inline. Plain ASCII, most of most files, is taken
// byte by byte; the decoding steps read the rest. A double-byte character
// of code page 932 is given as its first byte, the second waiting in the
// decoder: it goes into the line only when both fit.
int DecodeLine(FILE *file, TextDecoder *decoder, char *line, int capacity)
{
    int length = 0;
    int any = 0;
    TextEncoding encoding = decoder->encoding;
    int kept = KeepsFileBytes(encoding);
    decoder->lineGoesOn = 0;
    for (;;) {
        if (NextBytesArePlain(decoder)) {
            int byte = _getc_nolock(file);
            while (IsPlainByte(byte) && length < capacity - 1) {
                line[length++] = (char)byte;
                byte = _getc_nolock(file);
            }
            any |= length > 0;
            if (byte == EOF)
                break;
            if (byte == '\n' && length < capacity - 1) {
                line[length++] = '\n';
                any = 1;
                break;
            }
            if (IsPlainByte(byte) || byte == '\n') {
                decoder->carried = byte + 1;   // the line is full
                decoder->lineGoesOn = 1;
                break;
            }
            decoder->pendingUnit = byte + 1;
        }
        int character = NextCharacter(file, decoder);
        if (character == END_OF_TEXT)
            break;
        // An undecided file may change its encoding at this character.
        if (decoder->encoding != encoding) {
            encoding = decoder->encoding;
            kept = KeepsFileBytes(encoding);
        }
        char bytes[4];
        int count = 1;
        bytes[0] = (char)character;
        if (!kept)
            count = EncodeUtf8(character, bytes);
        int room = capacity - 1 - length - (kept && decoder->trailByte ? 1 : 0);
        if (count > room) {
            decoder->carried = character + 1;
            decoder->lineGoesOn = 1;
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
