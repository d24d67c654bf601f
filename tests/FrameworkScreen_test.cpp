// The framework: its full-screen and preview runs inside this process, on
// this thread, driven by the messages it sees; and the built screen saver
// started as the system starts it, where the process itself is what counts
// (exit codes, a second start, a host that dies under its preview).
#include "framework/ScreenSaver.h"
#include "saver/SaverState.h"
#include "settings/SettingsPath.h"
#include "support/FrameworkRun.h"
#include "support/SaverProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <functional>
#include <string>

// ---- The framework run inside this process ----------------------------------
namespace {

enum {
    FRAME_TIMER = 0x7FFF,
    TICKS_GIVE_UP = 20000   // ms to wait for a few frame ticks
};

const POINT START = { 400, 300 };   // the pointer when a run begins

// Whether the framework has begun to close the window: the WM_CLOSE it posts
// waits in the queue until the steps give the loop back.
bool Closing(HWND window)
{
    MSG message;
    return PeekMessageA(&message, window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE;
}

// What ends a full-screen run by hand; every test's run that is not closing
// by then ends with it.
void PressAKey(HWND window)
{
    SendMessageA(window, WM_KEYDOWN, VK_SHIFT, 0);
}

// ShowCursor answers the new display count; the count is put back at once.
int DisplayCount()
{
    int count = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return count;
}

struct Ticks {
    int timers;   // frame ticks that reached the window
    int moves;    // of them, those after which the scroll offset had moved
};

// Dispatches the window's frame ticks alone until count have come: a message
// posted meanwhile, the WM_CLOSE that ends the saver among them, stays queued.
Ticks DispatchFrameTicks(HWND window, int count)
{
    Ticks ticks = { 0, 0 };
    DWORD start = GetTickCount();
    while (ticks.timers < count && GetTickCount() - start < TICKS_GIVE_UP) {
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

// Input as the framework sees it: the message, after the pointer has moved
// (dx, dy) from where it was when the run began.
struct InputRow {
    UINT message;
    WPARAM wParam;
    int dx, dy;
    bool ends;   // a full-screen run; a preview ignores them all
};

const InputRow INPUT_ROWS[] = {
    /*  0 */ { WM_KEYDOWN, VK_SHIFT, 0, 0, true },
    /*  1 */ { WM_SYSKEYDOWN, VK_MENU, 0, 0, true },
    /*  2 */ { WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, true },
    /*  3 */ { WM_RBUTTONDOWN, MK_RBUTTON, 0, 0, true },
    /*  4 */ { WM_MBUTTONDOWN, MK_MBUTTON, 0, 0, true },
    /*  5 */ { WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), 0, 0, true },
    /*  6 */ { WM_MOUSEMOVE, 0, 2, 1, false },   // 3 pixels
    /*  7 */ { WM_MOUSEMOVE, 0, 3, 1, false },   // 4, across and down together
    /*  8 */ { WM_MOUSEMOVE, 0, 0, -4, false },  // 4, up alone
    /*  9 */ { WM_MOUSEMOVE, 0, 3, 2, true },    // 5
    /* 10 */ { WM_MOUSEMOVE, 0, -5, 0, true },   // 5, to the left
    /* 11 */ { WM_ACTIVATE, WA_INACTIVE, 0, 0, true },
    /* 12 */ { WM_ACTIVATE, WA_ACTIVE, 0, 0, false },
    /* 13 */ { WM_ACTIVATEAPP, FALSE, 0, 0, true },
    /* 14 */ { WM_ACTIVATEAPP, TRUE, 0, 0, false },
    // Battery level, power source and power settings change while the
    // machine runs on; a query may still be refused, and the suspend follows.
    /* 15 */ { WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0, 0, false },
    /* 16 */ { WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, 0, 0, false },
    /* 17 */ { WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, 0, false },
    /* 18 */ { WM_POWERBROADCAST, PBT_APMSUSPEND, 0, 0, true },
    /* 19 */ { WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0, 0, true },
    /* 20 */ { WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, 0, true },
    /* 21 */ { WM_POWERBROADCAST, PBT_APMRESUMECRITICAL, 0, 0, true },
};
const int INPUT_ROW_COUNT = sizeof INPUT_ROWS / sizeof INPUT_ROWS[0];

// Sends the row's message to the window, the pointer moved first.
void SendInputRow(HWND window, const InputRow &row)
{
    POINT at = { START.x + row.dx, START.y + row.dy };
    SetCursorPos(at.x, at.y);
    ScreenToClient(window, &at);
    LPARAM lParam = 0;
    if (row.message != WM_ACTIVATE && row.message != WM_ACTIVATEAPP && row.message != WM_POWERBROADCAST)
        lParam = MAKELPARAM(at.x, at.y);
    SendMessageA(window, row.message, row.wParam, lParam);
}

// The runs read and write settings in a home of their own: no file, so the
// staff roll.
class InProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        modulePath = Widen(home / "Tavrelle.scr");
        appData = Widen(home / "AppData");
        previousSeams = SetSettingsPathSeams({ modulePath.c_str(), appData.c_str(), NULL });
        SetCursorPos(START.x, START.y);
    }
    void TearDown() override { SetSettingsPathSeams(previousSeams); }

    TempFolder home;
    std::wstring modulePath, appData;   // held by the path's seams until TearDown
    SettingsPathSeams previousSeams;
};

} // namespace

