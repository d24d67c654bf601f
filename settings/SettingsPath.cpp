#include "settings/SettingsPath.h"
#include "platform/Scoped.h"

#include <shlobj.h>
#include <wchar.h>

static SettingsPathSeams seams;

SettingsPathSeams SetSettingsPathSeams(const SettingsPathSeams &replacement)
{
    SettingsPathSeams previous = seams;
    seams = replacement;
    return previous;
}

// Where the last path component starts and where its extension starts (the
// component's last dot, or its end).
static void SplitLastComponent(const WCHAR *path, size_t *baseStart, size_t *extensionStart)
{
    size_t component = 0;
    size_t dot = (size_t)-1;
    size_t i = 0;
    for (; path[i]; ++i) {
        WCHAR c = path[i];
        if (c == L'\\' || c == L'/' || c == L':') {
            component = i + 1;
            dot = (size_t)-1;
        } else if (c == L'.') {
            dot = i;
        }
    }
    *baseStart = component;
    *extensionStart = (dot == (size_t)-1) ? i : dot;
}

// Joins up to three runs into out; FALSE, leaving out empty, when they do not fit.
static BOOL JoinParts(WCHAR *out, size_t capacity,
                      const WCHAR *a, size_t aLength, const WCHAR *b, size_t bLength,
                      const WCHAR *c, size_t cLength)
{
    if (capacity == 0)
        return FALSE;
    out[0] = L'\0';
    if (aLength + bLength + cLength >= capacity)
        return FALSE;
    wmemcpy(out, a, aLength);
    wmemcpy(out + aLength, b, bLength);
    wmemcpy(out + aLength + bLength, c, cLength);
    out[aLength + bLength + cLength] = L'\0';
    return TRUE;
}

BOOL IniPathForModule(const WCHAR *modulePath, WCHAR *iniPath, size_t capacity)
{
    size_t baseStart, extensionStart;
    SplitLastComponent(modulePath, &baseStart, &extensionStart);
    return JoinParts(iniPath, capacity, modulePath, extensionStart, L".ini", 4, L"", 0);
}

BOOL PerUserIniPath(const WCHAR *appDataFolder, const WCHAR *modulePath, WCHAR *iniPath, size_t capacity)
{
    size_t baseStart, extensionStart;
    SplitLastComponent(modulePath, &baseStart, &extensionStart);

    WCHAR folder[SETTINGS_PATH_SIZE];
    size_t folderLength = wcslen(appDataFolder);
    BOOL hasSeparator = folderLength > 0 && (appDataFolder[folderLength - 1] == L'\\' || appDataFolder[folderLength - 1] == L'/');
    const WCHAR *separator = hasSeparator ? L"" : L"\\";
    const WCHAR subfolder[] = PER_USER_FOLDER_NAME L"\\";
    if (!JoinParts(folder, sizeof folder / sizeof folder[0], appDataFolder, folderLength, separator,
                   wcslen(separator), subfolder, wcslen(subfolder))) {
        if (capacity > 0)
            iniPath[0] = L'\0';
        return FALSE;
    }
    return JoinParts(iniPath, capacity, folder, wcslen(folder),
                     modulePath + baseStart, extensionStart - baseStart, L".ini", 4);
}

BOOL TemporarySettingsPath(const WCHAR *iniPath, WCHAR *tempPath, size_t capacity)
{
    return JoinParts(tempPath, capacity, iniPath, wcslen(iniPath), L".tmp", 4, L"", 0);
}

