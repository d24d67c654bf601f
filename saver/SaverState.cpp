/*
 * Holds the program's one settings and run-time record and fills in its starting values.
 * StartSaverState must come before ApplyDefaultFont, which measures the display through the
 * record's window and then has SetUpChooseFont tie the font dialog's structure to the same record.
 */
#include "saver/SaverState.h"
#include "framework/UiLanguage.h"
#include "saver/FontFaces.h"

#include "platform/Scoped.h"

#include <string.h>

static SaverState theSaverState;

SaverState *GetSaverState()
{
    return &theSaverState;
}

void StartSaverState(SaverState *state, HWND window)
{
    // Pointers are overwritten here, not freed, so whatever the record owns has to be released
    // first.
    ZeroMemory(state, sizeof *state);
    state->window = window;
    state->instance = (HINSTANCE)GetWindowLongPtrA(window, GWLP_HINSTANCE);
}

const ScrollSpeed SCROLL_SPEEDS[SCROLL_SPEED_COUNT] = {
    /* 0 */ { 200, 1, 100 },
    /* 1 */ { 150, 1, 50 },
    /* 2 */ { 100, 1, 0 },
    /* 3 */ { 50, 2, 0 },
    /* 4 */ { 10, 3, 0 },
};

const ScrollSpeed &ScrollSpeedOf(int value)
{
    // The stored value is matched, not used as an index: 10 finds row 4, three steps a tick.
    for (int i = 0; i < SCROLL_SPEED_COUNT; ++i) {
        if (SCROLL_SPEEDS[i].value == value)
            return SCROLL_SPEEDS[i];
    }
    return SCROLL_SPEEDS[0];
}


// The height, in pixels and negative, of a 32-point font on window's display.
int DefaultFontHeight(HWND window)
{
    ScopedWindowDC dc(window);
    int pixelsPerInch = GetDeviceCaps(dc.Get(), LOGPIXELSY);
    // Negative asks GDI for character height without internal leading; at 96 pixels per inch, 32 *
    // 96 / 72 rounds to 43, giving -43.
    return -MulDiv(FONT_POINT_SIZE, pixelsPerInch, 72);
}

void SetUpChooseFont(SaverState *state, COLORREF colour)
{
    state->chooseFont.lStructSize = sizeof(CHOOSEFONTW);
    state->chooseFont.hwndOwner = state->window;
    // Points into this very record, so a copied record would still refer to the original's
    // logFont.
    state->chooseFont.lpLogFont = &state->logFont;
    state->chooseFont.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
    state->chooseFont.rgbColors = colour;
    state->chooseFont.nFontType = SCREEN_FONTTYPE;
}

void ApplyDefaultFont(SaverState *state)
{
    LOGFONTW *font = &state->logFont;
    font->lfHeight = DefaultFontHeight(state->window);
    font->lfWidth = 0;
    font->lfEscapement = 0;
    font->lfOrientation = 0;
    font->lfWeight = FONT_WEIGHT;
    font->lfItalic = TRUE;
    font->lfUnderline = FALSE;
    font->lfStrikeOut = FALSE;
    font->lfOutPrecision = FONT_OUT_PRECISION;
    font->lfClipPrecision = FONT_CLIP_PRECISION;
    font->lfQuality = FONT_QUALITY;
    font->lfPitchAndFamily = FONT_PITCH_AND_FAMILY;
    memset(font->lfFaceName, 0, sizeof font->lfFaceName);
    lstrcpynW(font->lfFaceName, DefaultFace(UiLanguage(), &font->lfCharSet), LF_FACESIZE);
    SetUpChooseFont(state, FONT_COLOUR);
    state->verticalMargin = FONT_VERTICAL_MARGIN;
}
