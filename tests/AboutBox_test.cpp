// The About box on the real dialog manager: template 115 as the system builds
// it, the hand cursor, the link labels' fonts, paint, pointer and clicks, and
// what each opening leaves behind. A recorder stands in for the shell, so no
// browser or mail program starts.
#include "settings/AboutBox.h"
#include "framework/UiLanguage.h"
#include "support/DialogTemplate.h"
#include "saver/SaverState.h"
#include "resources/resource.h"
#include "BuildSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string.h>
#include <wchar.h>
#include <string>
#include <vector>

namespace {

// One call that reached the recorder. The address is held as narrow text, so a test can compare it
// with the plain string macros.
struct OpenedAddress {
    HWND owner;
    std::string address;
};
// Shared by the tests. SetUp empties it, and the click test empties it again before each row, so
// its size counts the calls of that row alone.
std::vector<OpenedAddress> opened;

// Takes the shell's place in the seams. The text is copied into a string, so the caller's buffer
// need not outlive the call.
void RecordAddress(HWND owner, const WCHAR *address)
{
    opened.push_back(OpenedAddress{owner, Narrow(address)});
}

// Handles nothing, so the dialog manager's own defaults apply and a test sees the template's
// texts, styles and fonts before AboutDialogProc has touched the link labels.
INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSaverState()->instance = GetModuleHandleA(NULL);
        // Cleared so that a cursor found here later was stored by an opening of this test, not
        // left over from an earlier one.
        GetSaverState()->linkCursor = NULL;
        // The setter hands back the seams it replaces; they are kept until TearDown puts them
        // back, so the recorder does not outlast the test.
        previousSeams = SetAboutBoxSeams({ RecordAddress });
        opened.clear();
    }
    void TearDown() override { SetAboutBoxSeams(previousSeams); }

    // Stands in for the settings dialog. It lives as long as the program:
    // under Wine, closing a process's last active window costs seconds.
    static HWND Owner()
    {
        static TestWindow owner(320, 240);
        return owner.Handle();
    }

    // A modeless About box in the user's language, or the Japanese one,
    // shown and painted; DestroyWindow ends it.
    static HWND OpenModeless(DLGPROC procedure = AboutDialogProc, bool japanese = false)
    {
        HWND dialog = japanese ? CreateDialogIndirectParamW(GetModuleHandleW(NULL),
                                                            DialogResource(IDD_ABOUT, JAPANESE_RESOURCES),
                                                            Owner(), procedure, 0)
                               : CreateUiDialog(GetModuleHandleW(NULL), IDD_ABOUT, Owner(), procedure, 0);
        // A failed creation is passed back as NULL for the caller's ASSERT. Otherwise UpdateWindow
        // paints at once and the pump handles what is still queued, so a test starts on a painted
        // box.
        if (dialog) {
            ShowWindow(dialog, SW_SHOW);
            UpdateWindow(dialog);
            PumpMessages();
        }
        return dialog;
    }

    AboutBoxSeams previousSeams = {};
};

// Windows may return a conversion handle instead of the address when the procedure was set through
// the ANSI call, so a match with LinkLabelProc also relies on its being installed through the wide
// one.
WNDPROC ProcedureOf(HWND window)
{
    return (WNDPROC)GetWindowLongPtrW(window, GWLP_WNDPROC);
}

// GetObjectA returns 0 for a handle that is no longer an object, so the size test also shows that
// the font is alive. The 0xCC fill makes fields left unwritten stand out in a comparison.
LOGFONTA LogFontOf(HGDIOBJ font)
{
    LOGFONTA logFont;
    memset(&logFont, 0xCC, sizeof logFont);
    EXPECT_EQ((int)sizeof logFont, GetObjectA(font, sizeof logFont, &logFont));
    return logFont;
}

// A RECT is laid out as two POINTs, hence the count of 2. The result is in the parent's client
// pixels, the same space MapDialogRect gives.
RECT ClientRectInParent(HWND child)
{
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(NULL, GetParent(child), (POINT *)&rect, 2);
    return rect;
}

// Makes code page 932 bytes readable in a failure message: 0x83 0x6F becomes "83 6F ". The
// unsigned pointer matters, since a negative char would widen to FFFFFF83 and be cut to "FFF" by
// the four-byte buffer.
std::string Hex(const char *text)
{
    std::string out;
    for (const unsigned char *p = (const unsigned char *)text; *p; ++p) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02X ", *p);
        out += hex;
    }
    return out;
}

}  // namespace

