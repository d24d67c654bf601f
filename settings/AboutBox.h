// The About box (template IDD_ABOUT) and its two link labels.
#ifndef TAVRELLE_ABOUT_BOX_H
#define TAVRELLE_ABOUT_BOX_H

#include <windows.h>

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK LinkLabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam);

#endif
