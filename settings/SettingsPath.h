// Where the settings file lives.
//
// Its name is the module's own path with the last extension replaced by
// ".ini". Screen savers are often installed where a normal user cannot write,
// for example by an administrator who puts a prepared file beside them, so
// there are two places: the file beside the module and the per-user file
// %APPDATA%\Tavrelle\<base name>.ini.
//   Reading takes the per-user file when it exists, else the file beside the
//   module when it exists (read-only or not), else none: the defaults. A
//   folder of that name is no settings file. It only asks what exists, so a
//   start writes nothing anywhere.
//   Saving takes the per-user file when it exists (it is the one read), else
//   the file beside the module when a save can replace it there, else the
//   per-user file (SaveSettings makes its folder). A file with the read-only
//   attribute is never replaced, whoever runs the save. From the first save
//   into the per-user file on, that file is the one read.
// Paths are wide, so that a module or a user folder named in any script works
// on every system.
#ifndef TAVRELLE_SETTINGS_PATH_H
#define TAVRELLE_SETTINGS_PATH_H

#include <windows.h>
#include <stddef.h>

enum { SETTINGS_PATH_SIZE = MAX_PATH };   // characters, the terminator included

// The folder under the user's application-data folder that holds per-user files.
#define PER_USER_FOLDER_NAME L"Tavrelle"

// modulePath with its last extension replaced by ".ini" ("D:\x\my.saver.scr"
// gives "D:\x\my.saver.ini"; a name without extension gets ".ini" appended).
// FALSE, with an empty iniPath, when the result does not fit.
BOOL IniPathForModule(const WCHAR *modulePath, WCHAR *iniPath, size_t capacity);

// <appDataFolder>\Tavrelle\<base name of modulePath>.ini; FALSE when it does not fit.
BOOL PerUserIniPath(const WCHAR *appDataFolder, const WCHAR *modulePath, WCHAR *iniPath, size_t capacity);

// iniPath with ".tmp" appended: the name a save writes the new file under,
// in the target's own folder, before it replaces the target in one step.
// FALSE, with an empty tempPath, when it does not fit.
BOOL TemporarySettingsPath(const WCHAR *iniPath, WCHAR *tempPath, size_t capacity);

// Whether a save can replace path: nothing of that name but a file without
// the read-only attribute, which opens for writing, and its folder takes the
// temporary file (tried under that name and gone again when its handle
// closes). Changes no file.
BOOL CanWriteOrCreate(const WCHAR *path);

// Whether path names a file that a save may replace: it does not exist, or
// it is a file without the read-only attribute.
BOOL MayReplace(const WCHAR *path);

// Makes the folder that holds iniPath when it is missing (one level: the
// application-data folder itself must exist). TRUE when the folder is there.
BOOL MakeSettingsFolder(const WCHAR *iniPath);

// The file a load reads after the rule above. FALSE, with an empty path,
// when there is none (or no path can be formed): the defaults apply.
BOOL SettingsFileToRead(WCHAR *path, size_t capacity);

// The file a save writes after the rule above. *perUser, when given, tells
// whether it is the per-user file, whose folder may still have to be made.
// FALSE, with an empty path, when no path can be formed.
BOOL SettingsFileToSave(WCHAR *path, size_t capacity, BOOL *perUser = NULL);

// For tests: what the two choices ask the platform. Tests run with rights no
// user has and in folders of their own, so they choose here. A null member
// means the real one: the running module's path, the user's application-data
// folder, CanWriteOrCreate. The strings must outlive every later call. The
// setter returns the seams it replaces.
struct SettingsPathSeams {
    const WCHAR *modulePath;
    const WCHAR *appDataFolder;
    BOOL (*canWriteOrCreate)(const WCHAR *path);
};
SettingsPathSeams SetSettingsPathSeams(const SettingsPathSeams &seams);

#endif
