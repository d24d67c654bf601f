// The saver window's record: what InitSaver makes, what MeasureText gives,
// what FreeSaver and FreeStringArray give back, the window procedure's three
// messages, and a long run that must hold its GDI objects and memory level.
#include "framework/ScreenSaver.h"
#include "library/LibraryOrder.h"
#include "library/FolderScan.h"
#include "saver/LineScroller.h"
#include "saver/RingSurface.h"
#include "saver/SaverWindow.h"
#include "saver/StaffRoll.h"
#include "saver/Display.h"
#include "support/BigTree.h"
#include "support/MemorySurface.h"
#include "support/RecordLibrary.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

int CompareByNameKey(const WCHAR *a, const WCHAR *b)
{
    char keyA[NAME_KEY_SIZE], keyB[NAME_KEY_SIZE];
    NameKey(a, keyA, sizeof keyA);
    NameKey(b, keyB, sizeof keyB);
    return CompareNoCase(keyA, keyB);
}

// Bytes of live blocks in every heap of the process, the C library's included.
size_t HeapBytesInUse()
{
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps(256, heaps);
    if (count > 256)
        count = 256;
    size_t total = 0;
    for (DWORD i = 0; i < count; ++i) {
        HeapLock(heaps[i]);
        PROCESS_HEAP_ENTRY entry;
        entry.lpData = NULL;
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

char *Duplicate(const std::string &text)
{
    char *copy = (char *)malloc(text.size() + 1);
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

void UseFont(int lfHeight, int margin)
{
    SaverState *state = GetSaverState();
    ZeroMemory(&state->logFont, sizeof state->logFont);
    state->logFont.lfHeight = lfHeight;
    state->logFont.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpynW(state->logFont.lfFaceName, L"IPAGothic", LF_FACESIZE);
    state->chooseFont.lpLogFont = &state->logFont;
    state->chooseFont.rgbColors = RGB(0, 255, 0);
    state->verticalMargin = margin;
}

// The extent the platform gives a text in the record's font, on a DC like the window's.
SIZE ExtentHere(HWND window, const char *text)
{
    MemorySurface surface(window, 1, 1, &GetSaverState()->logFont);
    SIZE extent = { 0, 0 };
    GetTextExtentPoint32A(surface.Handle(), text, (int)strlen(text), &extent);
    return extent;
}

void SetClientSize(HWND window, int width, int height)
{
    SetWindowPos(window, NULL, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(window, &client);
    ASSERT_EQ(height, client.bottom);
}

// The saver window's procedure with the frame timer's own ticks recorded
// instead of run: a tick slower than the timer's period (the staff roll's
// 50 ms frame, the sleeps of the slow speeds) would keep a message pump busy
// for ever. Tests run ticks themselves with Tick. WM_CLOSE is held back: the
// framework closes a full-screen saver when it loses the activation, which
// the windows of tests running alongside take; these tests destroy it themselves.
struct TimerTick {
    WPARAM id;
    DWORD time;
};
std::vector<TimerTick> postedTicks;
bool ticking = false;

LRESULT CALLBACK QuietTimerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && !ticking) {
        TimerTick tick = { wParam, GetTickCount() };
        postedTicks.push_back(tick);
        return 0;
    }
    if (message == WM_CLOSE)
        return 0;
    return ScreenSaverProc(window, message, wParam, lParam);
}

void Tick(HWND window, WPARAM id)
{
    ticking = true;
    SendMessageA(window, WM_TIMER, id, 0);
    ticking = false;
}

// The settings file that InitSaver reads for this test program.
std::string SettingsPath()
{
    char module[MAX_PATH];
    GetModuleFileNameA(NULL, module, sizeof module);
    std::string path = module;
    return path.substr(0, path.rfind('.')) + ".ini";
}

// Ticks until the walk that creation started has ended and the show begun.
void TickUntilWalked(HWND window)
{
    DWORD start = GetTickCount();
    while (GetSaverState()->libraryScan && GetTickCount() - start < 10000) {
        Tick(window, FRAME_TIMER_ID);
        Sleep(1);
    }
    ASSERT_TRUE(GetSaverState()->libraryScan == NULL) << "the walk did not end";
}

} // namespace

TEST(InitSaver, ZeroesTheRecordAndMakesABlackSurfaceOfTheClientSize)
{
    TestWindow window(300, 200);
    SaverState *state = GetSaverState();
    memset(state, 0x5A, sizeof *state);

    InitSaver(GetSaverState(), window.Handle());
    EXPECT_EQ(window.Handle(), state->window);
    EXPECT_EQ(GetModuleHandleA(NULL), state->instance);
    EXPECT_EQ(0, state->scrollOffset);
    EXPECT_EQ(NeedFile, state->fileState);
    EXPECT_EQ(0, state->fileIndex);
    EXPECT_EQ(0, state->fileCount);
    EXPECT_TRUE(state->fileList == NULL);
    EXPECT_TRUE(state->currentFile == NULL);
    // What the last run left of its drain, its roll and its timer starts afresh.
    EXPECT_EQ(0, state->drainCount);
    EXPECT_EQ(0, state->staffRollNext);
    EXPECT_EQ(0u, state->frameDelay);

    BITMAP surface;
    ASSERT_EQ((int)sizeof surface, GetObjectA(state->surfaceBitmap, sizeof surface, &surface));
    EXPECT_EQ(300, surface.bmWidth);
    EXPECT_EQ(200, surface.bmHeight);
    HDC windowDC = GetDC(window.Handle());
    EXPECT_EQ(GetDeviceCaps(windowDC, BITSPIXEL), surface.bmBitsPixel);   // the window's format
    ReleaseDC(window.Handle(), windowDC);
    EXPECT_EQ(state->surfaceBitmap, GetCurrentObject(state->memoryDC, OBJ_BITMAP));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(RGB(0, 0, 0), GetPixel(state->memoryDC, x, y)) << x << "," << y;

    SIZE dumy = ExtentHere(window.Handle(), "DUMY");
    EXPECT_EQ(dumy.cy, state->textHeight);
    EXPECT_EQ(200 / (state->textHeight + state->verticalMargin) + 2, state->slotCount);
    for (int i = 0; i < state->slotCount; ++i)
        EXPECT_TRUE(state->lineSlots[i] == NULL) << "slot " << i;
    FreeSaver(GetSaverState());
}

TEST(MeasureText, WidthHeightAndSlotsForTheClientHeight)
{
    TestWindow window(400, 768);
    InitSaver(GetSaverState(), window.Handle());
    SaverState *state = GetSaverState();
    UseFont(-43, 8);
    const char *mixed = "\x81\xa1 \x8a\xbf\x8e\x9a tab";   // ■ 漢字 tab
    const int cy = ExtentHere(window.Handle(), "DUMY").cy;
    ASSERT_GT(cy, 0);

    struct Row {
        int clientHeight;
        int margin;
        const char *text;
        int slots;   // -1: clientHeight / (textHeight + margin) + 2
    } rows[] = {
        /* 0 */ { 768, 8, "DUMY", -1 },
        /* 1 */ { 768, 8, mixed, -1 },
        /* 2 */ { 768, 8, "", -1 },
        /* 3 */ { 768, 0, "DUMY", -1 },
        /* 4 */ { 10, 8, "DUMY", 2 },                      // lower than one pitch
        /* 5 */ { 768, -cy, "DUMY", 768 / cy + 2 },        // no pitch left: the text height alone
        /* 6 */ { 768, -cy - 30, "DUMY", 768 / cy + 2 },
        /* 7 */ { 768, INT_MIN, "DUMY", 768 / cy + 2 },
        /* 8 */ { 768, INT_MAX, "DUMY", 2 },
    };
    const HGDIOBJ fontBefore = GetCurrentObject(state->memoryDC, OBJ_FONT);
    const int objectsBefore = (int)GdiObjectCount();
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &row = rows[i];
        SetClientSize(window.Handle(), 400, row.clientHeight);
        state->verticalMargin = row.margin;
        state->textHeight = -1;
        int width = -1;
        int slots = MeasureText(GetSaverState(), row.text, &width);
        SIZE extent = ExtentHere(window.Handle(), row.text);
        EXPECT_EQ(extent.cx + 16, width) << "row " << i;
        EXPECT_EQ(extent.cy, state->textHeight) << "row " << i;
        int expected = row.slots >= 0 ? row.slots : row.clientHeight / (state->textHeight + row.margin) + 2;
        EXPECT_EQ(expected, slots) << "row " << i;
        EXPECT_EQ(row.margin, state->verticalMargin) << "row " << i << ": the record keeps what the file held";
    }
    EXPECT_EQ(fontBefore, GetCurrentObject(state->memoryDC, OBJ_FONT));
    EXPECT_EQ(objectsBefore, (int)GdiObjectCount());
    FreeSaver(GetSaverState());
}

