// The line ring and its band renderer; see RingSurface.h for why a frame
// copied from the bands is that of drawing the whole ring, and when a frame
// is drawn whole instead.
#include "saver/RingSurface.h"
#include "saver/Display.h"
#include "saver/SlotText.h"
#include "saver/Palette.h"
#include "saver/SyntaxColour.h"
#include "platform/Allocate.h"
#include "platform/Scoped.h"

#include <stdlib.h>
#include <string.h>

static const char MEASURE_SAMPLE[] = "DUMY";

// The columns of a row that hold ink, or may: none when left >= right.
struct Span {
    int left, right;
};

// One slot's line as its band holds it.
struct Band {
    int x;        // where the line starts: the ring's placement of it, and a wrapped row's indent
    Span ink;     // the columns of its ink within the band
    bool inkOut;  // ink above or below the band
    unsigned char *classes;   // under the syntax colours: a class per unit of the line (LINE_BUFFER_SIZE), or NULL
    bool coloured;            // classes hold the line's classes; else it is drawn in one colour
};

struct RingSurface {
    LinePlacement placement;
    FrameSourceKind wholeForRun;   // WHOLE_TURNED_FONT or WHOLE_NO_BANDS, else FRAME_FROM_BANDS
    HFONT font;             // the display font, made once for the run
    COLORREF colour;
    COLORREF palette[TOKEN_CLASS_COUNT];   // under the syntax colours, derived from colour
    int pitch;
    int slots;              // slotCount when started
    int head;               // the band that holds slot 0
    RECT area;              // the display area, in the window's client coordinates
    Band *bands;            // slots of them
    int bandsInkOut;        // how many bands have inkOut set
    // The bands and what copying from them needs; all null when frames are drawn whole for the run.
    HDC bandsDC;            // holds bandsBitmap: slots bands of pitch rows, twice
    HBITMAP bandsBitmap;
    HDC scratchDC;          // holds scratchBitmap: one line, room rows of space above and below
    HBITMAP scratchBitmap;
    DWORD *scratchPixels;   // top-down 0x00RRGGBB, owned by scratchBitmap
    int room;
    int scratchRows;
    Span *shown;            // per row of the display area: the columns that may hold ink now
    RGNDATA *copyRegion;    // room for a rectangle per row of the display area
};

static int AreaWidth(const RingSurface *ring)
{
    return ring->area.right - ring->area.left;
}

static int AreaHeight(const RingSurface *ring)
{
    return ring->area.bottom - ring->area.top;
}

int CentredX(int clientWidth, int measuredWidth)
{
    return (clientWidth - measuredWidth) / 2 + LEFT_MARGIN;
}

// The width a line is centred on: its text in the ring's font, decoded as
// DrawSlotText decodes it, and MeasureText's padding.
static int MeasuredWidth(SaverState *state, const char *text)
{
    ScopedSelect font(state->memoryDC, state->ring->font);
    SIZE extent = MeasureSlotText(state->memoryDC, text, state->fileDecoder.encoding);
    return extent.cx + MEASURE_PADDING;
}

// An empty line is not measured: it draws nothing wherever it stands.
static int LineX(SaverState *state, const char *text, int indent)
{
    if (state->ring->placement != LINES_CENTRED)
        return LEFT_MARGIN + indent;
    if (!text[0])
        return LEFT_MARGIN;
    return CentredX(AreaWidth(state->ring), MeasuredWidth(state, text));
}

void SizeLineRing(SaverState *state)
{
    FreeRing(state);
    FreeStringArray(state->lineSlots, state->slotCount);
    int width = 0;
    state->slotCount = MeasureText(state, MEASURE_SAMPLE, &width);
    state->lineSlots = (char **)AllocateZeroedOrExit((size_t)state->slotCount, sizeof(char *));
}

