// The settings dialog, driven as the framework shows it: modal, from the real
// template, over a settings file in a folder of the test's own.
#include "framework/ScreenSaver.h"
#include "framework/UiLanguage.h"
#include "resources/resource.h"
#include "saver/Display.h"
#include "saver/SaverWindow.h"
#include "settings/FolderPicker.h"
#include "saver/FontFaces.h"
#include "settings/SettingsDialog.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPath.h"
#include "settings/SettingsStore.h"
#include "support/DialogTemplate.h"
#include "support/TestSupport.h"
#include "BuildSettings.h"

#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- Driving modal windows from inside their own message loops ----------

// A thread timer fires in whatever modal loop runs on this thread, so the
// steps of a test run inside the dialog's loop, and the steps inside a
// chooser's, picker's or box's loop while that one is up.
struct Watch {
    std::function<HWND()> find;
    std::function<void(HWND)> action;
    UINT_PTR timer;
    int ticks;
    bool seen;
    std::function<HWND()> stuck;   // what to close when find never answers
    int giveUp;                    // ticks
    bool failOnGiveUp;
};
std::vector<Watch *> watches;

// Generous: the first folder picker of a fresh Wine prefix, with other tests
// running beside it, has been seen to take more than 15 seconds to fill.
enum { WATCH_PERIOD = 20, WATCH_GIVE_UP = 3000 };   // 60 seconds

struct FindData {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwnedPopup(HWND window, LPARAM data)
{
    FindData *find = (FindData *)data;
    if (window != find->owner && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == find->owner) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible top-level window of this thread owned by owner (NULL: unowned).
HWND OwnedPopup(HWND owner)
{
    FindData find = { owner, NULL };
    EnumThreadWindows(GetCurrentThreadId(), FindOwnedPopup, (LPARAM)&find);
    return find.found;
}

BOOL CALLBACK FindSettingsDialog(HWND window, LPARAM data)
{
    if (IsWindowVisible(window) && GetDlgItem(window, IDC_FILE_KIND) &&
        GetDlgItem(window, IDC_RESET)) {
        *(HWND *)data = window;
        return FALSE;
    }
    return TRUE;
}

HWND SettingsDialog()
{
    HWND found = NULL;
    EnumThreadWindows(GetCurrentThreadId(), FindSettingsDialog, (LPARAM)&found);
    return found;
}

void CALLBACK WatchTick(HWND, UINT, UINT_PTR timer, DWORD)
{
    for (Watch *watch : watches) {
        if (watch->timer != timer)
            continue;
        HWND window = watch->find();
        if (!window && ++watch->ticks < watch->giveUp)
            return;
        KillTimer(NULL, timer);
        watch->timer = 0;
        if (!window) {
            // Whatever came up never settled: close it rather than hang.
            if (watch->failOnGiveUp)
                ADD_FAILURE() << "the awaited window did not come up or settle";
            HWND stuck = watch->stuck ? watch->stuck() : NULL;
            if (stuck) {
                PostMessageA(stuck, WM_COMMAND, IDCANCEL, 0);
                PostMessageA(stuck, WM_CLOSE, 0, 0);
            }
            return;
        }
        watch->seen = true;
        watch->action(window);
        return;
    }
}

// Runs start, during which a modal window owned by owner is expected; action
// gets that window, once ready says it has settled, and must close it.
// Returns whether it appeared.
bool WhileModal(HWND owner, const std::function<void()> &start,
                const std::function<void(HWND)> &action,
                const std::function<bool(HWND)> &ready = [](HWND) { return true; },
                int giveUp = WATCH_GIVE_UP, bool failOnGiveUp = true)
{
    Watch watch = { [owner, &ready]() -> HWND {
        HWND popup = OwnedPopup(owner);
        return popup && ready(popup) ? popup : NULL;
    }, action, 0, 0, false, [owner] { return OwnedPopup(owner); }, giveUp, failOnGiveUp };
    watch.timer = SetTimer(NULL, 0, WATCH_PERIOD, WatchTick);
    watches.push_back(&watch);
    start();
    if (watch.timer)
        KillTimer(NULL, watch.timer);
    watches.pop_back();
    return watch.seen;
}

// A folder picker's tree.
HWND PickerTree(HWND picker)
{
    for (HWND child = GetWindow(picker, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, WC_TREEVIEWA) == 0)
            return child;
    }
    return NULL;
}

// A folder picker has settled once its tree shows a selection.
bool PickerReady(HWND picker)
{
    HWND tree = PickerTree(picker);
    return tree && SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0) != 0;
}

std::wstring ItemText(HWND tree, HTREEITEM handle)
{
    WCHAR text[MAX_PATH] = L"";
    TVITEMW item = {};
    item.mask = TVIF_TEXT;
    item.hItem = handle;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    if (handle)
        SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&item);
    return text;
}

// Moves a folder picker from its folder onto a sibling folder of it, as a
// user's click in the tree would. (Now and then Wine's picker leaves a
// BFFM_SETSELECTION of such a folder unanswered.) Returns whether the tree
// shows it selected.
bool SelectSiblingInPicker(HWND picker, const std::string &folder)
{
    const std::wstring name = Widen(folder.substr(folder.find_last_of('\\') + 1));
    HWND tree = PickerTree(picker);
    if (!tree)
        return false;
    HTREEITEM caret = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    HTREEITEM parent = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_PARENT, (LPARAM)caret);
    for (HTREEITEM item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)parent); item;
         item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
        if (lstrcmpiW(ItemText(tree, item).c_str(), name.c_str()) == 0)
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
    }
    caret = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    return lstrcmpiW(ItemText(tree, caret).c_str(), name.c_str()) == 0;
}

// WhileModal for a folder picker. Wine's picker has been seen never to show
// its selection while the next picker opened did (before the picker asked
// an unanswered move again); a picker that has not settled in 20 s is
// cancelled and opened again, up to three times; start must open one each time.
bool WhileModalPicker(HWND owner, const std::function<void()> &start, const std::function<void(HWND)> &action)
{
    const int tries = 3, giveUp = 1000;   // 20 seconds each
    for (int i = 0; i + 1 < tries; ++i)
        if (WhileModal(owner, start, action, PickerReady, giveUp, false))
            return true;
    return WhileModal(owner, start, action, PickerReady, giveUp, true);
}

void CALLBACK EndForgottenDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(NULL, timer);
    HWND dialog = SettingsDialog();
    if (dialog) {
        ADD_FAILURE() << "the dialog did not end";
        EndDialog(dialog, -2);
    }
}

// Shows the settings dialog as the framework does and runs script once it is
// up. The script ends the dialog, or with endsLater posts what ends it in the
// dialog's own loop; a dialog left open is a failure.
INT_PTR RunSettingsDialog(const std::function<void(HWND)> &script, bool endsLater = false)
{
    UINT_PTR fallback = 0;
    Watch watch = { SettingsDialog, [&script, &fallback, endsLater](HWND dialog) {
        script(dialog);
        if (endsLater) {
            fallback = SetTimer(NULL, 0, 3000, EndForgottenDialog);
        } else if (IsWindowVisible(dialog)) {
            ADD_FAILURE() << "the steps left the dialog open";
            EndDialog(dialog, -2);
        }
    }, 0, 0, false, NULL, WATCH_GIVE_UP, true };
    watch.timer = SetTimer(NULL, 0, WATCH_PERIOD, WatchTick);
    watches.push_back(&watch);
    INT_PTR result = UiDialogBox(GetModuleHandleA(NULL), IDD_SETTINGS, NULL, ScreenSaverConfigureDialog, 0);
    if (watch.timer)
        KillTimer(NULL, watch.timer);
    if (fallback)
        KillTimer(NULL, fallback);
    watches.pop_back();
    EXPECT_TRUE(watch.seen) << "the dialog never showed";
    return result;
}

void Command(HWND dialog, int id)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

void CloseWith(HWND window, int id)
{
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(window, id));
}

int Selection(HWND dialog, int id)
{
    return (int)SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
}

void Select(HWND dialog, int id, int index)
{
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, (WPARAM)index, 0);
}

int Checked(HWND dialog, int id)
{
    return (int)SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0);
}

// Texts are read with the wide functions and given as code page 932, as the
// tests' literals are, whatever the system's code page.
std::string Text(HWND window)
{
    WCHAR text[1024] = L"";
    GetWindowTextW(window, text, 1024);
    return Narrow(text);
}

