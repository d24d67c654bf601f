// A ring slot's text on a device context: drawn and measured with the wide
// functions, decoded as the file it came from is read (text/TextEncoding.h).
#ifndef TAVRELLE_SLOT_TEXT_H
#define TAVRELLE_SLOT_TEXT_H

#include "text/TextEncoding.h"

#include <windows.h>

// A ring slot's text at (x, y), drawn with TextOutW: a TEXT_CP932 or
// TEXT_ASCII line decoded with code page 932, whatever the system's code
// page, any other line (UTF-8 bytes) decoded as UTF-8.
void DrawSlotText(HDC dc, int x, int y, const char *text, TextEncoding encoding);

// The extent of that text in dc's font, decoded as DrawSlotText decodes it.
SIZE MeasureSlotText(HDC dc, const char *text, TextEncoding encoding);

// That text decoded as DrawSlotText decodes it, into wide (LINE_BUFFER_SIZE
// units); returns how many units.
int WidenSlotText(const char *text, TextEncoding encoding, WCHAR *wide);

// The other way: units of wide text as a slot of that encoding holds them,
// into slot (capacity bytes with the terminator). Returns how many bytes; 0,
// with the slot empty, when the text does not fit.
int NarrowToSlotText(const WCHAR *wide, int units, TextEncoding encoding, char *slot, int capacity);

#endif
