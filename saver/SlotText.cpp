#include "saver/SlotText.h"
#include "text/TextFile.h"

#include <string.h>

enum { REPLACEMENT_CHARACTER = 0xFFFD };

// A slot's text as UTF-16 into wide (LINE_BUFFER_SIZE units); returns how many.
// A line of n bytes has at most n UTF-16 units in either code page.
static int WidenSlotText(const char *text, TextEncoding encoding, WCHAR *wide)
{
    const char *end = (const char *)memchr(text, '\0', LINE_BUFFER_SIZE);
    int length = end ? (int)(end - text) : LINE_BUFFER_SIZE;
    if (!KeepsFileBytes(encoding))
        return length > 0 ? MultiByteToWideChar(CP_UTF8, 0, text, length, wide, LINE_BUFFER_SIZE) : 0;
    // FAULT_BYTE is no lead or second byte of code page 932: the text
    // between two of them converts by itself.
    int units = 0;
    for (const char *p = text; p < text + length;) {
        const char *fault = (const char *)memchr(p, FAULT_BYTE, (size_t)(text + length - p));
        const char *stop = fault ? fault : text + length;
        if (stop > p)
            units += MultiByteToWideChar(TEXT_CODE_PAGE, 0, p, (int)(stop - p), wide + units, LINE_BUFFER_SIZE - units);
        if (!fault)
            break;
        wide[units++] = REPLACEMENT_CHARACTER;
        p = fault + 1;
    }
    return units;
}

void DrawSlotText(HDC dc, int x, int y, const char *text, TextEncoding encoding)
{
    WCHAR wide[LINE_BUFFER_SIZE];
    int units = WidenSlotText(text, encoding, wide);
    if (units > 0)
        TextOutW(dc, x, y, wide, units);
}

SIZE MeasureSlotText(HDC dc, const char *text, TextEncoding encoding)
{
    WCHAR wide[LINE_BUFFER_SIZE];
    SIZE extent = { 0, 0 };
    int units = WidenSlotText(text, encoding, wide);
    if (units > 0)
        GetTextExtentPoint32W(dc, wide, units, &extent);
    return extent;
}
