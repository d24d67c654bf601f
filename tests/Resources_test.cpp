// The resources every screen saver must carry, read back as the system reads them.
#include "resources/resource.h"
#include "support/DialogTemplate.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

TEST(Resources, DescriptionStringIsTheNameTheSystemListShows)
{
    char text[64] = "";
    ASSERT_GT(LoadStringA(GetModuleHandleA(NULL), IDS_DESCRIPTION, text, sizeof text), 0);
    EXPECT_STREQ("Tavrelle", text);
}

TEST(Resources, IconHasBothSizes)
{
    const int sizes[] = { 32, 16 };
    for (int size : sizes) {
        HICON icon = (HICON)LoadImageA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDI_APP),
                                       IMAGE_ICON, size, size, 0);
        ASSERT_TRUE(icon != NULL) << size;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap = {};
        GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(size, bitmap.bmWidth);
        EXPECT_EQ(size, bitmap.bmHeight);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(Resources, VersionAndManifestArePresent)
{
    HMODULE module = GetModuleHandleA(NULL);
    EXPECT_TRUE(FindResourceA(module, MAKEINTRESOURCEA(VS_VERSION_INFO), MAKEINTRESOURCEA(16)) != NULL);
    EXPECT_TRUE(FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) != NULL);
    // The manifest declares the program DPI aware, so LOGPIXELSY is the real one.
    EXPECT_TRUE(IsProcessDPIAware());
}

static INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

TEST(Resources, JapaneseTextsReadBackAsCodePage932)
{
    // The caption of the settings dialog, "Tavrelleの設定".
    HWND dialog = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SETTINGS), NULL,
                                     InertDialogProc, 0);
    ASSERT_TRUE(dialog != NULL);
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ("Tavrelle\x82\xCC\x90\xDD\x92\xE8", caption);
    // Labels with double-byte characters; the 0x5C second byte of 表 must survive.
    const char *labels[] = {
        /* 0 */ "\x8C\x9F\x8D\xF5\x83\x74\x83\x40\x83\x43\x83\x8B\x90\x94",   // "検索ファイル数"
        /* 1 */ "\x95\x5C\x8E\xA6\x8F\x87\x94\xD4",                               // "表示順番"
    };
    for (size_t i = 0; i < sizeof labels / sizeof labels[0]; ++i) {
        bool found = false;
        std::string seen;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char label[64] = "";
            GetWindowTextA(child, label, sizeof label);
            if (strcmp(label, labels[i]) == 0)
                found = true;
            for (const unsigned char *p = (const unsigned char *)label; *p; ++p) {
                char hex[4];
                snprintf(hex, sizeof hex, "%02X ", *p);
                seen += hex;
            }
            seen += "| ";
        }
        EXPECT_TRUE(found) << "row " << i << ", labels: " << seen;
    }
    DestroyWindow(dialog);
}

