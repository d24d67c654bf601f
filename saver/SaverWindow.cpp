// The saver window: the record's life from WM_CREATE to WM_DESTROY, and the
// frame timer that drives the line scroller or the staff roll.
#include "saver/SaverWindow.h"
#include "saver/Display.h"
#include "framework/ScreenSaver.h"
#include "library/FolderScan.h"
#include "library/LibraryOrder.h"
#include "saver/LineScroller.h"
#include "saver/RingSurface.h"
#include "saver/StaffRoll.h"
#include "saver/SyntaxColour.h"
#include "settings/SettingsStore.h"

#include <stdlib.h>
#include <string.h>

int lineBuffersPending = 1;
int drainCount = 0;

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
    StartSaverState(state, window);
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
    free(state->lineRows);
    state->lineRows = NULL;
    FreeSyntaxColouring(state);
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
