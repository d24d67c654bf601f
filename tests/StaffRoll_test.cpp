// The staff roll against the real record, surface and fonts: a saver record
// made for a real window, frames read back from the window.
#include "saver/StaffRoll.h"
#include "framework/ScreenSaver.h"
#include "saver/RingSurface.h"
#include "saver/SaverWindow.h"
#include "settings/SettingsStore.h"
#include "support/InkBounds.h"
#include "support/MemorySurface.h"
#include "support/TestSupport.h"
#include "framework/UiLanguage.h"
#include "resources/resource.h"
#include "BuildSettings.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <string.h>
#include <vector>

namespace {

std::wstring FromUtf8(const char *text)
{
    WCHAR wide[LINE_BUFFER_SIZE] = L"";
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, LINE_BUFFER_SIZE);
    return wide;
}

// Empty when code page 932 cannot spell all of text.
std::string Cp932(const std::wstring &text)
{
    char bytes[LINE_BUFFER_SIZE] = "";
    BOOL lost = FALSE;
    WideCharToMultiByte(932, 0, text.c_str(), -1, bytes, sizeof bytes, NULL, &lost);
    return lost ? std::string() : std::string(bytes);
}

std::string Utf8(const std::wstring &text)
{
    char bytes[LINE_BUFFER_SIZE] = "";
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, bytes, sizeof bytes, NULL, NULL);
    return bytes;
}

std::string Utf8FromCp932(const char *bytes)
{
    WCHAR wide[LINE_BUFFER_SIZE] = L"";
    MultiByteToWideChar(932, 0, bytes, -1, wide, LINE_BUFFER_SIZE);
    return Utf8(wide);
}

// A row of the roll as the ring holds it.
std::string RollText(int row)
{
    char text[LINE_BUFFER_SIZE];
    memset(text, 0x5a, sizeof text);
    StaffRollRow(GetSaverState()->instance, row, text, sizeof text);
    return text;
}

