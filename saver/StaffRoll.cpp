// The staff roll: what an empty library shows. It borrows the scroller's
// record, surface and line ring, but always draws in the built-in font,
// centres every row, moves two pixels a frame and keeps its own 50 ms pace.
#include "saver/StaffRoll.h"
#include "saver/SaverWindow.h"
#include "settings/SettingsStore.h"
#include "BuildSettings.h"

#include <stdlib.h>
#include <string.h>

#define STAFF_ROLL_TEAM "Tavrelle プロジェクトチーム"
#define STAFF_ROLL_LEAD "Tavrelle Project 主任開発者"

// The empty rows are the gaps between the blocks: each scrolls past as one
// blank pitch, so their number and place are part of the layout.
const char *const StaffRollLines[STAFF_ROLL_ROWS] = {
    /*  0 */ "◆ Tavrelle Ver " TAVRELLE_VERSION_TEXT " ◆",
    /*  1 */ "", "", "", "",
    /*  5 */ "企画・製作 Tavrelle Project",
    /*  6 */ "",
    /*  7 */ TAVRELLE_RIGHTS_NOTICE,
    /*  8 */ "EMail : " TAVRELLE_MAIL_ADDRESS,
    /*  9 */ "URL : " TAVRELLE_WEB_ADDRESS,
    /* 10 */ "", "", "", "", "", "", "", "",
    /* 18 */ "Program by",
    /* 19 */ "",
    /* 20 */ STAFF_ROLL_TEAM,
    /* 21 */ STAFF_ROLL_LEAD,
    /* 22 */ "", "",
    /* 24 */ "黒幕",
    /* 25 */ "",
    /* 26 */ STAFF_ROLL_LEAD,
    /* 27 */ "", "",
    /* 29 */ "Graphic by",
    /* 30 */ "",
    /* 31 */ STAFF_ROLL_TEAM,
    /* 32 */ "", "",
    /* 34 */ "Directed by",
    /* 35 */ "",
    /* 36 */ STAFF_ROLL_TEAM,
    /* 37 */ "", "", "", "", "",
    /* 42 */ "Special Thanks To",
    /* 43 */ "",
    /* 44 */ "Tavrelle Project 試験班",
    /* 45 */ "Tavrelle Project 翻訳班",
    /* 46 */ "", "",
    /* 48 */ "Tavrelle Clock 開発委員会",
    /* 49 */ "Tavrelle Notes 開発委員会",
    /* 50 */ "Tavrelle 開発委員会",
    /* 51 */ "",
    /* 52 */ "Tavrelle Viewer 開発委員会",
    /* 53 */ "Tavrelle Calendar 開発委員会",
    /* 54 */ "Tavrelle Paint 開発委員会",
    /* 55 */ "", "",
    /* 57 */ "Tavrelle Tools シリーズ開発委員会",
    /* 58 */ "Tavrelle Games シリーズ開発委員会",
    /* 59 */ "", "",
    /* 61 */ "Tavrelle Project 友の会",
    /* 62 */ "",
    /* 63 */ STAFF_ROLL_TEAM " ファンクラブ",
    /* 64 */ "",
    /* 65 */ "Tavrelle Project 文書化チーム",
    /* 66 */ "", "", "", "", "", "", "", ""
};

int StaffRollNext = 1;

static const char MEASURE_SAMPLE[] = "DUMY";

int CentredX(int clientWidth, int measuredWidth)
{
    return (clientWidth - measuredWidth) / 2 + LEFT_MARGIN;
}

static void CopyRow(char *slot, int row)
{
    lstrcpynA(slot, StaffRollLines[row], LINE_BUFFER_SIZE);
}

void StaffRollStart()
{
    SaverState *state = GetSaverState();
    // The roll is the program's own credits: the user's font, colour and
    // margin are overridden for this run only; nothing is saved.
    ApplyDefaultFont();
    int width = 0;
    int slotCount = MeasureText(MEASURE_SAMPLE, &width);

    // The array InitSaver sized for the user's font holds no buffers yet.
    FreeStringArray(state->lineSlots, state->slotCount);
    state->slotCount = slotCount;
    state->lineSlots = (char **)calloc((size_t)slotCount, sizeof(char *));
    for (int i = 0; i < slotCount; ++i)
        state->lineSlots[i] = (char *)calloc(LINE_BUFFER_SIZE, 1);
    CopyRow(state->lineSlots[slotCount - 1], 0);
    // Until a first frame has been shown the window may hold anything.
    SIZE display = DisplaySize();
    SetRect(&state->rollInked, 0, 0, display.cx, display.cy);
}

