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

// A clicked link ends here. The one in place hands the address to the shell's
// default action; tests put their own in place so that no browser or mail
// program starts. SetAddressOpener returns the opener it replaces.
typedef void (*AddressOpener)(HWND owner, const WCHAR *address);
void OpenAddressInShell(HWND owner, const WCHAR *address);
AddressOpener SetAddressOpener(AddressOpener opener);

#endif
