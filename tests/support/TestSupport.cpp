#include "support/TestSupport.h"
#include "framework/UiLanguage.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <algorithm>

std::string UnixToDosPath(const char *unixPath)
{
    std::string path = "Z:";
    for (const char *p = unixPath; *p; ++p)
        path += (*p == '/') ? '\\' : *p;
    return path;
}

bool JapaneseUi()
{
    return PRIMARYLANGID(UiLanguage()) == LANG_JAPANESE;
}

std::wstring Widen(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    int length = MultiByteToWideChar(932, 0, text.data(), (int)text.size(), NULL, 0);
    std::wstring wide((size_t)length, L'\0');
    MultiByteToWideChar(932, 0, text.data(), (int)text.size(), &wide[0], length);
    return wide;
}

std::string Narrow(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    int length = WideCharToMultiByte(932, 0, text.data(), (int)text.size(), NULL, 0, NULL, NULL);
    std::string narrow((size_t)length, '\0');
    WideCharToMultiByte(932, 0, text.data(), (int)text.size(), &narrow[0], length, NULL, NULL);
    return narrow;
}

std::string Utf16Bytes(const std::wstring &text)
{
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes += (char)(c & 0xFF);
        bytes += (char)(c >> 8);
    }
    return bytes;
}

std::string ScreenSaverPath()
{
    return UnixToDosPath(TAVRELLE_SCR_UNIX_PATH);
}

std::string SourceTreePath()
{
    return UnixToDosPath(TAVRELLE_SOURCE_UNIX_PATH);
}

TempFolder::TempFolder()
{
    static unsigned serial = 0;
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    char name[MAX_PATH];
    for (;;) {
        snprintf(name, sizeof name, "%stavrelle-%lu-%u", base, GetCurrentProcessId(), serial++);
        if (CreateDirectoryA(name, NULL))
            break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ADD_FAILURE() << "cannot make " << name;
            break;
        }
    }
    path = name;
}

TempFolder::~TempFolder()
{
    RemoveTree(path);
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    ASSERT_TRUE(file != NULL) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

DeviceNamedFile::DeviceNamedFile(const std::string &path, const std::string &bytes)
    : verbatimPath("\\\\?\\" + path)
{
    WriteBytes(verbatimPath, bytes);
}

DeviceNamedFile::~DeviceNamedFile()
{
    DeleteFileA(verbatimPath.c_str());
}

std::string ReadBytes(const std::string &path)
{
    std::string bytes;
    FILE *file = fopen(path.c_str(), "rb");
    if (!file)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

void MakeFolder(const std::string &path)
{
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), NULL)) << path;
}

namespace {

// By wide names: a test may make files whose names code page 932 cannot spell.
void RemoveTreeW(const std::wstring &path)
{
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTreeW(child);
            else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(child.c_str());
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(listing, &entry));
        FindClose(listing);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

} // namespace

void RemoveTree(const std::string &path)
{
    RemoveTreeW(Widen(path));
}

static void ListTreeUnder(const std::string &path, const std::string &prefix, std::vector<std::string> *lines)
{
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            lines->push_back(prefix + name + "\\");
            ListTreeUnder(path + "\\" + name, prefix + name + "\\", lines);
        } else {
            lines->push_back(prefix + name + " " + std::to_string(entry.nFileSizeLow));
        }
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
}

std::string ListTree(const std::string &path)
{
    std::vector<std::string> lines;
    ListTreeUnder(path, "", &lines);
    std::sort(lines.begin(), lines.end());
    std::string listing;
    for (const std::string &line : lines)
        listing += line + "\n";
    return listing;
}

// Bounded: a timer whose handler outlasts its period would keep the queue
// from ever running dry.
void PumpMessages()
{
    DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < 500 && PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool PumpFor(DWORD milliseconds, int *quitCode)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        if (!PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            Sleep(1);
            continue;
        }
        if (message.message == WM_QUIT) {
            if (quitCode)
                *quitCode = (int)message.wParam;
            return true;
        }
        DispatchMessageA(&message);
    }
    return false;
}

TestWindow::TestWindow(int clientWidth, int clientHeight, WNDPROC procedure)
{
    char className[64];
    static unsigned serial = 0;
    snprintf(className, sizeof className, "TavrelleTestWindow%u", serial++);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    RECT frame = { 0, 0, clientWidth, clientHeight };
    AdjustWindowRect(&frame, WS_POPUP, FALSE);
    // Made hidden and then shown without activation, so that it takes the
    // focus from no window a test is watching.
    window = CreateWindowExA(0, className, "test", WS_POPUP, 0, 0,
                             frame.right - frame.left, frame.bottom - frame.top,
                             NULL, NULL, windowClass.hInstance, NULL);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    PumpMessages();
}

TestWindow::~TestWindow()
{
    if (IsWindow(window))
        DestroyWindow(window);
    PumpMessages();
}

// Wine answers 0 to GetGuiResources. Its GDI handles are indexes into one
// table, and it accepts an index without the generation in the high word, so
// asking every index for its object type counts the live objects. Fonts and
// DCs leave cached objects behind on first use: compare counts in a steady
// state (after a warm-up), not against the count before the first use.
DWORD GdiObjectCount()
{
    DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (count != 0)
        return count;
    for (ULONG_PTR index = 1; index <= 0xFFFF; ++index)
        if (GetObjectType((HGDIOBJ)index) != 0)
            ++count;
    return count;
}

// Wine answers 0 to GetProcessHandleCount, so the handles are counted by
// asking about each handle value of this process in turn: handle values are
// multiples of 4, and the system gives out the lowest free one, so a long run
// of values that name nothing lies past the last handle in use. Not the
// system's handle list (NtQuerySystemInformation): under Wine that query
// walks every process of the prefix in its server, and while processes start
// and end around it the server can crash, leaving every program of the
// prefix waiting for an answer that never comes.
DWORD ProcessHandleCount()
{
    const ULONG_PTR STEP = 4, PAST_THE_LAST = 4096 * STEP;
    DWORD count = 0;
    ULONG_PTR last = 0;
    for (ULONG_PTR value = STEP; value - last <= PAST_THE_LAST; value += STEP) {
        DWORD flags = 0;
        if (GetHandleInformation((HANDLE)value, &flags)) {
            ++count;
            last = value;
        }
    }
    return count;
}

SIZE ClientSize(HWND window)
{
    RECT client = { 0, 0, 0, 0 };
    GetClientRect(window, &client);
    SIZE size = { client.right - client.left, client.bottom - client.top };
    return size;
}

std::vector<DWORD> Snapshot(HDC source, int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = NULL;
    HBITMAP copy = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HDC copyDC = CreateCompatibleDC(source);
    HGDIOBJ previous = SelectObject(copyDC, copy);
    BitBlt(copyDC, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<DWORD> pixels((const DWORD *)bits, (const DWORD *)bits + (size_t)width * height);
    SelectObject(copyDC, previous);
    DeleteDC(copyDC);
    DeleteObject(copy);
    for (DWORD &pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

std::vector<DWORD> ScreenSnapshot(int width, int height)
{
    HDC screen = GetDC(NULL);
    std::vector<DWORD> pixels = Snapshot(screen, width, height);
    ReleaseDC(NULL, screen);
    return pixels;
}

std::string ExpandTabsAsBefore(const std::string &line, size_t capacity, int tabLength)
{
    if (tabLength < 1)
        return line;
    std::string expanded;
    for (char c : line) {
        if (c == '\t')
            expanded.append((size_t)(tabLength - expanded.size() % (size_t)tabLength), ' ');
        else
            expanded += c;
    }
    return expanded.size() < capacity ? expanded : line;
}
