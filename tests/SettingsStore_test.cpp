// The settings store on the real profile functions: files in temporary
// folders, the home rule through the path's seams, saves that fail at each of
// their steps, and one save into the real per-user folder of this Wine prefix.
#include "settings/SettingsStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <utility>

namespace {

// "ＭＳ ゴシック" in CP932.
const char DEFAULT_FACE_BYTES[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
// Six characters of two bytes and one space of one byte make the 13 bytes above, but only 7 wide
// characters. The count serves as the index where the terminator of lfFaceName is expected.
const size_t DEFAULT_FACE_CHARACTERS = 7;

// A face name as the settings file stores it: code page 932 on every system.
std::string Cp932(const WCHAR *text)
{
    // A face has at most 31 characters and a terminator, and code page 932 needs at most two bytes
    // for each, so 128 bytes are enough. Characters the code page lacks are replaced in the
    // conversion, so faces in other scripts have to be compared as wide strings instead.
    char bytes[4 * LF_FACESIZE] = "";
    WideCharToMultiByte(932, 0, text, -1, bytes, sizeof bytes, NULL, NULL);
    return bytes;
}

// The height is worked out from the display because the expected number depends on its resolution:
// at 96 pixels per inch, 32 * 96 / 72 is 42.67, which MulDiv rounds to 43, giving -43. A negative
// lfHeight asks for that character height, without the internal leading.
int ThirtyTwoPointHeight(HWND window)
{
    HDC dc = GetDC(window);
    int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return -MulDiv(32, pixelsPerInch, 72);
}

// A canWrite seam that refuses whatever path it is asked about, so the folder beside the module is
// ruled out without changing any real permission.
BOOL NeverWritable(const WCHAR *)
{
    return FALSE;
}

// True for a folder as well as for a file, since both have attributes.
bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A screen saver at <temp>\saver\Tavrelle.scr, the user's application data at
// <temp>\appdata, and a record as InitSaver hands it to LoadSettings.
class Settings : public ::testing::Test {
protected:
    // One window for the suite: making one costs Wine far more than a test.
    static void SetUpTestSuite() { window = new TestWindow(320, 200); }
    static void TearDownTestSuite()
    {
        delete window;
        window = NULL;
    }

    // The folders come first because the tests write straight into them. Installing empty seams is
    // how the previous ones are obtained for the destructor; UseHome then puts in this test's
    // paths. The record is cleared last, because it is one global that the test before may have
    // filled.
    Settings()
    {
        MakeFolder(saverFolder());
        MakeFolder(appData());
        module = saverFolder() + "\\Tavrelle.scr";
        appDataPath = appData();
        previousPathSeams = SetSettingsPathSeams({ NULL, NULL, NULL });
        UseHome(module.c_str(), appDataPath.c_str(), NULL);
        Fresh();
    }
    // Runs before the members are destroyed, so the seams stop pointing at homeModule and
    // homeAppData while those strings still exist.
    ~Settings() override { SetSettingsPathSeams(previousPathSeams); }

    std::string saverFolder() const { return temp / "saver"; }
    std::string appData() const { return temp / "appdata"; }
    std::string beside() const { return temp / "saver\\Tavrelle.ini"; }
    // The constructor makes appdata but not the Tavrelle folder inside it. A test that wants a
    // file here makes that folder first; otherwise the save has to create it.
    std::string perUser() const { return temp / "appdata\\Tavrelle\\Tavrelle.ini"; }

    // The strings are held by the fixture until the test ends.
    void UseHome(const char *modulePath, const char *appDataFolder, BOOL (*canWrite)(const WCHAR *))
    {
        homeModule = Widen(modulePath);
        homeAppData = appDataFolder ? Widen(appDataFolder) : std::wstring();
        // The seams get bare pointers, which is why the wide copies are members and not locals. A
        // null application data folder is passed on as null, not as an empty string, so that the
        // user's real folder is used.
        SetSettingsPathSeams({ homeModule.c_str(), appDataFolder ? homeAppData.c_str() : NULL, canWrite });
    }

    // Everything is zeroed except the window, which the font height is computed from. A value seen
    // after a load therefore came from the file or the defaults, not from an earlier step of the
    // test.
    SaverState &Fresh()
    {
        SaverState *state = GetSaverState();
        memset(state, 0, sizeof *state);
        state->window = window->Handle();
        return *state;
    }

    // Each call returns a reference to the same global record and overwrites it. References kept
    // from an earlier Load change along with it, so a test that needs the old values must copy the
    // struct first.
    SaverState &Load()
    {
        Fresh();
        LoadSettings(GetSaverState());
        return *GetSaverState();
    }

    // Turns the answer into something comparable: the path, "(none)" when there is no file to
    // read, or "(not emptied)" when the call failed but left the filler in the buffer.
    static std::string ToRead()
    {
        WCHAR path[SETTINGS_PATH_SIZE];
        wmemset(path, 0x0c, SETTINGS_PATH_SIZE);
        if (!SettingsFileToRead(path, SETTINGS_PATH_SIZE))
            return path[0] ? "(not emptied)" : "(none)";
        return Narrow(path);
    }

    // The null default also exercises a caller that does not care which place was chosen.
    static std::string ToSave(BOOL *isPerUser = NULL)
    {
        WCHAR path[SETTINGS_PATH_SIZE];
        wmemset(path, 0x0c, SETTINGS_PATH_SIZE);
        if (!SettingsFileToSave(path, SETTINGS_PATH_SIZE, isPerUser))
            return "(none)";
        return Narrow(path);
    }

    static TestWindow *window;
    // The test framework builds a new fixture for each test, so every test starts with its own
    // empty folders, while the window is shared by the whole suite.
    TempFolder temp;
    std::string module, appDataPath;
    std::wstring homeModule, homeAppData;
    SettingsPathSeams previousPathSeams;
};

TestWindow *Settings::window = NULL;

// Used both after a load and after ApplyDefaultFont; the trace of where tells which of the two a
// failure belongs to. The margin and the colour are checked here too because they fall back
// together with the font.
void ExpectBuiltInFont(const SaverState &state, const char *where)
{
    SCOPED_TRACE(where);
    const LOGFONTW &font = state.logFont;
    EXPECT_EQ(ThirtyTwoPointHeight(state.window), font.lfHeight);
    EXPECT_EQ(0, font.lfWidth);
    EXPECT_EQ(0, font.lfEscapement);
    EXPECT_EQ(0, font.lfOrientation);
    EXPECT_EQ(400, font.lfWeight);
    EXPECT_EQ(1, font.lfItalic);
    EXPECT_EQ(0, font.lfUnderline);
    EXPECT_EQ(0, font.lfStrikeOut);
    EXPECT_EQ(128, font.lfCharSet);
    EXPECT_EQ(3, font.lfOutPrecision);
    EXPECT_EQ(2, font.lfClipPrecision);
    EXPECT_EQ(1, font.lfQuality);
    EXPECT_EQ(49, font.lfPitchAndFamily);
    EXPECT_EQ(std::string(DEFAULT_FACE_BYTES), Cp932(font.lfFaceName));
    EXPECT_EQ(8, state.verticalMargin);
    EXPECT_EQ(65280u, state.chooseFont.rgbColors);
}

// The block points back into the record it is part of: lpLogFont must be the address of this
// record's own logFont. A plain copy of a SaverState would fail here, since its pointer would
// still lead to the record it was copied from.
void ExpectChooseFontBlock(const SaverState &state)
{
    EXPECT_EQ(sizeof(CHOOSEFONTW), state.chooseFont.lStructSize);
    EXPECT_EQ(state.window, state.chooseFont.hwndOwner);
    EXPECT_EQ(&state.logFont, state.chooseFont.lpLogFont);
    EXPECT_EQ(321u, state.chooseFont.Flags);
    EXPECT_EQ(8192, state.chooseFont.nFontType);
}

} // namespace

// The last dot after the last separator starts the extension, which ".ini" replaces; without such
// a dot ".ini" is appended. Thus "my.saver.scr" loses only ".scr", and in "D:\x.y\demo" the dot
// belongs to the folder and stays. A forward slash counts as a separator too, as row 5 shows.
TEST(SettingsPath, ModulePathToIniPath)
{
    struct Row {
        const WCHAR *module;
        const WCHAR *ini;
    } rows[] = {
        /* 0 */ { L"D:\\x\\my.saver.scr", L"D:\\x\\my.saver.ini" },
        /* 1 */ { L"C:\\Savers\\demo.scr", L"C:\\Savers\\demo.ini" },
        /* 2 */ { L"D:\\x\\demo", L"D:\\x\\demo.ini" },
        /* 3 */ { L"D:\\x.y\\demo", L"D:\\x.y\\demo.ini" },
        /* 4 */ { L"C:\\PROGRA~1\\TAVREL~1.SCR", L"C:\\PROGRA~1\\TAVREL~1.ini" },
        /* 5 */ { L"D:/x.y/demo.scr", L"D:/x.y/demo.ini" },
        // Names in any script, code page 932's and others.
        /* 6 */ { L"C:\\x\\my.表", L"C:\\x\\my.ini" },
        /* 7 */ { L"C:\\表\\demo.scr", L"C:\\表\\demo.ini" },
        /* 8 */ { L"demo.scr", L"demo.ini" },
        /* 9 */ { L"C:\\한국어\\화면.보호기", L"C:\\한국어\\화면.ini" },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        WCHAR ini[SETTINGS_PATH_SIZE];
        wmemset(ini, 0x0c, SETTINGS_PATH_SIZE);
        EXPECT_TRUE(IniPathForModule(rows[i].module, ini, SETTINGS_PATH_SIZE)) << "row " << i;
        EXPECT_EQ(std::wstring(rows[i].ini), std::wstring(ini)) << "row " << i;
    }

    // The result must fit its buffer, ".ini" and terminator included.
    WCHAR small[12];
    wmemset(small, 0x0c, 12);
    // "C:\a\b.ini" is 10 characters, 11 with its terminator, and fits in 12. "C:\ab\cd" has 8
    // characters and no extension to drop, so it would need 8 + 4 + 1 = 13 and is refused. A
    // refusal has to leave an empty string, not a shortened path that might name some other file.
    EXPECT_TRUE(IniPathForModule(L"C:\\a\\b.scr", small, 12));
    EXPECT_EQ(std::wstring(L"C:\\a\\b.ini"), std::wstring(small));
    EXPECT_FALSE(IniPathForModule(L"C:\\ab\\cd", small, 12));
    EXPECT_EQ(std::wstring(), std::wstring(small));
    // 3 + 260 characters come before ".ini" is added, so the path must be refused even with a
    // buffer of the usual size.
    std::wstring longModule = L"C:\\" + std::wstring(MAX_PATH, L'a');
    WCHAR ini[SETTINGS_PATH_SIZE];
    EXPECT_FALSE(IniPathForModule(longModule.c_str(), ini, SETTINGS_PATH_SIZE));
    EXPECT_EQ(std::wstring(), std::wstring(ini));

    struct PerUserRow {
        // Only the file name is taken from the module; its folder is dropped and Tavrelle put in
        // between. Row 1 ends the application data folder with a backslash and must not get a
        // second one.
        const WCHAR *appData, *module, *ini;
    } perUserRows[] = {
        /* 0 */ { L"C:\\AppData", L"D:\\x\\my.saver.scr", L"C:\\AppData\\Tavrelle\\my.saver.ini" },
        /* 1 */ { L"C:\\AppData\\", L"D:\\x\\demo", L"C:\\AppData\\Tavrelle\\demo.ini" },
        /* 2 */ { L"C:\\AppData", L"D:\\x.y\\表.scr", L"C:\\AppData\\Tavrelle\\表.ini" },
        /* 3 */ { L"C:\\Users\\Zoë\\AppData", L"D:\\x\\demo.scr", L"C:\\Users\\Zoë\\AppData\\Tavrelle\\demo.ini" },
    };
    for (size_t i = 0; i < sizeof perUserRows / sizeof perUserRows[0]; ++i) {
        wmemset(ini, 0x0c, SETTINGS_PATH_SIZE);
        EXPECT_TRUE(PerUserIniPath(perUserRows[i].appData, perUserRows[i].module, ini, SETTINGS_PATH_SIZE)) << "row " << i;
        EXPECT_EQ(std::wstring(perUserRows[i].ini), std::wstring(ini)) << "row " << i;
    }
    // Here the long path serves as the application data folder, so the limit is checked for the
    // joined path as well.
    EXPECT_FALSE(PerUserIniPath(longModule.c_str(), L"D:\\x\\demo.scr", ini, SETTINGS_PATH_SIZE));
    EXPECT_EQ(std::wstring(), std::wstring(ini));
}

// Checks the choice of file with no seam in place. It runs without the fixture because the fixture
// would redirect both folders.
TEST(SettingsPath, RealModuleIsThisProgram)
{
    SetSettingsPathSeams({ NULL, NULL, NULL });   // the real module and folders
    WCHAR module[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(NULL, module, MAX_PATH), 0u);
    WCHAR expected[SETTINGS_PATH_SIZE];
    ASSERT_TRUE(IniPathForModule(module, expected, SETTINGS_PATH_SIZE));
    WCHAR appData[MAX_PATH];
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(NULL, CSIDL_APPDATA, NULL, SHGFP_TYPE_CURRENT, appData)));
    WCHAR personal[SETTINGS_PATH_SIZE];
    ASSERT_TRUE(PerUserIniPath(appData, module, personal, SETTINGS_PATH_SIZE));
    // A file here would be preferred over the one beside the program and break the checks below,
    // so its absence is required first. The message names the path, which then has to be cleared
    // by hand.
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(personal)) << Narrow(personal);

    // The build folder can be written, so a save goes beside the program;
    // with no file there yet a load reads none.
    WCHAR path[SETTINGS_PATH_SIZE];
    // Starts as TRUE so that a call which never stores the flag fails the check for FALSE.
    BOOL isPerUser = TRUE;
    ASSERT_TRUE(SettingsFileToSave(path, SETTINGS_PATH_SIZE, &isPerUser));
    EXPECT_EQ(std::wstring(expected), std::wstring(path));
    EXPECT_FALSE(isPerUser);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path)) << "a trial of the folder left a file behind";
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((std::wstring(path) + L".tmp").c_str()))
        << "a trial of the folder left a file behind";
    EXPECT_FALSE(SettingsFileToRead(path, SETTINGS_PATH_SIZE));
    EXPECT_EQ(std::wstring(), std::wstring(path));
}

