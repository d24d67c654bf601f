// The saver window's record life: InitSaver makes the surface and loads the
// settings, FreeSaver releases what InitSaver and the display made.
#ifndef TAVRELLE_SAVER_WINDOW_H
#define TAVRELLE_SAVER_WINDOW_H

#include "saver/SaverState.h"

#define FRAME_TIMER_ID 0x7FFF

// Process-wide, outside the record: InitSaver leaves them alone.
extern int lineBuffersPending;   // set at start; cleared when the line buffers are made
extern int drainCount;           // blank lines appended while Draining

void InitSaver(HWND window);
// Releases what InitSaver and the display made and nulls those handles, so a
// second call does nothing; the settings fields keep their values.
void FreeSaver();
// Measures text in logFont on memoryDC: *width gets cx + 16, textHeight gets cy.
// Returns the slot count for the current client height.
int MeasureText(const char *text, int *width);
// Frees the first n strings of array, then array; NULL frees nothing.
void FreeStringArray(char **array, int n);
void FreeStringArray(WCHAR **array, int n);
// Where the text goes, in window's client coordinates. A full-screen window
// covers every monitor, but the text runs on the primary monitor alone, as if
// it were the whole screen: when the client area holds the whole primary
// monitor, the area is that monitor's rectangle; otherwise (the preview, a
// dialog, one monitor) it is the whole client area. Both rectangles are in
// screen coordinates.
RECT DisplayAreaWithin(RECT clientOnScreen, RECT primaryMonitor);
// The same for the record's window and the primary monitor read at InitSaver.
RECT DisplayArea();
SIZE DisplaySize();

// The display font made from logFont. A height or width larger than the
// virtual screen could show (hand-edited, up to +-2147483647) would only make
// a font no screen can draw, at great cost; such a value is taken as the
// built-in font's instead. The record is not changed.
HFONT CreateDisplayFont();
LOGFONTA SaneDisplayFont(const LOGFONTA &font, int defaultHeight, SIZE screen);

// The ring turns by pointer: slot 0's buffer becomes the last slot.
void RotateLineRing(SaverState *state);
// Paints a part of a surface black, as every frame starts.
void ClearSurface(HDC dc, RECT part);

// The line pitch, textHeight + verticalMargin. The settings store passes a
// hand-edited VERTICAL_MARGIN through unchecked, so this is where it is made
// safe: a pitch below 1 becomes the text height alone (the margin taken as 0),
// and 1 when even that is below 1. The pitch is also kept within the range of
// GDI coordinates, so that no y of a slot overflows.
int LinePitch();

#endif
