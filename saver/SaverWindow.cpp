// Placeholder until the display engine lands: a black window.
#include "framework/ScreenSaver.h"
#include "saver/SaverWindow.h"

int lineBuffersPending = 1;
int drainCount = 0;

LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefScreenSaverProc(window, message, wParam, lParam);
}
