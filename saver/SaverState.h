// The one record of settings and run-time state, shared by the saver window,
// the line scroller, the staff roll, the text library and the settings dialog.
#ifndef TAVRELLE_SAVER_STATE_H
#define TAVRELLE_SAVER_STATE_H

#include <windows.h>
#include <commdlg.h>
#include <stdio.h>
#include <stdlib.h>

#include "text/TextFile.h"

enum {
    FOLDER_TEXT_SIZE = 261,    // a folder setting: 260 characters and a terminator
    LEFT_MARGIN = 10,          // x of every scrolled line
    EXTRA_SLOTS = 2,           // slots beyond the whole pitches that fit the client height
    MEASURE_PADDING = 16       // added to every measured text width
};

struct LibraryScan;   // library/FolderScan.h

// Where the scroller is in the library: a file to open, one being read, or
// the blank lines that clear the window after one.
enum FileState { NeedFile = 0, Reading = 1, Draining = 2 };

// displayOrder: the library by name or shuffled.
enum DisplayOrder { ORDER_BY_NAME = 0, ORDER_RANDOM = 1, ORDER_COUNT };

// The scroll speeds, slow to fast as the settings dialog lists them: the
// value stored in scrollSpeed, the steps the scroller takes per timer tick and
// the milliseconds from one tick to the next (0: the run's timer period).
struct ScrollSpeed {
    int value;
    int steps;
    DWORD wait;
};
enum { SCROLL_SPEED_COUNT = 5 };
extern const ScrollSpeed SCROLL_SPEEDS[SCROLL_SPEED_COUNT];
// The row of value; any other value (a hand-edited 75) paces as the slowest, row 0.
const ScrollSpeed &ScrollSpeedOf(int value);

// maxSearchFiles as the dialog offers it: FILE_CAP_STEP to FILE_CAP_COUNT
// times that, in steps of FILE_CAP_STEP.
enum { FILE_CAP_STEP = 100, FILE_CAP_COUNT = 10 };

struct RingSurface;   // saver/RingSurface.h: the line ring as drawn
struct LineRows;      // saver/LineBreak.h: a line on its way into the ring as rows
struct SyntaxColouring;   // saver/SyntaxColour.h: the syntax colours of the file being read

struct SaverState {
    LOGFONTW logFont;
    CHOOSEFONTW chooseFont;        // lpLogFont points at logFont; rgbColors is the text colour
    char **lineSlots;              // the line ring: slotCount pointers to LINE_BUFFER_SIZE buffers
    int slotCount;
    int scrollOffset;
    FileState fileState;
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
    int scrollSpeed;
    int timerInterval;
    int poseSeconds;
    int displayOrder;
    int fileKind;
    int afterImage;
    int effect;                    // 0: one colour; 1: the syntax colours (saver/SyntaxColour.h); any other as 0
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
    int drainCount;                // blank lines appended while Draining
    int staffRollNext;             // the staff roll's next row to append; 1 when the roll starts
    int staffRollRounds;           // times the roll has come back to its title; 0 when it starts
    int unopenedRun;               // library entries in a row that did not open or were empty
    BOOL libraryResting;           // the staff roll stands in for a library none of whose entries opened
    LOGFONTW restingFont;          // while it rests: the scroller's font, colour and margin
    COLORREF restingColour;
    int restingMargin;
    UINT frameDelay;               // what the frame timer is armed with, in milliseconds
    LineRows *lineRows;            // the rows of the line now entering the ring; made by the first file opened
    SyntaxColouring *syntaxColouring;   // made by the first file opened under the syntax colours; NULL before
};

SaverState *GetSaverState();

// The record as a run starts it: every field zero, window and instance (the
// window's module) set. What the run makes (a surface, the ring) and the
// settings come after.
void StartSaverState(SaverState *state, HWND window);

// Frees the first n strings of array, then array; NULL frees nothing. For the
// line ring (char) and the file list (WCHAR) alike.
template <typename Character>
void FreeStringArray(Character **array, int n)
{
    if (!array)
        return;
    for (int i = 0; i < n; ++i)
        free(array[i]);
    free(array);
}

// The built-in display font: these values, the face of the UI language
// (DefaultFace: "ＭＳ ゴシック" for Japanese, a Latin monospace face for any
// other), italic, and the height of FONT_POINT_SIZE points on the window's display.
enum {
    FONT_POINT_SIZE = 32,
    FONT_WEIGHT = FW_NORMAL,
    FONT_CHARSET = SHIFTJIS_CHARSET,   // a file's LF_CHARSET when missing; the built-in face's is DefaultFace's
    FONT_OUT_PRECISION = OUT_STROKE_PRECIS,
    FONT_CLIP_PRECISION = CLIP_STROKE_PRECIS,
    FONT_QUALITY = DRAFT_QUALITY,
    FONT_PITCH_AND_FAMILY = FF_MODERN | FIXED_PITCH,
    FONT_COLOUR = 0x00FF00,   // green
    FONT_VERTICAL_MARGIN = 8
};

// The built-in display font's height on window's display: 32 points, as a LOGFONT height.
int DefaultFontHeight(HWND window);
// The built-in display font into the record: italic, in the UI language's
// face, at 32 points, green, margin 8. What the settings give when they name no face, and
// what the staff roll shows.
void ApplyDefaultFont(SaverState *state);
// chooseFont set up for the record's logFont and window, with colour as the
// text colour.
void SetUpChooseFont(SaverState *state, COLORREF colour);

#endif