TEST_F(AboutBox, TemplateBuildsTheLayout)
{
    HWND dialog = OpenModeless(InertDialogProc, true);
    ASSERT_TRUE(dialog != NULL);

    // Texts are read with the wide functions, as code page 932: the same on
    // every system.
    WCHAR caption[64];
    wmemset(caption, 0xCC, 64);
    GetWindowTextW(dialog, caption, 64);
    // "バージョン情報(Tavrelle)"
    EXPECT_EQ("\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x8F\xEE\x95\xF1(Tavrelle)", Narrow(caption))
        << Hex(Narrow(caption).c_str());

    // The bits in wanted must all be there, but the system may add others such as WS_VISIBLE, so
    // the style is masked rather than compared whole. The second test names the bits that must be
    // absent.
    const DWORD wanted = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    DWORD style = (DWORD)GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_EQ(wanted, style & wanted) << std::hex << style;
    EXPECT_EQ(0u, style & (WS_CHILD | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << std::hex << style;

    // The conversion depends on the dialog's font, so the size is given in dialog units. With the
    // origin at 0, right and bottom are the width and height.
    RECT size = {0, 0, 235, 125};
    MapDialogRect(dialog, &size);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(size.right, client.right);
    EXPECT_EQ(size.bottom, client.bottom);

    // DS_CENTER with no owner: the middle of the work area.
    RECT work, frame;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(dialog, &frame);
    // One pixel of slack covers halving an odd size: a frame 241 high in a work area of 1080 spans
    // 419 to 660, whose middle is 539 in integers, against 540.
    EXPECT_NEAR((work.left + work.right) / 2, (frame.left + frame.right) / 2, 1);
    EXPECT_NEAR((work.top + work.bottom) / 2, (frame.top + frame.bottom) / 2, 1);

    // The ANSI record serves for the height. The face name comes from the wide one, because the
    // ANSI call would convert it through the system's code page.
    LOGFONTA font = LogFontOf((HGDIOBJ)SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTW wideFont;
    GetObjectW((HGDIOBJ)SendMessageW(dialog, WM_GETFONT, 0, 0), sizeof wideFont, &wideFont);
    EXPECT_EQ("\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", Narrow(wideFont.lfFaceName))  // "ＭＳ Ｐゴシック"
        << Hex(Narrow(wideFont.lfFaceName).c_str());
    HDC screen = GetDC(NULL);
    // A negative height asks for the character height without internal leading. Nine points at 96
    // dots per inch give MulDiv(9, 96, 72) = 12, so -12.
    EXPECT_EQ(-MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72), font.lfHeight);
    ReleaseDC(NULL, screen);

    // One control as the template should give it. A NULL text skips the text comparison, while ""
    // demands an empty one.
    struct Row {
        const char *className;
        int id;
        RECT place;   // x, y, width, height in dialog units
        DWORD style;  // beyond WS_CHILD | WS_VISIBLE
        const char *text;
    };
    const Row rows[] = {
        /* 1 */ {"Button", IDOK, {173, 25, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP, "OK"},
        /* 2 */ {"Static", -1, {13, 23, 20, 20}, SS_ICON, NULL},
        /* 3 */ {"Static", -1, {47, 37, 116, 11}, SS_LEFT | WS_GROUP, TAVRELLE_RIGHTS_NOTICE},
        /* 4 */ {"Static", -1, {46, 23, 83, 11}, SS_LEFT | WS_GROUP, TAVRELLE_VERSION_LABEL},
        /* 5 */ {"Static", -1, {7, 93, 221, 1}, SS_BLACKFRAME, ""},
        /* 6 */ {"Static", IDC_MAIL_LINK, {45, 60, 171, 10}, SS_LEFT | SS_NOTIFY | WS_GROUP,
                 "EMail : " TAVRELLE_MAIL_ADDRESS},
        /* 7 */ {"Static", IDC_WEB_LINK, {45, 73, 143, 10}, SS_LEFT | SS_NOTIFY | WS_GROUP,
                 "URL  : " TAVRELLE_WEB_ADDRESS},
    };
    HWND child = GetWindow(dialog, GW_CHILD);
    // The children follow one another in template order, so row and control advance together. The
    // ASSERT stops before a NULL child is used, and the child left after the last row must be
    // NULL.
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        const Row &row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i + 1));
        ASSERT_TRUE(child != NULL);
        char className[32] = "";
        GetClassNameA(child, className, sizeof className);
        EXPECT_STREQ(row.className, className);
        EXPECT_EQ(row.id, GetDlgCtrlID(child));
        // Compared whole, unlike the dialog's style: a single extra bit in the template fails the
        // row.
        EXPECT_EQ(row.style | WS_CHILD | WS_VISIBLE, (DWORD)GetWindowLongA(child, GWL_STYLE));
        // The dialog manager converts origin and size separately.
        RECT place = row.place;
        // Width and height stand in right and bottom and are scaled as lengths. With 6 pixels to 4
        // units, x 45 becomes 68 and width 171 becomes 257; converting the edge 216 to 324 instead
        // would give a width of 256.
        MapDialogRect(dialog, &place);
        RECT actual = ClientRectInParent(child);
        EXPECT_EQ(place.left, actual.left);
        EXPECT_EQ(place.top, actual.top);
        // An icon control takes the size of its icon.
        if (strcmp(row.className, "Static") != 0 || (row.style & SS_TYPEMASK) != SS_ICON) {
            EXPECT_EQ(place.right, actual.right - actual.left);
            EXPECT_EQ(place.bottom, actual.bottom - actual.top);
        }
        if (row.text) {
            WCHAR text[128];
            wmemset(text, 0xCC, 128);
            GetWindowTextW(child, text, 128);
            EXPECT_EQ(row.text, Narrow(text));
        }
    }
    EXPECT_TRUE(child == NULL) << "more controls than the layout has";

    // The icon is the second child, row 2 of the table.
    HWND icon = GetWindow(GetWindow(dialog, GW_CHILD), GW_HWNDNEXT);
    // LoadIconA shares one handle for a resource, so equal handles mean the same icon.
    EXPECT_TRUE(SendMessageA(icon, STM_GETICON, 0, 0) ==
                (LRESULT)LoadIconA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDI_APP)));
    DestroyWindow(dialog);
}