namespace {

struct ControlWords {
    int id;
    const char *className;
    DWORD style, exStyle;
};

const DWORD SHOWN = WS_CHILD | WS_VISIBLE;
const DWORD LIST = SHOWN | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
const DWORD PUSH = SHOWN | BS_PUSHBUTTON | WS_TABSTOP;
const DWORD CHECK = SHOWN | BS_AUTOCHECKBOX | WS_TABSTOP;
const DWORD EDIT = SHOWN | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
const DWORD LABEL = SHOWN | SS_LEFT | WS_GROUP;
const DWORD DIALOG = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

const ControlWords SETTINGS_CONTROLS[] = {
    /*  1 */ { IDC_DISPLAY_ORDER, "ComboBox", LIST, 0 },
    /*  2 */ { IDC_FILE_KIND, "ComboBox", LIST, 0 },
    /*  3 */ { IDC_EFFECT, "ComboBox", LIST, 0 },
    /*  4 */ { IDC_SPEED, "ComboBox", LIST, 0 },
    /*  5 */ { IDC_MAX_FILES, "ComboBox", LIST, 0 },
    /*  6 */ { IDC_FONT, "Button", PUSH, 0 },
    /*  7 */ { IDC_TEXT_FOLDER, "Edit", EDIT, 0 },
    /*  8 */ { IDC_TEXT_BROWSE, "Button", PUSH, 0 },
    /*  9 */ { IDC_TEXT_SUBFOLDERS, "Button", CHECK, 0 },
    /* 10 */ { IDC_AFTER_IMAGE, "Button", (CHECK & ~WS_VISIBLE) | WS_DISABLED, 0 },
    /* 11 */ { IDC_SOUND_FOLDER, "Edit", EDIT | WS_DISABLED, 0 },
    /* 12 */ { IDC_SOUND_BROWSE, "Button", PUSH | WS_DISABLED, 0 },
    /* 13 */ { IDC_SOUND_SUBFOLDERS, "Button", CHECK | WS_DISABLED, 0 },
    /* 14 */ { IDC_SOUND_MEDIA, "ComboBox", LIST | WS_DISABLED, 0 },
    /* 15 */ { IDC_SOUND_ORDER, "ComboBox", LIST | WS_DISABLED, 0 },
    /* 16 */ { IDOK, "Button", SHOWN | BS_DEFPUSHBUTTON | WS_TABSTOP, 0 },
    /* 17 */ { IDCANCEL, "Button", PUSH, 0 },
    /* 18 */ { IDC_RESET, "Button", PUSH, 0 },
    /* 19 */ { IDC_HELP_ABOUT, "Button", PUSH, 0 },
    /* 20 */ { -1, "Static", LABEL, 0 },
    /* 21 */ { -1, "Static", LABEL, 0 },
    /* 22 */ { -1, "Button", SHOWN | BS_GROUPBOX, 0 },
    /* 23 */ { -1, "Static", SHOWN | SS_ICON, 0 },
    /* 24 */ { -1, "Static", LABEL, 0 },
    /* 25 */ { -1, "Static", LABEL, 0 },
    /* 26 */ { -1, "Static", LABEL, 0 },
    /* 27 */ { -1, "Static", LABEL, 0 },
    /* 28 */ { -1, "Static", SHOWN | SS_BLACKFRAME, 0 },
    /* 29 */ { -1, "Static", LABEL, 0 },
    /* 30 */ { -1, "Static", LABEL | WS_DISABLED, 0 },
    /* 31 */ { -1, "Button", SHOWN | BS_GROUPBOX, 0 },
    /* 32 */ { -1, "Static", LABEL | WS_DISABLED, 0 },
    /* 33 */ { -1, "Static", LABEL | WS_DISABLED, 0 },
    /* 34 */ { -1, "Static", LABEL, 0 },
};

const ControlWords ABOUT_CONTROLS[] = {
    /* 1 */ { IDOK, "Button", SHOWN | BS_DEFPUSHBUTTON | WS_TABSTOP, 0 },
    /* 2 */ { -1, "Static", SHOWN | SS_ICON, 0 },
    /* 3 */ { -1, "Static", LABEL, 0 },
    /* 4 */ { -1, "Static", LABEL, 0 },
    /* 5 */ { -1, "Static", SHOWN | SS_BLACKFRAME, 0 },
    /* 6 */ { IDC_MAIL_LINK, "Static", LABEL | SS_NOTIFY, 0 },
    /* 7 */ { IDC_WEB_LINK, "Static", LABEL | SS_NOTIFY, 0 },
};

} // namespace

// Every style bit counts: a read-only folder edit or a sorted list is a kind
// of control the dialog's code does not expect.
TEST(Resources, DialogTemplatesHoldEveryStyleWordAsTheTableHasIt)
{
    const struct {
        int id;
        const ControlWords *controls;
        size_t count;
    } dialogs[] = {
        { IDD_SETTINGS, SETTINGS_CONTROLS, sizeof SETTINGS_CONTROLS / sizeof SETTINGS_CONTROLS[0] },
        { IDD_ABOUT, ABOUT_CONTROLS, sizeof ABOUT_CONTROLS / sizeof ABOUT_CONTROLS[0] },
    };
    for (const auto &want : dialogs) {
        SCOPED_TRACE(testing::Message() << "dialog " << want.id);
        DialogTemplate dialog = ReadDialogTemplate(want.id);
        EXPECT_EQ(DIALOG, dialog.style) << std::hex << dialog.style;
        EXPECT_EQ(0u, dialog.exStyle) << std::hex << dialog.exStyle;
        ASSERT_EQ(want.count, dialog.controls.size());
        for (size_t i = 0; i < want.count; ++i) {
            const ControlWords &row = want.controls[i];
            const TemplateItem &control = dialog.controls[i];
            SCOPED_TRACE(testing::Message() << "row " << i + 1);
            EXPECT_EQ((DWORD)row.id, control.id);
            EXPECT_STRCASEEQ(row.className, control.className.c_str());
            EXPECT_EQ(row.style, control.style)
                << std::hex << "want " << row.style << ", template " << control.style;
            EXPECT_EQ(row.exStyle, control.exStyle)
                << std::hex << "want " << row.exStyle << ", template " << control.exStyle;
        }
    }
}