// String id in one language of the test program's resources; empty when missing.
std::wstring TableString(UINT id, LANGID language)
{
    HRSRC found = FindResourceExW(NULL, (LPCWSTR)RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    if (!found)
        return std::wstring();
    const WCHAR *p = (const WCHAR *)LockResource(LoadResource(NULL, found));
    for (UINT i = 0; p && i < id % 16; ++i)
        p += 1 + *p;
    return p ? std::wstring(p + 1, *p) : std::wstring();
}

const COLORREF USER_COLOUR = RGB(255, 0, 0);
const int USER_MARGIN = 30;

// A record made for a real window, with the user's own font, colour, margin
// and a slow speed loaded, none of which the roll may use.
class StaffRollTest : public ::testing::Test {
protected:
    void Open(int width, int height)
    {
        clientWidth = width;
        clientHeight = height;
        window = new TestWindow(width, height);
        InitSaver(GetSaverState(), window->Handle());
        state = GetSaverState();

        ApplyDefaultFont(GetSaverState());
        defaultFont = state->logFont;
        defaultColour = state->chooseFont.rgbColors;
        reference.reset(new MemorySurface(window->Handle(), width, height, &defaultFont));

        LOGFONTW user = {};
        user.lfHeight = -12;
        user.lfWeight = FW_BOLD;
        user.lfCharSet = ANSI_CHARSET;
        lstrcpynW(user.lfFaceName, L"Courier New", LF_FACESIZE);
        state->logFont = user;
        state->chooseFont.lpLogFont = &state->logFont;
        state->chooseFont.rgbColors = USER_COLOUR;
        state->verticalMargin = USER_MARGIN;
        state->scrollSpeed = 200;
    }
    void TearDown() override
    {
        reference.reset();
        if (window) {
            FreeSaver(GetSaverState());
            delete window;
        }
    }

    // After StaffRollStart: another pitch in the same font, through the
    // margin, and the ring drawn anew for it. The slots stay as many as the
    // built-in pitch gives.
    void SetPitch(int pitch)
    {
        state->verticalMargin = pitch - state->textHeight;
        RedrawRing();
    }
    // After the slots were written by hand: the ring drawn anew for them.
    void RedrawRing() { StartRing(state, LINES_CENTRED); }

    // One frame, no wait; says whether the ring turned.
    bool Step()
    {
        const char *first = state->lineSlots[0];
        StaffRollFrame(GetSaverState());
        return state->lineSlots[0] != first;
    }

    std::vector<DWORD> Shown()
    {
        HDC windowDC = GetDC(state->window);
        std::vector<DWORD> shown = Snapshot(windowDC, clientWidth, clientHeight);
        ReleaseDC(state->window, windowDC);
        return shown;
    }

    // What the current ring should look like: every non-empty slot centred on
    // its measured width, one pitch apart, risen by scrollOffset. On a system
    // whose code page is 932 the rows are drawn as code page 932 bytes with
    // the A functions, so that the roll is held to what those draw.
    std::vector<DWORD> ExpectedFrame(int pitch)
    {
        HDC dc = reference->Handle();
        PatBlt(dc, 0, 0, clientWidth, clientHeight, BLACKNESS);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, defaultColour);
        for (int i = 0; i < state->slotCount; ++i) {
            std::wstring text = FromUtf8(state->lineSlots[i]);
            if (text.empty())
                continue;
            SIZE extent = { 0, 0 };
            int y = i * pitch - state->scrollOffset;
            std::string bytes = Cp932(text);
            if (GetACP() == 932 && !bytes.empty()) {
                GetTextExtentPoint32A(dc, bytes.c_str(), (int)bytes.size(), &extent);
                TextOutA(dc, CentredX(clientWidth, extent.cx + 16), y, bytes.c_str(), (int)bytes.size());
            } else {
                GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &extent);
                TextOutW(dc, CentredX(clientWidth, extent.cx + 16), y, text.c_str(), (int)text.size());
            }
        }
        return reference->Pixels();
    }

    TestWindow *window = nullptr;
    std::unique_ptr<MemorySurface> reference;   // where ExpectedFrame draws, in the built-in font
    SaverState *state = nullptr;
    int clientWidth = 0, clientHeight = 0;
    LOGFONTW defaultFont = {};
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

