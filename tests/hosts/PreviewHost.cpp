// A stand-in for the display settings that host a preview: it makes a
// window, prints its number for the test that started it, waits until a
// preview child has appeared in it, and then leaves without destroying the
// window, as a host that crashes or is killed does.
//
// PreviewHost leave: exits at once when the child has appeared, code 0.
// PreviewHost stay: goes on until it is killed.
// Either gives up after 30 s, with exit code 1.
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    bool stay = argc > 1 && strcmp(argv[1], "stay") == 0;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    windowClass.lpszClassName = "TavrellePreviewHost";
    RegisterClassA(&windowClass);
    HWND host = CreateWindowExA(WS_EX_NOACTIVATE, windowClass.lpszClassName, "preview host",
                                WS_POPUP | WS_VISIBLE, 40, 40, 152, 112, NULL, NULL,
                                windowClass.hInstance, NULL);
    if (!host)
        return 2;
    printf("%lu\n", (unsigned long)(ULONG_PTR)host);
    fflush(stdout);

    DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        if (!stay && FindWindowExA(host, NULL, NULL, NULL))
            ExitProcess(0);   // the window is left for the system to clean up
        Sleep(10);
    }
    return 1;
}
