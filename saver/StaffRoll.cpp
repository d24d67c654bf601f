// Placeholder until the staff roll lands.
#include "saver/StaffRoll.h"

const char *const StaffRollLines[STAFF_ROLL_ROWS] = {};
int StaffRollNext = 1;

void StaffRollStart() {}
void StaffRollStep() {}
