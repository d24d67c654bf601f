// A dialog template resource of this program, read word for word as the
// dialog manager reads it.
#ifndef TAVRELLE_TEST_DIALOG_TEMPLATE_H
#define TAVRELLE_TEST_DIALOG_TEMPLATE_H

#include <windows.h>

#include <string>
#include <vector>

// One control of a DIALOGEX template: the class ordinals the resource
// compiler writes are given their names.
struct TemplateItem {
    DWORD exStyle, style, id;
    short x, y, cx, cy;
    std::string className;
};

struct DialogTemplate {
    DWORD exStyle, style;
    std::vector<TemplateItem> controls;
};

const LANGID JAPANESE_RESOURCES = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
const LANGID ENGLISH_RESOURCES = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Empty when the resource is missing or not a DIALOGEX.
DialogTemplate ReadDialogTemplate(int id, LANGID language = JAPANESE_RESOURCES);

// The template itself, for CreateDialogIndirectParamW; NULL when missing.
LPCDLGTEMPLATEW DialogResource(int id, LANGID language);

#endif
