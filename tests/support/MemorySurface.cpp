/*
 * Owns a memory DC with its bitmap and optional font, from creation to release.
 */
#include "support/MemorySurface.h"
#include "support/TestSupport.h"

MemorySurface::MemorySurface(HWND like, int width, int height, const LOGFONTW *description)
    : width(width), height(height), font(NULL), previousFont(NULL)
{
    HDC likeDC = GetDC(like);
    dc = CreateCompatibleDC(likeDC);
    // Made from likeDC, as a new memory DC holds a monochrome bitmap and would give another of
    // that kind.
    bitmap = CreateCompatibleBitmap(likeDC, width, height);
    ReleaseDC(like, likeDC);
    previousBitmap = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, BLACKNESS);
    if (description) {
        font = CreateFontIndirectW(description);
        previousFont = SelectObject(dc, font);
    }
}

MemorySurface::~MemorySurface()
{
    // GDI objects must not be deleted while selected, so the previous ones go back in first.
    if (font) {
        SelectObject(dc, previousFont);
        DeleteObject(font);
    }
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

std::vector<DWORD> MemorySurface::Pixels() const
{
    return Snapshot(dc, width, height);
}
