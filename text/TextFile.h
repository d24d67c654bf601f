// Library files read line by line, each in the encoding its first bytes show
// (text/TextEncoding.h). Lines reach the ring as code page 932 bytes
// (Shift-JIS files as their own bytes, EUC-JP and ISO-2022-JP as the same
// characters in Shift-JIS) or as UTF-8 (UTF-8, UTF-16 and other code pages).
#ifndef TAVRELLE_TEXT_FILE_H
#define TAVRELLE_TEXT_FILE_H

#include "text/TextEncoding.h"

#include <windows.h>
#include <stdio.h>

enum {
    LINE_BUFFER_SIZE = 4096   // one line of at most 4095 bytes and its terminator
};

// Opens a regular disk file for ReadTextLine and resets the decoder to the
// encoding its first TEXT_LOOKAHEAD bytes show on a system of that ANSI code
// page (GetACP()); a byte order mark is skipped. NULL for anything that
// cannot be opened or is not a disk file (a device such as nul.txt or
// com1.txt, a pipe): nothing is read from those.
FILE *OpenTextFile(const WCHAR *path, TextDecoder *decoder, UINT systemCodePage);

// One line into line (capacity bytes, a LINE_BUFFER_SIZE buffer in the
// scroller): tabs expanded when they fit, one trailing CR or LF dropped, CR LF
// read as LF. A code page 932 line is at most capacity - 1 bytes, cut before
// a double-byte character that would not fit whole. Otherwise the line is
// UTF-8 of at most capacity - 1 bytes, cut only between characters. Every faulty sequence shows as U+FFFD; a Ctrl-Z
// ends the file in a code page (Shift-JIS, EUC-JP, ISO-2022-JP, ANSI) and is
// a character like any other in UTF-8 and UTF-16. A line cut for room sets
// decoder->lineGoesOn: the next read is its rest. Returns 0, with the line
// empty, when nothing could be read; ferror(file) then tells an error.
int ReadTextLine(FILE *file, TextDecoder *decoder, char *line, int capacity, int tabLength);

// Columns a character takes at a tab stop: what it takes as code page 932
// text (one byte one column), or, for characters that code page lacks, two
// for the wide and full-width ones of East Asian Width (emoji among them) and
// one for the rest.
int CharacterColumns(int codePoint);

#endif
