// Placeholder until the display engine lands: a black window.
#include "framework/ScreenSaver.h"
#include "saver/SaverWindow.h"

#include <stdlib.h>

int lineBuffersPending = 1;
int drainCount = 0;

void InitSaver(HWND window)
{
    SaverState *state = GetSaverState();
    ZeroMemory(state, sizeof *state);
    state->window = window;
    state->instance = (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE);
}

void FreeSaver()
{
}

int MeasureText(const char *, int *width)
{
    *width = 16;
    return 2;
}

void FreeStringArray(char **array, int n)
{
    if (!array)
        return;
    for (int i = 0; i < n; ++i)
        free(array[i]);
    free(array);
}

LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefScreenSaverProc(window, message, wParam, lParam);
}
