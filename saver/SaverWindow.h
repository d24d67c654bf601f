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

#endif