std::string ItemText(HWND dialog, int id, int index)
{
    WCHAR text[256] = L"";
    if (SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, (WPARAM)index, 0) < 256)
        SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, (WPARAM)index, (LPARAM)text);
    return Narrow(text);
}

// The Japanese text where the user's language is Japanese, else the string
// table's English one.
std::string InUsersLanguage(const char *japanese, UINT id)
{
    if (UiLanguage() == MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT))
        return japanese;
    WCHAR text[512] = L"";
    LoadUiString(GetModuleHandleW(NULL), id, text, 512);
    return Narrow(text);
}

// Every text a window and its children show, one per line.
std::string AllTexts(HWND window)
{
    std::string texts = Text(window);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts += "\n" + Text(child);
    return texts;
}

// What the user sees in every control: texts, checks, selections, items.
std::string ControlsSnapshot(HWND dialog)
{
    std::string snapshot;
    char line[64];
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        snprintf(line, sizeof line, "%d:", GetDlgCtrlID(child));
        snapshot += line + Text(child);
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "ComboBox") == 0) {
            int count = (int)SendMessageA(child, CB_GETCOUNT, 0, 0);
            snprintf(line, sizeof line, " sel %d of %d", (int)SendMessageA(child, CB_GETCURSEL, 0, 0), count);
            snapshot += line;
        } else if (lstrcmpiA(className, "Button") == 0) {
            snprintf(line, sizeof line, " check %d", (int)SendMessageA(child, BM_GETCHECK, 0, 0));
            snapshot += line;
        }
        snapshot += "\n";
    }
    return snapshot;
}

// ---- The settings file in a home of the test's own ------------------------

// A value of the file at path, read as the store reads it: the same on every
// system, whatever its code page; "(missing)" when it has none.
std::string StoredValue(const std::string &path, const char *section, const char *key)
{
    SettingsText file = {};
    WCHAR value[300] = L"";
    BOOL found = ReadSettingsText(Widen(path).c_str(), &file) == SETTINGS_READ &&
                 FindSettingsValue(&file, Widen(section).c_str(), Widen(key).c_str(), value, 300);
    FreeSettingsText(&file);
    return found ? Narrow(value) : "(missing)";
}

// A key the settings file must hold: its section, its name and its value as
// the file has it.
struct StoredKey {
    const char *section, *key, *value;
};

// Each key of the file at path; a failure names the row.
void ExpectStoredKeys(const std::string &path, const std::vector<StoredKey> &keys)
{
    for (size_t row = 0; row < keys.size(); ++row)
        EXPECT_EQ(keys[row].value, StoredValue(path, keys[row].section, keys[row].key))
            << "row " << row << ": [" << keys[row].section << "] " << keys[row].key;
}

// The built-in face as the file stores it: "ＭＳ ゴシック" under a Japanese
// UI, "Consolas" under any other.
const char *DefaultFaceBytes()
{
    return JapaneseUi() ? "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E" : "Consolas";
}

class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modulePath = home / "Tavrelle.scr";
        appData = home / "AppData";   // no per-user file: the file beside the module is used
        iniPath = home / "Tavrelle.ini";
        wideModulePath = Widen(modulePath);
        wideAppData = Widen(appData);
        previousPathSeams = SetSettingsPathSeams({ wideModulePath.c_str(), wideAppData.c_str(), NULL });
        previousDialogSeams = SetSettingsDialogSeams({ NULL, NULL });
    }
    void TearDown() override
    {
        SetSettingsPathSeams(previousPathSeams);
        SetSettingsDialogSeams(previousDialogSeams);
    }

    // What the file holds, read as the store reads it: the same on every
    // system, whatever its code page.
    int Stored(const char *section, const char *key)
    {
        std::string text = StoredText(section, key);
        return text == "(missing)" ? -12345 : atoi(text.c_str());
    }
    std::string StoredText(const char *section, const char *key) { return StoredValue(iniPath, section, key); }

    TempFolder home;
    std::string modulePath, appData, iniPath;
    std::wstring wideModulePath, wideAppData;   // held by the path's seams until TearDown
    SettingsPathSeams previousPathSeams;
    SettingsDialogSeams previousDialogSeams;
};

// A file with a value of every kind away from its default, and lines of
// others that a save keeps.
const char USER_FILE[] =
    "; written by hand\r\n"
    "[SYSTEM]\r\n"
    "TEXT_FOLDER=C:\\texts\r\n"
    "SCROLL_SPEED=150\r\n"
    "POSE_SECOND=9\r\n"
    "DISPLAY_ORDER=0\r\n"
    "DISPLAY_FILE_KIND=2\r\n"
    "MAX_SEARCH_FILE_NUM=700\r\n"
    "TEXT_SEARCH_LOWER_FOLDER=1\r\n"
    "AFTER_IMAGE=1\r\n"
    "EFFECT=0\r\n"
    "SOUND_MEDIA=3\r\n"
    "SOUND_ORDER=2\r\n"
    "CHANGE_TIME=30\r\n"
    "SOUND_FOLDER=C:\\music\r\n"
    "SOUND_SEARCH_LOWER_FOLDER=1\r\n"
    "TAB_LEN=8\r\n"
    "OTHER_KEY=kept\r\n"
    "[FONT]\r\n"
    "LF_FACENAME=Courier New\r\n"
    "LF_HEIGHT=-20\r\n"
    "LF_WEIGHT=700\r\n"
    "LF_RGBCOLORS=255\r\n"
    "VERTICAL_MARGIN=3\r\n";

// ---- The template ----------------------------------------------------------

INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

enum Kind { DropDownList, Edit, PushButton, DefaultButton, CheckBox, Label, GroupBox, Icon, Frame };
enum State { Shown = 0, Disabled = 1, HiddenDisabled = 2 };

struct TemplateControl {
    int id;
    Kind kind;
    const char *text;   // NULL: not compared
    int x, y, w, h;
    State state;
};

const TemplateControl TEMPLATE_CONTROLS[] = {
    /*  1 */ { IDC_DISPLAY_ORDER, DropDownList, "", 10, 74, 55, 65, Shown },
    /*  2 */ { IDC_FILE_KIND, DropDownList, "", 71, 74, 133, 65, Shown },
    /*  3 */ { IDC_EFFECT, DropDownList, "", 210, 74, 56, 65, Shown },
    /*  4 */ { IDC_SPEED, DropDownList, "", 11, 108, 55, 65, Shown },
    /*  5 */ { IDC_MAX_FILES, DropDownList, "", 72, 110, 56, 65, Shown },
    /*  6 */ { IDC_FONT, PushButton, "フォント設定", 133, 107, 56, 17, Shown },
    /*  7 */ { IDC_TEXT_FOLDER, Edit, "", 46, 147, 179, 15, Shown },
    /*  8 */ { IDC_TEXT_BROWSE, PushButton, "検索", 230, 145, 31, 17, Shown },
    /*  9 */ { IDC_TEXT_SUBFOLDERS, CheckBox, "下位フォルダを検索する", 46, 169, 89, 9, Shown },
    /* 10 */ { IDC_AFTER_IMAGE, CheckBox, "残像", 143, 169, 33, 9, HiddenDisabled },
    /* 11 */ { IDC_SOUND_FOLDER, Edit, "", 47, 196, 178, 15, Disabled },
    /* 12 */ { IDC_SOUND_BROWSE, PushButton, "検索", 229, 195, 32, 16, Disabled },
    /* 13 */ { IDC_SOUND_SUBFOLDERS, CheckBox, "下位フォルダを検索する", 47, 216, 89, 9, Disabled },
    /* 14 */ { IDC_SOUND_MEDIA, DropDownList, "", 47, 229, 77, 65, Disabled },
    /* 15 */ { IDC_SOUND_ORDER, DropDownList, "", 170, 229, 55, 65, Disabled },
    /* 16 */ { IDOK, DefaultButton, "OK", 282, 12, 36, 15, Shown },
    /* 17 */ { IDCANCEL, PushButton, "\xB7\xAC\xDD\xBE\xD9", 282, 32, 36, 15, Shown },   // "ｷｬﾝｾﾙ"
    /* 18 */ { IDC_RESET, PushButton, "初期化", 282, 52, 36, 15, Shown },
    /* 19 */ { IDC_HELP_ABOUT, PushButton, "ヘルプ", 282, 73, 36, 15, Shown },
    /* 20 */ { -1, Label, "描画速度", 12, 96, 47, 9, Shown },
    /* 21 */ { -1, Label, "文書", 17, 149, 25, 11, Shown },
    /* 22 */ { -1, GroupBox, "", 7, 7, 271, 247, Shown },
    /* 23 */ { -1, Icon, NULL, 15, 27, 20, 20, Shown },
    /* 24 */ { -1, Label, "\x95\x5C\x8E\xA6\x8F\x87\x94\xD4", 11, 61, 32, 9, Shown },   // "表示順番"
    /* 25 */ { -1, Label, TAVRELLE_RIGHTS_NOTICE, 45, 42, 116, 11, Shown },
    /* 26 */ { -1, Label, TAVRELLE_VERSION_LABEL, 45, 27, 83, 11, Shown },
    /* 27 */ { -1, Label, "ファイル形式", 72, 62, 43, 9, Shown },
    /* 28 */ { -1, Frame, "", 17, 186, 233, 1, Shown },
    /* 29 */ { -1, Label, "エフェクト", 211, 60, 47, 9, Shown },
    /* 30 */ { -1, Label, "サウンド", 16, 199, 29, 9, Disabled },
    /* 31 */ { -1, GroupBox, "フォルダ設定", 11, 129, 255, 118, Shown },
    /* 32 */ { -1, Label, "メディア", 15, 231, 29, 9, Disabled },
    /* 33 */ { -1, Label, "再生順番", 137, 232, 29, 9, Disabled },
    /* 34 */ { -1, Label, "検索ファイル数", 72, 98, 57, 9, Shown },
};
const int TEMPLATE_CONTROL_COUNT = sizeof TEMPLATE_CONTROLS / sizeof TEMPLATE_CONTROLS[0];

