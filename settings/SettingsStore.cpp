// The settings store: one table of keys, which the load and the save both
// walk. The load reads the file itself (settings/SettingsFile.h), so that it
// reads the same on every system; the save has the profile functions write
// each key into a copy of the file, so that the lines it does not write stay
// as the platform keeps them, then renames the finished copy over the old
// file, so that no failure or crash part-way leaves a file half new and half old.
#include "settings/SettingsStore.h"
#include "settings/SettingsFile.h"
#include "platform/Scoped.h"

#include <stddef.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

static SettingsStoreSeams seams;

SettingsStoreSeams SetSettingsStoreSeams(const SettingsStoreSeams &replacement)
{
    SettingsStoreSeams previous = seams;
    seams = replacement;
    return previous;
}

enum {
    DEFAULT_TAB_LENGTH = 4,
    // Every speed paces itself inside this one period.
    TIMER_INTERVAL_MS = 10,
    // A number is read from at most this many characters, as the profile
    // functions read one.
    NUMBER_TEXT_SIZE = 30
};

// ---- The keys ------------------------------------------------------------------

enum KeyKind {
    KEY_WIDE,     // a WCHAR field of the record: the value's characters as they are
    KEY_NUMBER,   // a 32-bit field (int, LONG or COLORREF), "%d"
    KEY_BYTE,     // an 8-bit member of the font: the low 8 bits of the number read
};

enum KeyDefault {
    FIXED_DEFAULT,         // defaultValue
    FONT_HEIGHT_DEFAULT    // the built-in font's height on the record's window
};

struct SettingsKey {
    const WCHAR *section;
    const WCHAR *name;
    KeyKind kind;
    size_t field;          // offsetof(SaverState, ...)
    size_t size;           // of a wide field, in bytes
    int defaultValue;
    KeyDefault defaultKind;
    bool written;          // POSE_SECOND is read, never written
};

#define SYSTEM L"SYSTEM"
#define FONT L"FONT"
#define WIDE_KEY(section, name, field) { section, name, KEY_WIDE, offsetof(SaverState, field), sizeof(((SaverState *)0)->field), 0, FIXED_DEFAULT, true }
#define NUMBER_KEY(section, name, field, value) { section, name, KEY_NUMBER, offsetof(SaverState, field), 0, value, FIXED_DEFAULT, true }
#define BYTE_KEY(name, member, value) { FONT, name, KEY_BYTE, offsetof(SaverState, logFont.member), 0, value, FIXED_DEFAULT, true }

// In the order a save writes them. The FONT keys after LF_FACENAME are read
// only when the file names a face: without one the whole font is the
// built-in one, margin and colour included.
static const SettingsKey KEYS[] = {
    WIDE_KEY(SYSTEM, L"TEXT_FOLDER", textFolder),
    NUMBER_KEY(SYSTEM, L"SCROLL_SPEED", scrollSpeed, 100),
    { SYSTEM, L"POSE_SECOND", KEY_NUMBER, offsetof(SaverState, poseSeconds), 0, 2, FIXED_DEFAULT, false },
    NUMBER_KEY(SYSTEM, L"DISPLAY_ORDER", displayOrder, ORDER_RANDOM),
    NUMBER_KEY(SYSTEM, L"DISPLAY_FILE_KIND", fileKind, 7),           // every kind
    NUMBER_KEY(SYSTEM, L"MAX_SEARCH_FILE_NUM", maxSearchFiles, 200),
    NUMBER_KEY(SYSTEM, L"TEXT_SEARCH_LOWER_FOLDER", searchSubfolders, 0),
    NUMBER_KEY(SYSTEM, L"AFTER_IMAGE", afterImage, 0),
    NUMBER_KEY(SYSTEM, L"EFFECT", effect, 0),
    NUMBER_KEY(SYSTEM, L"SOUND_MEDIA", soundMedia, 0),
    NUMBER_KEY(SYSTEM, L"SOUND_ORDER", soundOrder, 0),
    NUMBER_KEY(SYSTEM, L"CHANGE_TIME", changeTime, 5),
    WIDE_KEY(SYSTEM, L"SOUND_FOLDER", soundFolder),
    NUMBER_KEY(SYSTEM, L"SOUND_SEARCH_LOWER_FOLDER", soundSearchSubfolders, 0),
    NUMBER_KEY(SYSTEM, L"TAB_LEN", tabLength, DEFAULT_TAB_LENGTH),
    WIDE_KEY(FONT, L"LF_FACENAME", logFont.lfFaceName),
    BYTE_KEY(L"LF_CHARSET", lfCharSet, FONT_CHARSET),
    BYTE_KEY(L"LF_CLIPPRECISION", lfClipPrecision, FONT_CLIP_PRECISION),
    NUMBER_KEY(FONT, L"LF_ESCAPEMENT", logFont.lfEscapement, 0),
    { FONT, L"LF_HEIGHT", KEY_NUMBER, offsetof(SaverState, logFont.lfHeight), 0, 0, FONT_HEIGHT_DEFAULT, true },
    BYTE_KEY(L"LF_ITALIC", lfItalic, FALSE),
    NUMBER_KEY(FONT, L"LF_ORIENTATION", logFont.lfOrientation, 0),
    BYTE_KEY(L"LF_OUTPRECISION", lfOutPrecision, FONT_OUT_PRECISION),
    BYTE_KEY(L"LF_PITCHANDFAMILY", lfPitchAndFamily, FONT_PITCH_AND_FAMILY),
    BYTE_KEY(L"LF_QUALITY", lfQuality, FONT_QUALITY),
    BYTE_KEY(L"LF_STRIKEOUT", lfStrikeOut, FALSE),
    BYTE_KEY(L"LF_UNDERLINE", lfUnderline, FALSE),
    NUMBER_KEY(FONT, L"LF_WEIGHT", logFont.lfWeight, FONT_WEIGHT),
    NUMBER_KEY(FONT, L"LF_WIDTH", logFont.lfWidth, 0),
    NUMBER_KEY(FONT, L"LF_RGBCOLORS", chooseFont.rgbColors, FONT_COLOUR),
    NUMBER_KEY(FONT, L"VERTICAL_MARGIN", verticalMargin, FONT_VERTICAL_MARGIN),
};
static const size_t KEY_COUNT = sizeof KEYS / sizeof KEYS[0];

