// The settings store: the INI file and the settings fields of the record.
// Nothing is kept between calls: each operation finds the file afresh
// (SettingsFileToRead, SettingsFileToSave) and reads or writes it at once.
// The file is code page 932 text on every system (settings/SettingsFile.h).
#ifndef TAVRELLE_SETTINGS_STORE_H
#define TAVRELLE_SETTINGS_STORE_H

#include "saver/SaverState.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPath.h"

// Fills every settings field from the file, a default for each key missing,
// and sets timerInterval and chooseFont. Expects the record zeroed and window
// set: the default font height is measured on window's display. A TAB_LEN
// below 1 loads as 4; other odd values pass through (the display engine
// decides what it can draw). A file that exists but cannot be read gives the
// defaults and sets settingsUnreadable, so that nothing is saved over it.
void LoadSettings(SaverState *state);
// LoadSettings from the file at path rather than the one the saver finds;
// what reading it gave (a missing file gives the defaults).
SettingsReadResult LoadSettingsFile(SaverState *state, const WCHAR *path);
// The fields LoadSettings gives when there is no file, without reading or
// touching the file: the dialog's reset shows them while the old file stays
// as it is until OK.
void LoadDefaultSettings(SaverState *state);
// What a save starts from: the file the settings were read from, so that
// lines the program does not write stay; or nothing, after the dialog's reset.
enum SaveBase { SaveOntoCurrentFile, SaveOntoEmptyFile };

// Writes every key but POSE_SECOND into a complete new file beside the
// target, then puts it in the target's place in one step: the target is
// either the old file, byte for byte, or the new one. Returns TRUE only when
// the new file is in place; on FALSE no temporary file is left behind. A file
// read that cannot be read now fails the save rather than lose its lines; a
// read-only target is never replaced.
BOOL SaveSettings(const SaverState *state, SaveBase base);

// For tests: what the store asks of the platform, so that a write can fail
// part-way through. A null member means the real one (writeKey:
// WritePrivateProfileStringW). The setter returns the seams it replaces.
struct SettingsStoreSeams {
    BOOL(WINAPI *writeKey)(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path);
};
SettingsStoreSeams SetSettingsStoreSeams(const SettingsStoreSeams &seams);

#endif
