// A surface to draw on and read back: a memory DC holding a black bitmap,
// optionally with a font selected, all released with the object in reverse
// order. Not copyable, so nothing is released twice.
#ifndef TAVRELLE_TEST_MEMORY_SURFACE_H
#define TAVRELLE_TEST_MEMORY_SURFACE_H

#include <windows.h>
#include <vector>

class MemorySurface {
public:
    // Compatible with the window's DC, or the screen's for NULL; the font, when
    // given, is made from the description and selected for the surface's life.
    MemorySurface(HWND like, int width, int height, const LOGFONTW *font = NULL);
    ~MemorySurface();
    MemorySurface(const MemorySurface &) = delete;
    MemorySurface &operator=(const MemorySurface &) = delete;

    HDC Handle() const { return dc; }
    // A top-down copy of the surface, as 0x00RRGGBB.
    std::vector<DWORD> Pixels() const;

private:
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previousBitmap;
    HFONT font;
    HGDIOBJ previousFont;
};

#endif
