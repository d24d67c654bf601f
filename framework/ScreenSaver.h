// The contract between our screen saver framework and the program.
//
// The framework owns the command line, the saver window, the input that
// ends the saver and the message loop; the program only answers messages.
// When the saver window is destroyed the framework posts the quit message
// before ScreenSaverProc sees WM_DESTROY. The framework needs icon IDI_APP
// (100), dialog IDD_SETTINGS (2003) and string IDS_DESCRIPTION (1).
#ifndef TAVRELLE_SCREEN_SAVER_H
#define TAVRELLE_SCREEN_SAVER_H

#include <windows.h>

#define SAVER_WINDOW_CLASS "WindowsScreenSaverClass"

// Supplied by the program.
LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK RegisterDialogClasses(HINSTANCE instance);
INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Supplied by the framework: ScreenSaverProc passes every message here.
// In full-screen mode it ends the saver on user input by closing the window.
LRESULT CALLBACK DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
