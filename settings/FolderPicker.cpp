#include "settings/FolderPicker.h"

#include <objbase.h>
#include <shlobj.h>

// The picker's own path buffer: SHGetPathFromIDListW writes up to MAX_PATH
// characters, which is where a caller's buffer of FOLDER_TEXT_SIZE also ends.
enum { PICKED_PATH_SIZE = MAX_PATH };

namespace {

struct PickerStart {
    const WCHAR *folder;
    bool moved;   // a selection change was reported since the move was asked
};

// The picker starts at the desktop; this moves it onto the caller's folder
// before the user sees it. Wine's picker now and then leaves the first move
// unanswered, its tree not yet filled, and takes the same move asked again;
// so a move that no selection change answered is asked once more.
int CALLBACK PickerCallback(HWND picker, UINT message, LPARAM, LPARAM data)
{
    PickerStart *start = (PickerStart *)data;
    if (message == BFFM_SELCHANGED) {
        start->moved = true;
    } else if (message == BFFM_INITIALIZED) {
        start->moved = false;
        SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, (LPARAM)start->folder);
        if (!start->moved)
            SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, (LPARAM)start->folder);
    }
    return 0;
}

} // namespace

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
        PickerStart pickerStart = { start, false };
        picker.lParam = (LPARAM)&pickerStart;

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
