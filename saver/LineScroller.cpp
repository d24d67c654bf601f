// The line scroller: the library's files, line by line, rising one pixel per
// step through the line ring at the left margin. Text enters only through the
// last slot, and the ring turns by moving pointers, so a line's bytes are
// written once, when read, and drawn once, when they enter (saver/RingSurface.h).
//
// A line wider than the display area enters as rows, one slot each; it is
// broken once, as it is read (saver/LineBreak.h), and its rows then enter one
// at each turn of the ring. A line that fits enters as read.
//
// A step takes a frame and advances the state; a timer tick of several steps
// shows only its last frame, so the window gets one frame per tick.
#include "saver/LineScroller.h"
#include "saver/LineBreak.h"
#include "saver/RingSurface.h"
#include "saver/SlotText.h"
#include "saver/SyntaxColour.h"
#include "text/TextFile.h"
#include "platform/Allocate.h"

#include <stdlib.h>
#include <string.h>

// Blank lines appended while Draining beyond the one that ends a file: with
// it, slotCount + 6 blank lines clear the window before the next file.
enum { DRAIN_EXTRA = 5 };

static const char READ_ERROR_TEXT[] = "読み出しエラー";

// The buffers are made by the first file a run opens and then serve every
// file of the run: SizeLineRing leaves every slot without one, and the ring
// only ever turns them.
static void EnsureLineBuffers(SaverState *state)
{
    if (state->lineSlots[state->slotCount - 1])
        return;
    for (int i = 0; i < state->slotCount; ++i) {
        if (!state->lineSlots[i])
            state->lineSlots[i] = (char *)AllocateOrExit(LINE_BUFFER_SIZE);
        state->lineSlots[i][0] = '\0';
    }
}

static int ReadLinePiece(SaverState *state, char *line)
{
    return ReadTextLine(state->currentFile, &state->fileDecoder, line, LINE_BUFFER_SIZE, state->tabLength);
}

// The next row of the current line into the slot, when the line has one
// ready, with its classes under the syntax colours and where the rows
// measured its units.
static int TakeRowInto(SaverState *state, char *slot, EnteringRow *row)
{
    LineRows *rows = state->lineRows;
    if (!RowReady(rows))
        return 0;
    bool asRead = WholeLineRow(rows) != 0;
    const WCHAR *text;
    row->units = TakeRow(rows, &text, &row->indent);
    row->classes = RowClasses(state, rows, text);
    row->edges = rows->extents + (text - rows->text);
    // A line that fits keeps the bytes it was read as; a row is written anew.
    if (!asRead)
        NarrowToSlotText(text, row->units, state->fileDecoder.encoding, slot, LINE_BUFFER_SIZE);
    return 1;
}

// A piece read as a row of its own, its classes lexed as it enters.
static int ReadPieceRow(SaverState *state, char *slot, EnteringRow *row)
{
    int read = ReadLinePiece(state, slot);
    if (read && state->syntaxColouring) {
        WCHAR wide[LINE_BUFFER_SIZE];
        int units = WidenSlotText(slot, state->fileDecoder.encoding, wide);
        row->classes = ColourPiece(state, wide, units, !state->fileDecoder.lineGoesOn);
    }
    return read;
}

// The next row of the file into the last slot, with what the ring draws it
// by (EnteringRow): the next of the line now entering, or the first of the
// next line read. The slot is the reader's buffer, so a line that fits is
// there as read. A line is lexed once, as it is read; its rows take their
// part of its classes. Returns 0, with the slot empty, when the file has no more.
static int EnterNextRow(SaverState *state, EnteringRow *row)
{
    char *last = state->lineSlots[state->slotCount - 1];
    EnteringRow none = { 0, NULL, NULL, 0 };
    *row = none;
    int width = RowWidth(state);
    if (width <= 0 || !state->lineRows)
        return ReadPieceRow(state, last, row);   // every piece of a line a row, as read
    LineRows *rows = state->lineRows;
    HDC dc = state->memoryDC;
    HGDIOBJ previous = SelectObject(dc, RingFont(state));
    int entered = 0;
    while (!(entered = TakeRowInto(state, last, row))) {
        bool goesOn = rows->goesOn != 0;
        if (!ReadLinePiece(state, last)) {
            if (!goesOn)
                break;
            EndLineRows(rows);   // a read error inside a line: its rows so far
            continue;
        }
        WCHAR wide[LINE_BUFFER_SIZE];
        int units = WidenSlotText(last, state->fileDecoder.encoding, wide);
        FollowRows(state, rows, goesOn, ColourPiece(state, wide, units, !state->fileDecoder.lineGoesOn), units);
        if (goesOn)
            ContinueLineRows(rows, dc, wide, units, state->fileDecoder.lineGoesOn);
        else
            StartLineRows(rows, dc, wide, units, state->fileDecoder.lineGoesOn, width);
    }
    SelectObject(dc, previous);
    if (!entered)
        last[0] = '\0';
    return entered;
}

