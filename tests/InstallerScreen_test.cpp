// The setup program and its uninstaller, run in this Wine prefix as a user runs
// them: the files they leave, the registry entries, the installed saver, and
// the language they speak. The same program runs in a Japanese prefix and in
// an English one; it expects the texts of the prefix's user interface language.
#include "support/SaverProcess.h"
#include "support/TestSupport.h"
#include "framework/ScreenSaver.h"
#include "resources/resource.h"
#include "saver/SaverWindow.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <set>
#include <stdio.h>
#include <string>

namespace {

const char UNINSTALL_ROOT[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char UNINSTALL_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tavrelle";
const char DESKTOP_KEY[] = "Control Panel\\Desktop";
// Where "make current" keeps what it replaced, for the uninstaller.
const char OWN_KEY[] = "Software\\Tavrelle";

// The setup program's texts that the tests read back, in each language it speaks.
struct SetupTexts {
    const wchar_t *finishButton;      // part of the finish page's forward button
    const wchar_t *makeCurrentBox;    // the finish page's check box, whole
    const wchar_t *screenSaverList;   // the welcome page names the system's screen saver list
    const wchar_t *uninstallCaption;  // the uninstaller's window
    const wchar_t *removeText;        // the start of the uninstaller's confirmation
    const wchar_t *dialogFace;        // the pages' font, as the language's setup texts name it
    int dialogPoints;
};

const SetupTexts JAPANESE_TEXTS = {
    L"完了",
    L"現在のスクリーン セーバーにして、設定を開く ",
    L"「スクリーン セーバーの設定」",
    L"Tavrelle アンインストール",
    L"システム フォルダーの Tavrelle.scr と、このアンインストーラーを削除します。",
    L"ＭＳ Ｐゴシック", 9,
};

const SetupTexts ENGLISH_TEXTS = {
    L"Finish",
    L"Use as my screen saver and open its settings",
    L"Screen Saver Settings",
    L"Tavrelle Uninstall",
    L"This removes Tavrelle.scr from the system folder",
    L"MS Shell Dlg", 8,
};

// Japanese where the user's language is Japanese, English everywhere else.
bool JapaneseSystem() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }
const SetupTexts &Texts() { return JapaneseSystem() ? JAPANESE_TEXTS : ENGLISH_TEXTS; }

std::string SetupPath() { return UnixToDosPath(TAVRELLE_SETUP_UNIX_PATH); }

std::string SystemFolder()
{
    char folder[MAX_PATH] = "";
    GetSystemDirectoryA(folder, sizeof folder);
    return folder;
}

std::string KnownFolder(int id)
{
    char folder[MAX_PATH] = "";
    SHGetFolderPathA(NULL, id, NULL, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

std::string InstalledSaver() { return SystemFolder() + "\\Tavrelle.scr"; }
std::string BesideSettings() { return SystemFolder() + "\\Tavrelle.ini"; }
std::string PerUserSettings() { return KnownFolder(CSIDL_APPDATA) + "\\Tavrelle\\Tavrelle.ini"; }
std::string Uninstaller() { return KnownFolder(CSIDL_PROGRAM_FILES) + "\\Tavrelle\\Tavrelle-uninstall.exe"; }

std::string Upper(std::string text)
{
    CharUpperBuffA(&text[0], (DWORD)text.size());
    return text;
}

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A string value, or "<none>" when the key or the value is missing.
std::string RegistryText(HKEY root, const char *key, const char *name)
{
    char value[1024] = "";
    DWORD size = sizeof value - 1;
    if (RegGetValueA(root, key, name, RRF_RT_REG_SZ, NULL, value, &size) != ERROR_SUCCESS)
        return "<none>";
    return value;
}

DWORD RegistryNumber(HKEY root, const char *key, const char *name)
{
    DWORD value = 0, size = sizeof value;
    if (RegGetValueA(root, key, name, RRF_RT_REG_DWORD, NULL, &value, &size) != ERROR_SUCCESS)
        return 0xdeadbeef;
    return value;
}

bool KeyExists(HKEY root, const char *key)
{
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// Entries of the installed-programs list whose name is Tavrelle.
int TavrelleEntries()
{
    HKEY root;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_ROOT, 0, KEY_READ, &root) != ERROR_SUCCESS)
        return 0;
    int count = 0;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(root, i, name, &length, NULL, NULL, NULL, NULL) != ERROR_SUCCESS)
            break;
        std::string key = std::string(UNINSTALL_ROOT) + "\\" + name;
        if (RegistryText(HKEY_LOCAL_MACHINE, key.c_str(), "DisplayName") == "Tavrelle")
            ++count;
    }
    RegCloseKey(root);
    return count;
}