static void ShownEverywhere(RingSurface *ring)
{
    for (int y = 0; ring->shown && y < AreaHeight(ring); ++y) {
        ring->shown[y].left = 0;
        ring->shown[y].right = AreaWidth(ring);
    }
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
    free(ring->shown);
    free(ring->copyRegion);
    ring->bandsDC = NULL;
    ring->bandsBitmap = NULL;
    ring->scratchDC = NULL;
    ring->scratchBitmap = NULL;
    ring->scratchPixels = NULL;
    ring->shown = NULL;
    ring->copyRegion = NULL;
}

// The bands are compatible with the window, as a bare frame copy is; the
// scratch is a DIB section, so that its ink can be read without a copy.
// False, with nothing made, when the bands cannot serve this ring.
static bool MakeBands(SaverState *state)
{
    RingSurface *ring = state->ring;
    int width = AreaWidth(ring);
    int height = AreaHeight(ring);
    // A frame's rows start at head * pitch + offset, the offset up to pitch + 1
    // (the staff roll's), and run for the area's height: within the second
    // copy of the bands only while the ring is a frame and a pitch tall.
    long long ringRows = (long long)ring->slots * ring->pitch;
    if (width < 1 || height < 1 || ring->pitch > MAX_BAND_PITCH || ringRows < (long long)height + ring->pitch + 1)
        return false;
    // Ink farther than a whole text cell from its own cell is drawn by no upright font.
    ring->room = state->textHeight > 1 ? state->textHeight : 1;
    ring->scratchRows = ring->pitch + 2 * ring->room;

    BITMAPINFO scratchInfo;
    ZeroMemory(&scratchInfo, sizeof scratchInfo);
    scratchInfo.bmiHeader.biSize = sizeof scratchInfo.bmiHeader;
    scratchInfo.bmiHeader.biWidth = width;
    scratchInfo.bmiHeader.biHeight = -ring->scratchRows;   // top-down
    scratchInfo.bmiHeader.biPlanes = 1;
    scratchInfo.bmiHeader.biBitCount = 32;
    scratchInfo.bmiHeader.biCompression = BI_RGB;

    {
        ScopedWindowDC windowDC(state->window);
        ring->bandsBitmap = CreateCompatibleBitmap(windowDC.Get(), width, (int)(2 * ringRows));
        ring->bandsDC = CreateCompatibleDC(windowDC.Get());
        void *pixels = NULL;
        ring->scratchBitmap = CreateDIBSection(windowDC.Get(), &scratchInfo, DIB_RGB_COLORS, &pixels, NULL, 0);
        ring->scratchPixels = (DWORD *)pixels;
        ring->scratchDC = CreateCompatibleDC(windowDC.Get());
    }
    ring->shown = (Span *)malloc((size_t)height * sizeof(Span));
    ring->copyRegion = (RGNDATA *)malloc(sizeof(RGNDATAHEADER) + (size_t)height * sizeof(RECT));
    if (!ring->bandsBitmap || !ring->bandsDC || !ring->scratchBitmap || !ring->scratchPixels ||
        !ring->scratchDC || !ring->shown || !ring->copyRegion) {
        FreeBands(ring);
        return false;
    }
    // Selected for the ring's life; deleting the DCs in FreeRing lets them go.
    SelectObject(ring->bandsDC, ring->bandsBitmap);
    SelectObject(ring->scratchDC, ring->scratchBitmap);
    SelectObject(ring->scratchDC, ring->font);
    SetBkMode(ring->scratchDC, TRANSPARENT);
    SetTextColor(ring->scratchDC, ring->colour);
    // The window may hold anything until a first frame has been copied.
    ShownEverywhere(ring);
    return true;
}

static bool InkInRows(const DWORD *pixels, int width, int firstRow, int endRow)
{
    const DWORD *p = pixels + (size_t)firstRow * (size_t)width;
    const DWORD *end = pixels + (size_t)endRow * (size_t)width;
    for (; p < end; ++p)
        if (*p & 0x00FFFFFF)
            return true;
    return false;
}

