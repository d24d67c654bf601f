// The saver window: the record's life from WM_CREATE to WM_DESTROY, and the
// frame timer that drives the line scroller or the staff roll.
#include "saver/SaverWindow.h"
#include "framework/ScreenSaver.h"
#include "framework/UiLanguage.h"
#include "library/FolderScan.h"
#include "library/LibraryOrder.h"
#include "saver/LineScroller.h"
#include "saver/RingSurface.h"
#include "saver/StaffRoll.h"
#include "settings/FontFaces.h"
#include "settings/SettingsStore.h"

#include <stdlib.h>
#include <string.h>

int lineBuffersPending = 1;
int drainCount = 0;

// A turn in the tenths of a degree of lfEscapement and lfOrientation.
enum { WHOLE_TURN = 3600 };

RECT DisplayAreaWithin(RECT clientOnScreen, RECT primaryMonitor)
{
    RECT area = { 0, 0, clientOnScreen.right - clientOnScreen.left,
                  clientOnScreen.bottom - clientOnScreen.top };
    bool holdsPrimary = primaryMonitor.left >= clientOnScreen.left &&
                        primaryMonitor.top >= clientOnScreen.top &&
                        primaryMonitor.right <= clientOnScreen.right &&
                        primaryMonitor.bottom <= clientOnScreen.bottom &&
                        primaryMonitor.right > primaryMonitor.left &&
                        primaryMonitor.bottom > primaryMonitor.top;
    if (holdsPrimary) {
        area.left = primaryMonitor.left - clientOnScreen.left;
        area.top = primaryMonitor.top - clientOnScreen.top;
        area.right = primaryMonitor.right - clientOnScreen.left;
        area.bottom = primaryMonitor.bottom - clientOnScreen.top;
    }
    return area;
}

RECT DisplayArea()
{
    const SaverState *state = GetSaverState();
    RECT client = { 0, 0, 0, 0 };
    GetClientRect(state->window, &client);
    MapWindowPoints(state->window, NULL, (POINT *)&client, 2);
    return DisplayAreaWithin(client, state->primaryMonitor);
}

SIZE DisplaySize()
{
    RECT area = DisplayArea();
    SIZE size = { area.right - area.left, area.bottom - area.top };
    return size;
}

static RECT PrimaryMonitor()
{
    RECT none = { 0, 0, 0, 0 };
    const POINT origin = { 0, 0 };
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info))
        return none;
    return info.rcMonitor;
}

static SIZE VirtualScreen()
{
    SIZE screen = { GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN) };
    return screen;
}

LOGFONTW SaneDisplayFont(const LOGFONTW &font, int defaultHeight, SIZE screen)
{
    LOGFONTW sane = font;
    // 64 bits, since the magnitude of INT_MIN does not fit an int.
    if (llabs((long long)sane.lfHeight) > screen.cy)
        sane.lfHeight = defaultHeight;
    if (llabs((long long)sane.lfWidth) > screen.cx)
        sane.lfWidth = 0;
    sane.lfEscapement %= WHOLE_TURN;
    sane.lfOrientation %= WHOLE_TURN;
    return sane;
}

LOGFONTW DisplayFont()
{
    const SaverState *state = GetSaverState();
    LOGFONTW font = SaneDisplayFont(state->logFont, DefaultFontHeight(state->window), VirtualScreen());
    ResolveFace(&font, UiLanguage(), FaceInstalled);
    return font;
}

HFONT CreateDisplayFont()
{
    LOGFONTW sane = DisplayFont();
    return CreateFontIndirectW(&sane);
}

COLORREF DisplayColour()
{
    return GetSaverState()->chooseFont.rgbColors & 0x00FFFFFF;
}

int LinePitch()
{
    const SaverState *state = GetSaverState();
    long long margin = state->verticalMargin;
    int screenHeight = VirtualScreen().cy;
    if (margin > screenHeight)
        margin = screenHeight;
    long long pitch = state->textHeight + margin;
    if (pitch < 1)
        pitch = state->textHeight >= 1 ? state->textHeight : 1;
    return (int)pitch;
}