TEST(FreeStringArray, FreesTheFirstNEntriesThatAreSetAndTheArray)
{
    const size_t before = HeapBytesInUse();
    char **array = (char **)calloc(4, sizeof(char *));
    array[0] = Duplicate(std::string(100, 'a'));
    array[2] = Duplicate(std::string(5000, 'c'));
    array[3] = Duplicate("beyond n");
    char *beyond = array[3];
    FreeStringArray(array, 3);
    EXPECT_STREQ("beyond n", beyond);   // still ours
    free(beyond);
    EXPECT_EQ(before, HeapBytesInUse());
    FreeStringArray((char **)NULL, 5);
}

TEST(FreeSaver, GivesBackWhatTheRecordAndTheScrollerMade)
{
    TempFolder folder;
    WriteBytes(folder / "a.txt", "one\n\ttwo\nthree\n");
    TestWindow window(320, 200);
    // The first round pays for what the C library and GDI keep once made.
    for (int round = 0; round < 2; ++round) {
        const int objects = (int)GdiObjectCount();
        const size_t bytes = HeapBytesInUse();
        InitSaver(GetSaverState(), window.Handle());
        UseFont(-14, 2);
        GetSaverState()->tabLength = 4;
        SizeLineRing(GetSaverState());
        OpenLibrary({ folder / "a.txt" });
        for (int i = 0; i < 100; ++i)
            ScrollStep(GetSaverState());
        SaverState *state = GetSaverState();
        HDC memoryDC = state->memoryDC;
        HBITMAP surface = state->surfaceBitmap;
        ASSERT_TRUE(state->currentFile != NULL);
        ASSERT_EQ(FRAME_FROM_BANDS, FrameSource(state));   // the bands and their surfaces made
        FreeSaver(GetSaverState());
        EXPECT_EQ(0u, GetObjectType(memoryDC)) << "round " << round;
        EXPECT_EQ(0u, GetObjectType(surface)) << "round " << round;
        // The ring's own surfaces and font are its business: the counts below hold them.
        EXPECT_TRUE(state->ring == NULL) << "round " << round;
        FreeSaver(GetSaverState());   // nothing left to give back twice
        if (round == 1) {
            EXPECT_EQ(objects, (int)GdiObjectCount());
            EXPECT_EQ(bytes, HeapBytesInUse());
        }
    }
}

