// The settings file as text: read and decoded the same on every system, and
// written back in the one encoding that holds it.
//
// The file is code page 932 text, as stored settings files have always been,
// whatever the system's own code page. Only a file holding characters that
// code page cannot spell (a folder or face name in another script) is UTF-16
// with a byte-order mark, which the profile functions read and keep. A file
// with a UTF-8 byte-order mark (as some editors save) is read as UTF-8, and
// UTF-16 saved without its mark is known by its NULs, as the text reader
// knows it (text/TextEncoding.h).
//
// Names and values are found as the profile functions find them: lines
// split at line feeds and at carriage returns and stripped of blanks;
// "[name]" starts a section (text after the last "]" is ignored); other
// lines are "name=value" with blanks around both dropped, or a name alone,
// which has no value. The first section of a name and its first key of a
// name count; names are compared without regard to the case of ASCII
// letters. Quotes around a whole value (" or ') are dropped.
#ifndef TAVRELLE_SETTINGS_FILE_H
#define TAVRELLE_SETTINGS_FILE_H

#include <windows.h>
#include <stddef.h>

struct SettingsText {
    WCHAR *text;     // length characters, not terminated; NULL when empty
    size_t length;
};

enum SettingsReadResult {
    SETTINGS_READ,
    SETTINGS_MISSING,      // no file of that name
    SETTINGS_UNREADABLE    // a file that exists but cannot be read
};

// Reads and decodes the file. A file another program holds without sharing
// is tried again for a moment before it counts as unreadable. On anything but
// SETTINGS_READ the text is empty.
SettingsReadResult ReadSettingsText(const WCHAR *path, SettingsText *text);
// For tests: the wait between two tries on a held file, so that a test can
// let the file go while the reader waits. A null member means Sleep. The
// setter returns the seams it replaces.
struct SettingsFileSeams {
    void(WINAPI *sleep)(DWORD milliseconds);
};
SettingsFileSeams SetSettingsFileSeams(const SettingsFileSeams &seams);
// The same for bytes already read.
void DecodeSettingsText(const unsigned char *bytes, size_t count, SettingsText *text);
void FreeSettingsText(SettingsText *text);

// The value of key in section, at most capacity - 1 characters and the
// terminator. FALSE, with value empty, when the key is missing or has no "=".
BOOL FindSettingsValue(const SettingsText *text, const WCHAR *section, const WCHAR *key,
                       WCHAR *value, size_t capacity);

// The file's bytes for text: code page 932 when every character has a form
// there, else UTF-16 LE after its byte-order mark. *bytes is allocated.
BOOL EncodeSettingsText(const SettingsText *text, unsigned char **bytes, size_t *count);
// Writes text to path as EncodeSettingsText encodes it, or as UTF-16 LE with
// its mark when asUtf16 is set (the form the profile functions then keep).
BOOL WriteSettingsText(const WCHAR *path, const SettingsText *text, BOOL asUtf16);

#endif