TEST_F(AboutBox, HandCursorHasItsHotSpotOnTheFingertip)
{
    HCURSOR hand = LoadCursorA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDC_LINK_HAND));
    ASSERT_TRUE(hand != NULL);
    ICONINFO info;
    memset(&info, 0, sizeof info);
    ASSERT_TRUE(GetIconInfo(hand, &info));
    // FALSE marks a cursor; for an icon the hot spot would carry no meaning.
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(6u, info.xHotspot);
    EXPECT_EQ(0u, info.yHotspot);

    // Monochrome: no colour bitmap, and the mask holds the AND half above the XOR half.
    EXPECT_TRUE(info.hbmColor == NULL);
    BITMAP mask;
    ASSERT_EQ((int)sizeof mask, GetObjectA(info.hbmMask, sizeof mask, &mask));
    EXPECT_EQ(32, mask.bmWidth);
    ASSERT_EQ(64, mask.bmHeight);
    // A row of 32 pixels at one bit each takes 4 bytes and needs no padding, so the 64 rows fill
    // the buffer exactly.
    unsigned char bits[4 * 64];
    memset(bits, 0xCC, sizeof bits);
    ASSERT_EQ((LONG)sizeof bits, GetBitmapBits(info.hbmMask, sizeof bits, bits));
    // A 0 in the AND half means that the picture covers the pixel. The leftmost pixel is the
    // highest bit: x = 6 reads byte 0 shifted by 1, x = 31 reads byte 3 shifted by 0. Callers keep
    // y below 32 to stay in that half.
    auto opaque = [&](int x, int y) { return ((bits[y * 4 + x / 8] >> (7 - x % 8)) & 1) == 0; };
    EXPECT_TRUE(opaque(6, 0)) << "the hot spot lies on the hand";
    // Stays -1 if no pixel is covered. The outer loop stops after the first row that sets it, so
    // later rows cannot overwrite it.
    int firstOpaqueRow = -1;
    for (int y = 0; y < 32 && firstOpaqueRow < 0; ++y)
        for (int x = 0; x < 32; ++x)
            if (opaque(x, y))
                firstOpaqueRow = y;
    EXPECT_EQ(0, firstOpaqueRow) << "the fingertip is the top of the picture";
    EXPECT_FALSE(opaque(0, 0));
    EXPECT_FALSE(opaque(31, 31));

    // GetIconInfo makes new bitmaps that belong to the caller. The colour one is deleted too if it
    // exists, since the EXPECT above does not stop the test.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}

