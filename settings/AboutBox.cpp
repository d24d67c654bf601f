// The About box. Its two address labels are plain static controls that are
// made to look and act like links for as long as the box is open: an
// underlined copy of their font, blue text, the pointing hand, and a click
// that hands the address to the shell. SS_NOTIFY in the template is what lets
// them see the pointer and report the click at all.
#include "settings/AboutBox.h"
#include "saver/SaverState.h"
#include "resources/resource.h"
#include "BuildSettings.h"

#include <shellapi.h>
#include <string.h>

enum { LINK_TEXT_SIZE = 128 };                  // a label paints at most 127 characters
static const COLORREF LINK_COLOUR = 0x00FF0000; // pure blue

// Valid while an About box is open; each opening makes them afresh and its
// end deletes the fonts and gives the labels their own procedures back.
static HFONT webLinkFont;
static HFONT mailLinkFont;
static WNDPROC webLabelProc;
static WNDPROC mailLabelProc;

static AboutBoxSeams seams;

AboutBoxSeams SetAboutBoxSeams(const AboutBoxSeams &replacement)
{
    AboutBoxSeams previous = seams;
    seams = replacement;
    return previous;
}

static void OpenAddressInShell(HWND owner, const WCHAR *address)
{
    // No program for the address is no error: the click just does nothing.
    ShellExecuteW(owner, NULL, address, NULL, NULL, SW_SHOWNORMAL);
}

static HFONT MakeLinkFont(HWND label)
{
    LOGFONTW logFont;
    memset(&logFont, 0, sizeof logFont);
    HGDIOBJ labelFont = (HGDIOBJ)SendMessageW(label, WM_GETFONT, 0, 0);
    // A label without a font of its own draws in the system font.
    GetObjectW(labelFont ? labelFont : GetStockObject(SYSTEM_FONT), sizeof logFont, &logFont);
    logFont.lfUnderline = 1;
    return CreateFontIndirectW(&logFont);
}

static void AttachLink(HWND dialog, int id, HFONT *linkFont, WNDPROC *labelProc)
{
    HWND label = GetDlgItem(dialog, id);
    *linkFont = MakeLinkFont(label);
    SendMessageW(label, WM_SETFONT, (WPARAM)*linkFont, FALSE);
    *labelProc = (WNDPROC)SetWindowLongPtrW(label, GWLP_WNDPROC, (LONG_PTR)LinkLabelProc);
}

static void DetachLink(HWND dialog, int id, HFONT *linkFont, WNDPROC *labelProc)
{
    // The label is destroyed right after its dialog and never paints again,
    // so it may keep the handle of the deleted font until then.
    HWND label = GetDlgItem(dialog, id);
    if (label && *labelProc)
        SetWindowLongPtrW(label, GWLP_WNDPROC, (LONG_PTR)*labelProc);
    *labelProc = NULL;
    if (*linkFont)
        DeleteObject(*linkFont);
    *linkFont = NULL;
}

static BOOL OnAboutInit(HWND dialog)
{
    SaverState *state = GetSaverState();
    state->linkCursor = LoadCursorW(state->instance, MAKEINTRESOURCEW(IDC_LINK_HAND));
    AttachLink(dialog, IDC_WEB_LINK, &webLinkFont, &webLabelProc);
    AttachLink(dialog, IDC_MAIL_LINK, &mailLinkFont, &mailLabelProc);
    // The dialog manager is not asked to set the focus.
    return FALSE;
}

static void OnAboutDestroy(HWND dialog)
{
    DetachLink(dialog, IDC_MAIL_LINK, &mailLinkFont, &mailLabelProc);
    DetachLink(dialog, IDC_WEB_LINK, &webLinkFont, &webLabelProc);
}

// Only the click notification opens the address: a double click also sends
// STN_DBLCLK after its first click, and must not open it a second time.
static void OnLinkCommand(HWND dialog, WORD notification, const WCHAR *address)
{
    if (notification == STN_CLICKED)
        (seams.openAddress ? seams.openAddress : OpenAddressInShell)(dialog, address);
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnAboutInit(dialog);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case IDC_MAIL_LINK:
            OnLinkCommand(dialog, HIWORD(wParam), L"mailto:" TAVRELLE_MAIL_ADDRESS);
            return TRUE;
        case IDC_WEB_LINK:
            OnLinkCommand(dialog, HIWORD(wParam), L"" TAVRELLE_WEB_ADDRESS);
            return TRUE;
        }
        break;
    case WM_DESTROY:
        OnAboutDestroy(dialog);
        return TRUE;
    }
    return FALSE;
}

static void PaintLink(HWND label, HFONT linkFont)
{
    WCHAR text[LINK_TEXT_SIZE];
    int length = GetWindowTextW(label, text, LINK_TEXT_SIZE);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(label, &paint);
    HGDIOBJ oldFont = SelectObject(dc, linkFont);
    SetTextColor(dc, LINK_COLOUR);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, OPAQUE);
    TextOutW(dc, 0, 0, text, length);
    SelectObject(dc, oldFont);
    EndPaint(label, &paint);
}

LRESULT CALLBACK LinkLabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool isWeb = GetDlgCtrlID(label) == IDC_WEB_LINK;
    switch (message) {
    case WM_PAINT:
        PaintLink(label, isWeb ? webLinkFont : mailLinkFont);
        return 0;
    case WM_SETCURSOR:
        // Not passed on: the dialog would put its arrow back.
        SetCursor(GetSaverState()->linkCursor);
        return 0;
    }
    WNDPROC own = isWeb ? webLabelProc : mailLabelProc;
    if (!own)
        return DefWindowProcW(label, message, wParam, lParam);
    return CallWindowProcW(own, label, message, wParam, lParam);
}