const char *ClassOf(Kind kind)
{
    switch (kind) {
    case DropDownList: return "ComboBox";
    case Edit: return "Edit";
    case Label: case Icon: case Frame: return "Static";
    default: return "Button";
    }
}

// The kind as the template's style word tells it, or that word when it does not fit.
std::string KindMismatch(Kind kind, DWORD style)
{
    bool fits = false;
    switch (kind) {
    case DropDownList:
        fits = (style & 3) == CBS_DROPDOWNLIST && (style & WS_VSCROLL) && !(style & CBS_SORT);
        break;
    case Edit:
        fits = (style & ES_AUTOHSCROLL) && (style & WS_BORDER) && !(style & ES_MULTILINE);
        break;
    case PushButton: fits = (style & BS_TYPEMASK) == BS_PUSHBUTTON; break;
    case DefaultButton: fits = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON; break;
    case CheckBox: fits = (style & BS_TYPEMASK) == BS_AUTOCHECKBOX; break;
    case GroupBox: fits = (style & BS_TYPEMASK) == BS_GROUPBOX; break;
    case Label: fits = (style & SS_TYPEMASK) == SS_LEFT && (style & WS_GROUP); break;
    case Icon: fits = (style & SS_TYPEMASK) == SS_ICON; break;
    case Frame: fits = (style & SS_TYPEMASK) == SS_BLACKFRAME; break;
    }
    if (fits)
        return "";
    char text[32];
    snprintf(text, sizeof text, "style %08lX", (unsigned long)style);
    return text;
}

// The dialog manager converts position and size each on its own, so a right
// edge is the converted x plus the converted width.
RECT DialogUnits(HWND dialog, int x, int y, int w, int h)
{
    RECT position = { x, y, w, h };
    MapDialogRect(dialog, &position);
    RECT rect = { position.left, position.top, position.left + position.right,
                  position.top + position.bottom };
    return rect;
}

RECT RectInDialog(HWND dialog, HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(NULL, dialog, (POINT *)&rect, 2);
    return rect;
}

TEST(SettingsDialogTemplate, DialogIsTheJapaneseCentredModalPopup)
{
    HMODULE module = GetModuleHandleA(NULL);
    EXPECT_TRUE(FindResourceExA(module, MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(IDD_SETTINGS),
                                MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)) != NULL);

    HWND dialog = CreateDialogIndirectParamW(module, DialogResource(IDD_SETTINGS, JAPANESE_RESOURCES), NULL, InertDialogProc, 0);
    ASSERT_TRUE(dialog != NULL);
    EXPECT_EQ("Tavrelle\x82\xCC\x90\xDD\x92\xE8", Text(dialog));   // "Tavrelleの設定"

    DWORD style = (DWORD)GetWindowLongA(dialog, GWL_STYLE);
    DWORD wanted = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    EXPECT_EQ(wanted, style & wanted);
    EXPECT_EQ(0u, style & (WS_CHILD | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    RECT client, size = DialogUnits(dialog, 0, 0, 323, 261);
    GetClientRect(dialog, &client);
    EXPECT_EQ(size.right, client.right);
    EXPECT_EQ(size.bottom, client.bottom);

    // Centred on the work area.
    RECT frame, work;
    GetWindowRect(dialog, &frame);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((work.left + work.right) / 2, (frame.left + frame.right) / 2, 1);
    EXPECT_NEAR((work.top + work.bottom) / 2, (frame.top + frame.bottom) / 2, 1);

    // 9-point "ＭＳ Ｐゴシック".
    LOGFONTW font;
    ZeroMemory(&font, sizeof font);
    GetObjectW((HFONT)SendMessageW(dialog, WM_GETFONT, 0, 0), sizeof font, &font);
    EXPECT_EQ("\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", Narrow(font.lfFaceName));
    HDC screen = GetDC(NULL);
    int pointHeight = MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(NULL, screen);
    EXPECT_EQ(pointHeight, abs(font.lfHeight));
    DestroyWindow(dialog);
}

TEST(SettingsDialogTemplate, ControlsInTemplateOrderAsTheTableHasThem)
{
    // Controls change some of their own style bits once made (a list without
    // items drops its scroll bar), so styles and the dropped height of the
    // lists are read from the template.
    std::vector<TemplateItem> items = ReadDialogTemplate(IDD_SETTINGS).controls;
    ASSERT_EQ(TEMPLATE_CONTROL_COUNT, (int)items.size());
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleA(NULL), DialogResource(IDD_SETTINGS, JAPANESE_RESOURCES), NULL,
                                     InertDialogProc, 0);
    ASSERT_TRUE(dialog != NULL);
    HWND child = GetWindow(dialog, GW_CHILD);
    for (int row = 0; row < TEMPLATE_CONTROL_COUNT; ++row, child = GetWindow(child, GW_HWNDNEXT)) {
        const TemplateControl &want = TEMPLATE_CONTROLS[row];
        const TemplateItem &item = items[row];
        SCOPED_TRACE(testing::Message() << "row " << row + 1);
        ASSERT_TRUE(child != NULL) << "fewer windows than the table";

        // As written: id, place and size in dialog units, kind and state.
        EXPECT_EQ(want.id, (int)item.id);
        EXPECT_EQ(want.x, item.x);
        EXPECT_EQ(want.y, item.y);
        EXPECT_EQ(want.w, item.cx);
        EXPECT_EQ(want.h, item.cy);
        EXPECT_EQ("", KindMismatch(want.kind, item.style));
        bool takesTab = want.kind == DropDownList || want.kind == Edit || want.kind == PushButton ||
                        want.kind == DefaultButton || want.kind == CheckBox;
        EXPECT_EQ(takesTab, (item.style & WS_TABSTOP) != 0);

        // As made: the window of that id, class, text, state and place.
        EXPECT_EQ(want.id, (int)(short)GetDlgCtrlID(child));
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        EXPECT_EQ(0, lstrcmpiA(ClassOf(want.kind), className)) << className;
        DWORD style = (DWORD)GetWindowLongA(child, GWL_STYLE);
        EXPECT_EQ(want.state == HiddenDisabled, (style & WS_VISIBLE) == 0);
        EXPECT_EQ(want.state != Shown, (style & WS_DISABLED) != 0);
        if (want.text)
            EXPECT_EQ(want.text, Text(child));
        if (want.kind == Icon)
            EXPECT_TRUE(SendMessageA(child, STM_GETICON, 0, 0) != 0);

        RECT expected = DialogUnits(dialog, want.x, want.y, want.w, want.h);
        RECT actual = RectInDialog(dialog, child);
        EXPECT_EQ(expected.left, actual.left);
        EXPECT_EQ(expected.top, actual.top);
        if (want.kind == Icon)
            continue;   // an icon control takes the icon's own size
        EXPECT_EQ(expected.right, actual.right);
        if (want.kind != DropDownList)   // its height is the dropped one
            EXPECT_EQ(expected.bottom, actual.bottom);
    }
    EXPECT_TRUE(child == NULL) << "more windows than the table";
    DestroyWindow(dialog);
}

