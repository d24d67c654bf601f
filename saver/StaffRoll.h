// The staff roll: centred credits for an empty library.
#ifndef TAVRELLE_STAFF_ROLL_H
#define TAVRELLE_STAFF_ROLL_H

#include "saver/SaverState.h"

enum {
    STAFF_ROLL_ROWS = 74,
    STAFF_ROLL_FRAME_MS = 50   // the roll paces itself and ignores scrollSpeed
};

extern const char *const StaffRollLines[STAFF_ROLL_ROWS];
extern int StaffRollNext;   // the next row to append; 1 at start, never reset

void StaffRollStart();
void StaffRollStep();

// x of a row measured at measuredWidth (text width + 16) in a client area
// clientWidth wide. The division truncates toward zero, so a row wider than
// the window is clipped about equally at both sides.
int CentredX(int clientWidth, int measuredWidth);

#endif
