/*
 * Copies part of the screen and measures how its green text moves between copies. Shots keep
 * screen coordinates, so the same x and y name the same spot in two shots of one area.
 * WatchRisingText polls with TakeScreenshot and FindRise until the text has moved far enough, and
 * ExpectTextRisingAtTheMargin saves that pair and checks it.
 */
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

bool Screenshot::Green(int x, int y) const
{
    DWORD p = At(x, y);
    // 0x00008000 passes; 0x00005000 is too dark, and white fails on its red and blue.
    return ((p >> 8) & 0xFF) >= 0x60 && ((p >> 16) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
}

// The area is in screen coordinates, right and bottom excluded, and must lie within the shot, as
// At checks no bounds.
bool Screenshot::AnyLit(RECT area) const
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (At(x, y))
                return true;
    return false;
}

bool Screenshot::AnyGreen(RECT area) const
{
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Green(x, y))
                return true;
    return false;
}

void Screenshot::Save(const std::string &path) const
{
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    // A negative height marks the rows as top-down, the order pixels has them in; 32-bit rows need
    // no padding.
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;   // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + (DWORD)(pixels.size() * sizeof pixels[0]);
    std::string bytes((const char *)&file, sizeof file);
    bytes.append((const char *)&header, sizeof header);
    bytes.append((const char *)&pixels[0], pixels.size() * sizeof pixels[0]);
    WriteBytes(path, bytes);
}

Screenshot TakeScreenshot(RECT area)
{
    Screenshot shot;
    shot.left = area.left;
    shot.top = area.top;
    shot.width = area.right - area.left;
    shot.height = area.bottom - area.top;
    HDC screen = GetDC(NULL);
    HDC copyDC = CreateCompatibleDC(screen);
    HBITMAP copy = CreateCompatibleBitmap(screen, shot.width, shot.height);
    HGDIOBJ previous = SelectObject(copyDC, copy);
    // Copied to the bitmap's origin, because Snapshot reads from (0, 0).
    BitBlt(copyDC, 0, 0, shot.width, shot.height, screen, area.left, area.top, SRCCOPY);
    shot.pixels = Snapshot(copyDC, shot.width, shot.height);
    SelectObject(copyDC, previous);
    DeleteObject(copy);
    DeleteDC(copyDC);
    ReleaseDC(NULL, screen);
    return shot;
}

Screenshot TakeScreenshot()
{
    RECT primary = { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
    return TakeScreenshot(primary);
}

// Both shots must cover the same area, since positions from the earlier one are looked up in the
// later.
Rise FindRise(const Screenshot &earlier, const Screenshot &later)
{
    std::vector<POINT> green;
    for (int y = earlier.top; y < earlier.top + earlier.height; ++y)
        for (int x = earlier.left; x < earlier.left + earlier.width; ++x)
            if (earlier.Green(x, y)) {
                POINT p = { x, y };
                green.push_back(p);
            }
    Rise best = { 0, 0.0 };
    // Shifts stop short of half the height, so that a match does not rest on the few pixels left
    // near the bottom.
    for (int shift = 0; shift < earlier.height / 2; ++shift) {
        size_t inside = 0, matched = 0;
        for (size_t i = 0; i < green.size(); ++i) {
            // Pixels that would have left through the top count neither for nor against. Of 400
            // green pixels with 40 gone, 342 matches give 342 / 360 = 0.95.
            if (green[i].y - shift < later.top)
                continue;
            ++inside;
            matched += later.Green(green[i].x, green[i].y - shift);
        }
        double match = inside ? (double)matched / (double)inside : 0.0;
        // Strictly greater, so on equal matches the smallest shift wins; with no match at all the
        // result stays 0 and 0.0.
        if (match > best.match) {
            best.pixels = shift;
            best.match = match;
        }
    }
    return best;
}

RisingText WatchRisingText(RECT area, int minimum)
{
    RisingText text;
    text.first = TakeScreenshot(area);
    // 150 sleeps of 200 ms make the 30 seconds; the time spent on the shots comes on top.
    for (int i = 0; i < 150 && !text.first.AnyGreen(area); ++i) {
        Sleep(200);
        text.first = TakeScreenshot(area);
    }
    text.second = text.first;
    text.rise = Rise{ 0, 0.0 };
    // Each new shot is compared with the same first one, so the rise adds up over the wait. After
    // a time-out the last pair is returned, and the caller must check the rise.
    for (int i = 0; i < 150 && text.rise.pixels < minimum; ++i) {
        Sleep(200);
        text.second = TakeScreenshot(area);
        text.rise = FindRise(text.first, text.second);
    }
    return text;
}

RisingText ExpectTextRisingAtTheMargin(RECT area, const std::string &name)
{
    RisingText rising = WatchRisingText(area, 20);
    rising.first.Save(name + "-1.bmp");
    rising.second.Save(name + "-2.bmp");
    int left = LeftmostGreen(rising.first);
    EXPECT_GE(left, 0) << "no green text on the screen";
    // Without green, left is -1 and has already failed above, so the margin checks are skipped.
    if (left >= 0) {
        EXPECT_GE(left, area.left + 5);
        EXPECT_LE(left, area.left + 30);
    }
    EXPECT_GE(rising.rise.pixels, 20) << "match " << rising.rise.match;
    EXPECT_GE(rising.rise.match, 0.9) << "risen by " << rising.rise.pixels;
    return rising;
}

int LeftmostGreen(const Screenshot &shot)
{
    // Columns form the outer loop, so the first hit is the leftmost whatever its row.
    for (int x = shot.left; x < shot.left + shot.width; ++x)
        for (int y = shot.top; y < shot.top + shot.height; ++y)
            if (shot.Green(x, y))
                return x;
    return -1;
}