bool InkOutsideBand(const DWORD *pixels, int width, int rows, int bandTop, int pitch)
{
    return InkInRows(pixels, width, 0, bandTop) || InkInRows(pixels, width, bandTop + pitch, rows);
}

// The columns from the leftmost to the rightmost ink in these rows of the scratch.
static Span InkColumns(const RingSurface *ring, int firstRow, int endRow)
{
    int width = AreaWidth(ring);
    Span ink = { width, 0 };
    for (int y = firstRow; y < endRow; ++y) {
        const DWORD *row = ring->scratchPixels + (size_t)y * (size_t)width;
        for (int x = 0; x < ink.left; ++x) {
            if (row[x] & 0x00FFFFFF) {
                ink.left = x;
                break;
            }
        }
        for (int x = width - 1; x >= ink.right; --x) {
            if (row[x] & 0x00FFFFFF) {
                ink.right = x + 1;
                break;
            }
        }
    }
    if (ink.left >= ink.right)
        ink.left = ink.right = 0;
    return ink;
}

// A slot's text at (x, y) as its band holds it: in its classes' colours, or
// in dc's text colour. entering: the row as it enters, whose edges serve
// when they measured the text as the slot widens it; else NULL.
static void DrawBandText(const RingSurface *ring, const Band *line, HDC dc, int x, int y, const char *text,
                         TextEncoding encoding, const EnteringRow *entering)
{
    if (!line->coloured) {
        DrawSlotText(dc, x, y, text, encoding);
        return;
    }
    WCHAR wide[LINE_BUFFER_SIZE];
    int units = WidenSlotText(text, encoding, wide);
    const int *edges = entering && entering->edges && entering->units == units ? entering->edges : NULL;
    DrawColouredText(dc, x, y, wide, units, line->classes, edges, ring->palette);
}

// Keeps a line's classes with its band, or notes that it has none. They run
// as far as the slot's text widens; a slot holds no more units than bytes.
static void KeepClasses(Band *line, const char *text, const unsigned char *classes)
{
    line->coloured = false;
    if (!classes || !text[0])
        return;
    if (!line->classes)
        line->classes = (unsigned char *)AllocateOrExit(LINE_BUFFER_SIZE);
    const char *end = (const char *)memchr(text, '\0', LINE_BUFFER_SIZE);
    memcpy(line->classes, classes, end ? (size_t)(end - text) : (size_t)LINE_BUFFER_SIZE);
    line->coloured = true;
}

// The line is drawn over black with room above and below, so that ink
// leaving the band shows; the band's rows are then copied into both copies
// of the band. The ring's lines come from the file being read, whose
// decoder says how to draw them (the staff roll reads no file: code page 932).
static void DrawBand(SaverState *state, int band, const char *text, const EnteringRow *entering)
{
    RingSurface *ring = state->ring;
    Band *line = &ring->bands[band];
    line->x = LineX(state, text, entering ? entering->indent : 0);
    KeepClasses(line, text, entering ? entering->classes : NULL);
    Span ink = { 0, 0 };
    bool inkOut = false;
    if (ring->bandsDC) {
        int width = AreaWidth(ring);
        int top = band * ring->pitch;
        int again = top + ring->slots * ring->pitch;
        if (!text[0]) {
            PatBlt(ring->bandsDC, 0, top, width, ring->pitch, BLACKNESS);
            PatBlt(ring->bandsDC, 0, again, width, ring->pitch, BLACKNESS);
        } else {
            GdiFlush();   // the pixels are written directly: GDI must be done with them
            memset(ring->scratchPixels, 0, (size_t)width * (size_t)ring->scratchRows * sizeof(DWORD));
            DrawBandText(ring, line, ring->scratchDC, line->x, ring->room, text, state->fileDecoder.encoding, entering);
            GdiFlush();
            inkOut = InkOutsideBand(ring->scratchPixels, AreaWidth(ring), ring->scratchRows, ring->room, ring->pitch);
            ink = InkColumns(ring, ring->room, ring->room + ring->pitch);
            BitBlt(ring->bandsDC, 0, top, width, ring->pitch, ring->scratchDC, 0, ring->room, SRCCOPY);
            BitBlt(ring->bandsDC, 0, again, width, ring->pitch, ring->scratchDC, 0, ring->room, SRCCOPY);
        }
    }
    ring->bandsInkOut += (int)inkOut - (int)line->inkOut;
    line->inkOut = inkOut;
    line->ink = ink;
}

