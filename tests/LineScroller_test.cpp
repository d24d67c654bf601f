// The line scroller on a real window: tab expansion, what enters the ring step
// by step from real files, where lines are drawn, the pacing by speed.
#include "framework/ScreenSaver.h"
#include "library/FolderScan.h"
#include "library/LibraryOrder.h"
#include "saver/LineBreak.h"
#include "saver/LineScroller.h"
#include "saver/RingSurface.h"
#include "saver/SlotText.h"
#include "saver/SaverWindow.h"
#include "saver/Palette.h"
#include "saver/SyntaxColour.h"
#include "saver/Display.h"
#include "settings/SettingsStore.h"
#include "support/MemorySurface.h"
#include "support/RecordLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

const COLORREF GREEN = RGB(0, 255, 0);

// Failure messages show control bytes escaped, long lines by size and start.
std::string Describe(const std::string &line)
{
    std::string shown;
    for (size_t i = 0; i < line.size() && i < 40; ++i) {
        if (line[i] == '\r')
            shown += "\\r";
        else if (line[i] == '\t')
            shown += "\\t";
        else
            shown += line[i];
    }
    if (line.size() <= 40)
        return "\"" + shown + "\"";
    return std::to_string(line.size()) + " bytes \"" + shown.substr(0, 16) + "...\"";
}

// A small upright font without smoothing, so that a lit pixel is exactly the text colour.
void SetTestFont(SaverState *state, int margin)
{
    ZeroMemory(&state->logFont, sizeof state->logFont);
    state->logFont.lfHeight = -14;
    state->logFont.lfWeight = FW_NORMAL;
    state->logFont.lfCharSet = SHIFTJIS_CHARSET;
    state->logFont.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpynW(state->logFont.lfFaceName, L"IPAGothic", LF_FACESIZE);
    state->chooseFont.lStructSize = sizeof state->chooseFont;
    state->chooseFont.lpLogFont = &state->logFont;
    state->chooseFont.rgbColors = GREEN;
    state->verticalMargin = margin;
}

// The record as WM_CREATE leaves it for a library given by hand: the settings
// the tests need put in after InitSaver, the ring sized for them as InitSaver
// sizes it, entry 0 opened.
class Scroller {
public:
    // builtInFont: the font the settings give without a file, with its own margin.
    Scroller(int width, int height, const std::vector<std::string> &library, int margin = 3,
             bool builtInFont = false, int escapement = 0, int effect = 0)
        : window(width, height)
    {
        InitSaver(GetSaverState(), window.Handle());
        state = GetSaverState();
        if (builtInFont)
            ApplyDefaultFont(GetSaverState());
        else
            SetTestFont(state, margin);
        state->logFont.lfEscapement = state->logFont.lfOrientation = escapement;
        state->tabLength = 4;
        state->scrollSpeed = 100;
        state->effect = effect;
        SizeLineRing(state);
        OpenLibrary(library);
    }
    ~Scroller() { FreeSaver(GetSaverState()); }
    Scroller(const Scroller &) = delete;
    Scroller &operator=(const Scroller &) = delete;

    // A frame reaches only the window: the scroller draws most of its frames
    // by copying lines drawn earlier, not into memoryDC.
    std::vector<DWORD> Shown() const
    {
        SIZE size = ClientSize(window.Handle());
        HDC windowDC = GetDC(window.Handle());
        std::vector<DWORD> pixels = Snapshot(windowDC, size.cx, size.cy);
        ReleaseDC(window.Handle(), windowDC);
        return pixels;
    }

    int Pitch() const { return state->textHeight + state->verticalMargin; }
    std::string Last() const { return state->lineSlots[state->slotCount - 1]; }

    // The lines in the order they enter the ring. A line has entered when a
    // frame has been drawn with it in the last slot and the offset is 1: right
    // after a turn, or after a file's first line was read.
    std::vector<std::string> Entered(size_t count)
    {
        std::vector<std::string> lines;
        for (int step = 0; lines.size() < count && step < 200000; ++step) {
            ScrollStep(GetSaverState());
            if (state->scrollOffset == 1)
                lines.push_back(Last());
        }
        return lines;
    }

    void StepUntilState(int fileState)
    {
        for (int step = 0; state->fileState != fileState && step < 200000; ++step)
            ScrollStep(GetSaverState());
        ASSERT_EQ(fileState, state->fileState);
    }

    TestWindow window;
    SaverState *state;
};

void ExpectLines(const std::vector<std::string> &expected, const std::vector<std::string> &actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(expected[i] == actual[i])
            << "line " << i << ": expected " << Describe(expected[i]) << ", got " << Describe(actual[i]);
}

std::vector<std::string> Blanks(int n)
{
    return std::vector<std::string>((size_t)n, std::string());
}

void Append(std::vector<std::string> &to, const std::vector<std::string> &lines)
{
    to.insert(to.end(), lines.begin(), lines.end());
}

