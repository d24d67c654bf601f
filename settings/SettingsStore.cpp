// The settings store: every key read with its default, written back in a fixed
// order through the profile functions, which keep whatever else the file holds.
// A save writes a whole new file and renames it over the old one, so that no
// failure or crash part-way leaves a file half new and half old.
#include "settings/SettingsStore.h"

#include <stdio.h>
#include <string.h>

static SettingsStoreSeams seams;

SettingsStoreSeams SetSettingsStoreSeams(const SettingsStoreSeams &replacement)
{
    SettingsStoreSeams previous = seams;
    seams = replacement;
    return previous;
}

static const char SYSTEM_SECTION[] = "SYSTEM";
static const char FONT_SECTION[] = "FONT";

// The built-in display font.
static const char FONT_FACE_NAME[] = "ＭＳ ゴシック";
enum {
    FONT_POINT_SIZE = 32,
    FONT_WEIGHT = FW_NORMAL,
    FONT_CHARSET = SHIFTJIS_CHARSET,
    FONT_OUT_PRECISION = OUT_STROKE_PRECIS,
    FONT_CLIP_PRECISION = CLIP_STROKE_PRECIS,
    FONT_QUALITY = DRAFT_QUALITY,
    FONT_PITCH_AND_FAMILY = FF_MODERN | FIXED_PITCH,
    FONT_COLOUR = 0x00FF00,   // green
    FONT_VERTICAL_MARGIN = 8
};

enum {
    DEFAULT_SCROLL_SPEED = 100,
    DEFAULT_POSE_SECONDS = 2,
    DEFAULT_DISPLAY_ORDER = 1,       // random
    DEFAULT_FILE_KIND = 7,           // every kind
    DEFAULT_MAX_SEARCH_FILES = 200,
    DEFAULT_CHANGE_TIME = 5,
    DEFAULT_TAB_LENGTH = 4,
    // Every speed paces itself inside this one period.
    TIMER_INTERVAL_MS = 10
};

// The height, in pixels and negative, of a 32-point font on window's display.
int DefaultFontHeight(HWND window)
{
    HDC dc = GetDC(window);
    int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return -MulDiv(FONT_POINT_SIZE, pixelsPerInch, 72);
}

static void SetUpChooseFont(SaverState *state, COLORREF colour)
{
    state->chooseFont.lStructSize = sizeof(CHOOSEFONTA);
    state->chooseFont.hwndOwner = state->window;
    state->chooseFont.lpLogFont = &state->logFont;
    state->chooseFont.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    state->chooseFont.rgbColors = colour;
    state->chooseFont.nFontType = SCREEN_FONTTYPE;
}

void ApplyDefaultFont()
{
    SaverState *state = GetSaverState();
    LOGFONTA *font = &state->logFont;
    font->lfHeight = DefaultFontHeight(state->window);
    font->lfWidth = 0;
    font->lfEscapement = 0;
    font->lfOrientation = 0;
    font->lfWeight = FONT_WEIGHT;
    font->lfItalic = TRUE;
    font->lfUnderline = FALSE;
    font->lfStrikeOut = FALSE;
    font->lfCharSet = FONT_CHARSET;
    font->lfOutPrecision = FONT_OUT_PRECISION;
    font->lfClipPrecision = FONT_CLIP_PRECISION;
    font->lfQuality = FONT_QUALITY;
    font->lfPitchAndFamily = FONT_PITCH_AND_FAMILY;
    memset(font->lfFaceName, 0, sizeof font->lfFaceName);
    memcpy(font->lfFaceName, FONT_FACE_NAME, sizeof FONT_FACE_NAME);
    SetUpChooseFont(state, FONT_COLOUR);
    state->verticalMargin = FONT_VERTICAL_MARGIN;
}

// A settings file of no path (its name could not be formed) reads as missing.
static int ReadNumber(const char *path, const char *section, const char *key, int defaultValue)
{
    if (!path[0])
        return defaultValue;
    return (int)GetPrivateProfileIntA(section, key, defaultValue, path);
}