// The refusals a normal user meets in a system folder, which the tests, run
// with every right, cannot meet: the file or folder named here cannot be written.
std::string refusedPath;
BOOL RefusesOnePath(const WCHAR *path)
{
    // Every path other than refusedPath goes to the real check, so the rest of the rule still runs
    // against the disk. While refusedPath is empty nothing is refused, because no path to be tried
    // equals it.
    return refusedPath != Narrow(path) && CanWriteOrCreate(path);
}

TEST_F(Settings, HomeRuleReadsWhereverTheFileIsAndSavesWhereItCan)
{
    enum Beside { NoFile, WritableFile, ReadOnlyFile, FileInLockedFolder, NoFileInLockedFolder, NoFolder,
                  ReadOnlyForEveryone };
    // The order matters: these values index paths and tabLengths further down, with None as 0,
    // BesideFile as 1 and PerUserFile as 2.
    enum Place { None, BesideFile, PerUserFile };
    struct Row {
        bool perUserFile;
        Beside beside;
        Place reads, saves;
    } rows[] = {
        /* 0 */ { false, NoFile, None, BesideFile },
        /* 1 */ { false, WritableFile, BesideFile, BesideFile },
        // An administrator's prepared file that the user cannot change.
        /* 2 */ { false, ReadOnlyFile, BesideFile, PerUserFile },
        /* 3 */ { false, FileInLockedFolder, BesideFile, PerUserFile },
        /* 4 */ { false, NoFileInLockedFolder, None, PerUserFile },
        /* 5 */ { false, NoFolder, None, PerUserFile },
        // Once the user has a file of their own it is read and saved, whatever
        // lies beside the module.
        /* 6 */ { true, NoFile, PerUserFile, PerUserFile },
        /* 7 */ { true, WritableFile, PerUserFile, PerUserFile },
        /* 8 */ { true, ReadOnlyFile, PerUserFile, PerUserFile },
        /* 9 */ { true, NoFolder, PerUserFile, PerUserFile },
        // The read-only attribute alone keeps the file, even from a user who
        // could write it (an administrator; the tests themselves).
        /* 10 */ { false, ReadOnlyForEveryone, BesideFile, PerUserFile },
    };
    // The two files differ in TAB_LEN, 8 here and 6 for the user, and the default is 4, so the
    // loaded tab length alone tells which file was read. The extra keys do the same for the lines
    // that a save carries over.
    const std::string besideBytes = "; prepared by the administrator\r\n[SYSTEM]\r\nTAB_LEN=8\r\nPREPARED_KEY=1\r\n";
    const std::string perUserBytes = "[SYSTEM]\r\nTAB_LEN=6\r\nUSER_KEY=1\r\n";
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &r = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        // Each row gets a tree of its own, separate from the fixture's, so that ListTree compares
        // nothing but what the row put there.
        TempFolder row;
        std::string saverAt = row / (r.beside == NoFolder ? "missing" : "saver");
        std::string rowModule = saverAt + "\\Tavrelle.scr";
        std::string rowBeside = saverAt + "\\Tavrelle.ini";
        std::string rowAppData = row / "appdata";
        std::string rowPerUser = rowAppData + "\\Tavrelle\\Tavrelle.ini";
        MakeFolder(rowAppData);
        if (r.beside != NoFolder)
            MakeFolder(saverAt);
        bool besideFile = r.beside == WritableFile || r.beside == ReadOnlyFile || r.beside == FileInLockedFolder ||
                          r.beside == ReadOnlyForEveryone;
        if (besideFile)
            WriteBytes(rowBeside, besideBytes);
        // Set after the bytes are written, because a file with this attribute can no longer be
        // opened for writing.
        if (r.beside == ReadOnlyFile || r.beside == ReadOnlyForEveryone)
            SetFileAttributesA(rowBeside.c_str(), FILE_ATTRIBUTE_READONLY);
        if (r.perUserFile) {
            MakeFolder(rowAppData + "\\Tavrelle");
            WriteBytes(rowPerUser, perUserBytes);
        }
        // ReadOnlyForEveryone is left out on purpose: the seam would let that file be written, so
        // the attribute alone has to send the save elsewhere.
        bool refused = r.beside == ReadOnlyFile || r.beside == FileInLockedFolder || r.beside == NoFileInLockedFolder;
        refusedPath = refused ? rowBeside : "";
        UseHome(rowModule.c_str(), rowAppData.c_str(), RefusesOnePath);

        // A load writes nothing, in either folder.
        std::string before = ListTree(row.Path());
        const std::string paths[] = { "(none)", rowBeside, rowPerUser };
        EXPECT_EQ(paths[r.reads], ToRead());
        SaverState &state = Load();
        EXPECT_EQ(before, ListTree(row.Path())) << "the load wrote";
        const int tabLengths[] = { 4, 8, 6 };
        EXPECT_EQ(tabLengths[r.reads], state.tabLength);

        // Starts as the opposite of what is expected, so a flag that is never stored cannot pass.
        BOOL isPerUser = r.saves != PerUserFile;
        EXPECT_EQ(paths[r.saves], ToSave(&isPerUser));
        EXPECT_EQ(r.saves == PerUserFile, isPerUser != FALSE);
        EXPECT_EQ(before, ListTree(row.Path())) << "the choice wrote";

        // The dialog's values, which started from what was read.
        state.scrollSpeed = 10;
        // The file read and the file written may differ. In row 2 the beside file gives TAB_LEN=8
        // but refuses writes, so the user's new file must hold SCROLL_SPEED=10, TAB_LEN=8 and the
        // administrator's comment and PREPARED_KEY, while the beside file keeps its bytes.
        ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
        std::string saved = ReadBytes(paths[r.saves]);
        EXPECT_NE(std::string::npos, saved.find("\r\nSCROLL_SPEED=10\r\n")) << saved;
        EXPECT_NE(std::string::npos, saved.find("\r\nTAB_LEN=" + std::to_string(tabLengths[r.reads]) + "\r\n")) << saved;
        // Lines the program does not write come along from the file read.
        EXPECT_EQ(r.reads == BesideFile, saved.find("; prepared by the administrator\r\n") == 0) << saved;
        EXPECT_EQ(r.reads == BesideFile, saved.find("\r\nPREPARED_KEY=1\r\n") != std::string::npos) << saved;
        EXPECT_EQ(r.reads == PerUserFile, saved.find("\r\nUSER_KEY=1\r\n") != std::string::npos) << saved;
        // A file started from a read-only one must not inherit the attribute, or the user's next
        // save would be refused. A missing file fails here too, because INVALID_FILE_ATTRIBUTES
        // has every bit set.
        EXPECT_FALSE(GetFileAttributesA(paths[r.saves].c_str()) & FILE_ATTRIBUTE_READONLY);
        // The other place is as it was, and no temporary file is left.
        if (r.saves == PerUserFile && besideFile)
            EXPECT_EQ(besideBytes, ReadBytes(rowBeside));
        if (r.saves == BesideFile)
            EXPECT_FALSE(Exists(rowPerUser));
        EXPECT_EQ(std::string::npos, ListTree(row.Path()).find(".tmp")) << ListTree(row.Path());

        // From now on the saved file is the one read.
        EXPECT_EQ(paths[r.saves], ToRead());
        EXPECT_EQ(10, Load().scrollSpeed);
        // Clears the attribute again so that the row's folder can be deleted. For rows without a
        // file beside the module the call simply fails.
        SetFileAttributesA(rowBeside.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    refusedPath.clear();
}

// Keys that fail from the nth write on; the writes before it are real.
int writesBeforeFailure;

// The nth write is made while another program holds the file without
// sharing, so the profile function itself fails; every other write succeeds.
BOOL WINAPI LockedForOneKeyWriter(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path)
{
    // Only the write that finds the counter at 0 is disturbed. With 20 the first twenty go
    // through, the next is made against a held file, and the counter then goes negative, so all
    // later writes succeed. The save must therefore remember a single failure among successes.
    if (writesBeforeFailure-- != 0)
        return WritePrivateProfileStringW(section, key, value, path);
    HANDLE held = CreateFileW(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    BOOL written = WritePrivateProfileStringW(section, key, value, path);
    // Closed at once, so the following writes and the clean-up of the temporary file meet no lock.
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    return written;
}
BOOL WINAPI FailingKeyWriter(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path)
{
    // Unlike the writer above, this one keeps failing once the counter has run out. With 0 not
    // even the first key is written; with 16 sixteen real writes precede the first failure.
    if (writesBeforeFailure-- <= 0)
        return FALSE;
    return WritePrivateProfileStringW(section, key, value, path);
}

// Each row obstructs a different step of a save. Whichever step fails, SaveSettings has to report
// it, the user's file must keep its exact bytes, and the folder must look as it did before.
TEST_F(Settings, SaveFailingAtAnyStepLeavesTheOldFileAndNoTemporaryFile)
{
    enum Step { TemporaryFileRefused, FirstWriteFails, WriteFailsPartWay, ReplaceRefused, WriteRefusedPartWay };
    const Step rows[] = { /* 0 */ TemporaryFileRefused, /* 1 */ FirstWriteFails,
                          /* 2 */ WriteFailsPartWay, /* 3 */ ReplaceRefused, /* 4 */ WriteRefusedPartWay };
    const std::string old = "; mine\r\n[SYSTEM]\r\nSCROLL_SPEED=150\r\nMY_KEY=1\r\n";
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        // Both places hold a file; the per-user one is the target.
        WriteBytes(beside(), "[SYSTEM]\r\nSCROLL_SPEED=200\r\n");
        MakeFolder(appData() + "\\Tavrelle");
        WriteBytes(perUser(), old);
        UseHome(module.c_str(), appDataPath.c_str(), NULL);
        // The record now differs from the file, 10 against 150, so a save that got through in
        // spite of the obstruction would be seen in the bytes and in the next load.
        Load().scrollSpeed = 10;

        HANDLE held = INVALID_HANDLE_VALUE;
        // Rows that leave writeKey null make the save fail through the file system instead, by a
        // folder in the way or an open handle.
        SettingsStoreSeams store = { NULL };
        switch (rows[i]) {
        case TemporaryFileRefused:
            MakeFolder(perUser() + ".tmp");   // a folder where the new file would go
            break;
        case FirstWriteFails:
            writesBeforeFailure = 0;
            store.writeKey = FailingKeyWriter;
            break;
        case WriteFailsPartWay:
            writesBeforeFailure = 16;   // the whole SYSTEM section and LF_FACENAME
            store.writeKey = FailingKeyWriter;
            break;
        case WriteRefusedPartWay:
            writesBeforeFailure = 20;   // a key of the FONT section
            store.writeKey = LockedForOneKeyWriter;
            break;
        case ReplaceRefused:
            // Another program reads the file and does not let it be replaced.
            held = CreateFileA(perUser().c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
            ASSERT_NE(INVALID_HANDLE_VALUE, held);
            break;
        }
        // Taken after the row's obstruction is in place, so the folder named ".tmp" of row 0
        // belongs to both listings and is not mistaken for a leftover.
        std::string before = ListTree(temp.Path());
        SettingsStoreSeams previousStore = SetSettingsStoreSeams(store);
        EXPECT_FALSE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
        // Put back before any check, because the seams are global and would otherwise reach the
        // following rows and tests.
        SetSettingsStoreSeams(previousStore);
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        EXPECT_EQ(old, ReadBytes(perUser()));
        EXPECT_EQ(before, ListTree(temp.Path())) << "something was left behind";
        EXPECT_EQ(150, Load().scrollSpeed);

        // The order counts, since a folder can be removed only when it is empty: first the
        // obstructing folder of row 0, then the file, then Tavrelle itself. In the other rows the
        // first call finds nothing and just fails.
        RemoveDirectoryA((perUser() + ".tmp").c_str());
        DeleteFileA(perUser().c_str());
        RemoveDirectoryA((appData() + "\\Tavrelle").c_str());
    }
}

TEST_F(Settings, AFileThatCannotBeReadIsNotTakenForAMissingOne)
{
    const std::string mine = "[SYSTEM]\r\nSCROLL_SPEED=150\r\nMY_KEY=1\r\n";
    WriteBytes(beside(), mine);
    // Another program holds the file without sharing for as long as it likes.
    HANDLE held = CreateFileA(beside().c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    SaverState &state = Load();
    // The flag is what lets the save tell these defaults from those of a first start, where there
    // is no file that could be lost.
    EXPECT_TRUE(state.settingsUnreadable);
    EXPECT_EQ(100, state.scrollSpeed) << "the defaults, for the saver to run on";
    state.scrollSpeed = 10;
    // The save is tried while the file is still held, and it must neither write over the file nor
    // leave a temporary one.
    EXPECT_FALSE(SaveSettings(GetSaverState(), SaveOntoCurrentFile)) << "the defaults written over the user's settings";
    CloseHandle(held);
    EXPECT_EQ(mine, ReadBytes(beside()));
    EXPECT_EQ(std::string::npos, ListTree(temp.Path()).find(".tmp")) << ListTree(temp.Path());

    // Loading again after the release clears the flag and brings back the user's 150; state refers
    // to the same record and changes with it.
    const SaverState &again = Load();
    EXPECT_FALSE(again.settingsUnreadable);
    EXPECT_EQ(150, again.scrollSpeed);
    // A missing file is no unreadable one.
    DeleteFileA(beside().c_str());
    EXPECT_FALSE(Load().settingsUnreadable);
}

TEST_F(Settings, AFolderNamedLikeTheFileHoldsNoSettingsAndTheUsersFileTakesThem)
{
    // A folder has attributes just as a file does, so a check for mere existence would take it for
    // the settings.
    MakeFolder(beside());
    EXPECT_EQ("(none)", ToRead());
    SaverState &state = Load();
    EXPECT_FALSE(state.settingsUnreadable);
    EXPECT_EQ(100, state.scrollSpeed);
    BOOL isPerUser = FALSE;
    // A file cannot be written where a folder of that name stands, so the choice falls to the
    // user's place even though the module's folder itself can be written.
    EXPECT_EQ(perUser(), ToSave(&isPerUser));
    EXPECT_TRUE(isPerUser);
    state.scrollSpeed = 10;
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    // The file is a new one with no lines carried over, so it starts with the section and the
    // first keys in the order in which they are written.
    EXPECT_EQ(0u, ReadBytes(perUser()).find("[SYSTEM]\r\nTEXT_FOLDER=\r\nSCROLL_SPEED=10\r\n")) << ReadBytes(perUser());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(beside().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(10, Load().scrollSpeed);
}

TEST_F(Settings, AReadOnlyFileIsNeverReplaced)
{
    MakeFolder(appData() + "\\Tavrelle");
    const std::string mine = "[SYSTEM]\r\nSCROLL_SPEED=150\r\n";
    WriteBytes(perUser(), mine);
    ASSERT_TRUE(SetFileAttributesA(perUser().c_str(), FILE_ATTRIBUTE_READONLY));
    Load().scrollSpeed = 10;
    // The user's own file is already the preferred place, and the save must fail there instead of
    // going to the writable folder beside the module. A second file there would not be read while
    // this one exists.
    EXPECT_FALSE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    SetFileAttributesA(perUser().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(mine, ReadBytes(perUser()));
    EXPECT_EQ(std::string::npos, ListTree(temp.Path()).find(".tmp")) << ListTree(temp.Path());
}

TEST_F(Settings, AFileStaysUtf16OnlyWhileItHoldsWhatCodePage932CannotSpell)
{
    // A line the program does not write, in Korean, keeps the file UTF-16.
    // (Kept out of the assertions, whose text the compiler spells in code page 932.)
    const std::string start = Utf16Bytes(L"; 한국어 메모\r\n[SYSTEM]\r\n");
    WriteBytes(beside(), start + Utf16Bytes(L"SCROLL_SPEED=150\r\n").substr(2));
    SaverState &state = Load();
    EXPECT_EQ(150, state.scrollSpeed);
    state.scrollSpeed = 50;
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    std::string saved = ReadBytes(beside());
    EXPECT_EQ(0u, saved.find(start)) << "the mark, then the text";
    EXPECT_NE(std::string::npos, saved.find(Utf16Bytes(L"\r\nSCROLL_SPEED=50\r\n").substr(2)));
    EXPECT_EQ(50, Load().scrollSpeed);

    // Once all of it is code page 932 text, the file is again what every
    // other settings file is, byte for byte.
    WriteBytes(beside(), Utf16Bytes(L"; メモ\r\n[SYSTEM]\r\nSCROLL_SPEED=150\r\n"));
    Load();
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    // The same text is saved twice, once read from UTF-16 and once from code page 932. Equal bytes
    // show that the encoding read leaves no trace when the narrower one is enough.
    std::string fromUtf16 = ReadBytes(beside());
    WriteBytes(beside(), "; \x83\x81\x83\x82\r\n[SYSTEM]\r\nSCROLL_SPEED=150\r\n");
    Load();
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    EXPECT_EQ(ReadBytes(beside()), fromUtf16);
    // Finding the comment at position 0 also shows that no byte order mark is left in front of it.
    EXPECT_EQ(0u, fromUtf16.find("; \x83\x81\x83\x82\r\n[SYSTEM]\r\n"));
}

// Folders are wide in the record: one that code page 932 cannot spell is
// saved (the file turns UTF-16) and read back character for character.
TEST_F(Settings, FoldersOfAnyScriptRoundTrip)
{
    const WCHAR texts[] = L"C:\\\ud55c\uad6d\uc5b4\\caf\u00e9";   // C:\한국어\café
    // Takes two WCHARs as a surrogate pair, so code that works on single WCHARs must not split or
    // replace either half.
    const WCHAR music[] = L"D:\\\U0001F3B5";                           // a character outside the BMP
    SaverState &state = Load();
    lstrcpynW(state.textFolder, texts, FOLDER_TEXT_SIZE);
    lstrcpynW(state.soundFolder, music, FOLDER_TEXT_SIZE);
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    EXPECT_EQ(0u, ReadBytes(beside()).find("\xFF\xFE")) << "the file is UTF-16";
    // Load zeroes the record before reading, so both folders can have come only from the file.
    const SaverState &loaded = Load();
    EXPECT_STREQ(texts, loaded.textFolder);
    EXPECT_STREQ(music, loaded.soundFolder);
}

TEST_F(Settings, NoFileGivesTheDefaults)
{
    // Every default is spelled out because a save writes most of them into the user's file, where
    // they stay even if the program's defaults change later.
    const SaverState &state = Load();
    EXPECT_STREQ(L"", state.textFolder);
    EXPECT_EQ(100, state.scrollSpeed);
    EXPECT_EQ(2, state.poseSeconds);
    EXPECT_EQ(1, state.displayOrder);
    EXPECT_EQ(7, state.fileKind);
    EXPECT_EQ(200, state.maxSearchFiles);
    EXPECT_EQ(0, state.searchSubfolders);
    EXPECT_EQ(0, state.afterImage);
    EXPECT_EQ(0, state.effect);
    EXPECT_EQ(0, state.soundMedia);
    EXPECT_EQ(0, state.soundOrder);
    EXPECT_EQ(5, state.changeTime);
    EXPECT_STREQ(L"", state.soundFolder);
    EXPECT_EQ(0, state.soundSearchSubfolders);
    EXPECT_EQ(4, state.tabLength);
    // No key in the saved file holds this value. Loading sets it, to 10 even when the file gives
    // another scroll speed, as row 4 of HandEditedFilesLoad shows.
    EXPECT_EQ(10, state.timerInterval);
    ExpectBuiltInFont(state, "load without a file");
    ExpectChooseFontBlock(state);
    EXPECT_FALSE(Exists(beside()));
    EXPECT_FALSE(Exists(perUser()));

    // The staff roll applies the font over settings it must leave alone.
    SaverState &changed = Fresh();
    // Neither 3 nor 50 is a default, so a reset that touched these fields would show. The weight
    // of 700, on the other hand, has to go back to 400.
    changed.tabLength = 3;
    changed.scrollSpeed = 50;
    changed.logFont.lfWeight = 700;
    // Fills the whole array, terminator included, so ApplyDefaultFont has to store its own
    // terminator instead of relying on a zeroed record. The check at index 7 below looks for it.
    memset(changed.logFont.lfFaceName, 'x', sizeof changed.logFont.lfFaceName);
    ApplyDefaultFont(GetSaverState());
    ExpectBuiltInFont(changed, "ApplyDefaultFont");
    ExpectChooseFontBlock(changed);
    EXPECT_EQ(L'\0', changed.logFont.lfFaceName[DEFAULT_FACE_CHARACTERS]);
    EXPECT_EQ(3, changed.tabLength);
    EXPECT_EQ(50, changed.scrollSpeed);
}

namespace {

// Every field of a font, for comparing a whole record in one line.
std::string FontFields(const LOGFONTW &f)
{
    // snprintf cuts the text at 159 bytes. The face comes first and as code page 932 bytes, so
    // faces which that code page cannot spell may look alike here and need a wide comparison.
    char text[160];
    snprintf(text, sizeof text, "%s h%ld w%ld e%ld o%ld W%ld i%d u%d s%d c%d op%d cp%d q%d pf%d", Cp932(f.lfFaceName).c_str(),
             (long)f.lfHeight, (long)f.lfWidth, (long)f.lfEscapement, (long)f.lfOrientation, (long)f.lfWeight,
             f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
             f.lfQuality, f.lfPitchAndFamily);
    return text;
}

} // namespace

TEST_F(Settings, HandEditedFilesLoad)
{
    // A plain function pointer is enough because the lambdas capture nothing. The macros name
    // their parameter s, so each expression in the table has to be written in terms of s.
    typedef std::string (*Field)(const SaverState &);
#define NUMBER(expression) [](const SaverState &s) { return std::to_string(expression); }
#define STRING(expression) [](const SaverState &s) { return std::string(expression); }
#define FACE [](const SaverState &s) { return Cp932(s.logFont.lfFaceName); }
#define WIDE(expression) [](const SaverState &s) { return Narrow(expression); }
#define PAIR(first, second) [](const SaverState &s) { return std::to_string(first) + " " + std::to_string(second); }
    // Longer than the record can hold: a folder is cut to 260 characters, not rejected.
    const std::string folder300(300, 'f');
    // A face is cut to 31 characters, which leaves one of the LF_FACESIZE places for the
    // terminator.
    const std::string face40(40, 'g');
    // With a face given, each missing font key falls back by itself. Italic then defaults to 0,
    // although the built-in font is italic, so a user's own face is not slanted unasked.
    const std::string faceOnly = "[FONT]\r\nLF_FACENAME=Courier New\r\n";
    // Without a face the whole FONT section is ignored, margin and colour included: 20, 255 and 0
    // give way to the built-in 8, 65280 and 1. An empty face, as in emptyFace, counts as none.
    const std::string faceless = "[FONT]\r\nVERTICAL_MARGIN=20\r\nLF_RGBCOLORS=255\r\nLF_ITALIC=0\r\n";
    const std::string emptyFace = "[FONT]\r\nLF_FACENAME=\r\nVERTICAL_MARGIN=20\r\nLF_RGBCOLORS=255\r\n";
    // Numbers are read as leading decimal digits, so "8spaces" gives 8 while "fast" and "0x10"
    // give 0, not the default. Past 32 bits they wrap: 4294967396 - 4294967296 is 100, and
    // 2147483648 becomes -2147483648. Only the tab length is corrected, with 0 and -2 both giving
    // 4; a poor margin or change time is kept.
    struct Row {
        std::string file;
        // Some LOGFONTW fields are single bytes and keep only the low eight bits: 257 gives an
        // italic of 1, and -1 gives a character set of 255. Row 22 compares a difference with 0
        // because the height itself depends on the display.
        Field field;
        std::string expected;
    } rows[] = {
        /* 0 */ { "[SYSTEM]\r\nSCROLL_SPEED=fast\r\n", NUMBER(s.scrollSpeed), "0" },
        /* 1 */ { "[SYSTEM]\r\nTAB_LEN=8spaces\r\n", NUMBER(s.tabLength), "8" },
        /* 2 */ { "[SYSTEM]\r\nTAB_LEN=0\r\n", NUMBER(s.tabLength), "4" },
        /* 3 */ { "[SYSTEM]\r\nTAB_LEN=-2\r\n", NUMBER(s.tabLength), "4" },
        /* 4 */ { "[SYSTEM]\r\nSCROLL_SPEED=75\r\n", PAIR(s.scrollSpeed, s.timerInterval), "75 10" },
        /* 5 */ { "[SYSTEM]\r\nDISPLAY_FILE_KIND=9\r\n", NUMBER(s.fileKind), "9" },
        /* 6 */ { "[SYSTEM]\r\nMAX_SEARCH_FILE_NUM=120abc\r\n", NUMBER(s.maxSearchFiles), "120" },
        /* 7 */ { "[SYSTEM]\r\nPOSE_SECOND=9\r\nCHANGE_TIME=-1\r\n", PAIR(s.poseSeconds, s.changeTime), "9 -1" },
        /* 8 */ { "[SYSTEM]\r\nTEXT_FOLDER=" + folder300 + "\r\n", WIDE(s.textFolder), std::string(260, 'f') },
        /* 9 */ { "[SYSTEM]\r\nSOUND_FOLDER=" + folder300 + "\r\n", WIDE(s.soundFolder), std::string(260, 'f') },
        /* 10 */ { "[SYSTEM]\r\nTEXT_FOLDER=C:\\\x95\x5c\x8e\xa6\r\n", WIDE(s.textFolder), "C:\\\x95\x5c\x8e\xa6" },
        /* 11 */ { "[FONT]\r\nLF_FACENAME=" + face40 + "\r\n", FACE, std::string(31, 'g') },
        /* 12 */ { "[FONT]\r\nLF_FACENAME=Courier New\r\nLF_ITALIC=257\r\n", NUMBER(s.logFont.lfItalic), "1" },
        /* 13 */ { "[FONT]\r\nLF_FACENAME=Courier New\r\nLF_CHARSET=-1\r\nLF_WEIGHT=700\r\n",
                   PAIR(s.logFont.lfCharSet, s.logFont.lfWeight), "255 700" },
        /* 14 */ { "[FONT]\r\nLF_FACENAME=Courier New\r\nLF_HEIGHT=-20\r\nLF_RGBCOLORS=16711680\r\n",
                   PAIR(s.logFont.lfHeight, s.chooseFont.rgbColors), "-20 16711680" },
        /* 15 */ { "[FONT]\r\nLF_FACENAME=Courier New\r\nVERTICAL_MARGIN=-100\r\n", NUMBER(s.verticalMargin), "-100" },
        /* 16 */ { faceless, NUMBER(s.verticalMargin), "8" },
        /* 17 */ { faceless, NUMBER(s.chooseFont.rgbColors), "65280" },
        /* 18 */ { faceless, NUMBER(s.logFont.lfItalic), "1" },
        /* 19 */ { emptyFace, PAIR(s.verticalMargin, s.chooseFont.rgbColors), "8 65280" },
        /* 20 */ { emptyFace, FACE, DEFAULT_FACE_BYTES },
        /* 21 */ { faceOnly, NUMBER(s.logFont.lfItalic), "0" },
        /* 22 */ { faceOnly, NUMBER(s.logFont.lfHeight - ThirtyTwoPointHeight(s.window)), "0" },
        /* 23 */ { faceOnly, NUMBER(s.chooseFont.rgbColors), "65280" },
        /* 24 */ { faceOnly, NUMBER(s.verticalMargin), "8" },
        /* 25 */ { faceOnly, PAIR(s.logFont.lfWeight, s.logFont.lfCharSet), "400 128" },
        /* 26 */ { faceOnly, PAIR(s.logFont.lfOutPrecision, s.logFont.lfClipPrecision), "3 2" },
        /* 27 */ { faceOnly, PAIR(s.logFont.lfQuality, s.logFont.lfPitchAndFamily), "1 49" },
        /* 28 */ { faceOnly, NUMBER(s.chooseFont.Flags), "321" },
        // Section and key names are matched without regard to case.
        /* 29 */ { "[system]\r\nscroll_speed=50\r\n", NUMBER(s.scrollSpeed), "50" },
        // Every font key off its default, each value different, the whole font compared.
        /* 30 */ { "[FONT]\r\nLF_FACENAME=Courier New\r\nLF_CHARSET=0\r\nLF_CLIPPRECISION=4\r\n"
                   "LF_ESCAPEMENT=900\r\nLF_HEIGHT=-21\r\nLF_ITALIC=0\r\nLF_ORIENTATION=450\r\n"
                   "LF_OUTPRECISION=7\r\nLF_PITCHANDFAMILY=18\r\nLF_QUALITY=5\r\nLF_STRIKEOUT=1\r\n"
                   "LF_UNDERLINE=6\r\nLF_WEIGHT=700\r\nLF_WIDTH=11\r\n",
                   [](const SaverState &s) { return FontFields(s.logFont); },
                   "Courier New h-21 w11 e900 o450 W700 i0 u6 s1 c0 op7 cp4 q5 pf18" },
        // Numbers are decimal whatever they start with, and wrap past 32 bits.
        /* 31 */ { "[SYSTEM]\r\nSCROLL_SPEED=0100\r\n", NUMBER(s.scrollSpeed), "100" },
        /* 32 */ { "[SYSTEM]\r\nSCROLL_SPEED=0x10\r\n", NUMBER(s.scrollSpeed), "0" },
        /* 33 */ { "[SYSTEM]\r\nSCROLL_SPEED=4294967396\r\n", NUMBER(s.scrollSpeed), "100" },
        /* 34 */ { "[SYSTEM]\r\nSCROLL_SPEED=2147483648\r\n", NUMBER(s.scrollSpeed), "-2147483648" },
        /* 35 */ { "[SYSTEM]\r\nSCROLL_SPEED=-2147483649\r\n", NUMBER(s.scrollSpeed), "2147483647" },
    };
#undef NUMBER
#undef STRING
#undef FACE
#undef WIDE
#undef PAIR
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        // A fresh name per row: nothing cached for an earlier file can answer.
        std::string name = "Row" + std::to_string(i);
        // The settings file takes its name from the module, so renaming the module is what selects
        // the row's own file.
        std::string rowModule = saverFolder() + "\\" + name + ".scr";
        UseHome(rowModule.c_str(), appDataPath.c_str(), NULL);
        WriteBytes(saverFolder() + "\\" + name + ".ini", rows[i].file);
        const SaverState &state = Load();
        EXPECT_EQ(rows[i].expected, rows[i].field(state)) << "row " << i;
    }
}

TEST_F(Settings, SaveIntoAFreshFile)
{
    SaverState &state = Load();
    // "C:\テキスト": a folder code page 932 can spell is written as its bytes.
    lstrcpynW(state.textFolder, L"C:\\テキスト", FOLDER_TEXT_SIZE);
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));

    std::string height = std::to_string(ThirtyTwoPointHeight(state.window));
    // The comparison is byte for byte, so it fixes the order of the keys as well as their values.
    // A key added to the save has to be added here at its place. POSE_SECOND does not appear,
    // although it is loaded.
    std::string expected =
        "[SYSTEM]\r\n"
        "TEXT_FOLDER=C:\\\x83\x65\x83\x4c\x83\x58\x83\x67\r\n"
        "SCROLL_SPEED=100\r\n"
        "DISPLAY_ORDER=1\r\n"
        "DISPLAY_FILE_KIND=7\r\n"
        "MAX_SEARCH_FILE_NUM=200\r\n"
        "TEXT_SEARCH_LOWER_FOLDER=0\r\n"
        "AFTER_IMAGE=0\r\n"
        "EFFECT=0\r\n"
        "SOUND_MEDIA=0\r\n"
        "SOUND_ORDER=0\r\n"
        "CHANGE_TIME=5\r\n"
        "SOUND_FOLDER=\r\n"
        "SOUND_SEARCH_LOWER_FOLDER=0\r\n"
        "TAB_LEN=4\r\n"
        "[FONT]\r\n"
        "LF_FACENAME=" + std::string(DEFAULT_FACE_BYTES) + "\r\n"
        "LF_CHARSET=128\r\n"
        "LF_CLIPPRECISION=2\r\n"
        "LF_ESCAPEMENT=0\r\n"
        "LF_HEIGHT=" + height + "\r\n"
        "LF_ITALIC=1\r\n"
        "LF_ORIENTATION=0\r\n"
        "LF_OUTPRECISION=3\r\n"
        "LF_PITCHANDFAMILY=49\r\n"
        "LF_QUALITY=1\r\n"
        "LF_STRIKEOUT=0\r\n"
        "LF_UNDERLINE=0\r\n"
        "LF_WEIGHT=400\r\n"
        "LF_WIDTH=0\r\n"
        "LF_RGBCOLORS=65280\r\n"
        "VERTICAL_MARGIN=8\r\n";
    EXPECT_EQ(expected, ReadBytes(beside()));

    // A save that starts empty, as after the dialog's reset, writes the same
    // bytes over a file of other lines.
    WriteBytes(beside(), "; mine\r\n[SYSTEM]\r\nPOSE_SECOND=9\r\nMY_KEY=1\r\n[OTHER]\r\nA=1\r\n");
    // The other mode would carry over the comment, MY_KEY, POSE_SECOND and the OTHER section. Here
    // none of them may survive.
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoEmptyFile));
    EXPECT_EQ(expected, ReadBytes(beside()));
    // The listing gives the name and size of each entry, so one line proves that no temporary file
    // stayed behind.
    EXPECT_EQ("Tavrelle.ini " + std::to_string(expected.size()) + "\n", ListTree(saverFolder()));

    // What was written reads back as the same record.
    SaverState saved = state;
    const SaverState &loaded = Load();
    // Compares the whole struct, including the characters after the face's terminator, so a load
    // must leave nothing random in that tail.
    EXPECT_EQ(0, memcmp(&saved.logFont, &loaded.logFont, sizeof saved.logFont));
    EXPECT_STREQ(saved.textFolder, loaded.textFolder);
    EXPECT_EQ(saved.verticalMargin, loaded.verticalMargin);
    EXPECT_EQ(saved.chooseFont.rgbColors, loaded.chooseFont.rgbColors);

    // And so does a font with every field off its default, each one different.
    LOGFONTW odd = {};
    odd.lfHeight = -21;
    odd.lfWidth = 11;
    odd.lfEscapement = 900;
    odd.lfOrientation = 450;
    odd.lfWeight = 700;
    odd.lfItalic = 0;
    odd.lfUnderline = 6;
    odd.lfStrikeOut = 1;
    odd.lfCharSet = 0;
    odd.lfOutPrecision = 7;
    odd.lfClipPrecision = 4;
    odd.lfQuality = 5;
    odd.lfPitchAndFamily = 18;
    lstrcpynW(odd.lfFaceName, L"Courier New", LF_FACESIZE);
    state.logFont = odd;
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    EXPECT_EQ(FontFields(odd), FontFields(Load().logFont));

    // A face that code page 932 cannot spell comes back as it was.
    lstrcpynW(odd.lfFaceName, L"\xb9d1\xc740 \xace0\xb515 \x00e9", LF_FACESIZE);   // Korean, and e acute
    state.logFont = odd;
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    // Compared as wide strings because Cp932 would replace the Korean and the accented letter on
    // both sides and hide a loss.
    EXPECT_STREQ(odd.lfFaceName, Load().logFont.lfFaceName);
}

