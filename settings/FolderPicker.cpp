#include "settings/FolderPicker.h"

#include <objbase.h>
#include <shlobj.h>

// The picker's own path buffer: SHGetPathFromIDListW writes up to MAX_PATH
// characters, which is where a caller's buffer of FOLDER_TEXT_SIZE also ends.
enum { PICKED_PATH_SIZE = MAX_PATH };

// The picker starts at the desktop; this moves it onto the caller's folder
// before the user sees it.
static int CALLBACK PickerCallback(HWND picker, UINT message, LPARAM, LPARAM data)
{
    if (message == BFFM_INITIALIZED)
        SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

void BrowseForFolder(HWND owner, WCHAR *path, const WCHAR *prompt)
{
    // The picker's shell folders are COM objects of this thread's apartment.
    HRESULT com = CoInitialize(NULL);

    WCHAR start[PICKED_PATH_SIZE] = L"";
    lstrcpynW(start, path, PICKED_PATH_SIZE);
    IMalloc *allocator = NULL;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
        BROWSEINFOW picker;
        ZeroMemory(&picker, sizeof picker);
        picker.hwndOwner = owner;
        picker.lpszTitle = prompt;
        picker.ulFlags = BIF_RETURNONLYFSDIRS;
        picker.lpfn = PickerCallback;
        picker.lParam = (LPARAM)start;

        LPITEMIDLIST chosen = SHBrowseForFolderW(&picker);
        if (chosen) {
            // Written into a buffer of our own first, so that a folder
            // without a file-system path leaves the caller's text whole.
            WCHAR picked[PICKED_PATH_SIZE] = L"";
            if (SHGetPathFromIDListW(chosen, picked))
                lstrcpynW(path, picked, PICKED_PATH_SIZE);
            allocator->Free(chosen);
        }
        allocator->Release();
    }

    if (SUCCEEDED(com))
        CoUninitialize();
}