TEST(StaffRollRows, HoldTheFixedTextsAndTheWordsOfTheUsersLanguageInTheirPlaces)
{
    const bool japanese = PRIMARYLANGID(UiLanguage()) == LANG_JAPANESE;
    struct Expected { int index; const char *japanese, *english; };   // code page 932, ASCII
    const Expected rows[] = {
        /* 0 */ { 0, "\x81\x9F Tavrelle Ver " TAVRELLE_VERSION_TEXT " \x81\x9F", "\x81\x9F Tavrelle Ver " TAVRELLE_VERSION_TEXT " \x81\x9F" },   // ◆ … ◆
        /* 1 */ { 5, "\x8A\xE9\x89\xE6\x81\x45\x90\xBB\x8D\xEC Tavrelle Project",                 // 企画・製作
                  "Produced by Tavrelle Project" },
        /* 2 */ { 7, TAVRELLE_RIGHTS_NOTICE, TAVRELLE_RIGHTS_NOTICE },
        /* 3 */ { 8, "EMail : " TAVRELLE_MAIL_ADDRESS, "EMail : " TAVRELLE_MAIL_ADDRESS },
        /* 4 */ { 9, "URL : " TAVRELLE_WEB_ADDRESS, "URL : " TAVRELLE_WEB_ADDRESS },
        /* 5 */ { 18, "Program by", "Program by" },
        /* 6 */ { 24, "\x8D\x95\x96\x8B", "Mastermind" },                                           // 黒幕
        /* 7 */ { 29, "Graphic by", "Graphic by" },
        /* 8 */ { 34, "Directed by", "Directed by" },
        /* 9 */ { 42, "Special Thanks To", "Special Thanks To" },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(Utf8FromCp932(japanese ? rows[i].japanese : rows[i].english), RollText(rows[i].index))
            << "row " << i << " (line " << rows[i].index << ")";

    EXPECT_STREQ(RollText(21).c_str(), RollText(26).c_str());
    EXPECT_STREQ(RollText(20).c_str(), RollText(31).c_str());
    EXPECT_STREQ(RollText(20).c_str(), RollText(36).c_str());
    EXPECT_TRUE(strstr(RollText(63).c_str(), RollText(20).c_str()) != NULL) << RollText(63).c_str();
    EXPECT_TRUE(strstr(RollText(7).c_str(), "Tavrelle Project") != NULL);
}

// The words of the roll are in both languages, row for row; the English ones
// are plain ASCII, which every system's fonts can show.
TEST(StaffRollRows, EveryRowOfWordsHasItsJapaneseAndItsEnglishText)
{
    int words = 0;
    for (int row = 0; row < STAFF_ROLL_ROWS; ++row) {
        std::wstring japanese = TableString(IDS_STAFF_ROLL_FIRST + row, MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
        std::wstring english = TableString(IDS_STAFF_ROLL_FIRST + row, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        EXPECT_EQ(japanese.empty(), english.empty()) << "line " << row;
        words += !japanese.empty();
        EXPECT_FALSE(Cp932(japanese).empty() && !japanese.empty()) << "line " << row << ": not code page 932";
        for (size_t i = 0; i < english.size(); ++i)
            EXPECT_TRUE(english[i] >= 0x20 && english[i] < 0x7F) << "line " << row << ", character " << i;
    }
    EXPECT_EQ(21, words);
}

TEST(StaffRollRows, EmptyRowsAreExactlyTheGapsAndEveryRowIsUtf8ThatFitsASlot)
{
    const int gaps[][2] = { { 1, 4 },   { 6, 6 },   { 10, 17 }, { 19, 19 }, { 22, 23 },
                            { 25, 25 }, { 27, 28 }, { 30, 30 }, { 32, 33 }, { 35, 35 },
                            { 37, 41 }, { 43, 43 }, { 46, 47 }, { 51, 51 }, { 55, 56 },
                            { 59, 60 }, { 62, 62 }, { 64, 64 }, { 66, 73 } };
    std::set<int> empty;
    for (const auto &gap : gaps)
        for (int row = gap[0]; row <= gap[1]; ++row)
            empty.insert(row);

    const bool japanese = PRIMARYLANGID(UiLanguage()) == LANG_JAPANESE;
    for (int row = 0; row < STAFF_ROLL_ROWS; ++row) {
        std::string text = RollText(row);
        size_t length = text.size();
        EXPECT_EQ(empty.count(row) == 1, length == 0) << "line " << row << ": " << text;
        EXPECT_LT(length, (size_t)LINE_BUFFER_SIZE) << "line " << row;
        if (length > 0) {
            SetLastError(0xdeadbeef);
            EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), (int)length, NULL, 0), 0)
                << "line " << row << " is not UTF-8";
            // What the Japanese roll shows, code page 932 can spell.
            if (japanese)
                EXPECT_FALSE(Cp932(FromUtf8(text.c_str())).empty()) << "line " << row;
        }
    }
    // A slot too short for a row takes what fits, whole characters only.
    char shortSlot[5];
    StaffRollRow(GetSaverState()->instance, 24, shortSlot, sizeof shortSlot);
    std::string whole = RollText(24);
    EXPECT_EQ(0, whole.compare(0, strlen(shortSlot), shortSlot));
    EXPECT_GT(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, shortSlot, -1, NULL, 0), 0);
}