// A device-independent copy of what a DC shows, for reading pixels back.
class PixelCopy {
public:
    PixelCopy(const std::vector<DWORD> &pixels, int width, int height)
        : width(width), height(height), pixels(pixels)
    {
    }
    COLORREF At(int x, int y) const
    {
        DWORD p = pixels[(size_t)y * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    bool Lit(int x, int y) const { return At(x, y) != RGB(0, 0, 0); }
    bool RowLit(int y) const
    {
        for (int x = 0; x < width; ++x)
            if (Lit(x, y))
                return true;
        return false;
    }
    bool ColumnLit(int x) const
    {
        for (int y = 0; y < height; ++y)
            if (Lit(x, y))
                return true;
        return false;
    }

    const int width, height;

private:
    std::vector<DWORD> pixels;
};

// Which rows and columns the platform lights for a text drawn at (0, 0) in
// the record's font.
struct Ink {
    std::vector<bool> rows, columns;
    bool Row(int y) const { return y >= 0 && y < (int)rows.size() && rows[(size_t)y]; }
    bool Column(int x) const { return x >= 0 && x < (int)columns.size() && columns[(size_t)x]; }
    bool Any() const { return std::find(rows.begin(), rows.end(), true) != rows.end(); }
};

Ink InkOf(const SaverState *state, const char *text, int width, int height)
{
    MemorySurface surface(NULL, width, height, &state->logFont);
    SetBkMode(surface.Handle(), TRANSPARENT);
    SetTextColor(surface.Handle(), GREEN);
    TextOutA(surface.Handle(), 0, 0, text, (int)strlen(text));
    PixelCopy shot(surface.Pixels(), width, height);

    Ink ink;
    for (int y = 0; y < height; ++y)
        ink.rows.push_back(shot.RowLit(y));
    for (int x = 0; x < width; ++x)
        ink.columns.push_back(shot.ColumnLit(x));
    return ink;
}

std::string Pattern(size_t n)
{
    std::string bytes;
    for (size_t i = 0; i < n; ++i)
        bytes += (char)('a' + i % 26);
    return bytes;
}

} // namespace

// ---------------------------------------------------------------------------

TEST(LineScroller, ReadsLinesFileAfterFileAndPassesOverWhatCannotBeRead)
{
    TempFolder folder;
    const std::string longLine = Pattern(5000);
    // CR LF reads as LF; of two CRs only the one before LF goes with it; the
    // last line has no LF, only a CR.
    WriteBytes(folder / "a.txt", "first\r\nsecond\n\n\tx\ntwo CRs\r\r\nlast\r");
    MakeFolder(folder / "folder.txt");
    WriteBytes(folder / "empty.txt", "");
    WriteBytes(folder / "long.txt", longLine + "\n");
    // Tabs are expanded before the line feed goes: with it, a tabbed line of
    // 4092 bytes still fits the buffer once expanded and one of 4093 does not.
    const std::string y4090(4090, 'y'), y4091(4091, 'y');
    WriteBytes(folder / "tabbed.txt", "\t" + y4090 + "\n\t" + y4091 + "\n");
    // A turned font is not wrapped: every line enters as the reader gives
    // it, a line longer than its buffer in pieces.
    Scroller scroller(240, 120, { folder / "a.txt", folder / "folder.txt", folder / "empty.txt",
                                  folder / "missing3.txt", folder / "missing4.txt", folder / "long.txt",
                                  folder / "tabbed.txt" }, 3, false, 900);
    const int slots = scroller.state->slotCount;
    ASSERT_GT(slots, 2);

    std::vector<std::string> expected = { "first", "second", "", "    x", "two CRs\r", "last" };
    Append(expected, Blanks(slots + 6));
    Append(expected, { longLine.substr(0, 4095), longLine.substr(4095) });
    Append(expected, Blanks(slots + 6));
    Append(expected, { "    " + y4090, "\t" + y4091 });
    Append(expected, Blanks(slots + 6));
    Append(expected, { "first", "second" });   // the library again, in the same order
    ExpectLines(expected, scroller.Entered(expected.size()));
}

// Each file in its own encoding, one after the other, and the device-named
// entries the folder walk lists passed over without a read.
TEST(LineScroller, ShowsEachFileInItsEncodingAndPassesOverDeviceNames)
{
    TempFolder folder;
    WriteBytes(folder / "a.txt", "\xEF\xBB\xBF" + std::string(u8"\t表示 é\r\n") + "plain\r\n");
    WriteBytes(folder / "b.txt", "\x95\x5C\x8E\xA6\t\\\r\n");   // 表示 in Shift-JIS
    WriteBytes(folder / "c.txt", std::string("\xFF\xFE\x68\x88\x3A\x79\x0A\x00", 8));   // UTF-16: 表示
    std::vector<std::unique_ptr<DeviceNamedFile>> devices;
    for (const char *name : { "com1.txt", "con.txt", "nul.txt" })
        devices.emplace_back(new DeviceNamedFile(folder / name, "device-named\n"));

    SaverState *state = GetSaverState();
    lstrcpynW(state->textFolder, Widen(folder.Path()).c_str(), FOLDER_TEXT_SIZE);
    state->fileKind = 0;   // .txt
    state->searchSubfolders = 0;
    state->maxSearchFiles = 100;
    BuildLibrary(GetSaverState());
    SortLibrary(GetSaverState());
    std::vector<std::string> library;
    for (int i = 0; i < state->fileCount; ++i)
        library.push_back(Narrow(state->fileList[i]));
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = NULL;
    state->fileCount = 0;
    ASSERT_EQ(6u, library.size()) << "the walk lists the device-named files too";
    EXPECT_EQ(folder / "nul.txt", library[5]);

    Scroller scroller(240, 120, library);
    const int slots = scroller.state->slotCount;
    std::vector<std::string> expected = { u8"    表示 é", "plain" };
    Append(expected, Blanks(slots + 6));
    expected.push_back("\x95\x5C\x8E\xA6    \\");
    Append(expected, Blanks(slots + 6));
    expected.push_back(u8"表示");
    Append(expected, Blanks(slots + 6));
    expected.push_back(u8"    表示 é");   // past com1, con and nul to the first file again
    ExpectLines(expected, scroller.Entered(expected.size()));
    EXPECT_EQ(0, scroller.state->fileIndex);
}

// A line of more than 10,000 bytes, Japanese and Latin words, in code page
// 932, UTF-8 and UTF-16: the same rows in each encoding, none wider than the
// text area (the window less a margin on both sides), and together the line,
// no character lost, repeated or cut where the reader's pieces end.
TEST(LineScroller, ALongLineEntersAsRowsAlikeInEveryEncoding)
{
    TempFolder folder;
    std::wstring line;
    // 64 bytes in code page 932, so that its first piece ends inside a
    // double-byte character, as it ends inside a character of UTF-8.
    while (Narrow(line).size() < 10000)
        line += L"and the moon rose over the hills; "
                L"\u300c\u6708\u304c\u51fa\u305f\u3002\u300d\u3068\u304b\u308c\u306f\u8a00\u3063\u305f\u3001";
    std::string utf8((size_t)line.size() * 3, '\0');
    utf8.resize((size_t)WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), &utf8[0], (int)utf8.size(), NULL, NULL));
    WriteBytes(folder / "cp932.txt", Narrow(line) + "\r\nnext\r\n");
    WriteBytes(folder / "utf8.txt", utf8 + "\nnext\n");
    WriteBytes(folder / "utf16.txt", Utf16Bytes(line + L"\r\nnext\r\n"));
    // A byte that is no character of code page 932 shows as U+FFFD on whatever row it falls.
    WriteBytes(folder / "fault.txt", Narrow(line.substr(0, 500)) + "\x80" + Narrow(line.substr(500)) + "\r\nnext\r\n");
    const int width = 320;
    std::vector<std::wstring> first;
    for (const char *name : { "cp932.txt", "utf8.txt", "utf16.txt", "fault.txt" }) {
        const bool fault = name[0] == 'f';
        const std::wstring expected = fault ? line.substr(0, 500) + L"\uFFFD" + line.substr(500) : line;
        Scroller scroller(width, 64, { folder / name });
        MemorySurface measure(NULL, 8, 8, &scroller.state->logFont);
        std::vector<std::wstring> rows;
        std::wstring joined;
        for (int guard = 0; guard < 2000; ++guard) {
            std::string slot = scroller.Entered(1).front();
            if (slot == "next")
                break;
            WCHAR wide[LINE_BUFFER_SIZE];
            int units = WidenSlotText(slot.c_str(), scroller.state->fileDecoder.encoding, wide);
            rows.push_back(std::wstring(wide, (size_t)units));
            joined += rows.back();
            SIZE size = { 0, 0 };
            std::wstring ink = rows.back().substr(0, rows.back().find_last_not_of(L' ') + 1);
            GetTextExtentPoint32W(measure.Handle(), ink.c_str(), (int)ink.size(), &size);
            EXPECT_LE(size.cx, width - 2 * LEFT_MARGIN) << name << " row " << rows.size() - 1;
        }
        EXPECT_GT(rows.size(), 30u) << name;
        EXPECT_TRUE(joined == expected) << name << ": the rows are not the line";
        if (first.empty())
            first = rows;
        else if (!fault)
            EXPECT_TRUE(rows == first) << name << ": rows unlike those of code page 932";
    }
}

