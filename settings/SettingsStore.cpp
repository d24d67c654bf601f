// Placeholder until the settings store lands.
#include "settings/SettingsStore.h"

void LoadSettings() {}
BOOL SaveSettings() { return FALSE; }
void ResetSettings() {}
void ApplyDefaultFont() {}
