#include "saver/SyntaxColour.h"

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
        colouring = state->syntaxColouring = (SyntaxColouring *)calloc(1, sizeof(SyntaxColouring));
    if (!colouring)
        return;   // drawn in one colour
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

// The columns of the runs of one class as a region, from the extents of the text.
static HRGN ClassRegion(int x, const int *extents, const unsigned char *classes, int units, int tokenClass, int top,
                        int bottom)
{
    char local[sizeof(RGNDATAHEADER) + LOCAL_RECTS * sizeof(RECT)];
    int runs = 0;
    for (int i = 0; i < units; ++i)
        if (classes[i] == tokenClass && (i == 0 || classes[i - 1] != tokenClass))
            ++runs;
    size_t size = sizeof(RGNDATAHEADER) + (size_t)runs * sizeof(RECT);
    RGNDATA *data = (RGNDATA *)(runs <= LOCAL_RECTS ? (void *)local : malloc(size));
    if (!data)
        return NULL;
    RECT *rects = (RECT *)data->Buffer;
    int count = 0;
    for (int i = 0; i < units;) {
        if (classes[i] != tokenClass) {
            ++i;
            continue;
        }
        int end = i;
        while (end < units && classes[end] == tokenClass)
            ++end;
        int left = i == 0 ? x - CLIP_REACH : x + extents[i - 1];
        int right = end == units ? x + CLIP_REACH : x + extents[end - 1];
        if (right > left)
            SetRect(&rects[count++], left, top, right, bottom);
        i = end;
    }
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = (DWORD)count;
    data->rdh.nRgnSize = (DWORD)count * sizeof(RECT);
    SetRect(&data->rdh.rcBound, count ? rects[0].left : 0, top, count ? rects[count - 1].right : 0, bottom);
    HRGN region = ExtCreateRegion(NULL, (DWORD)(sizeof(RGNDATAHEADER) + count * sizeof(RECT)), data);
    if ((void *)data != (void *)local)
        free(data);
    return region;
}

void DrawColouredText(HDC dc, int x, int y, const WCHAR *text, int units, const unsigned char *classes,
                      const COLORREF palette[TOKEN_CLASS_COUNT])
{
    if (units <= 0)
        return;
    unsigned present = 0;
    for (int i = 0; i < units; ++i)
        present |= 1u << (classes[i] < TOKEN_CLASS_COUNT ? (int)classes[i] : (int)TOKEN_PLAIN);
    COLORREF previous = GetTextColor(dc);
    if ((present & (present - 1)) == 0) {   // one class: the line as one colour draws it
        int only = 0;
        while (!(present & (1u << only)))
            ++only;
        SetTextColor(dc, palette[only]);
        TextOutW(dc, x, y, text, units);
        SetTextColor(dc, previous);
        return;
    }
    int *extents = (int *)malloc((size_t)units * sizeof(int));
    SIZE size;
    if (!extents || !GetTextExtentExPointW(dc, text, units, 0, NULL, extents, &size)) {
        free(extents);
        SetTextColor(dc, palette[TOKEN_PLAIN]);
        TextOutW(dc, x, y, text, units);
        SetTextColor(dc, previous);
        return;
    }
    for (int c = 0; c < TOKEN_CLASS_COUNT; ++c) {
        if (!(present & (1u << c)))
            continue;
        HRGN region = ClassRegion(x, extents, classes, units, c, -CLIP_REACH, CLIP_REACH);
        if (!region)
            continue;
        SelectClipRgn(dc, region);
        SetTextColor(dc, palette[c]);
        TextOutW(dc, x, y, text, units);
        SelectClipRgn(dc, NULL);
        DeleteObject(region);
    }
    free(extents);
    SetTextColor(dc, previous);
}
