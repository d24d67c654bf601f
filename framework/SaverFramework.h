// Our screen saver framework: runs the mode the command line asks for.
#ifndef TAVRELLE_SAVER_FRAMEWORK_H
#define TAVRELLE_SAVER_FRAMEWORK_H

#include <windows.h>

// Returns the process exit code: 0, or -1 for a command the saver cannot carry out.
// A run leaves the framework as it found it, its window class unregistered,
// so a thread may run it again, one run at a time in the process. The class
// can go only with the window: a preview whose host is a window of another
// thread of this process loses its window only after the run has ended, and
// then leaves the class behind.
int RunScreenSaver(HINSTANCE instance, const char *commandLine);

#endif