TEST(LineScroller, EachEntryThatCannotBeShownTakesOneStepAndNoFrame)
{
    TempFolder folder;
    WriteBytes(folder / "a.txt", "only\n");
    MakeFolder(folder / "folder.txt");
    WriteBytes(folder / "empty.txt", "");
    WriteBytes(folder / "f.txt", "six\n");
    Scroller scroller(200, 80, { folder / "a.txt", folder / "folder.txt", folder / "empty.txt",
                                 folder / "missing3.txt", folder / "missing4.txt", folder / "f.txt" });
    SaverState *state = scroller.state;
    scroller.StepUntilState(Draining);
    scroller.StepUntilState(NeedFile);

    // A step that makes a frame advances the offset; the window shows no
    // difference here, since the frame is as blank as the window.
    struct Row {
        int fileIndex;
        int fileState;
        bool frame;
        bool fileOpen;   // an empty file stays open until the next one
    } rows[] = {
        /* 0 */ { 1, NeedFile, false, false },
        /* 1 */ { 2, NeedFile, false, true },
        /* 2 */ { 3, NeedFile, false, false },
        /* 3 */ { 4, NeedFile, false, false },
        /* 4 */ { 5, Reading, true, true },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const int offset = state->scrollOffset;
        ScrollStep(GetSaverState());
        EXPECT_EQ(rows[i].fileIndex, state->fileIndex) << "row " << i;
        EXPECT_EQ(rows[i].fileState, state->fileState) << "row " << i;
        EXPECT_EQ(rows[i].frame, state->scrollOffset != offset) << "row " << i;
        EXPECT_EQ(rows[i].fileOpen, state->currentFile != NULL) << "row " << i;
    }
    EXPECT_EQ("six", scroller.Last());
    EXPECT_EQ(1, state->scrollOffset);
}

TEST(LineScroller, AFirstEntryThatCannotBeOpenedLeavesTheFirstFrameToTheNext)
{
    TempFolder folder;
    WriteBytes(folder / "b.txt", "from b\n");
    Scroller scroller(200, 80, { folder / "missing.txt", folder / "b.txt" });
    EXPECT_EQ(NeedFile, scroller.state->fileState);
    ExpectLines({ "from b" }, scroller.Entered(1));
    EXPECT_EQ(1, scroller.state->fileIndex);
}

TEST(LineScroller, TheRingTurnsByMovingPointers)
{
    TempFolder folder;
    WriteBytes(folder / "a.txt", "one\ntwo\nthree\n");
    Scroller scroller(200, 80, { folder / "a.txt" });
    SaverState *state = scroller.state;
    while (state->scrollOffset < scroller.Pitch())
        ScrollStep(GetSaverState());
    std::vector<char *> before(state->lineSlots, state->lineSlots + state->slotCount);
    ScrollStep(GetSaverState());
    ASSERT_EQ(0, state->scrollOffset);
    for (int i = 0; i + 1 < state->slotCount; ++i)
        EXPECT_EQ(before[(size_t)i + 1], state->lineSlots[i]) << "slot " << i;
    EXPECT_EQ(before[0], state->lineSlots[state->slotCount - 1]);
    EXPECT_EQ("two", scroller.Last());
}

