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
#include "platform/Allocate.h"
#include "platform/Scoped.h"

#include <stdlib.h>
#include <string.h>

// The surface starts black: it is made from zeroed 24-bit pixels, freed once
// the bitmap holds them.
static void CreateSurface(SaverState *state)
{
    SIZE display = DisplaySize(state);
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
    void *black = AllocateZeroedOrExit(rowBytes * (size_t)height, 1);
    {
        ScopedWindowDC windowDC(state->window);
        state->surfaceBitmap = CreateDIBitmap(windowDC.Get(), &header, CBM_INIT, black,
                                              (const BITMAPINFO *)&header, DIB_RGB_COLORS);
        state->memoryDC = CreateCompatibleDC(windowDC.Get());
    }
    free(black);
    // Stays selected for the record's life; deleting memoryDC in FreeSaver lets it go.
    SelectObject(state->memoryDC, state->surfaceBitmap);
}

void InitSaver(SaverState *state, HWND window)
{
    StartSaverState(state, window);
    state->primaryMonitor = PrimaryMonitor();
    CreateSurface(state);
    LoadSettings(state);
    // The buffers come with the first file opened (or the staff roll).
    SizeLineRing(state);
}

void FreeSaver(SaverState *state)
{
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
        StaffRollStart(state);
        return;
    }
    OrderLibrary(state);
    // On failure fileState stays NeedFile and the first step moves on to entry 1.
    if (OpenCurrentFile(state))
        state->fileState = Reading;
}

// A library none of whose entries opens in a whole round (its files deleted
// while the saver runs, names that list but do not open) shows the staff roll
// instead of a black screen. Each time the roll has come back to its title the
// library is tried again, in the user's font, so that files that come back
// are shown; the roll's own font is the built-in one, and this run's only.
static void RestLibrary(SaverState *state)
{
    state->restingFont = state->logFont;
    state->restingColour = state->chooseFont.rgbColors;
    state->restingMargin = state->verticalMargin;
    state->libraryResting = TRUE;
    StaffRollStart(state);
}

static void WakeLibrary(SaverState *state)
{
    state->logFont = state->restingFont;
    SetUpChooseFont(state, state->restingColour);
    state->verticalMargin = state->restingMargin;
    state->libraryResting = FALSE;
    state->unopenedRun = 0;
    state->scrollOffset = 0;
    state->fileState = NeedFile;
    // The scroller's ring comes with the next file that opens.
    SizeLineRing(state);
}

static UINT ShowTick(SaverState *state)
{
    if (state->fileCount <= 0 || state->libraryResting) {
        UINT delay = StaffRollTick(state);
        if (state->libraryResting && state->staffRollRounds > 0)
            WakeLibrary(state);
        return delay;
    }
    UINT delay = ScrollerTick(state);
    if (state->unopenedRun >= state->fileCount)
        RestLibrary(state);
    return delay;
}

// The timer is armed anew only when the wait changes, so that a steady pace
// is a periodic timer, each wait counted from the start of the tick before.
static void ArmFrameTimer(SaverState *state, UINT delay)
{
    if (delay == state->frameDelay)
        return;
    SetTimer(state->window, FRAME_TIMER_ID, delay, NULL);
    state->frameDelay = delay;
}

// The library is walked on a worker thread, so the window is shown and answers
// input at once however large the tree; until the walk ends, ticks leave the
// window as the class paints it, black.
static void OnCreate(SaverState *state, HWND window)
{
    InitSaver(state, window);
    state->libraryScan = StartLibraryScan(state);
    if (!state->libraryScan)
        StartShow(state);
    ArmFrameTimer(state, (UINT)state->timerInterval);
}

// A tick draws and answers at once: the show says how long to wait before
// the next, and the window's thread waits in its message loop, where input
// is answered, never inside a tick.
static void OnTimer(SaverState *state)
{
    if (state->libraryScan) {
        if (!LibraryScanDone(state->libraryScan))
            return;
        FinishLibraryScan(state, state->libraryScan);
        state->libraryScan = NULL;
        StartShow(state);
        return;
    }
    ArmFrameTimer(state, ShowTick(state));
}

// A walk still under way is stopped before the record goes, so that the
// thread is gone and its paths freed when the process ends.
static void OnDestroy(SaverState *state, HWND window)
{
    if (state->libraryScan) {
        CancelLibraryScan(state->libraryScan);
        state->libraryScan = NULL;
    }
    FreeSaver(state);
    KillTimer(window, FRAME_TIMER_ID);
}

LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SaverState *state = GetSaverState();
    switch (message) {
    case WM_CREATE:  OnCreate(state, window); break;
    case WM_TIMER:   OnTimer(state); break;   // whatever the timer's id
    case WM_DESTROY: OnDestroy(state, window); break;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}
