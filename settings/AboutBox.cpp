// The About box. Its two address labels are plain static controls that are
// made to look and act like links for as long as the box is open: an
// underlined copy of their font, blue text, the pointing hand, and a click
// that hands the address to the shell. SS_NOTIFY in the template is what lets
// them see the pointer and report the click at all.
#include "settings/AboutBox.h"
#include "saver/SaverState.h"
#include "resources/resource.h"
#include "platform/Allocate.h"
#include "platform/Scoped.h"
#include "BuildSettings.h"

#include <shellapi.h>
#include <stdlib.h>
#include <string.h>

enum { LINK_TEXT_SIZE = 128 };                  // a label paints at most 127 characters
static const COLORREF LINK_COLOUR = 0x00FF0000; // pure blue

// A link label's state while its box is open: the underlined font it is
// painted in and the procedure it had before.
struct LinkLabel {
    HFONT font;
    WNDPROC own;
};

// One box's own state, made by its WM_INITDIALOG and kept in its DWLP_USER,
// as the settings dialog keeps its own; its WM_DESTROY deletes the fonts,
// gives the labels their own procedures back and frees it.
struct AboutBoxState {
    LinkLabel web;
    LinkLabel mail;
};

static AboutBoxState *BoxOf(HWND dialog)
{
    return (AboutBoxState *)GetWindowLongPtrW(dialog, DWLP_USER);
}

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

static void AttachLink(HWND dialog, int id, LinkLabel *link)
{
    HWND label = GetDlgItem(dialog, id);
    link->font = MakeLinkFont(label);
    SendMessageW(label, WM_SETFONT, (WPARAM)link->font, FALSE);
    link->own = (WNDPROC)SetWindowLongPtrW(label, GWLP_WNDPROC, (LONG_PTR)LinkLabelProc);
}

static void DetachLink(HWND dialog, int id, LinkLabel *link)
{
    // The label is destroyed right after its dialog and never paints again,
    // so it may keep the handle of the deleted font until then.
    HWND label = GetDlgItem(dialog, id);
    if (label && link->own)
        SetWindowLongPtrW(label, GWLP_WNDPROC, (LONG_PTR)link->own);
    link->own = NULL;
    if (link->font)
        DeleteObject(link->font);
    link->font = NULL;
}

static BOOL OnAboutInit(SaverState *state, HWND dialog)
{
    state->linkCursor = LoadCursorW(state->instance, MAKEINTRESOURCEW(IDC_LINK_HAND));
    AboutBoxState *box = (AboutBoxState *)AllocateZeroedOrExit(1, sizeof *box);
    SetWindowLongPtrW(dialog, DWLP_USER, (LONG_PTR)box);
    AttachLink(dialog, IDC_WEB_LINK, &box->web);
    AttachLink(dialog, IDC_MAIL_LINK, &box->mail);
    // The dialog manager is not asked to set the focus.
    return FALSE;
}

static void OnAboutDestroy(HWND dialog)
{
    AboutBoxState *box = BoxOf(dialog);
    if (!box)
        return;
    DetachLink(dialog, IDC_MAIL_LINK, &box->mail);
    DetachLink(dialog, IDC_WEB_LINK, &box->web);
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    free(box);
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
        return OnAboutInit(GetSaverState(), dialog);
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
    {
        ScopedSelect font(dc, linkFont);
        SetTextColor(dc, LINK_COLOUR);
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        SetBkMode(dc, OPAQUE);
        TextOutW(dc, 0, 0, text, length);
    }
    EndPaint(label, &paint);
}

LRESULT CALLBACK LinkLabelProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam)
{
    AboutBoxState *box = BoxOf(GetParent(label));
    const LinkLabel *link = NULL;
    if (box)
        link = GetDlgCtrlID(label) == IDC_WEB_LINK ? &box->web : &box->mail;
    switch (message) {
    case WM_PAINT:
        if (!link)
            break;
        PaintLink(label, link->font);
        return 0;
    case WM_SETCURSOR:
        // Not passed on: the dialog would put its arrow back.
        SetCursor(GetSaverState()->linkCursor);
        return 0;
    }
    if (!link || !link->own)
        return DefWindowProcW(label, message, wParam, lParam);
    return CallWindowProcW(link->own, label, message, wParam, lParam);
}
