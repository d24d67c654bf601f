/*
 * Chooses between two languages for the user and fetches dialog templates and strings from a
 * module's resources. Both loaders share one lookup, which asks for the language afresh on each
 * call. The dialog functions pass the template it finds to the system's indirect dialog calls.
 */
#include "framework/UiLanguage.h"

#include <wchar.h>

static const LANGID JAPANESE = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
static const LANGID ENGLISH = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

LANGID UiLanguageFor(LANGID userLanguage)
{
    return PRIMARYLANGID(userLanguage) == LANG_JAPANESE ? JAPANESE : ENGLISH;
}

LANGID UiLanguage()
{
    return UiLanguageFor(GetUserDefaultUILanguage());
}

// The resource in the UI language, else in the other one.
static const void *FindUiResource(HINSTANCE instance, LPCWSTR type, LPCWSTR name)
{
    LANGID first = UiLanguage();
    LANGID languages[] = { first, first == JAPANESE ? ENGLISH : JAPANESE };
    for (LANGID language : languages) {
        HRSRC found = FindResourceExW(instance, type, name, language);
        HGLOBAL loaded = found ? LoadResource(instance, found) : NULL;
        // The pointer leads into the loaded module, so callers have nothing to free and may use it
        // while the module stays loaded.
        if (loaded)
            return LockResource(loaded);
    }
    return NULL;
}

LPCDLGTEMPLATEW LoadUiDialog(HINSTANCE instance, int id)
{
    return (LPCDLGTEMPLATEW)FindUiResource(instance, (LPCWSTR)RT_DIALOG, MAKEINTRESOURCEW(id));
}

// A string table is kept in blocks of sixteen strings, each a length and
// that many characters, without terminators.
int LoadUiString(HINSTANCE instance, UINT id, WCHAR *text, int capacity)
{
    if (capacity < 1)
        return 0;
    text[0] = L'\0';
    // Blocks are numbered from 1: id 35 is in block 3 at index 3, so three entries are skipped.
    const WCHAR *p = (const WCHAR *)FindUiResource(instance, (LPCWSTR)RT_STRING, MAKEINTRESOURCEW(id / 16 + 1));
    if (!p)
        return 0;
    // An unused id still has a length of 0, so the step moves one character past it.
    for (UINT i = 0; i < id % 16; ++i)
        p += 1 + *p;
    // One place is kept for the terminator: capacity 8 cuts ten characters to 7.
    int length = *p < capacity - 1 ? *p : capacity - 1;
    wmemcpy(text, p + 1, (size_t)length);
    text[length] = L'\0';
    return length;
}

INT_PTR UiDialogBox(HINSTANCE instance, int id, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    LPCDLGTEMPLATEW dialog = LoadUiDialog(instance, id);
    // DialogBoxIndirectParamW also returns -1 when it fails, so callers have one value to test.
    return dialog ? DialogBoxIndirectParamW(instance, dialog, owner, procedure, parameter) : -1;
}

HWND CreateUiDialog(HINSTANCE instance, int id, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    LPCDLGTEMPLATEW dialog = LoadUiDialog(instance, id);
    return dialog ? CreateDialogIndirectParamW(instance, dialog, owner, procedure, parameter) : NULL;
}
