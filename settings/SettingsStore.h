// The settings store: the INI file and the settings fields of the record.
// Nothing is kept between calls: each operation finds the file afresh
// (SettingsFilePath) and reads or writes it at once.
#ifndef TAVRELLE_SETTINGS_STORE_H
#define TAVRELLE_SETTINGS_STORE_H

#include "saver/SaverState.h"
#include "settings/SettingsPath.h"

// Fills every settings field from the file, a default for each key missing,
// and sets timerInterval and chooseFont. Expects the record zeroed and window
// set: the default font height is measured on window's display. A TAB_LEN
// below 1 loads as 4; VERTICAL_MARGIN passes through unchecked (the display
// engine's MeasureText guards the line pitch).
void LoadSettings();
// The fields LoadSettings gives when there is no file, without reading or
// touching the file: the dialog's reset shows them while the old file stays
// as it is until OK.
void LoadDefaultSettings();
// Writes every key but POSE_SECOND, leaving the file's other lines alone.
// Returns TRUE only when every key was written.
BOOL SaveSettings();
// Deletes the settings file, so that the next load gives the defaults.
void ResetSettings();
// The built-in font's height on window's display: 32 points, as a LOGFONT height.
int DefaultFontHeight(HWND window);
// The built-in display font: italic "ＭＳ ゴシック" at 32 points, green, margin 8.
void ApplyDefaultFont();

#endif
