// The system folder picker, opening on a folder that the caller holds.
#ifndef TAVRELLE_FOLDER_PICKER_H
#define TAVRELLE_FOLDER_PICKER_H

#include <windows.h>

// Shows the picker owned by owner and titled prompt, opening on the folder in
// path. A chosen folder is written into path, a buffer of at least
// FOLDER_TEXT_SIZE (261) characters; a cancelled or failed picker, or a
// folder without a file-system path, leaves it alone.
void BrowseForFolder(HWND owner, WCHAR *path, const WCHAR *prompt);

#endif
