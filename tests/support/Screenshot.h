// The screen as a full-screen saver shows it, read from outside the saver.
#ifndef TAVRELLE_SCREENSHOT_H
#define TAVRELLE_SCREENSHOT_H

#include <windows.h>
#include <string>
#include <vector>

// Pixels as 0x00RRGGBB, top row first, from the screen's (left, top).
struct Screenshot {
    int left, top, width, height;
    std::vector<DWORD> pixels;

    DWORD At(int x, int y) const { return pixels[(size_t)(y - top) * width + (x - left)]; }
    // A text colour like the built-in green, antialiased edges included.
    bool Green(int x, int y) const;
    bool AnyLit(RECT area) const;
    bool AnyGreen(RECT area) const;
    // Kept as a .bmp, to look at when a test fails.
    void Save(const std::string &path) const;
};

// The primary monitor as the system reports it, or the given rectangle of the screen.
Screenshot TakeScreenshot();
Screenshot TakeScreenshot(RECT area);

// How far the green of the earlier shot has risen in the later one: the
// upward shift under which most of its green pixels are green again.
struct Rise {
    int pixels;
    double match;
};
Rise FindRise(const Screenshot &earlier, const Screenshot &later);

// Green text rising in area, shot twice: first once green shows there, then
// once that green has risen by at least minimum pixels. Both are waited for,
// up to 30 seconds each, as a loaded machine draws fewer frames, not others.
struct RisingText {
    Screenshot first, second;
    Rise rise;   // of second against first
};
RisingText WatchRisingText(RECT area, int minimum);

// The screen x of the leftmost green pixel, or -1.
int LeftmostGreen(const Screenshot &shot);

// The scroller's text in area as a full-screen run shows it: green lines at
// the left margin (less an italic glyph's lean) that rise by at least 20
// pixels, nine in ten of their green pixels matching. The two shots are kept
// as name-1.bmp and name-2.bmp, and returned for further checks.
RisingText ExpectTextRisingAtTheMargin(RECT area, const std::string &name);

#endif
