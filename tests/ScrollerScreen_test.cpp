// The built screen saver run full screen over a folder of text files,
// watched on the screen from outside: green lines at the left margin that rise.
#include "framework/ScreenSaver.h"
#include "support/SaverProcess.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <algorithm>
#include <string>
#include <vector>


TEST(ScrollerScreen, GreenLinesAtTheLeftMarginRiseUpTheScreen)
{
    TempFolder folder;
    // A base name of its own: no per-user settings file of that name exists.
    std::string program = folder / "ScrollerScreen.scr";
    ASSERT_TRUE(CopyFileA(ScreenSaverPath().c_str(), program.c_str(), FALSE));
    MakeFolder(folder / "texts");
    std::string text;
    for (int i = 1; i <= 60; ++i) {
        char line[80];
        snprintf(line, sizeof line, "\x81\xa1 line %02d\tof the fixture \x81\xa1\r\n", i);
        text += line;
    }
    WriteBytes(folder / "texts\\a.txt", text);
    WriteBytes(folder / "ScrollerScreen.ini", "[SYSTEM]\r\nTEXT_FOLDER=" + (folder / "texts") +
                                                  "\r\nDISPLAY_ORDER=0\r\nDISPLAY_FILE_KIND=0\r\nSCROLL_SPEED=100\r\n");

    SetCursorPos(500, 500);
    SaverProcess saver(program, "/s");
    ASSERT_TRUE(WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS) != NULL);
    RECT primary = { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
    ExpectTextRisingAtTheMargin(primary, "ScrollerScreen");
    ExpectAKeyPressEnds(saver);
}

namespace {

// The screen while the built saver scrolls one file at the quickest speed,
// once the lines have risen from the bottom edge to the top.
Screenshot ScrollOneFile(const std::string &name, const std::string &bytes)
{
    TempFolder folder;
    std::string program = folder / (name + ".scr");
    EXPECT_TRUE(CopyFileA(ScreenSaverPath().c_str(), program.c_str(), FALSE));
    MakeFolder(folder / "texts");
    WriteBytes(folder / "texts\\a.txt", bytes);
    WriteBytes(folder / (name + ".ini"), "[SYSTEM]\r\nTEXT_FOLDER=" + (folder / "texts") +
                                             "\r\nDISPLAY_ORDER=0\r\nDISPLAY_FILE_KIND=0\r\nSCROLL_SPEED=10\r\n");
    SetCursorPos(500, 500);
    SaverProcess saver(program, "/s");
    EXPECT_TRUE(WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS) != NULL);
    // The text reaches the top in under 4 s at full pace; a loaded machine
    // draws fewer frames, so the shot waits for it, and a little more.
    Screenshot shot = TakeScreenshot();
    RECT top = { shot.left, shot.top, shot.left + shot.width, shot.top + 80 };
    for (int i = 0; i < 100 && !shot.AnyGreen(top); ++i) {
        Sleep(200);
        shot = TakeScreenshot();
    }
    Sleep(1000);
    shot = TakeScreenshot();
    shot.Save(name + ".bmp");
    SendKeyPress(VK_SHIFT);
    EXPECT_EQ(0u, saver.WaitForExit(10000));
    return shot;
}

// The share of one shot's green pixels, away from the top and bottom edges,
// that are green in the other shot shifted up by shift.
double GreenMatch(const Screenshot &from, const Screenshot &to, int shift, int edge, size_t *count)
{
    size_t inside = 0, matched = 0;
    for (int y = edge; y < from.height - edge; ++y)
        for (int x = 0; x < from.width; ++x)
            if (from.Green(x, y) && y - shift >= 0 && y - shift < to.height) {
                ++inside;
                matched += to.Green(x, y - shift);
            }
    *count = inside;
    return inside ? (double)matched / (double)inside : 0.0;
}

} // namespace

