// The staff roll: centred credits for an empty library.
#ifndef TAVRELLE_STAFF_ROLL_H
#define TAVRELLE_STAFF_ROLL_H

#include "saver/SaverState.h"

enum {
    STAFF_ROLL_ROWS = 74,
    STAFF_ROLL_FRAME_MS = 50   // the roll paces itself and ignores scrollSpeed
};

// The text of row (0 to STAFF_ROLL_ROWS - 1) as the ring holds it, its words
// from instance's string table: UTF-8, at most capacity - 1 bytes, cut
// between characters; empty for a gap.
void StaffRollRow(HINSTANCE instance, int row, char *text, int capacity);

// The built-in font, a fresh ring with row 0 (the title) in its last slot;
// the row after it, staffRollNext, is 1.
void StaffRollStart(SaverState *state);
// One frame, shown in the window, and the roll's advance.
void StaffRollFrame(SaverState *state);
// One timer tick of the roll: a frame; returns STAFF_ROLL_FRAME_MS, the wait
// until the next, which the caller keeps as a period counted from this tick's
// start (a slow frame is not made up for).
UINT StaffRollTick(SaverState *state);

#endif
