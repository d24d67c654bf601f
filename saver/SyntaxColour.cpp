#include "saver/SyntaxColour.h"
#include "platform/Allocate.h"

#include <stdlib.h>
#include <string.h>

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
    colouring->language = LanguageOfName(path);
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
        colouring->language = LanguageOfShebang(wide, units);
    }
    if (!colouring->language)
        return NULL;
    if (units > LINE_BUFFER_SIZE)
        units = LINE_BUFFER_SIZE;
    LexPiece(colouring->language, &colouring->lex, wide, units, colouring->pieceClasses, lineEnds);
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
    CLIP_REACH = 1 << 20   // beyond any surface: a run at the line's start or end takes all on that side
};

// The columns of a class's runs, from the extents of the text.
struct ClassRuns {
    int first, last;   // units: the first of the class's first run, the end of its last
    int count;
};

static int RunLeft(int x, const int *extents, int i)
{
    return i == 0 ? x - CLIP_REACH : x + extents[i - 1];
}

static int RunRight(int x, const int *extents, int end, int units)
{
    return end == units ? x + CLIP_REACH : x + extents[end - 1];
}

// The runs of one class as rectangles into rects (room for units of them).
static int ClassRects(int x, const int *extents, const unsigned char *classes, int units, int tokenClass,
                      RECT *rects, ClassRuns *runs)
{
    int count = 0;
    runs->first = units;
    runs->last = 0;
    for (int i = 0; i < units;) {
        if (classes[i] != tokenClass) {
            ++i;
            continue;
        }
        int end = i;
        while (end < units && classes[end] == tokenClass)
            ++end;
        int left = RunLeft(x, extents, i), right = RunRight(x, extents, end, units);
        if (right > left) {
            SetRect(&rects[count++], left, -CLIP_REACH, right, CLIP_REACH);
            if (runs->first == units)
                runs->first = i;
            runs->last = end;
        }
        i = end;
    }
    runs->count = count;
    return count;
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

// An upright font draws a part of the line where the whole line puts it, as
// GDI places glyphs by their advances; a turned one is drawn whole.
static bool Upright(HDC dc)
{
    LOGFONTW font;
    return GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof font, &font) == sizeof font &&
           font.lfEscapement % 3600 == 0;
}

// One class's pass: the line, or the part of it from a unit before the
// class's first run to a unit after its last (a neighbour's overhang may
// reach its columns), clipped to its columns. One call draws the class
// whatever its runs: a draw costs far more than the glyphs it draws.
static void DrawClass(HDC dc, int x, int y, const WCHAR *text, int units, const int *extents, bool upright,
                      const RECT *rects, const ClassRuns &runs)
{
    int from = 0, to = units;
    if (upright) {
        from = runs.first > 0 ? runs.first - 1 : 0;
        to = runs.last < units ? runs.last + 1 : units;
    }
    int partX = from > 0 ? x + extents[from - 1] : x;
    if (runs.count == 1) {
        ExtTextOutW(dc, partX, y, ETO_CLIPPED, &rects[0], text + from, (UINT)(to - from), NULL);
        return;
    }
    HRGN region = RegionOf(rects, runs.count);
    if (!region)
        return;
    SelectClipRgn(dc, region);
    TextOutW(dc, partX, y, text + from, to - from);
    SelectClipRgn(dc, NULL);
    DeleteObject(region);
}

void DrawColouredText(HDC dc, int x, int y, const WCHAR *text, int units, const unsigned char *classes,
                      const COLORREF palette[TOKEN_CLASS_COUNT])
{
    if (units <= 0)
        return;
    if (units > LINE_BUFFER_SIZE)
        units = LINE_BUFFER_SIZE;
    unsigned present = 0;
    for (int i = 0; i < units; ++i)
        present |= 1u << (classes[i] < TOKEN_CLASS_COUNT ? (int)classes[i] : (int)TOKEN_PLAIN);
    COLORREF previous = GetTextColor(dc);
    int extents[LINE_BUFFER_SIZE];
    SIZE size;
    if ((present & (present - 1)) == 0 || !GetTextExtentExPointW(dc, text, units, 0, NULL, extents, &size)) {
        int only = TOKEN_PLAIN;   // one class, or no extents to clip by: the line as one colour draws it
        while ((present & (present - 1)) == 0 && only < TOKEN_CLASS_COUNT && !(present & (1u << only)))
            ++only;
        SetTextColor(dc, palette[only < TOKEN_CLASS_COUNT ? only : TOKEN_PLAIN]);
        TextOutW(dc, x, y, text, units);
        SetTextColor(dc, previous);
        return;
    }
    bool upright = Upright(dc);
    RECT rects[LINE_BUFFER_SIZE / 2 + 1];   // runs of one class alternate with others
    for (int c = 0; c < TOKEN_CLASS_COUNT; ++c) {
        ClassRuns runs;
        if (!(present & (1u << c)) || ClassRects(x, extents, classes, units, c, rects, &runs) == 0)
            continue;
        SetTextColor(dc, palette[c]);
        DrawClass(dc, x, y, text, units, extents, upright, rects, runs);
    }
    SetTextColor(dc, previous);
}
