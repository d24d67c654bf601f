/*
 * Runs the framework's blocking message loop on the calling thread and gets test code into it
 * through two thread timers. RunSteps looks for the saver window on each tick and calls the steps
 * once it exists, while EndStuckRun breaks off a run that lasts too long. Both callbacks reach the
 * run through current, which is set before the timers start and cleared after they are gone, so
 * one run at a time is possible. The checks after the loop look for anything that would disturb
 * the next run.
 */
#include "support/FrameworkRun.h"
#include "framework/SaverFramework.h"
#include "framework/ScreenSaver.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

enum {
    START_PERIOD = 10,   // ms between looks for the saver window
    RUN_GIVE_UP = 60000  // ms: runs take milliseconds, steps up to a few seconds
};

// Lives on RunFrameworkHere's stack. A timer id of 0 means that timer is already killed.
struct Run {
    const std::function<void(HWND)> *steps;
    HWND host;
    UINT_PTR start, watchdog;
    bool stepped, timedOut;
};
Run *current;

// Returning FALSE stops the enumeration at the first match, which leaves its handle in found.
BOOL CALLBACK FindSaverClass(HWND window, LPARAM found)
{
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, SAVER_WINDOW_CLASS) != 0)
        return TRUE;
    *(HWND *)found = window;
    return FALSE;
}

HWND SaverWindow(HWND host)
{
    if (host)
        return FindWindowExA(host, NULL, SAVER_WINDOW_CLASS, NULL);
    HWND found = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindSaverClass, (LPARAM)&found);
    return found;
}

void CALLBACK RunSteps(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND window = SaverWindow(current->host);
    if (!window)
        return;
    // Killed before the steps run: they may pump messages themselves, and a live timer would then
    // start them a second time from within.
    KillTimer(NULL, timer);
    current->start = 0;
    current->stepped = true;
    (*current->steps)(window);
}

// A run that does not end is ended the way the framework ends one.
void CALLBACK EndStuckRun(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(NULL, timer);
    current->watchdog = 0;
    current->timedOut = true;
    HWND window = SaverWindow(current->host);
    // With a window, destroying it lets the framework's own shutdown run; without one, a quit
    // message is what can end the loop.
    if (window)
        DestroyWindow(window);
    else
        PostQuitMessage(0);
}

} // namespace

int RunFrameworkHere(const char *arguments, HWND host, const std::function<void(HWND)> &steps)
{
    Run run = { &steps, host, 0, 0, false, false };
    current = &run;
    run.start = SetTimer(NULL, 0, START_PERIOD, RunSteps);
    run.watchdog = SetTimer(NULL, 0, RUN_GIVE_UP, EndStuckRun);
    int code = RunScreenSaver(GetModuleHandleA(NULL), arguments);
    // A timer that outlived the run would fire in a later loop and read current after it is NULL.
    if (run.start)
        KillTimer(NULL, run.start);
    if (run.watchdog)
        KillTimer(NULL, run.watchdog);
    current = NULL;

    EXPECT_TRUE(run.stepped) << arguments << ": no saver window came up";
    EXPECT_FALSE(run.timedOut) << arguments << ": the run did not end";
    MSG quit;
    // PM_REMOVE also takes a leftover quit message off the queue, so a failure here does not cut
    // the next run short.
    EXPECT_FALSE(PeekMessageA(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE))
        << arguments << ": a second quit message was left behind";
    WNDCLASSA windowClass;
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(NULL), SAVER_WINDOW_CLASS, &windowClass))
        << arguments << ": the class outlived the run";
    return code;
}

void PumpWithinRun(DWORD milliseconds)
{
    // One message at a time, so that a frame timer slower than its period
    // cannot keep the wait from ending.
    DWORD start = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps to 0 during
    // the wait.
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        if (!PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            Sleep(5);
            continue;
        }
        if (message.message == WM_QUIT) {
            // Peeking has removed the quit message, so it is posted again with the same code for
            // the outer loop.
            PostQuitMessage((int)message.wParam);
            return;
        }
        DispatchMessageA(&message);
    }
}