TEST(ScreenSaverProc, CreatesTheRecordTicksByTheFrameTimerAndFreesOnDestroy)
{
    postedTicks.clear();
    TestWindow *window = new TestWindow(320, 200, QuietTimerProc);
    HWND handle = window->Handle();
    SaverState *state = GetSaverState();
    EXPECT_EQ(handle, state->window);
    HDC memoryDC = state->memoryDC;
    HBITMAP surface = state->surfaceBitmap;
    ASSERT_TRUE(memoryDC != NULL);

    postedTicks.clear();
    for (int i = 0; i < 100 && postedTicks.size() < 20; ++i)
        PumpFor(100);
    ASSERT_GE(postedTicks.size(), 5u);
    for (size_t i = 0; i < postedTicks.size(); ++i)
        EXPECT_EQ((WPARAM)0x7FFF, postedTicks[i].id) << "tick " << i;   // the frame timer's promised id
    // 10 ms from the settings store; a timer of 0 ms runs at the system's 10
    // ms minimum, and one of 100 ms or more ticks far fewer times. Load only
    // ever lengthens a period, so the mean bounds it from below and the
    // shortest one from above.
    double period = (double)(postedTicks.back().time - postedTicks.front().time) / (double)(postedTicks.size() - 1);
    DWORD shortest = 0xFFFFFFFF;
    for (size_t i = 1; i < postedTicks.size(); ++i)
        shortest = std::min(shortest, postedTicks[i].time - postedTicks[i - 1].time);
    EXPECT_GT(period, 5.0);
    EXPECT_LT(shortest, 40u);

    // Every message goes on to DefScreenSaverProc, and so to the window's text.
    EXPECT_EQ(4, (int)SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0));

    // A tick of any timer id runs the scroller once there is a library.
    TempFolder folder;
    WriteBytes(folder / "a.txt", "line\n");
    UseFont(-14, 2);
    SizeLineRing(GetSaverState());
    OpenLibrary({ folder / "a.txt" });
    state->scrollSpeed = 50;
    state->scrollOffset = 0;
    Tick(handle, 1234);
    EXPECT_EQ(2, state->scrollOffset);

    MSG stale;
    while (PeekMessageA(&stale, NULL, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    // The framework posts the quit message that ends its loop; the program's
    // WM_DESTROY posts none of its own.
    DestroyWindow(handle);
    MSG quit;
    EXPECT_FALSE(PeekMessageA(&quit, NULL, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(0u, GetObjectType(memoryDC));
    EXPECT_EQ(0u, GetObjectType(surface));
    delete window;
}

TEST(ScreenSaverProc, ALongRunHoldsItsGdiObjectsAndMemory)
{
    // The counter must see what it is meant to count (under Wine it walks the handle table).
    const int idle = (int)GdiObjectCount();
    HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_EQ(idle + 1, (int)GdiObjectCount()) << "this way of counting GDI objects does not work here";
    DeleteObject(probe);

    TempFolder folder;
    WriteBytes(folder / "a.txt", "int main()\n{\n\treturn 0;\n}\n");
    WriteBytes(folder / "b.txt", "\x81\xa1 text\r\n\tindented\r\nlast line");
    WriteBytes(folder / "empty.txt", "");
    std::string longLine(5000, 'x');
    WriteBytes(folder / "long.txt", longLine + "\n\t" + longLine + "\n");
    TestWindow window(320, 200, QuietTimerProc);
    HWND handle = window.Handle();
    SaverState *state = GetSaverState();
    UseFont(-14, 2);
    state->tabLength = 4;
    state->scrollSpeed = 10;   // three steps a tick
    SizeLineRing(GetSaverState());
    OpenLibrary({ folder / "a.txt", folder / "missing.txt", folder / "b.txt", folder / "empty.txt",
                 folder / "long.txt" });

    const int steps = 20000;
    int objectsEarly = 0;
    size_t bytesEarly = 0;
    int filesOpened = 0;
    int lastIndex = state->fileIndex;
    for (int tick = 0; tick < steps / 3; ++tick) {
        Tick(handle, FRAME_TIMER_ID);
        if (state->fileIndex != lastIndex && state->fileState == Reading) {
            ++filesOpened;
            lastIndex = state->fileIndex;
        }
        if (tick == 1000 / 3) {
            objectsEarly = (int)GdiObjectCount();
            bytesEarly = HeapBytesInUse();
        }
    }
    EXPECT_GT(filesOpened, 10) << "the run should go round the library several times";
    EXPECT_EQ(objectsEarly, (int)GdiObjectCount());
    const size_t bytesLate = HeapBytesInUse();
    const size_t drift = bytesLate > bytesEarly ? bytesLate - bytesEarly : bytesEarly - bytesLate;
    EXPECT_LT(drift, (size_t)16384) << bytesEarly << " bytes after 1000 steps, " << bytesLate << " at the end";
}

// WM_CREATE loads the settings file beside the test program and builds the
// library from the folder it names, in the order DISPLAY_ORDER asks for.
TEST(ScreenSaverProc, OnCreateOpensTheFirstFileOfTheLibraryBuiltFromTheSettings)
{
    // Twenty files: a shuffle that leaves them in name order is vanishingly rare.
    TempFolder folder;
    const int files = 20;
    for (int i = files - 1; i >= 0; --i) {
        const std::string name = std::string("f") + (char)('0' + i / 10) + (char)('0' + i % 10);
        WriteBytes(folder / (name + ".txt"), "from " + name + "\n");
    }
    const std::string settings = SettingsPath();
    const std::string system = "[SYSTEM]\r\nTEXT_FOLDER=" + folder.Path() +
                               "\r\nDISPLAY_FILE_KIND=0\r\nSCROLL_SPEED=100\r\n";
    struct Row {
        std::string settings;
        bool shuffled;
        bool firstLocked;   // the first file held open without sharing while the show starts
        bool pitchFromTextHeight;
    } rows[] = {
        /* 0 */ { system + "DISPLAY_ORDER=0\r\n", false, false, false },
        /* 1 */ { system + "DISPLAY_ORDER=1\r\n", true, false, false },
        /* 2 */ { system + "DISPLAY_ORDER=2\r\n", false, false, false },
        /* 3 */ { system + "DISPLAY_ORDER=-1\r\n", false, false, false },
        // A hand-edited margin that leaves no pitch: lines one text height apart.
        /* 4 */ { system + "DISPLAY_ORDER=0\r\n[FONT]\r\nLF_FACENAME=IPAGothic\r\nVERTICAL_MARGIN=-500\r\n",
                  false, false, true },
        // The first entry cannot be read: the first tick moves on to the next.
        /* 5 */ { system + "DISPLAY_ORDER=0\r\n", false, true, false },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &row = rows[i];
        WriteBytes(settings, row.settings);
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (row.firstLocked) {
            lock = CreateFileA((folder / "f00.txt").c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, lock);
        }
        TestWindow window(320, 200, QuietTimerProc);
        DeleteFileA(settings.c_str());
        SaverState *state = GetSaverState();
        TickUntilWalked(window.Handle());
        if (lock != INVALID_HANDLE_VALUE)
            CloseHandle(lock);
        ASSERT_EQ(files, state->fileCount) << "row " << i;
        bool nameOrder = true;
        for (int f = 1; f < files; ++f)
            nameOrder = nameOrder && CompareByNameKey(state->fileList[f - 1], state->fileList[f]) < 0;
        EXPECT_EQ(!row.shuffled, nameOrder) << "row " << i;
        EXPECT_EQ(0, state->fileIndex) << "row " << i;
        int ticks = 0;
        if (row.firstLocked) {
            ASSERT_EQ(NeedFile, state->fileState) << "row " << i;
            Tick(window.Handle(), FRAME_TIMER_ID);
            ticks = 1;
            EXPECT_EQ(1, state->fileIndex) << "row " << i;
        }
        ASSERT_EQ(Reading, state->fileState) << "row " << i;
        const std::string path = Narrow(state->fileList[state->fileIndex]);
        const std::string name = path.substr(path.rfind('\\') + 1, 3);
        EXPECT_EQ("from " + name, std::string(state->lineSlots[state->slotCount - 1])) << "row " << i;
        EXPECT_EQ(10, state->timerInterval) << "row " << i;
        const int pitch = row.pitchFromTextHeight ? state->textHeight
                                                  : state->textHeight + state->verticalMargin;
        EXPECT_EQ(200 / pitch + 2, state->slotCount) << "row " << i;
        // One turn after pitch + 1 steps at speed 100, and the one-line file has ended.
        for (; ticks < pitch + 1; ++ticks)
            Tick(window.Handle(), FRAME_TIMER_ID);
        EXPECT_EQ(0, state->scrollOffset) << "row " << i;
        EXPECT_EQ(Draining, state->fileState) << "row " << i;
    }
}

// A library whose entries all fail to open shows the staff roll, not a black
// screen; once the roll has run, files that came back are shown again, in
// the user's own font.
TEST(ScreenSaverProc, ALibraryThatDoesNotOpenRollsTheCreditsUntilItsFilesComeBack)
{
    TempFolder folder;
    const char *names[] = { "a.txt", "b.txt", "c.txt" };
    for (const char *name : names)
        WriteBytes(folder / name, std::string("from ") + name + "\n");
    const std::string settings = SettingsPath();
    WriteBytes(settings, "[SYSTEM]\r\nTEXT_FOLDER=" + folder.Path() +
                             "\r\nDISPLAY_FILE_KIND=0\r\nSCROLL_SPEED=10\r\n"
                             "[FONT]\r\nLF_FACENAME=IPAGothic\r\nLF_HEIGHT=-20\r\nLF_RGBCOLORS=255\r\n");
    // Listed by the walk, but held without sharing: no entry opens.
    std::vector<HANDLE> held;
    for (const char *name : names)
        held.push_back(CreateFileA((folder / name).c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, NULL));
    for (HANDLE file : held)
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
    TestWindow window(320, 200, QuietTimerProc);
    DeleteFileA(settings.c_str());
    SaverState *state = GetSaverState();
    TickUntilWalked(window.Handle());
    ASSERT_EQ(3, state->fileCount);

    auto lit = [&]() {
        HDC windowDC = GetDC(window.Handle());
        std::vector<DWORD> shown = Snapshot(windowDC, 320, 200);
        ReleaseDC(window.Handle(), windowDC);
        return std::count(shown.begin(), shown.end(), 0u) != (long)shown.size();
    };
    for (int tick = 0; tick < 10 && !state->libraryResting; ++tick)
        Tick(window.Handle(), FRAME_TIMER_ID);
    ASSERT_TRUE(state->libraryResting) << "a round of entries that do not open leaves the screen black";
    char title[LINE_BUFFER_SIZE];
    StaffRollRow(state->instance, 0, title, sizeof title);
    EXPECT_STREQ(title, state->lineSlots[state->slotCount - 1]);
    for (int tick = 0; tick < 200 && !lit(); ++tick)
        Tick(window.Handle(), FRAME_TIMER_ID);
    EXPECT_TRUE(lit()) << "the roll shows";

    // Still held: each round of the roll tries them again, and the roll goes on.
    int rounds = 0;
    for (int tick = 0; tick < 20000 && rounds < 2; ++tick) {
        bool resting = state->libraryResting;
        Tick(window.Handle(), FRAME_TIMER_ID);
        rounds += resting && !state->libraryResting;
    }
    ASSERT_EQ(2, rounds) << "the roll does not come back to the library";
    for (int tick = 0; tick < 10 && !state->libraryResting; ++tick)
        Tick(window.Handle(), FRAME_TIMER_ID);
    ASSERT_TRUE(state->libraryResting);

    // The files come back: after the roll's next round they scroll, in the user's font.
    for (HANDLE file : held)
        CloseHandle(file);
    for (int tick = 0; tick < 20000 && (state->libraryResting || state->fileState != Reading); ++tick)
        Tick(window.Handle(), FRAME_TIMER_ID);
    ASSERT_FALSE(state->libraryResting);
    ASSERT_EQ(Reading, state->fileState);
    const std::string path = Narrow(state->fileList[state->fileIndex]);
    EXPECT_EQ("from " + path.substr(path.rfind('\\') + 1), std::string(state->lineSlots[state->slotCount - 1]));
    EXPECT_STREQ(L"IPAGothic", state->logFont.lfFaceName);
    EXPECT_EQ(-20, state->logFont.lfHeight);
    EXPECT_EQ(RGB(255, 0, 0), state->chooseFont.rgbColors);
}

// The same for a folder whose only matches are names that open devices.
TEST(ScreenSaverProc, AFolderOfDeviceNamesRollsTheCredits)
{
    TempFolder folder;
    DeviceNamedFile con(folder / "con.txt", "text\n"), nul(folder / "nul.txt", "text\n"),
        com1(folder / "COM1.txt", "text\n");
    const std::string settings = SettingsPath();
    WriteBytes(settings, "[SYSTEM]\r\nTEXT_FOLDER=" + folder.Path() + "\r\nDISPLAY_FILE_KIND=0\r\n");
    TestWindow window(320, 200, QuietTimerProc);
    DeleteFileA(settings.c_str());
    SaverState *state = GetSaverState();
    TickUntilWalked(window.Handle());
    ASSERT_EQ(3, state->fileCount);
    for (int tick = 0; tick < 10 && !state->libraryResting; ++tick)
        Tick(window.Handle(), FRAME_TIMER_ID);
    EXPECT_TRUE(state->libraryResting);
}

TEST(DisplayAreaWithin, TheTextRunsOnThePrimaryMonitorOfAWindowThatHoldsIt)
{
    struct Row {
        RECT client;    // on the screen
        RECT primary;
        RECT expected;  // in client coordinates
    } rows[] = {
        /* 0 one monitor */ { { 0, 0, 1280, 1024 }, { 0, 0, 1280, 1024 }, { 0, 0, 1280, 1024 } },
        /* 1 a second to the right */ { { 0, 0, 2304, 1024 }, { 0, 0, 1280, 1024 }, { 0, 0, 1280, 1024 } },
        /* 2 the primary on the right */ { { -1024, 0, 1280, 1024 }, { 0, 0, 1280, 1024 }, { 1024, 0, 2304, 1024 } },
        /* 3 a second above */ { { 0, -768, 1280, 1024 }, { 0, 0, 1280, 1024 }, { 0, 768, 1280, 1792 } },
        /* 4 a taller second */ { { 0, 0, 2304, 1024 }, { 0, 0, 1024, 768 }, { 0, 0, 1024, 768 } },
        /* 5 left and below */ { { -1280, 0, 1920, 2104 }, { 0, 0, 1920, 1080 }, { 1280, 0, 3200, 1080 } },
        /* 6 a preview */ { { 300, 200, 452, 312 }, { 0, 0, 1280, 1024 }, { 0, 0, 152, 112 } },
        /* 7 a dialog on the second */ { { 1400, 100, 1800, 400 }, { 0, 0, 1280, 1024 }, { 0, 0, 400, 300 } },
        /* 8 across both, not holding the primary */ { { 600, 0, 2304, 1024 }, { 0, 0, 1280, 1024 }, { 0, 0, 1704, 1024 } },
        /* 9 no monitor known */ { { 0, 0, 800, 600 }, { 0, 0, 0, 0 }, { 0, 0, 800, 600 } },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        RECT area = DisplayAreaWithin(rows[i].client, rows[i].primary);
        const RECT &e = rows[i].expected;
        EXPECT_TRUE(area.left == e.left && area.top == e.top && area.right == e.right && area.bottom == e.bottom)
            << "row " << i << ": " << area.left << "," << area.top << "-" << area.right << "," << area.bottom;
    }
}

TEST(SaneDisplayFont, SizesNoScreenCouldShowAreTheBuiltInFontsAndAnglesWithinATurn)
{
    const SIZE screen = { 1920, 1080 };
    const int builtIn = -43;
    struct Row {
        LONG height, width, angle;
        LONG expectedHeight, expectedWidth, expectedAngle;
    } rows[] = {
        /* 0 */ { -43, 0, 0, -43, 0, 0 },
        /* 1 */ { 1080, 1920, 0, 1080, 1920, 0 },    // the largest kept
        /* 2 */ { -1080, -1920, 0, -1080, -1920, 0 },
        /* 3 */ { 1081, 1921, 0, builtIn, 0, 0 },
        /* 4 */ { -1081, -1921, 0, builtIn, 0, 0 },
        /* 5 */ { INT_MAX, INT_MAX, 0, builtIn, 0, 0 },
        /* 6 */ { -INT_MAX, -INT_MAX, 0, builtIn, 0, 0 },
        /* 7 */ { INT_MIN, INT_MIN, 0, builtIn, 0, 0 },
        /* 8 */ { 0, 7, 0, 0, 7, 0 },
        /* 9 */ { -43, 0, 900, -43, 0, 900 },
        /* 10 */ { -43, 0, -900, -43, 0, -900 },
        /* 11 */ { -43, 0, 3599, -43, 0, 3599 },
        /* 12 */ { -43, 0, 4500, -43, 0, 900 },
        /* 13 */ { -43, 0, -3600, -43, 0, 0 },
        /* 14 */ { -43, 0, INT_MIN, -43, 0, -848 },   // -2147483648 = -596523 * 3600 - 848
        /* 15 */ { -43, 0, INT_MAX, -43, 0, 847 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        LOGFONTW font = {};
        font.lfHeight = rows[i].height;
        font.lfWidth = rows[i].width;
        font.lfEscapement = rows[i].angle;
        font.lfOrientation = rows[i].angle;
        font.lfItalic = TRUE;
        lstrcpynW(font.lfFaceName, L"IPAGothic", LF_FACESIZE);
        LOGFONTW sane = SaneDisplayFont(font, builtIn, screen);
        EXPECT_EQ(rows[i].expectedHeight, sane.lfHeight) << "row " << i;
        EXPECT_EQ(rows[i].expectedWidth, sane.lfWidth) << "row " << i;
        EXPECT_EQ(rows[i].expectedAngle, sane.lfEscapement) << "row " << i;
        EXPECT_EQ(rows[i].expectedAngle, sane.lfOrientation) << "row " << i;
        EXPECT_TRUE(sane.lfItalic && !wcscmp(L"IPAGothic", sane.lfFaceName)) << "row " << i;
    }
}

// Hand-edited values no screen could show: a size at the ends of its range,
// an angle far outside a turn, a colour with a high byte, a margin taller
// than the screen. Each shows text, and costs what the built-in font costs.
TEST(ScreenSaverProc, AFontNoScreenCouldShowShowsTextAndKeepsMemoryFlat)
{
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\x81\xa1 line of text " + std::to_string(i) + "\n";
    WriteBytes(folder / "a.txt", text);
    TestWindow window(320, 200);
    const int screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    struct Row {
        LONG height, width;   // 0: as loaded
        LONG escapement;      // also the orientation
        COLORREF colour;      // 0: as loaded
        int margin;           // 0: as loaded
        int moreSteps;        // steps a line may take to rise into view: a pitch taller than the screen
    } rows[] = {
        /* 0 */ { 0, 0, 0, 0, 0, 0 },
        /* 1 */ { INT_MAX, 0, 0, 0, 0, 0 },
        /* 2 */ { -INT_MAX, 0, 0, 0, 0, 0 },
        /* 3 */ { 0, INT_MAX, 0, 0, 0, 0 },
        /* 4 */ { 0, -INT_MAX, 0, 0, 0, 0 },
        /* 5 */ { INT_MIN, INT_MIN, 0, 0, 0, 0 },
        /* 6 */ { 0, 0, INT_MIN, 0, 0, 0 },
        /* 7 */ { 0, 0, INT_MAX, 0, 0, 0 },
        /* 8 */ { 0, 0, 0, 0x0100FF00, 0, 0 },   // PALETTEINDEX form
        /* 9 */ { 0, 0, 0, 0xFF00FF00, 0, 0 },
        /* 10 */ { 0, 0, 0, 0, INT_MAX, 2 * (screenHeight + 250) },
    };
    size_t growthWithDefault = 0;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &row = rows[i];
        InitSaver(GetSaverState(), window.Handle());
        SaverState *state = GetSaverState();
        if (row.height)
            state->logFont.lfHeight = row.height;
        state->logFont.lfWidth = row.width;
        state->logFont.lfEscapement = state->logFont.lfOrientation = row.escapement;
        if (row.colour)
            state->chooseFont.rgbColors = row.colour;
        if (row.margin)
            state->verticalMargin = row.margin;
        SizeLineRing(GetSaverState());
        OpenLibrary({ folder / "a.txt" });
        for (int step = 0; step < 100; ++step)
            ScrollStep(GetSaverState());
        const size_t before = HeapBytesInUse();
        for (int step = 0; step < 1000; ++step)
            ScrollStep(GetSaverState());
        const size_t after = HeapBytesInUse();
        const size_t growth = after > before ? after - before : 0;
        if (i == 0)
            growthWithDefault = growth;
        EXPECT_LT(growth, growthWithDefault + 65536) << "row " << i;
        EXPECT_LE(state->textHeight, 200) << "row " << i;

        auto lit = [&]() {
            HDC windowDC = GetDC(window.Handle());
            std::vector<DWORD> shown = Snapshot(windowDC, 320, 200);
            ReleaseDC(window.Handle(), windowDC);
            return std::count(shown.begin(), shown.end(), 0u) != (long)shown.size();
        };
        for (int step = 0; step < row.moreSteps && !lit(); ++step)
            ScrollStep(GetSaverState());
        EXPECT_TRUE(lit()) << "row " << i << ": no text";
        // What is drawn is made sane; the record keeps what the file held.
        EXPECT_EQ(row.escapement, state->logFont.lfEscapement) << "row " << i;
        if (row.colour)
            EXPECT_EQ(row.colour, state->chooseFont.rgbColors) << "row " << i;
        if (row.margin) {
            EXPECT_EQ(row.margin, state->verticalMargin) << "row " << i;
            EXPECT_EQ(state->textHeight + screenHeight, LinePitch(GetSaverState())) << "row " << i;
        }
        FreeSaver(GetSaverState());
    }
}

#ifdef TAVRELLE_BIG_TREE_UNIX_PATH
// The tree is made by ctest's library_big fixture (tests/CMakeLists.txt),
// repeated until its walk takes seconds here; kind 0 finds a file in every
// folder, so a walk stopped midway holds paths to give back.
TEST(ScreenSaverProc, AWindowClosedDuringTheWalkStopsItAndGivesBackAllItMade)
{
    DWORD walk = 0;
    const std::string tree = FolderWalkedInAtLeast(UnixToDosPath(TAVRELLE_BIG_TREE_UNIX_PATH), 3000, &walk);
    ASSERT_FALSE(tree.empty()) << "the tree is made by ctest's library_big fixture";
    const std::string settings = SettingsPath();
    WriteBytes(settings, "[SYSTEM]\r\nTEXT_FOLDER=" + tree +
                             "\r\nTEXT_SEARCH_LOWER_FOLDER=1\r\nDISPLAY_FILE_KIND=0\r\n"
                             "MAX_SEARCH_FILE_NUM=100000\r\n");

    // The first round pays for what the C library, GDI and the thread's first
    // start keep. The platform also loads, at a time of its own and once, a few
    // objects it keeps for the process (Wine: the icons it gives a window
    // without one); a leak on this path leaves at least one object every round.
    int objects = 0;
    size_t bytes = 0;
    const int rounds = 13;
    for (int round = 0; round < rounds; ++round) {
        if (round == 1) {
            objects = (int)GdiObjectCount();
            bytes = HeapBytesInUse();
        }
        TestWindow *window = new TestWindow(320, 200, QuietTimerProc);
        SaverState *state = GetSaverState();
        ASSERT_TRUE(state->libraryScan != NULL) << "round " << round;
        PumpFor(100);
        ASSERT_FALSE(LibraryScanDone(state->libraryScan)) << "round " << round;
        EXPECT_EQ(0, state->fileCount) << "round " << round << ": the library waits for the walk";
        DWORD start = GetTickCount();
        delete window;
        // A stop that waited for the walk to end would take it all.
        EXPECT_LT(GetTickCount() - start, walk / 4) << "round " << round << ": the walk must stop at once";
        EXPECT_TRUE(state->libraryScan == NULL) << "round " << round;
        PumpFor(20);
    }
    DeleteFileA(settings.c_str());
    EXPECT_LT((int)GdiObjectCount() - objects, rounds - 1) << objects << " GDI objects after the first round";
    const size_t after = HeapBytesInUse();
    const size_t drift = after > bytes ? after - bytes : bytes - after;
    EXPECT_LT(drift, (size_t)4096) << bytes << " bytes after the first round, " << after << " at the end";
}
#endif
