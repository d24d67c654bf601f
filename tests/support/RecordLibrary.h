// A library put into the record by hand, for tests and benchmarks that give
// the scroller files of their own instead of walking a folder.
#ifndef TAVRELLE_TEST_RECORD_LIBRARY_H
#define TAVRELLE_TEST_RECORD_LIBRARY_H

#include "saver/SaverState.h"

#include <string>
#include <vector>

// Replaces the record's library with these paths (in the system's code page), as the library walk leaves
// it (a capacity of the next multiple of 1024 above the count); fileIndex 0.
void PutLibrary(const std::vector<std::string> &paths, SaverState *state = GetSaverState());

// PutLibrary, then entry 0 opened as WM_CREATE opens it: fileState Reading
// when its first line is in the last slot, else NeedFile.
void OpenLibrary(const std::vector<std::string> &paths, SaverState *state = GetSaverState());

#endif
