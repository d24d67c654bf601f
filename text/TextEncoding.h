// Text encodings: the one rule that tells which encoding a file's first bytes
// are in, which the reader (text/TextFile.h) decodes a file by and the text
// kind of the library (library/FolderScan.h) takes a file by; and the
// decoding of the characters of each encoding.
// The rule, in its order (the README's Languages section says the same):
//   1. a byte order mark: UTF-8; UTF-16 only when what follows reads as
//      UTF-16 text;
//   2. UTF-16 without a mark: NULs in every other byte;
//   3. ISO-2022-JP: 7-bit text with its escapes to JIS X 0208 or kana;
//   4. UTF-8: most non-ASCII characters sound UTF-8;
//   5. EUC-JP, when it reads as Japanese (below) and better than Shift-JIS;
//   6. Shift-JIS (code page 932), when it reads as Japanese;
//   7. the system's ANSI code page: code page 932 on a Japanese system, so
//      everything that is no other encoding there is Shift-JIS; elsewhere
//      1252, 1251, 936... when it reads the bytes mostly sound, else
//      Shift-JIS when that does, else the ANSI code page all the same.
// Bytes that read as Japanese: mostly sound (at most one fault in four
// characters, codes no character is assigned to counted as faults), more of
// their double-byte characters next to another one than alone (Japanese
// words, not an accented letter between Latin ones), and one in eight of
// them kana, which only Japanese has: EUC-JP always, since Chinese and
// Korean are written in the same bytes, and Shift-JIS on systems whose own
// code page is double-byte as well.
#ifndef TAVRELLE_TEXT_ENCODING_H
#define TAVRELLE_TEXT_ENCODING_H

#include <windows.h>
#include <stddef.h>
#include <stdio.h>

// TextDecoder.encoding. TEXT_ASCII is a file whose start is all ASCII: it is
// decided at its first byte that is not (or at a Ctrl-Z or an escape), from
// the bytes there on. TEXT_ANSI is the system's ANSI code page when that is
// not 932 (which is TEXT_CP932). Lines of TEXT_CP932, TEXT_ASCII, TEXT_EUCJP
// and TEXT_ISO2022JP files reach the ring as code page 932 bytes (Shift-JIS
// as the file's own, EUC-JP and ISO-2022-JP as the same characters in
// Shift-JIS); of the others as UTF-8.
enum TextEncoding {
    TEXT_CP932 = 0, TEXT_UTF8 = 1, TEXT_UTF16LE = 2, TEXT_UTF16BE = 3, TEXT_ASCII = 4,
    TEXT_EUCJP = 5, TEXT_ISO2022JP = 6, TEXT_ANSI = 7
};

// The code page of the program's own texts, of code page 932 files and of the
// settings file: Shift-JIS as Windows has it.
enum { TEXT_CODE_PAGE = 932 };

enum {
    TEXT_LOOKAHEAD = 65536,   // bytes that decide an encoding: the file's first, or from its first non-ASCII byte
    // A stored code page 932 line shows this byte, which that code page has
    // no character for, as U+FFFD: bytes that fit no character of a file's encoding.
    FAULT_BYTE = 0xFF
};

// A file's verdict from its first bytes. fileGoesOn: the file holds more
// than these bytes, so a character cut at their end is whole in the file.
struct TextVerdict {
    TextEncoding encoding;
    size_t textStart;   // bytes of a byte order mark, which are no text
    int readsAsText;    // UTF-16 with its mark, or no NUL and no more faulty than sound characters
};
TextVerdict JudgeText(const unsigned char *bytes, size_t count, int fileGoesOn, UINT systemCodePage);

// The same for a file that was all ASCII up to bytes: no mark, no UTF-16;
// TEXT_ASCII when these bytes do not decide either.
TextEncoding JudgeTextFrom(const unsigned char *bytes, size_t count, int fileGoesOn, UINT systemCodePage);

