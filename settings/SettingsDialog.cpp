// The settings dialog: the record's settings shown in template IDD_SETTINGS,
// written back by OK. The font chooser and the folder pickers change the
// record at once; every other control is read only when OK is pressed.
#include "settings/SettingsDialog.h"

#include "framework/ScreenSaver.h"
#include "framework/UiLanguage.h"
#include "resources/resource.h"
#include "saver/SaverState.h"
#include "settings/AboutBox.h"
#include "settings/FolderPicker.h"
#include "saver/FontFaces.h"
#include "settings/SettingsStore.h"
#include "platform/Scoped.h"

#include <stdio.h>
#include <wchar.h>

static SettingsDialogSeams seams;

SettingsDialogSeams SetSettingsDialogSeams(const SettingsDialogSeams &replacement)
{
    SettingsDialogSeams previous = seams;
    seams = replacement;
    return previous;
}

static BOOL ChooseDisplayFont(LPCHOOSEFONTW chooser)
{
    return (seams.chooseFont ? seams.chooseFont : ChooseFontW)(chooser);
}

static BOOL SaveDialogSettings(const SaverState *state, SaveBase base)
{
    return (seams.saveSettings ? seams.saveSettings : SaveSettings)(state, base);
}

// "初期化" only shows the defaults; OK saves them into a file of their own that
// replaces the old one, so a Cancel after a reset leaves the user's file as it
// was. Whether a reset is pending belongs to the dialog window: its DWLP_USER,
// which is 0 when the dialog is made.
static BOOL IsResetPending(HWND dialog)
{
    return GetWindowLongPtrA(dialog, DWLP_USER) != 0;
}

static void SetResetPending(HWND dialog, BOOL pending)
{
    SetWindowLongPtrA(dialog, DWLP_USER, pending ? 1 : 0);
}

// The speed list is SCROLL_SPEEDS, slow to fast; its texts are IDS_SPEED_FIRST on.
// A speed it does not offer shows as this one, "やや高速".
enum { SPEED_SHOWN_FOR_OTHERS = 50 };
enum {
    KIND_COUNT = 10,
    EFFECT_COUNT = 2,
    LIST_TEXT_SIZE = 128,
    MESSAGE_SIZE = 512,
    WM_WARN_UNREADABLE = WM_APP + 1   // after the dialog has shown: the file read could not be read
};

// The dropped list as wide as its widest item, so that a label longer than
// the closed box is read whole; never narrower than the box.
static void FitDroppedWidth(HWND combo)
{
    ScopedWindowDC dc(combo);
    ScopedSelect font(dc.Get(), (HGDIOBJ)SendMessageW(combo, WM_GETFONT, 0, 0));
    int widest = 0;
    int count = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        WCHAR text[LIST_TEXT_SIZE];
        if (SendMessageW(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0) >= LIST_TEXT_SIZE)
            continue;
        int length = (int)SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        SIZE extent = { 0, 0 };
        if (length > 0 && GetTextExtentPoint32W(dc.Get(), text, length, &extent) && extent.cx > widest)
            widest = extent.cx;
    }
    // The item's margins and the list's border, and room for a scroll bar.
    int width = widest + 4 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(combo, CB_SETDROPPEDWIDTH, (WPARAM)width, 0);
}

// Items from the string table, in the UI language.
static void AddListItems(HINSTANCE instance, HWND dialog, int id, UINT firstText, int count)
{
    for (int i = 0; i < count; ++i) {
        WCHAR text[LIST_TEXT_SIZE];
        LoadUiString(instance, firstText + (UINT)i, text, LIST_TEXT_SIZE);
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, (LPARAM)text);
    }
    FitDroppedWidth(GetDlgItem(dialog, id));
}

// The caps the list offers, FILE_CAP_STEP to FILE_CAP_COUNT times that.
static void AddCapItems(HWND dialog, int id)
{
    for (int i = 1; i <= FILE_CAP_COUNT; ++i) {
        WCHAR text[LIST_TEXT_SIZE];
        swprintf(text, LIST_TEXT_SIZE, L"%d", i * FILE_CAP_STEP);
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, (LPARAM)text);
    }
}

// A folder of the edit into the record (OK has refused one too long for it).
static void GetFolderText(HWND dialog, int id, WCHAR *folder)
{
    folder[0] = L'\0';
    GetDlgItemTextW(dialog, id, folder, FOLDER_TEXT_SIZE);
    folder[FOLDER_TEXT_SIZE - 1] = L'\0';
}

// An index the list does not have clears the selection, on every system.
static void SelectListItem(HWND dialog, int id, int index)
{
    int count = (int)SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    if (index < 0 || index >= count)
        index = -1;
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, (WPARAM)index, 0);
}

static int SelectedListItem(HWND dialog, int id)
{
    return (int)SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
}

