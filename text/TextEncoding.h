// Text encodings: the decision which encoding a file's bytes are in, and the
// decoding of its characters, for the reader (text/TextFile.h), the library's
// judgement of a file's start (library/FolderScan.h) and the slots' drawing.
#ifndef TAVRELLE_TEXT_ENCODING_H
#define TAVRELLE_TEXT_ENCODING_H

#include <windows.h>
#include <stdio.h>

// TextDecoder.encoding. Lines of UTF-8 and UTF-16 files alike reach the ring
// as UTF-8 bytes; lines of TEXT_CP932 and TEXT_ASCII files as the file's own
// bytes. TEXT_ASCII is a file that has shown only ASCII so far: it reads as
// code page 932 reads it until the first byte of 0x80 or above decides
// between UTF-8 and code page 932 (or a Ctrl-Z does, which ends only code
// page 932 text).
enum TextEncoding { TEXT_CP932 = 0, TEXT_UTF8 = 1, TEXT_UTF16LE = 2, TEXT_UTF16BE = 3, TEXT_ASCII = 4 };

// The code page of the program's own texts, of code page 932 files and of the
// settings file: Shift-JIS as Windows has it.
enum { TEXT_CODE_PAGE = 932 };

enum {
    TEXT_LOOKAHEAD = 65536   // bytes that decide an encoding: the file's first, or from its first non-ASCII byte
};

// How the current file is decoded, and what a line read ahead of itself.
// Both carried values are stored plus one, so a zeroed record carries nothing.
struct TextDecoder {
    TextEncoding encoding;
    int carried;       // a character the last line had no room for (or read after a CR): code point + 1
    int pendingUnit;   // a byte (UTF-8) or code unit (UTF-16) that ended a faulty sequence: value + 1
    int ended;         // a Ctrl-Z ended the code page 932 text
    int lineGoesOn;    // the last line read stopped for room, not at its end: the next read goes on with it
};

// Whether bytes without a byte order mark are UTF-16 by their NULs (in every
// other byte, as the high bytes of ASCII): TEXT_UTF16LE or TEXT_UTF16BE, else
// TEXT_CP932. The settings file is told by the same rule.
TextEncoding Utf16Pattern(const unsigned char *bytes, size_t count);

// Whether count bytes from a file's start are text: UTF-16 with its byte
// order mark, or, with no NUL among them, code page 932 without a fault or
// UTF-8 as ReadTextLine takes it (sound, or nearly all sound). fileGoesOn: the file holds more than these bytes, so a character
// cut at their end is whole in the file.
int ReadsAsText(const unsigned char *bytes, size_t count, int fileGoesOn);

// The encoding of the file whose handle is at its start, from its first
// TEXT_LOOKAHEAD bytes, and how many of them (a byte order mark) come before
// the text. The handle is left wherever the reading left it.
TextEncoding DecideFileEncoding(HANDLE handle, size_t *textStart);

// The next line of file decoded into line (capacity bytes): its characters
// up to and with a LF, or until the next would not fit, which then waits in
// the decoder for the next line, so that none is ever cut. UTF-8 and UTF-16
// files give UTF-8 (every faulty sequence U+FFFD); TEXT_CP932 and TEXT_ASCII
// files give their own bytes, so their lines are cut where the bytes fill
// them, but never between the two bytes of a double-byte character, and end
// at a Ctrl-Z. CR LF is read as LF. A line cut for room sets
// decoder->lineGoesOn. A TEXT_ASCII file decides its encoding here when a
// byte makes it. Returns whether anything was read. The caller holds the
// stream's lock (_lock_file): the bytes are read without locking.
int DecodeLine(FILE *file, TextDecoder *decoder, char *line, int capacity);

// Whether lines of the encoding reach the ring as the file's own bytes.
int KeepsFileBytes(TextEncoding encoding);

#endif
