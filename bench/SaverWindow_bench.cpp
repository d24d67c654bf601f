// Time from the saver window's creation to the first input it answers, over
// a tree of 100,000 files in 1,000 folders with no file of the kind (so the
// whole tree is walked), against the same over an empty folder, in one run.
// The input is a key press posted right after creation; it is answered when
// the window procedure returns from it.
#include "framework/ScreenSaver.h"
#include "saver/SaverWindow.h"
#include "bench/BenchSupport.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum { FOLDERS = 1000, FILES_PER_FOLDER = 100, ROUNDS = 7 };

bool keyAnswered = false;

// The framework closes a full-screen window on the key; the bench closes it
// itself, so the close is held back, and the frame timer runs as it would.
LRESULT CALLBACK BenchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        return 0;
    LRESULT result = ScreenSaverProc(window, message, wParam, lParam);
    if (message == WM_KEYDOWN)
        keyAnswered = true;
    return result;
}

void MakeTree(const std::string &top)
{
    for (int i = 0; i < FOLDERS; ++i) {
        char folder[32];
        snprintf(folder, sizeof folder, "\\d%03d", i);
        std::string path = top + folder;
        CreateDirectoryA(path.c_str(), NULL);
        for (int f = 0; f < FILES_PER_FOLDER; ++f) {
            char name[32];
            snprintf(name, sizeof name, "\\f%02d.dat", f);
            HANDLE file = CreateFileA((path + name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, NULL);
            CloseHandle(file);
        }
    }
}

std::string SettingsPath()
{
    char module[MAX_PATH];
    GetModuleFileNameA(NULL, module, sizeof module);
    std::string path = module;
    return path.substr(0, path.rfind('.')) + ".ini";
}

double TimeFirstInput(const char *className, const std::string &textFolder)
{
    WriteBytes(SettingsPath(), "[SYSTEM]\r\nTEXT_FOLDER=" + textFolder +
                                   "\r\nTEXT_SEARCH_LOWER_FOLDER=1\r\nDISPLAY_FILE_KIND=5\r\n"
                                   "MAX_SEARCH_FILE_NUM=100000\r\n");
    keyAnswered = false;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    HWND window = CreateWindowExA(0, className, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                  NULL, NULL, GetModuleHandleA(NULL), NULL);
    PostMessageA(window, WM_KEYDOWN, VK_SHIFT, 0);
    MSG message;
    while (!keyAnswered && GetMessageA(&message, NULL, 0, 0) > 0)
        DispatchMessageA(&message);
    QueryPerformanceCounter(&end);
    DestroyWindow(window);
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
        ;   // the quit message that the window's end posts
    return Seconds(start, end);
}

} // namespace

int main()
{
    TempFolder top;
    MakeFolder(top / "tree");
    MakeFolder(top / "empty");
    MakeTree(top / "tree");

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BenchProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = "TavrelleBenchWindow";
    RegisterClassA(&windowClass);

    std::vector<double> tree, empty;
    TimeFirstInput(windowClass.lpszClassName, top / "tree");   // fills the caches
    for (int round = 0; round < ROUNDS; ++round) {
        empty.push_back(TimeFirstInput(windowClass.lpszClassName, top / "empty"));
        tree.push_back(TimeFirstInput(windowClass.lpszClassName, top / "tree"));
    }
    DeleteFileA(SettingsPath().c_str());
    printf("ratio FirstInputOnHugeTree %.3f\n", Median(tree) / Median(empty));
    fflush(stdout);
    fprintf(stderr, "first input answered after %.1f ms over %d files, %.1f ms over an empty folder\n",
            Median(tree) * 1000.0, FOLDERS * FILES_PER_FOLDER, Median(empty) * 1000.0);
    return 0;
}