// The built-in font as the record holds it now (wide) is the font its code
// page 932 description makes: the same face, and the same pixels for a row.
TEST_F(StaffRollTest, TheWideBuiltInFontDrawsAsItsCodePage932DescriptionDoes)
{
    Open(640, 100);
    LOGFONTA narrow;
    memcpy(&narrow, &defaultFont, offsetof(LOGFONTA, lfFaceName));
    WideCharToMultiByte(932, 0, defaultFont.lfFaceName, -1, narrow.lfFaceName, LF_FACESIZE, NULL, NULL);
    ASSERT_STREQ("\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", narrow.lfFaceName);
    HFONT fromNarrow = CreateFontIndirectA(&narrow);
    HFONT fromWide = CreateFontIndirectW(&defaultFont);
    std::vector<DWORD> shots[2];
    WCHAR faces[2][LF_FACESIZE];
    HFONT fonts[2] = { fromNarrow, fromWide };
    const std::string title = Cp932(FromUtf8(RollText(0).c_str())) + Cp932(L"\x4f01\x753b\x30fb\x88fd\x4f5c");
    for (int i = 0; i < 2; ++i) {
        MemorySurface surface(window->Handle(), clientWidth, clientHeight);
        HGDIOBJ previous = SelectObject(surface.Handle(), fonts[i]);
        SetBkMode(surface.Handle(), TRANSPARENT);
        SetTextColor(surface.Handle(), defaultColour);
        GetTextFaceW(surface.Handle(), LF_FACESIZE, faces[i]);
        TextOutA(surface.Handle(), 10, 10, title.c_str(), (int)title.size());
        SelectObject(surface.Handle(), previous);
        shots[i] = surface.Pixels();
    }
    DeleteObject(fromNarrow);
    DeleteObject(fromWide);
    EXPECT_STREQ(faces[0], faces[1]);
    EXPECT_TRUE(FindInk(shots[0], clientWidth, clientHeight).any);
    EXPECT_EQ(0u, CountDifferences(shots[0], shots[1]));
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

TEST_F(StaffRollTest, StartOverridesTheUsersFontAndFillsAFreshRingWithTheTitleLast)
{
    Open(640, 480);
    char module[MAX_PATH] = "";
    GetModuleFileNameA(NULL, module, sizeof module);
    std::string ini = module;
    ini = ini.substr(0, ini.rfind('.')) + ".ini";
    std::string settingsBefore = ReadBytes(ini);

    state->staffRollNext = 17;   // where a roll before this one stopped
    StaffRollStart(GetSaverState());

    EXPECT_EQ(0, memcmp(&defaultFont, &state->logFont, sizeof defaultFont));
    EXPECT_EQ(defaultColour, state->chooseFont.rgbColors);
    EXPECT_EQ(RGB(0, 255, 0), state->chooseFont.rgbColors);
    EXPECT_EQ(&state->logFont, state->chooseFont.lpLogFont);
    EXPECT_EQ(8, state->verticalMargin);
    EXPECT_EQ(1, state->logFont.lfItalic);

    // The ring is sized for the built-in font: textHeight is its "DUMY" height.
    SIZE extent = { 0, 0 };
    {
        MemorySurface surface(state->window, 1, 1, &defaultFont);
        GetTextExtentPoint32A(surface.Handle(), "DUMY", 4, &extent);
    }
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
    EXPECT_STREQ(RollText(0).c_str(), state->lineSlots[state->slotCount - 1]);
    EXPECT_EQ(0, state->scrollOffset);
    EXPECT_EQ(1, state->staffRollNext) << "every roll starts afresh after its title";
    SetPitch(1);   // the ring turns on the next frame but one
    Step();
    ASSERT_TRUE(Step());
    EXPECT_STREQ(RollText(1).c_str(), state->lineSlots[state->slotCount - 1]) << "the row after the title";

    // Nothing of the override reaches the settings file.
    EXPECT_EQ(settingsBefore, ReadBytes(ini)) << ini;
}

// A window lower than a pitch, so that the slots sized for the built-in
// pitch hold bands for these pitches too.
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
        Open(640, 40);
        StaffRollStart(GetSaverState());
        state->staffRollNext = 5;   // rows with text, so that the frames show some
        SetPitch(rows[r].pitch);
        ASSERT_EQ(FRAME_FROM_BANDS, FrameSource(state)) << "row " << r;

        std::vector<int> expected;
        for (int offset = 0; offset <= rows[r].firstLast; offset += 2)
            expected.push_back(offset);
        for (int cycle = 0; cycle < 2; ++cycle)
            for (int offset = 1; offset <= rows[r].laterLast; offset += 2)
                expected.push_back(offset);

        bool inked = false;
        for (size_t frame = 0; frame < expected.size(); ++frame) {
            int drawnAt = state->scrollOffset;
            ASSERT_EQ(expected[frame], drawnAt) << "row " << r << ", frame " << frame;
            std::vector<DWORD> whole = ExpectedFrame(rows[r].pitch);
            bool lastOfCycle = frame + 1 == expected.size() || expected[frame + 1] < drawnAt;
            ASSERT_EQ(lastOfCycle, Step()) << "row " << r << ", frame " << frame;
            std::vector<DWORD> shown = Shown();
            ASSERT_EQ(0u, CountDifferences(whole, shown)) << "row " << r << ", frame " << frame;
            inked = inked || FindInk(shown, clientWidth, clientHeight).any;
        }
        EXPECT_TRUE(inked) << "row " << r;
        EXPECT_EQ(1, state->scrollOffset) << "row " << r;
        TearDown();
        window = nullptr;
    }
}

