// The staff roll: centred credits for an empty library.
#ifndef TAVRELLE_STAFF_ROLL_H
#define TAVRELLE_STAFF_ROLL_H

#include "saver/SaverState.h"

enum { STAFF_ROLL_ROWS = 74 };

extern const char *const StaffRollLines[STAFF_ROLL_ROWS];
extern int StaffRollNext;   // the next row to append; 1 at start, never reset

void StaffRollStart();
void StaffRollStep();

#endif