TEST_F(Settings, SaveKeepsOtherLinesAndRewritesWhatItRead)
{
    const std::string folder300(300, 'f');
    WriteBytes(beside(),
               "; written by hand\r\n"
               "[SYSTEM]\r\n"
               "POSE_SECOND=9\r\n"
               "TEXT_FOLDER=" + folder300 + "\r\n"
               "; speeds: 10 50 100 150 200\r\n"
               "SCROLL_SPEED=150\r\n"
               "FUTURE_KEY=kept\r\n"
               "[FONT]\r\n"
               "LF_FACENAME=Courier New\r\n"
               "LF_ITALIC=257\r\n"
               "[OTHER]\r\n"
               "A=1\r\n");
    // The second round starts from the output of the first and must pass the same checks, so
    // repeated saves neither duplicate keys nor lose lines.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("save " + std::to_string(round));
        Load();
        ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
        std::string bytes = ReadBytes(beside());
        EXPECT_EQ(0u, bytes.find("; written by hand\r\n[SYSTEM]\r\n"));
        EXPECT_NE(std::string::npos, bytes.find("\r\nPOSE_SECOND=9\r\n"));
        EXPECT_NE(std::string::npos, bytes.find("\r\n; speeds: 10 50 100 150 200\r\n"));
        EXPECT_NE(std::string::npos, bytes.find("\r\nFUTURE_KEY=kept\r\n"));
        EXPECT_NE(std::string::npos, bytes.find("\r\n[OTHER]\r\nA=1\r\n"));
        // The record keeps only 260 of the 300 characters, and the save writes back what the
        // record holds, so the shortened folder replaces the longer one.
        EXPECT_NE(std::string::npos, bytes.find("\r\nTEXT_FOLDER=" + std::string(260, 'f') + "\r\n"));
        EXPECT_NE(std::string::npos, bytes.find("\r\nSCROLL_SPEED=150\r\n"));
        // The 257 in the file was narrowed to 1 when it was loaded, and the save rewrites the line
        // with the value in use.
        EXPECT_NE(std::string::npos, bytes.find("\r\nLF_ITALIC=1\r\n"));
        // New keys join their own section, before [OTHER].
        size_t tabLength = bytes.find("\r\nTAB_LEN=4\r\n");
        size_t font = bytes.find("\r\n[FONT]\r\n");
        size_t margin = bytes.find("\r\nVERTICAL_MARGIN=8\r\n");
        size_t other = bytes.find("\r\n[OTHER]\r\n");
        // A key that is not found gives npos, the largest size_t, which is less than nothing, so
        // the chain of comparisons also fails for a missing key. The last position, [OTHER], was
        // already checked to be present.
        EXPECT_LT(tabLength, font);
        EXPECT_LT(font, margin);
        EXPECT_LT(margin, other);
        EXPECT_EQ(1, GetSaverState()->logFont.lfItalic);
    }
    EXPECT_EQ(9, Load().poseSeconds);

    // A file that never held POSE_SECOND does not get one.
    DeleteFileA(beside().c_str());
    // The record now holds the default pose time. The save must not write it, because the key is
    // only kept where the user has put it.
    Load();
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    EXPECT_EQ(std::string::npos, ReadBytes(beside()).find("POSE_SECOND"));
}