int OpenCurrentFile(SaverState *state)
{
    // Counted as not opened until its first line is read.
    ++state->unopenedRun;
    if (state->currentFile) {
        fclose(state->currentFile);
        state->currentFile = NULL;
    }
    if (!state->fileList || state->fileIndex < 0 || state->fileIndex >= state->fileCount ||
        !state->fileList[state->fileIndex] || !state->lineSlots || state->slotCount < 1)
        return 0;
    state->currentFile = OpenTextFile(state->fileList[state->fileIndex], &state->fileDecoder, GetACP());
    if (!state->currentFile)
        return 0;
    EnsureLineBuffers(state);
    if (!state->ring)
        StartRing(state, LINES_AT_MARGIN);
    // Without room for the rows, lines enter as read, unwrapped (EnterNextRow).
    if (!state->lineRows)
        state->lineRows = (LineRows *)malloc(sizeof(LineRows));
    if (state->lineRows)
        ClearLineRows(state->lineRows);
    StartFileColouring(state, state->fileList[state->fileIndex]);
    // An empty file stays open until the next file or FreeSaver.
    EnteringRow row;
    int read = EnterNextRow(state, &row);
    DrawLastSlot(state, &row);
    if (read)
        state->unopenedRun = 0;
    return read;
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
    RotateLineRing(state);
    char *last = state->lineSlots[state->slotCount - 1];
    EnteringRow row = { 0, NULL, NULL, 0 };
    switch (state->fileState) {
    case Reading:
        if (!EnterNextRow(state, &row)) {
            // A read error ends the file like its end; a windowed program
            // shows no console, so this line is for whoever runs it from one.
            if (ferror(state->currentFile))
                perror(READ_ERROR_TEXT);
            state->fileState = Draining;
        }
        break;
    case Draining:
        ++state->drainCount;
        if (state->drainCount <= state->slotCount + DRAIN_EXTRA) {
            last[0] = '\0';
        } else {
            // The ring is blank by now; the next file's first line takes this slot.
            state->fileState = NeedFile;
            state->drainCount = 0;
        }
        break;
    case NeedFile:   // Step opens the next file before it advances
        break;
    }
    DrawLastSlot(state, &row);
}

// One step: the next file when one is needed, the frame at the current
// offset, the advance. Returns whether it took a frame.
static bool Step(SaverState *state, RingFrame *frame)
{
    if (state->fileState == NeedFile) {
        state->fileIndex = state->fileIndex + 1 >= state->fileCount ? 0 : state->fileIndex + 1;
        // An entry that cannot be opened or is empty costs one step and no frame.
        if (!OpenCurrentFile(state))
            return false;
        state->fileState = Reading;
    }
    *frame = TakeFrame(state);
    Advance(state, RingPitch(state));
    return true;
}

// A tick shows the frame of its last step that took one. Steps after it can
// only be entries that failed to open, which change nothing on screen.
static void RunTick(SaverState *state, int steps)
{
    if (state->fileCount <= 0 || !state->lineSlots || state->slotCount < 1)
        return;
    RingFrame frame = { FRAME_FROM_BANDS, 0 };
    bool taken = false;
    for (int i = 0; i < steps; ++i)
        taken = Step(state, &frame) || taken;
    if (taken)
        ShowFrame(state, frame);
}

void ScrollStep(SaverState *state)
{
    RunTick(state, 1);
}

UINT ScrollerTick(SaverState *state)
{
    const ScrollSpeed &speed = ScrollSpeedOf(state->scrollSpeed);
    RunTick(state, speed.steps);
    return speed.wait ? (UINT)speed.wait : (UINT)state->timerInterval;
}
