// The About box (template IDD_ABOUT) and its two link labels. The settings
// dialog runs it modally from its Help button, with GetSaverState()->instance
// already set; the box loads the hand cursor into GetSaverState()->linkCursor.
#ifndef TAVRELLE_ABOUT_BOX_H
#define TAVRELLE_ABOUT_BOX_H

#include <windows.h>

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Installed on both link labels while the box is open; whatever it does not
// paint or point at goes on to the label's own procedure.
LRESULT CALLBACK LinkLabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam);

// For tests: what the box asks of others, so that a clicked link starts no
// browser or mail program. A null member means the real one (openAddress:
// the shell's default action for the address). The setter returns the seams
// it replaces.
struct AboutBoxSeams {
    void (*openAddress)(HWND owner, const WCHAR *address);
};
AboutBoxSeams SetAboutBoxSeams(const AboutBoxSeams &seams);

#endif
