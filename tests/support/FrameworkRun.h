// The framework run on the test's own thread, as RunScreenSaver runs for the
// process: its window here, its message loop here. A thread timer fires in
// that loop, so the steps of a test run inside it, against the real window.
#ifndef TAVRELLE_FRAMEWORK_RUN_H
#define TAVRELLE_FRAMEWORK_RUN_H

#include <windows.h>
#include <functional>

// Runs the framework for arguments on this thread and returns the run's code.
// steps get the saver window once, from inside the framework's loop, as soon
// as it is there: the child of host for a preview, else this thread's
// top-level one. Every run must come up, end by itself within a minute (a run
// that does not is a failure, and its window is destroyed), and leave the
// framework as it found it: no class registered, no second quit message
// waiting to end this thread's next loop at once.
int RunFrameworkHere(const char *arguments, HWND host, const std::function<void(HWND)> &steps);

// Dispatches this thread's messages for the given time from inside a run's
// steps. A quit message is left for the framework's loop, and ends the wait.
void PumpWithinRun(DWORD milliseconds);

#endif
