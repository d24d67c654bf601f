// The display: the record's window and font as the text is drawn in them.
#include "saver/Display.h"
#include "saver/SlotText.h"
#include "platform/Scoped.h"
#include "framework/UiLanguage.h"
#include "saver/FontFaces.h"

#include <stdlib.h>

// A turn in the tenths of a degree of lfEscapement and lfOrientation.
enum { WHOLE_TURN = 3600 };

RECT DisplayAreaWithin(RECT clientOnScreen, RECT primaryMonitor)
{
    RECT area = { 0, 0, clientOnScreen.right - clientOnScreen.left,
                  clientOnScreen.bottom - clientOnScreen.top };
    // The last two tests refuse an empty rectangle, which PrimaryMonitor returns on failure and
    // which could otherwise pass as held and leave no area to draw in.
    bool holdsPrimary = primaryMonitor.left >= clientOnScreen.left &&
                        primaryMonitor.top >= clientOnScreen.top &&
                        primaryMonitor.right <= clientOnScreen.right &&
                        primaryMonitor.bottom <= clientOnScreen.bottom &&
                        primaryMonitor.right > primaryMonitor.left &&
                        primaryMonitor.bottom > primaryMonitor.top;
    if (holdsPrimary) {
        // Screen coordinates become client ones by taking off the client's origin: with a second
        // monitor on the left, a client starting at -1920 and a primary at 0 give a left edge of
        // 1920.
        area.left = primaryMonitor.left - clientOnScreen.left;
        area.top = primaryMonitor.top - clientOnScreen.top;
        area.right = primaryMonitor.right - clientOnScreen.left;
        area.bottom = primaryMonitor.bottom - clientOnScreen.top;
    }
    return area;
}

RECT DisplayArea(const SaverState *state)
{
    RECT client = { 0, 0, 0, 0 };
    GetClientRect(state->window, &client);
    // The rectangle is passed as its two corner points, hence the count of 2; NULL as the target
    // means the screen.
    MapWindowPoints(state->window, NULL, (POINT *)&client, 2);
    return DisplayAreaWithin(client, state->primaryMonitor);
}

SIZE DisplaySize(const SaverState *state)
{
    RECT area = DisplayArea(state);
    SIZE size = { area.right - area.left, area.bottom - area.top };
    return size;
}

RECT PrimaryMonitor()
{
    RECT none = { 0, 0, 0, 0 };
    const POINT origin = { 0, 0 };
    MONITORINFO info;
    // GetMonitorInfoA fails unless the structure's size is set first.
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info))
        return none;
    return info.rcMonitor;
}

static SIZE VirtualScreen()
{
    SIZE screen = { GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN) };
    return screen;
}

LOGFONTW SaneDisplayFont(const LOGFONTW &font, int defaultHeight, SIZE screen)
{
    LOGFONTW sane = font;
    // 64 bits, since the magnitude of INT_MIN does not fit an int.
    if (llabs((long long)sane.lfHeight) > screen.cy)
        sane.lfHeight = defaultHeight;
    // A width of 0 lets GDI choose one that suits the height.
    if (llabs((long long)sane.lfWidth) > screen.cx)
        sane.lfWidth = 0;
    // The remainder keeps its sign, so -4500 becomes -900, the same direction.
    sane.lfEscapement %= WHOLE_TURN;
    sane.lfOrientation %= WHOLE_TURN;
    return sane;
}

LOGFONTW DisplayFont(const SaverState *state)
{
    LOGFONTW font = SaneDisplayFont(state->logFont, DefaultFontHeight(state->window), VirtualScreen());
    // The face is replaced in the local copy, so the record keeps the one it names.
    ResolveFace(&font, UiLanguage(), FaceInstalled);
    return font;
}

HFONT CreateDisplayFont(const SaverState *state)
{
    LOGFONTW sane = DisplayFont(state);
    return CreateFontIndirectW(&sane);
}

COLORREF DisplayColour(const SaverState *state)
{
    return state->chooseFont.rgbColors & 0x00FFFFFF;
}

int LinePitch(const SaverState *state)
{
    // The sum is done in 64 bits, so that an extreme margin cannot overflow before the checks.
    long long margin = state->verticalMargin;
    int screenHeight = VirtualScreen().cy;
    if (margin > screenHeight)
        margin = screenHeight;
    long long pitch = state->textHeight + margin;
    // A text height of 16 with a margin of -20 gives -4, so the pitch falls back to 16; the result
    // is at least 1, which lets MeasureText divide by it.
    if (pitch < 1)
        pitch = state->textHeight >= 1 ? state->textHeight : 1;
    return (int)pitch;
}

int MeasureText(SaverState *state, const char *text, int *width)
{
    // The inner block puts the old font back and deletes the new one as soon as the measuring is
    // done.
    SIZE extent;
    {
        ScopedGdiObject<HFONT> font(CreateDisplayFont(state));
        ScopedSelect selected(state->memoryDC, font.Get());
        extent = MeasureSlotText(state->memoryDC, text, TEXT_CP932);
    }
    if (width)
        *width = extent.cx + MEASURE_PADDING;
    // Stored before the return, since LinePitch reads it: a 1080-pixel area at a pitch of 20 gives
    // 54 slots plus EXTRA_SLOTS.
    state->textHeight = extent.cy;
    return DisplaySize(state).cy / LinePitch(state) + EXTRA_SLOTS;
}
