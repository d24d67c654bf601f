#include "saver/SyntaxColour.h"
#include "platform/Allocate.h"

#include <usp10.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

// The file's language, its words at hand.
static void TakeLanguage(SyntaxColouring *colouring, const SourceLanguage *language)
{
    colouring->language = language;
    if (language && colouring->words.language != language)
        IndexWords(language, &colouring->words);
}

void StartFileColouring(SaverState *state, const WCHAR *path)
{
    SyntaxColouring *colouring = state->syntaxColouring;
    if (state->effect != EFFECT_SYNTAX_COLOURS) {
        if (colouring)
            colouring->language = NULL;
        return;
    }
    if (!colouring)
        colouring = state->syntaxColouring = (SyntaxColouring *)AllocateZeroedOrExit(1, sizeof(SyntaxColouring));
    TakeLanguage(colouring, LanguageOfName(path));
    colouring->awaitsShebang = !colouring->language && NameWantsShebang(path);
    StartLexState(&colouring->lex);
}

const unsigned char *ColourPiece(SaverState *state, const WCHAR *wide, int units, int lineEnds)
{
    SyntaxColouring *colouring = state->syntaxColouring;
    if (!colouring || state->effect != EFFECT_SYNTAX_COLOURS)
        return NULL;
    if (colouring->awaitsShebang) {
        colouring->awaitsShebang = 0;
        TakeLanguage(colouring, LanguageOfShebang(wide, units));
    }
    if (!colouring->language)
        return NULL;
    if (units > LINE_BUFFER_SIZE)
        units = LINE_BUFFER_SIZE;
    LexPiece(colouring->language, &colouring->lex, wide, units, colouring->pieceClasses, lineEnds, &colouring->words);
    return colouring->pieceClasses;
}

void FollowRows(SaverState *state, const LineRows *rows, int continues, const unsigned char *pieceClasses, int units)
{
    SyntaxColouring *colouring = state->syntaxColouring;
    if (!colouring || !pieceClasses)
        return;
    int held = 0;
    if (continues) {
        held = rows->length - rows->start;
        memmove(colouring->rowClasses, colouring->rowClasses + rows->start, (size_t)held);
    }
    if (units > ROWS_TEXT_UNITS - held)
        units = ROWS_TEXT_UNITS - held;
    if (units > 0)
        memcpy(colouring->rowClasses + held, pieceClasses, (size_t)units);
}

const unsigned char *RowClasses(SaverState *state, const LineRows *rows, const WCHAR *text)
{
    SyntaxColouring *colouring = state->syntaxColouring;
    if (!colouring || !colouring->language || state->effect != EFFECT_SYNTAX_COLOURS)
        return NULL;
    return colouring->rowClasses + (text - rows->text);
}

void FreeSyntaxColouring(SaverState *state)
{
    free(state->syntaxColouring);
    state->syntaxColouring = NULL;
}

// ---- drawing ------------------------------------------------------------------

enum {
    LOCAL_RECTS = 64,
    MAX_RUNS = LINE_BUFFER_SIZE / 2 + 1,   // runs of one class alternate with others
    CLIP_REACH = 1 << 20   // beyond any surface: a run at the line's start or end takes all on that side
};

static int ClassAt(const unsigned char *classes, int i)
{
    return classes[i] < TOKEN_CLASS_COUNT ? (int)classes[i] : (int)TOKEN_PLAIN;
}

// The next run of a class at or after *start: [*start, *end). False when none is left.
static bool NextRun(const unsigned char *classes, int units, int tokenClass, int *start, int *end)
{
    int i = *start;
    while (i < units && ClassAt(classes, i) != tokenClass)
        ++i;
    if (i == units)
        return false;
    int j = i;
    while (j < units && ClassAt(classes, j) == tokenClass)
        ++j;
    *start = i;
    *end = j;
    return true;
}

// Where a run's columns begin and end along the baseline, from the line's
// start: a run that starts or ends the line reaches past every surface.
static int RunFrom(const int *edges, int i)
{
    return i == 0 ? -CLIP_REACH : edges[i] - edges[0];
}

