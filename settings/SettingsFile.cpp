/*
 * Turns a settings file into wide text, finds single values in that text, and encodes text back
 * into a file. ReadSettingsText opens the file, reads it whole and hands the bytes to
 * DecodeSettingsText, which picks the encoding; FindSettingsValue then walks the text line by line
 * without changing it. WriteSettingsText goes the other way through one of the two encoders. A
 * SettingsText is counted, not null-terminated, and owns its buffer until FreeSettingsText.
 */
#include "settings/SettingsFile.h"
#include "text/TextEncoding.h"
#include "platform/Allocate.h"

#include "text/TextEncoding.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

enum {
    SETTINGS_CODE_PAGE = TEXT_CODE_PAGE,
    LOCKED_RETRIES = 10,      // a file held without sharing, tried this often
    LOCKED_RETRY_MS = 50      // and this far apart, before it is unreadable
};

static const unsigned char UTF16LE_MARK[] = { 0xFF, 0xFE };
static const unsigned char UTF16BE_MARK[] = { 0xFE, 0xFF };
static const unsigned char UTF8_MARK[] = { 0xEF, 0xBB, 0xBF };

static SettingsFileSeams seams;

SettingsFileSeams SetSettingsFileSeams(const SettingsFileSeams &replacement)
{
    SettingsFileSeams previous = seams;
    seams = replacement;
    return previous;
}

// Clears the fields as well, so a second call finds NULL and does nothing.
void FreeSettingsText(SettingsText *text)
{
    free(text->text);
    text->text = NULL;
    text->length = 0;
}

static BOOL StartsWith(const unsigned char *bytes, size_t count, const unsigned char *mark, size_t markCount)
{
    // The count is compared first, so that a file shorter than the mark is not read past its end.
    return count >= markCount && memcmp(bytes, mark, markCount) == 0;
}

static void DecodeBytes(UINT codePage, const unsigned char *bytes, size_t count, SettingsText *text)
{
    if (count == 0 || count > (size_t)INT_MAX)
        return;
    // The first call only measures. With flags 0, malformed bytes do not make the conversion fail.
    int length = MultiByteToWideChar(codePage, 0, (const char *)bytes, (int)count, NULL, 0);
    if (length <= 0)
        return;
    // A text that could not be held would read as a file without keys, and
    // a save would then write the defaults over the user's settings.
    text->text = (WCHAR *)AllocateOrExit((size_t)length * sizeof(WCHAR));
    text->length = (size_t)MultiByteToWideChar(codePage, 0, (const char *)bytes, (int)count, text->text, length);
}

static void DecodeUtf16(const unsigned char *bytes, size_t count, BOOL bigEndian, SettingsText *text)
{
    // An odd last byte is dropped: 7 bytes give 3 characters.
    size_t length = count / 2;
    if (length == 0)
        return;
    text->text = (WCHAR *)AllocateOrExit(length * sizeof(WCHAR));
    for (size_t i = 0; i < length; ++i) {
        unsigned first = bytes[2 * i], second = bytes[2 * i + 1];
        // Little-endian 41 00 gives 0x00 << 8 | 0x41 = 0x0041; big-endian 00 41 gives the same.
        text->text[i] = (WCHAR)(bigEndian ? first << 8 | second : second << 8 | first);
    }
    text->length = length;
}

// Overwrites the fields without freeing them, so text must not still own a buffer. A mark decides
// first, then the UTF-16 pattern, and the code page takes the rest. The mark itself is skipped:
// left in, it would stand before a "[" on the first line and hide that section header.
void DecodeSettingsText(const unsigned char *bytes, size_t count, SettingsText *text)
{
    text->text = NULL;
    text->length = 0;
    if (StartsWith(bytes, count, UTF16LE_MARK, sizeof UTF16LE_MARK))
        DecodeUtf16(bytes + 2, count - 2, FALSE, text);
    else if (StartsWith(bytes, count, UTF16BE_MARK, sizeof UTF16BE_MARK))
        DecodeUtf16(bytes + 2, count - 2, TRUE, text);
    else if (StartsWith(bytes, count, UTF8_MARK, sizeof UTF8_MARK))
        DecodeBytes(CP_UTF8, bytes + 3, count - 3, text);
    else if (Utf16Pattern(bytes, count) != TEXT_CP932)
        DecodeUtf16(bytes, count, Utf16Pattern(bytes, count) == TEXT_UTF16BE, text);
    else
        DecodeBytes(SETTINGS_CODE_PAGE, bytes, count, text);
}