static BYTE ReadByte(const char *path, const char *section, const char *key, int defaultValue)
{
    return (BYTE)(ReadNumber(path, section, key, defaultValue) & 0xFF);
}

// At most capacity - 1 bytes, cut as the profile functions cut them.
static void ReadText(const char *path, const char *section, const char *key, char *text, DWORD capacity)
{
    text[0] = '\0';
    if (path[0])
        GetPrivateProfileStringA(section, key, "", text, capacity, path);
    text[capacity - 1] = '\0';
}

// An empty path reads as a missing file: every key its default.
static void LoadSettingsFrom(const char *path)
{
    SaverState *state = GetSaverState();

    ReadText(path, SYSTEM_SECTION, "TEXT_FOLDER", state->textFolder, sizeof state->textFolder);
    state->scrollSpeed = ReadNumber(path, SYSTEM_SECTION, "SCROLL_SPEED", DEFAULT_SCROLL_SPEED);
    state->poseSeconds = ReadNumber(path, SYSTEM_SECTION, "POSE_SECOND", DEFAULT_POSE_SECONDS);
    state->displayOrder = ReadNumber(path, SYSTEM_SECTION, "DISPLAY_ORDER", DEFAULT_DISPLAY_ORDER);
    state->fileKind = ReadNumber(path, SYSTEM_SECTION, "DISPLAY_FILE_KIND", DEFAULT_FILE_KIND);
    state->maxSearchFiles = ReadNumber(path, SYSTEM_SECTION, "MAX_SEARCH_FILE_NUM", DEFAULT_MAX_SEARCH_FILES);
    state->searchSubfolders = ReadNumber(path, SYSTEM_SECTION, "TEXT_SEARCH_LOWER_FOLDER", 0);
    state->afterImage = ReadNumber(path, SYSTEM_SECTION, "AFTER_IMAGE", 0);
    state->effect = ReadNumber(path, SYSTEM_SECTION, "EFFECT", 0);
    state->soundMedia = ReadNumber(path, SYSTEM_SECTION, "SOUND_MEDIA", 0);
    state->soundOrder = ReadNumber(path, SYSTEM_SECTION, "SOUND_ORDER", 0);
    state->changeTime = ReadNumber(path, SYSTEM_SECTION, "CHANGE_TIME", DEFAULT_CHANGE_TIME);
    ReadText(path, SYSTEM_SECTION, "SOUND_FOLDER", state->soundFolder, sizeof state->soundFolder);
    state->soundSearchSubfolders = ReadNumber(path, SYSTEM_SECTION, "SOUND_SEARCH_LOWER_FOLDER", 0);

    state->timerInterval = TIMER_INTERVAL_MS;

    // Tab expansion divides by the tab length; a hand-edited 0 or less would
    // leave it nothing to divide by.
    state->tabLength = ReadNumber(path, SYSTEM_SECTION, "TAB_LEN", DEFAULT_TAB_LENGTH);
    if (state->tabLength < 1)
        state->tabLength = DEFAULT_TAB_LENGTH;

    LOGFONTA *font = &state->logFont;
    ReadText(path, FONT_SECTION, "LF_FACENAME", font->lfFaceName, sizeof font->lfFaceName);
    // Without a face the whole font section is the built-in one, margin and
    // colour included.
    if (!font->lfFaceName[0]) {
        ApplyDefaultFont();
        return;
    }
    font->lfCharSet = ReadByte(path, FONT_SECTION, "LF_CHARSET", FONT_CHARSET);
    font->lfClipPrecision = ReadByte(path, FONT_SECTION, "LF_CLIPPRECISION", FONT_CLIP_PRECISION);
    font->lfEscapement = ReadNumber(path, FONT_SECTION, "LF_ESCAPEMENT", 0);
    font->lfHeight = ReadNumber(path, FONT_SECTION, "LF_HEIGHT", DefaultFontHeight(state->window));
    font->lfItalic = ReadByte(path, FONT_SECTION, "LF_ITALIC", FALSE);
    font->lfOrientation = ReadNumber(path, FONT_SECTION, "LF_ORIENTATION", 0);
    font->lfOutPrecision = ReadByte(path, FONT_SECTION, "LF_OUTPRECISION", FONT_OUT_PRECISION);
    font->lfPitchAndFamily = ReadByte(path, FONT_SECTION, "LF_PITCHANDFAMILY", FONT_PITCH_AND_FAMILY);
    font->lfQuality = ReadByte(path, FONT_SECTION, "LF_QUALITY", FONT_QUALITY);
    font->lfStrikeOut = ReadByte(path, FONT_SECTION, "LF_STRIKEOUT", FALSE);
    font->lfUnderline = ReadByte(path, FONT_SECTION, "LF_UNDERLINE", FALSE);
    font->lfWeight = ReadNumber(path, FONT_SECTION, "LF_WEIGHT", FONT_WEIGHT);
    font->lfWidth = ReadNumber(path, FONT_SECTION, "LF_WIDTH", 0);
    // Passed through as read: a margin so negative that the line pitch drops
    // below 1 is made safe where the pitch is made, in the display engine's
    // MeasureText (its LinePitch), which knows the text height.
    state->verticalMargin = ReadNumber(path, FONT_SECTION, "VERTICAL_MARGIN", FONT_VERTICAL_MARGIN);
    SetUpChooseFont(state, (COLORREF)ReadNumber(path, FONT_SECTION, "LF_RGBCOLORS", FONT_COLOUR));
}

