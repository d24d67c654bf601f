// The line scroller: the library's files, line by line, rising one pixel per
// step through the line ring. Text enters only through the last slot, and the
// ring turns by moving pointers, so a line's bytes are written once, when read.
#include "saver/LineScroller.h"
#include "saver/SaverWindow.h"

#include <stdlib.h>
#include <string.h>

// Blank lines appended while Draining beyond the one that ends a file: with
// it, slotCount + 6 blank lines clear the window before the next file.
enum { DRAIN_EXTRA = 5 };

static const char READ_ERROR_TEXT[] = "読み出しエラー";

// Steps per timer tick and the sleep before them, by scrollSpeed.
struct Pace {
    int scrollSpeed;
    int steps;
    DWORD sleepMilliseconds;
};
static const Pace PACES[] = {
    { 10, 3, 0 },
    { 50, 2, 0 },
    { 100, 1, 0 },
    { 150, 1, 50 },
};
// Any other speed, 200 among them and hand-edited values such as 75.
static const Pace SLOWEST_PACE = { 200, 1, 100 };

// The buffers are made once per process and then serve every file. A ring
// that lost its buffers to FreeSaver (the record made again in the same
// process) gets new ones rather than null slots.
static void EnsureLineBuffers(SaverState *state)
{
    if (!lineBuffersPending && state->lineSlots[state->slotCount - 1])
        return;
    for (int i = 0; i < state->slotCount; ++i) {
        if (!state->lineSlots[i])
            state->lineSlots[i] = (char *)malloc(LINE_BUFFER_SIZE);
        state->lineSlots[i][0] = '\0';
    }
    lineBuffersPending = 0;
}

int OpenCurrentFile()
{
    SaverState *state = GetSaverState();
    if (state->currentFile) {
        fclose(state->currentFile);
        state->currentFile = NULL;
    }
    if (!state->fileList || state->fileIndex < 0 || state->fileIndex >= state->fileCount ||
        !state->fileList[state->fileIndex] || !state->lineSlots || state->slotCount < 1)
        return 0;
    state->currentFile = OpenTextFile(state->fileList[state->fileIndex], &state->fileDecoder);
    if (!state->currentFile)
        return 0;
    EnsureLineBuffers(state);
    // An empty file stays open until the next file or FreeSaver.
    return ReadTextLine(state->currentFile, &state->fileDecoder, state->lineSlots[state->slotCount - 1],
                        LINE_BUFFER_SIZE, state->tabLength);
}

static void DrawRing(const SaverState *state, int pitch)
{
    for (int i = 0; i < state->slotCount; ++i) {
        const char *text = state->lineSlots[i];
        if (!text)
            continue;
        // Every line in the ring is from the current file, or blank.
        DrawSlotText(state->memoryDC, LEFT_MARGIN, i * pitch - state->scrollOffset, text,
                     state->fileDecoder.encoding);
    }
}

static void RotateRing(SaverState *state)
{
    char *first = state->lineSlots[0];
    memmove(state->lineSlots, state->lineSlots + 1,
            (size_t)(state->slotCount - 1) * sizeof state->lineSlots[0]);
    state->lineSlots[state->slotCount - 1] = first;
}

// A line takes pitch + 1 steps to rise one pitch: the frame at offset pitch
// looks like the one after the turn at offset 0.
static void Advance(SaverState *state, int pitch)
{
    if (state->scrollOffset < pitch) {
        ++state->scrollOffset;
        return;
    }
    state->scrollOffset = 0;
    RotateRing(state);
    char *last = state->lineSlots[state->slotCount - 1];
    switch (state->fileState) {
    case Reading:
        if (!ReadTextLine(state->currentFile, &state->fileDecoder, last, LINE_BUFFER_SIZE, state->tabLength)) {
            // A read error ends the file like its end; a windowed program
            // shows no console, so this line is for whoever runs it from one.
            if (ferror(state->currentFile))
                perror(READ_ERROR_TEXT);
            state->fileState = Draining;
        }
        break;
    case Draining:
        ++drainCount;
        if (drainCount <= state->slotCount + DRAIN_EXTRA) {
            last[0] = '\0';
        } else {
            // The ring is blank by now; the next file's first line takes this slot.
            state->fileState = NeedFile;
            drainCount = 0;
        }
        break;
    }
}

void ScrollStep()
{
    SaverState *state = GetSaverState();
    if (state->fileCount <= 0 || !state->lineSlots || state->slotCount < 1)
        return;
    if (state->fileState == NeedFile) {
        state->fileIndex = state->fileIndex + 1 >= state->fileCount ? 0 : state->fileIndex + 1;
        // An entry that cannot be opened or is empty costs one step and no frame.
        if (!OpenCurrentFile())
            return;
        state->fileState = Reading;
    }

    HDC windowDC = GetDC(state->window);
    SIZE client = ClientSize(state->window);
    int width = client.cx;
    int height = client.cy;

    ClearSurface(state->memoryDC, width, height);
    SetBkMode(state->memoryDC, TRANSPARENT);
    HFONT font = CreateFontIndirectA(&state->logFont);
    HGDIOBJ previousFont = SelectObject(state->memoryDC, font);
    SetTextColor(state->memoryDC, state->chooseFont.rgbColors);

    int pitch = LinePitch();
    DrawRing(state, pitch);
    Advance(state, pitch);

    SelectObject(state->memoryDC, previousFont);
    DeleteObject(font);
    BitBlt(windowDC, 0, 0, width, height, state->memoryDC, 0, 0, SRCCOPY);
    ReleaseDC(state->window, windowDC);
}

void PacedStep()
{
    int speed = GetSaverState()->scrollSpeed;
    const Pace *pace = &SLOWEST_PACE;
    for (size_t i = 0; i < sizeof PACES / sizeof PACES[0]; ++i) {
        if (PACES[i].scrollSpeed == speed)
            pace = &PACES[i];
    }
    // The sleep blocks the window's thread; the system posts at most one
    // WM_TIMER at a time, so a slow tick lowers the frame rate, no more.
    if (pace->sleepMilliseconds)
        Sleep(pace->sleepMilliseconds);
    for (int i = 0; i < pace->steps; ++i)
        ScrollStep();
}
