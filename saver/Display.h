// The display: where the text goes in the record's window, and the font,
// colour and pitch it is drawn in, made sane from what the record holds.
#ifndef TAVRELLE_DISPLAY_H
#define TAVRELLE_DISPLAY_H

#include "saver/SaverState.h"

// Where the text goes, in window's client coordinates. A full-screen window
// covers every monitor, but the text runs on the primary monitor alone, as if
// it were the whole screen: when the client area holds the whole primary
// monitor, the area is that monitor's rectangle; otherwise (the preview, a
// dialog, one monitor) it is the whole client area. Both rectangles are in
// screen coordinates.
RECT DisplayAreaWithin(RECT clientOnScreen, RECT primaryMonitor);
// The same for the record's window and the primary monitor read at InitSaver.
RECT DisplayArea(const SaverState *state);
SIZE DisplaySize(const SaverState *state);

// The display font and colour as drawn, made sane from what the record holds
// (hand-edited, any value of its type); the record is not changed:
//   - a height or width larger than the virtual screen could show would only
//     make a font no screen can draw, at great cost: such a value is taken as
//     the built-in font's instead;
//   - the escapement and orientation are angles, taken modulo a whole turn
//     (3600 tenths of a degree), as GDI means them;
//   - only the low 24 bits of the colour are a colour: a high byte would make
//     it a palette index, which draws nothing on a screen without a palette;
//   - a face that is not installed is drawn in one that is (ResolveFace).
LOGFONTW DisplayFont(const SaverState *state);
HFONT CreateDisplayFont(const SaverState *state);
COLORREF DisplayColour(const SaverState *state);
LOGFONTW SaneDisplayFont(const LOGFONTW &font, int defaultHeight, SIZE screen);

// The line pitch, textHeight + verticalMargin, as drawn. The settings store
// passes a hand-edited VERTICAL_MARGIN through unchecked, so this is where it
// is made safe: a pitch below 1 becomes the text height alone (the margin
// taken as 0), and 1 when even that is below 1; a margin taller than the
// virtual screen, which no line could ever rise through, is the screen's height.
int LinePitch(const SaverState *state);

// The primary monitor's rectangle in screen coordinates; empty when it cannot be read.
RECT PrimaryMonitor();

// Measures text (code page 932) in the display font on memoryDC: *width gets cx + 16, textHeight gets cy.
// Returns the slot count for the current client height.
int MeasureText(SaverState *state, const char *text, int *width);

#endif