static BOOL WriteText(const char *path, const char *section, const char *key, const char *value)
{
    return (seams.writeKey ? seams.writeKey : WritePrivateProfileStringA)(section, key, value, path);
}

static BOOL WriteNumber(const char *path, const char *section, const char *key, int value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return WriteText(path, section, key, text);
}

void LoadSettings()
{
    char path[SETTINGS_PATH_SIZE];
    SettingsFileToRead(path, sizeof path);
    LoadSettingsFrom(path);
}

void LoadDefaultSettings()
{
    LoadSettingsFrom("");
}

// Each key is its own write; the first one refused ends the save.
static BOOL WriteEveryKey(const char *path)
{
    const SaverState *state = GetSaverState();
    const char *s = SYSTEM_SECTION;
    BOOL ok = WriteText(path, s, "TEXT_FOLDER", state->textFolder)
        && WriteNumber(path, s, "SCROLL_SPEED", state->scrollSpeed)
        && WriteNumber(path, s, "DISPLAY_ORDER", state->displayOrder)
        && WriteNumber(path, s, "DISPLAY_FILE_KIND", state->fileKind)
        && WriteNumber(path, s, "MAX_SEARCH_FILE_NUM", state->maxSearchFiles)
        && WriteNumber(path, s, "TEXT_SEARCH_LOWER_FOLDER", state->searchSubfolders)
        && WriteNumber(path, s, "AFTER_IMAGE", state->afterImage)
        && WriteNumber(path, s, "EFFECT", state->effect)
        && WriteNumber(path, s, "SOUND_MEDIA", state->soundMedia)
        && WriteNumber(path, s, "SOUND_ORDER", state->soundOrder)
        && WriteNumber(path, s, "CHANGE_TIME", state->changeTime)
        && WriteText(path, s, "SOUND_FOLDER", state->soundFolder)
        && WriteNumber(path, s, "SOUND_SEARCH_LOWER_FOLDER", state->soundSearchSubfolders)
        && WriteNumber(path, s, "TAB_LEN", state->tabLength);
    if (!ok)
        return FALSE;

    const LOGFONTA *font = &state->logFont;
    const char *f = FONT_SECTION;
    char colour[16];
    snprintf(colour, sizeof colour, "%ld", (long)state->chooseFont.rgbColors);
    return WriteText(path, f, "LF_FACENAME", font->lfFaceName)
        && WriteNumber(path, f, "LF_CHARSET", font->lfCharSet)
        && WriteNumber(path, f, "LF_CLIPPRECISION", font->lfClipPrecision)
        && WriteNumber(path, f, "LF_ESCAPEMENT", font->lfEscapement)
        && WriteNumber(path, f, "LF_HEIGHT", font->lfHeight)
        && WriteNumber(path, f, "LF_ITALIC", font->lfItalic)
        && WriteNumber(path, f, "LF_ORIENTATION", font->lfOrientation)
        && WriteNumber(path, f, "LF_OUTPRECISION", font->lfOutPrecision)
        && WriteNumber(path, f, "LF_PITCHANDFAMILY", font->lfPitchAndFamily)
        && WriteNumber(path, f, "LF_QUALITY", font->lfQuality)
        && WriteNumber(path, f, "LF_STRIKEOUT", font->lfStrikeOut)
        && WriteNumber(path, f, "LF_UNDERLINE", font->lfUnderline)
        && WriteNumber(path, f, "LF_WEIGHT", font->lfWeight)
        && WriteNumber(path, f, "LF_WIDTH", font->lfWidth)
        && WriteText(path, f, "LF_RGBCOLORS", colour)
        && WriteNumber(path, f, "VERTICAL_MARGIN", state->verticalMargin);
}

