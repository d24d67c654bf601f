// The resources every screen saver must carry, read back as the system reads them.
#include "resources/resource.h"
#include "support/DialogTemplate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

// Reads the string, icon, version, manifest and dialog resources back from the running test
// program and checks what the system returns. Dialogs are examined in two ways. DialogTexts and
// the fit test create real windows, so captions, fonts and control sizes are the system's own
// results, while the style test compares the output of ReadDialogTemplate with the tables of
// ControlWords. Both ways number the controls in template order, so a number in a failure message
// leads to a row of those tables. The tests pass no state to one another and can run in any order.
TEST(Resources, DescriptionStringIsTheNameTheSystemListShows)
{
    char text[64] = "";
    // LoadStringA returns the number of characters copied, and 0 when the string is absent, so a
    // missing resource is told apart from a wrong name.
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
        // Zeroed first, so that if GetObjectA fills nothing in, the width of 0 fails the
        // comparison below.
        BITMAP bitmap = {};
        GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(size, bitmap.bmWidth);
        EXPECT_EQ(size, bitmap.bmHeight);
        // GetIconInfo makes new copies of both bitmaps for the caller. Destroying the icon does
        // not free them, so all three objects are released here.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(Resources, VersionAndManifestArePresent)
{
    HMODULE module = GetModuleHandleA(NULL);
    // The last argument is the resource type: 16 is RT_VERSION, and 24 on the next line is
    // RT_MANIFEST. Id 1 is the one under which the system looks for a program's own manifest.
    EXPECT_TRUE(FindResourceA(module, MAKEINTRESOURCEA(VS_VERSION_INFO), MAKEINTRESOURCEA(16)) != NULL);
    EXPECT_TRUE(FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) != NULL);
    // The manifest declares the program DPI aware, so LOGPIXELSY is the real one.
    EXPECT_TRUE(IsProcessDPIAware());
}

// Returning FALSE leaves each message to the dialog manager's default handling. Nothing fills or
// changes the controls, so the tests see them just as the template made them.
static INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

namespace {

std::wstring TextOf(HWND window)
{
    // Room for 255 characters and the terminator; a longer text is cut. A window without text
    // gives an empty string.
    WCHAR text[256] = L"";
    GetWindowTextW(window, text, 256);
    return text;
}

// Every text of a dialog made from the template of that language: the
// caption, then each control's.
std::vector<std::wstring> DialogTexts(int id, LANGID language)
{
    std::vector<std::wstring> texts;
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleA(NULL), DialogResource(id, language), NULL,
                                             InertDialogProc, 0);
    // An empty result means the dialog could not be created, since a created one gives at least
    // its caption. Callers rely on this: they assert that the result is not empty or use at(0),
    // which throws.
    if (!dialog)
        return texts;
    texts.push_back(TextOf(dialog));
    // Goes through the direct children in window order, which is the template's order. With the
    // caption at index 0, text i belongs to control i, counting from 1.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts.push_back(TextOf(child));
    DestroyWindow(dialog);
    return texts;
}

bool Holds(const std::vector<std::wstring> &texts, const std::wstring &text)
{
    // Whole texts are compared exactly, so half-width and full-width forms of the same katakana do
    // not match.
    for (const std::wstring &t : texts)
        if (t == text)
            return true;
    return false;
}

} // namespace

// Read with the W functions, the texts are the same on every system.
TEST(Resources, EachLanguageReadsBackAsItsOwnTexts)
{
    std::vector<std::wstring> japanese = DialogTexts(IDD_SETTINGS, JAPANESE_RESOURCES);
    ASSERT_FALSE(japanese.empty());
    EXPECT_EQ(L"Tavrelleの設定", japanese[0]);
    EXPECT_TRUE(Holds(japanese, L"検索ファイル数"));
    EXPECT_TRUE(Holds(japanese, L"表示順番"));   // 表 is 95 5C in code page 932
    EXPECT_TRUE(Holds(japanese, L"ｷｬﾝｾﾙ"));
    EXPECT_EQ(L"バージョン情報(Tavrelle)", DialogTexts(IDD_ABOUT, JAPANESE_RESOURCES).at(0));

    const int dialogs[] = { IDD_SETTINGS, IDD_ABOUT };
    for (int id : dialogs) {
        std::vector<std::wstring> english = DialogTexts(id, ENGLISH_RESOURCES);
        ASSERT_FALSE(english.empty()) << "dialog " << id;
        // A text that starts with 0xFFFF is replaced by an empty one, so none of its characters
        // are checked. An empty text is harmless too, because index 0 of an empty string reads as
        // the terminator. The accepted range is 0x20 to 0x7E: a letter such as 0xE9 fails.
        for (size_t i = 0; i < english.size(); ++i)
            for (wchar_t c : english[i][0] == 0xFFFF ? std::wstring() : english[i])   // an icon's ordinal
                EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "dialog " << id << ", text " << i << ": " << Narrow(english[i]);
    }
    EXPECT_EQ(L"Tavrelle Settings", DialogTexts(IDD_SETTINGS, ENGLISH_RESOURCES).at(0));
    EXPECT_EQ(L"About Tavrelle", DialogTexts(IDD_ABOUT, ENGLISH_RESOURCES).at(0));
}

