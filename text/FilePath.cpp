#include "text/FilePath.h"

#include <wchar.h>

static bool StartsWith(const WCHAR *text, const WCHAR *start)
{
    return wcsncmp(text, start, wcslen(start)) == 0;
}

static bool IsSeparator(WCHAR c)
{
    return c == L'\\' || c == L'/';
}

const WCHAR *PlatformPath(const WCHAR *path, WCHAR *scratch, size_t capacity)
{
    if (wcslen(path) < MAX_PATH || StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\"))
        return path;
    WCHAR letter = (WCHAR)(path[0] | 0x20);
    bool drive = letter >= L'a' && letter <= L'z' && path[1] == L':' && IsSeparator(path[2]);
    bool share = IsSeparator(path[0]) && IsSeparator(path[1]);
    if (!drive && !share)
        return path;
    // "\\?\" before a drive's full path; "\\?\UNC" in place of the first of
    // the two backslashes a share's full path starts with.
    const WCHAR *prefix = drive ? L"\\\\?\\" : L"\\\\?\\UNC";
    size_t at = drive ? 4 : 6;   // where the full path goes
    if (capacity <= at)
        return path;
    DWORD room = (DWORD)(capacity - at);
    DWORD length = GetFullPathNameW(path, room, scratch + at, NULL);
    if (length == 0 || length >= room)
        return path;
    wmemcpy(scratch, prefix, wcslen(prefix));
    return scratch;
}
