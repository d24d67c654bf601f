// Placeholder until the settings dialog lands: a dialog that closes.
#include "framework/ScreenSaver.h"

BOOL CALLBACK RegisterDialogClasses(HINSTANCE)
{
    return TRUE;
}

INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam));
        break;
    }
    return FALSE;
}
