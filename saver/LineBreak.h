// Line breaking: where a line of text may end a row, and the rows a line
// makes in a text area of a given width, kept apart from the ring so that it
// can be held to a table of texts and widths.
//
// A line is taken as UTF-16 text, whatever the encoding of its file, so that
// it wraps the same in every encoding. It may come in pieces (a line longer
// than the reader's buffer): the row the last piece ended on is held until the
// next piece, then broken again with it, so a row runs on across the pieces.
#ifndef TAVRELLE_LINE_BREAK_H
#define TAVRELLE_LINE_BREAK_H

#include <windows.h>

#include "text/TextFile.h"

// What may happen at the place before a character of a line.
enum BreakPlace {
    PLACE_INSIDE = 0,   // inside a character: within a surrogate pair, before a combining mark
    PLACE_CUT = 1,      // between two characters where no line may break: a last resort for a token wider than a row
    PLACE_BREAK = 2     // a line-break opportunity
};

enum {
    // A row must fit a line buffer in the ring's encodings: UTF-8 takes at
    // most three bytes for a UTF-16 unit, code page 932 two.
    ROW_MAX_UNITS = (LINE_BUFFER_SIZE - 1) / 3,
    // The held row and one piece from the reader.
    ROWS_TEXT_UNITS = ROW_MAX_UNITS + LINE_BUFFER_SIZE
};

// places[0..length]: places[i] is the place before text[i]. The start of the
// line is never a place to end a row (PLACE_INSIDE), its end always is
// (PLACE_BREAK).
void FindBreakPlaces(const WCHAR *text, int length, unsigned char *places);

// extents[0..length]: extents[i] is the advance of text[0..i) in dc's font.
void MeasureExtents(HDC dc, const WCHAR *text, int length, int *extents);

// The end of the row that starts at start and may be width pixels wide: the
// last line-break opportunity whose text fits (blanks at the row's end hang
// in the margin), else the last place between characters that fits, else the
// first character (every row takes at least one). A row holds no more than
// maxUnits units and, unless the line ends first, some ink.
int FitRow(const WCHAR *text, const int *extents, const unsigned char *places, int start, int length, int width,
           int maxUnits);

// The x of a line's continuation rows from the line's own x: that of its first
// non-blank character, or 0 when that lies beyond half of width. Only spaces
// and tabs are blanks: the ideographic space that opens a Japanese paragraph
// indents its first row alone.
int ContinuationIndent(const WCHAR *text, const int *extents, int length, int width);

// A line on its way into the ring as rows.
struct LineRows {
    WCHAR text[ROWS_TEXT_UNITS];   // the held row, then the piece read last
    int extents[ROWS_TEXT_UNITS + 1];
    unsigned char places[ROWS_TEXT_UNITS + 1];
    int length;
    int inkEnd;     // the end of the last unit that is not a blank
    int placesFound;   // places holds the text's places (found only for a text that is more than one row)
    int start;      // where the next row starts
    int end;        // where it ends
    int width;      // of the text area, from the line's x
    int indent;     // x of the continuation rows from the line's x
    int rowsTaken;  // rows of this line taken so far
    int continued;  // text holds more than the line's first piece
    int goesOn;     // more of the line is to come in another piece
};

// No line: nothing to take until the next StartLineRows.
void ClearLineRows(LineRows *rows);

// A new line: its first piece, with goesOn set when another piece follows.
// Rows are at most width pixels wide (at least 1).
void StartLineRows(LineRows *rows, HDC dc, const WCHAR *piece, int units, int goesOn, int width);

// The line's next piece: the row held at the end of the last one runs on into it.
void ContinueLineRows(LineRows *rows, HDC dc, const WCHAR *piece, int units, int goesOn);

// The line ends with the pieces given so far, though the last said more would come.
void EndLineRows(LineRows *rows);

// Whether a row can be taken now: not when the line is done, nor when what is
// left is one row that the line's next piece may still lengthen. An empty
// line is one empty row.
int RowReady(const LineRows *rows);

// Whether the whole line is one piece and one row, not yet taken: the row
// is the line as it was read.
int WholeLineRow(const LineRows *rows);

// Takes the row RowReady promised: its text and units, and its x from the line's x.
int TakeRow(LineRows *rows, const WCHAR **text, int *x);

#endif
