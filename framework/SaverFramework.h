// Our screen saver framework: runs the mode the command line asks for.
#ifndef TAVRELLE_SAVER_FRAMEWORK_H
#define TAVRELLE_SAVER_FRAMEWORK_H

#include <windows.h>

// Returns the process exit code: 0, or -1 for a command the saver cannot carry out.
int RunScreenSaver(HINSTANCE instance, const char *commandLine);

#endif