// A file of CR-only lines, or UTF-16 saved without its mark, is the user's
// settings like any other: read whole, and a save keeps every value and line.
TEST_F(Settings, EveryFormOfTheFileLoadsAndASaveLosesNothing)
{
    const std::wstring lines[] = { L"[SYSTEM]", L"TEXT_FOLDER=C:\\テキスト", L"SCROLL_SPEED=150",
                                   L"FUTURE_KEY=kept", L"[FONT]", L"LF_FACENAME=Courier New" };
    // Every line gets the ending, the last one too, so the rows differ in form only and not in
    // content.
    auto joined = [&](const wchar_t *end) {
        std::wstring text;
        for (const std::wstring &line : lines)
            text += line + end;
        return text;
    };
    // Works on its own copy and exchanges the two bytes of each pair, turning little-endian text
    // into big-endian.
    auto swapped = [](std::string bytes) {
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
        return bytes;
    };
    // The forms without a mark are made by dropping the first two bytes of what Utf16Bytes
    // returns, so nothing but the text itself tells how to decode it.
    const struct {
        const char *form;
        std::string bytes;
    } rows[] = {
        /* 0 */ { "CR LF", Narrow(joined(L"\r\n")) },
        /* 1 */ { "CR only", Narrow(joined(L"\r")) },
        /* 2 */ { "UTF-16 LE without a mark", Utf16Bytes(joined(L"\r\n")).substr(2) },
        /* 3 */ { "UTF-16 BE without a mark", swapped(Utf16Bytes(joined(L"\r\n")).substr(2)) },
        /* 4 */ { "UTF-16 LE without a mark, CR only", Utf16Bytes(joined(L"\r")).substr(2) },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i << ": " << rows[i].form);
        WriteBytes(beside(), rows[i].bytes);
        SaverState &state = Load();
        EXPECT_FALSE(state.settingsUnreadable);
        EXPECT_EQ(L"C:\\テキスト", std::wstring(state.textFolder));
        EXPECT_EQ(150, state.scrollSpeed);
        EXPECT_STREQ(L"Courier New", state.logFont.lfFaceName);
        state.scrollSpeed = 50;
        ASSERT_TRUE(SaveSettings(&state, SaveOntoCurrentFile));
        const SaverState &again = Load();
        EXPECT_EQ(L"C:\\テキスト", std::wstring(again.textFolder));
        EXPECT_EQ(50, again.scrollSpeed);
        EXPECT_STREQ(L"Courier New", again.logFont.lfFaceName);
        // The pattern is single-byte text with CR LF around it. UTF-16 would have NULs between the
        // letters, so a match shows that each form, CR only included, is saved as code page 932
        // with ordinary line ends.
        EXPECT_NE(std::string::npos, ReadBytes(beside()).find("\r\nFUTURE_KEY=kept\r\n")) << ReadBytes(beside());
    }
}