TEST_F(InProcess, FullScreenCoversTheScreenTopmostInTheBlackClassWithoutACursor)
{
    RECT frame = {};
    LONG exStyle = 0;
    bool foreground = false, classFound = false, unicode = false;
    LRESULT titleLength = 0;
    WNDCLASSA windowClass = {};
    int code = RunFrameworkHere("/s", NULL, [&](HWND window) {
        GetWindowRect(window, &frame);
        // A Unicode window whose default procedure is the W one: the title's
        // length in characters.
        unicode = IsWindowUnicode(window) != FALSE;
        titleLength = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
        exStyle = GetWindowLongA(window, GWL_EXSTYLE);
        foreground = GetForegroundWindow() == window;
        classFound = GetClassInfoA(GetModuleHandleA(NULL), SAVER_WINDOW_CLASS, &windowClass) != FALSE;
        PressAKey(window);
    });
    EXPECT_EQ(0, code);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), frame.left);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), frame.top);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), frame.right - frame.left);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), frame.bottom - frame.top);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(foreground);
    ASSERT_TRUE(classFound);
    EXPECT_TRUE(windowClass.hbrBackground == (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(windowClass.hCursor == NULL);
    EXPECT_TRUE(unicode);
    EXPECT_EQ(8, titleLength);   // "Tavrelle"
}

TEST_F(InProcess, FullScreenEndsOnAKeyAButtonAMoveOfFivePixelsADeactivationOrASuspend)
{
    for (int row = 0; row < INPUT_ROW_COUNT; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        SetCursorPos(START.x, START.y);
        bool closing = false;
        int code = RunFrameworkHere("/s", NULL, [&](HWND window) {
            SendInputRow(window, INPUT_ROWS[row]);
            closing = Closing(window);
            if (!closing)
                PressAKey(window);
        });
        EXPECT_EQ(INPUT_ROWS[row].ends, closing);
        EXPECT_EQ(0, code);
    }
}

// Another window of this thread taking the foreground: the system tells the
// saver with WM_ACTIVATE alone, as WM_ACTIVATEAPP goes only to another thread.
TEST_F(InProcess, FullScreenEndsWhenAnotherWindowTakesTheForeground)
{
    TestWindow other(100, 80);
    bool wasForeground = false, closing = false;
    int code = RunFrameworkHere("/s", NULL, [&](HWND window) {
        wasForeground = GetForegroundWindow() == window;
        SetForegroundWindow(other.Handle());
        closing = Closing(window);
        if (!closing)
            PressAKey(window);
    });
    EXPECT_TRUE(wasForeground);
    EXPECT_TRUE(closing);
    EXPECT_EQ(0, code);
}

TEST_F(InProcess, FullScreenHidesThePointerWhileItRunsAndShowsItAgainAfter)
{
    // A pointer of the thread's own, which the saver must take away.
    HCURSOR arrow = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    SetCursor(arrow);
    const int before = DisplayCount();
    CURSORINFO info = {};
    info.cbSize = sizeof info;
    BOOL infoRead = FALSE;
    int during = 0;
    HCURSOR overTheWindow = arrow;
    int code = RunFrameworkHere("/s", NULL, [&](HWND window) {
        infoRead = GetCursorInfo(&info);
        during = DisplayCount();
        // The display count keeps it hidden whatever cursor is set; the
        // cursor goes as well whenever the system asks for one over the window.
        SetCursor(arrow);
        SendMessageA(window, WM_SETCURSOR, (WPARAM)window, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        overTheWindow = GetCursor();
        PressAKey(window);
    });
    EXPECT_EQ(0, code);
    ASSERT_TRUE(infoRead);
    EXPECT_EQ(0u, info.flags & CURSOR_SHOWING);
    EXPECT_EQ(before - 1, during);
    EXPECT_TRUE(overTheWindow == NULL);
    EXPECT_EQ(before, DisplayCount());
}

TEST_F(InProcess, FullScreenRunsNoFrameOnceClosingHasBegun)
{
    Ticks beforeClosing = {}, afterClosing = {};
    bool shownWhileClosing = false;
    int code = RunFrameworkHere("/s", NULL, [&](HWND window) {
        beforeClosing = DispatchFrameTicks(window, 3);
        // The WM_CLOSE the key press posts waits in the queue while the frame
        // timer goes on firing.
        PressAKey(window);
        afterClosing = DispatchFrameTicks(window, 3);
        shownWhileClosing = IsWindowVisible(window) != FALSE;
    });
    EXPECT_EQ(0, code);
    EXPECT_EQ(3, beforeClosing.timers);
    EXPECT_EQ(beforeClosing.timers, beforeClosing.moves) << "each tick a frame";
    EXPECT_TRUE(shownWhileClosing);
    EXPECT_EQ(3, afterClosing.timers) << "the frame timer must still fire for the test to tell";
    EXPECT_EQ(0, afterClosing.moves);
}

// A key while the scroller runs at its slowest speed, 200, whose ticks come
// 100 ms apart: the key comes just as a tick is due, so that the window's
// thread takes the tick first; the saver must have begun to close within one
// such period, as a tick waits nothing out on that thread.
TEST_F(InProcess, AKeyAtTheSlowestSpeedEndsTheSaverWithinOneTimerPeriod)
{
    const DWORD SLOWEST_PERIOD_MS = 100;
    MakeFolder(home / "texts");
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    WriteBytes(home / "texts\\a.txt", text);
    WriteBytes(home / "Tavrelle.ini", "[SYSTEM]\r\nTEXT_FOLDER=" + (home / "texts") +
                                          "\r\nSCROLL_SPEED=200\r\nDISPLAY_FILE_KIND=0\r\n");
    Ticks shown = {};
    bool closing = false;
    double answeredMs = 1e9;
    int code = RunFrameworkHere("/s", NULL, [&](HWND window) {
        shown = DispatchFrameTicks(window, 4);
        MSG message;
        DWORD start = GetTickCount();
        while (!PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_NOREMOVE) &&
               GetTickCount() - start < TICKS_GIVE_UP)
            Sleep(1);
        LARGE_INTEGER frequency, keyAt, closedAt;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&keyAt);
        PostMessageA(window, WM_KEYDOWN, VK_SHIFT, 0);
        if (PeekMessageA(&message, window, WM_TIMER, WM_TIMER, PM_REMOVE))
            DispatchMessageA(&message);
        if (PeekMessageA(&message, window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
            DispatchMessageA(&message);
        closing = Closing(window);
        QueryPerformanceCounter(&closedAt);
        answeredMs = 1000.0 * (double)(closedAt.QuadPart - keyAt.QuadPart) / (double)frequency.QuadPart;
        if (!closing)
            PressAKey(window);
    });
    EXPECT_EQ(0, code);
    EXPECT_GE(shown.moves, 2) << "the scroller was running";
    EXPECT_TRUE(closing);
    EXPECT_LT(answeredMs, (double)SLOWEST_PERIOD_MS);
    fprintf(stderr, "a key at speed 200 was answered after %.2f ms\n", answeredMs);
}

TEST_F(InProcess, PreviewFillsTheHostIgnoresInputAndEndsWithTheHostsWindow)
{
    TestWindow host(152, 112);
    char arguments[32];
    snprintf(arguments, sizeof arguments, "/p %lu", (unsigned long)(ULONG_PTR)host.Handle());
    const int before = DisplayCount();
    RECT client = {};
    LONG style = 0;
    int during = 0;
    bool closedBy[INPUT_ROW_COUNT] = {};
    int code = RunFrameworkHere(arguments, host.Handle(), [&](HWND preview) {
        GetClientRect(preview, &client);
        style = GetWindowLongA(preview, GWL_STYLE);
        during = DisplayCount();
        for (int row = 0; row < INPUT_ROW_COUNT; ++row) {
            SendInputRow(preview, INPUT_ROWS[row]);
            closedBy[row] = Closing(preview);
        }
        DestroyWindow(host.Handle());
    });
    EXPECT_EQ(0, code);
    EXPECT_EQ(152, client.right);
    EXPECT_EQ(112, client.bottom);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_EQ(before, during) << "a preview leaves the pointer alone";
    for (int row = 0; row < INPUT_ROW_COUNT; ++row)
        EXPECT_FALSE(closedBy[row]) << "row " << row;
}

// Each end leaves nothing that changes the next run: a preview's mode, a
// closing that has begun.
TEST_F(InProcess, RunsAgainAfterAFullScreenAndAPreviewRun)
{
    Ticks frames = {};
    bool closing = false;
    EXPECT_EQ(0, RunFrameworkHere("/s", NULL, [](HWND window) { PressAKey(window); }));
    {
        TestWindow host(152, 112);
        char arguments[32];
        snprintf(arguments, sizeof arguments, "/p %lu", (unsigned long)(ULONG_PTR)host.Handle());
        EXPECT_EQ(0, RunFrameworkHere(arguments, host.Handle(), [&](HWND) { DestroyWindow(host.Handle()); }));
    }
    EXPECT_EQ(0, RunFrameworkHere("/s", NULL, [&](HWND window) {
        frames = DispatchFrameTicks(window, 3);
        PressAKey(window);
        closing = Closing(window);
    }));
    EXPECT_EQ(3, frames.moves);
    EXPECT_TRUE(closing);
}

// ---- The built screen saver in a process of its own --------------------------
namespace {

// Gives the saver time to start and settle before input arrives.
HWND StartFullScreen(SaverProcess &saver)
{
    HWND window = WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS);
    Sleep(500);
    return window;
}

} // namespace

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
// WM_DESTROY for the preview. What matters is that the preview then ends, with
// 0, however long a loaded machine takes to notice.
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
        EXPECT_EQ(0u, saver.WaitForExit(30000)) << "row " << i;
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
        WCHAR caption[64] = L"";
        GetWindowTextW(dialog, caption, 64);
        EXPECT_STREQ(JapaneseUi() ? L"Tavrelleの設定" : L"Tavrelle Settings", caption) << "row " << i;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(0u, saver.WaitForExit(10000)) << "row " << i;
    }
}
