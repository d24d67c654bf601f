// The settings dialog on screen: where the keyboard starts, and what its
// lists show at the common display scales. Depends on focus and changes the
// prefix's display scale, so it runs on a display and a prefix of its own
// (tests/lane.sh).
#include "framework/ScreenSaver.h"
#include "framework/UiLanguage.h"
#include "resources/resource.h"
#include "saver/SaverWindow.h"
#include "settings/SettingsPath.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

TEST(SettingsDialogScreen, KeyboardStartsOnTheOrderList)
{
    TempFolder home;
    std::wstring modulePath = Widen(home / "Tavrelle.scr"), appData = Widen(home / "AppData");
    SettingsPathSeams previousSeams = SetSettingsPathSeams({ modulePath.c_str(), appData.c_str(), NULL });

    HWND dialog = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SETTINGS), NULL,
                                     ScreenSaverConfigureDialog, 0);
    ASSERT_TRUE(dialog != NULL);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    PumpMessages();
    EXPECT_EQ(GetDlgItem(dialog, IDC_DISPLAY_ORDER), GetFocus());
    // The default button answers Enter.
    EXPECT_EQ(IDOK, LOWORD(SendMessageA(dialog, DM_GETDEFID, 0, 0)));

    DestroyWindow(dialog);
    FreeSaver(GetSaverState());
    SetSettingsPathSeams(previousSeams);
}

namespace {

// The system's scale is read once, when a process starts: each scale is
// looked at in a new run of this program, told by this variable.
const char SCALE_VARIABLE[] = "TAVRELLE_DIALOG_DPI";
const char DESKTOP_KEY[] = "Control Panel\\Desktop";

// Where the controls draw an item's text: the closed box from 2 pixels
// inside its item area to 1 pixel before its end, the dropped list from 1
// pixel inside each item (what Wine's controls do, and Windows' alike).
enum { CLOSED_BOX_MARGINS = 3, LIST_MARGINS = 2 };

// The label named exactly that is longer than its box, whose place and size
// are kept exactly too: the Japanese HTML kind. It is read whole only in the
// dropped list. (The English template's boxes are sized for their texts.)
bool SpecifiedLongLabel(const std::string &language, int id, int item)
{
    return language == "ja" && id == IDC_FILE_KIND && item == 1;
}

struct Extent {
    int width;
    std::wstring text;
};

Extent TextExtent(HWND control, const std::wstring &text)
{
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, (HGDIOBJ)SendMessageW(control, WM_GETFONT, 0, 0));
    SIZE size = { 0, 0 };
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return { size.cx, text };
}

std::wstring ItemText(HWND combo, int index)
{
    WCHAR text[256] = L"";
    if (SendMessageW(combo, CB_GETLBTEXTLEN, (WPARAM)index, 0) < 256)
        SendMessageW(combo, CB_GETLBTEXT, (WPARAM)index, (LPARAM)text);
    return text;
}

} // namespace

