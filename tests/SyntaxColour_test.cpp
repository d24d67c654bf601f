// Lines drawn in their classes' colours: the ink, taken as a mask, is that of
// the line drawn in one colour, pixel for pixel, in every kind of font; each
// class's columns show its colour.
#include "saver/SyntaxColour.h"
#include "saver/Palette.h"
#include "support/MemorySurface.h"

#include <gtest/gtest.h>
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
            DrawColouredText(surface.Handle(), x, y, text.c_str(), (int)text.size(), &classes[0], palette);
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

// With a font drawn without smoothing, a lit pixel is exactly its colour:
// each class's columns show that class's colour and no other.
TEST(SyntaxColour, EachClassShowsItsColourInItsColumns)
{
    const std::wstring text = L"int x = 12; // c \"s\"";
    const std::vector<unsigned char> classes = Classes("ttt.....nn..cccccccc");
    LOGFONTW font = Font(L"IPAGothic", -24, FW_NORMAL, 0, NONANTIALIASED_QUALITY, 0);
    COLORREF palette[TOKEN_CLASS_COUNT];
    MakePalette(RGB(0, 255, 0), palette);
    Drawn drawn = DrawBoth(font, text, classes, palette, 10, 20);
    MemorySurface measure(NULL, 10, 10, &font);
    std::vector<int> extents(text.size());
    SIZE size;
    GetTextExtentExPointW(measure.Handle(), text.c_str(), (int)text.size(), 0, NULL, &extents[0], &size);
    int seen[TOKEN_CLASS_COUNT] = {};
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            DWORD pixel = drawn.coloured[(size_t)y * WIDTH + x] & 0xFFFFFF;
            if (!pixel)
                continue;
            size_t unit = 0;
            while (unit + 1 < text.size() && 10 + extents[unit] <= x)
                ++unit;
            COLORREF expected = palette[classes[unit]];
            DWORD rgb = (DWORD)(GetRValue(expected) << 16 | GetGValue(expected) << 8 | GetBValue(expected));
            EXPECT_EQ(rgb, pixel) << "x " << x << " y " << y << " unit " << unit;
            ++seen[classes[unit]];
            if (rgb != pixel)
                return;
        }
    }
    for (int c : { TOKEN_PLAIN, TOKEN_COMMENT, TOKEN_NUMBER, TOKEN_TYPE_NAME })
        EXPECT_GT(seen[c], 10) << "class " << c;
}

} // namespace
