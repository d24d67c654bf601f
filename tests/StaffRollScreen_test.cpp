// The built screen saver run full screen with no settings file, so with no
// text folder: the staff roll, watched on the screen from outside.
#include "framework/ScreenSaver.h"
#include "support/InkBounds.h"
#include "support/SaverProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// What the screen shows: the bounds of every pixel that is not black, and
// whether any of them has red or blue in it.
InkBounds ReadScreen(int width, int height)
{
    return FindInk(ScreenSnapshot(width, height), width, height);
}

} // namespace

TEST(StaffRollScreen, StartsBlackThenTheTitleRisesCentredInGreen)
{
    // A copy of its own, under a name of its own, so that no settings file
    // (beside it or the per-user one of that name) can name a text folder.
    TempFolder folder;
    std::string program = folder / "StaffRollScreen.scr";
    ASSERT_TRUE(CopyFileA(ScreenSaverPath().c_str(), program.c_str(), FALSE));

    SetCursorPos(400, 400);
    SaverProcess saver(program, "/s");
    ASSERT_TRUE(WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS) != NULL);
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);

    // The title starts below the bottom edge.
    EXPECT_FALSE(ReadScreen(width, height).any);

    std::vector<InkBounds> seen;
    // Twenty shots of ink, however long a loaded machine takes to show them.
    for (int capture = 0; capture < 300 && seen.size() < 20; ++capture) {
        Sleep(100);
        InkBounds ink = ReadScreen(width, height);
        if (ink.any)
            seen.push_back(ink);
    }
    ASSERT_GE(seen.size(), 2u) << "the title never rose into view";
    bool whole = false;
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_TRUE(seen[i].onlyGreen) << "capture " << i;
        // Centred once all of it is in view (the tops of italic glyphs lean right).
        if (seen[i].bottom < height - 1) {
            whole = true;
            EXPECT_NEAR(seen[i].left, width - 1 - seen[i].right, 16) << "capture " << i;
        }
        if (i > 0)
            EXPECT_LE(seen[i].top, seen[i - 1].top) << "capture " << i;
    }
    EXPECT_TRUE(whole);
    EXPECT_LT(seen.back().top, seen.front().top - 20);
    ExpectAKeyPressEnds(saver);
}