TEST(LineScroller, DrawsEverySlotAtTheLeftMarginOnePitchApartInTheTextColour)
{
    TempFolder folder;
    const char *line = "\x81\xa1\x81\xa1W";   // two full squares and a letter
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += std::string(line) + "\n";
    WriteBytes(folder / "a.txt", text);
    const int width = 240, height = 120;
    Scroller scroller(width, height, { folder / "a.txt" });
    SaverState *state = scroller.state;
    const int pitch = scroller.Pitch();
    const Ink ink = InkOf(state, line, width, height);
    ASSERT_TRUE(ink.Any());

    // Enough turns that the ring is full and a line is cut by the top edge,
    // then offsets on both sides of the middle of a pitch.
    for (int i = 0; i < (state->slotCount + 1) * (pitch + 1) + 3; ++i)
        ScrollStep(GetSaverState());
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < pitch / 2; ++i)
            ScrollStep(GetSaverState());
        int drawn = state->scrollOffset;
        ScrollStep(GetSaverState());
        ASSERT_EQ(drawn + 1, state->scrollOffset);
        PixelCopy frame(scroller.Shown(), width, height);

        for (int y = 0; y < height; ++y) {
            bool inLine = false;
            for (int i = 0; i < state->slotCount; ++i)
                inLine = inLine || ink.Row(y - (i * pitch - drawn));
            EXPECT_EQ(inLine, frame.RowLit(y)) << "row " << y << " at offset " << drawn;
        }
        const int leftMargin = 10;   // the x every line is drawn at, whatever the code calls it
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(ink.Column(x - leftMargin), frame.ColumnLit(x)) << "column " << x;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (frame.Lit(x, y))
                    ASSERT_EQ(GREEN, frame.At(x, y)) << x << "," << y;
    }
}

TEST(LineScroller, AWindowLowerThanOnePitchHasTwoSlotsAndStillScrolls)
{
    TempFolder folder;
    WriteBytes(folder / "a.txt", "\x81\xa1\x81\xa1\n");
    const int width = 120, height = 6;
    Scroller scroller(width, height, { folder / "a.txt" });
    SaverState *state = scroller.state;
    ASSERT_GT(scroller.Pitch(), height);
    EXPECT_EQ(2, state->slotCount);

    std::vector<std::string> expected = { "\x81\xa1\x81\xa1" };
    Append(expected, Blanks(2 + 6));
    expected.push_back("\x81\xa1\x81\xa1");
    ExpectLines(expected, scroller.Entered(expected.size()));

    // The line rises into view from below and leaves at the top, one pitch at a time.
    std::vector<bool> litFrames;
    for (int i = 0; i < 2 * (scroller.Pitch() + 1); ++i) {
        ScrollStep(GetSaverState());
        PixelCopy frame(scroller.Shown(), width, height);
        bool lit = false;
        for (int y = 0; y < height; ++y)
            lit = lit || frame.RowLit(y);
        litFrames.push_back(lit);
    }
    EXPECT_FALSE(litFrames.front());
    EXPECT_NE(litFrames.end(), std::find(litFrames.begin(), litFrames.end(), true));
    EXPECT_FALSE(litFrames.back());
}

TEST(LineScroller, AMarginThatLeavesNoPitchScrollsAtTheTextHeight)
{
    TempFolder folder;
    WriteBytes(folder / "a.txt", "one\ntwo\n");
    int textHeight = 0;
    {
        Scroller probe(200, 100, { folder / "a.txt" });   // freed before the next takes the record
        textHeight = probe.state->textHeight;
    }
    ASSERT_GT(textHeight, 1);

    const int margins[] = { /* 0 */ -textHeight, /* 1 */ -textHeight - 5, /* 2 */ INT_MIN };
    for (size_t i = 0; i < sizeof margins / sizeof margins[0]; ++i) {
        Scroller scroller(200, 100, { folder / "a.txt" }, margins[i]);
        EXPECT_EQ(textHeight, LinePitch(GetSaverState())) << "row " << i;
        EXPECT_EQ(100 / textHeight + 2, scroller.state->slotCount) << "row " << i;
        int steps = 0;
        while (scroller.state->scrollOffset != 0 || steps == 0) {
            ScrollStep(GetSaverState());
            ++steps;
            ASSERT_LT(steps, 1000) << "row " << i;
        }
        EXPECT_EQ(textHeight + 1, steps) << "row " << i;
        EXPECT_EQ("two", scroller.Last()) << "row " << i;
    }
}

TEST(LineScroller, AReadErrorEndsTheFileWithAMessageOnStandardError)
{
    TempFolder folder;
    // 256 whole lines, each narrower than the window, fill the stream's first
    // read of 4096 bytes; then its system handle goes away under it, so the
    // next read fails. (Wine does not enforce byte-range locks on reads, so a
    // lock cannot make the fault.)
    std::string text;
    for (int i = 0; i < 512; ++i)
        text += std::string(15, (char)('a' + i % 26)) + "\n";
    WriteBytes(folder / "a.txt", text);

    const std::string errorPath = folder / "stderr.txt";
    fflush(stderr);
    int savedError = _dup(2);
    int capture = _open(errorPath.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    ASSERT_GE(capture, 0);
    _dup2(capture, 2);
    std::vector<std::string> entered;
    int fileState;
    {
        Scroller scroller(200, 80, { folder / "a.txt" });
        CloseHandle((HANDLE)_get_osfhandle(_fileno(scroller.state->currentFile)));
        entered = scroller.Entered(257);
        fileState = scroller.state->fileState;
    }
    fflush(stderr);
    _dup2(savedError, 2);
    _close(savedError);
    _close(capture);

    std::vector<std::string> expected;
    for (int i = 0; i < 256; ++i)
        expected.push_back(std::string(15, (char)('a' + i % 26)));
    expected.push_back("");
    ExpectLines(expected, entered);
    EXPECT_EQ(Draining, fileState);

    const std::string message = ReadBytes(errorPath);
    const std::string readError = "\x93\xc7\x82\xdd\x8f\x6f\x82\xb5\x83\x47\x83\x89\x81\x5b";   // 読み出しエラー
    ASSERT_EQ(readError, message.substr(0, readError.size())) << message;
    EXPECT_EQ(": ", message.substr(readError.size(), 2)) << message;
    EXPECT_GT(message.size(), readError.size() + 4) << "no description of the error: " << message;
}

// The pace by speed on a fake clock, through the window's own tick: the frame
// timer comes when it is due and the window's thread is free; the tick runs
// its steps and says how long to wait, and the window re-arms its timer when
// that changes. Held against the pace as it was specified, tick by tick:
// a 10 ms timer whose tick slept first (0, 50 or 100 ms) and then stepped.
// The steps take no time on this clock.
TEST(ScrollerTick, KeepsThePaceOfTheSleepsItReplacesFrameForFrameAtEverySpeed)
{
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "line\n";
    WriteBytes(folder / "a.txt", text);
    Scroller scroller(160, 60, { folder / "a.txt" });
    SaverState *state = scroller.state;
    ASSERT_GT(scroller.Pitch(), 4);
    ASSERT_EQ(10, state->timerInterval);

    struct Row {
        int speed;
        int steps;
        DWORD sleep;   // before the steps, on the window's thread
    } rows[] = {
        /* 0 */ { 10, 3, 0 },
        /* 1 */ { 50, 2, 0 },
        /* 2 */ { 100, 1, 0 },
        /* 3 */ { 150, 1, 50 },
        /* 4 */ { 200, 1, 100 },
        /* 5 */ { 75, 1, 100 },   // a hand-edited speed paces like 200
    };
    const int FRAMES = 12;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &row = rows[i];
        state->scrollSpeed = row.speed;
        // As WM_CREATE leaves the timer: armed with the timer period.
        state->frameDelay = (UINT)state->timerInterval;

        std::vector<DWORD> specified, paced;
        DWORD now = 0, due = state->timerInterval;
        for (int frame = 0; frame < FRAMES; ++frame) {
            now = now > due ? now : due;
            due = now + state->timerInterval;
            now += row.sleep;
            specified.push_back(now);
        }
        now = 0;
        due = state->frameDelay;
        for (int frame = 0; frame < FRAMES; ++frame) {
            now = now > due ? now : due;
            UINT armed = state->frameDelay;
            due = now + armed;
            state->scrollOffset = 0;
            ScreenSaverProc(state->window, WM_TIMER, FRAME_TIMER_ID, 0);
            EXPECT_EQ(row.steps, state->scrollOffset) << "row " << i << " frame " << frame;
            paced.push_back(now);
            if (state->frameDelay != armed)
                due = now + state->frameDelay;   // SetTimer counts afresh
        }
        // The first frame no longer waits out a sleep of its own; every one
        // after it comes as far after the one before as it did.
        for (int frame = 1; frame < FRAMES; ++frame)
            EXPECT_EQ(specified[frame] - specified[frame - 1], paced[frame] - paced[frame - 1])
                << "row " << i << " frame " << frame;
    }
}

