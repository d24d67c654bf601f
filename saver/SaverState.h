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

// How the scroller's frames are made (saver/RingSurface.h).
enum { RingNotStarted = 0, RingInBands = 1, RingRedrawn = 2 };

// The line ring as drawn: each line drawn once, when it enters the ring, into
// a band of a surface that holds the ring's lines one pitch apart. Made with
// the first file opened, released by FreeSaver.
struct RingSurface {
    int mode;                 // RingNotStarted, RingInBands or RingRedrawn
    HFONT font;               // the display font, made once for the run
    int pitch;                // the line pitch the bands were made for
    int head;                 // the band that holds slot 0
    HDC bandsDC;              // holds bandsBitmap: slotCount bands of pitch rows, twice
    HBITMAP bandsBitmap;
    HDC scratchDC;            // one line with a text height of room above and below
    HBITMAP scratchBitmap;
    DWORD *scratchPixels;     // top-down 0x00RRGGBB, owned by scratchBitmap
    int scratchRows;
    unsigned char *inkOut;    // per band: 1 when its line's ink leaves the band
    int bandsInkOut;          // how many bands are set in inkOut
    int *inkRight;            // per band: 1 + the rightmost column of its line's ink, or 0
    int *shownRight;          // per row of the display area: columns that may hold ink now
    int shownRows;
    RGNDATA *copyRegion;      // room for a rectangle per row of the display area, and one
};

struct SaverState {
    LOGFONTA logFont;
    CHOOSEFONTA chooseFont;        // lpLogFont points at logFont; rgbColors is the text colour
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
    RingSurface ring;
    LibraryScan *libraryScan;      // the library walk under way, or NULL
    TextDecoder fileDecoder;       // how currentFile is read; set anew by every file opened
    RECT rollInked;                // the columns, all rows tall, the last staff roll frame can have inked
};

SaverState *GetSaverState();

#endif
