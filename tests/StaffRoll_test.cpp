// The staff roll against the real record, surface and fonts: a saver record
// made for a real window, frames read back from the surface.
#include "saver/StaffRoll.h"
#include "saver/SaverWindow.h"
#include "settings/SettingsStore.h"
#include "support/TestSupport.h"
#include "BuildSettings.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>
#include <string.h>
#include <vector>

// Read before any test can change it: the value the process starts with.
static const int StaffRollNextAtStart = StaffRollNext;

namespace {

const COLORREF USER_COLOUR = RGB(255, 0, 0);
const int USER_MARGIN = 30;

struct Ink {
    bool any;
    int left, top, right, bottom;
};

Ink FindInk(const std::vector<DWORD> &pixels, int width, int height)
{
    Ink ink = { false, width, height, -1, -1 };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[(size_t)y * width + x] != 0) {
                ink.any = true;
                if (x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
                if (y < ink.top) ink.top = y;
                if (y > ink.bottom) ink.bottom = y;
            }
    return ink;
}

// A record made for a real window, with the user's own font, colour, margin
// and a slow speed loaded, none of which the roll may use.
class StaffRollTest : public ::testing::Test {
protected:
    void Open(int width, int height)
    {
        clientWidth = width;
        clientHeight = height;
        window = new TestWindow(width, height);
        InitSaver(window->Handle());
        state = GetSaverState();

        ApplyDefaultFont();
        defaultFont = state->logFont;
        defaultColour = state->chooseFont.rgbColors;

        LOGFONTA user = {};
        user.lfHeight = -12;
        user.lfWeight = FW_BOLD;
        user.lfCharSet = ANSI_CHARSET;
        lstrcpynA(user.lfFaceName, "Courier New", LF_FACESIZE);
        state->logFont = user;
        state->chooseFont.lpLogFont = &state->logFont;
        state->chooseFont.rgbColors = USER_COLOUR;
        state->verticalMargin = USER_MARGIN;
        state->scrollSpeed = 200;
    }
    void TearDown() override
    {
        if (window) {
            FreeSaver();
            delete window;
        }
    }

    // After StaffRollStart: fixes the pitch while keeping the font, whose
    // height MeasureText writes back into textHeight on every measured row.
    void SetPitch(int pitch) { state->verticalMargin = pitch - state->textHeight; }

    // Steps once and says whether the ring turned.
    bool Step()
    {
        const char *first = state->lineSlots[0];
        StaffRollStep();
        return state->lineSlots[0] != first;
    }

    std::vector<DWORD> Surface() { return Snapshot(state->memoryDC, clientWidth, clientHeight); }

    // What the current ring should look like: every non-empty slot centred on
    // its measured width, one pitch apart, risen by scrollOffset.
    std::vector<DWORD> ExpectedFrame(int pitch)
    {
        HDC windowDC = GetDC(state->window);
        HDC dc = CreateCompatibleDC(windowDC);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDC, clientWidth, clientHeight);
        HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
        RECT all = { 0, 0, clientWidth, clientHeight };
        FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
        HFONT font = CreateFontIndirectA(&defaultFont);
        HGDIOBJ previousFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, defaultColour);
        for (int i = 0; i < state->slotCount; ++i) {
            const char *text = state->lineSlots[i];
            if (!*text)
                continue;
            SIZE extent = { 0, 0 };
            GetTextExtentPoint32A(dc, text, lstrlenA(text), &extent);
            TextOutA(dc, CentredX(clientWidth, extent.cx + 16), i * pitch - state->scrollOffset,
                     text, lstrlenA(text));
        }
        SelectObject(dc, previousFont);
        DeleteObject(font);
        std::vector<DWORD> pixels = Snapshot(dc, clientWidth, clientHeight);
        SelectObject(dc, previousBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(state->window, windowDC);
        return pixels;
    }

    TestWindow *window = nullptr;
    SaverState *state = nullptr;
    int clientWidth = 0, clientHeight = 0;
    LOGFONTA defaultFont = {};
    COLORREF defaultColour = 0;
};

