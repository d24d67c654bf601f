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

// The saver window's class, for the A and for the W functions.
#define SAVER_WINDOW_CLASS "WindowsScreenSaverClass"
#define SAVER_WINDOW_CLASS_W TAVRELLE_WIDE(SAVER_WINDOW_CLASS)
#define TAVRELLE_WIDE(text) TAVRELLE_WIDE_LITERAL(text)
#define TAVRELLE_WIDE_LITERAL(text) L##text

// Supplied by the program.
LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK RegisterDialogClasses(HINSTANCE instance);
INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Supplied by the framework: ScreenSaverProc passes every message here.
// In full-screen mode it ends the saver on user input by closing the window.
LRESULT CALLBACK DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
