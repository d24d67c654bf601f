// The line scroller: file lines rising pixel by pixel through the line ring.
#ifndef TAVRELLE_LINE_SCROLLER_H
#define TAVRELLE_LINE_SCROLLER_H

#include "saver/SaverState.h"

int OpenCurrentFile();
void ScrollStep();
void PacedStep();

#endif
