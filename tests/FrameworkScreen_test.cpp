// The built screen saver, started as the system starts it, watched from outside.
#include "framework/ScreenSaver.h"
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

TEST(FullScreen, ASmallMouseMoveIsIgnoredALargerOneEndsIt)
{
    SetCursorPos(300, 300);
    SaverProcess saver(ScreenSaverPath(), "/s");
    ASSERT_TRUE(StartFullScreen(saver) != NULL);

    SetCursorPos(302, 301);   // 3 pixels
    EXPECT_EQ(STILL_ACTIVE, saver.WaitForExit(1000));
    SetCursorPos(306, 304);   // 10 pixels from the start
    EXPECT_EQ(0u, saver.WaitForExit(10000));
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
