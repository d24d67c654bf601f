// The built screen saver run full screen over a folder of text files,
// watched on the screen from outside: green lines at the left margin that rise.
#include "framework/ScreenSaver.h"
#include "support/SaverProcess.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>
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
    Sleep(1500);
    Screenshot first = TakeScreenshot();
    Sleep(1000);
    Screenshot second = TakeScreenshot();
    first.Save("ScrollerScreen-1.bmp");
    second.Save("ScrollerScreen-2.bmp");

    int left = LeftmostGreen(first);
    ASSERT_GE(left, 0) << "no green text on the screen";
    EXPECT_GE(left, 5);    // the left margin, less an italic glyph's lean
    EXPECT_LE(left, 30);
    Rise rise = FindRise(first, second);
    EXPECT_GE(rise.pixels, 20) << "match " << rise.match;
    EXPECT_GE(rise.match, 0.9) << "risen by " << rise.pixels;

    EXPECT_EQ(STILL_ACTIVE, saver.WaitForExit(0));
    SendKeyPress(VK_SHIFT);
    EXPECT_EQ(0u, saver.WaitForExit(10000));
}
