#include "settings/SettingsPath.h"

#include <shlobj.h>
#include <string.h>
#include <stdio.h>

static SettingsPathSeams seams;

SettingsPathSeams SetSettingsPathSeams(const SettingsPathSeams &replacement)
{
    SettingsPathSeams previous = seams;
    seams = replacement;
    return previous;
}

// Where the last path component starts and where its extension starts (the
// component's last dot, or its end). Walks by characters: in CP932 the second
// byte of a double-byte character may be 0x5C, which is no separator there.
static void SplitLastComponent(const char *path, size_t *baseStart, size_t *extensionStart)
{
    size_t component = 0;
    size_t dot = (size_t)-1;
    size_t i = 0;
    while (path[i]) {
        unsigned char c = (unsigned char)path[i];
        if (IsDBCSLeadByte(c) && path[i + 1]) {
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':') {
            component = i + 1;
            dot = (size_t)-1;
        } else if (c == '.') {
            dot = i;
        }
        ++i;
    }
    *baseStart = component;
    *extensionStart = (dot == (size_t)-1) ? i : dot;
}

// Joins up to three byte runs into out; FALSE, leaving out empty, when they do not fit.
static BOOL JoinParts(char *out, size_t capacity,
                      const char *a, size_t aLength, const char *b, size_t bLength,
                      const char *c, size_t cLength)
{
    if (capacity == 0)
        return FALSE;
    out[0] = '\0';
    if (aLength + bLength + cLength >= capacity)
        return FALSE;
    memcpy(out, a, aLength);
    memcpy(out + aLength, b, bLength);
    memcpy(out + aLength + bLength, c, cLength);
    out[aLength + bLength + cLength] = '\0';
    return TRUE;
}

BOOL IniPathForModule(const char *modulePath, char *iniPath, size_t capacity)
{
    size_t baseStart, extensionStart;
    SplitLastComponent(modulePath, &baseStart, &extensionStart);
    return JoinParts(iniPath, capacity, modulePath, extensionStart, ".ini", 4, "", 0);
}

BOOL PerUserIniPath(const char *appDataFolder, const char *modulePath, char *iniPath, size_t capacity)
{
    size_t baseStart, extensionStart;
    SplitLastComponent(modulePath, &baseStart, &extensionStart);

    char folder[SETTINGS_PATH_SIZE];
    size_t folderLength = strlen(appDataFolder);
    BOOL hasSeparator = folderLength > 0 && (appDataFolder[folderLength - 1] == '\\' || appDataFolder[folderLength - 1] == '/');
    int n = snprintf(folder, sizeof folder, "%s%s" PER_USER_FOLDER_NAME "\\",
                     appDataFolder, hasSeparator ? "" : "\\");
    if (n < 0 || (size_t)n >= sizeof folder) {
        if (capacity > 0)
            iniPath[0] = '\0';
        return FALSE;
    }
    return JoinParts(iniPath, capacity, folder, (size_t)n,
                     modulePath + baseStart, extensionStart - baseStart, ".ini", 4);
}

BOOL TemporarySettingsPath(const char *iniPath, char *tempPath, size_t capacity)
{
    return JoinParts(tempPath, capacity, iniPath, strlen(iniPath), ".tmp", 4, "", 0);
}