namespace {

// How much wider than its text a control must be: the frame of a push
// button, the box of a check box, the inset of a group box's caption.
int Room(HWND control)
{
    WCHAR className[32] = L"";
    GetClassNameW(control, className, 32);
    if (lstrcmpiW(className, L"Button") != 0)
        return 0;
    // The button type is a number in the low bits, not a set of flags, so it must be masked out
    // and compared whole. BS_GROUPBOX is 7, for instance, and contains the bit of
    // BS_DEFPUSHBUTTON, which is 1.
    switch (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX:
    case BS_CHECKBOX:
        return GetSystemMetrics(SM_CXMENUCHECK) + 4;
    case BS_GROUPBOX:
        return 16;
    default:
        // Both push button types end here. The allowance covers the left and right sides: with an
        // edge of 2 pixels it is 2 * (2 + 2) = 8.
        return 2 * (GetSystemMetrics(SM_CXEDGE) + 2);
    }
}

} // namespace

// The English texts are the ones a translation could have made too long:
// each must fit its control in the dialog's font. (The Japanese templates
// are kept exactly as they are.)
TEST(Resources, EveryEnglishLabelFitsItsControl)
{
    const int dialogs[] = { IDD_SETTINGS, IDD_ABOUT };
    for (int id : dialogs) {
        HWND dialog = CreateDialogIndirectParamW(GetModuleHandleA(NULL), DialogResource(id, ENGLISH_RESOURCES),
                                                 NULL, InertDialogProc, 0);
        ASSERT_TRUE(dialog != NULL) << "dialog " << id;
        int row = 0;
        // The row is advanced in the loop header, so skipped controls are counted too and row + 1
        // agrees with the numbering in the control tables.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++row) {
            std::wstring text = TextOf(child);
            WCHAR className[32] = L"";
            GetClassNameW(child, className, 32);
            // Edits and combo boxes hold values rather than labels, and an icon's text is only its
            // ordinal.
            if (text.empty() || text[0] == 0xFFFF || lstrcmpiW(className, L"Edit") == 0 ||
                lstrcmpiW(className, L"ComboBox") == 0)
                continue;
            HDC dc = GetDC(child);
            // A fresh DC has the system font selected. Without the control's own font the measured
            // width would be that of other letters.
            HGDIOBJ previous = SelectObject(dc, (HGDIOBJ)SendMessageW(child, WM_GETFONT, 0, 0));
            SIZE extent = { 0, 0 };
            // The text is measured as a single line, and the ampersand of a shortcut key is
            // counted although it is not drawn, so the measure is slightly strict.
            GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &extent);
            // The font belongs to the dialog, so it is deselected before the DC goes back.
            SelectObject(dc, previous);
            ReleaseDC(child, dc);
            RECT client;
            GetClientRect(child, &client);
            // A client rectangle starts at 0, so right and bottom are its width and height. A text
            // 40 pixels wide on a push button with room 8 needs 48. The height below gets no
            // allowance.
            EXPECT_LE(extent.cx + Room(child), client.right) << "dialog " << id << ", control " << row + 1 << ": "
                                                              << Narrow(text);
            EXPECT_LE(extent.cy, client.bottom) << "dialog " << id << ", control " << row + 1 << ": " << Narrow(text);
        }
        DestroyWindow(dialog);
    }
}

namespace {

// One expected control. An id of -1 marks a control that has no id of its own.
struct ControlWords {
    int id;
    const char *className;
    DWORD style, exStyle;
};

const DWORD SHOWN = WS_CHILD | WS_VISIBLE;
// CBS_SORT is left out on purpose of the comparison: a template that sets it differs from this
// word and fails.
const DWORD LIST = SHOWN | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
const DWORD PUSH = SHOWN | BS_PUSHBUTTON | WS_TABSTOP;
const DWORD CHECK = SHOWN | BS_AUTOCHECKBOX | WS_TABSTOP;
const DWORD EDIT = SHOWN | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
const DWORD LABEL = SHOWN | SS_LEFT | WS_GROUP;
// WS_VISIBLE is not among these bits, so the dialogs the tests create stay off the screen.
const DWORD DIALOG = DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Rows are matched by position, so a control added to or moved in the template needs the same
// change here. Row 10 is the only one that starts hidden.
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

// The two link labels carry SS_NOTIFY, without which a static control does not report clicks to
// its dialog.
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
    // Both languages are held to the same tables: a translation may change texts, but not the
    // controls, their order or their styles.
    const LANGID languages[] = { JAPANESE_RESOURCES, ENGLISH_RESOURCES };
    for (LANGID language : languages)
    for (const auto &want : dialogs) {
        SCOPED_TRACE(testing::Message() << "dialog " << want.id << ", language " << std::hex << language);
        DialogTemplate dialog = ReadDialogTemplate(want.id, language);
        EXPECT_EQ(DIALOG, dialog.style) << std::hex << dialog.style;
        EXPECT_EQ(0u, dialog.exStyle) << std::hex << dialog.exStyle;
        // Must stop the test on a mismatch, because the loop below indexes the template's controls
        // by the table's count.
        ASSERT_EQ(want.count, dialog.controls.size());
        for (size_t i = 0; i < want.count; ++i) {
            const ControlWords &row = want.controls[i];
            const TemplateItem &control = dialog.controls[i];
            SCOPED_TRACE(testing::Message() << "row " << i + 1);
            // The cast turns -1 into 0xFFFFFFFF, the unsigned form in which the template's id is
            // compared.
            EXPECT_EQ((DWORD)row.id, control.id);
            EXPECT_STRCASEEQ(row.className, control.className.c_str());
            EXPECT_EQ(row.style, control.style)
                << std::hex << "want " << row.style << ", template " << control.style;
            EXPECT_EQ(row.exStyle, control.exStyle)
                << std::hex << "want " << row.exStyle << ", template " << control.exStyle;
        }
    }
}
