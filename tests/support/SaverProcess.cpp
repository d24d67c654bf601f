/*
 * Starts the saver as a separate process, finds its window from outside and sends it input.
 * SaverProcess owns the process and thread handles, and its Id is what WaitForWindow needs to tell
 * this saver's windows from those of others. ExpectAKeyPressEnds joins the parts by sending a key
 * and waiting for the exit code.
 */
#include "support/SaverProcess.h"

#include <gtest/gtest.h>
#include <string.h>

SaverProcess::SaverProcess(const std::string &program, const std::string &arguments)
    : info(), started(false)
{
    // The quotes keep a program path with spaces in one piece.
    std::string commandLine = "\"" + program + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    started = CreateProcessA(NULL, &commandLine[0], NULL, NULL, FALSE, 0, NULL, NULL,
                             &startup, &info) != 0;
    EXPECT_TRUE(started) << commandLine;
}

SaverProcess::~SaverProcess()
{
    if (!started)
        return;
    // A wait of 0 asks whether the process still runs without blocking.
    if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}

DWORD SaverProcess::WaitForExit(DWORD milliseconds)
{
    // Stays STILL_ACTIVE on a time-out and also when the process did not start.
    DWORD code = STILL_ACTIVE;
    if (started && WaitForSingleObject(info.hProcess, milliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &code);
    return code;
}

namespace {

struct WindowSearch {
    DWORD process;
    const char *className;
    HWND found;
};

// Returns FALSE to stop at the first visible match; a hidden window of the right class is passed
// over, so the caller goes on polling until it is shown.
BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam)
{
    WindowSearch *search = (WindowSearch *)lParam;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (owner == search->process && strcmp(className, search->className) == 0 &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND WaitForWindow(DWORD process, const char *className, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    // The test comes last, so the windows are searched once even with a wait of 0.
    do {
        WindowSearch search = { process, className, NULL };
        EnumWindows(MatchWindow, (LPARAM)&search);
        if (search.found)
            return search.found;
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
    return NULL;
}

void SendKeyPress(WORD key)
{
    INPUT input[2] = {};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = key;
    // The release is a copy of the press, so both name the same key.
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof input[0]);
}

void ExpectAKeyPressEnds(SaverProcess &saver)
{
    // Checked before the key is sent, since a saver that had already exited with 0 would satisfy
    // the check below.
    EXPECT_EQ(STILL_ACTIVE, saver.WaitForExit(0)) << "the saver ended by itself";
    SendKeyPress(VK_SHIFT);
    EXPECT_EQ(0u, saver.WaitForExit(10000)) << "a key press did not end the saver";
}