namespace {

// One modal opening, driven from inside: the wrapper watches the labels around
// AboutDialogProc's own handling and posts the key or click that should end it.
enum Ending { PressEnter, PressEscape, ClickOk, CloseBox };

// What one opening showed, filled in by DrivenAboutProc while the modal loop runs and read by the
// test after it returns. The tests clear it with memset, so it must stay plain data.
struct Opening {
    Ending ending;
    bool whenShown;  // end it only once the modal loop has shown it
    WNDPROC ownWeb, ownMail;
    bool installed, restored, underlinedCopies, cursorLoaded, wasVisible;
    // Kept past the end of the box, so that the test can ask whether the handles still name
    // objects.
    HFONT linkFonts[2];
};
// A global because the openings pass 0 as the dialog's parameter and the procedure has no other
// way to reach the test.
Opening opening;

// SAFETY_RESULT equals neither IDOK nor IDCANCEL, so a box that had to be ended by the safety
// timer fails its row instead of hanging the run.
enum { SAFETY_TIMER = 1, ENDING_TIMER = 2, SAFETY_RESULT = 0x7777 };

// Posts rather than sends, because it may run inside WM_INITDIALOG, before the modal loop starts.
// The message waits in the queue until the loop fetches it and the dialog manager turns the key
// into its command.
void PostEnding(HWND dialog)
{
    opening.wasVisible = IsWindowVisible(dialog) != FALSE;
    // Keys go where the keyboard is, as typed keys would.
    HWND focus = GetFocus() ? GetFocus() : dialog;
    switch (opening.ending) {
    case PressEnter:
        PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 0);
        break;
    case PressEscape:
        PostMessageA(focus, WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    case ClickOk:
        PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        break;
    case CloseBox:
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

// Called after AboutDialogProc has handled WM_INITDIALOG, when the labels carry their link fonts.
// Each must match the dialog's font in height, weight, character set and face, and add the
// underline.
void CheckLinkFonts(HWND dialog, HWND web, HWND mail)
{
    LOGFONTA dialogFont = LogFontOf((HGDIOBJ)SendMessageA(dialog, WM_GETFONT, 0, 0));
    opening.linkFonts[0] = (HFONT)SendMessageA(web, WM_GETFONT, 0, 0);
    opening.linkFonts[1] = (HFONT)SendMessageA(mail, WM_GETFONT, 0, 0);
    // The two labels must have separate handles. From here the flag can only fall, so one mismatch
    // in either font is enough to leave it false.
    opening.underlinedCopies = opening.linkFonts[0] != opening.linkFonts[1];
    for (HFONT font : opening.linkFonts) {
        LOGFONTA link = LogFontOf(font);
        LOGFONTA expected = dialogFont;
        expected.lfUnderline = 1;
        opening.underlinedCopies = opening.underlinedCopies &&
            link.lfHeight == expected.lfHeight && link.lfWeight == expected.lfWeight &&
            link.lfUnderline == 1 && link.lfCharSet == expected.lfCharSet &&
            strcmp(link.lfFaceName, expected.lfFaceName) == 0;
    }
}

// Looks at the labels before and after passing a message to AboutDialogProc, which is how it sees
// the procedures being installed and put back. Its own two timers are answered here and not passed
// on.
INT_PTR CALLBACK DrivenAboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND web = GetDlgItem(dialog, IDC_WEB_LINK);
    HWND mail = GetDlgItem(dialog, IDC_MAIL_LINK);
    // Must come before the call to AboutDialogProc, which replaces both procedures; WM_DESTROY
    // compares against these values.
    if (message == WM_INITDIALOG) {
        opening.ownWeb = ProcedureOf(web);
        opening.ownMail = ProcedureOf(mail);
    }
    if (message == WM_TIMER && wParam == SAFETY_TIMER) {
        EndDialog(dialog, SAFETY_RESULT);
        return TRUE;
    }
    if (message == WM_TIMER && wParam == ENDING_TIMER) {
        // The loop shows the box when its queue first runs dry, which may
        // come after a tick; the safety timer ends a box never shown.
        if (!IsWindowVisible(dialog))
            return TRUE;
        // Stopped first, so that a further tick cannot post a second ending.
        KillTimer(dialog, ENDING_TIMER);
        PostEnding(dialog);
        return TRUE;
    }
    INT_PTR result = AboutDialogProc(dialog, message, wParam, lParam);
    switch (message) {
    case WM_INITDIALOG:
        // Read after AboutDialogProc has returned, so the labels should now have its procedure.
        opening.installed = ProcedureOf(web) == LinkLabelProc && ProcedureOf(mail) == LinkLabelProc;
        opening.cursorLoaded = GetSaverState()->linkCursor ==
            LoadCursorA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDC_LINK_HAND));
        CheckLinkFonts(dialog, web, mail);
        // Five seconds at most for an opening. Both timers belong to the dialog window and go with
        // it.
        SetTimer(dialog, SAFETY_TIMER, 5000, NULL);
        if (opening.whenShown)
            SetTimer(dialog, ENDING_TIMER, 10, NULL);
        else
            PostEnding(dialog);
        break;
    // WM_DESTROY reaches the dialog while its children still exist, so the labels' procedures can
    // be read after AboutDialogProc has done its clean-up.
    case WM_DESTROY:
        opening.restored = ProcedureOf(web) == opening.ownWeb && ProcedureOf(mail) == opening.ownMail;
        break;
    }
    return result;
}

