// The settings dialog (template IDD_SETTINGS). The framework calls
// RegisterDialogClasses and ScreenSaverConfigureDialog, declared with the rest
// of its contract in framework/ScreenSaver.h.
#ifndef TAVRELLE_SETTINGS_DIALOG_H
#define TAVRELLE_SETTINGS_DIALOG_H

#include "saver/SaverState.h"
#include "settings/SettingsStore.h"

// Loads the record (InitSaver with the dialog as its window) and puts it into
// the controls. fillLists 1 first appends the items of the five lists: the
// dialog passes 1 when it opens and 0 after "初期化", so items come only once.
// After "初期化" the record holds the defaults, not what the file holds.
void FillSettingsDialog(HWND dialog, int fillLists);

// Replaceable by tests, so that no modal chooser waits for a user and a save
// can fail on demand. Both start as the platform's and the store's own.
extern BOOL(WINAPI *fontChooser)(LPCHOOSEFONTA chooser);
extern BOOL (*settingsSaver)(SaveBase base);

#endif
