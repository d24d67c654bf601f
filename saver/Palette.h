// The syntax colours' palette, derived from the user's text colour: plain text
// keeps that colour exactly, and every other class takes a colour led by its
// hue (a green text gets a green-led palette, an amber one an amber-led one)
// that reads on black and stands apart from the others, whatever the colour.
#ifndef TAVRELLE_PALETTE_H
#define TAVRELLE_PALETTE_H

#include <windows.h>

#include "text/SourceLexer.h"

enum {
    // Every class but plain against black: at least this contrast ratio, times ten.
    PALETTE_MIN_CONTRAST_TENTHS = 45,
    // Every two colours of the palette: at least this CIEDE2000 distance.
    PALETTE_MIN_DISTANCE = 20
};

// colours[c] is the colour of TokenClass c; colours[TOKEN_PLAIN] is user.
void MakePalette(COLORREF user, COLORREF colours[TOKEN_CLASS_COUNT]);

// The contrast ratio of colour against black: (L + 0.05) / 0.05 with L the
// colour's relative luminance in sRGB.
double ContrastWithBlack(COLORREF colour);

// The CIEDE2000 colour difference of two sRGB colours (D65 white).
double ColourDistance(COLORREF a, COLORREF b);

// The same of two CIELAB colours, for holding the formula to published pairs.
double Ciede2000(const double lab1[3], const double lab2[3]);

#endif
