// The saver window's record life: InitSaver makes the surface and loads the
// settings, FreeSaver releases what InitSaver and the display made.
#ifndef TAVRELLE_SAVER_WINDOW_H
#define TAVRELLE_SAVER_WINDOW_H

#include "saver/SaverState.h"

#define FRAME_TIMER_ID 0x7FFF

// The record started for window (StartSaverState), its surface made, the
// settings loaded and the ring sized for them, every slot without a buffer.
void InitSaver(SaverState *state, HWND window);
// Releases what InitSaver and the display made and nulls those handles, so a
// second call does nothing; the settings fields keep their values.
void FreeSaver(SaverState *state);

#endif