TEST(SettingsDialogTemplate, TabGoesThroughTheLiveControlsInTemplateOrder)
{
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleA(NULL), DialogResource(IDD_SETTINGS, JAPANESE_RESOURCES), NULL,
                                     InertDialogProc, 0);
    ASSERT_TRUE(dialog != NULL);
    const int order[] = { IDC_DISPLAY_ORDER, IDC_FILE_KIND, IDC_EFFECT, IDC_SPEED, IDC_MAX_FILES,
                          IDC_FONT, IDC_TEXT_FOLDER, IDC_TEXT_BROWSE, IDC_TEXT_SUBFOLDERS,
                          IDOK, IDCANCEL, IDC_RESET, IDC_HELP_ABOUT, IDC_DISPLAY_ORDER };
    for (size_t i = 0; i + 1 < sizeof order / sizeof order[0]; ++i) {
        HWND next = GetNextDlgTabItem(dialog, GetDlgItem(dialog, order[i]), FALSE);
        EXPECT_EQ(order[i + 1], GetDlgCtrlID(next)) << "after row " << i;
    }
    DestroyWindow(dialog);
}

// ---- Filling the dialog ------------------------------------------------------

TEST_F(SettingsDialogTest, ListsGetTheirItemsInOrderAndTheDefaultsWithoutAFile)
{
    struct List {
        int id;
        std::vector<std::string> items;
    };
    const List lists[] = {
        /* 0 */ { IDC_SPEED, { "低速", "やや低速", "普通", "やや高速", "高速" } },
        /* 1 */ { IDC_DISPLAY_ORDER, { "名前順", "ランダム" } },
        /* 2 */ { IDC_FILE_KIND, { "テキスト(*.txt)", "HTML関連 (*.html;*.htm;*.css;*.jsp;*.js;*.asp)",
                                   "C言語関連(*.c;*.cpp;*.h)", "Java言語関連(*.java;*.h)",
                                   "VB関連(*.bas;*.frm)", "Delphi(*.pas)",
                                   "アッセンブラ関連(*.asm;*.inc)", "すべてのファイル(*.*)",
                                   "ソースコード(*.cpp;*.py;*.js;*.go ほか)",
                                   "すべてのテキストファイル(*)" } },
        /* 3 */ { IDC_EFFECT, { "スタッフロール", "色分け" } },
        /* 4 */ { IDC_MAX_FILES, { "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000" } },
        /* 5 */ { IDC_SOUND_MEDIA, {} },
        /* 6 */ { IDC_SOUND_ORDER, {} },
    };
    // Where the user's language is not Japanese, each list holds as many
    // entries, the English ones of the string table, read back as they are.
    const UINT firstEnglish[] = { IDS_SPEED_FIRST, IDS_ORDER_FIRST, IDS_KIND_FIRST, IDS_EFFECT_FIRST, 0, 0, 0 };
    const bool japanese = UiLanguage() == MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        for (size_t row = 0; row < sizeof lists / sizeof lists[0]; ++row) {
            const List &list = lists[row];
            ASSERT_EQ((int)list.items.size(), (int)SendDlgItemMessageW(dialog, list.id, CB_GETCOUNT, 0, 0))
                << "row " << row;
            for (size_t i = 0; i < list.items.size(); ++i) {
                if (japanese || !firstEnglish[row]) {
                    EXPECT_EQ(list.items[i], ItemText(dialog, list.id, (int)i)) << "row " << row << " item " << i;
                    continue;
                }
                WCHAR expected[256] = L"", shown[256] = L"";
                LoadUiString(GetModuleHandleW(NULL), firstEnglish[row] + (UINT)i, expected, 256);
                SendDlgItemMessageW(dialog, list.id, CB_GETLBTEXT, (WPARAM)i, (LPARAM)shown);
                EXPECT_TRUE(expected[0] && wcscmp(expected, shown) == 0) << "row " << row << " item " << i;
                for (const WCHAR *c = shown; *c; ++c)
                    EXPECT_TRUE(*c >= 0x20 && *c < 0x7F) << "row " << row << " item " << i;
            }
            // The dropped list shows every item whole, however narrow the closed box.
            HWND combo = GetDlgItem(dialog, list.id);
            HDC dc = GetDC(combo);
            HGDIOBJ previous = SelectObject(dc, (HGDIOBJ)SendMessageW(combo, WM_GETFONT, 0, 0));
            const int dropped = (int)SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0);
            for (size_t i = 0; i < list.items.size(); ++i) {
                WCHAR shown[256] = L"";
                int length = (int)SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)shown);
                SIZE extent = { 0, 0 };
                GetTextExtentPoint32W(dc, shown, length, &extent);
                EXPECT_GT(dropped, extent.cx) << "row " << row << " item " << i;
            }
            SelectObject(dc, previous);
            ReleaseDC(combo, dc);
        }
        if (japanese)
            EXPECT_EQ("\x82\xE2\x82\xE2\x8D\x82\x91\xAC", ItemText(dialog, IDC_SPEED, 3));   // "やや高速"

        // No file: speed 100, random order, all files, the staff roll, cap 200.
        EXPECT_EQ(2, Selection(dialog, IDC_SPEED));
        EXPECT_EQ(1, Selection(dialog, IDC_DISPLAY_ORDER));
        EXPECT_EQ(7, Selection(dialog, IDC_FILE_KIND));
        EXPECT_EQ(0, Selection(dialog, IDC_EFFECT));
        EXPECT_EQ(1, Selection(dialog, IDC_MAX_FILES));
        EXPECT_EQ("", Text(GetDlgItem(dialog, IDC_TEXT_FOLDER)));
        EXPECT_EQ(BST_UNCHECKED, Checked(dialog, IDC_TEXT_SUBFOLDERS));
        EXPECT_EQ(dialog, GetSaverState()->window);
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(iniPath.c_str())) << "Cancel wrote a file";
}

// The title and every label in the user's language, read back with the wide
// functions: on a system that is not Japanese, plain English (a text handed
// to an A function in code page 932 shows there as question marks or
// accented letters).
TEST_F(SettingsDialogTest, EveryTextIsInTheUsersLanguage)
{
    const bool japanese = UiLanguage() == MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        WCHAR title[64] = L"";
        GetWindowTextW(dialog, title, 64);
        EXPECT_STREQ(japanese ? L"Tavrelle\u306E\u8A2D\u5B9A" : L"Tavrelle Settings", title);
        int texts = 0;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            WCHAR text[256] = L"", className[32] = L"";
            GetWindowTextW(child, text, 256);
            GetClassNameW(child, className, 32);
            if (lstrcmpiW(className, L"Edit") == 0 || !text[0] || text[0] == 0xFFFF)   // 0xFFFF: an icon's ordinal
                continue;
            ++texts;
            bool wide = false;
            for (const WCHAR *c = text; *c; ++c) {
                wide = wide || *c >= 0x80;
                if (!japanese)
                    EXPECT_TRUE(*c >= 0x20 && *c < 0x7F && *c != L'?') << "control " << GetDlgCtrlID(child) << ": "
                                                                        << Narrow(text) << " U+" << std::hex << (int)*c;
            }
            if (japanese && GetDlgCtrlID(child) == IDC_TEXT_SUBFOLDERS)
                EXPECT_TRUE(wide) << "the check box is not in Japanese";
        }
        EXPECT_GT(texts, 10);
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
}