std::set<std::string> FolderNames(const std::string &folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.insert(entry.cFileName);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

// The version resource of a file: its four numbers and its product version text.
struct FileVersion {
    DWORD high, low;
    std::string text;
};

FileVersion ReadFileVersion(const std::string &path)
{
    FileVersion version = { 0, 0, "<none>" };
    DWORD ignored;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (size == 0)
        return version;
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(path.c_str(), 0, size, &block[0]))
        return version;
    VS_FIXEDFILEINFO *fixed = NULL;
    UINT length = 0;
    if (VerQueryValueA(&block[0], "\\", (void **)&fixed, &length) && fixed) {
        version.high = fixed->dwFileVersionMS;
        version.low = fixed->dwFileVersionLS;
    }
    // The first translation names the string table (the saver's is 0411/932, the setup's one of its languages in 1200).
    WORD *translation = NULL;
    if (!VerQueryValueA(&block[0], "\\VarFileInfo\\Translation", (void **)&translation, &length) || length < 4)
        return version;
    char query[64];
    snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\ProductVersion", translation[0], translation[1]);
    char *text = NULL;
    if (VerQueryValueA(&block[0], query, (void **)&text, &length) && text)
        version.text = text;
    return version;
}

DWORD RunProgram(const std::string &commandLine, DWORD milliseconds = 60000)
{
    std::string line = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info)) {
        ADD_FAILURE() << "cannot start " << commandLine;
        return 0xdeadbeef;
    }
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(info.hProcess, milliseconds) == WAIT_OBJECT_0)
        GetExitCodeProcess(info.hProcess, &code);
    else
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

void SilentInstall(const char *options = "")
{
    ASSERT_EQ(0u, RunProgram("\"" + SetupPath() + "\" /S " + options));
}

// The uninstaller hands its work to a copy of itself and returns at once; the
// entry goes last, so its going means the copy is done.
void SilentUninstall()
{
    std::string command = RegistryText(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "QuietUninstallString");
    ASSERT_NE("<none>", command);
    ASSERT_EQ(0u, RunProgram(command));
    DWORD start = GetTickCount();
    while (KeyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY) && GetTickCount() - start < 60000)
        Sleep(100);
    ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY)) << "the uninstaller did not finish";
    // The copy removes itself after the entry; give it a moment to leave.
    Sleep(500);
}

BOOL RefusesEveryWrite(const WCHAR *)
{
    return FALSE;
}

void MakePerUserFolder()
{
    std::string folder = KnownFolder(CSIDL_APPDATA) + "\\Tavrelle";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS) << folder;
}

void RemoveSettingsFiles()
{
    DeleteFileA(BesideSettings().c_str());
    DeleteFileA(PerUserSettings().c_str());
    RemoveDirectoryA((KnownFolder(CSIDL_APPDATA) + "\\Tavrelle").c_str());
}

// The installed saver's settings dialog, closed with OK.
void ConfigureAndPressOk()
{
    SaverProcess dialog(InstalledSaver(), "/c");
    HWND window = WaitForWindow(dialog.Id(), "#32770");
    ASSERT_TRUE(window != NULL) << "no settings dialog";
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(window, IDOK));
    EXPECT_EQ(0u, dialog.WaitForExit(15000));
}

struct ChildSearch {
    const char *className;
    LONG style;   // BS_ type bits, or -1 for any
    HWND found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM lParam)
{
    ChildSearch *search = (ChildSearch *)lParam;
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, search->className) == 0 &&
        (search->style < 0 || (GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK) == search->style)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindChild(HWND parent, const char *className, LONG style)
{
    ChildSearch search = { className, style, NULL };
    EnumChildWindows(parent, MatchChild, (LPARAM)&search);
    return search.found;
}

std::wstring WindowTextW(HWND window)
{
    wchar_t text[1024] = L"";
    GetWindowTextW(window, text, sizeof text / sizeof text[0]);
    return text;
}

BOOL CALLBACK AppendChildText(HWND window, LPARAM lParam)
{
    // An icon's text is its resource number after 0xFFFF: no words.
    std::wstring text = WindowTextW(window);
    if (!text.empty() && text[0] != 0xFFFF)
        *(std::wstring *)lParam += text + L"\n";
    return TRUE;
}

