/*
 * Passes the command line on and returns the run's exit code.
 */
#include "framework/SaverFramework.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    return RunScreenSaver(instance, commandLine);
}