TEST(LineScroller, LineBuffersAreMadeByTheFirstFileOpenedAndServeEveryFile)
{
    TempFolder folder;
    WriteBytes(folder / "a.txt", "a\n");
    WriteBytes(folder / "empty.txt", "");
    {
        Scroller scroller(200, 80, { folder / "missing.txt" });
        for (int i = 0; i < scroller.state->slotCount; ++i)   // nothing opened yet
            EXPECT_EQ(NULL, scroller.state->lineSlots[i]) << "slot " << i;
    }
    {
        // An empty file is still a file opened.
        Scroller scroller(200, 80, { folder / "empty.txt", folder / "a.txt" });
        std::vector<char *> buffers(scroller.state->lineSlots,
                                    scroller.state->lineSlots + scroller.state->slotCount);
        for (size_t i = 0; i < buffers.size(); ++i) {
            ASSERT_TRUE(buffers[i] != NULL) << "slot " << i;
            EXPECT_EQ('\0', buffers[i][0]) << "slot " << i;
        }
        ExpectLines({ "a" }, scroller.Entered(1));
        scroller.StepUntilState(NeedFile);
        ExpectLines({ "a" }, scroller.Entered(1));   // the empty file passed over again
        std::vector<char *> now(scroller.state->lineSlots, scroller.state->lineSlots + scroller.state->slotCount);
        std::sort(buffers.begin(), buffers.end());
        std::sort(now.begin(), now.end());
        EXPECT_TRUE(buffers == now);
    }
    // A record made again in the same process, after FreeSaver took its buffers.
    {
        Scroller scroller(200, 80, { folder / "a.txt" });
        EXPECT_EQ(Reading, scroller.state->fileState);
        EXPECT_EQ("a", scroller.Last());
    }
}

// The turns a file's drain takes, from its end to the next file: the blank
// lines that clear the window.
int DrainTurns(Scroller &scroller)
{
    scroller.StepUntilState(Draining);
    int turns = 0;
    for (int step = 0; scroller.state->fileState == Draining && step < 200000; ++step) {
        ScrollStep(scroller.state);
        turns += scroller.state->scrollOffset == 0;
    }
    return turns;
}

// A run that ends in the middle of a drain (the window closed) leaves nothing
// that shortens the drain of the next run in the same process.
TEST(LineScroller, ARunEndedMidDrainLeavesTheNextRunItsWholeDrain)
{
    TempFolder folder;
    WriteBytes(folder / "a.txt", "a\nb\n");
    int whole = 0;
    {
        Scroller scroller(200, 80, { folder / "a.txt" });
        whole = DrainTurns(scroller);
        EXPECT_EQ(scroller.state->slotCount + 6, whole);
    }
    {
        Scroller scroller(200, 80, { folder / "a.txt" });
        scroller.StepUntilState(Draining);
        for (int turns = 0; turns < 3;) {
            ScrollStep(scroller.state);
            turns += scroller.state->scrollOffset == 0;
        }
        ASSERT_EQ(Draining, scroller.state->fileState);
    }
    Scroller scroller(200, 80, { folder / "a.txt" });
    EXPECT_EQ(whole, DrainTurns(scroller));
}

// ---------------------------------------------------------------------------
// The frames against a reference: the simple way of drawing the scroller,
// every step clearing a surface of its own, drawing every slot of its own
// ring in a font made for the frame and showing the surface whole. It reads
// the same files and keeps its own ring, offset and file state, so that the
// scroller's tick (one frame for all its steps, each line drawn once) is held
// to it frame by frame. It reads each line whole, however long, and breaks
// it into rows at once, where the scroller breaks the pieces its reader gives
// as they come; a turned font's lines it takes in the reader's pieces, unbroken.

