// Helpers shared by the tests: real folders, real files, real windows.
#ifndef TAVRELLE_TEST_SUPPORT_H
#define TAVRELLE_TEST_SUPPORT_H

#include <windows.h>
#include <string>
#include <vector>

// The built screen saver and the source tree, as Windows paths.
std::string ScreenSaverPath();
std::string SourceTreePath();
std::string UnixToDosPath(const char *unixPath);

// Whether the program shows its Japanese texts here (UiLanguage()): the
// screen and dialog tests run under a Japanese and an English prefix, and a
// test of texts of one language expects those of this one.
bool JapaneseUi();

// A text in code page 932, the tests' own literals' code page, in wide
// characters, and back: the same on every system.
std::wstring Widen(const std::string &text);
std::string Narrow(const std::wstring &text);

// The bytes of a UTF-16 LE file of text, after its byte-order mark.
std::string Utf16Bytes(const std::wstring &text);

// The references' tab expansion of a code page 932 line: stops every
// tabLength bytes, one byte a column, when the whole fits capacity bytes with
// its terminator (and tabLength is at least 1); otherwise the line as it was.
std::string ExpandTabsAsBefore(const std::string &line, size_t capacity, int tabLength);

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &Path() const { return path; }
    // Path of a name inside the folder; "a\\b.txt" makes no folder by itself.
    std::string operator/(const std::string &name) const { return path + "\\" + name; }

private:
    std::string path;
};

void WriteBytes(const std::string &path, const std::string &bytes);
std::string ReadBytes(const std::string &path);
void MakeFolder(const std::string &path);
void RemoveTree(const std::string &path);
// Every file and folder under path, one "name size" line each in name order,
// folders ending in "\\"; empty for a missing folder. Shows what a call made.
std::string ListTree(const std::string &path);

// A file made under its very name, even one the platform takes for a device
// (nul.txt, com1.txt): the path goes through as "\\?\" + path. Removed with the object.
class DeviceNamedFile {
public:
    DeviceNamedFile(const std::string &path, const std::string &bytes);
    ~DeviceNamedFile();
    DeviceNamedFile(const DeviceNamedFile &) = delete;
    DeviceNamedFile &operator=(const DeviceNamedFile &) = delete;

private:
    std::string verbatimPath;
};

// Dispatches every message waiting for this thread.
void PumpMessages();
// Dispatches this thread's messages one at a time for the given time, so that
// a timer slower than its period cannot keep the wait from ending. A quit
// message ends the wait: it is taken off the queue, its exit code put in
// *quitCode when given, and true returned.
bool PumpFor(DWORD milliseconds, int *quitCode = NULL);

// A visible top-level window with the given client size, destroyed with the object.
class TestWindow {
public:
    TestWindow(int clientWidth, int clientHeight, WNDPROC procedure = DefWindowProcA);
    ~TestWindow();
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    HWND Handle() const { return window; }

private:
    HWND window;
};

// The width and height of a window's client area.
SIZE ClientSize(HWND window);

// A top-down copy of a device context's width x height area, as 0x00RRGGBB.
std::vector<DWORD> Snapshot(HDC source, int width, int height);
// The same of the whole primary screen.
std::vector<DWORD> ScreenSnapshot(int width, int height);

// Number of GDI objects this process holds (see the .cpp for Wine).
DWORD GdiObjectCount();
// Number of kernel handles this process holds (see the .cpp for Wine).
DWORD ProcessHandleCount();

#endif
