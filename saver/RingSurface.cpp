// The line ring as the scroller draws it; see RingSurface.h for why bands give
// the same frames as drawing the whole ring at every step, and when they do not.
#include "saver/RingSurface.h"
#include "saver/SaverWindow.h"
#include "saver/TextFile.h"

#include <stdlib.h>
#include <string.h>

// Rows of room above and below a line in the scratch surface: ink that lies
// farther than a whole text cell from its own cell is not drawn by any font.
static int ScratchRoom(const SaverState *state)
{
    return state->textHeight > 1 ? state->textHeight : 1;
}

static void FreeBands(RingSurface *ring)
{
    if (ring->bandsDC)
        DeleteDC(ring->bandsDC);
    if (ring->bandsBitmap)
        DeleteObject(ring->bandsBitmap);
    if (ring->scratchDC)
        DeleteDC(ring->scratchDC);
    if (ring->scratchBitmap)
        DeleteObject(ring->scratchBitmap);
    free(ring->inkOut);
    free(ring->inkRight);
    free(ring->shownRight);
    free(ring->copyRegion);
    ring->inkRight = NULL;
    ring->shownRight = NULL;
    ring->shownRows = 0;
    ring->copyRegion = NULL;
    ring->bandsDC = NULL;
    ring->bandsBitmap = NULL;
    ring->scratchDC = NULL;
    ring->scratchBitmap = NULL;
    ring->scratchPixels = NULL;
    ring->inkOut = NULL;
    ring->bandsInkOut = 0;
}

static void ShownEverywhere(RingSurface *ring, int width)
{
    for (int y = 0; ring->shownRight && y < ring->shownRows; ++y)
        ring->shownRight[y] = width;
}

// The bands are compatible with the window, as the bare frame copy is; the
// scratch is a DIB section, so that its ink can be read without a copy.
static bool MakeBands(SaverState *state)
{
    RingSurface *ring = &state->ring;
    SIZE display = DisplaySize();
    // Every band twice, the second copy one ring further down, so that the
    // rows of any frame lie together and one block transfer shows them.
    int rows = 2 * state->slotCount * ring->pitch;
    ring->scratchRows = ring->pitch + 2 * ScratchRoom(state);
    if (display.cx < 1 || rows < 1)
        return false;

    BITMAPINFO scratchInfo;
    ZeroMemory(&scratchInfo, sizeof scratchInfo);
    scratchInfo.bmiHeader.biSize = sizeof scratchInfo.bmiHeader;
    scratchInfo.bmiHeader.biWidth = display.cx;
    scratchInfo.bmiHeader.biHeight = -ring->scratchRows;   // top-down
    scratchInfo.bmiHeader.biPlanes = 1;
    scratchInfo.bmiHeader.biBitCount = 32;
    scratchInfo.bmiHeader.biCompression = BI_RGB;

    HDC windowDC = GetDC(state->window);
    ring->bandsBitmap = CreateCompatibleBitmap(windowDC, display.cx, rows);
    ring->bandsDC = CreateCompatibleDC(windowDC);
    void *pixels = NULL;
    ring->scratchBitmap = CreateDIBSection(windowDC, &scratchInfo, DIB_RGB_COLORS, &pixels, NULL, 0);
    ring->scratchPixels = (DWORD *)pixels;
    ring->scratchDC = CreateCompatibleDC(windowDC);
    ReleaseDC(state->window, windowDC);
    ring->inkOut = (unsigned char *)calloc((size_t)state->slotCount, 1);
    ring->inkRight = (int *)calloc((size_t)state->slotCount, sizeof(int));
    ring->shownRows = display.cy > 0 ? display.cy : 0;
    ring->shownRight = (int *)malloc((size_t)(ring->shownRows + 1) * sizeof(int));
    // Rows past shownRows (an area grown since) are copied whole, as one more rectangle at most.
    ring->copyRegion = (RGNDATA *)malloc(sizeof(RGNDATAHEADER) + (size_t)(ring->shownRows + 1) * sizeof(RECT));
    // The window may hold anything until the first frame has been copied whole.
    ShownEverywhere(ring, display.cx);

    if (!ring->bandsBitmap || !ring->bandsDC || !ring->scratchBitmap || !ring->scratchPixels ||
        !ring->scratchDC || !ring->inkOut || !ring->inkRight || !ring->shownRight || !ring->copyRegion) {
        FreeBands(ring);
        return false;
    }
    // Selected for the ring's life; deleting the DCs in FreeRing lets them go.
    SelectObject(ring->bandsDC, ring->bandsBitmap);
    SelectObject(ring->scratchDC, ring->scratchBitmap);
    SelectObject(ring->scratchDC, ring->font);
    SetBkMode(ring->scratchDC, TRANSPARENT);
    SetTextColor(ring->scratchDC, state->chooseFont.rgbColors);
    return true;
}