// Run by the test below in a process of its own, at the scale it sets.
TEST(SettingsDialogAtAScale, EveryListReadsItsItemsWhole)
{
    const char *scale = getenv(SCALE_VARIABLE);
    if (!scale)
        GTEST_SKIP() << "run by SettingsDialogScreen.ListsReadWholeAtEveryScale";
    HDC screen = GetDC(NULL);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(NULL, screen);
    ASSERT_EQ(atoi(scale), dpi) << "the prefix's scale was not taken";

    TempFolder home;
    std::wstring modulePath = Widen(home / "Tavrelle.scr"), appData = Widen(home / "AppData");
    SettingsPathSeams previousSeams = SetSettingsPathSeams({ modulePath.c_str(), appData.c_str(), NULL });
    HWND dialog = CreateUiDialog(GetModuleHandleW(NULL), IDD_SETTINGS, NULL, ScreenSaverConfigureDialog, 0);
    ASSERT_TRUE(dialog != NULL);
    ShowWindow(dialog, SW_SHOW);
    PumpMessages();
    const std::string language = UiLanguage() == MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT) ? "ja" : "en";

    const int lists[] = { IDC_DISPLAY_ORDER, IDC_FILE_KIND, IDC_EFFECT, IDC_SPEED, IDC_MAX_FILES };
    for (int id : lists) {
        HWND combo = GetDlgItem(dialog, id);
        COMBOBOXINFO info = {};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetComboBoxInfo(combo, &info)) << "list " << id;
        const int closedRoom = info.rcItem.right - info.rcItem.left - CLOSED_BOX_MARGINS;
        const int selected = (int)SendMessageW(combo, CB_GETCURSEL, 0, 0);
        const int count = (int)SendMessageW(combo, CB_GETCOUNT, 0, 0);
        // Every item, as the closed box shows it once chosen.
        for (int i = 0; i < count; ++i) {
            Extent item = TextExtent(combo, ItemText(combo, i));
            if (SpecifiedLongLabel(language, id, i))
                continue;
            EXPECT_LE(item.width, closedRoom) << language << " at " << dpi << " dpi: list " << id << ", item " << i
                                              << " \"" << Narrow(item.text) << "\" is cut when chosen (" << item.width
                                              << " pixels in " << closedRoom << ")";
        }
        SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
        PumpMessages();
        RECT list;
        GetClientRect(info.hwndList, &list);
        RECT shown;
        GetWindowRect(info.hwndList, &shown);
        TakeScreenshot(shown).Save("SettingsDialog-" + language + "-" + std::to_string(dpi) + "dpi-list" +
                                   std::to_string(id) + ".bmp");
        for (int i = 0; i < count; ++i) {
            Extent item = TextExtent(info.hwndList, ItemText(combo, i));
            EXPECT_LE(item.width, list.right - LIST_MARGINS)
                << language << " at " << dpi << " dpi: list " << id << ", item " << i << " \""
                << Narrow(item.text) << "\" is cut in the dropped list";
        }
        SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
        SendMessageW(combo, CB_SETCURSEL, (WPARAM)selected, 0);
        PumpMessages();
    }
    // The picture to look at shows the longest closed label of today's kinds.
    SendDlgItemMessageW(dialog, IDC_FILE_KIND, CB_SETCURSEL, 8, 0);
    PumpMessages();
    RECT whole;
    GetWindowRect(dialog, &whole);
    TakeScreenshot(whole).Save("SettingsDialog-" + language + "-" + std::to_string(dpi) + "dpi.bmp");
    DestroyWindow(dialog);
    FreeSaver(GetSaverState());
    SetSettingsPathSeams(previousSeams);
}

TEST(SettingsDialogScreen, ListsReadWholeAtEveryScale)
{
    if (getenv(SCALE_VARIABLE))
        GTEST_SKIP() << "the run at one scale";
    char program[MAX_PATH] = "";
    GetModuleFileNameA(NULL, program, MAX_PATH);
    const DWORD scales[] = { 96, 144, 192 };
    for (DWORD scale : scales) {
        ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_CURRENT_USER, DESKTOP_KEY, "LogPixels", REG_DWORD, &scale,
                                                 sizeof scale));
        SetEnvironmentVariableA(SCALE_VARIABLE, std::to_string(scale).c_str());
        std::string command = std::string("\"") + program + "\" --gtest_filter=SettingsDialogAtAScale.*";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION run = {};
        ASSERT_TRUE(CreateProcessA(NULL, &command[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &run));
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(run.hProcess, 60000) == WAIT_OBJECT_0)
            GetExitCodeProcess(run.hProcess, &code);
        else
            TerminateProcess(run.hProcess, 1);
        CloseHandle(run.hThread);
        CloseHandle(run.hProcess);
        EXPECT_EQ(0u, code) << "at " << scale << " dpi (the run's own output is above)";
    }
    SetEnvironmentVariableA(SCALE_VARIABLE, NULL);
    RegDeleteKeyValueA(HKEY_CURRENT_USER, DESKTOP_KEY, "LogPixels");
}