static HANDLE OpenForReading(const WCHAR *path, DWORD *error)
{
    // Sharing everything lets the open succeed beside a program that already has the file open for
    // writing, provided that program shares reading.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    for (int attempt = 0;; ++attempt) {
        HANDLE file = CreateFileW(path, GENERIC_READ, share, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        *error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        // Only a file held by someone else is worth waiting for; a missing one is reported at
        // once.
        bool held = *error == ERROR_SHARING_VIOLATION || *error == ERROR_LOCK_VIOLATION;
        // The tenth failure returns without sleeping, so the waits add up to at most 9 * 50 = 450
        // ms.
        if (!held || attempt + 1 >= LOCKED_RETRIES)
            return file;
        (seams.sleep ? seams.sleep : Sleep)(LOCKED_RETRY_MS);
    }
}

// Tells a file that is not there from one that is there but could not be read. Except on
// SETTINGS_READ, text stays empty.
SettingsReadResult ReadSettingsText(const WCHAR *path, SettingsText *text)
{
    text->text = NULL;
    text->length = 0;
    DWORD error;
    HANDLE file = OpenForReading(path, &error);
    if (file == INVALID_HANDLE_VALUE)
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? SETTINGS_MISSING : SETTINGS_UNREADABLE;
    SettingsReadResult result = SETTINGS_UNREADABLE;
    LARGE_INTEGER size;
    unsigned char *bytes = NULL;
    // The size limit keeps the casts below exact. The extra byte makes an empty file ask for 1
    // byte, since malloc(0) may return NULL and the file would then count as unreadable.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart < INT_MAX &&
        (bytes = (unsigned char *)malloc((size_t)size.QuadPart + 1)) != NULL) {
        DWORD got = 0;
        // A short read counts as unreadable, since keys in the lost part would seem absent.
        if (ReadFile(file, bytes, (DWORD)size.QuadPart, &got, NULL) && got == (DWORD)size.QuadPart) {
            DecodeSettingsText(bytes, got, text);
            result = SETTINGS_READ;
        }
    }
    free(bytes);
    CloseHandle(file);
    return result;
}

// ---- Finding a value ---------------------------------------------------------

static bool IsBlank(WCHAR c)
{
    // What the profile functions strip: white space, and Ctrl-Z, which some
    // old editors leave at the end of a file.
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0x1A;
}

// Folds A to Z only, whatever the locale; other letters must match exactly.
static WCHAR FoldAscii(WCHAR c)
{
    return c >= L'A' && c <= L'Z' ? (WCHAR)(c + 0x20) : c;
}

static bool SameName(const WCHAR *name, size_t length, const WCHAR *wanted)
{
    size_t i = 0;
    for (; i < length && wanted[i]; ++i)
        if (FoldAscii(name[i]) != FoldAscii(wanted[i]))
            return false;
    // Both must end together: "Key" against "Keys" stops at i = 3 with an "s" left over, and
    // fails.
    return i == length && !wanted[i];
}

// One line of the text, stripped of blanks at both ends.
struct Line {
    // Points into the SettingsText's buffer, so it is not terminated and lasts only as long as
    // that text.
    const WCHAR *start;
    size_t length;
};

// The cursor at starts at 0 and moves past each line end. For "a\r\nb" it goes 2, 3, 5 and yields
// "a", an empty line and "b"; 5 is past the length of 4, hence the >= test.
static bool NextLine(const SettingsText *text, size_t *at, Line *line)
{
    if (*at >= text->length)
        return false;
    const WCHAR *p = text->text + *at;
    const WCHAR *end = text->text + text->length;
    // A carriage return ends a line as a line feed does, so that a file with
    // CR-only line ends (as old Mac editors save) reads as the profile
    // functions read it.
    const WCHAR *lineEnd = p;
    while (lineEnd < end && *lineEnd != L'\n' && *lineEnd != L'\r')
        ++lineEnd;
    *at = (size_t)(lineEnd - text->text) + 1;
    while (p < lineEnd && IsBlank(*p))
        ++p;
    while (lineEnd > p && IsBlank(lineEnd[-1]))
        --lineEnd;
    line->start = p;
    line->length = (size_t)(lineEnd - p);
    return true;
}

// The name of a section header line: from after "[" to the last "]".
static bool SectionName(const Line &line, Line *name)
{
    if (line.length == 0 || line.start[0] != L'[')
        return false;
    // Searches from the right, stopping short of the "[": "[a]b]" matches at i = 5 and gives the 3
    // characters "a]b". Blanks inside the brackets stay part of the name.
    for (size_t i = line.length; i > 1; --i) {
        if (line.start[i - 1] == L']') {
            name->start = line.start + 1;
            name->length = i - 2;
            return true;
        }
    }
    return false;   // no "]": the line is taken as a key
}

