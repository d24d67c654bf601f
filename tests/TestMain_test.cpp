// The watchdog of every test program (main/TestMain.cpp), seen from outside:
// this program starts itself on a test whose window's thread is stuck and
// reads what the watchdog says.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

const char PROBE_TITLE[] = "Watchdog probe window";

// Run only as the child below: a visible window on the test's own thread,
// and the thread stuck without answering its messages. Asking the window for
// its text by a message would wait for ever.
TEST(Watchdog, DISABLED_StuckWindowThread)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "WatchdogProbe";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "WatchdogProbe", PROBE_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  200, 100, NULL, NULL, windowClass.hInstance, NULL);
    ASSERT_TRUE(window != NULL);
    Sleep(INFINITE);
}

struct ChildRun {
    std::string output;   // its standard error
    DWORD exitCode;       // STILL_ACTIVE when it had to be ended
};

ChildRun RunStuckChild(DWORD waitMs)
{
    ChildRun run = { "", STILL_ACTIVE };
    SECURITY_ATTRIBUTES inherit = { sizeof inherit, NULL, TRUE };
    HANDLE readEnd = NULL, writeEnd = NULL;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return run;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    char program[MAX_PATH];
    GetModuleFileNameA(NULL, program, MAX_PATH);
    std::string commandLine = std::string("\"") + program +
                              "\" --gtest_filter=Watchdog.DISABLED_StuckWindowThread"
                              " --gtest_also_run_disabled_tests";
    SetEnvironmentVariableA("TAVRELLE_TEST_SECONDS", "1");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION child = {};
    BOOL started = CreateProcessA(NULL, &commandLine[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &child);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return run;
    }
    // The pipe is read while the child runs, so that no write of its can
    // wait for room.
    char chunk[4096];
    DWORD start = GetTickCount();
    for (;;) {
        bool ended = WaitForSingleObject(child.hProcess, 50) == WAIT_OBJECT_0;
        DWORD waiting = 0, got = 0;
        while (PeekNamedPipe(readEnd, NULL, 0, NULL, &waiting, NULL) && waiting > 0 &&
               ReadFile(readEnd, chunk, sizeof chunk, &got, NULL) && got > 0)
            run.output.append(chunk, got);
        if (ended) {
            GetExitCodeProcess(child.hProcess, &run.exitCode);
            break;
        }
        if (GetTickCount() - start > waitMs) {
            TerminateProcess(child.hProcess, STILL_ACTIVE);
            break;
        }
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    CloseHandle(readEnd);
    return run;
}

// The watchdog names the test and the windows even when the thread that owns
// them answers nothing, and ends the program with its time-out code.
TEST(Watchdog, NamesATestWhoseWindowThreadIsStuck)
{
    ChildRun run = RunStuckChild(40000);
    EXPECT_EQ(run.exitCode, 3u) << run.output;
    EXPECT_NE(run.output.find("[  TIMEOUT ] Watchdog.DISABLED_StuckWindowThread ran past 1 s"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(PROBE_TITLE), std::string::npos) << run.output;
}

} // namespace