// The handle slots that 256 new brushes get. GetGuiResources reports nothing
// under Wine, so leaks are found from the handle table instead: freed slots
// are handed out again last-freed-first, so while nothing leaks, a probe gets
// the same slots back, and an object kept alive holds one of them.
std::set<WORD> ProbeGdiSlots()
{
    std::vector<HBRUSH> probes;
    std::set<WORD> slots;
    for (int i = 0; i < 256; ++i) {
        probes.push_back(CreateSolidBrush(RGB(i, 0, 0)));
        slots.insert(LOWORD((ULONG_PTR)probes.back()));
    }
    for (size_t i = probes.size(); i-- > 0;)
        DeleteObject(probes[i]);
    return slots;
}

size_t CountDifferences(const std::vector<DWORD> &a, const std::vector<DWORD> &b)
{
    size_t differences = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        differences += a[i] != b[i];
    return differences + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

} // namespace

TEST(StaffRollLines, HoldTheFixedTextsInTheirPlaces)
{
    struct Row { int index; const char *text; };
    const Row rows[] = {
        /* 0 */ { 0, "\x81\x9F Tavrelle Ver " TAVRELLE_VERSION_TEXT " \x81\x9F" },                  // ◆ … ◆
        /* 1 */ { 5, "\x8A\xE9\x89\xE6\x81\x45\x90\xBB\x8D\xEC Tavrelle Project" }, // 企画・製作
        /* 2 */ { 7, TAVRELLE_RIGHTS_NOTICE },
        /* 3 */ { 8, "EMail : " TAVRELLE_MAIL_ADDRESS },
        /* 4 */ { 9, "URL : " TAVRELLE_WEB_ADDRESS },
        /* 5 */ { 18, "Program by" },
        /* 6 */ { 24, "\x8D\x95\x96\x8B" },                                    // 黒幕
        /* 7 */ { 29, "Graphic by" },
        /* 8 */ { 34, "Directed by" },
        /* 9 */ { 42, "Special Thanks To" },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_STREQ(rows[i].text, StaffRollLines[rows[i].index])
            << "row " << i << " (line " << rows[i].index << ")";

    EXPECT_STREQ(StaffRollLines[21], StaffRollLines[26]);
    EXPECT_STREQ(StaffRollLines[20], StaffRollLines[31]);
    EXPECT_STREQ(StaffRollLines[20], StaffRollLines[36]);
    EXPECT_TRUE(strstr(StaffRollLines[63], StaffRollLines[20]) != NULL) << StaffRollLines[63];
    EXPECT_TRUE(strstr(StaffRollLines[7], "Tavrelle Project") != NULL);
}

TEST(StaffRollLines, EmptyRowsAreExactlyTheGapsAndEveryRowIsCp932ThatFitsASlot)
{
    const int gaps[][2] = { { 1, 4 },   { 6, 6 },   { 10, 17 }, { 19, 19 }, { 22, 23 },
                            { 25, 25 }, { 27, 28 }, { 30, 30 }, { 32, 33 }, { 35, 35 },
                            { 37, 41 }, { 43, 43 }, { 46, 47 }, { 51, 51 }, { 55, 56 },
                            { 59, 60 }, { 62, 62 }, { 64, 64 }, { 66, 73 } };
    std::set<int> empty;
    for (const auto &gap : gaps)
        for (int row = gap[0]; row <= gap[1]; ++row)
            empty.insert(row);

    for (int row = 0; row < STAFF_ROLL_ROWS; ++row) {
        const char *text = StaffRollLines[row];
        ASSERT_TRUE(text != NULL) << "line " << row;
        size_t length = strlen(text);
        EXPECT_EQ(empty.count(row) == 1, length == 0) << "line " << row << ": " << text;
        EXPECT_LT(length, (size_t)LINE_BUFFER_SIZE) << "line " << row;
        if (length > 0) {
            SetLastError(0xdeadbeef);
            EXPECT_GT(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, (int)length, NULL, 0), 0)
                << "line " << row << " is not CP932";
        }
    }
}