static int RunTo(const int *edges, int end, int units)
{
    return end == units ? CLIP_REACH : edges[end] - edges[0];
}

// Whether GDI draws the text as it reads, each character by its advance,
// so that a part of it stands where the whole puts it: no script reorders
// or shapes it, and no mark turns its direction.
static bool DrawnAsRead(const WCHAR *text, int units)
{
    bool plain = true;
    for (int i = 0; i < units; ++i) {
        WCHAR c = text[i];
        if ((c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
            return false;
        plain = plain && c < 0x0300;
    }
    return plain || ScriptIsComplex(text, units, SIC_COMPLEX) != S_OK;
}

static HRGN RegionOf(const RECT *rects, int count)
{
    char local[sizeof(RGNDATAHEADER) + LOCAL_RECTS * sizeof(RECT)];
    size_t size = sizeof(RGNDATAHEADER) + (size_t)count * sizeof(RECT);
    RGNDATA *data = (RGNDATA *)(count <= LOCAL_RECTS ? (void *)local : AllocateOrExit(size));
    memcpy(data->Buffer, rects, (size_t)count * sizeof(RECT));
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = (DWORD)count;
    data->rdh.nRgnSize = (DWORD)count * sizeof(RECT);
    SetRect(&data->rdh.rcBound, rects[0].left, -CLIP_REACH, rects[count - 1].right, CLIP_REACH);
    HRGN region = ExtCreateRegion(NULL, (DWORD)size, data);
    if ((void *)data != (void *)local)
        free(data);
    return region;
}

// An upright line, once per class: the part of the line from a unit before
// the class's first run to a unit after its last (a neighbour's overhang may
// reach its columns), clipped to its runs' columns. GDI places the glyphs of
// a part where the whole line puts them, by their advances. One draw takes
// all of a class's runs: a draw costs far more than the glyphs it draws.
static void DrawUpright(HDC dc, int x, int y, const WCHAR *text, int units, const unsigned char *classes,
                        const int *edges, unsigned present, const COLORREF *palette)
{
    RECT rects[MAX_RUNS];
    for (int c = 0; c < TOKEN_CLASS_COUNT; ++c) {
        if (!(present & (1u << c)))
            continue;
        int count = 0, first = units, last = 0;
        for (int i = 0, end; NextRun(classes, units, c, &i, &end); i = end) {
            int left = x + RunFrom(edges, i), right = x + RunTo(edges, end, units);
            if (right <= left)
                continue;   // a run of no width has no ink
            SetRect(&rects[count++], left, -CLIP_REACH, right, CLIP_REACH);
            if (first == units)
                first = i;
            last = end;
        }
        if (count == 0)
            continue;
        SetTextColor(dc, palette[c]);
        int from = first > 0 ? first - 1 : 0, to = last < units ? last + 1 : units;
        int partX = x + edges[from] - edges[0];
        if (count == 1) {
            ExtTextOutW(dc, partX, y, ETO_CLIPPED, &rects[0], text + from, (UINT)(to - from), NULL);
            continue;
        }
        HRGN region = RegionOf(rects, count);
        if (!region)
            continue;
        SelectClipRgn(dc, region);
        TextOutW(dc, partX, y, text + from, to - from);
        SelectClipRgn(dc, NULL);
        DeleteObject(region);
    }
}

// Where a line's units stand along its baseline from its start, as GDI lays
// it out: unit i from lefts[i] to rights[i]. The edges serve a line drawn
// as it reads; a line that a script reorders or shapes (right-to-left
// text, joined letters) is laid out as Uniscribe lays it out.
static bool LayUnits(HDC dc, const WCHAR *text, int units, const int *edges, bool asRead, int *lefts, int *rights)
{
    if (asRead) {
        for (int i = 0; i < units; ++i) {
            lefts[i] = edges[i] - edges[0];
            rights[i] = edges[i + 1] - edges[0];
        }
        return true;
    }
    SCRIPT_STRING_ANALYSIS analysis;
    if (ScriptStringAnalyse(dc, text, units, units * 3 / 2 + 16, -1, SSA_GLYPHS | SSA_FALLBACK, 0, NULL, NULL,
                            NULL, NULL, NULL, &analysis) != S_OK)
        return false;
    bool laid = true;
    for (int i = 0; i < units && laid; ++i) {
        int leading, trailing;
        laid = ScriptStringCPtoX(analysis, i, FALSE, &leading) == S_OK &&
               ScriptStringCPtoX(analysis, i, TRUE, &trailing) == S_OK;
        lefts[i] = leading < trailing ? leading : trailing;
        rights[i] = leading < trailing ? trailing : leading;
    }
    ScriptStringFree(&analysis);
    return laid;
}

enum { STRIP_BATCH = 128 };

// Stretches along a line's baseline, as strips across it reaching `reach`
// to either side, gathered into one region a batch at a time.
struct Strips {
    int x, y;
    double cosine, sine;   // the baseline runs along (cos, -sin) on a screen whose y grows down
    int reach;
    POINT corners[4 * STRIP_BATCH];
    INT counts[STRIP_BATCH];
    int count;
    HRGN region;
};

static void FlushStrips(Strips *strips)
{
    if (strips->count == 0)
        return;
    HRGN batch = CreatePolyPolygonRgn(strips->corners, strips->counts, strips->count, WINDING);
    strips->count = 0;
    if (!batch)
        return;
    if (!strips->region) {
        strips->region = batch;
        return;
    }
    CombineRgn(strips->region, strips->region, batch, RGN_OR);
    DeleteObject(batch);
}

static void AddStrip(Strips *strips, int from, int to)
{
    if (to <= from)
        return;
    if (strips->count == STRIP_BATCH)
        FlushStrips(strips);
    double along[2] = { (double)from, (double)to };
    double across[2] = { (double)-strips->reach, (double)strips->reach };
    POINT *p = &strips->corners[4 * strips->count];
    for (int k = 0; k < 4; ++k) {
        double a = along[k / 2], b = across[(k + k / 2) % 2];   // (a0, -r) (a0, r) (a1, r) (a1, -r)
        p[k].x = strips->x + (LONG)floor(a * strips->cosine + b * strips->sine + 0.5);
        p[k].y = strips->y + (LONG)floor(-a * strips->sine + b * strips->cosine + 0.5);
    }
    strips->counts[strips->count++] = 4;
}

// A class's units as strips: each unit's stretch, those that meet as one,
// and the line's first and last stretch reaching as far again beyond it.
static HRGN ClassStrips(Strips *strips, const unsigned char *classes, int units, const int *lefts,
                        const int *rights, int lineLeft, int lineRight, int tokenClass)
{
    strips->region = NULL;
    strips->count = 0;
    int from = 0, to = 0;   // the stretch gathered so far
    for (int i = 0; i < units; ++i) {
        if (ClassAt(classes, i) != tokenClass)
            continue;
        int left = lefts[i] <= lineLeft ? lineLeft - strips->reach : lefts[i];
        int right = rights[i] >= lineRight ? lineRight + strips->reach : rights[i];
        if (from < to && left <= to && right >= from) {
            from = left < from ? left : from;
            to = right > to ? right : to;
            continue;
        }
        AddStrip(strips, from, to);
        from = left;
        to = right;
    }
    AddStrip(strips, from, to);
    FlushStrips(strips);
    return strips->region;
}

// A line laid out by its units, whole, once per class, clipped to the
// class's strips: a turned line, or one that a script reorders or shapes,
// whose parts would not stand where the whole line puts them. The strips
// part the surface between the classes, the last taking all that the others
// left, so that no pixel is drawn twice or missed where two meet. A strip
// reaches twice the font's height from the baseline: a region on a slant
// holds a rectangle for each row it spans, so it spans no more rows than the
// line's ink can.
static void DrawLaidOut(HDC dc, int x, int y, const WCHAR *text, int units, const unsigned char *classes,
                        const int *lefts, const int *rights, unsigned present, int escapement,
                        const COLORREF *palette)
{
    Strips strips;
    const double angle = escapement * (3.14159265358979323846 / 1800.0);
    strips.x = x;
    strips.y = y;
    strips.cosine = cos(angle);
    strips.sine = sin(angle);
    TEXTMETRICW metrics;
    strips.reach = GetTextMetricsW(dc, &metrics) ? 2 * (metrics.tmHeight + metrics.tmOverhang) : (int)CLIP_REACH;
    int lineLeft = lefts[0], lineRight = rights[0];
    for (int i = 1; i < units; ++i) {
        lineLeft = lefts[i] < lineLeft ? lefts[i] : lineLeft;
        lineRight = rights[i] > lineRight ? rights[i] : lineRight;
    }
    RECT surface;
    if (GetClipBox(dc, &surface) == ERROR)
        SetRect(&surface, -CLIP_REACH, -CLIP_REACH, CLIP_REACH, CLIP_REACH);
    HRGN left = CreateRectRgnIndirect(&surface);
    if (!left)
        return;
    for (int c = 0; c < TOKEN_CLASS_COUNT; ++c) {
        if (!(present & (1u << c)))
            continue;
        HRGN mine = left;
        if (present >> (c + 1)) {   // a later class is present: this one takes its strips of what is left
            mine = ClassStrips(&strips, classes, units, lefts, rights, lineLeft, lineRight, c);
            if (!mine)
                continue;
            CombineRgn(mine, mine, left, RGN_AND);
            CombineRgn(left, left, mine, RGN_DIFF);
        }
        SetTextColor(dc, palette[c]);
        SelectClipRgn(dc, mine);
        TextOutW(dc, x, y, text, units);
        SelectClipRgn(dc, NULL);
        if (mine != left)
            DeleteObject(mine);
    }
    DeleteObject(left);
}

static int Escapement(HDC dc)
{
    LOGFONTW font;
    if (GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font) != sizeof font)
        return 0;
    return font.lfEscapement % 3600;
}

void DrawColouredText(HDC dc, int x, int y, const WCHAR *text, int units, const unsigned char *classes,
                      const int *edges, const COLORREF palette[TOKEN_CLASS_COUNT])
{
    if (units <= 0)
        return;
    if (units > LINE_BUFFER_SIZE)
        units = LINE_BUFFER_SIZE;
    unsigned present = 0;
    for (int i = 0; i < units; ++i)
        present |= 1u << ClassAt(classes, i);
    bool oneClass = (present & (present - 1)) == 0;
    int measured[LINE_BUFFER_SIZE + 1];
    SIZE size;
    if (!oneClass && (!edges || edges[units] == edges[0])) {
        measured[0] = 0;
        edges = GetTextExtentExPointW(dc, text, units, 0, NULL, measured + 1, &size) ? measured : NULL;
    }
    COLORREF previous = GetTextColor(dc);
    if (oneClass || !edges) {
        // One class, or no extents to clip by: the line as one colour draws it.
        int only = TOKEN_PLAIN;
        while (oneClass && !(present & (1u << only)))
            ++only;
        SetTextColor(dc, palette[only]);
        TextOutW(dc, x, y, text, units);
    } else {
        int escapement = Escapement(dc);
        bool asRead = DrawnAsRead(text, units);
        int lefts[LINE_BUFFER_SIZE], rights[LINE_BUFFER_SIZE];
        if (escapement == 0 && asRead)
            DrawUpright(dc, x, y, text, units, classes, edges, present, palette);
        else if (LayUnits(dc, text, units, edges, asRead, lefts, rights))
            DrawLaidOut(dc, x, y, text, units, classes, lefts, rights, present, escapement, palette);
        else {
            SetTextColor(dc, palette[TOKEN_PLAIN]);   // not laid out: in one colour
            TextOutW(dc, x, y, text, units);
        }
    }
    SetTextColor(dc, previous);
}
