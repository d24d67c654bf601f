// The face the text is drawn in: the one the settings name while it is
// installed, else an installed face that suits the user's language and shows
// code well. The settings keep the face the user chose; only what is drawn,
// and what the font chooser opens on, takes the other.
#ifndef TAVRELLE_FONT_FACES_H
#define TAVRELLE_FONT_FACES_H

#include <windows.h>

// Whether a face is installed: EnumFontFamiliesExW finds a family of its name.
BOOL FaceInstalled(const WCHAR *face);
typedef BOOL (*FaceProbe)(const WCHAR *face);

// The faces to fall back on, best first. A Japanese UI: the Japanese
// monospace faces (ＭＳ ゴシック and its kin), then the Latin ones; any other:
// Consolas, then Courier New (then DejaVu Sans Mono and Liberation Mono,
// which systems without either may have).
int FallbackFaces(LANGID uiLanguage, const WCHAR *const **faces);

// When font's face is not installed, the first installed face of
// FallbackFaces, with the character set that face is made for and fixed
// pitch; every other member stays, the size above all. Returns whether the
// face was replaced: not when it is installed, nor when no fallback is.
BOOL ResolveFace(LOGFONTW *font, LANGID uiLanguage, FaceProbe installed);

// The face of the built-in font, and its character set, for a UI language:
// "ＭＳ ゴシック" for Japanese, a Latin monospace face, whose backslash is a
// backslash, for the rest.
const WCHAR *DefaultFace(LANGID uiLanguage, BYTE *charSet);

#endif
