// The line ring and the one band renderer that draws it, for the scroller and
// the staff roll alike. The record holds the slots' text (lineSlots); how the
// ring is drawn is this file's own record, which no other file reaches into.
//
// Every line is drawn once, when it enters the ring, into a band of a surface
// that holds the ring's lines one pitch apart: slot i in band (head + i) mod
// slotCount, so that turning the ring only moves head, and each band twice,
// one ring apart, so that a frame at any scroll offset is one run of rows and
// one block transfer. As long as no line's ink leaves its band, no two lines
// touch one pixel and each is drawn over black, so a frame copied from the
// bands shows what drawing the whole ring over black would.
//
// A frame is drawn whole instead, into memoryDC, for these reasons only, all
// decided in FrameSource:
//   - the bands cannot be made: no memory for them, a pitch taller than
//     MAX_BAND_PITCH (a huge surface, for a ring of two lines that is cheap to
//     draw anyway), or a ring too short for a frame and a pitch (slots sized
//     for another pitch);
//   - the font is turned (lfEscapement % 3600 != 0): rotated glyphs cut at a
//     band's edge rasterise otherwise than whole ones, and a run of blanks
//     carries their ink any distance from the band;
//   - a line now in the ring inks outside its band, found where the line is
//     drawn (a margin below zero overlaps the cells; some fonts' accents and
//     descenders leave them), until that line has left the ring.
// The first two hold for the whole run; the last comes and goes with lines.
//
// A frame from the bands is copied only where the window can differ: each
// row across the columns of the ink of the line now on it and of the one
// shown there before; rows alike make one rectangle of the clip region of the
// one block transfer. Everything else is black already.
#ifndef TAVRELLE_RING_SURFACE_H
#define TAVRELLE_RING_SURFACE_H

#include "saver/SaverState.h"

enum { MAX_BAND_PITCH = 1024 };

// Where a line stands across the display area; the ring's user chooses.
enum LinePlacement {
    LINES_AT_MARGIN,   // at x = LEFT_MARGIN: the scroller
    LINES_CENTRED      // centred on its measured width (CentredX): the staff roll
};

// How a frame is made: from the bands, or drawn whole for a reason above.
enum FrameSourceKind {
    FRAME_FROM_BANDS,
    WHOLE_NO_BANDS,
    WHOLE_TURNED_FONT,
    WHOLE_INK_OUT_OF_BAND
};

// A frame taken at one scroll offset, shown when its tick is over.
struct RingFrame {
    FrameSourceKind source;
    int top;      // from the bands: the row of the bands surface at the top of the display area
};

// Sizes the ring for the record's font and window: slotCount from
// MeasureText("DUMY"), every slot without a buffer. What the ring held, text
// and drawing, is released.
void SizeLineRing(SaverState *state);

// Makes the ring's drawing for the record as it is now (its font, colour,
// pitch and display area) and draws every slot; anew if it was made before.
void StartRing(SaverState *state, LinePlacement placement);

// The pitch the ring was started with: textHeight + verticalMargin made safe
// (LinePitch). The frames and the advance of a run all go by this one.
int RingPitch(const SaverState *state);

// The ring turns by pointer: slot 0's buffer becomes the last slot, and the
// bands follow without a line drawn.
void RotateLineRing(SaverState *state);

// What the scroller knows of the row entering the last slot besides its text.
struct EnteringRow {
    int indent;   // a row of a wrapped line stands that much to the right of where the ring places its lines
    // Under the syntax colours, the TokenClass of each unit of the slot's
    // text as DrawSlotText widens it; NULL draws the line in the one text colour.
    const unsigned char *classes;
    // Where the row's units start and end in the ring's font, as the rows
    // measured them (DrawColouredText's edges), units of them; NULL when not measured.
    const int *edges;
    int units;
};

// Draws the last slot into its band: after a line entered it, or it was
// emptied. entering: the row that entered, or NULL for none of it (a line of
// the staff roll, an emptied slot). The band keeps the row's classes while
// the line is in the ring.
void DrawLastSlot(SaverState *state, const EnteringRow *entering = NULL);

// How wide a line may be drawn before it wraps onto the next rows: the
// display area's width less the left margin and a right margin as wide.
// 0 when the ring's lines do not wrap: centred ones (the staff roll's), and
// those of a turned font, whose rows run along a turned baseline that the
// area's width does not bound (a line turned a quarter runs up the screen,
// against its height), so that every row stays the line as read.
int RowWidth(const SaverState *state);

// The ring's font, for measuring what is to enter the ring as it is drawn.
HFONT RingFont(const SaverState *state);

// How a frame taken now is made: FRAME_FROM_BANDS, or why it is drawn whole.
FrameSourceKind FrameSource(const SaverState *state);

// The frame at the current scroll offset. From the bands it is only noted;
// drawn whole, it is drawn into memoryDC now, before the ring moves on.
RingFrame TakeFrame(SaverState *state);

// Puts a frame from TakeFrame on the window, in one block transfer. Lines
// that entered the ring since it was taken lie below it in the bands.
void ShowFrame(SaverState *state, RingFrame frame);

void FreeRing(SaverState *state);

// Whether a line drawn over black into rows of width 0x00RRGGBB pixels inks
// outside the pitch rows from bandTop that its band keeps: below them (a
// margin below zero, some fonts' descenders) or above them (stacked
// diacritics where the platform stacks them; Wine draws no glyph above its
// font's ascent).
bool InkOutsideBand(const DWORD *pixels, int width, int rows, int bandTop, int pitch);

// x of a line measured at measuredWidth (text width + 16) in a display area
// clientWidth wide. The division truncates toward zero, so a line wider than
// the area is clipped about equally at both sides.
int CentredX(int clientWidth, int measuredWidth);

#endif