// Starts at -1, neither TRUE nor FALSE, so a WM_INITDIALOG that never came is told apart from
// either answer.
INT_PTR initResult = -1;

// Notes the answer to WM_INITDIALOG and passes it on unchanged, since the dialog manager sets the
// default focus on TRUE.
INT_PTR CALLBACK DrivenInitProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = AboutDialogProc(dialog, message, wParam, lParam);
    if (message == WM_INITDIALOG)
        initResult = result;
    return result;
}

}  // namespace

TEST_F(AboutBox, EveryOpeningEndsWithItsResultAndLeavesNothingBehind)
{
    struct Row {
        Ending ending;
        INT_PTR result;
    };
    const Row rows[] = {
        /* 0 */ {PressEnter, IDOK},
        /* 1 */ {ClickOk, IDOK},
        /* 2 */ {PressEscape, IDCANCEL},
        /* 3 */ {CloseBox, IDCANCEL},
    };
    // The GDI object count after the first round, the level that the nine later rounds must return
    // to.
    DWORD gdiSettled = 0;
    for (int round = 0; round < 10; ++round) {
        for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
            SCOPED_TRACE("row " + std::to_string(i) + ", round " + std::to_string(round));
            // Clears whenShown as well, so DrivenAboutProc posts the ending straight from
            // WM_INITDIALOG, and no flag of the previous opening can pass for this one's.
            memset(&opening, 0, sizeof opening);
            opening.ending = rows[i].ending;
            INT_PTR result = DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_ABOUT),
                                             Owner(), DrivenAboutProc, 0);
            ASSERT_EQ(rows[i].result, result);
            EXPECT_TRUE(opening.installed);
            EXPECT_TRUE(opening.cursorLoaded);
            EXPECT_TRUE(opening.underlinedCopies);
            EXPECT_TRUE(opening.restored);
            // Deleted handles name no object any more.
            EXPECT_EQ(0u, GetObjectType(opening.linkFonts[0]));
            EXPECT_EQ(0u, GetObjectType(opening.linkFonts[1]));
            EXPECT_TRUE(IsWindowEnabled(Owner()));
            // The first round loads what the process keeps afterwards: the
            // shared icon and cursor, and what the platform caches for
            // drawing a pressed button.
            if (round == 0 && i + 1 == sizeof rows / sizeof rows[0]) {
                gdiSettled = GdiObjectCount();
                // Proves that the counter moves. With one that stood still, the final comparison
                // would pass whatever was leaked.
                HFONT probe = CreateFontA(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
                ASSERT_EQ(gdiSettled + 1, GdiObjectCount()) << "the count must see a font";
                DeleteObject(probe);
            }
        }
    }
    // One handle lost in each opening would show as 36 more here: nine rounds of four.
    EXPECT_EQ(gdiSettled, GdiObjectCount());
    EXPECT_TRUE(opened.empty());
}

// A hidden box is never activated, so the dialog manager's focus on
// activation cannot hide a WM_INITDIALOG that asked for the default focus.
TEST_F(AboutBox, OpeningLeavesTheFocusWhereItWas)
{
    // Starts with no focus in this thread, so a focus found afterwards was set by the opening.
    SetFocus(NULL);
    initResult = -1;
    HWND dialog = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_ABOUT), Owner(),
                                     DrivenInitProc, 0);
    ASSERT_TRUE(dialog != NULL);
    EXPECT_FALSE(IsWindowVisible(dialog));
    // FALSE tells the dialog manager to leave the focus alone.
    EXPECT_EQ(FALSE, initResult);
    EXPECT_TRUE(GetFocus() == NULL) << "focus on control " << GetDlgCtrlID(GetFocus());
    DestroyWindow(dialog);
}

// The openings above end before the modal loop first shows the box, which
// keeps forty of them quick; these end a shown box, the keys going to the
// control that has the focus.
TEST_F(AboutBox, ShownBoxEndsWithEnterAndEscape)
{
    struct Row {
        Ending ending;
        INT_PTR result;
    };
    const Row rows[] = {
        /* 0 */ {PressEnter, IDOK},
        /* 1 */ {PressEscape, IDCANCEL},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        memset(&opening, 0, sizeof opening);
        opening.ending = rows[i].ending;
        // Makes DrivenAboutProc start the ending timer instead of posting at once.
        opening.whenShown = true;
        INT_PTR result = DialogBoxParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_ABOUT),
                                         Owner(), DrivenAboutProc, 0);
        // Stays false if the safety timer had to end the box, because PostEnding then never ran.
        EXPECT_TRUE(opening.wasVisible);
        EXPECT_EQ(rows[i].result, result);
        EXPECT_TRUE(opening.restored);
        EXPECT_TRUE(IsWindowEnabled(Owner()));
    }
}