// Makes temp afresh (a normal file, whatever the attributes of the file it
// copies) holding source's bytes, or nothing when source is null. *made tells
// whether temp is now this save's to remove. A source that cannot be read
// fails the save rather than lose the lines it holds.
static BOOL StartTemporaryFile(const char *temp, const char *source, BOOL *made)
{
    HANDLE out = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    *made = out != INVALID_HANDLE_VALUE;
    if (!*made)
        return FALSE;
    BOOL ok = TRUE;
    if (source) {
        HANDLE in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        ok = in != INVALID_HANDLE_VALUE;
        char buffer[4096];
        for (DWORD got = 1; ok && got > 0;) {
            ok = ReadFile(in, buffer, sizeof buffer, &got, NULL);
            DWORD put = 0;
            if (ok && got > 0)
                ok = WriteFile(out, buffer, got, &put, NULL) && put == got;
        }
        if (in != INVALID_HANDLE_VALUE)
            CloseHandle(in);
    }
    CloseHandle(out);
    return ok;
}

// The profile functions close the file after each write; its bytes must be
// on the disk before the rename makes it the settings file.
static BOOL FlushToDisk(const char *path)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL ok = FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
}

BOOL SaveSettings(SaveBase base)
{
    char target[SETTINGS_PATH_SIZE];
    BOOL perUser = FALSE;
    if (!SettingsFileToSave(target, sizeof target, &perUser))
        return FALSE;
    if (perUser && !MakeSettingsFolder(target))
        return FALSE;
    char temp[SETTINGS_PATH_SIZE];
    if (!TemporarySettingsPath(target, temp, sizeof temp))
        return FALSE;

    // The file the settings were read from: the target itself, or a prepared
    // file beside the module that the per-user file takes over.
    char current[SETTINGS_PATH_SIZE];
    const char *source = NULL;
    if (base == SaveOntoCurrentFile && SettingsFileToRead(current, sizeof current))
        source = current;

    BOOL made = FALSE;
    BOOL saved = StartTemporaryFile(temp, source, &made)
        && WriteEveryKey(temp)
        && FlushToDisk(temp)
        && MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!saved && made)
        DeleteFileA(temp);
    return saved;
}

void ResetSettings()
{
    char path[SETTINGS_PATH_SIZE];
    if (!SettingsFileToRead(path, sizeof path))
        return;
    DeleteFileA(path);
    // With the per-user file gone the load may fall back to an older file
    // beside the module; that one goes too, so the next load gives the defaults.
    char next[SETTINGS_PATH_SIZE];
    if (SettingsFileToRead(next, sizeof next) && strcmp(next, path) != 0)
        DeleteFileA(next);
}