TEST_F(StaffRollTest, AFrameShowsEveryRowCentredOnePitchApartInTheBuiltInFont)
{
    Open(640, 480);
    StaffRollStart(GetSaverState());
    int pitch = state->textHeight + state->verticalMargin;

    // A ring with short, long, empty and wider-than-the-window rows, partly
    // risen: the frame must match the same rows drawn where they belong.
    const int placed[] = { 5, 0, 1, 8, 24, 9, 18 };
    for (int i = 0; i < state->slotCount; ++i)
        lstrcpynA(state->lineSlots[i], RollText(placed[i % 7]).c_str(), LINE_BUFFER_SIZE);
    std::string wide(300, 'W');
    lstrcpynA(state->lineSlots[2], wide.c_str(), LINE_BUFFER_SIZE);
    RedrawRing();

    const int offsets[] = { /* 0 */ 7, /* 1 */ 0, /* 2 */ pitch };
    StaffRollFrame(GetSaverState());   // whatever the platform caches on a first frame
    DWORD objects = GdiObjectCount();
    std::set<WORD> slots = ProbeGdiSlots();
    for (size_t r = 0; r < sizeof offsets / sizeof offsets[0]; ++r) {
        state->scrollOffset = offsets[r];
        std::vector<DWORD> expected = ExpectedFrame(pitch);
        StaffRollFrame(GetSaverState());
        std::vector<DWORD> shown = Shown();
        EXPECT_EQ(0u, CountDifferences(expected, shown)) << "row " << r;
        EXPECT_TRUE(FindInk(shown, clientWidth, clientHeight).any) << "row " << r;
    }
    EXPECT_EQ(objects, GdiObjectCount());
    EXPECT_TRUE(slots == ProbeGdiSlots()) << "a frame keeps a GDI object";
}