static bool InkInRows(const RingSurface *ring, int width, int firstRow, int endRow)
{
    const DWORD *p = ring->scratchPixels + (size_t)firstRow * (size_t)width;
    const DWORD *end = ring->scratchPixels + (size_t)endRow * (size_t)width;
    for (; p < end; ++p)
        if (*p & 0x00FFFFFF)
            return true;
    return false;
}

// 1 + the rightmost column with ink in the band's rows of the scratch, or 0.
static int InkRight(const RingSurface *ring, int width, int firstRow, int endRow)
{
    int right = 0;
    for (int y = firstRow; y < endRow; ++y) {
        const DWORD *row = ring->scratchPixels + (size_t)y * (size_t)width;
        for (int x = width - 1; x >= right; --x) {
            if (row[x] & 0x00FFFFFF) {
                right = x + 1;
                break;
            }
        }
    }
    return right;
}

// The line is drawn over black with room above and below, so that ink
// leaving the band shows; the band's rows are then copied in. It comes from
// the file being read, so the file's encoding says how to draw it.
static void DrawBand(SaverState *state, int band, const char *text)
{
    RingSurface *ring = &state->ring;
    int width = DisplaySize().cx;
    int top = band * ring->pitch;
    unsigned char inkOut = 0;
    int inkRight = 0;
    int again = top + state->slotCount * ring->pitch;
    if (!text[0]) {
        PatBlt(ring->bandsDC, 0, top, width, ring->pitch, BLACKNESS);
        PatBlt(ring->bandsDC, 0, again, width, ring->pitch, BLACKNESS);
    } else {
        int room = ScratchRoom(state);
        GdiFlush();   // the pixels are written directly: GDI must be done with them
        memset(ring->scratchPixels, 0, (size_t)width * (size_t)ring->scratchRows * sizeof(DWORD));
        DrawSlotText(ring->scratchDC, LEFT_MARGIN, room, text, state->fileDecoder.encoding);
        GdiFlush();
        inkOut = InkInRows(ring, width, 0, room) ||
                 InkInRows(ring, width, room + ring->pitch, ring->scratchRows);
        inkRight = InkRight(ring, width, room, room + ring->pitch);
        BitBlt(ring->bandsDC, 0, top, width, ring->pitch, ring->scratchDC, 0, room, SRCCOPY);
        BitBlt(ring->bandsDC, 0, again, width, ring->pitch, ring->scratchDC, 0, room, SRCCOPY);
    }
    ring->bandsInkOut += inkOut - ring->inkOut[band];
    ring->inkOut[band] = inkOut;
    ring->inkRight[band] = inkRight;
}

void StartRing(SaverState *state)
{
    RingSurface *ring = &state->ring;
    ring->font = CreateDisplayFont();
    ring->pitch = LinePitch();
    ring->head = 0;
    ring->mode = RingRedrawn;
    if (state->verticalMargin >= 0 && ring->pitch <= MAX_BAND_PITCH && MakeBands(state)) {
        ring->mode = RingInBands;
        for (int i = 0; i < state->slotCount; ++i)
            DrawBand(state, i, state->lineSlots[i] ? state->lineSlots[i] : "");
    }
}

void DrawLastSlot(SaverState *state)
{
    RingSurface *ring = &state->ring;
    if (ring->mode != RingInBands)
        return;
    int last = state->slotCount - 1;
    DrawBand(state, (ring->head + last) % state->slotCount, state->lineSlots[last]);
}

bool RingShowsBands(const SaverState *state)
{
    return state->ring.mode == RingInBands && state->ring.bandsInkOut == 0;
}