// Whether count bytes from a file's start are text as the reader would take
// them on a system of that ANSI code page (JudgeText).
int ReadsAsText(const unsigned char *bytes, size_t count, int fileGoesOn, UINT systemCodePage);

// What the characters of a code page other than 932 are, for judging and
// decoding its bytes. Made once per file.
struct CodePageBytes {
    UINT codePage;
    int doubleByte;
    WCHAR singles[128];          // bytes 0x80 to 0xFF standing alone: the character, 0 for none
    unsigned char leads[128];    // bytes 0x80 to 0xFF that lead a double-byte character
};
void DescribeCodePage(UINT codePage, CodePageBytes *bytes);
// The character of a lead and the byte after it, 0 when they make none.
int CodePagePair(const CodePageBytes *bytes, int lead, int trail);

// How the current file is decoded, and what a line read ahead of itself.
// The carried values are stored plus one, so a zeroed record carries nothing.
struct TextDecoder {
    TextEncoding encoding;
    int carried;       // a character the last line had no room for (or read after a CR): code point + 1
    int pendingUnit;   // a byte or code unit that ended a faulty sequence, to be read again: value + 1
    int ended;         // a Ctrl-Z ended text in a code page
    int trailByte;     // the second Shift-JIS byte of a character whose first was given: value + 1
    int jisSet;        // ISO-2022-JP: the set the last escape chose (ASCII when none)
    int escapeJudged;  // an undecided file's first escape led nowhere: escapes decide no more
    UINT systemCodePage;
    CodePageBytes codePage;   // TEXT_ANSI: the system's code page
    int lineGoesOn;    // the last line read stopped for room, not at its end: the next read goes on with it
};

// Sets up decoder for the file whose handle is at its start, from its first
// TEXT_LOOKAHEAD bytes on a system of that ANSI code page, and tells how
// many of them (a byte order mark) come before the text. The handle is left
// wherever the reading left it.
void StartDecoder(HANDLE handle, UINT systemCodePage, TextDecoder *decoder, size_t *textStart);

// Whether bytes without a byte order mark are UTF-16 by their NULs (in every
// other byte, as the high bytes of ASCII): TEXT_UTF16LE or TEXT_UTF16BE, else
// TEXT_CP932. The settings file is told by the same rule.
TextEncoding Utf16Pattern(const unsigned char *bytes, size_t count);

// The next line of file decoded into line (capacity bytes): its characters
// up to and with a LF, or until the next would not fit, which then waits in
// the decoder for the next line. Files stored as UTF-8 give UTF-8, cut only
// between characters; the others give code page 932 bytes (FAULT_BYTE for a
// faulty sequence), so their lines are cut where the bytes fill them, never
// between the two bytes of a double-byte character. A line cut for room sets
// decoder->lineGoesOn. Every
// faulty sequence is one U+FFFD or FAULT_BYTE, and the byte that showed the
// fault is read again. Text in a code page ends at a Ctrl-Z. CR LF is read
// as LF. A TEXT_ASCII file decides its encoding here when a byte makes it.
// Returns whether anything was read. The caller holds the stream's lock
// (_lock_file): the bytes are read without locking.
int DecodeLine(FILE *file, TextDecoder *decoder, char *line, int capacity);

// Whether lines of the encoding reach the ring as code page 932 bytes.
int KeepsFileBytes(TextEncoding encoding);

// Shift-JIS grammar, as the reader keeps it: a lead byte, and a byte that may follow one.
inline int IsShiftJisLead(int byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
inline int IsShiftJisTrail(int byte)
{
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}
inline int IsHalfWidthKana(int byte)
{
    return byte >= 0xA1 && byte <= 0xDF;
}

// A JIS X 0208 character, row and cell bytes 0x21 to 0x7E each (EUC-JP's
// minus 0x80, ISO-2022-JP's as they are), as its two Shift-JIS bytes.
void JisToShiftJis(int row, int cell, unsigned char *lead, unsigned char *trail);

#endif