TEST(StaffRollCentring, TruncatesTowardZero)
{
    struct Row { int clientWidth, measuredWidth, x; };
    const Row rows[] = {
        /* 0 */ { 800, 316, 252 },
        /* 1 */ { 801, 316, 252 },
        /* 2 */ { 100, 166, -23 },
        /* 3 */ { 100, 167, -23 },   // -67 / 2 is -33, not -34
        /* 4 */ { 316, 316, 10 },
        /* 5 */ { 0, 17, 2 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(rows[i].x, CentredX(rows[i].clientWidth, rows[i].measuredWidth)) << "row " << i;
}

TEST(StaffRollNextValue, IsOneWhenTheProcessStarts)
{
    EXPECT_EQ(1, StaffRollNextAtStart);
}

TEST_F(StaffRollTest, StartOverridesTheUsersFontAndFillsAFreshRingWithTheTitleLast)
{
    Open(640, 480);
    char module[MAX_PATH] = "";
    GetModuleFileNameA(NULL, module, sizeof module);
    std::string ini = module;
    ini = ini.substr(0, ini.rfind('.')) + ".ini";
    std::string settingsBefore = ReadBytes(ini);

    StaffRollNext = 17;
    StaffRollStart();

    EXPECT_EQ(0, memcmp(&defaultFont, &state->logFont, sizeof defaultFont));
    EXPECT_EQ(defaultColour, state->chooseFont.rgbColors);
    EXPECT_EQ(RGB(0, 255, 0), state->chooseFont.rgbColors);
    EXPECT_EQ(&state->logFont, state->chooseFont.lpLogFont);
    EXPECT_EQ(8, state->verticalMargin);
    EXPECT_EQ(1, state->logFont.lfItalic);

    // The ring is sized for the built-in font: textHeight is its "DUMY" height.
    HDC dc = CreateCompatibleDC(state->memoryDC);
    HFONT font = CreateFontIndirectA(&defaultFont);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE extent = { 0, 0 };
    GetTextExtentPoint32A(dc, "DUMY", 4, &extent);
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    EXPECT_EQ(extent.cy, state->textHeight);
    EXPECT_EQ(clientHeight / (extent.cy + 8) + 2, state->slotCount);

    ASSERT_TRUE(state->lineSlots != NULL);
    std::set<char *> buffers;
    for (int i = 0; i < state->slotCount; ++i) {
        ASSERT_TRUE(state->lineSlots[i] != NULL) << "slot " << i;
        buffers.insert(state->lineSlots[i]);
        if (i < state->slotCount - 1)
            EXPECT_STREQ("", state->lineSlots[i]) << "slot " << i;
    }
    EXPECT_EQ((size_t)state->slotCount, buffers.size());
    EXPECT_STREQ(StaffRollLines[0], state->lineSlots[state->slotCount - 1]);
    EXPECT_EQ(0, state->scrollOffset);
    EXPECT_EQ(17, StaffRollNext);

    // Nothing of the override reaches the settings file.
    EXPECT_EQ(settingsBefore, ReadBytes(ini)) << ini;
}

TEST_F(StaffRollTest, FramesAreDrawnAtTheOffsetsOfTheirPitch)
{
    // The first cycle starts at 0 and ends on the first offset at or past the
    // pitch; every later cycle starts at 1 and ends on the first odd offset
    // at or past it. The ring turns right after that frame.
    struct Row { int pitch, firstLast, laterLast; };
    const Row rows[] = {
        /* 0 */ { 50, 50, 51 },
        /* 1 */ { 51, 52, 51 },
    };
    for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
        Open(640, 480);
        StaffRollStart();
        SetPitch(rows[r].pitch);

        std::vector<int> expected;
        for (int offset = 0; offset <= rows[r].firstLast; offset += 2)
            expected.push_back(offset);
        for (int cycle = 0; cycle < 2; ++cycle)
            for (int offset = 1; offset <= rows[r].laterLast; offset += 2)
                expected.push_back(offset);

        for (size_t frame = 0; frame < expected.size(); ++frame) {
            int drawnAt = state->scrollOffset;
            ASSERT_EQ(expected[frame], drawnAt) << "row " << r << ", frame " << frame;
            bool lastOfCycle = frame + 1 == expected.size() || expected[frame + 1] < drawnAt;
            ASSERT_EQ(lastOfCycle, Step()) << "row " << r << ", frame " << frame;
        }
        EXPECT_EQ(1, state->scrollOffset) << "row " << r;
        TearDown();
        window = nullptr;
    }
}

TEST_F(StaffRollTest, AFrameShowsEveryRowCentredOnePitchApartInTheBuiltInFont)
{
    Open(640, 480);
    StaffRollStart();
    int pitch = state->textHeight + state->verticalMargin;

    // A ring with short, long, empty and wider-than-the-window rows, partly
    // risen: the frame must match the same rows drawn where they belong.
    const int placed[] = { 5, 0, 1, 8, 24, 9, 18 };
    for (int i = 0; i < state->slotCount; ++i)
        lstrcpynA(state->lineSlots[i], StaffRollLines[placed[i % 7]], LINE_BUFFER_SIZE);
    std::string wide(300, 'W');
    lstrcpynA(state->lineSlots[2], wide.c_str(), LINE_BUFFER_SIZE);

    const int offsets[] = { /* 0 */ 7, /* 1 */ 0, /* 2 */ pitch };
    StaffRollStep();   // whatever the platform caches on a first frame
    DWORD objects = GdiObjectCount();
    std::set<WORD> slots = ProbeGdiSlots();
    for (size_t r = 0; r < sizeof offsets / sizeof offsets[0]; ++r) {
        state->scrollOffset = offsets[r];
        std::vector<DWORD> expected = ExpectedFrame(pitch);
        StaffRollStep();
        std::vector<DWORD> surface = Surface();
        EXPECT_EQ(0u, CountDifferences(expected, surface)) << "row " << r;
        EXPECT_TRUE(FindInk(surface, clientWidth, clientHeight).any) << "row " << r;

        // One block transfer puts the whole frame in the window.
        HDC windowDC = GetDC(state->window);
        std::vector<DWORD> shown = Snapshot(windowDC, clientWidth, clientHeight);
        ReleaseDC(state->window, windowDC);
        EXPECT_EQ(0u, CountDifferences(surface, shown)) << "row " << r;
    }
    EXPECT_EQ(objects, GdiObjectCount());
    EXPECT_TRUE(slots == ProbeGdiSlots()) << "a frame keeps a GDI object";
}

// Frames are cleared and copied only in the columns their rows can ink. Every
// row of the roll, in every slot and then replaced by the next, must leave
// the window as a whole frame would; what the window held before the first
// frame goes with it.
TEST_F(StaffRollTest, TheWindowShowsEveryRowAsAWholeFrameWould)
{
    Open(1200, 100);
    StaffRollStart();
    int pitch = state->textHeight + state->verticalMargin;
    HDC windowDC = GetDC(state->window);
    RECT all = { 0, 0, clientWidth, clientHeight };
    FillRect(windowDC, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(state->window, windowDC);

    std::string wide(300, 'W');
    for (int row = 0; row <= STAFF_ROLL_ROWS; ++row) {
        const char *text = row < STAFF_ROLL_ROWS ? StaffRollLines[row] : wide.c_str();
        for (int i = 0; i < state->slotCount; ++i)
            lstrcpynA(state->lineSlots[i], i % 2 ? text : "", LINE_BUFFER_SIZE);
        state->scrollOffset = row % pitch;
        std::vector<DWORD> expected = ExpectedFrame(pitch);
        StaffRollStep();
        windowDC = GetDC(state->window);
        std::vector<DWORD> shown = Snapshot(windowDC, clientWidth, clientHeight);
        ReleaseDC(state->window, windowDC);
        ASSERT_EQ(0u, CountDifferences(expected, shown)) << "row " << row;
    }
}

TEST_F(StaffRollTest, TheFirstFrameIsBlackThenTheTitleRisesCentred)
{
    Open(640, 480);
    StaffRollStart();
    StaffRollStep();
    EXPECT_FALSE(FindInk(Surface(), clientWidth, clientHeight).any);

    int pitch = state->textHeight + state->verticalMargin;
    int previousTop = clientHeight, firstTop = clientHeight;
    bool seen = false, whole = false;
    for (int frame = 1; frame < pitch + 2; ++frame) {
        StaffRollStep();
        Ink ink = FindInk(Surface(), clientWidth, clientHeight);
        if (!ink.any) {
            ASSERT_FALSE(seen) << "frame " << frame;
            continue;
        }
        // A pitch of 51 draws the frame before a rotation and the one after it
        // at the same height; otherwise the title rises every frame.
        if (!seen)
            firstTop = ink.top;
        seen = true;
        EXPECT_LE(ink.top, previousTop) << "frame " << frame;
        previousTop = ink.top;
        // Centred: about as much black at the left of the title as at its
        // right, once all of it is in view (the tops of italic glyphs lean right).
        if (ink.bottom < clientHeight - 1) {
            whole = true;
            EXPECT_NEAR(ink.left, clientWidth - 1 - ink.right, 16) << "frame " << frame;
        }
    }
    ASSERT_TRUE(seen);
    EXPECT_TRUE(whole);
    EXPECT_LT(previousTop, firstTop - 10);
}

TEST_F(StaffRollTest, RowsComeInOrderAndTheTitleFollowsTheLastRow)
{
    Open(640, 480);
    StaffRollNext = 1;
    StaffRollStart();
    SetPitch(1);   // the ring turns on every frame after the first
    std::set<char *> buffers(state->lineSlots, state->lineSlots + state->slotCount);

    std::vector<int> appended;
    StaffRollStep();
    for (int frame = 1; frame <= STAFF_ROLL_ROWS + 1; ++frame) {
        int row = StaffRollNext < STAFF_ROLL_ROWS ? StaffRollNext : 0;
        ASSERT_TRUE(Step()) << "frame " << frame;
        ASSERT_STREQ(StaffRollLines[row], state->lineSlots[state->slotCount - 1]) << "frame " << frame;
        appended.push_back(row);
    }
    std::vector<int> expected;
    for (int row = 1; row < STAFF_ROLL_ROWS; ++row)
        expected.push_back(row);
    expected.push_back(0);
    expected.push_back(1);
    EXPECT_EQ(expected, appended);
    EXPECT_EQ(2, StaffRollNext);

    // Rotation moves the same buffers round: the ring holds the last rows
    // appended, oldest first.
    EXPECT_EQ(buffers, std::set<char *>(state->lineSlots, state->lineSlots + state->slotCount));
    for (int i = 0; i < state->slotCount; ++i) {
        int row = appended[appended.size() - state->slotCount + i];
        EXPECT_STREQ(StaffRollLines[row], state->lineSlots[i]) << "slot " << i;
    }
}

TEST_F(StaffRollTest, TheRowAppendedOnARotationFollowsStaffRollNext)
{
    struct Row { int next, appended, nextAfter; };
    const Row rows[] = {
        /* 0 */ { 1, 1, 2 },
        /* 1 */ { 42, 42, 43 },
        /* 2 */ { 73, 73, 74 },
        /* 3 */ { 74, 0, 1 },
        /* 4 */ { 0, 0, 1 },
    };
    Open(640, 480);
    StaffRollStart();
    int pitch = state->textHeight + state->verticalMargin;
    for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
        StaffRollNext = rows[r].next;
        state->scrollOffset = pitch;
        ASSERT_TRUE(Step()) << "row " << r;
        EXPECT_STREQ(StaffRollLines[rows[r].appended], state->lineSlots[state->slotCount - 1])
            << "row " << r;
        EXPECT_EQ(rows[r].nextAfter, StaffRollNext) << "row " << r;
        EXPECT_EQ(1, state->scrollOffset) << "row " << r;
    }
}

TEST_F(StaffRollTest, FramesLastFiftyMillisecondsWhateverTheSpeed)
{
    Open(640, 480);
    StaffRollStart();
    state->scrollSpeed = 200;   // the scroller would sleep 100 ms a tick at this speed

    // Timed on the performance counter: the roll paces by the tick count,
    // which moves in steps of up to 16 ms (on Windows too), so a frame may
    // end up to a step early; ten frames still take from 340 ms on, and
    // without the wait they would take a few.
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int frame = 0; frame < 10; ++frame) {
        int offset = state->scrollOffset;
        StaffRollStep();
        EXPECT_EQ(offset + 2, state->scrollOffset) << "frame " << frame;
    }
    QueryPerformanceCounter(&end);
    double milliseconds = (double)(end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
    EXPECT_GE(milliseconds, 340.0);
    EXPECT_LT(milliseconds, 950.0);
}

namespace {

double MillisecondsSince(const LARGE_INTEGER &start)
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return (double)(now.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
}

} // namespace

// The fifty milliseconds count from the frame's start: a frame whose drawing
// takes most of them, or more, is not followed by a whole frame's sleep. The
// ring is made long, every slot holding a row, so that measuring and drawing
// the rows is slow, and longer still on a machine where that takes under 40
// ms; the drawing's cost is what measuring and drawing the same rows the way
// the roll does takes here. The least of several rounds is compared, as load
// only ever adds to a time.
TEST_F(StaffRollTest, TheFrameTimeCountsFromTheFramesStart)
{
    Open(640, 480);
    StaffRollStart();
    std::string row;
    for (int i = 0; i < 8; ++i)
        row += StaffRollLines[65];
    auto fillRing = [&](int slots) {
        FreeStringArray(state->lineSlots, state->slotCount);
        state->slotCount = slots;
        state->lineSlots = (char **)calloc((size_t)state->slotCount, sizeof(char *));
        for (int i = 0; i < state->slotCount; ++i) {
            state->lineSlots[i] = (char *)calloc(LINE_BUFFER_SIZE, 1);
            lstrcpynA(state->lineSlots[i], row.c_str(), LINE_BUFFER_SIZE);
        }
    };
    auto drawRows = [&]() {
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        HFONT font = CreateFontIndirectA(state->chooseFont.lpLogFont);
        HGDIOBJ previous = SelectObject(state->memoryDC, font);
        for (int i = 0; i < state->slotCount; ++i) {
            SIZE extent = { 0, 0 };
            int length = (int)strlen(state->lineSlots[i]);
            GetTextExtentPoint32A(state->memoryDC, state->lineSlots[i], length, &extent);
            TextOutA(state->memoryDC, 0, i, state->lineSlots[i], length);
        }
        SelectObject(state->memoryDC, previous);
        DeleteObject(font);
        return MillisecondsSince(start);
    };
    fillRing(400);
    while (drawRows() < 40.0 && state->slotCount < 25600)
        fillRing(state->slotCount * 2);

    double leastFrame = 1e9, leastDrawing = 1e9;
    for (int round = 0; round < 6; ++round) {
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        StaffRollStep();
        leastFrame = std::min(leastFrame, MillisecondsSince(start));
        leastDrawing = std::min(leastDrawing, drawRows());
    }
    ASSERT_GE(leastDrawing, 25.0) << "the frame must take a good part of the fifty milliseconds";
    EXPECT_LT(leastFrame, std::max(50.0, leastDrawing) + 25.0) << "drawing took " << leastDrawing << " ms";
}

TEST_F(StaffRollTest, AWindowLowerThanAPitchGetsTwoSlotsAndStillRolls)
{
    Open(300, 20);
    StaffRollNext = 5;
    StaffRollStart();
    ASSERT_EQ(2, state->slotCount);
    int pitch = state->textHeight + state->verticalMargin;
    bool inkSeen = false;
    bool turned = false;
    for (int frame = 0; frame <= pitch && !turned; ++frame) {
        turned = Step();
        inkSeen = inkSeen || FindInk(Surface(), clientWidth, clientHeight).any;
    }
    EXPECT_TRUE(inkSeen);
    ASSERT_TRUE(turned);
    EXPECT_STREQ(StaffRollLines[0], state->lineSlots[0]);
    EXPECT_STREQ(StaffRollLines[5], state->lineSlots[1]);
}