TEST_F(SettingsDialogTest, StoredValuesShowByTheSelectionRulesAndOkSavesWhatIsShown)
{
    // Rows of one file share a dialog: a file holds each key once.
    struct Row {
        int file;
        const char *key;
        const char *value;
        int control;
        int shown;    // selection, or check state of a box
        int saved;
    };
    const Row rows[] = {
        /*  0 */ { 0, "SCROLL_SPEED", "75", IDC_SPEED, 3, 50 },
        /*  1 */ { 0, "MAX_SEARCH_FILE_NUM", "250", IDC_MAX_FILES, 1, 200 },
        /*  2 */ { 0, "DISPLAY_FILE_KIND", "10", IDC_FILE_KIND, -1, -1 },
        /*  3 */ { 0, "DISPLAY_ORDER", "2", IDC_DISPLAY_ORDER, -1, -1 },
        /*  4 */ { 0, "EFFECT", "2", IDC_EFFECT, -1, -1 },
        /*  5 */ { 0, "TEXT_SEARCH_LOWER_FOLDER", "2", IDC_TEXT_SUBFOLDERS, BST_UNCHECKED, 0 },
        /*  6 */ { 1, "SCROLL_SPEED", "200", IDC_SPEED, 0, 200 },
        /*  7 */ { 1, "MAX_SEARCH_FILE_NUM", "1000", IDC_MAX_FILES, 9, 1000 },
        /*  8 */ { 1, "DISPLAY_FILE_KIND", "-1", IDC_FILE_KIND, -1, -1 },
        /*  9 */ { 1, "DISPLAY_ORDER", "0", IDC_DISPLAY_ORDER, 0, 0 },
        /* 10 */ { 1, "TEXT_SEARCH_LOWER_FOLDER", "1", IDC_TEXT_SUBFOLDERS, BST_CHECKED, 1 },
        /* 11 */ { 2, "SCROLL_SPEED", "150", IDC_SPEED, 1, 150 },
        /* 12 */ { 2, "MAX_SEARCH_FILE_NUM", "100", IDC_MAX_FILES, 0, 100 },
        /* 13 */ { 2, "DISPLAY_FILE_KIND", "0", IDC_FILE_KIND, 0, 0 },
        /* 14 */ { 3, "SCROLL_SPEED", "10", IDC_SPEED, 4, 10 },
        /* 15 */ { 3, "MAX_SEARCH_FILE_NUM", "1100", IDC_MAX_FILES, 1, 200 },
        /* 16 */ { 4, "SCROLL_SPEED", "0", IDC_SPEED, 3, 50 },
        /* 17 */ { 4, "DISPLAY_FILE_KIND", "9", IDC_FILE_KIND, 9, 9 },
        /* 18 */ { 4, "EFFECT", "1", IDC_EFFECT, 1, 1 },
    };
    const int rowCount = sizeof rows / sizeof rows[0];
    for (int file = 0; file <= rows[rowCount - 1].file; ++file) {
        std::string bytes = "[SYSTEM]\r\n";
        for (const Row &r : rows)
            if (r.file == file)
                bytes += std::string(r.key) + "=" + r.value + "\r\n";
        WriteBytes(iniPath, bytes);
        INT_PTR result = RunSettingsDialog([&](HWND dialog) {
            for (int row = 0; row < rowCount; ++row) {
                const Row &r = rows[row];
                if (r.file != file)
                    continue;
                int shown = r.control == IDC_TEXT_SUBFOLDERS ? Checked(dialog, r.control)
                                                             : Selection(dialog, r.control);
                EXPECT_EQ(r.shown, shown) << "row " << row;
            }
            Command(dialog, IDOK);
        });
        EXPECT_EQ(IDOK, result) << "file " << file;
        for (int row = 0; row < rowCount; ++row)
            if (rows[row].file == file)
                EXPECT_EQ(rows[row].saved, Stored("SYSTEM", rows[row].key)) << "row " << row;
    }
}

TEST_F(SettingsDialogTest, OkSavesTheControlsAndKeepsTheFieldsWithoutALiveControl)
{
    WriteBytes(iniPath, USER_FILE);
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        // The loaded values, the disabled and hidden controls included.
        EXPECT_EQ("C:\\texts", Text(GetDlgItem(dialog, IDC_TEXT_FOLDER)));
        EXPECT_EQ(1, Selection(dialog, IDC_SPEED));
        EXPECT_EQ(6, Selection(dialog, IDC_MAX_FILES));
        EXPECT_EQ("C:\\music", Text(GetDlgItem(dialog, IDC_SOUND_FOLDER)));
        EXPECT_EQ(BST_CHECKED, Checked(dialog, IDC_SOUND_SUBFOLDERS));
        EXPECT_EQ(BST_CHECKED, Checked(dialog, IDC_AFTER_IMAGE));

        SetDlgItemTextW(dialog, IDC_TEXT_FOLDER, Widen("D:\\\x95\x5C\\typed").c_str());   // "D:\表\typed"
        Select(dialog, IDC_SPEED, 4);
        Select(dialog, IDC_DISPLAY_ORDER, 1);
        Select(dialog, IDC_FILE_KIND, 6);
        Select(dialog, IDC_MAX_FILES, 3);
        SendDlgItemMessageA(dialog, IDC_TEXT_SUBFOLDERS, BM_SETCHECK, BST_UNCHECKED, 0);
        Command(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    ExpectStoredKeys(iniPath, {
        /*  0 */ { "SYSTEM", "TEXT_FOLDER", "D:\\\x95\x5C\\typed" },   // "D:\表\typed" in code page 932
        /*  1 */ { "SYSTEM", "SCROLL_SPEED", "10" },
        /*  2 */ { "SYSTEM", "DISPLAY_ORDER", "1" },
        /*  3 */ { "SYSTEM", "DISPLAY_FILE_KIND", "6" },
        /*  4 */ { "SYSTEM", "MAX_SEARCH_FILE_NUM", "400" },
        /*  5 */ { "SYSTEM", "TEXT_SEARCH_LOWER_FOLDER", "0" },
        // Kept as loaded.
        /*  6 */ { "SYSTEM", "SOUND_FOLDER", "C:\\music" },
        /*  7 */ { "SYSTEM", "SOUND_SEARCH_LOWER_FOLDER", "1" },
        /*  8 */ { "SYSTEM", "SOUND_MEDIA", "3" },
        /*  9 */ { "SYSTEM", "SOUND_ORDER", "2" },
        /* 10 */ { "SYSTEM", "AFTER_IMAGE", "1" },
        /* 11 */ { "SYSTEM", "CHANGE_TIME", "30" },
        /* 12 */ { "SYSTEM", "POSE_SECOND", "9" },
        /* 13 */ { "SYSTEM", "OTHER_KEY", "kept" },
        /* 14 */ { "FONT", "LF_FACENAME", "Courier New" },
        /* 15 */ { "FONT", "LF_RGBCOLORS", "255" },
    });
}

// The folder edits hold any character: what code page 932 cannot spell is
// saved and shown again as typed.
TEST_F(SettingsDialogTest, FoldersOfAnyScriptSurviveOkAndTheNextOpening)
{
    const WCHAR typed[] = L"D:\\\ud55c\uad6d\uc5b4\\caf\u00e9";   // D:\한국어\café
    WriteBytes(iniPath, USER_FILE);
    RunSettingsDialog([&](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_TEXT_FOLDER, typed);
        Command(dialog, IDOK);
    });
    WCHAR stored[300] = L"";
    GetPrivateProfileStringW(L"SYSTEM", L"TEXT_FOLDER", L"(missing)", stored, 300, Widen(iniPath).c_str());
    EXPECT_STREQ(typed, stored);
    RunSettingsDialog([&](HWND dialog) {
        WCHAR shown[300] = L"";
        GetDlgItemTextW(dialog, IDC_TEXT_FOLDER, shown, 300);
        EXPECT_STREQ(typed, shown);
        Command(dialog, IDCANCEL);
    });
}

TEST_F(SettingsDialogTest, EnterIsOkAndEscOrTheCloseBoxIsCancel)
{
    struct Row {
        UINT message;
        WPARAM wParam;
        INT_PTR result;
    };
    const Row rows[] = {
        /* 0 */ { WM_KEYDOWN, VK_RETURN, IDOK },
        /* 1 */ { WM_KEYDOWN, VK_ESCAPE, IDCANCEL },
        /* 2 */ { WM_SYSCOMMAND, SC_CLOSE, IDCANCEL },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        WriteBytes(iniPath, USER_FILE);
        INT_PTR result = RunSettingsDialog([&](HWND dialog) {
            Select(dialog, IDC_FILE_KIND, 5);
            PostMessageA(dialog, rows[row].message, rows[row].wParam, 0);
        }, true);
        EXPECT_EQ(rows[row].result, result);
        if (rows[row].result == IDOK)
            EXPECT_EQ(5, Stored("SYSTEM", "DISPLAY_FILE_KIND"));
        else
            EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath));
    }
}

// Made hidden, the dialog is never activated, so the dialog manager's own
// focus on activation cannot stand in for what WM_INITDIALOG asked for.
INT_PTR initDialogResult = -1;

INT_PTR CALLBACK RecordingSettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = ScreenSaverConfigureDialog(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG)
        initDialogResult = result;
    return result;
}

