// Text encodings: which encoding a file's bytes are in, and its characters
// decoded one by one. A file's encoding is decided once: when it is opened,
// or, for a file whose start is all ASCII, at its first byte of 0x80 or
// above. From then on every character costs the same whatever the encoding.
#include "text/TextEncoding.h"
#include "text/Utf8.h"

#include <stdlib.h>
#include <string.h>

enum {
    REPLACEMENT_CHARACTER = 0xFFFD,
    CTRL_Z = 0x1A,           // ends code page 932 text, as a text-mode stream reads it
    END_OF_TEXT = -1,        // from the decoding steps: nothing more can be read
    ODD_FINAL_BYTE = 0x10000,// a UTF-16 file's last byte, alone: no code unit has this value
    // Real Shift-JIS text makes a sound UTF-8 sequence of about one non-ASCII
    // character in five by chance; damaged UTF-8 is still nearly all sound.
    SOUND_PER_FAULT = 4
};

// ---- Deciding the encoding -------------------------------------------------

// Non-ASCII characters of a run of bytes read in one encoding: those that
// decode and the faulty ones, each of which the reader shows as one U+FFFD.
// A character cut by the end of a run that the file goes on after is neither.
struct Evidence {
    size_t sound;
    size_t faulty;
};

static int MostlySound(const Evidence &evidence)
{
    return evidence.faulty * SOUND_PER_FAULT <= evidence.sound;
}

// Faulty parts counted as DecodeUtf8 shows them: one per maximal part, the
// byte that broke a sequence starting the next.
static void WeighUtf8(const unsigned char *bytes, size_t count, int fileGoesOn, Evidence *evidence)
{
    for (size_t i = 0; i < count;) {
        if (bytes[i] < 0x80) {
            ++i;
            continue;
        }
        Utf8Lead lead;
        if (!DescribeUtf8Lead(bytes[i], &lead)) {
            ++evidence->faulty;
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
        if (k > (size_t)lead.continuations) {
            ++evidence->sound;
        } else if (i + k < count || !fileGoesOn) {
            ++evidence->faulty;
        }
        i += k;
    }
}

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

// UTF-8 when most of the non-ASCII characters are sound UTF-8, so that a
// damaged UTF-8 file still shows its text; TEXT_ASCII when the bytes hold no
// whole non-ASCII character to go by.
static TextEncoding DecideByteEncoding(const unsigned char *bytes, size_t count, int fileGoesOn)
{
    Evidence evidence = { 0, 0 };
    WeighUtf8(bytes, count, fileGoesOn, &evidence);
    if (evidence.sound == 0 && evidence.faulty == 0)
        return TEXT_ASCII;
    return evidence.sound > 0 && MostlySound(evidence) ? TEXT_UTF8 : TEXT_CP932;
}

// The encoding of a file's first bytes, and how many of them (a byte order
// mark) come before the text.
static TextEncoding DecideEncoding(const unsigned char *bytes, size_t count, int fileGoesOn, size_t *textStart)
{
    *textStart = 0;
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        *textStart = 3;
        return TEXT_UTF8;
    }
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        *textStart = 2;
        return TEXT_UTF16LE;
    }
    if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        *textStart = 2;
        return TEXT_UTF16BE;
    }
    TextEncoding utf16 = Utf16Pattern(bytes, count);
    if (utf16 != TEXT_CP932)
        return utf16;
    TextEncoding encoding = DecideByteEncoding(bytes, count, fileGoesOn);
    // A file that is ASCII to its end reads the same either way.
    return encoding == TEXT_ASCII && !fileGoesOn ? TEXT_CP932 : encoding;
}

// Code page 932 text: every byte a character of its own (ASCII, half-width
// katakana) or the lead of a double-byte character with its second byte. A
// lead byte cut by the end of a run that the file goes on after counts.
static int DecodesAsCp932(const unsigned char *bytes, size_t count, int fileGoesOn)
{
    for (size_t i = 0; i < count; ++i) {
        unsigned char byte = bytes[i];
        if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF))
            continue;
        if (!((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)))
            return 0;
        if (++i == count)
            return fileGoesOn;
        unsigned char second = bytes[i];
        if (second < 0x40 || second == 0x7F || second > 0xFC)
            return 0;
    }
    return 1;
}

