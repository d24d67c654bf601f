// Lines drawn in their classes' colours: the ink, taken as a mask, is that of
// the line drawn in one colour, pixel for pixel, in every kind of font; each
// class's columns show its colour.
#include "saver/SyntaxColour.h"
#include "saver/Palette.h"
#include "support/MemorySurface.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string>
#include <vector>

namespace {

const int WIDTH = 900, HEIGHT = 160;

LOGFONTW Font(const wchar_t *face, int height, int weight, BYTE italic, BYTE quality, int escapement)
{
    LOGFONTW font;
    ZeroMemory(&font, sizeof font);
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfQuality = quality;
    font.lfEscapement = font.lfOrientation = escapement;
    font.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return font;
}

// Classes as letters, one a unit: . c s n k d t.
std::vector<unsigned char> Classes(const char *letters)
{
    static const char LETTERS[] = ".csnkdt";
    std::vector<unsigned char> classes;
    for (const char *p = letters; *p; ++p)
        classes.push_back((unsigned char)(strchr(LETTERS, *p) - LETTERS));
    return classes;
}

struct Drawn {
    std::vector<DWORD> one, coloured;
};

Drawn DrawBoth(const LOGFONTW &font, const std::wstring &text, const std::vector<unsigned char> &classes,
               const COLORREF *palette, int x, int y)
{
    Drawn drawn;
    for (int pass = 0; pass < 2; ++pass) {
        MemorySurface surface(NULL, WIDTH, HEIGHT, &font);
        SetBkMode(surface.Handle(), TRANSPARENT);
        SetTextColor(surface.Handle(), palette[TOKEN_PLAIN]);
        if (pass == 0)
            TextOutW(surface.Handle(), x, y, text.c_str(), (int)text.size());
        else
            DrawColouredText(surface.Handle(), x, y, text.c_str(), (int)text.size(), &classes[0], NULL, palette);
        (pass == 0 ? drawn.one : drawn.coloured) = surface.Pixels();
        EXPECT_EQ(palette[TOKEN_PLAIN], GetTextColor(surface.Handle())) << "the text colour is left as it was";
    }
    return drawn;
}

TEST(SyntaxColour, TheInkOfAColouredLineIsTheInkOfTheLineInOneColour)
{
    const std::wstring text = L"int f() { return 0x1F; } // \u8868\u793a \"s\" @d";
    const std::vector<unsigned char> classes = Classes("ttt.......kkkkkk.nnnn....ccccccsss.dd");
    ASSERT_EQ(text.size(), classes.size());
    struct FontCase {
        const char *name;
        LOGFONTW font;
        int x, y;
    };
    const FontCase fonts[] = {
        /* 0 */ { "the built-in font (italic, draft)", Font(L"IPAGothic", -43, FW_NORMAL, 1, DRAFT_QUALITY, 0), 10, 40 },
        /* 1 */ { "ClearType italic", Font(L"DejaVu Serif", -30, FW_NORMAL, 1, CLEARTYPE_QUALITY, 0), 10, 40 },
        /* 2 */ { "smoothed bold", Font(L"DejaVu Sans", -28, FW_BOLD, 0, ANTIALIASED_QUALITY, 0), 10, 40 },
        /* 3 */ { "turned a quarter", Font(L"IPAGothic", -14, FW_NORMAL, 0, ANTIALIASED_QUALITY, 900), 60, 150 },
        /* 4 */ { "turned at an angle, ClearType", Font(L"DejaVu Sans", -16, FW_NORMAL, 1, CLEARTYPE_QUALITY, 300), 10, 150 },
    };
    const COLORREF users[] = { RGB(0, 255, 0), RGB(255, 255, 255), RGB(255, 176, 0), RGB(0, 0, 64) };
    for (const FontCase &f : fonts) {
        for (COLORREF user : users) {
            COLORREF palette[TOKEN_CLASS_COUNT];
            MakePalette(user, palette);
            Drawn drawn = DrawBoth(f.font, text, classes, palette, f.x, f.y);
            int ink = 0, differ = 0;
            for (size_t i = 0; i < drawn.one.size(); ++i) {
                bool one = (drawn.one[i] & 0xFFFFFF) != 0, coloured = (drawn.coloured[i] & 0xFFFFFF) != 0;
                ink += one;
                differ += one != coloured;
            }
            EXPECT_GT(ink, 200) << f.name;
            EXPECT_EQ(0, differ) << f.name << ", user colour " << std::hex << user << ": pixels inked in one and not the other";
        }
    }
}

// A wrapped row is drawn with the edges its line was measured with, which
// start where the row does: the same pixels as the row measured alone.
TEST(SyntaxColour, ARowDrawnByItsLinesEdgesIsTheRowMeasuredAlone)
{
    const std::wstring line = L"if (ready) return \"\u8868\" + 0x1F; // done";
    const std::vector<unsigned char> lineClasses = Classes("kk.........kkkkkk.sss...nnnn..ccccccc");
    ASSERT_EQ(line.size(), lineClasses.size());
    const size_t start = 11;   // the row "return ..."
    const std::wstring row = line.substr(start);
    LOGFONTW font = Font(L"IPAGothic", -24, FW_NORMAL, 0, ANTIALIASED_QUALITY, 0);
    COLORREF palette[TOKEN_CLASS_COUNT];
    MakePalette(RGB(255, 176, 0), palette);
    std::vector<int> edges(line.size() + 1, 0);
    {
        MemorySurface measure(NULL, 10, 10, &font);
        SIZE size;
        GetTextExtentExPointW(measure.Handle(), line.c_str(), (int)line.size(), 0, NULL, &edges[1], &size);
    }
    std::vector<DWORD> drawn[2];
    for (int pass = 0; pass < 2; ++pass) {
        MemorySurface surface(NULL, WIDTH, HEIGHT, &font);
        SetBkMode(surface.Handle(), TRANSPARENT);
        DrawColouredText(surface.Handle(), 10, 40, row.c_str(), (int)row.size(), &lineClasses[start],
                         pass == 0 ? NULL : &edges[start], palette);
        drawn[pass] = surface.Pixels();
    }
    EXPECT_TRUE(drawn[0] == drawn[1]);
}

// Right-to-left text and joined letters are laid out by their script: the
// ink is still that of the line in one colour, upright or turned.
TEST(SyntaxColour, ALineItsScriptReordersKeepsItsInk)
{
    const std::wstring text = L"x \"\u05e9\u05dc\u05d5\u05dd\" 12 // \u0645\u0631\u062d\u0628\u0627";
    COLORREF palette[TOKEN_CLASS_COUNT];
    MakePalette(RGB(255, 176, 0), palette);
    const LOGFONTW fonts[] = {
        Font(L"DejaVu Sans", -30, FW_NORMAL, 0, ANTIALIASED_QUALITY, 0),
        Font(L"DejaVu Sans", -20, FW_NORMAL, 1, CLEARTYPE_QUALITY, 300),
    };
    for (LOGFONTW font : fonts) {
        font.lfCharSet = DEFAULT_CHARSET;   // a face with these letters
        for (const char *letters : { "..ssssss.nn.cccccccc", "..sskkss.nn.cccttccc" }) {
            const std::vector<unsigned char> classes = Classes(letters);
            ASSERT_EQ(text.size(), classes.size());
            Drawn drawn = DrawBoth(font, text, classes, palette, 10, 120);
            int ink = 0, differ = 0;
            for (size_t i = 0; i < drawn.one.size(); ++i) {
                bool one = (drawn.one[i] & 0xFFFFFF) != 0, coloured = (drawn.coloured[i] & 0xFFFFFF) != 0;
                ink += one;
                differ += one != coloured;
            }
            EXPECT_GT(ink, 200);
            EXPECT_EQ(0, differ) << letters << ", escapement " << font.lfEscapement;
        }
    }
}

// Where each unit of text stands along its baseline, [left, right): each
// character by its advance, in the order shown (logical indices left to
// right; none: as it reads).
std::vector<std::pair<int, int>> UnitSpans(const LOGFONTW &font, const std::wstring &text, const int *shown)
{
    MemorySurface measure(NULL, 10, 10, &font);
    std::vector<std::pair<int, int>> spans(text.size());
    int left = 0;
    for (size_t k = 0; k < text.size(); ++k) {
        size_t i = shown ? (size_t)shown[k] : k;
        SIZE size;
        GetTextExtentPoint32W(measure.Handle(), &text[i], 1, &size);
        spans[i] = std::make_pair(left, left + size.cx);
        left += size.cx;
    }
    return spans;
}

// With a font drawn without smoothing, a lit pixel is exactly its colour:
// each class's columns show that class's colour and no other: on a turned
// baseline strips across it, and in right-to-left text where the letters
// are shown. A pixel by the edge of two is left out where the glyphs'
// origins are rounded (turned) or a script places them.
TEST(SyntaxColour, EachClassShowsItsColourInItsColumns)
{
    struct Case {
        const char *name;
        const wchar_t *text;
        const char *classes;
        const int *shown;   // the order of the units on screen, or NULL as they read
        const wchar_t *face;
        int height, escapement, x, y;
        double slack;   // pixels by a unit's edge left out
    };
    // The Hebrew and what follows it form one right-to-left run, the
    // digits in it left to right, as the bidirectional algorithm has it.
    static const int HEBREW_SHOWN[] = { 0, 1, 2, 18, 17, 16, 15, 14, 13, 12, 11, 9, 10, 8, 7, 6, 5, 4, 3 };
    const Case cases[] = {
        { "upright", L"int x = 12; // c \"s\"", "ttt.....nn..cccccccc", NULL, L"IPAGothic", -24, 0, 10, 20, 0 },
        { "turned a quarter", L"int x = 12; // c \"s\"", "ttt.....nn..cccccccc", NULL, L"IPAGothic", -12, 900, 60, 150, 1 },
        { "turned at an angle", L"int x = 12; // c \"s\"", "ttt.....nn..cccccccc", NULL, L"IPAGothic", -20, 300, 10, 150, 1 },
        { "right to left", L"x \"\u05e9\u05dc\u05d5\u05dd\" 12 // \u05e2\u05d5\u05dc\u05dd", "..ssssss.nn.ccccttt",
          HEBREW_SHOWN, L"DejaVu Sans", -24, 0, 10, 20, 1 },
    };
    COLORREF palette[TOKEN_CLASS_COUNT];
    MakePalette(RGB(0, 255, 0), palette);
    for (const Case &c : cases) {
        const std::wstring text = c.text;
        const std::vector<unsigned char> classes = Classes(c.classes);
        ASSERT_EQ(text.size(), classes.size()) << c.name;
        LOGFONTW font = Font(c.face, c.height, FW_NORMAL, 0, NONANTIALIASED_QUALITY, c.escapement);
        font.lfCharSet = DEFAULT_CHARSET;
        Drawn drawn = DrawBoth(font, text, classes, palette, c.x, c.y);
        const std::vector<std::pair<int, int>> spans = UnitSpans(font, text, c.shown);
        const double angle = c.escapement * 3.14159265358979323846 / 1800;
        int seen[TOKEN_CLASS_COUNT] = {}, wrong = 0;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                DWORD pixel = drawn.coloured[(size_t)y * WIDTH + x] & 0xFFFFFF;
                if (!pixel)
                    continue;
                // How far along the baseline the pixel stands, and the unit
                // there: the nearest one beyond the line's ends.
                double along = c.escapement == 0 ? x - c.x : (x + 0.5 - c.x) * cos(angle) - (y + 0.5 - c.y) * sin(angle);
                size_t unit = 0;
                double distance = 1e9;
                for (size_t i = 0; i < spans.size(); ++i) {
                    double outside = along < spans[i].first ? spans[i].first - along
                                     : along >= spans[i].second ? along - spans[i].second + 1 : 0;
                    if (spans[i].second > spans[i].first && outside < distance) {
                        distance = outside;
                        unit = i;
                    }
                }
                double edge = along - spans[unit].first < spans[unit].second - along ? along - spans[unit].first
                                                                                     : spans[unit].second - along;
                if (distance == 0 && edge < c.slack)
                    continue;
                COLORREF expected = palette[classes[unit]];
                DWORD rgb = (DWORD)(GetRValue(expected) << 16 | GetGValue(expected) << 8 | GetBValue(expected));
                if (rgb != pixel && wrong++ == 0)
                    ADD_FAILURE() << c.name << ": x " << x << " y " << y << " unit " << unit << " shows " << std::hex
                                  << pixel << ", not " << rgb;
                ++seen[classes[unit]];
            }
        }
        EXPECT_EQ(0, wrong) << c.name << ": pixels in another class's colour";
        for (int k : { TOKEN_PLAIN, TOKEN_COMMENT, TOKEN_NUMBER, TOKEN_TYPE_NAME })
            EXPECT_GT(seen[k], 10) << c.name << ", class " << k;
    }
}

} // namespace