TEST_F(SettingsDialogTest, OpeningAsksTheDialogManagerToFocusTheOrderList)
{
    SetFocus(NULL);
    initDialogResult = -1;
    HWND dialog = CreateUiDialog(GetModuleHandleA(NULL), IDD_SETTINGS, NULL, RecordingSettingsProc, 0);
    ASSERT_TRUE(dialog != NULL);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(TRUE, initDialogResult);
    EXPECT_EQ(IDC_DISPLAY_ORDER, GetDlgCtrlID(GetFocus()));
    Command(dialog, IDCANCEL);
    DestroyWindow(dialog);
}

// A folder is saved whole or not at all: cut, it would name another folder.
TEST_F(SettingsDialogTest, TypedFolderLongerThan260CharactersIsRefusedWithAMessage)
{
    WriteBytes(iniPath, USER_FILE);
    const std::string longest = "C:\\" + std::string(257, 'a'), tooLong = longest + "b";
    ASSERT_EQ(260u, longest.size());
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        SetDlgItemTextW(dialog, IDC_TEXT_FOLDER, Widen(tooLong).c_str());
        std::string texts;
        bool shown = WhileModal(dialog, [&] { Command(dialog, IDOK); }, [&](HWND box) {
            texts = AllTexts(box);
            CloseWith(box, IDOK);
        });
        EXPECT_TRUE(shown) << "no message box";
        // "文書フォルダのパスが長すぎます。"
        EXPECT_NE(std::string::npos, texts.find(InUsersLanguage("\x95\xB6\x8F\x91\x83\x74\x83\x48\x83\x8B\x83\x5F"
                                                                "\x82\xCC\x83\x70\x83\x58\x82\xAA\x92\xB7\x82\xB7"
                                                                "\x82\xAC\x82\xDC\x82\xB7\x81\x42",
                                                                IDS_FOLDER_TOO_LONG))) << texts;
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath)) << "a cut folder was saved";
        EXPECT_EQ(tooLong, Text(GetDlgItem(dialog, IDC_TEXT_FOLDER))) << "the typed folder is kept to mend";
        SetDlgItemTextW(dialog, IDC_TEXT_FOLDER, Widen(longest).c_str());
        Command(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(longest, StoredText("SYSTEM", "TEXT_FOLDER"));
}

// Another program held the settings file while the dialog opened, and let it
// go before OK: the dialog said so at once, and its OK does not write the
// defaults it showed over the user's settings.
TEST_F(SettingsDialogTest, AFileHeldAtOpeningIsNamedAndOkWillNotSaveOverIt)
{
    WriteBytes(iniPath, USER_FILE);
    HANDLE held = CreateFileA(iniPath.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        // The warning was posted as the dialog opened, and comes before any
        // timer: this step runs inside its message loop.
        HWND warning = OwnedPopup(dialog);
        ASSERT_TRUE(warning != NULL) << "no warning at opening";
        const std::string texts = AllTexts(warning);
        // "設定ファイルを読み込めませんでした。", then the file's path.
        EXPECT_NE(std::string::npos, texts.find(InUsersLanguage("\x90\xDD\x92\xE8\x83\x74\x83\x40\x83\x43\x83\x8B"
                                                                "\x82\xF0\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC"
                                                                "\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42",
                                                                IDS_UNREADABLE))) << texts;
        EXPECT_NE(std::string::npos, texts.find(iniPath)) << texts;
        CloseWith(warning, IDOK);
        PumpMessages();
        EXPECT_FALSE(IsWindowVisible(warning));
        CloseHandle(held);
        held = INVALID_HANDLE_VALUE;

        int boxes = 0;
        std::string refusal;
        WhileModal(dialog, [&] { Command(dialog, IDOK); }, [&](HWND box) {
            ++boxes;
            refusal = AllTexts(box);
            CloseWith(box, IDOK);
        }, [](HWND) { return true; }, 250);
        EXPECT_EQ(1, boxes) << "OK saved, or said nothing";
        EXPECT_NE(std::string::npos,
                  refusal.find(InUsersLanguage("\x90\xDD\x92\xE8\x82\xF0\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC"
                                               "\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD",
                                               IDS_SAVE_FAILED))) << refusal;
        EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath)) << "the shown defaults were written over the file";
        if (IsWindowVisible(dialog))
            Command(dialog, IDCANCEL);
    });
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath));
}

// ---- "初期化" ----------------------------------------------------------------

// The record's surface is made when the dialog opens and again on a reset;
// each goes back, so the dialog leaves as many GDI objects as it found.
TEST_F(SettingsDialogTest, ResetShowsTheDefaultsOnceAndCancelLeavesTheFileAsItWas)
{
    WriteBytes(iniPath, USER_FILE);
    // A first dialog pays for what the system keeps once made.
    RunSettingsDialog([&](HWND dialog) { Command(dialog, IDCANCEL); });
    const int objects = (int)GdiObjectCount();
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        Command(dialog, IDC_RESET);
        EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath)) << "the reset touched the file";
        EXPECT_EQ(2, Selection(dialog, IDC_SPEED));
        EXPECT_EQ(1, Selection(dialog, IDC_DISPLAY_ORDER));
        EXPECT_EQ(7, Selection(dialog, IDC_FILE_KIND));
        EXPECT_EQ(1, Selection(dialog, IDC_MAX_FILES));
        EXPECT_EQ("", Text(GetDlgItem(dialog, IDC_TEXT_FOLDER)));
        EXPECT_EQ(BST_UNCHECKED, Checked(dialog, IDC_TEXT_SUBFOLDERS));
        EXPECT_EQ("", Text(GetDlgItem(dialog, IDC_SOUND_FOLDER)));
        EXPECT_EQ(BST_UNCHECKED, Checked(dialog, IDC_AFTER_IMAGE));
        EXPECT_EQ(5, (int)SendDlgItemMessageA(dialog, IDC_SPEED, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(10, (int)SendDlgItemMessageA(dialog, IDC_FILE_KIND, CB_GETCOUNT, 0, 0));
        EXPECT_EQ(dialog, GetSaverState()->window);
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath));
    EXPECT_EQ(objects, (int)GdiObjectCount());
}

TEST_F(SettingsDialogTest, ResetThenOkWritesTheDefaultsWithTheLaterChangesOnly)
{
    WriteBytes(iniPath, USER_FILE);
    RunSettingsDialog([&](HWND dialog) { Command(dialog, IDCANCEL); });
    const int objects = (int)GdiObjectCount();
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        Command(dialog, IDC_RESET);
        Select(dialog, IDC_FILE_KIND, 0);
        Command(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(objects, (int)GdiObjectCount());
    std::string file = ReadBytes(iniPath);
    ExpectStoredKeys(iniPath, {
        /*  0 */ { "SYSTEM", "DISPLAY_FILE_KIND", "0" },
        /*  1 */ { "SYSTEM", "TEXT_FOLDER", "" },
        /*  2 */ { "SYSTEM", "SCROLL_SPEED", "100" },
        /*  3 */ { "SYSTEM", "DISPLAY_ORDER", "1" },
        /*  4 */ { "SYSTEM", "MAX_SEARCH_FILE_NUM", "200" },
        /*  5 */ { "SYSTEM", "TEXT_SEARCH_LOWER_FOLDER", "0" },
        /*  6 */ { "SYSTEM", "AFTER_IMAGE", "0" },
        /*  7 */ { "SYSTEM", "CHANGE_TIME", "5" },
        /*  8 */ { "SYSTEM", "SOUND_FOLDER", "" },
        /*  9 */ { "SYSTEM", "SOUND_MEDIA", "0" },
        /* 10 */ { "SYSTEM", "TAB_LEN", "4" },
        /* 11 */ { "FONT", "LF_FACENAME", DefaultFaceBytes() },   // the built-in face of the UI language
        /* 12 */ { "FONT", "LF_RGBCOLORS", "65280" },
        /* 13 */ { "FONT", "LF_ITALIC", "1" },
        /* 14 */ { "FONT", "VERTICAL_MARGIN", "8" },
    });
    // The old file's other lines went with it, and the new file took its
    // place without a copy or a temporary file left beside it.
    EXPECT_EQ(std::string::npos, file.find("POSE_SECOND")) << file;
    EXPECT_EQ(std::string::npos, file.find("OTHER_KEY")) << file;
    EXPECT_EQ(std::string::npos, file.find("written by hand")) << file;
    EXPECT_EQ("Tavrelle.ini " + std::to_string(file.size()) + "\n", ListTree(home.Path()));
}

BOOL NeverWritable(const WCHAR *)
{
    return FALSE;
}

TEST_F(SettingsDialogTest, OkOverAPreparedFileTheUserCannotWriteSavesIntoTheUsersOwn)
{
    WriteBytes(iniPath, USER_FILE);
    MakeFolder(appData);
    SetSettingsPathSeams({ wideModulePath.c_str(), wideAppData.c_str(), NeverWritable });
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        EXPECT_EQ(1, Selection(dialog, IDC_SPEED));   // the prepared 150
        Select(dialog, IDC_FILE_KIND, 5);
        Command(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath));
    std::string own = appData + "\\Tavrelle\\Tavrelle.ini";
    std::string file = ReadBytes(own);
    ExpectStoredKeys(own, {
        /* 0 */ { "SYSTEM", "DISPLAY_FILE_KIND", "5" },
        /* 1 */ { "SYSTEM", "SCROLL_SPEED", "150" },
        /* 2 */ { "SYSTEM", "MAX_SEARCH_FILE_NUM", "700" },
    });
    EXPECT_NE(std::string::npos, file.find("\r\nOTHER_KEY=kept\r\n")) << file;
    EXPECT_NE(std::string::npos, file.find("\r\nTEXT_FOLDER=C:\\texts\r\n")) << file;
}

