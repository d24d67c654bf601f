// The built screen saver, started as the system starts it, watched from outside.
#include "framework/SaverFramework.h"
#include "framework/ScreenSaver.h"
#include "saver/SaverState.h"
#include "support/SaverProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace {

// Gives the saver time to start and settle before input arrives.
HWND StartFullScreen(SaverProcess &saver)
{
    HWND window = WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS);
    Sleep(500);
    return window;
}

// Whether the saver still shows its window after the wait. A saver that ends
// hides its window at once, well before Wine lets the process go.
bool StillShowing(SaverProcess &saver, HWND window, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    do {
        if (saver.WaitForExit(20) != STILL_ACTIVE || !IsWindowVisible(window))
            return false;
    } while (GetTickCount() - start < milliseconds);
    return true;
}

} // namespace

TEST(FullScreen, CoversTheScreenAndEndsOnAKeyPress)
{
    SetCursorPos(200, 200);
    SaverProcess saver(ScreenSaverPath(), "/s");
    HWND window = StartFullScreen(saver);
    ASSERT_TRUE(window != NULL);

    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), frame.left);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), frame.top);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), frame.right - frame.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), frame.bottom - frame.top);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    SendKeyPress(VK_SHIFT);
    EXPECT_EQ(0u, saver.WaitForExit(10000));
}

TEST(FullScreen, AMouseMoveOfFourPixelsIsIgnoredOneOfFiveEndsIt)
{
    SetCursorPos(300, 300);
    SaverProcess saver(ScreenSaverPath(), "/s");
    HWND window = StartFullScreen(saver);
    ASSERT_TRUE(window != NULL);

    // The window goes at once; the process takes a while longer.
    SetCursorPos(302, 301);   // 3 pixels
    EXPECT_TRUE(StillShowing(saver, window, 1000));
    SetCursorPos(303, 301);   // 4 pixels from the start, across and down together
    EXPECT_TRUE(StillShowing(saver, window, 1000));
    SetCursorPos(303, 302);   // 5 pixels
    EXPECT_EQ(0u, saver.WaitForExit(10000));
}