TEST_F(Settings, UnwritableFolderSendsTheFileToTheUser)
{
    // The folder beside the module refuses: the save makes the per-user folder.
    UseHome(module.c_str(), appDataPath.c_str(), NeverWritable);
    SaverState &state = Load();
    state.scrollSpeed = 10;
    ASSERT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    EXPECT_FALSE(Exists(beside()));
    ASSERT_TRUE(Exists(perUser()));
    EXPECT_NE(std::string::npos, ReadBytes(perUser()).find("\r\nSCROLL_SPEED=10\r\n"));

    // Once it exists it wins, even when the module's folder takes writes again.
    UseHome(module.c_str(), appDataPath.c_str(), NULL);
    WriteBytes(beside(), "[SYSTEM]\r\nSCROLL_SPEED=200\r\n");
    // The files disagree, 10 for the user and 200 beside the module, so the result shows which one
    // has precedence.
    EXPECT_EQ(10, Load().scrollSpeed);

    // With neither file to fall back on, the defaults.
    DeleteFileA(perUser().c_str());
    DeleteFileA(beside().c_str());
    EXPECT_EQ(100, Load().scrollSpeed);

    // Neither place can be written: the save says so and leaves nothing.
    std::string notAFolder = temp / "appdata-file";
    // An ordinary file takes the place of the application data folder, so no Tavrelle folder can
    // be made under it. Together with a module whose folder is missing, this leaves no place for a
    // save.
    WriteBytes(notAFolder, "x");
    std::string missingModule = temp / "no such folder\\Tavrelle.scr";
    UseHome(missingModule.c_str(), notAFolder.c_str(), NULL);
    Load();
    EXPECT_FALSE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    EXPECT_EQ("x", ReadBytes(notAFolder));
    // A failed save must not create the module's folder in order to have somewhere to write.
    EXPECT_FALSE(Exists(temp / "no such folder"));
}