TEST_F(SettingsDialogTest, DefaultsAreWhatTheStoreLoadsWithoutAFile)
{
    TestWindow window(320, 240);
    InitSaver(GetSaverState(), window.Handle());
    SaverState fromStore = *GetSaverState();
    FreeSaver(GetSaverState());

    WriteBytes(iniPath, USER_FILE);
    InitSaver(GetSaverState(), window.Handle());
    LoadDefaultSettings(GetSaverState());
    SaverState reset = *GetSaverState();
    FreeSaver(GetSaverState());

    EXPECT_EQ(0, memcmp(&fromStore.logFont, &reset.logFont, sizeof reset.logFont));
    EXPECT_EQ(0, memcmp(&fromStore.chooseFont, &reset.chooseFont, sizeof reset.chooseFont));
    EXPECT_STREQ(fromStore.textFolder, reset.textFolder);
    EXPECT_STREQ(fromStore.soundFolder, reset.soundFolder);
    const struct { const char *name; int store, dialog; } fields[] = {
        /*  0 */ { "tabLength", fromStore.tabLength, reset.tabLength },
        /*  1 */ { "verticalMargin", fromStore.verticalMargin, reset.verticalMargin },
        /*  2 */ { "searchSubfolders", fromStore.searchSubfolders, reset.searchSubfolders },
        /*  3 */ { "scrollSpeed", fromStore.scrollSpeed, reset.scrollSpeed },
        /*  4 */ { "timerInterval", fromStore.timerInterval, reset.timerInterval },
        /*  5 */ { "poseSeconds", fromStore.poseSeconds, reset.poseSeconds },
        /*  6 */ { "displayOrder", fromStore.displayOrder, reset.displayOrder },
        /*  7 */ { "fileKind", fromStore.fileKind, reset.fileKind },
        /*  8 */ { "afterImage", fromStore.afterImage, reset.afterImage },
        /*  9 */ { "effect", fromStore.effect, reset.effect },
        /* 10 */ { "changeTime", fromStore.changeTime, reset.changeTime },
        /* 11 */ { "soundSearchSubfolders", fromStore.soundSearchSubfolders, reset.soundSearchSubfolders },
        /* 12 */ { "soundMedia", fromStore.soundMedia, reset.soundMedia },
        /* 13 */ { "soundOrder", fromStore.soundOrder, reset.soundOrder },
        /* 14 */ { "maxSearchFiles", fromStore.maxSearchFiles, reset.maxSearchFiles },
    };
    for (const auto &field : fields)
        EXPECT_EQ(field.store, field.dialog) << field.name;
}

// ---- The font chooser --------------------------------------------------------

struct FakeChooser {
    static int calls;
    static HWND owner;
    static bool pointsAtTheRecord;
    static DWORD flags;
    static BOOL WINAPI Choose(LPCHOOSEFONTW chooser)
    {
        ++calls;
        owner = chooser->hwndOwner;
        flags = chooser->Flags;
        pointsAtTheRecord = chooser == &GetSaverState()->chooseFont &&
                            chooser->lpLogFont == &GetSaverState()->logFont;
        lstrcpynW(chooser->lpLogFont->lfFaceName, L"Arial", LF_FACESIZE);
        chooser->lpLogFont->lfHeight = -30;
        chooser->lpLogFont->lfItalic = 0;
        chooser->rgbColors = RGB(0, 0, 255);
        return TRUE;
    }
};
int FakeChooser::calls;
HWND FakeChooser::owner;
bool FakeChooser::pointsAtTheRecord;
DWORD FakeChooser::flags;

// A face the system lacks: the chooser opens on the face the text is drawn
// in, at the stored size; a cancel and OK keep the chosen face in the file.
TEST_F(SettingsDialogTest, ChooserOpensOnTheFaceDrawnAndTheFileKeepsTheChosenOne)
{
    static LOGFONTW shown;
    struct Cancel {
        static BOOL WINAPI Choose(LPCHOOSEFONTW chooser)
        {
            shown = *chooser->lpLogFont;
            return FALSE;
        }
    };
    WriteBytes(iniPath, "[FONT]\r\nLF_FACENAME=No Such Face\r\nLF_HEIGHT=-27\r\n");
    SetSettingsDialogSeams({ Cancel::Choose, NULL });
    memset(&shown, 0, sizeof shown);
    LOGFONTW drawn = {};
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        drawn = DisplayFont(GetSaverState());
        Command(dialog, IDC_FONT);
        Command(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_TRUE(FaceInstalled(drawn.lfFaceName)) << Narrow(drawn.lfFaceName);
    EXPECT_STREQ(drawn.lfFaceName, shown.lfFaceName);
    EXPECT_EQ(-27, shown.lfHeight);
    EXPECT_EQ("No Such Face", StoredText("FONT", "LF_FACENAME"));
    EXPECT_EQ(-27, Stored("FONT", "LF_HEIGHT"));
}

TEST_F(SettingsDialogTest, ChosenFontIsSavedByOkOnlyAndLostByAReset)
{
    struct Row {
        bool resetAfter;
        int end;
        const char *face;   // saved; NULL: the file as it was
        int colour;
    };
    const Row rows[] = {
        /* 0 */ { false, IDOK, "Arial", 0xFF0000 },
        /* 1 */ { false, IDCANCEL, NULL, 0 },
        /* 2 */ { true, IDOK, DefaultFaceBytes(), 65280 },   // the built-in face of the UI language
    };
    SetSettingsDialogSeams({ FakeChooser::Choose, NULL });
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        const Row &r = rows[row];
        SCOPED_TRACE(testing::Message() << "row " << row);
        WriteBytes(iniPath, USER_FILE);
        FakeChooser::calls = 0;
        HWND shown = NULL;
        INT_PTR result = RunSettingsDialog([&](HWND dialog) {
            shown = dialog;
            Command(dialog, IDC_FONT);
            EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath)) << "the chooser wrote the file";
            if (r.resetAfter)
                Command(dialog, IDC_RESET);
            Command(dialog, r.end);
        });
        EXPECT_EQ(r.end, result);
        EXPECT_EQ(1, FakeChooser::calls);
        EXPECT_EQ(shown, FakeChooser::owner);
        EXPECT_TRUE(FakeChooser::pointsAtTheRecord);
        EXPECT_EQ((DWORD)(CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS), FakeChooser::flags);
        if (!r.face) {
            EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath));
            continue;
        }
        EXPECT_EQ(r.face, StoredText("FONT", "LF_FACENAME"));
        EXPECT_EQ(r.colour, Stored("FONT", "LF_RGBCOLORS"));
    }
}

TEST_F(SettingsDialogTest, RealFontChooserOpensOverTheDialogAndCancelKeepsTheFont)
{
    WriteBytes(iniPath, USER_FILE);
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        LOGFONTW before = GetSaverState()->logFont;
        COLORREF colour = GetSaverState()->chooseFont.rgbColors;
        bool shown = WhileModal(dialog, [&] { Command(dialog, IDC_FONT); },
                                [](HWND chooser) { CloseWith(chooser, IDCANCEL); });
        EXPECT_TRUE(shown) << "no font chooser came up";
        EXPECT_EQ(0, memcmp(&before, &GetSaverState()->logFont, sizeof before));
        EXPECT_EQ(colour, GetSaverState()->chooseFont.rgbColors);
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
}

