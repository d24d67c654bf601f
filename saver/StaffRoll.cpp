// The staff roll: what an empty library shows. It draws through the
// scroller's record and line ring, in the built-in font, every row centred;
// it moves two pixels a frame and keeps its own 50 ms pace.
#include "saver/StaffRoll.h"
#include "saver/RingSurface.h"
#include "saver/SaverWindow.h"
#include "settings/SettingsStore.h"
#include "BuildSettings.h"

#include <stdlib.h>

#define STAFF_ROLL_TEAM "Tavrelle プロジェクトチーム"
#define STAFF_ROLL_LEAD "Tavrelle Project 主任開発者"

// The empty rows are the gaps between the blocks: each scrolls past as one
// blank pitch, so their number and place are part of the layout.
const char *const StaffRollLines[STAFF_ROLL_ROWS] = {
    /*  0 */ "◆ Tavrelle Ver 0.01 ◆",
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
    // The ring InitSaver sized for the user's font holds no buffers yet.
    SizeLineRing(state);
    for (int i = 0; i < state->slotCount; ++i)
        state->lineSlots[i] = (char *)calloc(LINE_BUFFER_SIZE, 1);
    CopyRow(state->lineSlots[state->slotCount - 1], 0);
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
        int row = StaffRollNext < STAFF_ROLL_ROWS ? StaffRollNext : 0;
        CopyRow(state->lineSlots[state->slotCount - 1], row);
        StaffRollNext = row + 1;
        DrawLastSlot(state);
    }
    state->scrollOffset += 1;
}

void StaffRollFrame()
{
    SaverState *state = GetSaverState();
    RingFrame frame = TakeFrame(state);
    AdvanceRoll(state, RingPitch(state));
    ShowFrame(state, frame);
}

void PaceFrame(const FrameClock &clock, void (*frame)())
{
    DWORD frameStart = clock.tickCount();
    frame();
    // Signed difference, so that the tick count wrapping round does no harm;
    // a slow frame is not made up for.
    int wait = (int)(frameStart + STAFF_ROLL_FRAME_MS - clock.tickCount());
    if (wait > 0)
        clock.sleep((DWORD)wait);
}

void StaffRollStep()
{
    const FrameClock system = { GetTickCount, Sleep };
    PaceFrame(system, StaffRollFrame);
}
