// The syntax colours (effect 1): a source file's lines lexed as they enter
// the ring (text/SourceLexer.h), and a line drawn with each character in its
// class's colour, its glyphs exactly where one colour puts them.
#ifndef TAVRELLE_SYNTAX_COLOUR_H
#define TAVRELLE_SYNTAX_COLOUR_H

#include "saver/LineBreak.h"
#include "saver/SaverState.h"
#include "text/SourceLexer.h"

enum { EFFECT_STAFF_ROLL = 0, EFFECT_SYNTAX_COLOURS = 1 };

// The colouring of the file being read: its language and what its lines left
// open, and the classes of the line now entering the ring, kept beside the
// line's rows (LineRows.text) unit for unit.
struct SyntaxColouring {
    const SourceLanguage *language;   // NULL: the file is drawn in one colour
    int awaitsShebang;                // the first line is to name the language
    LexState lex;
    LexWords words;                   // the language's words, built when the language changes
    // A band copies a slot's bytes' worth of classes from a row's start: room
    // for that past the rows' text, though only the row's units are used.
    unsigned char rowClasses[ROWS_TEXT_UNITS + LINE_BUFFER_SIZE];
    unsigned char pieceClasses[LINE_BUFFER_SIZE];
};

// A file opened for the scroller: its language when the record's effect is
// the syntax colours, by its name, or by its first line when its name has no
// extension; lexing starts afresh. Makes the colouring on first use.
void StartFileColouring(SaverState *state, const WCHAR *path);

// The classes of a piece of the current line read into slot (as the slot
// holds it) and widened to wide: NULL when the file is not coloured.
// lineEnds: the piece ends its line.
const unsigned char *ColourPiece(SaverState *state, const WCHAR *wide, int units, int lineEnds);

// The rows' text is about to drop its first `start` units and take a piece:
// the classes move as LineRows moves the text (ContinueLineRows), or start
// over with the piece (StartLineRows, start < 0).
void FollowRows(SaverState *state, const LineRows *rows, int continues, const unsigned char *pieceClasses,
                int units);

// The classes of a row taken from the rows (text points into rows->text).
const unsigned char *RowClasses(SaverState *state, const LineRows *rows, const WCHAR *text);

void FreeSyntaxColouring(SaverState *state);

// Draws units of wide text at (x, y) in dc's font and background mode, each
// unit in the palette's colour of its class: once per class present, clipped
// to that class's columns, so that the ink is that of one TextOutW. edges:
// where the text's units start and end in dc's font, unit i from edges[i] to
// edges[i + 1] (units + 1 of them, any origin), when they were measured
// already; NULL measures them. dc must have no clip region of its own; its
// text colour is left as it was.
void DrawColouredText(HDC dc, int x, int y, const WCHAR *text, int units, const unsigned char *classes,
                      const int *edges, const COLORREF palette[TOKEN_CLASS_COUNT]);

#endif