// ---- A save that fails ---------------------------------------------------------

int failedSaves;
BOOL FailingSave(const SaverState *, SaveBase)
{
    ++failedSaves;
    return FALSE;
}

TEST_F(SettingsDialogTest, FailedSaveKeepsTheDialogOpenWithOneBoxNamingTheFile)
{
    WriteBytes(iniPath, USER_FILE);
    SetSettingsDialogSeams({ NULL, FailingSave });
    failedSaves = 0;
    WCHAR widePath[SETTINGS_PATH_SIZE] = L"";
    SettingsFileToSave(widePath, SETTINGS_PATH_SIZE);
    const std::string path = Narrow(widePath);
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        Select(dialog, IDC_FILE_KIND, 0);
        int boxes = 0;
        std::string texts;
        bool shown = WhileModal(dialog, [&] { Command(dialog, IDOK); }, [&](HWND box) {
            ++boxes;
            texts = AllTexts(box);
            CloseWith(box, IDOK);
        });
        EXPECT_TRUE(shown) << "no message box";
        EXPECT_EQ(1, boxes);
        EXPECT_EQ(1, failedSaves);
        // "設定を保存できませんでした", then the file's path.
        EXPECT_NE(std::string::npos,
                  texts.find(InUsersLanguage("\x90\xDD\x92\xE8\x82\xF0\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC"
                                             "\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD",
                                             IDS_SAVE_FAILED))) << texts;
        EXPECT_NE(std::string::npos, texts.find(path)) << texts;
        EXPECT_TRUE(IsWindowVisible(dialog));
        // The record is still the dialog's: the choice made before OK stays.
        EXPECT_EQ(0, Selection(dialog, IDC_FILE_KIND));
        EXPECT_EQ(dialog, GetSaverState()->window);
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath));
}

TEST_F(SettingsDialogTest, FailedSaveAfterAResetLeavesTheOldFileAsItWas)
{
    // A real refusal: another program reads the file and does not let it be
    // replaced, so the new file, written in full, cannot take its place. The
    // per-user folder could take a file, but a busy file is no reason to move.
    WriteBytes(iniPath, USER_FILE);
    MakeFolder(appData);
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        Command(dialog, IDC_RESET);
        HANDLE held = CreateFileA(iniPath.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        int boxes = 0;
        std::string texts;
        WhileModal(dialog, [&] { Command(dialog, IDOK); }, [&](HWND box) {
            ++boxes;
            texts = AllTexts(box);
            CloseWith(box, IDOK);
        });
        CloseHandle(held);
        EXPECT_EQ(1, boxes);
        // The busy file is still the one to save, not a reason to move away.
        EXPECT_NE(std::string::npos, texts.find(iniPath)) << texts;
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath)) << "the failed save lost the file";
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath));
    EXPECT_EQ("AppData\\\nTavrelle.ini " + std::to_string(sizeof USER_FILE - 1) + "\n", ListTree(home.Path()));
}

// ---- "ヘルプ" --------------------------------------------------------------------

TEST_F(SettingsDialogTest, HelpOpensTheAboutBoxOverTheDialogAndChangesNothing)
{
    WriteBytes(iniPath, USER_FILE);
    INT_PTR result = RunSettingsDialog([&](HWND dialog) {
        Select(dialog, IDC_SPEED, 4);
        SetDlgItemTextA(dialog, IDC_TEXT_FOLDER, "typed");
        std::string before = ControlsSnapshot(dialog);
        bool aboutBox = false;
        bool shown = WhileModal(dialog, [&] { Command(dialog, IDC_HELP_ABOUT); }, [&](HWND box) {
            aboutBox = GetDlgItem(box, IDC_MAIL_LINK) && GetDlgItem(box, IDC_WEB_LINK);
            CloseWith(box, IDOK);
        });
        EXPECT_TRUE(shown) << "no box over the dialog";
        EXPECT_TRUE(aboutBox) << "the box is not template 115";
        EXPECT_EQ(before, ControlsSnapshot(dialog));
        EXPECT_TRUE(IsWindowVisible(dialog));
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(std::string(USER_FILE), ReadBytes(iniPath));
}

// ---- The folder pickers ------------------------------------------------------------

TEST_F(SettingsDialogTest, PickerOpensOnThePathAndWritesOnlyAChosenFolder)
{
    std::string start = home / "start";
    std::string other = home / "other";
    MakeFolder(start);
    MakeFolder(other);
    TestWindow owner(200, 100);
    struct Row {
        const char *leadsTo;   // a sibling of the folder it opened on; NULL: stays there
        int button;
        const std::string *expected;
    };
    const Row rows[] = {
        /* 0 */ { NULL, IDOK, &start },
        /* 1 */ { NULL, IDCANCEL, &start },
        /* 2 */ { other.c_str(), IDOK, &other },
        /* 3 */ { other.c_str(), IDCANCEL, &start },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        const Row &r = rows[row];
        SCOPED_TRACE(testing::Message() << "row " << row);
        WCHAR path[FOLDER_TEXT_SIZE];
        memset(path, 0x0C, sizeof path);
        lstrcpynW(path, Widen(start).c_str(), FOLDER_TEXT_SIZE);
        std::string texts;
        bool shown = WhileModalPicker(owner.Handle(),
                                      [&] { BrowseForFolder(owner.Handle(), path, L"title of the picker"); },
                                      [&](HWND picker) {
                                          texts = AllTexts(picker);
                                          if (r.leadsTo)
                                              EXPECT_TRUE(SelectSiblingInPicker(picker, r.leadsTo)) << r.leadsTo;
                                          CloseWith(picker, r.button);
                                      });
        ASSERT_TRUE(shown) << "no picker";
        EXPECT_NE(std::string::npos, texts.find("title of the picker")) << texts;
        EXPECT_EQ(0, lstrcmpiW(Widen(*r.expected).c_str(), path)) << Narrow(path);
    }
}

TEST_F(SettingsDialogTest, BrowseShowsTheRecordsFolderWhateverWasTyped)
{
    // "文書ファイルが含まれるフォルダを選択してください"
    static const char TEXT_PROMPT[] =
        "\x95\xB6\x8F\x91\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8A\xDC\x82\xDC\x82\xEA\x82\xE9\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xF0\x91\x49\x91\xF0\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2";
    std::string texts = home / "texts";
    std::string music = home / "music";
    MakeFolder(texts);
    MakeFolder(music);
    WriteBytes(iniPath, "[SYSTEM]\r\nTEXT_FOLDER=" + texts + "\r\nSOUND_FOLDER=" + music + "\r\n");
    struct Row {
        int command, edit;
        const std::string *folder;
        const char *prompt;
        UINT promptId;
        int button;
    };
    const Row rows[] = {
        /* 0 */ { IDC_TEXT_BROWSE, IDC_TEXT_FOLDER, &texts, TEXT_PROMPT, IDS_TEXT_FOLDER_PROMPT, IDCANCEL },
        /* 1 */ { IDC_TEXT_BROWSE, IDC_TEXT_FOLDER, &texts, TEXT_PROMPT, IDS_TEXT_FOLDER_PROMPT, IDOK },
        /* 2 */ { IDC_SOUND_BROWSE, IDC_SOUND_FOLDER, &music, "音楽ファイルが含まれるフォルダを選択してください", IDS_SOUND_FOLDER_PROMPT, IDOK },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        const Row &r = rows[row];
        SCOPED_TRACE(testing::Message() << "row " << row);
        INT_PTR result = RunSettingsDialog([&](HWND dialog) {
            SetDlgItemTextA(dialog, r.edit, "typed over");
            std::string pickerTexts;
            bool shown = WhileModalPicker(dialog, [&] { Command(dialog, r.command); }, [&](HWND picker) {
                pickerTexts = AllTexts(picker);
                CloseWith(picker, r.button);
            });
            EXPECT_TRUE(shown) << "no picker over the dialog";
            EXPECT_NE(std::string::npos, pickerTexts.find(InUsersLanguage(r.prompt, r.promptId))) << pickerTexts;
            EXPECT_EQ(0, lstrcmpiA(r.folder->c_str(), Text(GetDlgItem(dialog, r.edit)).c_str()));
            Command(dialog, IDCANCEL);
        });
        EXPECT_EQ(IDCANCEL, result);
    }
}

} // namespace