TEST(FullScreen, EveryMouseButtonEndsIt)
{
    const struct {
        DWORD down, up, data;
    } rows[] = {
        /* 0 */ { MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0 },
        /* 1 */ { MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0 },
        /* 2 */ { MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0 },
        /* 3 */ { MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SetCursorPos(350, 350);
        SaverProcess saver(ScreenSaverPath(), "/s");
        ASSERT_TRUE(StartFullScreen(saver) != NULL) << "row " << i;
        // The button alone: the pointer stays where it was.
        INPUT input[2] = {};
        input[0].type = INPUT_MOUSE;
        input[0].mi.dwFlags = rows[i].down;
        input[0].mi.mouseData = rows[i].data;
        input[1] = input[0];
        input[1].mi.dwFlags = rows[i].up;
        SendInput(2, input, sizeof input[0]);
        EXPECT_EQ(0u, saver.WaitForExit(10000)) << "row " << i;
    }
}

// Another program's window taking the foreground; and each of the two notices
// of it on its own, since the system sends the second only when the
// activation goes to another thread.
TEST(FullScreen, LosingTheActivationEndsIt)
{
    {
        TestWindow other(100, 80);
        SetCursorPos(400, 300);
        SaverProcess saver(ScreenSaverPath(), "/s");
        HWND window = StartFullScreen(saver);
        ASSERT_TRUE(window != NULL);
        ASSERT_TRUE(GetForegroundWindow() == window);
        EXPECT_TRUE(StillShowing(saver, window, 500));
        SetForegroundWindow(other.Handle());
        EXPECT_EQ(0u, saver.WaitForExit(10000));
    }
    const struct {
        UINT message;
        WPARAM wParam;
    } rows[] = {
        /* 0 */ { WM_ACTIVATE, WA_INACTIVE },
        /* 1 */ { WM_ACTIVATEAPP, FALSE },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SetCursorPos(400, 300);
        SaverProcess saver(ScreenSaverPath(), "/s");
        HWND window = StartFullScreen(saver);
        ASSERT_TRUE(window != NULL) << "row " << i;
        PostMessageA(window, rows[i].message, rows[i].wParam, 0);
        EXPECT_EQ(0u, saver.WaitForExit(10000)) << "row " << i;
    }
}

TEST(FullScreen, PowerNoticesEndItOnlyForASuspendOrTheResumeAfterOne)
{
    // Battery level, power source and power settings change while the machine
    // runs on; a query may still be refused, and the suspend follows it.
    SetCursorPos(250, 250);
    SaverProcess saver(ScreenSaverPath(), "/s");
    HWND window = StartFullScreen(saver);
    ASSERT_TRUE(window != NULL);
    const WPARAM staying[] = { /* 0 */ PBT_APMPOWERSTATUSCHANGE, /* 1 */ PBT_POWERSETTINGCHANGE,
                               /* 2 */ PBT_APMQUERYSUSPEND };
    for (size_t i = 0; i < sizeof staying / sizeof staying[0]; ++i) {
        PostMessageA(window, WM_POWERBROADCAST, staying[i], 0);
        EXPECT_TRUE(StillShowing(saver, window, 1000)) << "row " << i;
    }
    PostMessageA(window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_EQ(0u, saver.WaitForExit(10000));

    const WPARAM ending[] = { /* 0 */ PBT_APMRESUMESUSPEND, /* 1 */ PBT_APMRESUMEAUTOMATIC,
                              /* 2 */ PBT_APMRESUMECRITICAL };
    for (size_t i = 0; i < sizeof ending / sizeof ending[0]; ++i) {
        SaverProcess resumed(ScreenSaverPath(), "/s");
        HWND resumedWindow = StartFullScreen(resumed);
        ASSERT_TRUE(resumedWindow != NULL) << "row " << i;
        PostMessageA(resumedWindow, WM_POWERBROADCAST, ending[i], 0);
        EXPECT_EQ(0u, resumed.WaitForExit(10000)) << "row " << i;
    }
}

TEST(FullScreen, ASecondStartBringsTheRunningSaverForwardAndLeaves)
{
    SetCursorPos(100, 100);
    SaverProcess first(ScreenSaverPath(), "/s");
    ASSERT_TRUE(StartFullScreen(first) != NULL);
    SaverProcess second(ScreenSaverPath(), "/s");
    EXPECT_EQ(0u, second.WaitForExit(10000));
    EXPECT_EQ(STILL_ACTIVE, first.WaitForExit(0));
    SendKeyPress(VK_SHIFT);
    EXPECT_EQ(0u, first.WaitForExit(10000));
}

// ---- The full-screen saver run inside this process -------------------------
// The class and the pointer belong to the process and thread that run the
// saver, so they are read from there: a thread timer fires in the
// framework's own message loop. The framework runs once a process, so one
// run feeds every test of the suite.
namespace {

enum { FRAME_TIMER = 0x7FFF, WATCH_PERIOD = 100 };

struct Ticks {
    int timers;   // frame ticks that reached the window
    int moves;    // of them, those after which the scroll offset had moved
};

struct InProcessRun {
    int code;
    POINT start;
    HCURSOR cursorBefore;
    int displayCountBefore, displayCountAfter;
    // While it runs.
    HWND window;
    BOOL classFound;
    WNDCLASSA windowClass;
    BOOL cursorInfoRead;
    CURSORINFO cursorInfo;
    int displayCount;
    HCURSOR cursorAfterSmallMove;
    Ticks beforeClosing, afterClosing;
    bool stillShownAfterClosingBegan;
    int watchTicks;
    UINT_PTR watch;
};
InProcessRun run;

// ShowCursor answers the new display count; the count is put back at once.
int DisplayCount()
{
    int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

// Dispatches the window's frame ticks alone for a while: a message posted
// meanwhile, the WM_CLOSE that ends the saver among them, stays queued.
Ticks DispatchFrameTicks(HWND window, DWORD milliseconds)
{
    Ticks ticks = { 0, 0 };
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        if (!PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            Sleep(1);
            continue;
        }
        int offset = GetSaverState()->scrollOffset;
        DispatchMessageA(&message);
        if (message.wParam == FRAME_TIMER) {
            ++ticks.timers;
            ticks.moves += GetSaverState()->scrollOffset != offset;
        }
    }
    return ticks;
}

HWND ThisThreadsSaverWindow()
{
    HWND window = FindWindowA(SAVER_WINDOW_CLASS, NULL);
    if (window && GetWindowThreadProcessId(window, NULL) != GetCurrentThreadId())
        return NULL;
    return window;
}

void CALLBACK WatchRun(HWND, UINT, UINT_PTR, DWORD)
{
    ++run.watchTicks;
    if (!run.window)
        run.window = ThisThreadsSaverWindow();
    if (run.watchTicks > 150 || (!run.window && run.watchTicks > 50)) {
        KillTimer(NULL, run.watch);
        ADD_FAILURE() << "the saver did not come up or end";
        if (run.window)
            DestroyWindow(run.window);
        PostQuitMessage(0);
        return;
    }
    if (!run.window)
        return;
    if (run.watchTicks == 5) {
        run.classFound = GetClassInfoA(GetModuleHandleA(NULL), SAVER_WINDOW_CLASS, &run.windowClass);
        run.cursorInfo.cbSize = sizeof run.cursorInfo;
        run.cursorInfoRead = GetCursorInfo(&run.cursorInfo);
        run.displayCount = DisplayCount();
        SetCursorPos(run.start.x + 1, run.start.y);   // below the threshold
    } else if (run.watchTicks == 10) {
        run.cursorAfterSmallMove = GetCursor();
        run.beforeClosing = DispatchFrameTicks(run.window, 300);
        // A key press begins the closing; the WM_CLOSE it posts waits in
        // the queue while the frame timer goes on firing.
        SendMessageA(run.window, WM_KEYDOWN, VK_SHIFT, 0);
        run.afterClosing = DispatchFrameTicks(run.window, 300);
        run.stillShownAfterClosingBegan = IsWindowVisible(run.window) != FALSE;
        KillTimer(NULL, run.watch);
    }
}

class InProcessFullScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        memset(&run, 0, sizeof run);
        run.start.x = 500;
        run.start.y = 400;
        SetCursorPos(run.start.x, run.start.y);
        // A pointer of the thread's own, which the saver must take away.
        run.cursorBefore = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
        SetCursor(run.cursorBefore);
        run.displayCountBefore = DisplayCount();
        run.watch = SetTimer(NULL, 0, WATCH_PERIOD, WatchRun);
        run.code = RunScreenSaver(GetModuleHandleA(NULL), "/s");
        KillTimer(NULL, run.watch);
        run.displayCountAfter = DisplayCount();
    }
};

} // namespace

