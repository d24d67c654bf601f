// The line ring as the scroller draws it: every line drawn once, when it
// enters the ring, and a frame made by copying, not by drawing.
//
// The bands surface holds the ring's lines one pitch apart, slot i in band
// (head + i) mod slotCount, so that turning the ring only moves head; it holds
// them twice, one ring apart, so that a frame at scroll offset f is one run of
// rows, from f below the top of slot 0's band, and one block transfer.
//
// That gives the pixels of drawing the whole ring over black at every step as
// long as no line's ink leaves its band: then no two lines touch one pixel and
// each is drawn over black either way. Where it cannot hold, the ring is drawn
// whole into memoryDC at every step instead (RingRedrawn):
//   - a negative margin: the text cells themselves overlap;
//   - a pitch taller than MAX_BAND_PITCH: a surface of such bands would be
//     huge, and a ring of two such lines is cheap to draw anyway;
//   - surfaces that cannot be made.
// A line whose glyphs reach above or below its band (some fonts' accents and
// descenders do) is found when it is drawn; while such a line is in the ring,
// frames are drawn whole, and bands take over again once it has left.
//
// A frame from the bands is copied only where the window can differ: each
// row as far as the ink of the line now on it or of the one shown there
// before, whichever reaches farther; rows of equal width make one rectangle
// of the clip region of the one block transfer. Everything right of that is
// black already, so the window shows what a whole copy would.
#ifndef TAVRELLE_RING_SURFACE_H
#define TAVRELLE_RING_SURFACE_H

#include "saver/SaverState.h"

enum { MAX_BAND_PITCH = 1024 };

// Makes the display font and, where bands can serve, the surfaces; draws every
// slot. Called once per record, by the first file opened.
void StartRing(SaverState *state);
// Draws the last slot anew: after a line entered it, or it was emptied.
void DrawLastSlot(SaverState *state);
// Whether the frame at this step can be copied from the bands.
bool RingShowsBands(const SaverState *state);
// Draws the whole ring at the scroll offset into memoryDC, as every frame was
// drawn before bands: cleared black, every slot at x = 10, y = i * pitch - offset.
void DrawWholeRing(SaverState *state, int pitch);
// Copies the frame at offset from the bands to the window's display area.
void ShowBandsAt(SaverState *state, HDC windowDC, int offset);
// Copies the frame drawn whole in memoryDC to the window's display area.
void ShowWholeFrame(SaverState *state, HDC windowDC);
void FreeRing(SaverState *state);

#endif
