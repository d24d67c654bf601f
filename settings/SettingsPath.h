// Where the settings file lives.
//
// Its name is the module's own path with the last extension replaced by
// ".ini". Screen savers are often installed where a normal user cannot write,
// so the file is, in this order:
//   1. %APPDATA%\Tavrelle\<base name>.ini, when that file exists;
//   2. the file beside the module, when it can be written or created;
//   3. that per-user file again (SaveSettings makes its folder).
// Load, save and reset all go through SettingsFilePath, so they always agree.
#ifndef TAVRELLE_SETTINGS_PATH_H
#define TAVRELLE_SETTINGS_PATH_H

#include <windows.h>
#include <stddef.h>

enum { SETTINGS_PATH_SIZE = MAX_PATH };

// The folder under the user's application-data folder that holds per-user files.
#define PER_USER_FOLDER_NAME "Tavrelle"

// modulePath with its last extension replaced by ".ini" ("D:\x\my.saver.scr"
// gives "D:\x\my.saver.ini"; a name without extension gets ".ini" appended).
// Paths are CP932 bytes, so a trail byte 0x5C is not taken for a backslash.
// FALSE, with an empty iniPath, when the result does not fit.
BOOL IniPathForModule(const char *modulePath, char *iniPath, size_t capacity);

// <appDataFolder>\Tavrelle\<base name of modulePath>.ini; FALSE when it does not fit.
BOOL PerUserIniPath(const char *appDataFolder, const char *modulePath, char *iniPath, size_t capacity);

// Whether a file can be written, or created when it is missing. Leaves no
// file behind and changes none.
BOOL CanWriteOrCreate(const char *path);

// Makes the folder that holds iniPath when it is missing (one level: the
// application-data folder itself must exist). TRUE when the folder is there.
BOOL MakeSettingsFolder(const char *iniPath);

// The settings file of the running module after the rule above. *perUser, when
// given, tells whether the choice is the per-user file. FALSE, with an empty
// path, when no path can be formed; the store then falls back to the defaults.
BOOL SettingsFilePath(char *path, size_t capacity, BOOL *perUser = NULL);

// What SettingsFilePath asks the platform. A null member means the real one:
// the running module's path, the user's application-data folder, and
// CanWriteOrCreate. Tests run with rights no user has, so they choose here.
struct SettingsHome {
    const char *modulePath;
    const char *appDataFolder;
    BOOL (*canWriteOrCreate)(const char *path);
};

// For tests: the strings must outlive every later call; null restores the real home.
void SetSettingsHome(const SettingsHome *home);

#endif