int ReadsAsText(const unsigned char *bytes, size_t count, int fileGoesOn)
{
    if (count >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return 1;
    if (memchr(bytes, 0, count))
        return 0;
    size_t start = count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    // UTF-8 as the reader decides it: a lone faulty byte among sound UTF-8
    // keeps a file text, as the reader shows it.
    Evidence utf8 = { 0, 0 };
    WeighUtf8(bytes + start, count - start, fileGoesOn, &utf8);
    return utf8.faulty == 0 || (utf8.sound > 0 && MostlySound(utf8)) || DecodesAsCp932(bytes, count, fileGoesOn);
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
TextEncoding DecideFileEncoding(HANDLE handle, size_t *textStart)
{
    *textStart = 0;
    unsigned char *start = (unsigned char *)malloc(TEXT_LOOKAHEAD);
    if (!start)
        return TEXT_CP932;
    size_t count = ReadStart(handle, start);
    TextEncoding encoding = DecideEncoding(start, count, count == TEXT_LOOKAHEAD, textStart);
    free(start);
    return encoding;
}

// A TEXT_ASCII file has reached byte, the first that the encoding changes:
// the bytes from it on decide, and the stream goes on after it.
static void DecideOnTheWay(FILE *file, TextDecoder *decoder, int byte)
{
    decoder->encoding = TEXT_CP932;
    unsigned char *ahead = (unsigned char *)malloc(TEXT_LOOKAHEAD);
    fpos_t resume;
    if (!ahead || fgetpos(file, &resume) != 0) {
        free(ahead);
        return;
    }
    ahead[0] = (unsigned char)byte;
    size_t count = 1 + fread(ahead + 1, 1, TEXT_LOOKAHEAD - 1, file);
    if (DecideByteEncoding(ahead, count, count == TEXT_LOOKAHEAD) == TEXT_UTF8)
        decoder->encoding = TEXT_UTF8;
    fsetpos(file, &resume);
    free(ahead);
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

// Code page 932 text, and ASCII text until a byte decides: one byte a
// character. Only these encodings carry no pending unit, so a byte read here
// is the one before the stream's position.
static int NextTextByte(FILE *file, TextDecoder *decoder)
{
    if (decoder->ended)
        return END_OF_TEXT;
    int byte = ReadByte(file);
    if (byte == END_OF_TEXT)
        return END_OF_TEXT;
    if (decoder->encoding == TEXT_ASCII && (byte >= 0x80 || byte == CTRL_Z)) {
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
    return byte;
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
    default:           return NextTextByte(file, decoder);
    }
}

int KeepsFileBytes(TextEncoding encoding)
{
    return encoding == TEXT_CP932 || encoding == TEXT_ASCII;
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

static int IsCp932Lead(int byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The line's characters decoded here, one call per line rather than per
// character, so that the per-character steps stay in this file and inline.
// A code page 932 character is a byte here, and a lead byte waits unless its
// second byte fits too.
int DecodeLine(FILE *file, TextDecoder *decoder, char *line, int capacity)
{
    int length = 0;
    int any = 0;
    int secondByteDue = 0;
    decoder->lineGoesOn = 0;
    for (;;) {
        int character = NextCharacter(file, decoder);
        if (character == END_OF_TEXT)
            break;
        char bytes[4];
        int count = 1;
        int room = capacity - 1 - length;
        bytes[0] = (char)character;
        if (!KeepsFileBytes(decoder->encoding)) {
            count = EncodeUtf8(character, bytes);
        } else if (secondByteDue) {
            secondByteDue = 0;
        } else if (IsCp932Lead(character)) {
            secondByteDue = 1;
            room -= 1;
        }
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
