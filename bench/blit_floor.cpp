// The floor of a full-screen scroller on this display stack, for
// scripts/cpu-compare.sh: a topmost window over the screen, a surface with a
// fixed picture, and one whole-surface BitBlt per 10 ms timer tick. A key
// press ends it.
#include <windows.h>

// WinMain draws into this memory DC before it starts the timer, and FloorProc only reads from it,
// so each frame copies the same pixels.
static HDC surface;
static int width, height;

static LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Windows merges pending WM_TIMER messages, so a blit slower than the interval lowers the
    // frame rate instead of building a backlog.
    case WM_TIMER: {
        HDC windowDC = GetDC(window);
        BitBlt(windowDC, 0, 0, width, height, surface, 0, 0, SRCCOPY);
        ReleaseDC(window, windowDC);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "TavrelleBlitFloor";
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, windowClass.lpszClassName, "", WS_POPUP | WS_VISIBLE,
                                  0, 0, width, height, NULL, NULL, instance, NULL);
    HDC windowDC = GetDC(window);
    surface = CreateCompatibleDC(windowDC);
    // Made from the window's DC because a new memory DC holds a monochrome bitmap and would yield
    // another.
    HBITMAP bitmap = CreateCompatibleBitmap(windowDC, width, height);
    HGDIOBJ previous = SelectObject(surface, bitmap);
    ReleaseDC(window, windowDC);
    SetTextColor(surface, RGB(0, 255, 0));
    SetBkMode(surface, TRANSPARENT);
    static const char line[] = "static int Function(const char *text, int length)";
    // A height of 1080 gives 27 lines, at y 0 to 1040; the length passed leaves out the
    // terminating zero.
    for (int y = 0; y < height; y += 40)
        TextOutA(surface, 10, y, line, (int)sizeof line - 1);
    SetTimer(window, 1, 10, NULL);
    MSG message;
    while (GetMessageA(&message, NULL, 0, 0) > 0)
        DispatchMessageA(&message);
    // The bitmap has to leave the DC first, since DeleteObject fails on one that is still
    // selected.
    SelectObject(surface, previous);
    DeleteObject(bitmap);
    DeleteDC(surface);
    return 0;
}
