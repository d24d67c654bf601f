// The full-screen saver on two monitors side by side: the window covers both,
// the text runs on the primary alone, the other stays black. Runs on a display
// of two heads (tests/two-monitors.sh): 1280x1024 primary, 1024x768 to its right.
#include "framework/ScreenSaver.h"
#include "support/SaverProcess.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
    ((std::vector<RECT> *)data)->push_back(*rect);
    return TRUE;
}

std::vector<RECT> Monitors()
{
    std::vector<RECT> monitors;
    EnumDisplayMonitors(NULL, NULL, CollectMonitor, (LPARAM)&monitors);
    return monitors;
}

const RECT PRIMARY = { 0, 0, 1280, 1024 };
const RECT SECOND = { 1280, 0, 2304, 768 };
const RECT VIRTUAL = { 0, 0, 2304, 1024 };

bool Same(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A copy of the saver with a settings file of its own beside it.
struct SaverCopy {
    TempFolder folder;
    std::string program;
    explicit SaverCopy(const std::string &systemSection)
    {
        program = folder / "MonitorsScreen.scr";
        EXPECT_TRUE(CopyFileA(ScreenSaverPath().c_str(), program.c_str(), FALSE));
        MakeFolder(folder / "texts");
        WriteBytes(folder / "MonitorsScreen.ini", "[SYSTEM]\r\n" + systemSection);
    }
};

class MonitorsScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<RECT> monitors = Monitors();
        ASSERT_EQ(2u, monitors.size()) << "this test needs the two-monitor display";
        RECT virtualScreen = { GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                               GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                               GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) };
        ASSERT_TRUE(Same(VIRTUAL, virtualScreen));
        ASSERT_TRUE(Same(PRIMARY, monitors[0]) || Same(PRIMARY, monitors[1]));
        ASSERT_TRUE(Same(SECOND, monitors[0]) || Same(SECOND, monitors[1]));
        SetCursorPos(600, 500);
    }

    // The window covers every monitor.
    void ExpectCoversBoth(const SaverProcess &saver)
    {
        HWND window = WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS);
        ASSERT_TRUE(window != NULL);
        RECT rect;
        GetWindowRect(window, &rect);
        EXPECT_TRUE(Same(VIRTUAL, rect)) << rect.left << "," << rect.top << "-" << rect.right << "," << rect.bottom;
    }
};

} // namespace

TEST_F(MonitorsScreen, TheScrollerRunsOnThePrimaryAndTheSecondStaysBlack)
{
    SaverCopy copy("TEXT_FOLDER=");
    std::string text;
    for (int i = 1; i <= 60; ++i) {
        char line[200];
        // Long enough to run past the primary's right edge if it were not clipped there.
        // A tall letter first: the first look at the margin may catch only the tops of the ink.
        snprintf(line, sizeof line, "line %02d \x81\xa1 of the fixture, long enough to run off the "
                                    "right edge of the primary monitor and onto the next %02d\r\n", i, i);
        text += line;
    }
    WriteBytes(copy.folder / "texts\\a.txt", text);
    WriteBytes(copy.folder / "MonitorsScreen.ini",
               "[SYSTEM]\r\nTEXT_FOLDER=" + (copy.folder / "texts") +
                   "\r\nDISPLAY_ORDER=0\r\nDISPLAY_FILE_KIND=0\r\nSCROLL_SPEED=100\r\n");

    SaverProcess saver(copy.program, "/s");
    ExpectCoversBoth(saver);
    RisingText rising = ExpectTextRisingAtTheMargin(VIRTUAL, "MonitorsScreen-scroller");
    EXPECT_TRUE(rising.second.AnyGreen({ 640, 0, 1280, 1024 })) << "the long lines should reach the primary's right half";
    EXPECT_FALSE(rising.first.AnyLit(SECOND)) << "something drawn on the second monitor";
    EXPECT_FALSE(rising.second.AnyLit(SECOND)) << "something drawn on the second monitor";
    ExpectAKeyPressEnds(saver);
}

TEST_F(MonitorsScreen, TheStaffRollIsCentredOnThePrimary)
{
    SaverCopy copy("TEXT_FOLDER=\r\n");
    SaverProcess saver(copy.program, "/s");
    ExpectCoversBoth(saver);
    // Risen two pitches, as after two and a half seconds of frames at full pace.
    Screenshot shot = WatchRisingText(VIRTUAL, 100).second;
    shot.Save("MonitorsScreen-staffroll.bmp");

    EXPECT_FALSE(shot.AnyLit(SECOND)) << "something drawn on the second monitor";
    int leftmost = 1 << 30, rightmost = -1;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1280; ++x)
            if (shot.Green(x, y)) {
                leftmost = x < leftmost ? x : leftmost;
                rightmost = x > rightmost ? x : rightmost;
            }
    ASSERT_GE(rightmost, 0) << "no green text on the primary";
    // Rows are centred about x = 640 + 10 - 8 (the margin, less half the measuring pad).
    int centre = (leftmost + rightmost) / 2;
    EXPECT_NEAR(642, centre, 40) << leftmost << ".." << rightmost;

    SendKeyPress(VK_SHIFT);
    EXPECT_EQ(0u, saver.WaitForExit(10000));
}
