// The palette is chosen from a fixed grid of colours in CIE LCh (lightness,
// chroma, hue): for each class in turn, the grid colour nearest that class's
// place around the user's hue that keeps the contrast and the distance from
// every colour chosen before it, plain first. The grid holds only colours
// that read on black, so the contrast holds by construction and the choice
// only has to keep them apart.
#include "saver/Palette.h"

#include <math.h>

namespace {

const double PI = 3.14159265358979323846;

struct Lab {
    double l, a, b;
};

struct Candidate {
    COLORREF colour;
    Lab lab;
    double chroma, hue;   // of lab, hue in degrees
};

// Where each class sits: its hue from the lead hue, its lightness and chroma.
struct Place {
    int tokenClass;
    double hueOffset, lightness, chroma;
};

// In the order of choosing: the classes seen most first.
const Place PLACES[] = {
    { TOKEN_KEYWORD, 0, 82, 55 },
    { TOKEN_COMMENT, 0, 64, 10 },
    { TOKEN_STRING, 150, 78, 50 },
    { TOKEN_NUMBER, 210, 74, 50 },
    { TOKEN_DIRECTIVE, 75, 74, 50 },
    { TOKEN_TYPE_NAME, 285, 80, 45 },
};

// The lead hue of a user colour with too little chroma to have one of its own (white, grey, black).
const double NEUTRAL_LEAD_HUE = 220;
const double LEAD_MIN_CHROMA = 10;

enum { GRID_LIGHTNESSES = 6, GRID_CHROMAS = 4, GRID_HUES = 24, GRID_SIZE = GRID_LIGHTNESSES * GRID_CHROMAS * GRID_HUES };

double Linear(int channel)
{
    double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
}

double Gamma(double c)
{
    return c <= 0.0031308 ? 12.92 * c : 1.055 * pow(c, 1 / 2.4) - 0.055;
}

double LabF(double t)
{
    const double d = 6.0 / 29.0;
    return t > d * d * d ? cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

double LabFInverse(double t)
{
    const double d = 6.0 / 29.0;
    return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

Lab LabOf(COLORREF colour)
{
    double r = Linear(GetRValue(colour)), g = Linear(GetGValue(colour)), b = Linear(GetBValue(colour));
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    Lab lab = { 116 * LabF(y) - 16, 500 * (LabF(x) - LabF(y)), 200 * (LabF(y) - LabF(z)) };
    return lab;
}

// The sRGB colour of an LCh colour; false when it lies outside sRGB.
bool ColourOfLch(double lightness, double chroma, double hue, COLORREF *colour)
{
    double fy = (lightness + 16) / 116;
    double fx = fy + chroma * cos(hue * PI / 180) / 500;
    double fz = fy - chroma * sin(hue * PI / 180) / 200;
    double x = 0.95047 * LabFInverse(fx), y = LabFInverse(fy), z = 1.08883 * LabFInverse(fz);
    double linear[3] = { 3.2404542 * x - 1.5371385 * y - 0.4985314 * z, -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                         0.0556434 * x - 0.2040259 * y + 1.0572252 * z };
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        double v = Gamma(linear[i] < 0 ? 0 : linear[i]) * 255;
        if (linear[i] < -0.002 || v > 255.5)
            return false;
        channels[i] = (int)(v + 0.5);
    }
    *colour = RGB(channels[0], channels[1], channels[2]);
    return true;
}

double HueOf(const Lab &lab)
{
    double h = atan2(lab.b, lab.a) * 180 / PI;
    return h < 0 ? h + 360 : h;
}

double HueGap(double a, double b)
{
    double d = fabs(a - b);
    return d > 180 ? 360 - d : d;
}

struct Grid {
    Candidate candidates[GRID_SIZE];
    int count;
};

// The grid's colours that read on black, made once.
const Grid &PaletteGrid()
{
    static const Grid grid = [] {
        static const double lightnesses[GRID_LIGHTNESSES] = { 56, 63, 70, 77, 84, 91 };
        static const double chromas[GRID_CHROMAS] = { 10, 30, 50, 70 };
        Grid made;
        made.count = 0;
        for (double lightness : lightnesses)
            for (double chroma : chromas)
                for (int h = 0; h < GRID_HUES; ++h) {
                    Candidate c;
                    if (!ColourOfLch(lightness, chroma, h * 360.0 / GRID_HUES, &c.colour) ||
                        ContrastWithBlack(c.colour) * 10 < PALETTE_MIN_CONTRAST_TENTHS)
                        continue;
                    c.lab = LabOf(c.colour);
                    c.chroma = sqrt(c.lab.a * c.lab.a + c.lab.b * c.lab.b);
                    c.hue = HueOf(c.lab);
                    made.candidates[made.count++] = c;
                }
        return made;
    }();
    return grid;
}

double LabDistance(const Lab &a, const Lab &b)
{
    const double x[3] = { a.l, a.a, a.b }, y[3] = { b.l, b.a, b.b };
    return Ciede2000(x, y);
}

double Misfit(const Candidate &c, const Place &place, double leadHue)
{
    double hue = fmod(leadHue + place.hueOffset, 360);
    double dl = (c.lab.l - place.lightness) / 10, dc = (c.chroma - place.chroma) / 20;
    double dh = HueGap(c.hue, hue) / 15 * (place.chroma < 30 ? place.chroma / 30 : 1);
    return dl * dl + dc * dc + dh * dh;
}

} // namespace

double ContrastWithBlack(COLORREF colour)
{
    double luminance = 0.2126 * Linear(GetRValue(colour)) + 0.7152 * Linear(GetGValue(colour)) +
                       0.0722 * Linear(GetBValue(colour));
    return (luminance + 0.05) / 0.05;
}

double Ciede2000(const double lab1[3], const double lab2[3])
{
    const double pow25to7 = 6103515625.0;   // 25^7
    double c1 = sqrt(lab1[1] * lab1[1] + lab1[2] * lab1[2]), c2 = sqrt(lab2[1] * lab2[1] + lab2[2] * lab2[2]);
    double cMean7 = pow((c1 + c2) / 2, 7);
    double g = 0.5 * (1 - sqrt(cMean7 / (cMean7 + pow25to7)));
    double a1 = (1 + g) * lab1[1], a2 = (1 + g) * lab2[1];
    double cp1 = sqrt(a1 * a1 + lab1[2] * lab1[2]), cp2 = sqrt(a2 * a2 + lab2[2] * lab2[2]);
    double hp1 = (a1 == 0 && lab1[2] == 0) ? 0 : atan2(lab1[2], a1) * 180 / PI;
    double hp2 = (a2 == 0 && lab2[2] == 0) ? 0 : atan2(lab2[2], a2) * 180 / PI;
    if (hp1 < 0)
        hp1 += 360;
    if (hp2 < 0)
        hp2 += 360;
    double dl = lab2[0] - lab1[0], dc = cp2 - cp1, dh = 0;
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    double dH = 2 * sqrt(cp1 * cp2) * sin(dh * PI / 360);
    double lMean = (lab1[0] + lab2[0]) / 2, cpMean = (cp1 + cp2) / 2;
    double hMean = hp1 + hp2;
    if (cp1 * cp2 != 0) {
        if (fabs(hp1 - hp2) <= 180)
            hMean = (hp1 + hp2) / 2;
        else
            hMean = hp1 + hp2 < 360 ? (hp1 + hp2 + 360) / 2 : (hp1 + hp2 - 360) / 2;
    }
    double rad = PI / 180;
    double t = 1 - 0.17 * cos((hMean - 30) * rad) + 0.24 * cos(2 * hMean * rad) + 0.32 * cos((3 * hMean + 6) * rad) -
               0.20 * cos((4 * hMean - 63) * rad);
    double dTheta = 30 * exp(-((hMean - 275) / 25) * ((hMean - 275) / 25));
    double cpMean7 = pow(cpMean, 7);
    double rc = 2 * sqrt(cpMean7 / (cpMean7 + pow25to7));
    double l50 = (lMean - 50) * (lMean - 50);
    double sl = 1 + 0.015 * l50 / sqrt(20 + l50), sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    double rt = -sin(2 * dTheta * rad) * rc;
    double x = dl / sl, y = dc / sc, z = dH / sh;
    return sqrt(x * x + y * y + z * z + rt * y * z);
}

double ColourDistance(COLORREF a, COLORREF b)
{
    return LabDistance(LabOf(a), LabOf(b));
}

void MakePalette(COLORREF user, COLORREF colours[TOKEN_CLASS_COUNT])
{
    const Grid &grid = PaletteGrid();
    Lab chosen[TOKEN_CLASS_COUNT];
    int chosenCount = 0;
    colours[TOKEN_PLAIN] = user & 0x00FFFFFF;
    chosen[chosenCount++] = LabOf(colours[TOKEN_PLAIN]);
    Lab userLab = chosen[0];
    double leadHue = sqrt(userLab.a * userLab.a + userLab.b * userLab.b) >= LEAD_MIN_CHROMA ? HueOf(userLab)
                                                                                           : NEUTRAL_LEAD_HUE;
    for (const Place &place : PLACES) {
        int best = -1, widest = 0;
        double bestMisfit = 0, widestGap = -1;
        for (int i = 0; i < grid.count; ++i) {
            const Candidate &c = grid.candidates[i];
            double gap = 1e9;
            for (int k = 0; k < chosenCount; ++k) {
                double d = LabDistance(c.lab, chosen[k]);
                gap = d < gap ? d : gap;
            }
            if (gap > widestGap) {
                widestGap = gap;
                widest = i;
            }
            double misfit = Misfit(c, place, leadHue);
            if (gap >= PALETTE_MIN_DISTANCE && (best < 0 || misfit < bestMisfit)) {
                best = i;
                bestMisfit = misfit;
            }
        }
        // No grid colour keeps the distance: the one farthest from all so far.
        const Candidate &pick = grid.candidates[best >= 0 ? best : widest];
        colours[place.tokenClass] = pick.colour;
        chosen[chosenCount++] = pick.lab;
    }
}