namespace {

// A row of the reference's ring: its text and its x from the left margin.
struct ReferenceRow {
    std::wstring text;
    int x;
};

// The rows of a whole line at width pixels in dc's font, by the line
// breaker's places and fitting, each row as wide as it may be.
std::vector<ReferenceRow> BreakWholeLine(HDC dc, const std::wstring &line, int width)
{
    if (line.empty())
        return { { std::wstring(), 0 } };
    const int length = (int)line.size();
    std::vector<unsigned char> places((size_t)length + 1);
    std::vector<int> extents((size_t)length + 1);
    FindBreakPlaces(line.c_str(), length, &places[0]);
    MeasureExtents(dc, line.c_str(), length, &extents[0]);
    const int indent = ContinuationIndent(line.c_str(), &extents[0], length, width);
    std::vector<ReferenceRow> rows;
    for (int start = 0; start < length;) {
        int x = rows.empty() ? 0 : indent;
        int end = FitRow(line.c_str(), &extents[0], &places[0], start, length, width - x, ROW_MAX_UNITS);
        rows.push_back({ line.substr((size_t)start, (size_t)(end - start)), x });
        start = end;
    }
    return rows;
}

class ReferenceScroller {
public:
    ReferenceScroller(HWND window, const LOGFONTW &font, COLORREF colour, int margin, int tabLength,
                      const std::vector<std::string> &library)
        : font(font), colour(colour), tabLength(tabLength), library(library),
          width(ClientSize(window).cx), height(ClientSize(window).cy), surface(window, width, height)
    {
        dc = surface.Handle();
        HFONT made = CreateFontIndirectW(&font);
        HGDIOBJ previous = SelectObject(dc, made);
        SIZE extent;
        GetTextExtentPoint32A(dc, "DUMY", 4, &extent);
        SelectObject(dc, previous);
        DeleteObject(made);
        pitch = extent.cy + margin >= 1 ? extent.cy + margin : extent.cy;
        ring.assign((size_t)(height / pitch + 2), ReferenceRow());
        wraps = font.lfEscapement % 3600 == 0;
        fileState = Open() ? Reading : NeedFile;
    }
    ~ReferenceScroller()
    {
        if (file)
            fclose(file);
    }
    ReferenceScroller(const ReferenceScroller &) = delete;
    ReferenceScroller &operator=(const ReferenceScroller &) = delete;

    // One step; false when it drew no frame.
    bool Step()
    {
        if (fileState == NeedFile) {
            index = (index + 1) % library.size();
            if (!Open())
                return false;
            fileState = Reading;
        }
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        HGDIOBJ previousBrush = SelectObject(dc, black);
        Rectangle(dc, 0, 0, width, height);
        SelectObject(dc, previousBrush);
        DeleteObject(black);
        SetBkMode(dc, TRANSPARENT);
        HFONT made = CreateFontIndirectW(&font);
        HGDIOBJ previousFont = SelectObject(dc, made);
        SetTextColor(dc, colour);
        for (size_t i = 0; i < ring.size(); ++i)
            TextOutW(dc, 10 + ring[i].x, (int)i * pitch - offset, ring[i].text.c_str(), (int)ring[i].text.size());
        SelectObject(dc, previousFont);
        DeleteObject(made);

        if (offset < pitch) {
            ++offset;
            return true;
        }
        offset = 0;
        ring.erase(ring.begin());
        ring.push_back(ReferenceRow());
        if (fileState == Reading) {
            if (!Read(&ring.back()))
                fileState = Draining;
        } else if (fileState == Draining && ++drained > (int)ring.size() + 5) {
            fileState = NeedFile;
            drained = 0;
        }
        return true;
    }