// Plays the system's part without moving the real pointer: it asks the control about a point, then
// sends WM_SETCURSOR to the window that would receive it.
TEST_F(AboutBox, PointerTurnsIntoTheHandOnlyOverTheLinks)
{
    HWND dialog = OpenModeless();
    ASSERT_TRUE(dialog != NULL);
    HCURSOR hand = LoadCursorA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDC_LINK_HAND));
    HCURSOR arrow = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    // A cursor that none of the rows expects, so a WM_SETCURSOR that changes nothing is noticed.
    HCURSOR sentinel = LoadCursorA(NULL, (LPCSTR)IDC_WAIT);
    ASSERT_TRUE(GetSaverState()->linkCursor == hand);

    // The third child, the rights notice. It lacks SS_NOTIFY, so a static control reports its area
    // as HTTRANSPARENT.
    HWND rights = GetWindow(GetWindow(GetWindow(dialog, GW_CHILD), GW_HWNDNEXT), GW_HWNDNEXT);
    struct Row {
        HWND control;
        LRESULT hit;      // what the control answers for a point inside it
        HCURSOR cursor;   // what the pointer then shows
    };
    const Row rows[] = {
        /* 0 */ {GetDlgItem(dialog, IDC_MAIL_LINK), HTCLIENT, hand},
        /* 1 */ {GetDlgItem(dialog, IDC_WEB_LINK), HTCLIENT, hand},
        /* 2 */ {rights, HTTRANSPARENT, arrow},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        RECT rect;
        GetWindowRect(rows[i].control, &rect);
        // WM_NCHITTEST takes screen coordinates, which GetWindowRect already gives.
        LPARAM middle = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        LRESULT hit = SendMessageA(rows[i].control, WM_NCHITTEST, 0, middle);
        EXPECT_EQ(rows[i].hit, hit);
        // The pointer's window is the control only if it claims the point.
        HWND under = hit == HTTRANSPARENT ? dialog : rows[i].control;
        // Set anew for each row, or the hand from row 0 would let row 1 pass without any work.
        SetCursor(sentinel);
        SendMessageA(under, WM_SETCURSOR, (WPARAM)under, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_TRUE(GetCursor() == rows[i].cursor);
    }
    DestroyWindow(dialog);
}