TEST(ScrollerScreen, AUtf8FileShowsTheSameGlyphsAsItsShiftJisTwin)
{
    // The same Japanese text as code page 932 bytes (the compiler's) and as
    // UTF-8, every line its own so that only one shift lines them up.
    std::string shiftJis, utf8;
    for (int i = 1; i <= 60; ++i) {
        char line[160];
        snprintf(line, sizeof line, "%02d\t読み出しエラーの表示、ソースと能力 %d\r\n", i, i * 7);
        shiftJis += line;
        snprintf(line, sizeof line, u8"%02d\t読み出しエラーの表示、ソースと能力 %d\r\n", i, i * 7);
        utf8 += line;
    }
    Screenshot fromShiftJis = ScrollOneFile("ScrollerScreen-sjis", shiftJis);
    Screenshot fromUtf8 = ScrollOneFile("ScrollerScreen-utf8", utf8);

    const int edge = 80;
    int bestShift = 0;
    double best = 0.0;
    size_t green = 0;
    for (int shift = -300; shift <= 300; ++shift) {
        double match = GreenMatch(fromShiftJis, fromUtf8, shift, edge, &green);
        if (match > best) {
            best = match;
            bestShift = shift;
        }
    }
    ASSERT_GT(green, 20000u) << "little green text on the screen";
    size_t reverseGreen = 0;
    double reverse = GreenMatch(fromUtf8, fromShiftJis, -bestShift, edge, &reverseGreen);
    EXPECT_GE(best, 0.98) << "shift " << bestShift;
    EXPECT_GE(reverse, 0.98) << "shift " << -bestShift;
}

namespace {

// Full-width vertical bars on the screen, counted across the middle row of
// each band of green rows that lies whole inside the shot.
int CountBars(const Screenshot &shot)
{
    int bars = 0;
    for (int y = shot.top; y < shot.top + shot.height;) {
        RECT row = { shot.left, y, shot.left + shot.width, y + 1 };
        if (!shot.AnyGreen(row)) {
            ++y;
            continue;
        }
        int first = y;
        for (row.top = y, row.bottom = y + 1; row.bottom <= shot.top + shot.height && shot.AnyGreen(row); ++row.top, ++row.bottom)
            y = row.top + 1;
        if (first == shot.top || y == shot.top + shot.height)
            continue;   // cut by an edge of the screen
        int middle = (first + y) / 2;
        for (int x = shot.left; x < shot.left + shot.width; ++x)
            bars += shot.Green(x, middle) && (x == shot.left || !shot.Green(x - 1, middle));
    }
    return bars;
}

} // namespace

// A paragraph several screens wide, as plain-text novels hold one to a line:
// every one of its characters reaches the screen, on the rows that continue
// it. It is made of full-width vertical bars, one stroke each, so that the
// screen shows how many arrived.
TEST(ScrollerScreen, EveryCharacterOfALongParagraphReachesTheScreen)
{
    const int count = 100;
    std::string paragraph;
    for (int i = 0; i < count; ++i)
        paragraph += "\x81\x62";   // ｜
    TempFolder folder;
    std::string program = folder / "ScrollerScreen-wrap.scr";
    ASSERT_TRUE(CopyFileA(ScreenSaverPath().c_str(), program.c_str(), FALSE));
    MakeFolder(folder / "texts");
    WriteBytes(folder / "texts\\a.txt", paragraph + "\r\n");
    WriteBytes(folder / "ScrollerScreen-wrap.ini", "[SYSTEM]\r\nTEXT_FOLDER=" + (folder / "texts") +
                                                       "\r\nDISPLAY_ORDER=0\r\nDISPLAY_FILE_KIND=0\r\nSCROLL_SPEED=10\r\n");
    SetCursorPos(500, 500);
    SaverProcess saver(program, "/s");
    ASSERT_TRUE(WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS) != NULL);
    // Rising from the bottom edge takes a few seconds at full pace, longer on a loaded machine.
    int most = 0;
    Screenshot shot = TakeScreenshot();
    for (int i = 0; i < 150 && most < count; ++i) {
        Sleep(100);
        shot = TakeScreenshot();
        most = std::max(most, CountBars(shot));
    }
    shot.Save("ScrollerScreen-wrap.bmp");
    EXPECT_EQ(count, most);
    SendKeyPress(VK_SHIFT);
    EXPECT_EQ(0u, saver.WaitForExit(10000));
}