    std::vector<DWORD> Frame() const { return surface.Pixels(); }
    int Pitch() const { return pitch; }
    int Slots() const { return (int)ring.size(); }
    size_t FilesEntered() const { return opened; }

private:
    bool Open()
    {
        if (file)
            fclose(file);
        file = fopen(library[index].c_str(), "r");
        if (!file)
            return false;
        ++opened;
        pending.clear();
        return Read(&ring.back());
    }
    // The next row: of the line read last, or of the next line.
    bool Read(ReferenceRow *row)
    {
        if (pending.empty()) {
            buffer.resize(wraps ? 1 << 20 : 4096);
            if (!fgets(&buffer[0], (int)buffer.size(), file)) {
                *row = ReferenceRow();
                return false;
            }
            if (strlen(&buffer[0]) < 4096)
                lstrcpynA(&buffer[0], ExpandTabsAsBefore(&buffer[0], 4096, tabLength).c_str(), 4096);
            size_t length = strlen(&buffer[0]);
            if (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
                buffer[--length] = '\0';
            std::wstring line((size_t)length, L'\0');
            if (length > 0)
                line.resize((size_t)MultiByteToWideChar(932, 0, &buffer[0], (int)length, &line[0], (int)length));
            if (wraps) {
                HFONT made = CreateFontIndirectW(&font);
                HGDIOBJ previous = SelectObject(dc, made);
                pending = BreakWholeLine(dc, line, width - 20);
                SelectObject(dc, previous);
                DeleteObject(made);
            } else {
                pending = { { line, 0 } };
            }
        }
        *row = pending.front();
        pending.erase(pending.begin());
        return true;
    }

    LOGFONTW font;
    COLORREF colour;
    int tabLength;
    std::vector<std::string> library;
    int width, height;
    MemorySurface surface;
    HDC dc;
    size_t index = 0;
    size_t opened = 0;
    FILE *file = NULL;
    int fileState = NeedFile;
    int offset = 0;
    int drained = 0;
    int pitch = 1;
    bool wraps = true;
    std::vector<ReferenceRow> ring;
    std::vector<ReferenceRow> pending;   // rows of the line read last still to enter
    std::vector<char> buffer;
};

int StepsPerTick(int speed)
{
    return speed == 10 ? 3 : speed == 50 ? 2 : 1;
}

} // namespace

// The rows' libraries: 0 lines of every kind, files among entries that cannot
// be shown; 1 every line indented, so that text turned a quarter starts a run
// of blanks away from its band; 2 a wide line whose ink leaves its band
// (through a margin below zero), after blank lines and before narrower lines,
// so that the first frame from the bands after it must clear what the frames
// drawn whole for it left in rows that showed nothing from the bands before.
TEST(LineScroller, EveryTickShowsTheFrameOfDrawingTheWholeRingAtItsLastStep)
{
    TempFolder folder;
    std::string source;
    for (int i = 0; i < 6; ++i)
        source += std::string((size_t)(i % 3), '\t') + "if (x" + std::to_string(i) + ")\t{ \x8a\xbf\x8e\x9a }\r\n";
    WriteBytes(folder / "tabs.cpp", source);
    WriteBytes(folder / "wide.txt", "Wj" + Pattern(300) + "gy\n\nshort\n");
    WriteBytes(folder / "empty.txt", "");
    // Vertical bars ink their cells from top to bottom, so that a row left
    // uncopied shows the line that was there before.
    const std::string bar = "\x84\xa0";
    std::string bars;
    for (int i = 0; i < 12; ++i)
        bars += bar;
    WriteBytes(folder / "bars.txt", bars + "\n" + bar + "\n" + bars + "\n\n" + bar + bar + "\n");
    std::string indented;
    for (int i = 0; i < 8; ++i)
        indented += std::string((size_t)(1 + i % 2), '\t') + "x" + std::to_string(i) + " = f(y);\n";
    WriteBytes(folder / "indented.cpp", indented);
    // A line across the middle of its cells stays within a band a few rows short of them.
    const std::string across = "\x84\x9f";
    WriteBytes(folder / "inkout.txt", std::string(10, '\n') + bars + "\n" + across + "\n" + across + across +
                                          across + "\n\n" + bars + across + "\n" + across + "\n");
    // Lines wider than the window: indented code, a Japanese paragraph and a
    // token without a break, both longer than the reader's buffer (the
    // paragraph's piece ends inside a double-byte character), and a line that fits.
    std::string paragraph;
    for (int i = 0; i < 150; ++i)
        paragraph += "\x81\x75\x8c\x8e\x82\xaa\x8f\x6f\x82\xbd\x81\x42\x81\x76\x82\xc6\x82\xa9\x82\xea\x82\xcd\x8c\xbe\x82\xc1\x82\xbd\x81\x41";   // 「月が出た。」とかれは言った、
    WriteBytes(folder / "long.txt", "        call(first_argument, second_argument, third_argument);\n" + paragraph +
                                        "\nshort\n" + Pattern(4200) + "\n");
    const std::vector<std::string> libraries[] = {
        { folder / "tabs.cpp", folder / "missing.txt", folder / "empty.txt", folder / "wide.txt",
          folder / "bars.txt" },
        { folder / "indented.cpp" },
        { folder / "inkout.txt" },
        { folder / "long.txt" },
    };
    struct Row {
        int library;
        int speed;
        bool builtInFont;
        int margin;
        int escapement;   // tenths of a degree
        int width, height;
        int ticks;        // 0: until the library has come round once and a few pitches more
        int whole;        // why frames are drawn whole: never (FRAME_FROM_BANDS), always, or at times
    } rows[] = {
        /* 0 */ { 0, 100, false, 3, 0, 220, 64, 0, FRAME_FROM_BANDS },
        /* 1 */ { 0, 10, false, 3, 0, 220, 64, 0, FRAME_FROM_BANDS },
        /* 2 */ { 0, 50, true, 8, 0, 300, 130, 0, FRAME_FROM_BANDS },   // the built-in italic font
        /* 3 */ { 0, 10, true, 8, 0, 300, 130, 0, FRAME_FROM_BANDS },
        /* 4 */ { 0, 200, false, 3, 0, 220, 64, 45, FRAME_FROM_BANDS },
        /* 5 */ { 0, 100, false, 0, 0, 220, 64, 0, FRAME_FROM_BANDS },
        /* 6 */ { 0, 10, false, -6, 0, 220, 64, 0, WHOLE_INK_OUT_OF_BAND },  // overlapping cells
        /* 7 */ { 0, 50, false, 3, 0, 220, 10, 0, FRAME_FROM_BANDS },        // lower than one pitch
        /* 8 */ { 0, 10, false, 3, 900, 220, 64, 0, WHOLE_TURNED_FONT },
        /* 9 */ { 0, 10, false, 0, 0, 220, 64, 0, FRAME_FROM_BANDS },
        /* 10 */ { 0, 10, true, 0, 0, 300, 130, 0, FRAME_FROM_BANDS },
        /* 11 */ { 1, 100, false, 3, 900, 220, 64, 0, WHOLE_TURNED_FONT },
        /* 12 */ { 0, 100, false, 3, 2700, 220, 64, 0, WHOLE_TURNED_FONT },
        /* 13 */ { 0, 100, false, 3, 3150, 220, 64, 0, WHOLE_TURNED_FONT },
        /* 14 */ { 0, 100, false, 3, 3550, 220, 64, 0, WHOLE_TURNED_FONT },
        /* 15 */ { 2, 100, false, -4, 0, 220, 64, 0, WHOLE_INK_OUT_OF_BAND },
        /* 16 */ { 2, 10, false, -4, 0, 220, 64, 0, WHOLE_INK_OUT_OF_BAND },
        /* 17 */ { 3, 10, false, 3, 0, 320, 64, 1500, FRAME_FROM_BANDS },
        /* 18 */ { 3, 10, true, 8, 0, 400, 130, 1500, FRAME_FROM_BANDS },
    };
    for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
        const Row &row = rows[r];
        const std::vector<std::string> &library = libraries[row.library];
        Scroller scroller(row.width, row.height, library, row.margin, row.builtInFont, row.escapement);
        SaverState *state = scroller.state;
        state->scrollSpeed = row.speed;
        ReferenceScroller reference(scroller.window.Handle(), state->logFont, state->chooseFont.rgbColors,
                                    state->verticalMargin, state->tabLength, library);
        ASSERT_EQ(reference.Slots(), state->slotCount) << "row " << r;
        ASSERT_EQ(reference.Pitch(), LinePitch(GetSaverState())) << "row " << r;

        // How the ticks' frames were made, runs of one kind as one.
        std::vector<int> sources;
        bool drawn = false;
        bool inked = false;
        int tick = 0;
        for (; row.ticks ? tick < row.ticks : reference.FilesEntered() < 4 || tick < 40; ++tick) {
            const int source = FrameSource(state);
            if (row.whole == WHOLE_INK_OUT_OF_BAND)
                ASSERT_TRUE(source == FRAME_FROM_BANDS || source == WHOLE_INK_OUT_OF_BAND)
                    << "row " << r << ": tick " << tick << " source " << source;
            else
                ASSERT_EQ(row.whole, source) << "row " << r << ": tick " << tick;
            if (sources.empty() || sources.back() != source)
                sources.push_back(source);
            ScrollerTick(GetSaverState());
            for (int s = 0; s < StepsPerTick(row.speed); ++s)
                drawn = reference.Step() || drawn;
            if (!drawn)
                continue;
            std::vector<DWORD> expected = reference.Frame();
            ASSERT_TRUE(expected == scroller.Shown())
                << "row " << r << ": tick " << tick << " at offset " << state->scrollOffset;
            inked = inked || std::count(expected.begin(), expected.end(), 0u) != (long)expected.size();
            ASSERT_LT(tick, 20000) << "row " << r;
        }
        EXPECT_GT(tick, 2 * reference.Pitch()) << "row " << r;
        EXPECT_TRUE(inked) << "row " << r << ": the screen stayed black";
        if (row.whole == WHOLE_INK_OUT_OF_BAND) {
            // From the bands, drawn whole while the line is in the ring, from the bands again.
            const int fromBandsAgain[] = { FRAME_FROM_BANDS, WHOLE_INK_OUT_OF_BAND, FRAME_FROM_BANDS };
            EXPECT_NE(sources.end(), std::search(sources.begin(), sources.end(), fromBandsAgain, fromBandsAgain + 3))
                << "row " << r;
        }
    }
}