void DrawWholeRing(SaverState *state, int pitch)
{
    SIZE display = DisplaySize();
    RECT all = { 0, 0, display.cx, display.cy };
    ClearSurface(state->memoryDC, all);
    SetBkMode(state->memoryDC, TRANSPARENT);
    HGDIOBJ previousFont = SelectObject(state->memoryDC, state->ring.font);
    SetTextColor(state->memoryDC, state->chooseFont.rgbColors);
    // Every line in the ring is from the current file, or blank: between
    // files the ring is blank for a while.
    for (int i = 0; i < state->slotCount; ++i) {
        if (state->lineSlots[i])
            DrawSlotText(state->memoryDC, LEFT_MARGIN, i * pitch - state->scrollOffset, state->lineSlots[i],
                         state->fileDecoder.encoding);
    }
    SelectObject(state->memoryDC, previousFont);
}

// The rows of the frame, each as wide as its band's ink or the ink it shows
// now, whichever is wider, as rectangles of equal width in the area's
// coordinates; returns how many.
static DWORD CopyRectangles(SaverState *state, RECT area, int offset, RECT *rects)
{
    RingSurface *ring = &state->ring;
    int height = area.bottom - area.top;
    int full = area.right - area.left;
    DWORD count = 0;
    int runWidth = 0, runTop = 0;
    int band = (ring->head + offset / ring->pitch) % state->slotCount;
    int inBand = offset % ring->pitch;
    for (int y = 0; y <= height; ++y) {
        int width = 0;
        if (y < height) {
            int ink = ring->inkRight[band];
            width = full;
            if (y < ring->shownRows) {
                width = ink > ring->shownRight[y] ? ink : ring->shownRight[y];
                ring->shownRight[y] = ink;
            }
            if (++inBand == ring->pitch) {
                inBand = 0;
                band = band + 1 < state->slotCount ? band + 1 : 0;
            }
        }
        if (y == height || width != runWidth) {
            if (runWidth > 0) {
                SetRect(&rects[count], area.left, area.top + runTop, area.left + runWidth, area.top + y);
                ++count;
            }
            runWidth = width;
            runTop = y;
        }
    }
    return count;
}

void ShowBandsAt(SaverState *state, HDC windowDC, int offset)
{
    RingSurface *ring = &state->ring;
    RECT area = DisplayArea();
    // The ring is taller than the area by more than a pitch, so the rows
    // shown, from slot 0's band on, end within the second copy of the bands.
    int start = ring->head * ring->pitch + offset;

    RGNDATA *region = ring->copyRegion;
    RECT *rects = (RECT *)region->Buffer;
    DWORD count = CopyRectangles(state, area, offset, rects);
    if (count == 0)
        return;
    RECT bound = rects[0];
    for (DWORD i = 1; i < count; ++i)
        UnionRect(&bound, &bound, &rects[i]);
    region->rdh.dwSize = sizeof(RGNDATAHEADER);
    region->rdh.iType = RDH_RECTANGLES;
    region->rdh.nCount = count;
    region->rdh.nRgnSize = count * sizeof(RECT);
    region->rdh.rcBound = bound;
    HRGN clip = ExtCreateRegion(NULL, sizeof(RGNDATAHEADER) + count * sizeof(RECT), region);
    // Without the region the copy is still right, only wider.
    if (clip)
        SelectClipRgn(windowDC, clip);
    BitBlt(windowDC, bound.left, bound.top, bound.right - bound.left, bound.bottom - bound.top,
           ring->bandsDC, 0, start + bound.top - area.top, SRCCOPY);
    if (clip) {
        SelectClipRgn(windowDC, NULL);
        DeleteObject(clip);
    }
}

void ShowWholeFrame(SaverState *state, HDC windowDC)
{
    RECT area = DisplayArea();
    int width = area.right - area.left;
    BitBlt(windowDC, area.left, area.top, width, area.bottom - area.top, state->memoryDC, 0, 0, SRCCOPY);
    // A line drawn whole may have put ink anywhere.
    ShownEverywhere(&state->ring, width);
}

void FreeRing(SaverState *state)
{
    RingSurface *ring = &state->ring;
    FreeBands(ring);
    if (ring->font)
        DeleteObject(ring->font);
    ZeroMemory(ring, sizeof *ring);
}
