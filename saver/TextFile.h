// Library files read line by line: code page 932 files as their own bytes,
// UTF-8 and UTF-16 files decoded and stored in the ring as UTF-8.
#ifndef TAVRELLE_TEXT_FILE_H
#define TAVRELLE_TEXT_FILE_H

#include <windows.h>
#include <stdio.h>

// TextDecoder.encoding. Lines of UTF-8 and UTF-16 files alike reach the ring
// as UTF-8 bytes; lines of TEXT_CP932 and TEXT_ASCII files as the file's own
// bytes. TEXT_ASCII is a file that has shown only ASCII so far: it reads as
// code page 932 reads it until the first byte of 0x80 or above decides
// between UTF-8 and code page 932 (or a Ctrl-Z does, which ends only code
// page 932 text).
enum { TEXT_CP932 = 0, TEXT_UTF8 = 1, TEXT_UTF16LE = 2, TEXT_UTF16BE = 3, TEXT_ASCII = 4 };

enum {
    TEXT_LOOKAHEAD = 65536   // bytes that decide an encoding: the file's first, or from its first non-ASCII byte
};

// How the current file is decoded, and what a line read ahead of itself.
// Both carried values are stored plus one, so a zeroed record carries nothing.
struct TextDecoder {
    int encoding;
    int carried;       // a character the last line had no room for (or read after a CR): code point + 1
    int pendingUnit;   // a byte (UTF-8) or code unit (UTF-16) that ended a faulty sequence: value + 1
    int ended;         // a Ctrl-Z ended the code page 932 text
};

// Opens a regular disk file for ReadTextLine and resets the decoder to the
// encoding its first TEXT_LOOKAHEAD bytes show; a byte order mark is skipped.
// NULL for anything that cannot be opened or is not a disk file (a device
// such as nul.txt or com1.txt, a pipe): nothing is read from those.
FILE *OpenTextFile(const WCHAR *path, TextDecoder *decoder);

// Whether bytes without a byte order mark are UTF-16 by their NULs (in every
// other byte, as the high bytes of ASCII): TEXT_UTF16LE or TEXT_UTF16BE, else
// TEXT_CP932. The settings file is told by the same rule.
int Utf16Pattern(const unsigned char *bytes, size_t count);

// Whether count bytes from a file's start are text: UTF-16 with its byte
// order mark, or, with no NUL among them, code page 932 without a fault or
// UTF-8 as ReadTextLine takes it (sound, or nearly all sound). fileGoesOn: the file holds more than these bytes, so a character
// cut at their end is whole in the file.
int ReadsAsText(const unsigned char *bytes, size_t count, int fileGoesOn);

// One line into line (capacity bytes, a LINE_BUFFER_SIZE buffer in the
// scroller): tabs expanded when they fit, one trailing CR or LF dropped, CR LF
// read as LF. A code page 932 line is at most capacity - 1 bytes, cut where
// they end, and a Ctrl-Z ends the file. Otherwise the line is UTF-8 of at most
// capacity - 1 bytes, cut only between characters, with every faulty sequence
// shown as U+FFFD and Ctrl-Z a character like any other. Returns 0, with the
// line empty, when nothing could be read; ferror(file) then tells an error.
int ReadTextLine(FILE *file, TextDecoder *decoder, char *line, int capacity, int tabLength);

// Tabs of a code page 932 line expanded in place to stops every tabLength
// bytes, when the result fits capacity with its terminator; returns 0 and
// leaves the line as it was otherwise.
int ExpandTabs(char *line, int capacity, int tabLength);

// Columns a character takes at a tab stop: what it takes as code page 932
// text (one byte one column), or, for characters that code page lacks, two in
// the wide East Asian blocks and one elsewhere.
int CharacterColumns(int codePoint);

// A ring slot's text at (x, y), drawn with TextOutW: a TEXT_CP932 or
// TEXT_ASCII line decoded with code page 932, whatever the system's code
// page, any other line (UTF-8 bytes) decoded as UTF-8.
void DrawSlotText(HDC dc, int x, int y, const char *text, int encoding);

// The extent of that text in dc's font, decoded as DrawSlotText decodes it.
SIZE MeasureSlotText(HDC dc, const char *text, int encoding);

#endif
