// Line breaking. The line-break opportunities are the platform's: Uniscribe's
// ScriptBreak applies the Unicode line-breaking rules, and with them the
// Japanese ones (no row starts with a closing bracket, 。、・！？, a small kana
// or a prolonged sound mark; none ends with an opening bracket). What it gets
// wrong, as Wine's shows, is mended here (MendPlaces, StandInForPictographs).
#include "saver/LineBreak.h"

#include <usp10.h>
#include <stdlib.h>
#include <string.h>

enum {
    PICTOGRAPH_STAND_IN = 0x4E00,   // an ideograph: a character the rules break around
    ZERO_WIDTH_JOINER = 0x200D
};

static int IsHighSurrogate(WCHAR unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

static int IsLowSurrogate(WCHAR unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

static int IsBlank(WCHAR unit)
{
    return unit == ' ' || unit == '\t';
}

// The code point of the pair that starts at text[i], or -1 when none does.
static int PairAt(const WCHAR *text, int length, int i)
{
    if (i + 1 >= length || !IsHighSurrogate(text[i]) || !IsLowSurrogate(text[i + 1]))
        return -1;
    return 0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00);
}

// Pictographs beyond the first plane, which the rules break before and after
// like ideographs; the emoji modifiers are not among them, they cling to the
// pictograph before them.
static int IsPictograph(int codePoint)
{
    if (codePoint >= 0x1F3FB && codePoint <= 0x1F3FF)
        return 0;
    return (codePoint >= 0x1F000 && codePoint <= 0x1F0FF) || (codePoint >= 0x1F300 && codePoint <= 0x1F64F) ||
           (codePoint >= 0x1F680 && codePoint <= 0x1F6FF) || (codePoint >= 0x1F900 && codePoint <= 0x1FAFF);
}

static int IsEmojiModifier(int codePoint)
{
    return codePoint >= 0x1F3FB && codePoint <= 0x1F3FF;
}

// Wine's tables give the pictographs beyond the first plane (emoji) no break
// at all, not even between one and a letter; an ideograph in each half of the
// pair gets the breaks the rules give them, and the break between the two
// halves goes with the pair (MendPlaces).
static void StandInForPictographs(const WCHAR *text, int length, WCHAR *work)
{
    memcpy(work, text, (size_t)length * sizeof(WCHAR));
    for (int i = 0; i + 1 < length; ++i) {
        if (IsPictograph(PairAt(text, length, i))) {
            work[i] = work[i + 1] = PICTOGRAPH_STAND_IN;
            ++i;
        }
    }
}

// What the Japanese rules say of a character, as the line-breaking rules
// carry them (classes CL, CP, EX, IS; NS, CJ, IN; OP).
enum Kinsoku {
    KINSOKU_NONE,
    KINSOKU_CLOSING,    // starts no row, even after a space: closing brackets, 。、，．！？
    KINSOKU_NO_START,   // starts no row but after a space: small kana, ー, ・：；, 々ゝゞヽヾ, iteration and sound marks, …‥
    KINSOKU_OPENING     // ends no row, nor do the spaces after it: opening brackets
};

static int KinsokuOf(WCHAR unit)
{
    static const struct {
        WCHAR first, last;
        int kinsoku;
    } RANGES[] = {
        { 0x0021, 0x0021, KINSOKU_CLOSING }, { 0x0028, 0x0028, KINSOKU_OPENING }, { 0x0029, 0x0029, KINSOKU_CLOSING },
        { 0x002C, 0x002C, KINSOKU_CLOSING }, { 0x002E, 0x002E, KINSOKU_CLOSING }, { 0x003A, 0x003B, KINSOKU_CLOSING },
        { 0x003F, 0x003F, KINSOKU_CLOSING }, { 0x005B, 0x005B, KINSOKU_OPENING }, { 0x005D, 0x005D, KINSOKU_CLOSING },
        { 0x007B, 0x007B, KINSOKU_OPENING }, { 0x007D, 0x007D, KINSOKU_CLOSING },
        { 0x203C, 0x203C, KINSOKU_NO_START }, { 0x2025, 0x2026, KINSOKU_NO_START }, { 0x2047, 0x2049, KINSOKU_NO_START },
        { 0x3001, 0x3002, KINSOKU_CLOSING }, { 0x3005, 0x3005, KINSOKU_NO_START },
        { 0x3008, 0x3011, KINSOKU_NONE },   // brackets, by parity below
        { 0x3014, 0x301B, KINSOKU_NONE },   // brackets, by parity below
        { 0x301C, 0x301C, KINSOKU_NO_START }, { 0x303B, 0x303B, KINSOKU_NO_START },
        { 0x3041, 0x3041, KINSOKU_NO_START }, { 0x3043, 0x3043, KINSOKU_NO_START }, { 0x3045, 0x3045, KINSOKU_NO_START },
        { 0x3047, 0x3047, KINSOKU_NO_START }, { 0x3049, 0x3049, KINSOKU_NO_START }, { 0x3063, 0x3063, KINSOKU_NO_START },
        { 0x3083, 0x3083, KINSOKU_NO_START }, { 0x3085, 0x3085, KINSOKU_NO_START }, { 0x3087, 0x3087, KINSOKU_NO_START },
        { 0x308E, 0x308E, KINSOKU_NO_START }, { 0x3095, 0x3096, KINSOKU_NO_START }, { 0x309B, 0x309E, KINSOKU_NO_START },
        { 0x30A0, 0x30A1, KINSOKU_NO_START }, { 0x30A3, 0x30A3, KINSOKU_NO_START }, { 0x30A5, 0x30A5, KINSOKU_NO_START },
        { 0x30A7, 0x30A7, KINSOKU_NO_START }, { 0x30A9, 0x30A9, KINSOKU_NO_START }, { 0x30C3, 0x30C3, KINSOKU_NO_START },
        { 0x30E3, 0x30E3, KINSOKU_NO_START }, { 0x30E5, 0x30E5, KINSOKU_NO_START }, { 0x30E7, 0x30E7, KINSOKU_NO_START },
        { 0x30EE, 0x30EE, KINSOKU_NO_START }, { 0x30F5, 0x30F6, KINSOKU_NO_START }, { 0x30FB, 0x30FE, KINSOKU_NO_START },
        { 0x31F0, 0x31FF, KINSOKU_NO_START },
        { 0xFF01, 0xFF01, KINSOKU_CLOSING }, { 0xFF08, 0xFF08, KINSOKU_OPENING }, { 0xFF09, 0xFF09, KINSOKU_CLOSING },
        { 0xFF0C, 0xFF0C, KINSOKU_CLOSING }, { 0xFF0E, 0xFF0E, KINSOKU_CLOSING }, { 0xFF1A, 0xFF1B, KINSOKU_NO_START },
        { 0xFF1F, 0xFF1F, KINSOKU_CLOSING }, { 0xFF3B, 0xFF3B, KINSOKU_OPENING }, { 0xFF3D, 0xFF3D, KINSOKU_CLOSING },
        { 0xFF5B, 0xFF5B, KINSOKU_OPENING }, { 0xFF5D, 0xFF5D, KINSOKU_CLOSING }, { 0xFF5F, 0xFF5F, KINSOKU_OPENING },
        { 0xFF60, 0xFF61, KINSOKU_CLOSING }, { 0xFF62, 0xFF62, KINSOKU_OPENING }, { 0xFF63, 0xFF64, KINSOKU_CLOSING },
        { 0xFF65, 0xFF65, KINSOKU_NO_START }, { 0xFF67, 0xFF70, KINSOKU_NO_START }, { 0xFF9E, 0xFF9F, KINSOKU_NO_START },
    };
    for (size_t i = 0; i < sizeof RANGES / sizeof RANGES[0]; ++i) {
        if (unit < RANGES[i].first || unit > RANGES[i].last)
            continue;
        if (RANGES[i].kinsoku != KINSOKU_NONE)
            return RANGES[i].kinsoku;
        // 〈〉《》「」『』【】 and 〔〕〖〗〘〙〚〛 come in pairs, the opening one even.
        return unit % 2 == 0 ? KINSOKU_OPENING : KINSOKU_CLOSING;
    }
    return KINSOKU_NONE;
}

// What the platform's breaks miss, as Wine's show:
//   - a break between two characters that start no row (・・, ょっ), after a
//     closing bracket before one (】ヶ), and before a closing one after …;
//   - the low half of a surrogate pair marked as a caret stop;
//   - a break before some combining marks (U+3099, the variation selectors)
//     that it does not count as caret stops;
//   - a break between a pictograph and its emoji modifier, and around a
//     zero-width joiner, which make one character of their pictographs.
static void MendPlaces(const WCHAR *text, int length, unsigned char *places)
{
    int lastInk = -1;   // the last unit before i that is not a space
    for (int i = 1; i < length; ++i) {
        if (text[i - 1] != ' ')
            lastInk = i - 1;
        if ((IsHighSurrogate(text[i - 1]) && IsLowSurrogate(text[i])) || IsEmojiModifier(PairAt(text, length, i)) ||
            text[i] == ZERO_WIDTH_JOINER || text[i - 1] == ZERO_WIDTH_JOINER) {
            places[i] = PLACE_INSIDE;
            continue;
        }
        if (places[i] != PLACE_BREAK)
            continue;
        int before = KinsokuOf(text[i]);
        if (before == KINSOKU_CLOSING || (before == KINSOKU_NO_START && text[i - 1] != ' ') ||
            (lastInk >= 0 && KinsokuOf(text[lastInk]) == KINSOKU_OPENING))
            places[i] = PLACE_CUT;
    }
}

// Without the platform's breaks: a break after each run of blanks, a cut
// between any two units.
static void BreakAfterBlanks(const WCHAR *text, int length, unsigned char *places)
{
    for (int i = 1; i < length; ++i)
        places[i] = IsBlank(text[i - 1]) && !IsBlank(text[i]) ? PLACE_BREAK : PLACE_CUT;
}

// One call over the whole line, with an analysis of no script: Wine breaks
// only inside one item of ScriptItemize, which parts Japanese text at every
// change between kana, kanji and punctuation, so breaking item by item would
// lose every break between the items.
void FindBreakPlaces(const WCHAR *text, int length, unsigned char *places)
{
    places[0] = PLACE_INSIDE;
    if (length <= 0) {
        places[0] = PLACE_BREAK;
        return;
    }
    places[length] = PLACE_BREAK;
    // A line and its held row fit on the stack; a longer line (the tests' whole lines) is allocated.
    WCHAR localText[ROWS_TEXT_UNITS];
    SCRIPT_LOGATTR localAttributes[ROWS_TEXT_UNITS];
    bool local = length <= ROWS_TEXT_UNITS;
    WCHAR *work = local ? localText : (WCHAR *)malloc((size_t)length * sizeof(WCHAR));
    SCRIPT_LOGATTR *attributes = local ? localAttributes : (SCRIPT_LOGATTR *)malloc((size_t)length * sizeof(SCRIPT_LOGATTR));
    SCRIPT_ANALYSIS analysis;
    ZeroMemory(&analysis, sizeof analysis);
    if (work && attributes) {
        StandInForPictographs(text, length, work);
        if (ScriptBreak(work, length, &analysis, attributes) == S_OK) {
            for (int i = 1; i < length; ++i) {
                const SCRIPT_LOGATTR &at = attributes[i];
                places[i] = !at.fCharStop ? PLACE_INSIDE : at.fSoftBreak ? PLACE_BREAK : PLACE_CUT;
            }
        } else {
            BreakAfterBlanks(text, length, places);
        }
    } else {
        BreakAfterBlanks(text, length, places);
    }
    if (!local) {
        free(work);
        free(attributes);
    }
    MendPlaces(text, length, places);
}

void MeasureExtents(HDC dc, const WCHAR *text, int length, int *extents)
{
    extents[0] = 0;
    if (length <= 0)
        return;
    SIZE size;
    // Measured widths are the drawn advances: GDI draws a run without kerning.
    if (!GetTextExtentExPointW(dc, text, length, 0, NULL, extents + 1, &size)) {
        for (int i = 1; i <= length; ++i)
            extents[i] = 0;
    }
}

int FitRow(const WCHAR *text, const int *extents, const unsigned char *places, int start, int length, int width,
           int maxUnits)
{
    int last = length - start > maxUnits ? start + maxUnits : length;
    int broken = -1, cut = -1, first = -1;
    int inkEnd = start;   // the end of the row's last non-blank unit
    for (int end = start + 1; end <= last; ++end) {
        if (!IsBlank(text[end - 1]))
            inkEnd = end;
        if (places[end] == PLACE_INSIDE || (inkEnd == start && end < length))
            continue;
        if (first < 0)
            first = end;
        if (extents[inkEnd] - extents[start] > width)
            break;   // the ink only grows from here
        cut = end;
        if (places[end] == PLACE_BREAK)
            broken = end;
    }
    if (broken > 0)
        return broken;
    if (cut > 0)
        return cut;
    return first > 0 ? first : last;
}

int ContinuationIndent(const WCHAR *text, const int *extents, int length, int width)
{
    int i = 0;
    while (i < length && IsBlank(text[i]))
        ++i;
    if (i == length || 2LL * extents[i] > width)
        return 0;
    return extents[i];
}

// The next row's end, when what is left allows one now.
// The next row's end. What is left is one row when its ink fits, which most
// lines are: their places are not looked for.
static void FindNextRow(LineRows *rows)
{
    int width = rows->rowsTaken > 0 ? rows->width - rows->indent : rows->width;
    if (width < 1)
        width = 1;
    rows->end = rows->start;
    if (rows->start == rows->length)
        return;
    if (rows->length - rows->start <= ROW_MAX_UNITS && rows->extents[rows->inkEnd] - rows->extents[rows->start] <= width) {
        rows->end = rows->length;
        return;
    }
    if (!rows->placesFound) {
        FindBreakPlaces(rows->text, rows->length, rows->places);
        rows->placesFound = 1;
    }
    rows->end = FitRow(rows->text, rows->extents, rows->places, rows->start, rows->length, width, ROW_MAX_UNITS);
}

static void LayOut(LineRows *rows, HDC dc)
{
    rows->placesFound = 0;
    MeasureExtents(dc, rows->text, rows->length, rows->extents);
    rows->inkEnd = rows->length;
    while (rows->inkEnd > 0 && IsBlank(rows->text[rows->inkEnd - 1]))
        --rows->inkEnd;
    FindNextRow(rows);
}

static void AppendPiece(LineRows *rows, const WCHAR *piece, int units, int goesOn)
{
    int room = ROWS_TEXT_UNITS - rows->length;
    if (units > room)
        units = room;
    if (units > 0)
        memcpy(rows->text + rows->length, piece, (size_t)units * sizeof(WCHAR));
    rows->length += units;
    rows->goesOn = goesOn;
}

void ClearLineRows(LineRows *rows)
{
    rows->length = rows->start = rows->end = 0;
    rows->rowsTaken = 1;   // nothing left, not even an empty row
    rows->continued = rows->goesOn = 0;
}

void StartLineRows(LineRows *rows, HDC dc, const WCHAR *piece, int units, int goesOn, int width)
{
    rows->length = 0;
    rows->start = 0;
    rows->rowsTaken = 0;
    rows->continued = 0;
    rows->width = width < 1 ? 1 : width;
    AppendPiece(rows, piece, units, goesOn);
    LayOut(rows, dc);
    rows->indent = ContinuationIndent(rows->text, rows->extents, rows->length, rows->width);
}

void ContinueLineRows(LineRows *rows, HDC dc, const WCHAR *piece, int units, int goesOn)
{
    int held = rows->length - rows->start;
    memmove(rows->text, rows->text + rows->start, (size_t)held * sizeof(WCHAR));
    rows->length = held;
    rows->start = 0;
    rows->continued = 1;
    AppendPiece(rows, piece, units, goesOn);
    LayOut(rows, dc);
    // Until its first row is taken, the text starts where the line does: a
    // first piece of blanks alone has not shown the indentation yet.
    if (rows->rowsTaken == 0)
        rows->indent = ContinuationIndent(rows->text, rows->extents, rows->length, rows->width);
}

void EndLineRows(LineRows *rows)
{
    rows->goesOn = 0;
}

int RowReady(const LineRows *rows)
{
    if (rows->length == 0)
        return rows->rowsTaken == 0 && !rows->goesOn;
    return rows->end > rows->start && (rows->end < rows->length || !rows->goesOn);
}

int WholeLineRow(const LineRows *rows)
{
    return !rows->continued && rows->rowsTaken == 0 && rows->start == 0 && rows->end == rows->length && !rows->goesOn;
}

int TakeRow(LineRows *rows, const WCHAR **text, int *x)
{
    *text = rows->text + rows->start;
    *x = rows->rowsTaken > 0 ? rows->indent : 0;
    int units = rows->end - rows->start;
    rows->start = rows->end;
    ++rows->rowsTaken;
    FindNextRow(rows);
    return units;
}