// A file that another program holds open is writable all the same: the save
// is refused and reported, rather than the settings moved for good to the
// per-user file over a passing lock.
static BOOL OpensForWriting(const WCHAR *path)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    ScopedHandle file(CreateFileW(path, GENERIC_WRITE, share, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    if (!file.Valid()) {
        DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    return TRUE;
}

// Windows keeps a read-only file for administrators too, who could open it
// for writing all the same: the attribute alone decides.
BOOL MayReplace(const WCHAR *path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes == INVALID_FILE_ATTRIBUTES ||
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
}

BOOL CanWriteOrCreate(const WCHAR *path)
{
    if (!MayReplace(path))
        return FALSE;
    if (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES && !OpensForWriting(path))
        return FALSE;
    // The save replaces the file by renaming a new one over it, so the folder
    // must take a new file even where the old one could be written in place.
    WCHAR temp[SETTINGS_PATH_SIZE];
    if (!TemporarySettingsPath(path, temp, SETTINGS_PATH_SIZE))
        return FALSE;
    DWORD attributes = GetFileAttributesW(temp);
    if (attributes != INVALID_FILE_ATTRIBUTES)   // left by a save that never finished
        return !(attributes & FILE_ATTRIBUTE_DIRECTORY) && OpensForWriting(temp);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    ScopedHandle file(CreateFileW(temp, GENERIC_WRITE | DELETE, share, NULL, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL));
    return file.Valid();
}

BOOL MakeSettingsFolder(const WCHAR *iniPath)
{
    size_t baseStart, extensionStart;
    SplitLastComponent(iniPath, &baseStart, &extensionStart);
    if (baseStart < 2 || iniPath[baseStart - 1] == L':')
        return TRUE;
    WCHAR folder[SETTINGS_PATH_SIZE];
    if (!JoinParts(folder, SETTINGS_PATH_SIZE, iniPath, baseStart - 1, L"", 0, L"", 0))
        return FALSE;
    DWORD attributes = GetFileAttributesW(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return CreateDirectoryW(folder, NULL) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The module this code was linked into: the screen saver file, not a host
// that loaded or started it.
static BOOL RunningModulePath(WCHAR *path, DWORD capacity)
{
    HMODULE module = NULL;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCWSTR)&seams, &module))
        module = NULL;
    DWORD n = GetModuleFileNameW(module, path, capacity);
    if (n == 0 || n >= capacity) {
        path[0] = L'\0';
        return FALSE;
    }
    return TRUE;
}

static BOOL UserAppDataFolder(WCHAR *folder)
{
    folder[0] = L'\0';
    return SUCCEEDED(SHGetFolderPathW(NULL, CSIDL_APPDATA, NULL, SHGFP_TYPE_CURRENT, folder)) && folder[0];
}

// The two places of the settings file for the running module (or the one
// the seams name); a place whose path cannot be formed comes back empty.
struct SettingsPlaces {
    WCHAR beside[SETTINGS_PATH_SIZE];
    WCHAR perUser[SETTINGS_PATH_SIZE];
};

static void FindSettingsPlaces(SettingsPlaces *places)
{
    places->beside[0] = L'\0';
    places->perUser[0] = L'\0';

    WCHAR ownModule[SETTINGS_PATH_SIZE];
    const WCHAR *modulePath = seams.modulePath;
    if (!modulePath) {
        if (!RunningModulePath(ownModule, SETTINGS_PATH_SIZE))
            return;
        modulePath = ownModule;
    }
    WCHAR ownAppData[SETTINGS_PATH_SIZE];
    const WCHAR *appDataFolder = seams.appDataFolder;
    if (!appDataFolder && UserAppDataFolder(ownAppData))
        appDataFolder = ownAppData;

    IniPathForModule(modulePath, places->beside, SETTINGS_PATH_SIZE);
    if (appDataFolder)
        PerUserIniPath(appDataFolder, modulePath, places->perUser, SETTINGS_PATH_SIZE);
}

// Something of that name that is not a folder: a folder named like the
// settings file holds no settings.
static BOOL IsSettingsFile(const WCHAR *path)
{
    if (!path[0])
        return FALSE;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static BOOL CopyChoice(const WCHAR *chosen, WCHAR *path, size_t capacity)
{
    size_t length = wcslen(chosen);
    if (length == 0 || length >= capacity)
        return FALSE;
    wmemcpy(path, chosen, length + 1);
    return TRUE;
}

BOOL SettingsFileToRead(WCHAR *path, size_t capacity)
{
    if (capacity == 0)
        return FALSE;
    path[0] = L'\0';
    SettingsPlaces places;
    FindSettingsPlaces(&places);
    if (IsSettingsFile(places.perUser))
        return CopyChoice(places.perUser, path, capacity);
    if (IsSettingsFile(places.beside))
        return CopyChoice(places.beside, path, capacity);
    return FALSE;
}

BOOL SettingsFileToSave(WCHAR *path, size_t capacity, BOOL *perUser)
{
    if (perUser)
        *perUser = FALSE;
    if (capacity == 0)
        return FALSE;
    path[0] = L'\0';
    SettingsPlaces places;
    FindSettingsPlaces(&places);
    BOOL (*canWrite)(const WCHAR *) = seams.canWriteOrCreate ? seams.canWriteOrCreate : CanWriteOrCreate;

    const WCHAR *chosen = places.perUser;
    if (!IsSettingsFile(places.perUser) && places.beside[0] && (!places.perUser[0] || canWrite(places.beside)))
        chosen = places.beside;
    if (!CopyChoice(chosen, path, capacity))
        return FALSE;
    if (perUser)
        *perUser = (chosen == places.perUser);
    return TRUE;
}
