// The settings dialog (template IDD_SETTINGS). The framework calls
// RegisterDialogClasses and ScreenSaverConfigureDialog, declared with the rest
// of its contract in framework/ScreenSaver.h.
#ifndef TAVRELLE_SETTINGS_DIALOG_H
#define TAVRELLE_SETTINGS_DIALOG_H

#include "saver/SaverState.h"
#include "settings/SettingsStore.h"

// Starts the record for the dialog (StartSaverState), loads the settings into
// it and puts them into the controls; the record holds nothing to release. fillLists 1 first appends the items of the five lists: the
// dialog passes 1 when it opens and 0 after "初期化", so items come only once.
// Once "初期化" has been pressed in this dialog, the record holds the
// defaults, not what the file holds.
void FillSettingsDialog(SaverState *state, HWND dialog, int fillLists);

// For tests: what the dialog asks of others, so that no modal chooser waits
// for a user and a save can fail on demand. A null member means the real one
// (chooseFont: ChooseFontW; saveSettings: SaveSettings). The setter returns
// the seams it replaces.
struct SettingsDialogSeams {
    BOOL(WINAPI *chooseFont)(LPCHOOSEFONTW chooser);
    BOOL (*saveSettings)(const SaverState *state, SaveBase base);
};
SettingsDialogSeams SetSettingsDialogSeams(const SettingsDialogSeams &seams);

#endif
