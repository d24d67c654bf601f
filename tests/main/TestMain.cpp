// The main of every test program: GoogleTest with a watchdog.
//
// A fault can leave a test waiting for ever: on a thread that never ends, on
// a message box nobody closes. The watchdog ends the program when a test runs
// past its time, naming the test and the windows the program has open, so
// that a run fails in seconds instead of at ctest's time-out. The time is
// TAVRELLE_TEST_SECONDS from the environment (tests/CMakeLists.txt sets it
// per program), 30 seconds unless set. A dialog or message box that a test
// leaves open when it ends is named, closed, and fails the program.
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

enum { DEFAULT_SECONDS = 30, WATCH_PERIOD_MS = 100, EXIT_TIMED_OUT = 3 };

CRITICAL_SECTION watched;
std::string runningTest;   // empty between tests
DWORD testStart;
DWORD limitMs;

struct OpenWindows {
    std::string list;
    std::vector<HWND> dialogs;
};

BOOL CALLBACK CollectOwnWindow(HWND window, LPARAM data)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window))
        return TRUE;
    OpenWindows *open = (OpenWindows *)data;
    WCHAR title[128] = L"", className[64] = L"";
    // Not GetWindowTextW: that sends WM_GETTEXT and waits for the window's
    // thread, which is the very thread that may be stuck.
    InternalGetWindowText(window, title, 128);
    GetClassNameW(window, className, 64);
    char line[512];
    snprintf(line, sizeof line, "  \"%ls\" (%ls)\n", title, className);
    open->list += line;
    if (lstrcmpW(className, L"#32770") == 0)
        open->dialogs.push_back(window);
    return TRUE;
}

OpenWindows ListOpenWindows()
{
    OpenWindows open;
    EnumWindows(CollectOwnWindow, (LPARAM)&open);
    return open;
}

DWORD WINAPI Watch(LPVOID)
{
    for (;;) {
        Sleep(WATCH_PERIOD_MS);
        EnterCriticalSection(&watched);
        std::string test = runningTest;
        DWORD elapsed = GetTickCount() - testStart;
        LeaveCriticalSection(&watched);
        if (test.empty() || elapsed <= limitMs)
            continue;
        // The test is named before anything that asks the system for more,
        // so that it is named even when that asking cannot be answered.
        fprintf(stderr, "\n[  TIMEOUT ] %s ran past %lu s; the program ends.\n", test.c_str(),
                (unsigned long)(limitMs / 1000));
        fflush(stderr);
        fflush(stdout);
        std::string windows = ListOpenWindows().list;
        if (!windows.empty())
            fprintf(stderr, "Windows open:\n%s", windows.c_str());
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), EXIT_TIMED_OUT);
    }
}

bool leftOpen = false;

class Watchdog : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &test) override
    {
        EnterCriticalSection(&watched);
        runningTest = std::string(test.test_suite_name()) + "." + test.name();
        testStart = GetTickCount();
        LeaveCriticalSection(&watched);
    }

    void OnTestEnd(const ::testing::TestInfo &test) override
    {
        EnterCriticalSection(&watched);
        runningTest.clear();
        LeaveCriticalSection(&watched);
        OpenWindows open = ListOpenWindows();
        if (open.dialogs.empty())
            return;
        fprintf(stderr, "[ LEFT OPEN ] %s.%s left dialogs open:\n%s", test.test_suite_name(), test.name(),
                open.list.c_str());
        leftOpen = true;
        for (HWND dialog : open.dialogs)
            DestroyWindow(dialog);
    }
};

} // namespace

int main(int argc, char **argv)
{
    InitializeCriticalSection(&watched);
    const char *seconds = getenv("TAVRELLE_TEST_SECONDS");
    long limit = seconds ? strtol(seconds, NULL, 10) : DEFAULT_SECONDS;
    limitMs = (DWORD)(limit > 0 ? limit : DEFAULT_SECONDS) * 1000;
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    CloseHandle(CreateThread(NULL, 0, Watch, NULL, 0, NULL));
    int result = RUN_ALL_TESTS();
    return result != 0 ? result : leftOpen ? 1 : 0;
}