// The texts of every control in the window, the inner pages' too, a line each.
std::wstring ControlTexts(HWND window)
{
    std::wstring texts;
    EnumChildWindows(window, AppendChildText, (LPARAM)&texts);
    return texts;
}

bool Contains(const std::wstring &text, const wchar_t *part) { return text.find(part) != std::wstring::npos; }

// The texts of window's controls once they hold part, or as they are when
// milliseconds have passed without it.
std::wstring WaitForControlText(HWND window, const wchar_t *part, DWORD milliseconds)
{
    DWORD start = GetTickCount();
    std::wstring texts;
    do {
        texts = ControlTexts(window);
        if (Contains(texts, part))
            break;
        Sleep(50);
    } while (GetTickCount() - start < milliseconds);
    return texts;
}

// Where the system is not Japanese, nothing Japanese (or garbled) may show.
bool IsAscii(const std::wstring &text)
{
    for (wchar_t c : text)
        if (c > 0x7e || (c < 0x20 && c != L'\n' && c != L'\r'))
            return false;
    return true;
}

// For failure messages: ASCII as it is, anything else a '?'.
std::string Printable(const std::wstring &text)
{
    std::string bytes;
    for (wchar_t c : text)
        bytes += c < 0x80 ? (char)c : '?';
    return bytes;
}

// Waits for the finish page: its forward button's text and its check box,
// which comes a moment after the button changes. The check box, or NULL.
HWND WaitForFinishPage(HWND wizard)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 60000) {
        HWND box = FindChild(wizard, "Button", BS_AUTOCHECKBOX);
        if (box && IsWindowVisible(box) && Contains(WindowTextW(GetDlgItem(wizard, IDOK)), Texts().finishButton))
            return box;
        Sleep(100);
    }
    return NULL;
}

struct CaptionSearch {
    const wchar_t *start;
    HWND found;
};

BOOL CALLBACK MatchCaptionStart(HWND window, LPARAM lParam)
{
    CaptionSearch *search = (CaptionSearch *)lParam;
    wchar_t className[64] = L"";
    GetClassNameW(window, className, sizeof className / sizeof className[0]);
    if (wcscmp(className, L"#32770") == 0 && IsWindowVisible(window) &&
        WindowTextW(window).compare(0, wcslen(search->start), search->start) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level dialog whose caption starts with this text (the wizard
// adds the page's name after it); NULL when none comes.
HWND WaitForCaption(const wchar_t *start, DWORD milliseconds)
{
    DWORD begin = GetTickCount();
    do {
        CaptionSearch search = { start, NULL };
        EnumWindows(MatchCaptionStart, (LPARAM)&search);
        if (search.found)
            return search.found;
        Sleep(50);
    } while (GetTickCount() - begin < milliseconds);
    return NULL;
}

BOOL CALLBACK MatchSettingsDialog(HWND window, LPARAM lParam)
{
    char className[64] = "";
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, IDC_TEXT_FOLDER) && GetDlgItem(window, IDC_HELP_ABOUT)) {
        *(HWND *)lParam = window;
        return FALSE;
    }
    return TRUE;
}

// The saver's settings dialog, known by its controls: its caption is the
// saver's business and may speak another language than the setup program.
HWND WaitForSettingsDialog(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    do {
        HWND found = NULL;
        EnumWindows(MatchSettingsDialog, (LPARAM)&found);
        if (found)
            return found;
        Sleep(50);
    } while (GetTickCount() - start < milliseconds);
    return NULL;
}

void SetDesktopValue(const char *name, const char *value)
{
    if (value)
        RegSetKeyValueA(HKEY_CURRENT_USER, DESKTOP_KEY, name, REG_SZ, value, (DWORD)strlen(value) + 1);
    else
        RegDeleteKeyValueA(HKEY_CURRENT_USER, DESKTOP_KEY, name);
}

// A registry value as it is stored: its type and its bytes.
struct RawValue {
    bool present;
    DWORD type;
    std::string bytes;
    bool operator==(const RawValue &other) const
    {
        return present == other.present && (!present || (type == other.type && bytes == other.bytes));
    }
};

const RawValue NO_VALUE = { false, 0, "" };

RawValue Text(DWORD type, const std::wstring &text, bool terminated = true)
{
    std::string bytes((const char *)text.c_str(), (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
    return { true, type, bytes };
}

RawValue Number(DWORD value)
{
    return { true, REG_DWORD, std::string((const char *)&value, sizeof value) };
}

RawValue ReadRawValue(const char *key, const wchar_t *name)
{
    HKEY opened;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Widen(key).c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return NO_VALUE;
    RawValue value = { false, 0, "" };
    DWORD size = 0;
    if (RegQueryValueExW(opened, name, NULL, &value.type, NULL, &size) == ERROR_SUCCESS) {
        value.bytes.resize(size);
        value.present = RegQueryValueExW(opened, name, NULL, &value.type, (BYTE *)&value.bytes[0], &size) ==
                        ERROR_SUCCESS;
        value.bytes.resize(size);
    }
    RegCloseKey(opened);
    return value;
}

void WriteRawValue(const char *key, const wchar_t *name, const RawValue &value)
{
    if (!value.present) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, Widen(key).c_str(), name);
        return;
    }
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, Widen(key).c_str(), name, value.type,
                                             value.bytes.data(), (DWORD)value.bytes.size()));
}