// The surface starts black: it is initialised from zeroed 24-bit pixels, which
// the record keeps until FreeSaver.
static void CreateSurface(SaverState *state)
{
    SIZE display = DisplaySize();
    int width = display.cx;
    int height = display.cy;

    BITMAPINFOHEADER header;
    ZeroMemory(&header, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;   // positive: bottom-up
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;

    size_t rowBytes = ((size_t)width * 3 + 3) / 4 * 4;
    state->surfacePixels = (unsigned char *)calloc(rowBytes * (size_t)height, 1);

    HDC windowDC = GetDC(state->window);
    state->surfaceBitmap = CreateDIBitmap(windowDC, &header, CBM_INIT, state->surfacePixels,
                                          (const BITMAPINFO *)&header, DIB_RGB_COLORS);
    state->memoryDC = CreateCompatibleDC(windowDC);
    // Stays selected for the record's life; deleting memoryDC in FreeSaver lets it go.
    SelectObject(state->memoryDC, state->surfaceBitmap);
    ReleaseDC(state->window, windowDC);
}

void InitSaver(HWND window)
{
    SaverState *state = GetSaverState();
    ZeroMemory(state, sizeof *state);
    state->window = window;
    state->instance = (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE);
    state->primaryMonitor = PrimaryMonitor();
    CreateSurface(state);
    LoadSettings();
    // The buffers come with the first file opened (or the staff roll).
    SizeLineRing(state);
}

void FreeSaver()
{
    SaverState *state = GetSaverState();
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = NULL;
    FreeRing(state);
    FreeStringArray(state->lineSlots, state->slotCount);
    state->lineSlots = NULL;
    if (state->currentFile) {
        fclose(state->currentFile);
        state->currentFile = NULL;
    }
    free(state->surfacePixels);
    state->surfacePixels = NULL;
    if (state->memoryDC) {
        DeleteDC(state->memoryDC);
        state->memoryDC = NULL;
    }
    if (state->surfaceBitmap) {
        DeleteObject(state->surfaceBitmap);
        state->surfaceBitmap = NULL;
    }
}

int MeasureText(const char *text, int *width)
{
    SaverState *state = GetSaverState();
    HFONT font = CreateDisplayFont();
    HGDIOBJ previous = SelectObject(state->memoryDC, font);
    SIZE extent = MeasureSlotText(state->memoryDC, text, TEXT_CP932);
    SelectObject(state->memoryDC, previous);
    DeleteObject(font);

    if (width)
        *width = extent.cx + MEASURE_PADDING;
    state->textHeight = extent.cy;
    return DisplaySize().cy / LinePitch() + EXTRA_SLOTS;
}

// Once the library is complete: the staff roll for an empty library, else the
// library ordered and its first file opened. Either way the next tick draws.
static void StartShow(SaverState *state)
{
    if (state->fileCount <= 0) {
        StaffRollStart();
        return;
    }
    if (state->displayOrder == 1)
        ShuffleLibrary();
    else
        SortLibrary();
    // On failure fileState stays NeedFile and the first step moves on to entry 1.
    if (OpenCurrentFile())
        state->fileState = Reading;
}

// The library is walked on a worker thread, so the window is shown and answers
// input at once however large the tree; until the walk ends, ticks leave the
// window as the class paints it, black.
static void OnCreate(HWND window)
{
    InitSaver(window);
    SaverState *state = GetSaverState();
    state->libraryScan = StartLibraryScan();
    if (!state->libraryScan)
        StartShow(state);
    SetTimer(window, FRAME_TIMER_ID, (UINT)state->timerInterval, NULL);
}

static void OnTimer()
{
    SaverState *state = GetSaverState();
    if (state->libraryScan) {
        if (!LibraryScanDone(state->libraryScan))
            return;
        FinishLibraryScan(state->libraryScan);
        state->libraryScan = NULL;
        StartShow(state);
        return;
    }
    if (state->fileCount <= 0)
        StaffRollStep();
    else
        PacedStep();
}

// A walk still under way is stopped before the record goes, so that the
// thread is gone and its paths freed when the process ends.
static void OnDestroy(HWND window)
{
    SaverState *state = GetSaverState();
    if (state->libraryScan) {
        CancelLibraryScan(state->libraryScan);
        state->libraryScan = NULL;
    }
    FreeSaver();
    KillTimer(window, FRAME_TIMER_ID);
}

LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:  OnCreate(window); break;
    case WM_TIMER:   OnTimer(); break;   // whatever the timer's id
    case WM_DESTROY: OnDestroy(window); break;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}
