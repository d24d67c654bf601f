// The one record of settings and run-time state, shared by the saver window,
// the line scroller, the staff roll, the text library and the settings dialog.
#ifndef TAVRELLE_SAVER_STATE_H
#define TAVRELLE_SAVER_STATE_H

#include <windows.h>
#include <commdlg.h>
#include <stdio.h>

#include "saver/TextFile.h"

enum {
    LINE_BUFFER_SIZE = 4096,   // one line of at most 4095 bytes and its terminator
    FOLDER_TEXT_SIZE = 261,    // a folder setting: 260 characters and a terminator
    LEFT_MARGIN = 10,          // x of every scrolled line
    EXTRA_SLOTS = 2,           // slots beyond the whole pitches that fit the client height
    MEASURE_PADDING = 16       // added to every measured text width
};

struct LibraryScan;   // library/FolderScan.h

// fileState
enum { NeedFile = 0, Reading = 1, Draining = 2 };

struct RingSurface;   // saver/RingSurface.h: the line ring as drawn

struct SaverState {
    LOGFONTW logFont;
    CHOOSEFONTW chooseFont;        // lpLogFont points at logFont; rgbColors is the text colour
    char **lineSlots;              // the line ring: slotCount pointers to LINE_BUFFER_SIZE buffers
    int slotCount;
    int scrollOffset;
    int fileState;
    int tabLength;
    int verticalMargin;
    int textHeight;
    FILE *currentFile;
    WCHAR textFolder[FOLDER_TEXT_SIZE];
    WCHAR **fileList;              // full paths; capacity: the next multiple of 1024 above fileCount
    int fileCount;
    int fileIndex;
    int searchSubfolders;
    HWND window;
    HINSTANCE instance;
    HDC memoryDC;
    HBITMAP surfaceBitmap;
    unsigned char *surfacePixels;
    int scrollSpeed;
    int timerInterval;
    int poseSeconds;
    int displayOrder;
    int fileKind;
    int afterImage;
    int effect;
    int changeTime;
    WCHAR soundFolder[FOLDER_TEXT_SIZE];
    int soundSearchSubfolders;
    int soundMedia;
    int soundOrder;
    HCURSOR linkCursor;
    int maxSearchFiles;
    BOOL settingsUnreadable;       // the settings file exists but could not be read: the fields are the defaults
    RECT primaryMonitor;           // screen coordinates, read at InitSaver
    RingSurface *ring;             // made by the first file opened or the staff roll; NULL before
    LibraryScan *libraryScan;      // the library walk under way, or NULL
    TextDecoder fileDecoder;       // how currentFile is read; set anew by every file opened
};

SaverState *GetSaverState();

#endif