void StartRing(SaverState *state, LinePlacement placement)
{
    FreeRing(state);
    RingSurface *ring = (RingSurface *)AllocateZeroedOrExit(1, sizeof *ring);
    state->ring = ring;
    LOGFONTW font = DisplayFont(state);
    ring->placement = placement;
    ring->font = CreateFontIndirectW(&font);
    ring->colour = DisplayColour(state);
    if (state->effect == EFFECT_SYNTAX_COLOURS)
        MakePalette(ring->colour, ring->palette);
    ring->pitch = LinePitch(state);
    ring->slots = state->slotCount;
    ring->area = DisplayArea(state);
    ring->bands = (Band *)AllocateZeroedOrExit((size_t)ring->slots, sizeof(Band));
    ring->wholeForRun = FRAME_FROM_BANDS;
    if (font.lfEscapement % 3600 != 0)
        ring->wholeForRun = WHOLE_TURNED_FONT;
    else if (!MakeBands(state))
        ring->wholeForRun = WHOLE_NO_BANDS;
    for (int i = 0; i < ring->slots; ++i)
        DrawBand(state, i, state->lineSlots[i] ? state->lineSlots[i] : "", NULL);
}

int RingPitch(const SaverState *state)
{
    return state->ring->pitch;
}

void RotateLineRing(SaverState *state)
{
    char *first = state->lineSlots[0];
    memmove(state->lineSlots, state->lineSlots + 1,
            (size_t)(state->slotCount - 1) * sizeof state->lineSlots[0]);
    state->lineSlots[state->slotCount - 1] = first;
    RingSurface *ring = state->ring;
    ring->head = ring->head + 1 < ring->slots ? ring->head + 1 : 0;
}

void DrawLastSlot(SaverState *state, const EnteringRow *entering)
{
    RingSurface *ring = state->ring;
    int last = ring->slots - 1;
    DrawBand(state, (ring->head + last) % ring->slots, state->lineSlots[last], entering);
}

int RowWidth(const SaverState *state)
{
    const RingSurface *ring = state->ring;
    if (ring->placement != LINES_AT_MARGIN || ring->wholeForRun == WHOLE_TURNED_FONT)
        return 0;
    int width = AreaWidth(ring) - 2 * LEFT_MARGIN;
    return width > 0 ? width : 0;
}

HFONT RingFont(const SaverState *state)
{
    return state->ring->font;
}

FrameSourceKind FrameSource(const SaverState *state)
{
    const RingSurface *ring = state->ring;
    if (ring->wholeForRun != FRAME_FROM_BANDS)
        return ring->wholeForRun;
    return ring->bandsInkOut > 0 ? WHOLE_INK_OUT_OF_BAND : FRAME_FROM_BANDS;
}

static void ClearSurface(HDC dc, RECT part)
{
    ScopedGdiObject<HBRUSH> black(CreateSolidBrush(RGB(0, 0, 0)));
    ScopedSelect brush(dc, black.Get());
    Rectangle(dc, part.left, part.top, part.right, part.bottom);   // the default pen is black too
}

// Cleared black, every slot where its band has it, one pitch apart, risen by the offset.
static void DrawWholeRing(SaverState *state)
{
    RingSurface *ring = state->ring;
    RECT all = { 0, 0, AreaWidth(ring), AreaHeight(ring) };
    ClearSurface(state->memoryDC, all);
    SetBkMode(state->memoryDC, TRANSPARENT);
    ScopedSelect font(state->memoryDC, ring->font);
    SetTextColor(state->memoryDC, ring->colour);
    for (int i = 0; i < ring->slots; ++i) {
        const char *text = state->lineSlots[i];
        const Band *line = &ring->bands[(ring->head + i) % ring->slots];
        if (text)
            DrawBandText(ring, line, state->memoryDC, line->x, i * ring->pitch - state->scrollOffset, text,
                         state->fileDecoder.encoding, NULL);
    }
}