// Frames are copied only in the columns their rows ink. Every row of the
// roll, through every slot and replaced by the next, must leave the window as
// a whole redraw of the ring would, frame by frame; so must rows wider than
// the window; what the window held before the first frame goes with it.
TEST_F(StaffRollTest, TheWindowShowsEveryFrameAsAWholeRedrawWould)
{
    Open(800, 60);
    StaffRollStart(GetSaverState());
    int pitch = state->textHeight + state->verticalMargin;
    ASSERT_EQ(FRAME_FROM_BANDS, FrameSource(state));
    HDC windowDC = GetDC(state->window);
    RECT all = { 0, 0, clientWidth, clientHeight };
    FillRect(windowDC, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ReleaseDC(state->window, windowDC);

    // Round the table once, and on until the title has left the ring again;
    // all the while the roll holds its GDI objects.
    int turns = 0;
    DWORD objects = 0;
    for (int frame = 0; turns < STAFF_ROLL_ROWS + state->slotCount + 1; ++frame) {
        std::vector<DWORD> expected = ExpectedFrame(pitch);
        turns += Step();
        ASSERT_EQ(0u, CountDifferences(expected, Shown())) << "frame " << frame << ", turn " << turns;
        if (frame == 0)
            objects = GdiObjectCount();
    }
    EXPECT_EQ(objects, GdiObjectCount());

    std::string wide(300, 'W');
    for (int i = 0; i < state->slotCount; ++i)
        lstrcpynA(state->lineSlots[i], i % 2 ? wide.c_str() : RollText(i).c_str(), LINE_BUFFER_SIZE);
    RedrawRing();
    for (int frame = 0; frame < 2 * state->slotCount * (pitch + 1); ++frame) {
        std::vector<DWORD> expected = ExpectedFrame(pitch);
        Step();
        ASSERT_EQ(0u, CountDifferences(expected, Shown())) << "wide rows, frame " << frame;
    }
}

// The syntax colours colour source files only: the roll is drawn as under effect 0.
TEST_F(StaffRollTest, TheSyntaxColoursLeaveTheRollAsItIs)
{
    Open(800, 60);
    state->effect = 1;
    state->staffRollNext = 1;
    StaffRollStart(state);
    int pitch = state->textHeight + state->verticalMargin;
    for (int frame = 0; frame < 3 * state->slotCount * (pitch + 1); ++frame) {
        std::vector<DWORD> expected = ExpectedFrame(pitch);
        Step();
        ASSERT_EQ(0u, CountDifferences(expected, Shown())) << "frame " << frame;
    }
}

TEST_F(StaffRollTest, TheFirstFrameIsBlackThenTheTitleRisesCentred)
{
    Open(640, 480);
    StaffRollStart(GetSaverState());
    StaffRollFrame(GetSaverState());
    EXPECT_FALSE(FindInk(Shown(), clientWidth, clientHeight).any);

    int pitch = state->textHeight + state->verticalMargin;
    int previousTop = clientHeight, firstTop = clientHeight;
    bool seen = false, whole = false;
    for (int frame = 1; frame < pitch + 2; ++frame) {
        StaffRollFrame(GetSaverState());
        InkBounds ink = FindInk(Shown(), clientWidth, clientHeight);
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
    StaffRollStart(GetSaverState());
    SetPitch(1);   // the ring turns on every frame after the first
    std::set<char *> buffers(state->lineSlots, state->lineSlots + state->slotCount);

    std::vector<int> appended;
    StaffRollFrame(GetSaverState());
    for (int frame = 1; frame <= STAFF_ROLL_ROWS + 1; ++frame) {
        int row = state->staffRollNext < STAFF_ROLL_ROWS ? state->staffRollNext : 0;
        ASSERT_TRUE(Step()) << "frame " << frame;
        ASSERT_STREQ(RollText(row).c_str(), state->lineSlots[state->slotCount - 1]) << "frame " << frame;
        appended.push_back(row);
    }
    std::vector<int> expected;
    for (int row = 1; row < STAFF_ROLL_ROWS; ++row)
        expected.push_back(row);
    expected.push_back(0);
    expected.push_back(1);
    EXPECT_EQ(expected, appended);
    EXPECT_EQ(2, state->staffRollNext);

    // Rotation moves the same buffers round: the ring holds the last rows
    // appended, oldest first.
    EXPECT_EQ(buffers, std::set<char *>(state->lineSlots, state->lineSlots + state->slotCount));
    for (int i = 0; i < state->slotCount; ++i) {
        int row = appended[appended.size() - state->slotCount + i];
        EXPECT_STREQ(RollText(row).c_str(), state->lineSlots[i]) << "slot " << i;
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
    StaffRollStart(GetSaverState());
    int pitch = state->textHeight + state->verticalMargin;
    for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
        state->staffRollNext = rows[r].next;
        state->scrollOffset = pitch;
        ASSERT_TRUE(Step()) << "row " << r;
        EXPECT_STREQ(RollText(rows[r].appended).c_str(), state->lineSlots[state->slotCount - 1])
            << "row " << r;
        EXPECT_EQ(rows[r].nextAfter, state->staffRollNext) << "row " << r;
        EXPECT_EQ(1, state->scrollOffset) << "row " << r;
    }
}

// The roll's pace on a fake clock, through the window's own tick, at a speed
// whose scroller would wait 100 ms: every frame starts STAFF_ROLL_FRAME_MS
// after the one before, counted from its start, so a frame whose drawing
// takes some of them waits only the rest, and one that takes them all, or
// more, waits none (as the roll's own sleep after a frame did). The timer
// comes when it is due and the window's thread is free; the tick count may
// wrap round meanwhile.
TEST_F(StaffRollTest, FramesStartFiftyMillisecondsApartCountedFromTheirStartWhateverTheSpeed)
{
    Open(640, 480);
    StaffRollStart(GetSaverState());
    state->scrollSpeed = 200;
    struct Row {
        DWORD start;
        DWORD cost;       // of a frame's drawing, on the fake clock
        DWORD interval;   // from one frame's start to the next
    } rows[] = {
        /* 0 */ { 1000, 0, 50 },
        /* 1 */ { 1000, 30, 50 },
        /* 2 */ { 1000, 49, 50 },
        /* 3 */ { 1000, 50, 50 },
        /* 4 */ { 1000, 80, 80 },
        /* 5 */ { 0xFFFFFF00, 30, 50 },   // wraps a few frames in
    };
    const int FRAMES = 8;
    for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
        // As WM_CREATE leaves the timer: armed with the timer period.
        state->frameDelay = (UINT)state->timerInterval;
        DWORD now = rows[r].start, due = now + state->frameDelay;
        std::vector<DWORD> starts;
        for (int frame = 0; frame < FRAMES; ++frame) {
            if ((int)(due - now) > 0)
                now = due;
            UINT armed = state->frameDelay;
            due = now + armed;
            int offset = state->scrollOffset;
            ScreenSaverProc(state->window, WM_TIMER, FRAME_TIMER_ID, 0);
            EXPECT_NE(offset, state->scrollOffset) << "row " << r << " frame " << frame << ": no frame";
            starts.push_back(now);
            now += rows[r].cost;
            if (state->frameDelay != armed)
                due = now + state->frameDelay;   // SetTimer counts afresh
        }
        // The first tick came at the timer period and set the roll's pace.
        for (int frame = 2; frame < FRAMES; ++frame)
            EXPECT_EQ(rows[r].interval, starts[frame] - starts[frame - 1]) << "row " << r << " frame " << frame;
    }
}

TEST_F(StaffRollTest, AWindowLowerThanAPitchGetsTwoSlotsAndStillRolls)
{
    Open(300, 20);
    StaffRollStart(GetSaverState());
    state->staffRollNext = 5;
    ASSERT_EQ(2, state->slotCount);
    int pitch = state->textHeight + state->verticalMargin;
    bool inkSeen = false;
    bool turned = false;
    for (int frame = 0; frame <= pitch && !turned; ++frame) {
        turned = Step();
        inkSeen = inkSeen || FindInk(Shown(), clientWidth, clientHeight).any;
    }
    EXPECT_TRUE(inkSeen);
    ASSERT_TRUE(turned);
    EXPECT_STREQ(RollText(0).c_str(), state->lineSlots[0]);
    EXPECT_STREQ(RollText(5).c_str(), state->lineSlots[1]);
}
