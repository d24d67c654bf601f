// Every resource and control id of the program. The numbers of the icon, the
// two dialogs, the cursor and the description string are fixed by the system's
// screen saver conventions and by the settings files already in use.
#ifndef TAVRELLE_RESOURCE_H
#define TAVRELLE_RESOURCE_H

#define IDS_DESCRIPTION         1       // the name the system's screen saver list shows
#define IDI_APP                 100     // window class and both dialogs
#define IDD_ABOUT               115
#define IDC_LINK_HAND           117     // pointing hand over the About box's links
#define IDD_SETTINGS            2003

// Settings dialog (IDD_SETTINGS)
#define IDC_RESET               4       // "初期化"
#define IDC_HELP_ABOUT          3       // "ヘルプ"
#define IDC_TEXT_FOLDER         1003
#define IDC_TEXT_BROWSE         1004
#define IDC_SOUND_FOLDER        1005
#define IDC_SPEED               1006
#define IDC_TEXT_SUBFOLDERS     1008
#define IDC_AFTER_IMAGE         1009
#define IDC_FILE_KIND           1010
#define IDC_DISPLAY_ORDER       1011
#define IDC_EFFECT              1012
#define IDC_SOUND_BROWSE        1014
#define IDC_SOUND_SUBFOLDERS    1015
#define IDC_FONT                1016
#define IDC_SOUND_MEDIA         1018
#define IDC_SOUND_ORDER         1019
#define IDC_MAX_FILES           1020

// Strings of the program's own, in both languages of the resources
#define IDS_SPEED_FIRST         200     // the five speeds, slow to fast
#define IDS_ORDER_FIRST         210     // by name, random
#define IDS_KIND_FIRST          220     // the file kinds, in the order of their values
#define IDS_EFFECT_FIRST        240     // the staff roll, syntax colours
#define IDS_TEXT_FOLDER_PROMPT  250
#define IDS_SOUND_FOLDER_PROMPT 251
#define IDS_SETTINGS_TITLE      260     // the settings dialog's message boxes
#define IDS_SAVE_FAILED         261     // followed by the file's path
#define IDS_UNREADABLE          262     // followed by the file's path
#define IDS_FOLDER_TOO_LONG     263     // a typed text folder longer than the setting holds
#define IDS_STAFF_ROLL_FIRST    300     // + row: the staff roll's rows that are words

// About box (IDD_ABOUT)
#define IDC_MAIL_LINK           1012
#define IDC_WEB_LINK            1013

#endif
