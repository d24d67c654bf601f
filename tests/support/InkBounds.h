// Where a picture has ink: the bounds of its pixels that are not black.
#ifndef TAVRELLE_TEST_INK_BOUNDS_H
#define TAVRELLE_TEST_INK_BOUNDS_H

#include <windows.h>
#include <vector>

struct InkBounds {
    bool any;
    bool onlyGreen;                  // no lit pixel has red or blue in it
    int left, top, right, bottom;    // inclusive; meaningless without any
};

// Of a top-down width x height copy as 0x00RRGGBB (Snapshot's).
InkBounds FindInk(const std::vector<DWORD> &pixels, int width, int height);

#endif
