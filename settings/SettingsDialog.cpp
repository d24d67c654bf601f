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
#include "settings/SettingsStore.h"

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

static BOOL SaveDialogSettings(SaveBase base)
{
    return (seams.saveSettings ? seams.saveSettings : SaveSettings)(base);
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

// Speed list: index → stored value, slow to fast; the texts are IDS_SPEED_FIRST on.
static const int SPEED_VALUES[] = { 200, 150, 100, 50, 10 };
enum {
    ORDER_COUNT = 2,
    KIND_COUNT = 10,
    EFFECT_COUNT = 2,
    LIST_TEXT_SIZE = 128,
    MESSAGE_SIZE = 512,
    WM_WARN_UNREADABLE = WM_APP + 1   // after the dialog has shown: the file read could not be read
};
static const char *const CAP_TEXTS[] = { "100", "200", "300", "400", "500",
                                         "600", "700", "800", "900", "1000" };

#define COUNT_OF(array) ((int)(sizeof(array) / sizeof((array)[0])))

// The dropped list as wide as its widest item, so that a label longer than
// the closed box is read whole; never narrower than the box.
static void FitDroppedWidth(HWND combo)
{
    HDC dc = GetDC(combo);
    HGDIOBJ previous = SelectObject(dc, (HGDIOBJ)SendMessageW(combo, WM_GETFONT, 0, 0));
    int widest = 0;
    int count = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < count; ++i) {
        WCHAR text[LIST_TEXT_SIZE];
        if (SendMessageW(combo, CB_GETLBTEXTLEN, (WPARAM)i, 0) >= LIST_TEXT_SIZE)
            continue;
        int length = (int)SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        SIZE extent = { 0, 0 };
        if (length > 0 && GetTextExtentPoint32W(dc, text, length, &extent) && extent.cx > widest)
            widest = extent.cx;
    }
    SelectObject(dc, previous);
    ReleaseDC(combo, dc);
    // The item's margins and the list's border, and room for a scroll bar.
    int width = widest + 4 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(combo, CB_SETDROPPEDWIDTH, (WPARAM)width, 0);
}

// Items from the string table, in the UI language.
static void AddListItems(HWND dialog, int id, UINT firstText, int count)
{
    HINSTANCE instance = GetSaverState()->instance;
    for (int i = 0; i < count; ++i) {
        WCHAR text[LIST_TEXT_SIZE];
        LoadUiString(instance, firstText + (UINT)i, text, LIST_TEXT_SIZE);
        SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, (LPARAM)text);
    }
    FitDroppedWidth(GetDlgItem(dialog, id));
}

static void AddNumberItems(HWND dialog, int id, const char *const *texts, int count)
{
    for (int i = 0; i < count; ++i)
        SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, (LPARAM)texts[i]);
}

// A folder of the edit into the record, cut to the field.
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

// 50 and every value the list does not offer show as "やや高速".
static int SpeedIndex(int speed)
{
    switch (speed) {
    case 200: return 0;
    case 150: return 1;
    case 100: return 2;
    case 10:  return 4;
    default:  return 3;
    }
}

// A cap the list does not offer shows as "200".
static int CapIndex(int cap)
{
    if (cap >= 100 && cap <= 1000 && cap % 100 == 0)
        return cap / 100 - 1;
    return 1;
}

void FillSettingsDialog(HWND dialog, int fillLists)
{
    SaverState *state = GetSaverState();
    StartSaverState(state, dialog);
    LoadSettings();
    if (IsResetPending(dialog))
        LoadDefaultSettings();

    SetDlgItemTextW(dialog, IDC_TEXT_FOLDER, state->textFolder);
    SetCheck(dialog, IDC_TEXT_SUBFOLDERS, state->searchSubfolders);
    // The disabled sound controls and the hidden after-image box show what OK
    // will keep for them.
    SetDlgItemTextW(dialog, IDC_SOUND_FOLDER, state->soundFolder);
    SetCheck(dialog, IDC_SOUND_SUBFOLDERS, state->soundSearchSubfolders);
    SetCheck(dialog, IDC_AFTER_IMAGE, state->afterImage);

    if (fillLists == 1) {
        AddListItems(dialog, IDC_SPEED, IDS_SPEED_FIRST, COUNT_OF(SPEED_VALUES));
        AddListItems(dialog, IDC_DISPLAY_ORDER, IDS_ORDER_FIRST, ORDER_COUNT);
        AddListItems(dialog, IDC_FILE_KIND, IDS_KIND_FIRST, KIND_COUNT);
        AddListItems(dialog, IDC_EFFECT, IDS_EFFECT_FIRST, EFFECT_COUNT);
        AddNumberItems(dialog, IDC_MAX_FILES, CAP_TEXTS, COUNT_OF(CAP_TEXTS));
    }

    SelectListItem(dialog, IDC_SPEED, SpeedIndex(state->scrollSpeed));
    SelectListItem(dialog, IDC_DISPLAY_ORDER, state->displayOrder);
    SelectListItem(dialog, IDC_FILE_KIND, state->fileKind);
    SelectListItem(dialog, IDC_EFFECT, state->effect);
    SelectListItem(dialog, IDC_MAX_FILES, CapIndex(state->maxSearchFiles));
}

