// The built screen saver run full screen over a tree whose walk takes many
// seconds, against the same over an empty folder: the window must not
// wait for the walk, and neither must a key press.
#include "framework/ScreenSaver.h"
#include "support/BigTree.h"
#include "support/SaverProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>

#ifdef TAVRELLE_BIG_TREE_UNIX_PATH
namespace {

struct SaverRun {
    DWORD window;   // from the start to a visible window in front
    DWORD exit;     // from the start to the end of the process, the key sent at once
    DWORD code;
    bool black;     // the screen was black when the key was sent
};

SaverRun RunOver(const TempFolder &home, const std::string &textFolder)
{
    // Kind 5 (Pascal): the tree holds none, so its whole walk is needed.
    WriteBytes(home / "WalkScreen.ini", "[SYSTEM]\r\nTEXT_FOLDER=" + textFolder +
                                            "\r\nTEXT_SEARCH_LOWER_FOLDER=1\r\nDISPLAY_FILE_KIND=5"
                                            "\r\nMAX_SEARCH_FILE_NUM=100000\r\n");
    SaverRun run = { 0, 0, STILL_ACTIVE, false };
    SetCursorPos(300, 300);
    DWORD start = GetTickCount();
    SaverProcess saver(home / "WalkScreen.scr", "/s");
    HWND window = WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS);
    EXPECT_TRUE(window != NULL);
    if (!window)
        return run;
    for (int i = 0; i < 500 && GetForegroundWindow() != window; ++i)
        Sleep(5);
    run.window = GetTickCount() - start;

    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), frame.right - frame.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), frame.bottom - frame.top);
    POINT centre = { (frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2 };
    EXPECT_EQ(window, WindowFromPoint(centre));
    std::vector<DWORD> screen =
        ScreenSnapshot(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    run.black = true;
    for (size_t i = 0; i < screen.size() && run.black; ++i)
        run.black = screen[i] == 0;

    SendKeyPress(VK_SHIFT);
    run.code = saver.WaitForExit(15000);
    run.exit = GetTickCount() - start;
    return run;
}

} // namespace

TEST(SaverWindowScreen, NeitherTheWindowNorAKeyPressWaitsForAHugeWalk)
{
    TempFolder home;
    ASSERT_TRUE(CopyFileA(ScreenSaverPath().c_str(), (home / "WalkScreen.scr").c_str(), FALSE));
    MakeFolder(home / "empty");
    // The empty folder first, so that its run pays for a cold start.
    const SaverRun empty = RunOver(home, home / "empty");
    // A walk many times longer than a whole run over nothing takes here, so
    // that a window or an exit that waited for it could not pass for noise.
    DWORD walk = 0;
    const std::string tree = FolderWalkedInAtLeast(UnixToDosPath(TAVRELLE_BIG_TREE_UNIX_PATH),
                                                   4 * (empty.window + empty.exit) + 2000, &walk);
    ASSERT_FALSE(tree.empty()) << "the tree is made by ctest's library_big fixture";
    const SaverRun big = RunOver(home, tree);
    EXPECT_EQ(0u, empty.code);
    EXPECT_EQ(0u, big.code);
    EXPECT_TRUE(big.black) << "nothing is drawn while the walk runs";
    // Starting and ending a process under Wine takes a time of its own, so
    // the runs are compared, not timed.
    EXPECT_LT((int)big.window - (int)empty.window, (int)walk / 2)
        << "window after " << big.window << " ms against " << empty.window << " ms; walk " << walk << " ms";
    EXPECT_LT((int)big.exit - (int)empty.exit, (int)walk / 2)
        << "exit after " << big.exit << " ms against " << empty.exit << " ms; walk " << walk << " ms";
    fprintf(stderr, "walk of %s at least %lu ms; window %lu / %lu ms, exit %lu / %lu ms (tree / empty)\n",
            tree.c_str(), (unsigned long)walk, (unsigned long)big.window, (unsigned long)empty.window,
            (unsigned long)big.exit, (unsigned long)empty.exit);
}
#endif