// Draws the ring at the current offset; the display font is selected, and the
// rows are measured in it as MeasureText measures them (padding included).
// Returns the columns, all rows tall, that the rows can
// have inked (empty when none): their measured widths with a text height of
// room at both sides for the overhang of italic glyphs, since no font draws
// ink farther than a cell from its own.
static RECT DrawRing(SaverState *state, SIZE client, int pitch)
{
    int clientWidth = client.cx;
    RECT inked = { clientWidth, 0, 0, client.cy };
    for (int i = 0; i < state->slotCount; ++i) {
        const char *text = state->lineSlots[i];
        int length = (int)strlen(text);
        int x = LEFT_MARGIN;
        if (length > 0) {
            SIZE extent = { 0, 0 };
            GetTextExtentPoint32A(state->memoryDC, text, length, &extent);
            int width = extent.cx + MEASURE_PADDING;
            x = CentredX(clientWidth, width);
            inked.left = x < inked.left ? x : inked.left;
            inked.right = x + width > inked.right ? x + width : inked.right;
        }
        TextOutA(state->memoryDC, x, i * pitch - state->scrollOffset, text, length);
    }
    if (inked.left >= inked.right) {
        SetRectEmpty(&inked);
        return inked;
    }
    int room = state->textHeight;
    inked.left = inked.left - room > 0 ? inked.left - room : 0;
    inked.right = inked.right + room < clientWidth ? inked.right + room : clientWidth;
    return inked;
}

// Two pixels a frame. The frame that reaches the pitch was drawn with the old
// ring, so the rotation lands on offset 1, not 0.
static void AdvanceRoll(SaverState *state, int pitch)
{
    if (state->scrollOffset < pitch) {
        state->scrollOffset += 1;
    } else {
        state->scrollOffset = 0;
        RotateLineRing(state);
        int row = StaffRollNext < STAFF_ROLL_ROWS ? StaffRollNext : 0;
        CopyRow(state->lineSlots[state->slotCount - 1], row);
        StaffRollNext = row + 1;
    }
    state->scrollOffset += 1;
}

void StaffRollStep()
{
    SaverState *state = GetSaverState();
    HDC windowDC = GetDC(state->window);
    DWORD frameStart = GetTickCount();

    RECT area = DisplayArea();
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    // Only the last frame's columns can hold ink: the rest is black already,
    // on the surface and in the window.
    RECT last = state->rollInked;
    ClearSurface(state->memoryDC, last);

    SetBkMode(state->memoryDC, TRANSPARENT);
    const LOGFONTA *description = state->chooseFont.lpLogFont ? state->chooseFont.lpLogFont
                                                               : &state->logFont;
    HFONT font = CreateFontIndirectA(description);
    HGDIOBJ previousFont = SelectObject(state->memoryDC, font);
    SetTextColor(state->memoryDC, state->chooseFont.rgbColors);

    int pitch = state->textHeight + state->verticalMargin;
    SIZE client = { width, height };
    RECT inked = DrawRing(state, client, pitch);
    AdvanceRoll(state, pitch);

    SelectObject(state->memoryDC, previousFont);
    DeleteObject(font);
    // The window differs where either frame has ink.
    RECT changed;
    if (UnionRect(&changed, &last, &inked))
        BitBlt(windowDC, area.left + changed.left, area.top, changed.right - changed.left, height,
               state->memoryDC, changed.left, 0, SRCCOPY);
    ReleaseDC(state->window, windowDC);
    state->rollInked = inked;

    // Signed difference, so that the tick count wrapping round does no harm;
    // a slow frame is not made up for.
    int wait = (int)(frameStart + STAFF_ROLL_FRAME_MS - GetTickCount());
    if (wait > 0)
        Sleep((DWORD)wait);
}
