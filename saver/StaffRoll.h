// The staff roll: centred credits for an empty library.
#ifndef TAVRELLE_STAFF_ROLL_H
#define TAVRELLE_STAFF_ROLL_H

#include "saver/SaverState.h"

enum {
    STAFF_ROLL_ROWS = 74,
    STAFF_ROLL_FRAME_MS = 50   // the roll paces itself and ignores scrollSpeed
};

// The text of row (0 to STAFF_ROLL_ROWS - 1) as the ring holds it: UTF-8, at
// most capacity - 1 bytes, cut between characters; empty for a gap.
void StaffRollRow(int row, char *text, int capacity);
extern int StaffRollNext;   // the next row to append; 1 at start, never reset

void StaffRollStart();
// One frame, shown in the window, and the roll's advance; no wait.
void StaffRollFrame();
// What a paced frame is timed by: the system's tick count and Sleep for the
// window, a clock of their own for the tests.
struct FrameClock {
    DWORD(WINAPI *tickCount)();
    void(WINAPI *sleep)(DWORD milliseconds);
};
// Runs frame, then waits out what is left of STAFF_ROLL_FRAME_MS counted from
// the frame's start.
void PaceFrame(const FrameClock &clock, void (*frame)());
// One timer tick of the roll: StaffRollFrame paced by the system's clock.
void StaffRollStep();

#endif
