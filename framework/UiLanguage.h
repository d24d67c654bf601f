// The language of the program's own texts. The resources hold every dialog
// and string in Japanese and in English; a user whose display language is
// Japanese gets the Japanese ones, every other user the English ones. What
// a resource lacks in that language comes from the other.
#ifndef TAVRELLE_UI_LANGUAGE_H
#define TAVRELLE_UI_LANGUAGE_H

#include <windows.h>

// The program's language for a user whose display language is userLanguage:
// MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT) for any Japanese one,
// MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) for every other.
LANGID UiLanguageFor(LANGID userLanguage);
// UiLanguageFor the user's display language (GetUserDefaultUILanguage).
LANGID UiLanguage();

// Dialog template id of instance in the UI language; NULL when there is none.
LPCDLGTEMPLATEW LoadUiDialog(HINSTANCE instance, int id);

// String id of instance in the UI language into text (capacity characters,
// cut and terminated); returns its length, 0 (with text empty) when missing.
int LoadUiString(HINSTANCE instance, UINT id, WCHAR *text, int capacity);

// Modal and modeless dialogs from the UI language's templates.
INT_PTR UiDialogBox(HINSTANCE instance, int id, HWND owner, DLGPROC procedure, LPARAM parameter);
HWND CreateUiDialog(HINSTANCE instance, int id, HWND owner, DLGPROC procedure, LPARAM parameter);

#endif