std::string Describe(const RawValue &value)
{
    if (!value.present)
        return "<none>";
    char text[64];
    snprintf(text, sizeof text, "type %lu, %u bytes", (unsigned long)value.type, (unsigned)value.bytes.size());
    return text;
}

// Whether screen saving is on, as a process that starts now is told
// (tests/hosts/ScreenSavingHost.cpp): 1 on, 0 off.
int ScreenSavingAsANewProcessSeesIt()
{
    DWORD code = RunProgram("\"" + UnixToDosPath(TAVRELLE_SCREEN_SAVING_HOST_UNIX_PATH) + "\"", 30000);
    return code <= 1 ? (int)code : -1;
}

class Setup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Exists(SetupPath())) << SetupPath();
        if (KeyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY))
            SilentUninstall();
        RemoveSettingsFiles();
        SetDesktopValue("SCRNSAVE.EXE", NULL);
    }
    void TearDown() override
    {
        if (KeyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY))
            SilentUninstall();
        RemoveSettingsFiles();
        SetDesktopValue("SCRNSAVE.EXE", NULL);
    }
};

} // namespace

TEST_F(Setup, SilentInstallPutsTheSaverInTheSystemFolderAndRegistersIt)
{
    std::set<std::string> systemBefore = FolderNames(SystemFolder());
    SilentInstall();

    ASSERT_TRUE(Exists(InstalledSaver()));
    EXPECT_TRUE(ReadBytes(InstalledSaver()) == ReadBytes(ScreenSaverPath())) << "installed file differs from the build";

    // Nothing but the saver lands in the system folder: no runtime, no DLL.
    std::set<std::string> added;
    for (const std::string &name : FolderNames(SystemFolder()))
        if (!systemBefore.count(name))
            added.insert(name);
    EXPECT_EQ(std::set<std::string>{ "Tavrelle.scr" }, added);
    std::set<std::string> ownFolder = FolderNames(KnownFolder(CSIDL_PROGRAM_FILES) + "\\Tavrelle");
    EXPECT_EQ((std::set<std::string>{ ".", "..", "Tavrelle-uninstall.exe" }), ownFolder);

    // The entry speaks of the version the saver's own resource carries.
    FileVersion built = ReadFileVersion(ScreenSaverPath());
    ASSERT_NE("<none>", built.text);
    EXPECT_EQ("Tavrelle", RegistryText(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "DisplayName"));
    EXPECT_EQ(built.text, RegistryText(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "DisplayVersion"));
    EXPECT_EQ("Tavrelle Project", RegistryText(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "Publisher"));
    EXPECT_EQ(InstalledSaver() + ",0", RegistryText(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "DisplayIcon"));
    EXPECT_EQ("\"" + Uninstaller() + "\"", RegistryText(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "UninstallString"));
    EXPECT_TRUE(Exists(Uninstaller()));
    DWORD kilobytes = RegistryNumber(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "EstimatedSize");
    DWORD saverKilobytes = (DWORD)(ReadBytes(ScreenSaverPath()).size() / 1024);
    EXPECT_GT(kilobytes, saverKilobytes);
    EXPECT_LT(kilobytes, saverKilobytes + 1024);

    // The setup program carries the same version numbers.
    FileVersion setup = ReadFileVersion(SetupPath());
    EXPECT_EQ(built.high, setup.high);
    EXPECT_EQ(built.low, setup.low);
    EXPECT_EQ(built.text, setup.text);

    // Silent mode asks nothing and changes no saver choice.
    EXPECT_EQ("<none>", RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE"));
}

TEST_F(Setup, InstalledSaverRunsAndKeepsItsSettingsWhereTheStoreSays)
{
    SilentInstall();
    {
        SetCursorPos(200, 200);
        SaverProcess saver(InstalledSaver(), "/s");
        ASSERT_TRUE(WaitForWindow(saver.Id(), SAVER_WINDOW_CLASS) != NULL);
        Sleep(500);
        SendKeyPress(VK_SHIFT);
        EXPECT_EQ(0u, saver.WaitForExit(10000));
    }

    // The system folder takes writes under Wine: the file goes beside the saver.
    ConfigureAndPressOk();
    EXPECT_TRUE(Exists(BesideSettings()));
    EXPECT_FALSE(Exists(PerUserSettings()));

    // Where the folder beside cannot be written (the system folder, for a
    // normal user; the tests run with every right, so the store is told so,
    // as its own tests do), the installed saver's settings go to the per-user
    // file and the one beside stays as it was.
    WriteBytes(BesideSettings(), "[SYSTEM]\r\nSCROLL_SPEED=200\r\n");
    const std::wstring installed = Widen(InstalledSaver());
    SettingsPathSeams previousSeams = SetSettingsPathSeams({ installed.c_str(), NULL, RefusesEveryWrite });
    {
        TestWindow window(200, 100);
        InitSaver(GetSaverState(), window.Handle());
        EXPECT_EQ(200, GetSaverState()->scrollSpeed) << "the file beside is read";
        GetSaverState()->scrollSpeed = 150;
        EXPECT_TRUE(SaveSettings(GetSaverState(), SaveOntoCurrentFile));
        FreeSaver(GetSaverState());
    }
    SetSettingsPathSeams(previousSeams);
    EXPECT_EQ("[SYSTEM]\r\nSCROLL_SPEED=200\r\n", ReadBytes(BesideSettings()));
    ASSERT_TRUE(Exists(PerUserSettings()));
    EXPECT_NE(std::string::npos, ReadBytes(PerUserSettings()).find("\r\nSCROLL_SPEED=150\r\n"));
}

TEST_F(Setup, MakeCurrentNamesTheInstalledFileAndUninstallClearsIt)
{
    SilentInstall("/CURRENT");
    EXPECT_EQ(InstalledSaver(), RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE"));
    EXPECT_EQ("1", RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "ScreenSaveActive"));
    // Silent: nothing was opened, so nothing wrote a settings file.
    EXPECT_FALSE(Exists(BesideSettings()));
    EXPECT_FALSE(Exists(PerUserSettings()));

    WriteBytes(BesideSettings(), "[SYSTEM]\r\nSCROLL_SPEED=10\r\n");
    MakePerUserFolder();
    WriteBytes(PerUserSettings(), "[SYSTEM]\r\nSCROLL_SPEED=50\r\n");
    SilentUninstall();

    EXPECT_FALSE(Exists(InstalledSaver()));
    EXPECT_FALSE(Exists(Uninstaller()));
    EXPECT_FALSE(Exists(KnownFolder(CSIDL_PROGRAM_FILES) + "\\Tavrelle"));
    EXPECT_EQ(0, TavrelleEntries());
    EXPECT_EQ("<none>", RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE"));
    // The user's settings stay.
    EXPECT_EQ("[SYSTEM]\r\nSCROLL_SPEED=10\r\n", ReadBytes(BesideSettings()));
    EXPECT_EQ("[SYSTEM]\r\nSCROLL_SPEED=50\r\n", ReadBytes(PerUserSettings()));
}

TEST_F(Setup, UninstallClearsTheDesktopSettingOnlyWhenItNamesTavrelle)
{
    const std::string system = SystemFolder();
    const struct {
        std::string saver;
        bool kept;
    } rows[] = {
        /* 0 */ { Upper(InstalledSaver()), false },
        /* 1 */ { "C:\\windows\\SysWOW64\\Tavrelle.scr", false },
        /* 2 */ { system + "\\Other.scr", true },
        /* 3 */ { system + "\\Tavrelle.scr.old", true },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SilentInstall();
        SetDesktopValue("SCRNSAVE.EXE", rows[i].saver.c_str());
        SilentUninstall();
        EXPECT_EQ(rows[i].kept ? rows[i].saver : "<none>", RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE"))
            << "row " << i;
    }
}

TEST_F(Setup, InstallingAgainReplacesTheFileAndKeepsOneEntryAndTheSettings)
{
    SilentInstall();
    // An older saver in place, and the user's settings beside it and at home.
    WriteBytes(InstalledSaver(), "an older Tavrelle.scr");
    WriteBytes(BesideSettings(), "[SYSTEM]\r\nSCROLL_SPEED=150\r\n");
    MakePerUserFolder();
    WriteBytes(PerUserSettings(), "[SYSTEM]\r\nSCROLL_SPEED=50\r\n");

    SilentInstall();
    SilentInstall();

    EXPECT_TRUE(ReadBytes(InstalledSaver()) == ReadBytes(ScreenSaverPath())) << "installed file not replaced";
    EXPECT_EQ(1, TavrelleEntries());
    EXPECT_EQ("[SYSTEM]\r\nSCROLL_SPEED=150\r\n", ReadBytes(BesideSettings()));
    EXPECT_EQ("[SYSTEM]\r\nSCROLL_SPEED=50\r\n", ReadBytes(PerUserSettings()));
}

TEST_F(Setup, WizardSpeaksTheUsersLanguageAndNamesTodaysScreenSaverSettings)
{
    SaverProcess setup(SetupPath(), "");
    HWND wizard = WaitForWindow(setup.Id(), "#32770");
    ASSERT_TRUE(wizard != NULL);
    std::wstring welcome = WaitForControlText(wizard, Texts().screenSaverList, 30000);
    EXPECT_TRUE(Contains(welcome, Texts().screenSaverList)) << Printable(welcome);
    EXPECT_FALSE(Contains(welcome, L"画面のプロパティ"));
    if (!JapaneseSystem())
        EXPECT_TRUE(IsAscii(welcome)) << Printable(welcome);

    PostMessageA(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(wizard, IDOK));
    HWND box = WaitForFinishPage(wizard);
    ASSERT_TRUE(box != NULL) << "no finish page";
    EXPECT_TRUE(WindowTextW(box) == Texts().makeCurrentBox) << Printable(WindowTextW(box));
    // The label fits beside the check mark with a margin, so that its focus
    // rectangle neither cuts nor touches it.
    {
        const std::wstring label = WindowTextW(box);
        // The control's own font lives in the setup program's process: the
        // same face and size are made here.
        HDC dc = GetDC(box);
        HFONT font = CreateFontW(-MulDiv(Texts().dialogPoints, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0,
                                 FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, Texts().dialogFace);
        HGDIOBJ previous = SelectObject(dc, font);
        SIZE size = {};
        GetTextExtentPoint32W(dc, label.c_str(), (int)label.size(), &size);
        SelectObject(dc, previous);
        DeleteObject(font);
        ReleaseDC(box, dc);
        // What shows of the control: the page it lies on cuts it at its edge.
        RECT shown = {}, page = {};
        GetWindowRect(box, &shown);
        GetClientRect(GetParent(box), &page);
        MapWindowPoints(GetParent(box), NULL, (POINT *)&page, 2);
        IntersectRect(&shown, &shown, &page);
        const int mark = GetSystemMetrics(SM_CXMENUCHECK);
        EXPECT_LE(mark + 4 + size.cx + 4, shown.right - shown.left)
            << "the label is " << size.cx << " pixels wide beside a " << mark << "-pixel mark in "
            << shown.right - shown.left << " that show";
    }
    const std::wstring finish = ControlTexts(wizard);
    if (!JapaneseSystem())
        EXPECT_TRUE(IsAscii(finish)) << Printable(finish);
    SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
    PostMessageA(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(wizard, IDOK));
    EXPECT_EQ(0u, setup.WaitForExit(30000));
}

TEST_F(Setup, FinishPageCheckBoxMakesTavrelleCurrentAndOpensItsSettings)
{
    const std::string other = SystemFolder() + "\\Other.scr";
    const struct {
        bool checked;
    } rows[] = {
        /* 0 */ { true },
        /* 1 */ { false },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        RemoveSettingsFiles();
        SetDesktopValue("SCRNSAVE.EXE", other.c_str());
        SetDesktopValue("ScreenSaveActive", "0");
        {
            SaverProcess setup(SetupPath(), "");
            HWND wizard = WaitForWindow(setup.Id(), "#32770");
            ASSERT_TRUE(wizard != NULL) << "row " << i;
            // The welcome page's button installs; the finish page follows by itself.
            PostMessageA(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(wizard, IDOK));
            HWND box = WaitForFinishPage(wizard);
            ASSERT_TRUE(box != NULL) << "row " << i << ": no finish page";
            EXPECT_EQ(BST_CHECKED, SendMessageA(box, BM_GETCHECK, 0, 0)) << "row " << i << ": checked unless the user says no";
            SendMessageA(box, BM_SETCHECK, rows[i].checked ? BST_CHECKED : BST_UNCHECKED, 0);
            PostMessageA(wizard, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(wizard, IDOK));
            EXPECT_EQ(0u, setup.WaitForExit(30000)) << "row " << i;
        }
        EXPECT_TRUE(ReadBytes(InstalledSaver()) == ReadBytes(ScreenSaverPath())) << "row " << i;

        HWND settings = WaitForSettingsDialog(rows[i].checked ? 15000 : 2000);
        if (rows[i].checked) {
            EXPECT_EQ(InstalledSaver(), RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE")) << "row " << i;
            EXPECT_EQ("1", RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "ScreenSaveActive")) << "row " << i;
            ASSERT_TRUE(settings != NULL) << "row " << i << ": no settings dialog";
            // The dialog works on the user's own file, not beside the saver.
            EXPECT_TRUE(Exists(PerUserSettings())) << "row " << i;
            EXPECT_FALSE(Exists(BesideSettings())) << "row " << i;
            DWORD process = 0;
            GetWindowThreadProcessId(settings, &process);
            HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
            PostMessageA(settings, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(settings, IDOK));
            EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(handle, 15000)) << "row " << i;
            CloseHandle(handle);
            EXPECT_NE(std::string::npos, ReadBytes(PerUserSettings()).find("[SYSTEM]")) << "row " << i;
            EXPECT_FALSE(Exists(BesideSettings())) << "row " << i;
        } else {
            EXPECT_EQ(other, RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE")) << "row " << i;
            EXPECT_TRUE(settings == NULL) << "row " << i << ": a settings dialog opened";
            EXPECT_FALSE(Exists(PerUserSettings())) << "row " << i;
        }
        SilentUninstall();
        // The check box's way to make Tavrelle current remembers, as the silent one does.
        EXPECT_EQ(other, RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE")) << "row " << i;
        EXPECT_EQ("0", RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "ScreenSaveActive")) << "row " << i;
    }
}

TEST_F(Setup, UninstallGivesBackTheScreenSaverThatMakeCurrentReplaced)
{
    const std::string other = SystemFolder() + "\\Other.scr";
    const std::string third = SystemFolder() + "\\Third.scr";
    const struct {
        const char *saver, *active;  // the desktop before; NULL: no such value
        int installs;                // silent installs with /CURRENT
        const char *chosenSince;     // the user's choice after them, or NULL
        const char *savedAfter, *activeAfter;
        int saving;                  // what a process started after the uninstall is told
    } rows[] = {
        /* 0 */ { other.c_str(), "1", 1, NULL, other.c_str(), "1", 1 },
        /* 1 */ { other.c_str(), "0", 1, NULL, other.c_str(), "0", 0 },
        /* 2 */ { other.c_str(), NULL, 1, NULL, other.c_str(), NULL, 0 },
        // Installed and made current again: what the first one replaced comes back.
        /* 3 */ { other.c_str(), "0", 2, NULL, other.c_str(), "0", 0 },
        // None before: saving goes off.
        /* 4 */ { NULL, "1", 1, NULL, NULL, "0", 0 },
        /* 5 */ { NULL, NULL, 1, NULL, NULL, "0", 0 },
        // Another saver chosen since: the uninstaller leaves it alone.
        /* 6 */ { other.c_str(), "0", 1, third.c_str(), third.c_str(), "1", 1 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SetDesktopValue("SCRNSAVE.EXE", rows[i].saver);
        SetDesktopValue("ScreenSaveActive", rows[i].active);
        for (int n = 0; n < rows[i].installs; ++n)
            SilentInstall("/CURRENT");
        EXPECT_EQ(InstalledSaver(), RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE")) << "row " << i;
        EXPECT_EQ("1", RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "ScreenSaveActive")) << "row " << i;
        if (rows[i].chosenSince)
            SetDesktopValue("SCRNSAVE.EXE", rows[i].chosenSince);
        SilentUninstall();

        EXPECT_EQ(rows[i].savedAfter ? rows[i].savedAfter : "<none>",
                  RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE")) << "row " << i;
        EXPECT_EQ(rows[i].activeAfter ? rows[i].activeAfter : "<none>",
                  RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "ScreenSaveActive")) << "row " << i;
        EXPECT_EQ(rows[i].saving, ScreenSavingAsANewProcessSeesIt()) << "row " << i;
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, OWN_KEY)) << "row " << i << ": the uninstaller left its note";
    }
}

// Whatever form the values take, they come back as they were: a number where
// a string is usual, a string longer than the installer's own strings, an
// expandable string, bytes of no string at all.
TEST_F(Setup, UninstallGivesBackEveryValueOfAnyTypeOrSizeAsItWas)
{
    const std::wstring other = Widen(SystemFolder()) + L"\\Other.scr";
    const std::wstring deep = L"C:\\" + std::wstring(1100, L'd') + L"\\Other.scr";
    const RawValue binary = { true, REG_BINARY, std::string("\x01\x00\xFF", 3) };
    const struct {
        RawValue saver, active;
        int saving;   // what a process started after the uninstall is told
    } rows[] = {
        /* 0 */ { Text(REG_SZ, other), Number(1), 1 },
        /* 1 */ { Text(REG_SZ, other), Number(0), 0 },
        /* 2 */ { Text(REG_EXPAND_SZ, L"%SystemRoot%\\system32\\Other.scr"), Text(REG_SZ, L"1"), 1 },
        /* 3 */ { Text(REG_SZ, deep), Text(REG_SZ, L"0"), 0 },
        /* 4 */ { Text(REG_SZ, deep + deep), Text(REG_SZ, L"1"), 1 },
        /* 5 */ { binary, Text(REG_SZ, L"1", false), -2 },
        /* 6 */ { Text(REG_SZ, L""), Text(REG_SZ, L"0"), 0 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        WriteRawValue(DESKTOP_KEY, L"SCRNSAVE.EXE", rows[i].saver);
        WriteRawValue(DESKTOP_KEY, L"ScreenSaveActive", rows[i].active);
        // As the registry keeps them (it may end a string it was given unended).
        const RawValue saverBefore = ReadRawValue(DESKTOP_KEY, L"SCRNSAVE.EXE");
        const RawValue activeBefore = ReadRawValue(DESKTOP_KEY, L"ScreenSaveActive");
        ASSERT_TRUE(saverBefore.present && activeBefore.present) << "row " << i;
        SilentInstall("/CURRENT");
        EXPECT_EQ(InstalledSaver(), RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE")) << "row " << i;
        SilentUninstall();
        RawValue saver = ReadRawValue(DESKTOP_KEY, L"SCRNSAVE.EXE"), active = ReadRawValue(DESKTOP_KEY, L"ScreenSaveActive");
        EXPECT_TRUE(saver == saverBefore) << "row " << i << ": " << Describe(saver) << " for " << Describe(saverBefore);
        EXPECT_TRUE(active == activeBefore) << "row " << i << ": " << Describe(active) << " for " << Describe(activeBefore);
        if (rows[i].saving >= 0)
            EXPECT_EQ(rows[i].saving, ScreenSavingAsANewProcessSeesIt()) << "row " << i;
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, OWN_KEY)) << "row " << i;
    }
}

TEST_F(Setup, UninstallerAsksInTheUsersLanguage)
{
    SilentInstall("/CURRENT");
    std::string command = RegistryText(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, "UninstallString");
    ASSERT_NE("<none>", command);
    // The uninstaller hands its work to a copy of itself, whose window this is.
    ASSERT_EQ(0u, RunProgram(command));
    HWND window = WaitForCaption(Texts().uninstallCaption, 30000);
    ASSERT_TRUE(window != NULL) << "no uninstaller window";
    std::wstring texts = WaitForControlText(window, Texts().removeText, 30000);
    EXPECT_TRUE(Contains(texts, Texts().removeText)) << Printable(texts);
    if (!JapaneseSystem())
        EXPECT_TRUE(IsAscii(texts)) << Printable(texts);

    // Its button uninstalls; the entry goes last, and then the page waits to be closed.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(window, IDOK));
    DWORD start = GetTickCount();
    while (KeyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY) && GetTickCount() - start < 60000)
        Sleep(100);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UNINSTALL_KEY));
    EXPECT_FALSE(Exists(InstalledSaver()));
    EXPECT_EQ("<none>", RegistryText(HKEY_CURRENT_USER, DESKTOP_KEY, "SCRNSAVE.EXE"));
    while (IsWindow(window) && GetTickCount() - start < 60000) {
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(window, IDOK));
        Sleep(200);
    }
    EXPECT_FALSE(IsWindow(window)) << "the uninstaller did not close";
}