static void SetCheck(HWND dialog, int id, int value)
{
    SendDlgItemMessageA(dialog, id, BM_SETCHECK, value == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
}

static int IsChecked(HWND dialog, int id)
{
    return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

static int SpeedRow(int speed)
{
    for (int i = 0; i < SCROLL_SPEED_COUNT; ++i) {
        if (SCROLL_SPEEDS[i].value == speed)
            return i;
    }
    return -1;
}

static int SpeedIndex(int speed)
{
    int row = SpeedRow(speed);
    return row >= 0 ? row : SpeedRow(SPEED_SHOWN_FOR_OTHERS);
}

// A cap the list does not offer shows as "200".
static int CapIndex(int cap)
{
    if (cap >= FILE_CAP_STEP && cap <= FILE_CAP_COUNT * FILE_CAP_STEP && cap % FILE_CAP_STEP == 0)
        return cap / FILE_CAP_STEP - 1;
    return 1;
}

static void FillControls(SaverState *state, HWND dialog, int fillLists)
{

    SetDlgItemTextW(dialog, IDC_TEXT_FOLDER, state->textFolder);
    SetCheck(dialog, IDC_TEXT_SUBFOLDERS, state->searchSubfolders);
    // The disabled sound controls and the hidden after-image box show what OK
    // will keep for them.
    SetDlgItemTextW(dialog, IDC_SOUND_FOLDER, state->soundFolder);
    SetCheck(dialog, IDC_SOUND_SUBFOLDERS, state->soundSearchSubfolders);
    SetCheck(dialog, IDC_AFTER_IMAGE, state->afterImage);

    if (fillLists == 1) {
        AddListItems(state->instance, dialog, IDC_SPEED, IDS_SPEED_FIRST, SCROLL_SPEED_COUNT);
        AddListItems(state->instance, dialog, IDC_DISPLAY_ORDER, IDS_ORDER_FIRST, ORDER_COUNT);
        AddListItems(state->instance, dialog, IDC_FILE_KIND, IDS_KIND_FIRST, KIND_COUNT);
        AddListItems(state->instance, dialog, IDC_EFFECT, IDS_EFFECT_FIRST, EFFECT_COUNT);
        AddCapItems(dialog, IDC_MAX_FILES);
    }

    SelectListItem(dialog, IDC_SPEED, SpeedIndex(state->scrollSpeed));
    SelectListItem(dialog, IDC_DISPLAY_ORDER, state->displayOrder);
    SelectListItem(dialog, IDC_FILE_KIND, state->fileKind);
    SelectListItem(dialog, IDC_EFFECT, state->effect);
    SelectListItem(dialog, IDC_MAX_FILES, CapIndex(state->maxSearchFiles));
}

void FillSettingsDialog(SaverState *state, HWND dialog, int fillLists)
{
    StartSaverState(state, dialog);
    LoadSettings(state);
    if (IsResetPending(dialog))
        LoadDefaultSettings(state);
    FillControls(state, dialog, fillLists);
}

// The sound fields, the after-image flag and the change time have no live
// control, so the values that were loaded (or reset) are the ones saved.
static void ReadControls(SaverState *state, HWND dialog)
{
    GetFolderText(dialog, IDC_TEXT_FOLDER, state->textFolder);

    int speed = SelectedListItem(dialog, IDC_SPEED);
    if (speed >= 0 && speed < SCROLL_SPEED_COUNT)
        state->scrollSpeed = SCROLL_SPEEDS[speed].value;

    state->displayOrder = SelectedListItem(dialog, IDC_DISPLAY_ORDER);
    state->fileKind = SelectedListItem(dialog, IDC_FILE_KIND);
    state->effect = SelectedListItem(dialog, IDC_EFFECT);

    int cap = SelectedListItem(dialog, IDC_MAX_FILES);
    if (cap >= 0)
        state->maxSearchFiles = FILE_CAP_STEP * (cap + 1);

    state->searchSubfolders = IsChecked(dialog, IDC_TEXT_SUBFOLDERS);
}

// A warning owned by the dialog: a text of the string table, then the path
// of the settings file it is about, if any.
static void ShowFileMessage(HINSTANCE instance, HWND dialog, UINT textId, const WCHAR *path)
{
    WCHAR text[MESSAGE_SIZE + SETTINGS_PATH_SIZE];
    int length = LoadUiString(instance, textId, text, MESSAGE_SIZE);
    if (path) {
        lstrcpynW(text + length, L"\n", 2);
        lstrcpynW(text + length + 1, path, SETTINGS_PATH_SIZE);
    }
    WCHAR title[LIST_TEXT_SIZE];
    LoadUiString(instance, IDS_SETTINGS_TITLE, title, LIST_TEXT_SIZE);
    MessageBoxW(dialog, text, title, MB_OK | MB_ICONWARNING);
}

static void ReportSaveFailure(const SaverState *state, HWND dialog)
{
    WCHAR path[SETTINGS_PATH_SIZE] = L"";
    SettingsFileToSave(path, SETTINGS_PATH_SIZE);
    ShowFileMessage(state->instance, dialog, IDS_SAVE_FAILED, path);
}

static void WarnUnreadable(const SaverState *state, HWND dialog)
{
    // The dialog manager shows a modal dialog only once its queue is empty:
    // the warning would come up over no dialog at all.
    ShowWindow(dialog, SW_SHOW);
    UpdateWindow(dialog);
    WCHAR path[SETTINGS_PATH_SIZE] = L"";
    SettingsFileToRead(path, SETTINGS_PATH_SIZE);
    ShowFileMessage(state->instance, dialog, IDS_UNREADABLE, path);
}

// A typed folder longer than the setting holds is refused rather than cut:
// cut, it would name another folder, or none.
static BOOL RefuseLongFolder(const SaverState *state, HWND dialog)
{
    HWND edit = GetDlgItem(dialog, IDC_TEXT_FOLDER);
    if (GetWindowTextLengthW(edit) < FOLDER_TEXT_SIZE)
        return FALSE;
    ShowFileMessage(state->instance, dialog, IDS_FOLDER_TOO_LONG, NULL);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    return TRUE;
}

static void OnOk(SaverState *state, HWND dialog)
{
    // The dialog shows the defaults in place of a file it could not read:
    // saving them would write over the user's settings. A reset asked for
    // the defaults, and may save them.
    if (state->settingsUnreadable && !IsResetPending(dialog)) {
        ReportSaveFailure(state, dialog);
        return;
    }
    if (RefuseLongFolder(state, dialog))
        return;
    ReadControls(state, dialog);
    // After a reset the new file starts empty: the lines of the old one that
    // the program does not write go too.
    if (!SaveDialogSettings(state, IsResetPending(dialog) ? SaveOntoEmptyFile : SaveOntoCurrentFile)) {
        ReportSaveFailure(state, dialog);
        return;
    }
    EndDialog(dialog, IDOK);
}

static void OnCancel(HWND dialog)
{
    EndDialog(dialog, IDCANCEL);
}

static void OnHelp(const SaverState *state, HWND dialog)
{
    UiDialogBox(state->instance, IDD_ABOUT, dialog, AboutDialogProc, 0);
}

static void OnReset(SaverState *state, HWND dialog)
{
    SetResetPending(dialog, TRUE);
    FillSettingsDialog(state, dialog, 0);
}

// The picker opens on the record's folder and writes the choice straight into
// it; the edit then shows the record again, whatever was typed.
static void OnBrowse(HINSTANCE instance, HWND dialog, WCHAR *folder, int editId, UINT promptId)
{
    WCHAR prompt[MESSAGE_SIZE];
    LoadUiString(instance, promptId, prompt, MESSAGE_SIZE);
    BrowseForFolder(dialog, folder, prompt);
    SetDlgItemTextW(dialog, editId, folder);
}

static void OnChooseFont(SaverState *state)
{
    // Some choosers write their last face and size into logFont even when the
    // user cancels (Wine's does); a cancel must leave font and colour alone.
    // The chooser opens on the face the text is drawn in, at the stored size.
    LOGFONTW font = state->logFont;
    COLORREF colour = state->chooseFont.rgbColors;
    ResolveFace(&state->logFont, UiLanguage(), FaceInstalled);
    if (!ChooseDisplayFont(&state->chooseFont)) {
        state->logFont = font;
        state->chooseFont.rgbColors = colour;
    }
}

static void OnCommand(SaverState *state, HWND dialog, int id)
{
    switch (id) {
    case IDOK:             OnOk(state, dialog); break;
    case IDCANCEL:         OnCancel(dialog); break;
    case IDC_HELP_ABOUT:   OnHelp(state, dialog); break;
    case IDC_RESET:        OnReset(state, dialog); break;
    case IDC_TEXT_BROWSE:  OnBrowse(state->instance, dialog, state->textFolder, IDC_TEXT_FOLDER, IDS_TEXT_FOLDER_PROMPT); break;
    case IDC_SOUND_BROWSE: OnBrowse(state->instance, dialog, state->soundFolder, IDC_SOUND_FOLDER, IDS_SOUND_FOLDER_PROMPT); break;
    case IDC_FONT:         OnChooseFont(state); break;
    }
}

BOOL CALLBACK RegisterDialogClasses(HINSTANCE)
{
    return TRUE;
}

// TRUE for WM_INITDIALOG lets the system put the focus on the first control,
// the order list. Commands are told apart by id alone: a list's notifications
// share its id and fall through the switch.
INT_PTR CALLBACK ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    SaverState *state = GetSaverState();
    switch (message) {
    case WM_INITDIALOG:
        FillSettingsDialog(state, dialog, 1);
        if (state->settingsUnreadable)
            PostMessageW(dialog, WM_WARN_UNREADABLE, 0, 0);
        return TRUE;
    case WM_WARN_UNREADABLE:
        WarnUnreadable(state, dialog);
        return TRUE;
    case WM_COMMAND:
        OnCommand(state, dialog, LOWORD(wParam));
        break;
    }
    return FALSE;
}
