// The built screen saver, started as the system starts it, watched from outside.
#include "framework/ScreenSaver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>

namespace {

class SaverProcess {
public:
    explicit SaverProcess(const std::string &arguments)
    {
        std::string commandLine = "\"" + ScreenSaverPath() + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string mutableLine = commandLine;
        started = CreateProcessA(NULL, &mutableLine[0], NULL, NULL, FALSE, 0, NULL, NULL,
                                 &startup, &info) != 0;
        EXPECT_TRUE(started) << commandLine;
    }
    ~SaverProcess()
    {
        if (!started)
            return;
        if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(info.hProcess, 1);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
    }
    SaverProcess(const SaverProcess &) = delete;
    SaverProcess &operator=(const SaverProcess &) = delete;

    // The exit code, or STILL_ACTIVE when it is still running after the wait.
    DWORD WaitForExit(DWORD milliseconds)
    {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(info.hProcess, milliseconds) == WAIT_OBJECT_0)
            GetExitCodeProcess(info.hProcess, &code);
        return code;
    }
    DWORD Id() const { return info.dwProcessId; }

private:
    PROCESS_INFORMATION info = {};
    bool started = false;
};

struct WindowSearch {
    DWORD process;
    const char *className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam)
{
    WindowSearch *search = (WindowSearch *)lParam;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (owner == search->process && lstrcmpA(className, search->className) == 0 &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Waits up to the given time for a visible top-level window of that class and process.
HWND WaitForWindow(DWORD process, const char *className, DWORD milliseconds = 15000)
{
    DWORD start = GetTickCount();
    do {
        WindowSearch search = { process, className, NULL };
        EnumWindows(MatchWindow, (LPARAM)&search);
        if (search.found)
            return search.found;
        Sleep(50);
    } while (GetTickCount() - start < milliseconds);
    return NULL;
}

void SendKeyPress(WORD key)
{
    INPUT input[2] = {};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = key;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof input[0]);
}

// Gives the saver time to start and settle before input arrives.
HWND StartFullScreen(SaverProcess &saver)
{
    HWND window = WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS);
    Sleep(500);
    return window;
}

} // namespace

TEST(FullScreen, CoversTheScreenAndEndsOnAKeyPress)
{
    SetCursorPos(200, 200);
    SaverProcess saver("/s");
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
    SaverProcess saver("/s");
    ASSERT_TRUE(StartFullScreen(saver) != NULL);

    SetCursorPos(302, 301);   // 3 pixels
    EXPECT_EQ(STILL_ACTIVE, saver.WaitForExit(1000));
    SetCursorPos(306, 304);   // 10 pixels from the start
    EXPECT_EQ(0u, saver.WaitForExit(10000));
}

TEST(FullScreen, ASecondStartBringsTheRunningSaverForwardAndLeaves)
{
    SetCursorPos(100, 100);
    SaverProcess first("/s");
    ASSERT_TRUE(StartFullScreen(first) != NULL);
    SaverProcess second("/s");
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
    SaverProcess saver(arguments);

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

TEST(CommandLine, CommandsTheSaverCannotCarryOutEndWithMinusOne)
{
    const char *rows[] = { /* 0 */ "/x", /* 1 */ "/p 999999", /* 2 */ "/l", /* 3 */ "/a 0" };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SaverProcess saver(rows[i]);
        EXPECT_EQ(0xFFFFFFFFu, saver.WaitForExit(15000)) << "row " << i << ": " << rows[i];
    }
}

TEST(Configuration, NoArgumentAndSlashCOpenTheSettingsDialog)
{
    const char *rows[] = { /* 0 */ "", /* 1 */ "/c", /* 2 */ "/c:999999" };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SaverProcess saver(rows[i]);
        HWND dialog = WaitForWindow(saver.Id(), "#32770");
        ASSERT_TRUE(dialog != NULL) << "row " << i;
        char caption[64] = "";
        GetWindowTextA(dialog, caption, sizeof caption);
        EXPECT_STREQ("Tavrelle\x82\xCC\x90\xDD\x92\xE8", caption) << "row " << i;   // "Tavrelleの設定"
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        EXPECT_EQ(0u, saver.WaitForExit(10000)) << "row " << i;
    }
}