TEST_F(AboutBox, OnlyTheClickNotificationOpensAnAddress)
{
    HWND dialog = OpenModeless();
    ASSERT_TRUE(dialog != NULL);
    HWND mail = GetDlgItem(dialog, IDC_MAIL_LINK);
    HWND web = GetDlgItem(dialog, IDC_WEB_LINK);
    HWND rights = GetWindow(GetWindow(GetWindow(dialog, GW_CHILD), GW_HWNDNEXT), GW_HWNDNEXT);
    // The mail label's address gains the mailto: scheme on its way to the shell; the web address
    // goes as it stands.
    const char *mailto = "mailto:" TAVRELLE_MAIL_ADDRESS;
    const char *site = TAVRELLE_WEB_ADDRESS;

    // The first two are mouse messages to the label. The third hands the double-click notification
    // straight to AboutDialogProc, so its effect is seen apart from the click that comes before
    // it.
    enum Gesture { Click, DoubleClick, DoubleClickNotification };
    struct Row {
        HWND label;
        Gesture gesture;
        const char *address;  // handed to the shell once, or NULL for none
    };
    const Row rows[] = {
        /* 0 */ {mail, Click, mailto},
        /* 1 */ {web, Click, site},
        /* 2 */ {mail, DoubleClick, mailto},
        /* 3 */ {web, DoubleClick, site},
        /* 4 */ {mail, DoubleClickNotification, NULL},
        /* 5 */ {web, DoubleClickNotification, NULL},
        /* 6 */ {rights, DoubleClick, NULL},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const Row &row = rows[i];
        opened.clear();
        LPARAM point = MAKELPARAM(4, 4);
        switch (row.gesture) {
        case DoubleClick:
            // The messages of a real double click. The four together must open the address once,
            // through the first press; a second opening would come from treating the double click
            // as another click.
            SendMessageA(row.label, WM_LBUTTONDOWN, MK_LBUTTON, point);
            SendMessageA(row.label, WM_LBUTTONUP, 0, point);
            SendMessageA(row.label, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
            SendMessageA(row.label, WM_LBUTTONUP, 0, point);
            break;
        case Click:
            SendMessageA(row.label, WM_LBUTTONDOWN, MK_LBUTTON, point);
            SendMessageA(row.label, WM_LBUTTONUP, 0, point);
            break;
        case DoubleClickNotification:
            // TRUE says that the notification was handled, although nothing is opened.
            EXPECT_EQ(TRUE, AboutDialogProc(dialog, WM_COMMAND,
                                            MAKEWPARAM(GetDlgCtrlID(row.label), STN_DBLCLK),
                                            (LPARAM)row.label));
            break;
        }
        // Anything still posted is handled before the calls are counted.
        PumpMessages();
        if (row.address) {
            // Fatal, because the next lines read element 0.
            ASSERT_EQ(1u, opened.size());
            EXPECT_EQ(row.address, opened[0].address);
            EXPECT_TRUE(opened[0].owner == dialog);
        } else {
            // The streamed text is evaluated only when the expectation fails, so opened[0] is not
            // touched while the list is empty.
            EXPECT_TRUE(opened.empty()) << opened.size() << " calls, first " << opened[0].address;
        }
        EXPECT_TRUE(IsWindowVisible(dialog)) << "the box stays open";
    }
    DestroyWindow(dialog);
}

namespace {

// The client area of a label, row after row: in a label 100 wide, x 3, y 2 is element 203. At does
// no range check, so callers stay inside width and height.
struct LabelPixels {
    int width, height;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[y * width + x]; }
};

// Forces a fresh erase and paint, then reads the pixels back from the window. The label must be
// visible, since GetPixel gives CLR_INVALID for a point that is clipped away.
LabelPixels ReadLabel(HWND label)
{
    InvalidateRect(label, NULL, TRUE);
    UpdateWindow(label);
    PumpMessages();
    RECT client;
    GetClientRect(label, &client);
    LabelPixels read = {client.right, client.bottom, {}};
    HDC dc = GetDC(label);
    for (int y = 0; y < read.height; ++y)
        for (int x = 0; x < read.width; ++x)
            read.pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(label, dc);
    return read;
}

// The row with the most blue pixels is the underline; its rightmost blue
// pixel ends the painted text.
void FindUnderline(const LabelPixels &read, int *blueInRow, int *rightmostBlue)
{
    *blueInRow = 0;
    *rightmostBlue = -1;
    // The comparison is strict, so the upper of two equal rows is kept. Without any blue the
    // results stay 0 and -1.
    for (int y = 0; y < read.height; ++y) {
        int count = 0, rightmost = -1;
        for (int x = 0; x < read.width; ++x)
            if (read.At(x, y) == RGB(0, 0, 255)) {
                ++count;
                rightmost = x;
            }
        if (count > *blueInRow) {
            *blueInRow = count;
            *rightmostBlue = rightmost;
        }
    }
}

// A DC from GetDC starts with the system font, so the label's own font is selected for measuring
// and the old one put back before the DC is released.
int TextWidth(HWND label, const char *text, int length)
{
    HDC dc = GetDC(label);
    HGDIOBJ oldFont = SelectObject(dc, (HGDIOBJ)SendMessageA(label, WM_GETFONT, 0, 0));
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, text, length, &extent);
    SelectObject(dc, oldFont);
    ReleaseDC(label, dc);
    return extent.cx;
}

}  // namespace

TEST_F(AboutBox, LinksArePaintedBlueAndUnderlinedOnTheButtonFace)
{
    HWND dialog = OpenModeless();
    ASSERT_TRUE(dialog != NULL);
    const int ids[] = {IDC_MAIL_LINK, IDC_WEB_LINK};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE("label " + std::to_string(ids[i]));
        HWND label = GetDlgItem(dialog, ids[i]);
        char text[128] = "";
        int length = GetWindowTextA(label, text, sizeof text);
        int width = TextWidth(label, text, length);
        LabelPixels read = ReadLabel(label);
        int blueInRow, rightmost;
        FindUnderline(read, &blueInRow, &rightmost);
        // A tenth is left for columns that are not pure blue: text 200 wide needs 180 blue pixels
        // in its best row.
        EXPECT_GE(blueInRow, width * 9 / 10) << "an underline as long as the text";
        // Columns count from 0, so text 200 wide should end in column 199, give or take one.
        EXPECT_NEAR(width - 1, rightmost, 1);
        int face = 0;
        for (COLORREF pixel : read.pixels)
            face += pixel == GetSysColor(COLOR_BTNFACE);
        EXPECT_GT(face, (int)read.pixels.size() / 2) << "the rest is the button face";
    }
    // Painting selects the link font and puts the old one back; it makes nothing.
    DWORD gdiBefore = GdiObjectCount();
    for (int paint = 0; paint < 10; ++paint)
        for (int id : ids) {
            InvalidateRect(GetDlgItem(dialog, id), NULL, TRUE);
            UpdateWindow(GetDlgItem(dialog, id));
        }
    EXPECT_EQ(gdiBefore, GdiObjectCount());
    DestroyWindow(dialog);
}

