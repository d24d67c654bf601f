// The settings store: the INI file and the settings fields of the record.
#ifndef TAVRELLE_SETTINGS_STORE_H
#define TAVRELLE_SETTINGS_STORE_H

#include "saver/SaverState.h"

void LoadSettings();
// Returns TRUE when every key was written.
BOOL SaveSettings();
void ResetSettings();
void ApplyDefaultFont();

#endif