// A file that another program holds open is writable all the same: the save
// is refused and reported, rather than the settings moved for good to the
// per-user file over a passing lock.
static BOOL OpensForWriting(const char *path)
{
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileA(path, GENERIC_WRITE, share, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    CloseHandle(file);
    return TRUE;
}

BOOL CanWriteOrCreate(const char *path)
{
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES && !OpensForWriting(path))
        return FALSE;
    // The save replaces the file by renaming a new one over it, so the folder
    // must take a new file even where the old one could be written in place.
    char temp[SETTINGS_PATH_SIZE];
    if (!TemporarySettingsPath(path, temp, sizeof temp))
        return FALSE;
    DWORD attributes = GetFileAttributesA(temp);
    if (attributes != INVALID_FILE_ATTRIBUTES)   // left by a save that never finished
        return !(attributes & FILE_ATTRIBUTE_DIRECTORY) && OpensForWriting(temp);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileA(temp, GENERIC_WRITE | DELETE, share, NULL, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(file);
    return TRUE;
}

BOOL MakeSettingsFolder(const char *iniPath)
{
    size_t baseStart, extensionStart;
    SplitLastComponent(iniPath, &baseStart, &extensionStart);
    if (baseStart < 2 || iniPath[baseStart - 1] == ':')
        return TRUE;
    char folder[SETTINGS_PATH_SIZE];
    if (!JoinParts(folder, sizeof folder, iniPath, baseStart - 1, "", 0, "", 0))
        return FALSE;
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return CreateDirectoryA(folder, NULL) || GetLastError() == ERROR_ALREADY_EXISTS;
}

// The module this code was linked into: the screen saver file, not a host
// that loaded or started it.
static BOOL RunningModulePath(char *path, DWORD capacity)
{
    HMODULE module = NULL;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)&seams, &module))
        module = NULL;
    DWORD n = GetModuleFileNameA(module, path, capacity);
    if (n == 0 || n >= capacity) {
        path[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

static BOOL UserAppDataFolder(char *folder)
{
    folder[0] = '\0';
    return SUCCEEDED(SHGetFolderPathA(NULL, CSIDL_APPDATA, NULL, SHGFP_TYPE_CURRENT, folder)) && folder[0];
}

// The two places of the settings file for the running module (or the one
// the seams name); a place whose path cannot be formed comes back empty.
struct SettingsPlaces {
    char beside[SETTINGS_PATH_SIZE];
    char perUser[SETTINGS_PATH_SIZE];
};

static void FindSettingsPlaces(SettingsPlaces *places)
{
    places->beside[0] = '\0';
    places->perUser[0] = '\0';

    char ownModule[SETTINGS_PATH_SIZE];
    const char *modulePath = seams.modulePath;
    if (!modulePath) {
        if (!RunningModulePath(ownModule, sizeof ownModule))
            return;
        modulePath = ownModule;
    }
    char ownAppData[SETTINGS_PATH_SIZE];
    const char *appDataFolder = seams.appDataFolder;
    if (!appDataFolder && UserAppDataFolder(ownAppData))
        appDataFolder = ownAppData;

    IniPathForModule(modulePath, places->beside, sizeof places->beside);
    if (appDataFolder)
        PerUserIniPath(appDataFolder, modulePath, places->perUser, sizeof places->perUser);
}

static BOOL Exists(const char *path)
{
    return path[0] && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

static BOOL CopyChoice(const char *chosen, char *path, size_t capacity)
{
    size_t length = strlen(chosen);
    if (length == 0 || length >= capacity)
        return FALSE;
    memcpy(path, chosen, length + 1);
    return TRUE;
}

BOOL SettingsFileToRead(char *path, size_t capacity)
{
    if (capacity == 0)
        return FALSE;
    path[0] = '\0';
    SettingsPlaces places;
    FindSettingsPlaces(&places);
    if (Exists(places.perUser))
        return CopyChoice(places.perUser, path, capacity);
    if (Exists(places.beside))
        return CopyChoice(places.beside, path, capacity);
    return FALSE;
}

BOOL SettingsFileToSave(char *path, size_t capacity, BOOL *perUser)
{
    if (perUser)
        *perUser = FALSE;
    if (capacity == 0)
        return FALSE;
    path[0] = '\0';
    SettingsPlaces places;
    FindSettingsPlaces(&places);
    BOOL (*canWrite)(const char *) = seams.canWriteOrCreate ? seams.canWriteOrCreate : CanWriteOrCreate;

    const char *chosen = places.perUser;
    if (!Exists(places.perUser) && places.beside[0] && (!places.perUser[0] || canWrite(places.beside)))
        chosen = places.beside;
    if (!CopyChoice(chosen, path, capacity))
        return FALSE;
    if (perUser)
        *perUser = (chosen == places.perUser);
    return TRUE;
}
