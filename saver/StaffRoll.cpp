// The staff roll: what an empty library shows. It draws through the
// scroller's record and line ring, in the built-in font, every row centred,
// its words in the user's language;
// it moves two pixels a frame at its own pace of a frame every 50 ms.
#include "saver/StaffRoll.h"
#include "saver/RingSurface.h"
#include "text/TextEncoding.h"
#include "platform/Allocate.h"
#include "framework/UiLanguage.h"
#include "resources/resource.h"
#include "BuildSettings.h"

#include <stdlib.h>
#include <wchar.h>

// A row is the program's own fixed text, the same in every language (the
// title, the notice, the addresses), or words, from the string table in the
// user's language at IDS_STAFF_ROLL_FIRST + the row where they first stand.
// The empty rows are the gaps between the blocks: each scrolls past as one
// blank pitch, so their number and place are part of the layout.
struct RollRow {
    UINT words;          // a string id, or 0 for the fixed text
    const char *fixed;   // code page 932
};
#define WORDS(row) { IDS_STAFF_ROLL_FIRST + (row), NULL }
#define FIXED(text) { 0, text }
#define GAP FIXED("")

static const RollRow ROWS[STAFF_ROLL_ROWS] = {
    /*  0 */ FIXED("◆ Tavrelle Ver " TAVRELLE_VERSION_TEXT " ◆"),
    /*  1 */ GAP, GAP, GAP, GAP,
    /*  5 */ WORDS(5),
    /*  6 */ GAP,
    /*  7 */ FIXED(TAVRELLE_RIGHTS_NOTICE),
    /*  8 */ FIXED("EMail : " TAVRELLE_MAIL_ADDRESS),
    /*  9 */ FIXED("URL : " TAVRELLE_WEB_ADDRESS),
    /* 10 */ GAP, GAP, GAP, GAP, GAP, GAP, GAP, GAP,
    /* 18 */ WORDS(18),
    /* 19 */ GAP,
    /* 20 */ WORDS(20),
    /* 21 */ WORDS(21),
    /* 22 */ GAP, GAP,
    /* 24 */ WORDS(24),
    /* 25 */ GAP,
    /* 26 */ WORDS(21),
    /* 27 */ GAP, GAP,
    /* 29 */ WORDS(29),
    /* 30 */ GAP,
    /* 31 */ WORDS(20),
    /* 32 */ GAP, GAP,
    /* 34 */ WORDS(34),
    /* 35 */ GAP,
    /* 36 */ WORDS(20),
    /* 37 */ GAP, GAP, GAP, GAP, GAP,
    /* 42 */ WORDS(42),
    /* 43 */ GAP,
    /* 44 */ WORDS(44),
    /* 45 */ WORDS(45),
    /* 46 */ GAP, GAP,
    /* 48 */ WORDS(48),
    /* 49 */ WORDS(49),
    /* 50 */ WORDS(50),
    /* 51 */ GAP,
    /* 52 */ WORDS(52),
    /* 53 */ WORDS(53),
    /* 54 */ WORDS(54),
    /* 55 */ GAP, GAP,
    /* 57 */ WORDS(57),
    /* 58 */ WORDS(58),
    /* 59 */ GAP, GAP,
    /* 61 */ WORDS(61),
    /* 62 */ GAP,
    /* 63 */ WORDS(63),
    /* 64 */ GAP,
    /* 65 */ WORDS(65),
    /* 66 */ GAP, GAP, GAP, GAP, GAP, GAP, GAP, GAP
};

#undef WORDS
#undef FIXED
#undef GAP

void StaffRollRow(HINSTANCE instance, int row, char *text, int capacity)
{
    text[0] = '\0';
    if (row < 0 || row >= STAFF_ROLL_ROWS || capacity < 1)
        return;
    WCHAR wide[LINE_BUFFER_SIZE];
    wide[0] = L'\0';
    if (ROWS[row].words)
        LoadUiString(instance, ROWS[row].words, wide, LINE_BUFFER_SIZE);
    else if (ROWS[row].fixed[0] && !MultiByteToWideChar(TEXT_CODE_PAGE, 0, ROWS[row].fixed, -1, wide, LINE_BUFFER_SIZE))
        wide[0] = L'\0';
    // Cut between characters when it does not fit.
    size_t length = wcslen(wide);
    while (length > 0 && !WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, capacity, NULL, NULL)) {
        length -= length > 1 && IS_LOW_SURROGATE(wide[length - 1]) ? 2 : 1;
        wide[length] = L'\0';
    }
    if (length == 0)
        text[0] = '\0';
}

static void CopyRow(const SaverState *state, char *slot, int row)
{
    StaffRollRow(state->instance, row, slot, LINE_BUFFER_SIZE);
}

void StaffRollStart(SaverState *state)
{
    // The roll is the program's own credits: the user's font, colour and
    // margin are overridden for this run only; nothing is saved.
    ApplyDefaultFont(state);
    // The ring InitSaver sized for the user's font holds no buffers yet.
    SizeLineRing(state);
    // The rows are held as UTF-8, as the lines of a UTF-8 file are, and drawn
    // with the wide functions.
    state->fileDecoder.encoding = TEXT_UTF8;
    for (int i = 0; i < state->slotCount; ++i)
        state->lineSlots[i] = (char *)AllocateZeroedOrExit(LINE_BUFFER_SIZE, 1);
    CopyRow(state, state->lineSlots[state->slotCount - 1], 0);
    state->staffRollNext = 1;
    state->staffRollRounds = 0;
    StartRing(state, LINES_CENTRED);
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
        int row = state->staffRollNext < STAFF_ROLL_ROWS ? state->staffRollNext : 0;
        if (row == 0)
            ++state->staffRollRounds;
        CopyRow(state, state->lineSlots[state->slotCount - 1], row);
        state->staffRollNext = row + 1;
        DrawLastSlot(state);
    }
    state->scrollOffset += 1;
}

void StaffRollFrame(SaverState *state)
{
    RingFrame frame = TakeFrame(state);
    AdvanceRoll(state, RingPitch(state));
    ShowFrame(state, frame);
}

UINT StaffRollTick(SaverState *state)
{
    StaffRollFrame(state);
    return STAFF_ROLL_FRAME_MS;
}
