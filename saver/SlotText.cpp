#include "saver/SlotText.h"
#include "text/TextFile.h"

#include <string.h>

enum { REPLACEMENT_CHARACTER = 0xFFFD };

// A slot's text as UTF-16 into wide (LINE_BUFFER_SIZE units); returns how many.
// A line of n bytes has at most n UTF-16 units in either code page.
int WidenSlotText(const char *text, TextEncoding encoding, WCHAR *wide)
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

int NarrowToSlotText(const WCHAR *wide, int units, TextEncoding encoding, char *slot, int capacity)
{
    if (capacity < 1)
        return 0;
    int bytes = 0;
    if (!KeepsFileBytes(encoding)) {
        bytes = units > 0 && capacity > 1 ? WideCharToMultiByte(CP_UTF8, 0, wide, units, slot, capacity - 1, NULL, NULL) : 0;
    } else {
        // U+FFFD is FAULT_BYTE in a code page 932 slot, as WidenSlotText reads it.
        for (int i = 0; i < units && bytes >= 0;) {
            int stop = i;
            while (stop < units && wide[stop] != REPLACEMENT_CHARACTER)
                ++stop;
            if (stop > i) {
                int made = WideCharToMultiByte(TEXT_CODE_PAGE, 0, wide + i, stop - i, slot + bytes, capacity - 1 - bytes, NULL, NULL);
                bytes = made > 0 ? bytes + made : -1;
            }
            if (stop < units && bytes >= 0)
                bytes = bytes < capacity - 1 ? (slot[bytes] = (char)FAULT_BYTE, bytes + 1) : -1;
            i = stop + 1;
        }
    }
    if (bytes < 0)
        bytes = 0;
    slot[bytes] = '\0';
    return bytes;
}