// Ink outside a line's band is found on both sides: the rows above the band
// as well as those below it. A scratch of 3 rows above a band of 4 and 3
// below, one pixel lit.
TEST(RingSurface, InkOutsideItsBandIsFoundAboveItAsBelowIt)
{
    const int width = 5, above = 3, pitch = 4, rows = above + pitch + 3;
    const struct {
        int litRow;   // -1: none
        bool outside;
    } cases[] = {
        /* 0 */ { -1, false }, /* 1 */ { 0, true }, /* 2 */ { 2, true }, /* 3 */ { 3, false },
        /* 4 */ { 6, false },  /* 5 */ { 7, true }, /* 6 */ { 9, true },
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        std::vector<DWORD> pixels((size_t)(width * rows), 0);
        if (cases[i].litRow >= 0)
            pixels[(size_t)(cases[i].litRow * width + width - 1)] = 0x0000FF00;
        EXPECT_EQ(cases[i].outside, InkOutsideBand(&pixels[0], width, rows, above, pitch)) << "row " << i;
    }
}

namespace {

// The frames of a run over the library, one every few steps.
std::vector<std::vector<DWORD>> FramesOf(const std::vector<std::string> &library, int effect, int escapement,
                                         int steps, std::vector<int> *files)
{
    Scroller scroller(240, 120, library, 3, false, escapement, effect);
    std::vector<std::vector<DWORD>> frames;
    for (int step = 0; step < steps; ++step) {
        ScrollStep(scroller.state);
        if (step % 5 == 0) {
            frames.push_back(scroller.Shown());
            if (files)
                files->push_back(scroller.state->fileIndex);
        }
    }
    return frames;
}

} // namespace

// Under the syntax colours every frame has the ink of the frame in one
// colour, pixel for pixel; a block comment left open colours the rows of its
// wrapped lines and the lines after it, and ends with its file; any effect
// but the syntax colours draws as effect 0.
TEST(LineScroller, SyntaxColoursChangeOnlyTheColoursOfTheInk)
{
    TempFolder folder;
    WriteBytes(folder / "a.cpp", "/* opened here\n" + std::string("and a line of words wide enough that it wraps into "
                                 "rows, every one of them inside the comment\n") + "still inside; \"no string\"\n");
    WriteBytes(folder / "b.cpp", "int y = 12;\n");
    const std::vector<std::string> library = { folder / "a.cpp", folder / "b.cpp" };
    COLORREF palette[TOKEN_CLASS_COUNT];
    MakePalette(GREEN, palette);
    for (int escapement : { 0, 900 }) {
        const int steps = 1600;
        std::vector<std::vector<DWORD>> plain = FramesOf(library, 0, escapement, steps, NULL);
        std::vector<std::vector<DWORD>> other = FramesOf(library, 2, escapement, steps, NULL);
        std::vector<int> files;
        std::vector<std::vector<DWORD>> coloured = FramesOf(library, EFFECT_SYNTAX_COLOURS, escapement, steps, &files);
        ASSERT_EQ(plain.size(), coloured.size());
        int seen[TOKEN_CLASS_COUNT] = {};
        for (size_t f = 0; f < plain.size(); ++f) {
            EXPECT_TRUE(plain[f] == other[f]) << "effect 2, frame " << f << ", escapement " << escapement;
            int differ = 0;
            for (size_t i = 0; i < plain[f].size(); ++i) {
                DWORD pixel = coloured[f][i] & 0xFFFFFF;
                differ += ((plain[f][i] & 0xFFFFFF) != 0) != (pixel != 0);
                if (!pixel)
                    continue;
                COLORREF colour = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
                int c = 0;
                while (c < TOKEN_CLASS_COUNT && palette[c] != colour)
                    ++c;
                ASSERT_LT(c, TOKEN_CLASS_COUNT) << "a colour of no class, frame " << f;
                // The first file is one comment from its first line to its end; the second has none.
                EXPECT_EQ(files[f] == 0, c == TOKEN_COMMENT) << "frame " << f << ", escapement " << escapement;
                ++seen[c];
            }
            EXPECT_EQ(0, differ) << "frame " << f << ", escapement " << escapement;
        }
        // A line turned a quarter runs up past the window's top before its number.
        for (int c : { TOKEN_COMMENT, TOKEN_TYPE_NAME, escapement ? TOKEN_TYPE_NAME : TOKEN_NUMBER })
            EXPECT_GT(seen[c], 0) << "class " << c << ", escapement " << escapement;
    }
}
