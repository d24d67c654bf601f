// The settings dialog on screen: where the keyboard starts. Depends on focus,
// so it runs on a display of its own (tests/lane.sh).
#include "framework/ScreenSaver.h"
#include "resources/resource.h"
#include "saver/SaverWindow.h"
#include "settings/SettingsPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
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
