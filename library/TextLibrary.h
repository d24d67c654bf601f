// The text library: the files of one kind found under textFolder, in order.
#ifndef TAVRELLE_TEXT_LIBRARY_H
#define TAVRELLE_TEXT_LIBRARY_H

#include "saver/SaverState.h"

void BuildLibrary();
void SortLibrary();
void ShuffleLibrary();

#endif
