// The line scroller: file lines rising pixel by pixel through the line ring.
#ifndef TAVRELLE_LINE_SCROLLER_H
#define TAVRELLE_LINE_SCROLLER_H

#include "saver/SaverState.h"

// Opens library entry fileIndex and reads its first line into the last slot;
// whether a line was read. The first file opened makes the ring's buffers
// and its drawing.
int OpenCurrentFile(SaverState *state);
// One step, its frame shown.
void ScrollStep(SaverState *state);
// One timer tick at the record's scrollSpeed (SCROLL_SPEEDS): its steps, the
// frame of the last shown; returns the milliseconds until the next tick,
// which the caller waits for (the scroller never waits itself).
UINT ScrollerTick(SaverState *state);

#endif
