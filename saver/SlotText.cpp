#include "saver/SlotText.h"
#include "text/TextFile.h"

#include <string.h>

int WidenSlotText(const char *text, TextEncoding encoding, WCHAR *wide)
{
    const char *end = (const char *)memchr(text, '\0', LINE_BUFFER_SIZE);
    int length = end ? (int)(end - text) : LINE_BUFFER_SIZE;
    // A line of n bytes has at most n UTF-16 units in either code page.
    UINT codePage = KeepsFileBytes(encoding) ? TEXT_CODE_PAGE : CP_UTF8;
    return length > 0 ? MultiByteToWideChar(codePage, 0, text, length, wide, LINE_BUFFER_SIZE) : 0;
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

int NarrowToSlotText(const WCHAR *wide, int units, TextEncoding encoding, char *slot, int capacity)
{
    UINT codePage = KeepsFileBytes(encoding) ? TEXT_CODE_PAGE : CP_UTF8;
    int bytes = units > 0 && capacity > 1 ? WideCharToMultiByte(codePage, 0, wide, units, slot, capacity - 1, NULL, NULL) : 0;
    if (capacity > 0)
        slot[bytes > 0 ? bytes : 0] = '\0';
    return bytes;
}