RingFrame TakeFrame(SaverState *state)
{
    RingFrame frame = { FrameSource(state), 0 };
    if (frame.source == FRAME_FROM_BANDS)
        frame.top = state->ring->head * state->ring->pitch + state->scrollOffset;
    else
        DrawWholeRing(state);
    return frame;
}

static Span Cover(Span a, Span b)
{
    if (a.left >= a.right)
        return b;
    if (b.left >= b.right)
        return a;
    Span both = { a.left < b.left ? a.left : b.left, a.right > b.right ? a.right : b.right };
    return both;
}

// The rows of the frame whose rows of the bands start at top, each across
// the columns of its band's ink and of the ink it shows now, as rectangles in
// the window's coordinates, rows alike together; returns how many.
static DWORD CopyRectangles(RingSurface *ring, int top, RECT *rects)
{
    int height = AreaHeight(ring);
    DWORD count = 0;
    Span run = { 0, 0 };
    int runTop = 0;
    int band = top / ring->pitch % ring->slots;
    int inBand = top % ring->pitch;
    for (int y = 0; y <= height; ++y) {
        Span row = { 0, 0 };
        if (y < height) {
            row = Cover(ring->bands[band].ink, ring->shown[y]);
            ring->shown[y] = ring->bands[band].ink;
            if (++inBand == ring->pitch) {
                inBand = 0;
                band = band + 1 < ring->slots ? band + 1 : 0;
            }
        }
        if (y == height || row.left != run.left || row.right != run.right) {
            if (run.left < run.right) {
                SetRect(&rects[count], ring->area.left + run.left, ring->area.top + runTop,
                        ring->area.left + run.right, ring->area.top + y);
                ++count;
            }
            run = row;
            runTop = y;
        }
    }
    return count;
}

static void CopyFromBands(RingSurface *ring, HDC windowDC, int top)
{
    RGNDATA *region = ring->copyRegion;
    RECT *rects = (RECT *)region->Buffer;
    DWORD count = CopyRectangles(ring, top, rects);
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
    ScopedGdiObject<HRGN> clip(ExtCreateRegion(NULL, sizeof(RGNDATAHEADER) + count * sizeof(RECT), region));
    // Without the region the copy is still right, only wider.
    if (clip.Get())
        SelectClipRgn(windowDC, clip.Get());
    BitBlt(windowDC, bound.left, bound.top, bound.right - bound.left, bound.bottom - bound.top, ring->bandsDC,
           bound.left - ring->area.left, top + bound.top - ring->area.top, SRCCOPY);
    if (clip.Get())
        SelectClipRgn(windowDC, NULL);
}

void ShowFrame(SaverState *state, RingFrame frame)
{
    RingSurface *ring = state->ring;
    ScopedWindowDC windowDC(state->window);
    if (frame.source == FRAME_FROM_BANDS) {
        CopyFromBands(ring, windowDC.Get(), frame.top);
    } else {
        BitBlt(windowDC.Get(), ring->area.left, ring->area.top, AreaWidth(ring), AreaHeight(ring), state->memoryDC,
               0, 0, SRCCOPY);
        // A frame drawn whole may have put ink anywhere.
        ShownEverywhere(ring);
    }
}

void FreeRing(SaverState *state)
{
    RingSurface *ring = state->ring;
    if (!ring)
        return;
    FreeBands(ring);   // the scratch DC lets the font go
    if (ring->font)
        DeleteObject(ring->font);
    for (int i = 0; ring->bands && i < ring->slots; ++i)
        free(ring->bands[i].classes);
    free(ring->bands);
    free(ring);
    state->ring = NULL;
}