TEST_F(Settings, RealPerUserFolderUnderWine)
{
    char appDataFolder[MAX_PATH];
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(NULL, CSIDL_APPDATA, NULL, SHGFP_TYPE_CURRENT, appDataFolder)));
    // The process id keeps the file name apart from real settings and from another run of the
    // tests going on at the same time, since this test writes outside the temporary folder.
    std::string name = "SettingsStoreTest" + std::to_string(GetCurrentProcessId());
    // The module's folder does not exist, so nothing can be saved beside it and the user's folder
    // is the only choice left.
    std::string missingModule = temp / ("no such folder\\" + name + ".scr");
    std::string userFolder = std::string(appDataFolder) + "\\Tavrelle";
    std::string userFile = userFolder + "\\" + name + ".ini";
    // Noted before the save, which may create the folder. Only a folder made by this test is
    // removed at the end.
    bool folderWasThere = Exists(userFolder);
    UseHome(missingModule.c_str(), NULL, NULL);
    EXPECT_EQ(userFile, ToSave());

    SaverState &state = Load();
    // The default is 1, so reading 0 back shows that the value went through the real folder.
    state.displayOrder = 0;
    EXPECT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
    EXPECT_TRUE(Exists(userFile));
    EXPECT_EQ(0, Load().displayOrder);
    ASSERT_TRUE(DeleteFileA(userFile.c_str()));
    // With the file gone the default returns, which confirms that the 0 came from that file and
    // not from a copy cached by the profile functions.
    EXPECT_EQ(1, Load().displayOrder);

    DeleteFileA(userFile.c_str());
    if (!folderWasThere)
        RemoveDirectoryA(userFolder.c_str());
}