// With room for at least one character, value is terminated whatever the result, and empty on
// FALSE. The first line with the key decides; "key=" is found, with an empty value.
BOOL FindSettingsValue(const SettingsText *text, const WCHAR *section, const WCHAR *key,
                       WCHAR *value, size_t capacity)
{
    if (capacity == 0)
        return FALSE;
    value[0] = L'\0';
    bool inSection = false;
    size_t at = 0;
    Line line;
    while (NextLine(text, &at, &line)) {
        if (line.length == 0)
            continue;
        Line name;
        if (SectionName(line, &name)) {
            if (inSection)
                return FALSE;   // only the first section of the name counts
            inSection = SameName(name.start, name.length, section);
            continue;
        }
        if (!inSection)
            continue;
        // Splits at the first "=", so "a=b=c" gives "b=c" for "a".
        const WCHAR *equals = (const WCHAR *)wmemchr(line.start, L'=', line.length);
        const WCHAR *nameEnd = equals ? equals : line.start + line.length;
        while (nameEnd > line.start && IsBlank(nameEnd[-1]))
            --nameEnd;
        if (!SameName(line.start, (size_t)(nameEnd - line.start), key))
            continue;
        if (!equals)
            return FALSE;   // a name alone has no value
        const WCHAR *start = equals + 1;
        const WCHAR *end = line.start + line.length;
        while (start < end && IsBlank(*start))
            ++start;
        // Takes off one matching pair of quotes and keeps blanks inside it. The length test leaves
        // a lone quote as it is.
        if (end - start >= 2 && (*start == L'"' || *start == L'\'') && end[-1] == *start) {
            ++start;
            --end;
        }
        // A value too long is cut: capacity 4 turns "abcdef" into "abc".
        size_t length = (size_t)(end - start);
        if (length > capacity - 1)
            length = capacity - 1;
        wmemcpy(value, start, length);
        value[length] = L'\0';
        return TRUE;
    }
    return FALSE;
}

// ---- Writing -----------------------------------------------------------------

static BOOL EncodeUtf16(const SettingsText *text, unsigned char **bytes, size_t *count)
{
    *count = sizeof UTF16LE_MARK + 2 * text->length;
    *bytes = (unsigned char *)malloc(*count);
    if (!*bytes)
        return FALSE;
    // The mark lets DecodeSettingsText recognise the encoding when the file is read again.
    memcpy(*bytes, UTF16LE_MARK, sizeof UTF16LE_MARK);
    unsigned char *p = *bytes + sizeof UTF16LE_MARK;
    for (size_t i = 0; i < text->length; ++i) {
        p[2 * i] = (unsigned char)(text->text[i] & 0xFF);
        p[2 * i + 1] = (unsigned char)(text->text[i] >> 8);
    }
    return TRUE;
}

BOOL EncodeSettingsText(const SettingsText *text, unsigned char **bytes, size_t *count)
{
    *bytes = NULL;
    *count = 0;
    // Keeps the cast to int exact and the UTF-16 size, 2 * length + 2, in range.
    if (text->length > (size_t)INT_MAX / 4)
        return FALSE;
    int length = (int)text->length;
    // The conversion rejects a length of 0, so empty text succeeds here with a count of 0 and a
    // buffer the caller still frees.
    if (length == 0) {
        *bytes = (unsigned char *)malloc(1);
        return *bytes != NULL;
    }
    // No best fit: a character the code page lacks must not turn into another.
    BOOL lacking = FALSE;
    // Measures and detects missing characters in one pass. CP_UTF8 accepts neither this flag nor
    // the lacking pointer: with it as the code page, the call would fail and all text would go out
    // as UTF-16.
    int needed = WideCharToMultiByte(SETTINGS_CODE_PAGE, WC_NO_BEST_FIT_CHARS, text->text, length,
                                     NULL, 0, NULL, &lacking);
    if (needed <= 0 || lacking)
        return EncodeUtf16(text, bytes, count);
    *bytes = (unsigned char *)malloc((size_t)needed);
    if (!*bytes)
        return FALSE;
    *count = (size_t)WideCharToMultiByte(SETTINGS_CODE_PAGE, WC_NO_BEST_FIT_CHARS, text->text, length,
                                         (char *)*bytes, needed, NULL, NULL);
    return TRUE;
}

BOOL WriteSettingsText(const WCHAR *path, const SettingsText *text, BOOL asUtf16)
{
    unsigned char *bytes = NULL;
    size_t count = 0;
    BOOL ok = asUtf16 ? EncodeUtf16(text, &bytes, &count) : EncodeSettingsText(text, &bytes, &count);
    if (ok && count > 0xFFFFFFFFu)
        ok = FALSE;
    // Opened only once the bytes are ready, because CREATE_ALWAYS empties an existing file; a
    // failed encoding leaves it untouched. Share mode 0 keeps others out until the handle is
    // closed.
    HANDLE file = ok ? CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL)
                     : INVALID_HANDLE_VALUE;
    ok = file != INVALID_HANDLE_VALUE;
    if (ok) {
        DWORD put = 0;
        // With nothing to write, put stays 0 and equals count, so an empty file is a success; a
        // partial write is a failure.
        ok = (count == 0 || WriteFile(file, bytes, (DWORD)count, &put, NULL)) && put == (DWORD)count;
        CloseHandle(file);
    }
    free(bytes);
    return ok;
}
