#include "framework/SaverFramework.h"
#include "framework/CommandLine.h"
#include "framework/ScreenSaver.h"
#include "framework/UiLanguage.h"
#include "resources/resource.h"

#include <stdlib.h>

enum {
    MOUSE_MOVE_THRESHOLD = 4,   // pixels, horizontal plus vertical distance
    HOST_CHECK_MS = 200         // how often a preview looks for its host window
};

// The framework's own state for one run; the program's lives in SaverState.
// EndRun puts it back as the process starts it, so that a run leaves nothing
// that changes what DefScreenSaverProc or the next run does.
struct FrameworkState {
    BOOL preview;
    BOOL closing;
    POINT startCursor;
    HWND previewWindow;
    HWND previewHost;
};
static FrameworkState framework;

static void CloseSaver(HWND window)
{
    if (framework.closing)
        return;
    framework.closing = TRUE;
    PostMessageW(window, WM_CLOSE, 0, 0);
}

static BOOL MovedPastThreshold()
{
    POINT now;
    if (!GetCursorPos(&now))
        return FALSE;
    return abs(now.x - framework.startCursor.x) + abs(now.y - framework.startCursor.y) >
           MOUSE_MOVE_THRESHOLD;
}

LRESULT CALLBACK DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!framework.preview) {
        switch (message) {
        case WM_SETCURSOR:
            SetCursor(NULL);
            return TRUE;
        case WM_MOUSEMOVE:
            if (MovedPastThreshold())
                CloseSaver(window);
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
            CloseSaver(window);
            break;
        case WM_POWERBROADCAST:
            // Battery-level, power-source and power-setting notices come and go
            // while the machine runs on; only a suspend, or the resume after one,
            // ends the saver. A query to suspend may still be refused, and
            // newer systems do not send it, so the suspend itself decides.
            if (wParam == PBT_APMSUSPEND || wParam == PBT_APMRESUMESUSPEND ||
                wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMECRITICAL)
                CloseSaver(window);
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE)
                CloseSaver(window);
            break;
        case WM_ACTIVATEAPP:
            if (!wParam)
                CloseSaver(window);
            break;
        case WM_SYSCOMMAND:
            // The system must not start another saver over this one.
            if ((wParam & 0xFFF0) == SC_SCREENSAVE)
                return 0;
            break;
        }
    }
    // The saver's own window is a Unicode one; a window of another class
    // that hands its messages on here gets the default of its own kind.
    if (!IsWindowUnicode(window))
        return DefWindowProcA(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// The class procedure: ScreenSaverProc sees every message but the frame
// ticks that arrive once closing has begun. The quit message that ends the
// run is posted here alone, before ScreenSaverProc sees WM_DESTROY.
static LRESULT CALLBACK SaverWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (framework.closing)
            return 0;
        break;
    case WM_DESTROY:
        if (window == framework.previewWindow)
            framework.previewWindow = NULL;
        PostQuitMessage(0);
        break;
    }
    return ScreenSaverProc(window, message, wParam, lParam);
}

static BOOL RegisterSaverClass(HINSTANCE instance)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = SaverWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    windowClass.hCursor = NULL;
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = SAVER_WINDOW_CLASS_W;
    return RegisterClassW(&windowClass) != 0;
}

// Unregistering the class lets the next run register it afresh.
static void EndRun(HINSTANCE instance)
{
    UnregisterClassW(SAVER_WINDOW_CLASS_W, instance);
    framework = FrameworkState();
}

static int RunMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return (int)message.wParam;
}

static int RunFullScreen(HINSTANCE instance)
{
    HWND running = FindWindowW(SAVER_WINDOW_CLASS_W, NULL);
    if (running) {
        SetForegroundWindow(running);
        return 0;
    }
    if (!RegisterSaverClass(instance))
        return -1;

    framework.preview = FALSE;
    GetCursorPos(&framework.startCursor);
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, SAVER_WINDOW_CLASS_W, L"Tavrelle",
                                  WS_POPUP | WS_VISIBLE, x, y, width, height,
                                  NULL, NULL, instance, NULL);
    int code = -1;
    if (window) {
        ShowCursor(FALSE);
        SetForegroundWindow(window);
        code = RunMessageLoop();
        ShowCursor(TRUE);
    }
    EndRun(instance);
    return code;
}

// A host that ends without destroying its window (it crashed, or was killed)
// takes the preview window with it, and with that window its frame timer; no
// WM_DESTROY ever arrives. So a timer of the thread, which outlives the
// window, looks for the host, and when the window went with it the program
// is told of its end as it would have been.
static VOID CALLBACK CheckPreviewHost(HWND, UINT, UINT_PTR, DWORD)
{
    if (IsWindow(framework.previewHost))
        return;
    HWND window = framework.previewWindow;
    framework.previewWindow = NULL;
    if (!window)
        return;
    if (IsWindow(window) && DestroyWindow(window))
        return;
    SaverWindowProc(window, WM_DESTROY, 0, 0);
}

static int RunPreview(HINSTANCE instance, HWND parent)
{
    if (!parent || !IsWindow(parent))
        return -1;
    if (!RegisterSaverClass(instance))
        return -1;

    framework.preview = TRUE;
    framework.previewHost = parent;
    RECT client;
    GetClientRect(parent, &client);
    HWND window = CreateWindowExW(0, SAVER_WINDOW_CLASS_W, L"Preview", WS_CHILD | WS_VISIBLE,
                                  0, 0, client.right, client.bottom,
                                  parent, NULL, instance, NULL);
    int code = -1;
    if (window) {
        framework.previewWindow = window;
        UINT_PTR hostCheck = SetTimer(NULL, 0, HOST_CHECK_MS, CheckPreviewHost);
        code = RunMessageLoop();
        KillTimer(NULL, hostCheck);
    }
    EndRun(instance);
    return code;
}

static int RunConfiguration(HINSTANCE instance, HWND owner)
{
    if (RegisterDialogClasses(instance))
        UiDialogBox(instance, IDD_SETTINGS, owner, ScreenSaverConfigureDialog, 0);
    return 0;
}

// The password dialog belongs to Windows 95 and 98; later systems keep the
// password in the logon and have no such dialog.
static int RunPasswordChange(HWND owner)
{
    if (!(GetVersion() & 0x80000000))
        return -1;
    typedef DWORD(WINAPI * PwdChangePasswordProc)(LPCSTR, HWND, DWORD, DWORD);
    HMODULE mpr = LoadLibraryW(L"mpr.dll");
    if (!mpr)
        return -1;
    PwdChangePasswordProc change =
        (PwdChangePasswordProc)(void *)GetProcAddress(mpr, "PwdChangePasswordA");
    if (change)
        change("SCRSAVE", owner, 0, 0);
    FreeLibrary(mpr);
    return 0;
}

int RunScreenSaver(HINSTANCE instance, const char *commandLine)
{
    SaverCommand command = ParseCommandLine(commandLine);
    HWND window = (HWND)(ULONG_PTR)command.window;
    switch (command.mode) {
    case ModeConfigure:
        return RunConfiguration(instance, NULL);
    case ModeConfigureOwned:
        return RunConfiguration(instance, window && IsWindow(window) ? window : GetForegroundWindow());
    case ModeFullScreen:
        return RunFullScreen(instance);
    case ModePreview:
        return RunPreview(instance, window);
    case ModePassword:
        return RunPasswordChange(window);
    case ModeInvalid:
        break;
    }
    return -1;
}