TEST_F(InProcessFullScreen, ClassHasTheBlackStockBrushAndNoCursor)
{
    ASSERT_TRUE(run.window != NULL);
    EXPECT_EQ(0, run.code);
    ASSERT_TRUE(run.classFound);
    EXPECT_TRUE(run.windowClass.hbrBackground == (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(run.windowClass.hCursor == NULL);
}

TEST_F(InProcessFullScreen, PointerIsHiddenWhileItRunsAndShownAgainAfter)
{
    ASSERT_TRUE(run.window != NULL);
    // The display count keeps it hidden whatever cursor is set; the cursor
    // is taken away as well as soon as the pointer moves over the window.
    ASSERT_TRUE(run.cursorInfoRead);
    EXPECT_EQ(0u, run.cursorInfo.flags & CURSOR_SHOWING);
    EXPECT_EQ(run.displayCountBefore - 1, run.displayCount);
    EXPECT_TRUE(run.cursorAfterSmallMove == NULL);
    EXPECT_EQ(run.displayCountBefore, run.displayCountAfter);
}

TEST_F(InProcessFullScreen, NoFrameRunsOnceClosingHasBegun)
{
    ASSERT_TRUE(run.window != NULL);
    EXPECT_GT(run.beforeClosing.timers, 0);
    EXPECT_EQ(run.beforeClosing.timers, run.beforeClosing.moves) << "each tick a frame";
    EXPECT_TRUE(run.stillShownAfterClosingBegan);
    EXPECT_GT(run.afterClosing.timers, 0) << "the frame timer must still fire for the test to tell";
    EXPECT_EQ(0, run.afterClosing.moves);
}

TEST(Preview, FillsTheHostWindowAndEndsWithIt)
{
    TestWindow *host = new TestWindow(152, 112);
    char arguments[32];
    snprintf(arguments, sizeof arguments, "/p %lu", (unsigned long)(ULONG_PTR)host->Handle());
    SaverProcess saver(ScreenSaverPath(), arguments);

    HWND preview = NULL;
    for (int i = 0; i < 300 && !preview; ++i) {
        PumpMessages();
        preview = FindWindowExA(host->Handle(), NULL, SAVER_WINDOW_CLASS, NULL);
        Sleep(20);
    }
    ASSERT_TRUE(preview != NULL);
    RECT client;
    GetClientRect(preview, &client);
    EXPECT_EQ(152, client.right);
    EXPECT_EQ(112, client.bottom);
    EXPECT_TRUE(GetWindowLongA(preview, GWL_STYLE) & WS_CHILD);

    // A preview ignores input.
    SetCursorPos(10, 10);
    SetCursorPos(100, 90);
    PumpMessages();
    EXPECT_EQ(STILL_ACTIVE, saver.WaitForExit(500));

    delete host;
    DWORD code = STILL_ACTIVE;
    for (int i = 0; i < 500 && code == STILL_ACTIVE; ++i) {
        PumpMessages();
        code = saver.WaitForExit(20);
    }
    EXPECT_EQ(0u, code);
}

#ifdef TAVRELLE_PREVIEW_HOST_UNIX_PATH
namespace {

// The tests' preview host (tests/hosts/PreviewHost.cpp), started with its
// standard output on a pipe, from which its window's number is read.
struct PreviewHost {
    PROCESS_INFORMATION info;
    HWND window;

    explicit PreviewHost(const char *mode) : info(), window(NULL)
    {
        SECURITY_ATTRIBUTES inherit = { sizeof inherit, NULL, TRUE };
        HANDLE readEnd = NULL, writeEnd = NULL;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
            return;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::string commandLine =
            "\"" + UnixToDosPath(TAVRELLE_PREVIEW_HOST_UNIX_PATH) + "\" " + mode;
        BOOL started = CreateProcessA(NULL, &commandLine[0], NULL, NULL, TRUE, 0, NULL, NULL,
                                      &startup, &info);
        CloseHandle(writeEnd);
        std::string line;
        char byte;
        DWORD read;
        while (started && line.find('\n') == std::string::npos &&
               ReadFile(readEnd, &byte, 1, &read, NULL) && read == 1)
            line += byte;
        CloseHandle(readEnd);
        window = (HWND)(ULONG_PTR)strtoul(line.c_str(), NULL, 10);
    }
    ~PreviewHost()
    {
        if (!info.hProcess)
            return;
        TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    PreviewHost(const PreviewHost &) = delete;
    PreviewHost &operator=(const PreviewHost &) = delete;
};

} // namespace

// The host's windows vanish with it, and the preview's with them, without a
// WM_DESTROY for the preview.
TEST(Preview, EndsWhenItsHostLeavesWithoutDestroyingItsWindow)
{
    const struct {
        const char *mode;
        bool kill;
    } rows[] = {
        /* 0 */ { "leave", false },   // the host exits as soon as the preview is in it
        /* 1 */ { "stay", true },     // the host is killed
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        PreviewHost host(rows[i].mode);
        ASSERT_TRUE(IsWindow(host.window)) << "row " << i;
        char arguments[32];
        snprintf(arguments, sizeof arguments, "/p %lu", (unsigned long)(ULONG_PTR)host.window);
        SaverProcess saver(ScreenSaverPath(), arguments);
        if (rows[i].kill) {
            HWND preview = NULL;
            for (int wait = 0; wait < 500 && !preview; ++wait) {
                preview = FindWindowExA(host.window, NULL, SAVER_WINDOW_CLASS, NULL);
                Sleep(20);
            }
            ASSERT_TRUE(preview != NULL) << "row " << i;
            Sleep(300);   // a few frames first
            TerminateProcess(host.info.hProcess, 1);
        }
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(host.info.hProcess, 15000)) << "row " << i;
        DWORD gone = GetTickCount();
        EXPECT_EQ(0u, saver.WaitForExit(2000)) << "row " << i;
        EXPECT_LT(GetTickCount() - gone, 2000u) << "row " << i;
        EXPECT_FALSE(IsWindow(host.window)) << "row " << i;
    }
}
#endif

TEST(CommandLine, CommandsTheSaverCannotCarryOutEndWithMinusOne)
{
    const char *rows[] = { /* 0 */ "/x", /* 1 */ "/p 999999", /* 2 */ "/l", /* 3 */ "/a 0" };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SaverProcess saver(ScreenSaverPath(), rows[i]);
        EXPECT_EQ(0xFFFFFFFFu, saver.WaitForExit(15000)) << "row " << i << ": " << rows[i];
    }
}

TEST(Configuration, NoArgumentAndSlashCOpenTheSettingsDialog)
{
    const char *rows[] = { /* 0 */ "", /* 1 */ "/c", /* 2 */ "/c:999999" };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SaverProcess saver(ScreenSaverPath(), rows[i]);
        HWND dialog = WaitForWindow(saver.Id(), "#32770");
        ASSERT_TRUE(dialog != NULL) << "row " << i;
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ("Tavrelle\x82\xCC\x90\xDD\x92\xE8", caption) << "row " << i;   // "Tavrelleの設定"
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(0u, saver.WaitForExit(10000)) << "row " << i;
    }
}
