#include "saver/FontFaces.h"

#include <string.h>
#include <wchar.h>

namespace {

const WCHAR JAPANESE_DEFAULT_FACE[] = L"ＭＳ ゴシック";
const WCHAR LATIN_DEFAULT_FACE[] = L"Consolas";

// The Japanese faces first, in the order a Japanese user would want them;
// every list ends in the Latin monospace faces: Windows' own, then those
// of the systems Wine runs on.
const WCHAR *const JAPANESE_FACES[] = {
    JAPANESE_DEFAULT_FACE, L"MS Gothic", L"BIZ UDゴシック", L"BIZ UDGothic", L"IPAゴシック", L"IPAGothic",
    L"VL ゴシック", L"VL Gothic", L"Consolas", L"Courier New", L"DejaVu Sans Mono", L"Liberation Mono",
};
const WCHAR *const LATIN_FACES[] = { LATIN_DEFAULT_FACE, L"Courier New", L"DejaVu Sans Mono", L"Liberation Mono" };
const int LATIN_FACE_COUNT = sizeof LATIN_FACES / sizeof LATIN_FACES[0];

bool Japanese(LANGID uiLanguage)
{
    return PRIMARYLANGID(uiLanguage) == LANG_JAPANESE;
}

// The Latin faces draw Japanese too where the system links a Japanese face
// to them; only the character set a face is made for keeps the font mapper
// from taking another face in its stead.
BYTE CharSetOf(const WCHAR *face)
{
    for (const WCHAR *latin : LATIN_FACES) {
        if (wcscmp(face, latin) == 0)
            return DEFAULT_CHARSET;
    }
    return SHIFTJIS_CHARSET;
}

int CALLBACK NoteFamily(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM found)
{
    *(BOOL *)found = TRUE;
    return 0;
}

} // namespace

BOOL FaceInstalled(const WCHAR *face)
{
    if (!face || !face[0] || wcslen(face) >= LF_FACESIZE)
        return FALSE;
    LOGFONTW wanted;
    memset(&wanted, 0, sizeof wanted);
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    HDC screen = GetDC(NULL);
    BOOL found = FALSE;
    EnumFontFamiliesExW(screen, &wanted, NoteFamily, (LPARAM)&found, 0);
    ReleaseDC(NULL, screen);
    return found;
}

int FallbackFaces(LANGID uiLanguage, const WCHAR *const **faces)
{
    if (Japanese(uiLanguage)) {
        *faces = JAPANESE_FACES;
        return (int)(sizeof JAPANESE_FACES / sizeof JAPANESE_FACES[0]);
    }
    *faces = LATIN_FACES;
    return LATIN_FACE_COUNT;
}

BOOL ResolveFace(LOGFONTW *font, LANGID uiLanguage, FaceProbe installed)
{
    if (installed(font->lfFaceName))
        return FALSE;
    const WCHAR *const *faces;
    int count = FallbackFaces(uiLanguage, &faces);
    for (int i = 0; i < count; ++i) {
        if (installed(faces[i])) {
            memset(font->lfFaceName, 0, sizeof font->lfFaceName);
            lstrcpynW(font->lfFaceName, faces[i], LF_FACESIZE);
            font->lfCharSet = CharSetOf(faces[i]);
            font->lfPitchAndFamily = FF_MODERN | FIXED_PITCH;
            return TRUE;
        }
    }
    return FALSE;
}

const WCHAR *DefaultFace(LANGID uiLanguage, BYTE *charSet)
{
    const WCHAR *face = Japanese(uiLanguage) ? JAPANESE_DEFAULT_FACE : LATIN_DEFAULT_FACE;
    *charSet = CharSetOf(face);
    return face;
}
