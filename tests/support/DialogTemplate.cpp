/*
 * Finds a dialog resource in the running module and decodes its packed words into plain structs.
 * ReadDialogTemplate moves one pointer through the header and then the controls. Each
 * variable-length field must be skipped in its stored order, because the place of everything after
 * it depends on its length.
 */
#include "support/DialogTemplate.h"

#include <stdio.h>

// Returns the word after the field. A first word of 0xFFFF means one ordinal follows, two words in
// all; otherwise it is a zero-terminated string, and an empty one is a single zero word.
static const WORD *SkipNameOrOrdinal(const WORD *p)
{
    if (*p == 0xFFFF)
        return p + 2;
    while (*p)
        ++p;
    return p + 1;
}

static std::string ClassName(const WORD *p)
{
    if (*p == 0xFFFF) {
        const char *names[] = { "Button", "Edit", "Static", "ListBox", "ScrollBar", "ComboBox" };
        WORD atom = p[1];
        // Atom 0x81 gives names[1], "Edit"; one outside the table is written as a number, so 0x90
        // becomes "#144".
        if (atom >= 0x80 && atom < 0x80 + sizeof names / sizeof names[0])
            return names[atom - 0x80];
        char text[16];
        snprintf(text, sizeof text, "#%u", atom);
        return text;
    }
    std::string name;
    for (; *p; ++p)
        name += *p < 0x80 ? (char)*p : '?';
    return name;
}

LPCDLGTEMPLATEW DialogResource(int id, LANGID language)
{
    HMODULE module = GetModuleHandleA(NULL);
    HRSRC resource = FindResourceExW(module, (LPCWSTR)RT_DIALOG, MAKEINTRESOURCEW(id), language);
    return resource ? (LPCDLGTEMPLATEW)LockResource(LoadResource(module, resource)) : NULL;
}

DialogTemplate ReadDialogTemplate(int id, LANGID language)
{
    DialogTemplate dialog = { 0, 0, {} };
    const BYTE *start = (const BYTE *)DialogResource(id, language);
    if (!start)
        return dialog;
    const WORD *p = (const WORD *)start;
    // Word 0 is the version and word 1 the signature that marks the extended layout; the fixed
    // offsets below hold for that layout alone.
    if (p[0] != 1 || p[1] != 0xFFFF)
        return dialog;
    dialog.exStyle = *(const DWORD *)(p + 4);
    dialog.style = *(const DWORD *)(p + 6);
    WORD count = p[8];
    p = SkipNameOrOrdinal(p + 13);      // menu
    p = SkipNameOrOrdinal(p);           // class
    p = SkipNameOrOrdinal(p);           // caption
    if (dialog.style & DS_SETFONT)
        p = SkipNameOrOrdinal(p + 3);   // point size, weight, italic and charset, face
    for (WORD i = 0; i < count; ++i) {
        // Each control starts on a DWORD boundary counted from the start of the template: an
        // offset of 50 becomes (50 + 3) & ~3 = 52, and 52 stays 52.
        const BYTE *item = start + (((const BYTE *)p - start + 3) & ~(size_t)3);
        TemplateItem control;
        control.exStyle = *(const DWORD *)(item + 4);
        control.style = *(const DWORD *)(item + 8);
        const short *box = (const short *)(item + 12);
        control.x = box[0];
        control.y = box[1];
        control.cx = box[2];
        control.cy = box[3];
        control.id = *(const DWORD *)(item + 20);
        control.className = ClassName((const WORD *)(item + 24));
        dialog.controls.push_back(control);
        p = SkipNameOrOrdinal((const WORD *)(item + 24));   // class
        p = SkipNameOrOrdinal(p);                            // text
        // The word at p counts the bytes of creation data after itself, hence the step past it and
        // the byte arithmetic.
        p = (const WORD *)((const BYTE *)(p + 1) + *p);      // creation data
    }
    return dialog;
}