#undef SYSTEM
#undef FONT
#undef WIDE_KEY
#undef NUMBER_KEY
#undef BYTE_KEY

static void *FieldOf(SaverState *state, const SettingsKey &key)
{
    return (char *)state + key.field;
}

// Number fields are copied, not cast, as they are of three 32-bit types.
static_assert(sizeof(int) == 4 && sizeof(LONG) == 4 && sizeof(COLORREF) == 4, "32-bit number fields");

// The index of the face key, LF_FACENAME, in KEYS: the keys after it are
// read only when the file names a face.
static size_t FaceKey()
{
    size_t i = 0;
    while (i < KEY_COUNT && wcscmp(KEYS[i].name, L"LF_FACENAME") != 0)
        ++i;
    return i;
}

static int NumberField(const void *field)
{
    int value;
    memcpy(&value, field, sizeof value);
    return value;
}

// ---- Loading -------------------------------------------------------------------

// A decimal number with an optional sign, from its leading digits: "120abc"
// is 120, "fast" is 0. Digits beyond 32 bits wrap, as the profile functions
// wrap them.
static int ParseNumber(const WCHAR *text)
{
    const WCHAR *p = text;
    bool negative = false;
    if (*p == L'+' || *p == L'-')
        negative = *p++ == L'-';
    unsigned value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p)
        value = value * 10u + (unsigned)(*p - L'0');
    return (int)(negative ? 0u - value : value);
}

// A missing key, or one with an empty value, gives the default.
static int ReadNumber(const SettingsText *file, const SettingsKey &key, int defaultValue)
{
    WCHAR text[NUMBER_TEXT_SIZE];
    if (!FindSettingsValue(file, key.section, key.name, text, NUMBER_TEXT_SIZE) || !text[0])
        return defaultValue;
    return ParseNumber(text);
}

// A wide field holds at most size / sizeof(WCHAR) - 1 characters of the value.
static void ReadWide(const SettingsText *file, const SettingsKey &key, WCHAR *field)
{
    size_t characters = key.size / sizeof(WCHAR);
    field[0] = L'\0';
    if (!FindSettingsValue(file, key.section, key.name, field, characters))
        field[0] = L'\0';
    field[characters - 1] = L'\0';
}

static void ReadKey(SaverState *state, const SettingsText *file, const SettingsKey &key)
{
    void *field = FieldOf(state, key);
    int defaultValue = key.defaultKind == FONT_HEIGHT_DEFAULT ? DefaultFontHeight(state->window) : key.defaultValue;
    switch (key.kind) {
    case KEY_WIDE:
        ReadWide(file, key, (WCHAR *)field);
        break;
    case KEY_NUMBER: {
        int value = ReadNumber(file, key, defaultValue);
        memcpy(field, &value, sizeof value);
        break;
    }
    case KEY_BYTE:
        *(BYTE *)field = (BYTE)(ReadNumber(file, key, defaultValue) & 0xFF);
        break;
    }
}

// An empty text reads as a file without keys: every key its default.
static void LoadSettingsFrom(SaverState *state, const SettingsText *file)
{
    const size_t faceKey = FaceKey();
    for (size_t i = 0; i < faceKey; ++i)
        ReadKey(state, file, KEYS[i]);
    state->timerInterval = TIMER_INTERVAL_MS;
    // Tab expansion divides by the tab length; a hand-edited 0 or less would
    // leave it nothing to divide by.
    if (state->tabLength < 1)
        state->tabLength = DEFAULT_TAB_LENGTH;

    ReadKey(state, file, KEYS[faceKey]);
    if (!state->logFont.lfFaceName[0]) {
        ApplyDefaultFont(state);
        return;
    }
    for (size_t i = faceKey + 1; i < KEY_COUNT; ++i)
        ReadKey(state, file, KEYS[i]);
    SetUpChooseFont(state, state->chooseFont.rgbColors);
}

