/*
 * Scans a picture once, widening a box around its nonzero pixels and noting any red or blue.
 */
#include "support/InkBounds.h"

InkBounds FindInk(const std::vector<DWORD> &pixels, int width, int height)
{
    // The bounds start inside out, so the first lit pixel sets all four; a black picture keeps
    // right and bottom at -1 and onlyGreen true.
    InkBounds ink = { false, true, width, height, -1, -1 };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            DWORD pixel = pixels[(size_t)y * width + x];
            if (!pixel)
                continue;
            ink.any = true;
            if (pixel & 0xFF00FF)
                ink.onlyGreen = false;
            if (x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
            if (y < ink.top) ink.top = y;
            if (y > ink.bottom) ink.bottom = y;
        }
    }
    return ink;
}