// The label's own erase paints nothing, so whatever lay under the text shows
// between the strokes unless the text is drawn with an opaque background.
TEST_F(AboutBox, LinkTextCoversWhatLayUnderItWithTheButtonFace)
{
    HWND dialog = OpenModeless();
    ASSERT_TRUE(dialog != NULL);
    const int ids[] = {IDC_MAIL_LINK, IDC_WEB_LINK};
    for (int id : ids) {
        SCOPED_TRACE("label " + std::to_string(id));
        HWND label = GetDlgItem(dialog, id);
        char text[128] = "";
        int length = GetWindowTextA(label, text, sizeof text);
        HDC dc = GetDC(label);
        HGDIOBJ oldFont = SelectObject(dc, (HGDIOBJ)SendMessageA(label, WM_GETFONT, 0, 0));
        // The size of the text in the label's font. The pixel count below keeps to this cell,
        // because outside it the red may rightly remain.
        SIZE cell = {0, 0};
        GetTextExtentPoint32A(dc, text, length, &cell);
        SelectObject(dc, oldFont);
        RECT client;
        GetClientRect(label, &client);
        // Painted straight into the window to lie under the next paint. FillRect does not select
        // the brush, so it can be deleted at once.
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &client, red);
        DeleteObject(red);
        ReleaseDC(label, dc);

        LabelPixels read = ReadLabel(label);
        int blue = 0, face = 0, other = 0;
        for (int y = 0; y < cell.cy && y < read.height; ++y)
            for (int x = 0; x < cell.cx && x < read.width; ++x) {
                COLORREF pixel = read.At(x, y);
                if (pixel == RGB(0, 0, 255))
                    ++blue;
                else if (pixel == GetSysColor(COLOR_BTNFACE))
                    ++face;
                else if (GetRValue(pixel) > GetBValue(pixel))
                    ++other;   // the red beneath: text and face, and any smoothing between them, have more blue
            }
        EXPECT_GT(blue, 0);
        // Guards the count below: a cell filled with blue would hide the red too, yet would not be
        // text on the button face.
        EXPECT_GT(face, blue);
        EXPECT_EQ(0, other) << "pixels of the text's cell that still show what lay under it";
    }
    DestroyWindow(dialog);
}

TEST_F(AboutBox, LabelPaintsAtMost127BytesOfItsText)
{
    HWND dialog = OpenModeless();
    ASSERT_TRUE(dialog != NULL);
    HWND label = GetDlgItem(dialog, IDC_WEB_LINK);
    // Narrow letters up to the limit and wide ones after it, on a label wide
    // enough for all of them: the painted width shows where the text was cut.
    std::string text(127, 'i');
    // Makes 139 bytes, 12 over the limit.
    text += std::string(12, 'W');
    // The dialog grows first, since a child is clipped to its parent and the tail of a long text
    // would otherwise go unpainted.
    SetWindowPos(dialog, NULL, 0, 0, 1200, 300, SWP_NOZORDER | SWP_NOMOVE);
    SetWindowPos(label, NULL, 0, 0, 1150, 40, SWP_NOZORDER | SWP_NOMOVE);
    SetWindowTextA(label, text.c_str());
    int whole = TextWidth(label, text.c_str(), (int)text.size());
    ASSERT_LT(whole, 1150) << "the fixture must fit the label";
    int kept = TextWidth(label, text.c_str(), 127);
    // With kept, this brackets the cut. If an i took 3 pixels, the widths would be 378 and 381,
    // and a painted width of 379 to 382 would pass; painting even one W would overshoot.
    int oneLess = TextWidth(label, text.c_str(), 126);

    int blueInRow, rightmost;
    FindUnderline(ReadLabel(label), &blueInRow, &rightmost);
    EXPECT_GT(rightmost + 1, oneLess);
    EXPECT_LE(rightmost + 1, kept + 1);
    DestroyWindow(dialog);
}