void LoadSettings(SaverState *state)
{
    SettingsText file = { NULL, 0 };
    WCHAR path[SETTINGS_PATH_SIZE];
    state->settingsUnreadable = SettingsFileToRead(path, SETTINGS_PATH_SIZE) &&
                                ReadSettingsText(path, &file) == SETTINGS_UNREADABLE;
    LoadSettingsFrom(state, &file);
    FreeSettingsText(&file);
}

SettingsReadResult LoadSettingsFile(SaverState *state, const WCHAR *path)
{
    SettingsText file = { NULL, 0 };
    SettingsReadResult result = ReadSettingsText(path, &file);
    state->settingsUnreadable = result == SETTINGS_UNREADABLE;
    LoadSettingsFrom(state, &file);
    FreeSettingsText(&file);
    return result;
}

void LoadDefaultSettings(SaverState *state)
{
    SettingsText none = { NULL, 0 };
    LoadSettingsFrom(state, &none);
}

// ---- Saving --------------------------------------------------------------------

static BOOL WriteKey(const WCHAR *path, const SaverState *state, const SettingsKey &key)
{
    WCHAR value[FOLDER_TEXT_SIZE];
    const void *field = (const char *)state + key.field;
    switch (key.kind) {
    case KEY_WIDE:
        lstrcpynW(value, (const WCHAR *)field, FOLDER_TEXT_SIZE);
        break;
    case KEY_NUMBER:
        swprintf(value, FOLDER_TEXT_SIZE, L"%d", NumberField(field));
        break;
    case KEY_BYTE:
        swprintf(value, FOLDER_TEXT_SIZE, L"%d", *(const BYTE *)field);
        break;
    }
    return (seams.writeKey ? seams.writeKey : WritePrivateProfileStringW)(key.section, key.name, value, path);
}

// Each key is its own write; the first one refused ends the save.
static BOOL WriteEveryKey(const WCHAR *path, const SaverState *state)
{
    for (size_t i = 0; i < KEY_COUNT; ++i) {
        if (KEYS[i].written && !WriteKey(path, state, KEYS[i]))
            return FALSE;
    }
    return TRUE;
}

// The copy the profile functions write into starts as the text of the file
// the settings were read from, or as nothing, in UTF-16, so that every
// character survives their writing on any system.
static BOOL StartTemporaryFile(const WCHAR *temp, const SettingsText *text)
{
    return WriteSettingsText(temp, text, TRUE);
}

// The finished copy in the form stored files take: code page 932 text
// unless it holds a character that code page cannot spell.
static BOOL StoreTemporaryFile(const WCHAR *temp)
{
    SettingsText text = { NULL, 0 };
    BOOL ok = ReadSettingsText(temp, &text) == SETTINGS_READ && WriteSettingsText(temp, &text, FALSE);
    FreeSettingsText(&text);
    return ok;
}

// The profile functions close the file after each write; its bytes must be
// on the disk before the rename makes it the settings file.
static BOOL FlushToDisk(const WCHAR *path)
{
    ScopedHandle file(CreateFileW(path, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL));
    return file.Valid() && FlushFileBuffers(file.Get());
}

BOOL SaveSettings(const SaverState *state, SaveBase base)
{
    WCHAR target[SETTINGS_PATH_SIZE];
    BOOL perUser = FALSE;
    if (!SettingsFileToSave(target, SETTINGS_PATH_SIZE, &perUser) || !MayReplace(target))
        return FALSE;
    if (perUser && !MakeSettingsFolder(target))
        return FALSE;
    WCHAR temp[SETTINGS_PATH_SIZE];
    if (!TemporarySettingsPath(target, temp, SETTINGS_PATH_SIZE))
        return FALSE;

    // The file the settings were read from: the target itself, or a prepared
    // file beside the module that the per-user file takes over.
    WCHAR current[SETTINGS_PATH_SIZE];
    const WCHAR *source = NULL;
    if (base == SaveOntoCurrentFile && SettingsFileToRead(current, SETTINGS_PATH_SIZE))
        source = current;

    // A file read that cannot be read now fails the save rather than lose
    // the lines it holds.
    SettingsText text = { NULL, 0 };
    if (source && ReadSettingsText(source, &text) != SETTINGS_READ)
        return FALSE;
    BOOL saved = StartTemporaryFile(temp, &text)
        && WriteEveryKey(temp, state)
        && StoreTemporaryFile(temp)
        && FlushToDisk(temp)
        && MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    FreeSettingsText(&text);
    // A folder of the temporary file's name is not removed by this.
    if (!saved)
        DeleteFileW(temp);
    return saved;
}