// The sound fields, the after-image flag and the change time have no live
// control, so the values that were loaded (or reset) are the ones saved.
static void ReadControls(HWND dialog)
{
    SaverState *state = GetSaverState();
    GetFolderText(dialog, IDC_TEXT_FOLDER, state->textFolder);

    int speed = SelectedListItem(dialog, IDC_SPEED);
    if (speed >= 0 && speed < COUNT_OF(SPEED_VALUES))
        state->scrollSpeed = SPEED_VALUES[speed];

    state->displayOrder = SelectedListItem(dialog, IDC_DISPLAY_ORDER);
    state->fileKind = SelectedListItem(dialog, IDC_FILE_KIND);
    state->effect = SelectedListItem(dialog, IDC_EFFECT);

    int cap = SelectedListItem(dialog, IDC_MAX_FILES);
    if (cap >= 0)
        state->maxSearchFiles = 100 * (cap + 1);

    state->searchSubfolders = IsChecked(dialog, IDC_TEXT_SUBFOLDERS);
}

// A warning owned by the dialog: a text of the string table, then the path
// of the settings file it is about.
static void ShowFileMessage(HWND dialog, UINT textId, const WCHAR *path)
{
    HINSTANCE instance = GetSaverState()->instance;
    WCHAR text[MESSAGE_SIZE + SETTINGS_PATH_SIZE];
    int length = LoadUiString(instance, textId, text, MESSAGE_SIZE);
    lstrcpynW(text + length, L"\n", 2);
    lstrcpynW(text + length + 1, path, SETTINGS_PATH_SIZE);
    WCHAR title[LIST_TEXT_SIZE];
    LoadUiString(instance, IDS_SETTINGS_TITLE, title, LIST_TEXT_SIZE);
    MessageBoxW(dialog, text, title, MB_OK | MB_ICONWARNING);
}

static void ReportSaveFailure(HWND dialog)
{
    WCHAR path[SETTINGS_PATH_SIZE] = L"";
    SettingsFileToSave(path, SETTINGS_PATH_SIZE);
    ShowFileMessage(dialog, IDS_SAVE_FAILED, path);
}

static void WarnUnreadable(HWND dialog)
{
    WCHAR path[SETTINGS_PATH_SIZE] = L"";
    SettingsFileToRead(path, SETTINGS_PATH_SIZE);
    ShowFileMessage(dialog, IDS_UNREADABLE, path);
}

static void OnOk(HWND dialog)
{
    // The dialog shows the defaults in place of a file it could not read:
    // saving them would write over the user's settings. A reset asked for
    // the defaults, and may save them.
    if (GetSaverState()->settingsUnreadable && !IsResetPending(dialog)) {
        ReportSaveFailure(dialog);
        return;
    }
    ReadControls(dialog);
    // After a reset the new file starts empty: the lines of the old one that
    // the program does not write go too.
    if (!SaveDialogSettings(IsResetPending(dialog) ? SaveOntoEmptyFile : SaveOntoCurrentFile)) {
        ReportSaveFailure(dialog);
        return;
    }
    EndDialog(dialog, IDOK);
}

static void OnCancel(HWND dialog)
{
    EndDialog(dialog, IDCANCEL);
}

static void OnHelp(HWND dialog)
{
    UiDialogBox(GetSaverState()->instance, IDD_ABOUT, dialog, AboutDialogProc, 0);
}

static void OnReset(HWND dialog)
{
    SetResetPending(dialog, TRUE);
    FillSettingsDialog(dialog, 0);
}

// The picker opens on the record's folder and writes the choice straight into
// it; the edit then shows the record again, whatever was typed.
static void OnBrowse(HWND dialog, WCHAR *folder, int editId, UINT promptId)
{
    WCHAR prompt[MESSAGE_SIZE];
    LoadUiString(GetSaverState()->instance, promptId, prompt, MESSAGE_SIZE);
    BrowseForFolder(dialog, folder, prompt);
    SetDlgItemTextW(dialog, editId, folder);
}

static void OnChooseFont()
{
    // Some choosers write their last face and size into logFont even when the
    // user cancels (Wine's does); a cancel must leave font and colour alone.
    SaverState *state = GetSaverState();
    LOGFONTW font = state->logFont;
    COLORREF colour = state->chooseFont.rgbColors;
    if (!ChooseDisplayFont(&state->chooseFont)) {
        state->logFont = font;
        state->chooseFont.rgbColors = colour;
    }
}

static void OnCommand(HWND dialog, int id)
{
    SaverState *state = GetSaverState();
    switch (id) {
    case IDOK:             OnOk(dialog); break;
    case IDCANCEL:         OnCancel(dialog); break;
    case IDC_HELP_ABOUT:   OnHelp(dialog); break;
    case IDC_RESET:        OnReset(dialog); break;
    case IDC_TEXT_BROWSE:  OnBrowse(dialog, state->textFolder, IDC_TEXT_FOLDER, IDS_TEXT_FOLDER_PROMPT); break;
    case IDC_SOUND_BROWSE: OnBrowse(dialog, state->soundFolder, IDC_SOUND_FOLDER, IDS_SOUND_FOLDER_PROMPT); break;
    case IDC_FONT:         OnChooseFont(); break;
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
    switch (message) {
    case WM_INITDIALOG:
        FillSettingsDialog(dialog, 1);
        if (GetSaverState()->settingsUnreadable)
            PostMessageW(dialog, WM_WARN_UNREADABLE, 0, 0);
        return TRUE;
    case WM_WARN_UNREADABLE:
        WarnUnreadable(dialog);
        return TRUE;
    case WM_COMMAND:
        OnCommand(dialog, LOWORD(wParam));
        break;
    }
    return FALSE;
}
