// The syntax colours' palette over the colours a user may choose: plain is
// the user's colour, every other class reads on black (contrast ratio) and
// stands apart from plain and from each other (CIEDE2000 distance), and the
// palette is led by the user's hue.
#include "saver/Palette.h"

#include <gtest/gtest.h>
#include <math.h>

namespace {

const char *const CLASS_NAMES[TOKEN_CLASS_COUNT] = { "plain", "comment", "string", "number", "keyword",
                                                     "directive", "type" };

// Pairs with the differences published with the CIEDE2000 formula's test data.
TEST(Palette, ColourDistanceIsCiede2000)
{
    struct Pair {
        double lab1[3], lab2[3], distance;
    };
    const Pair pairs[] = {
        /* 0 */ { { 50, 2.6772, -79.7751 }, { 50, 0, -82.7485 }, 2.0425 },
        /* 1 */ { { 50, 3.1571, -77.2803 }, { 50, 0, -82.7485 }, 2.8615 },
        /* 2 */ { { 50, 2.8361, -74.0200 }, { 50, 0, -82.7485 }, 3.4412 },
        /* 3 */ { { 50, -1.3802, -84.2814 }, { 50, 0, -82.7485 }, 1.0000 },
        /* 4 */ { { 50, 2.5, 0 }, { 73, 25, -18 }, 27.1492 },
        /* 5 */ { { 50, 2.5, 0 }, { 61, -5, 29 }, 22.8977 },
        /* 6 */ { { 50, 2.5, 0 }, { 56, -27, -3 }, 31.9030 },
        /* 7 */ { { 50, 2.5, 0 }, { 58, 24, 15 }, 19.4535 },
    };
    for (size_t row = 0; row < sizeof pairs / sizeof pairs[0]; ++row) {
        EXPECT_NEAR(pairs[row].distance, Ciede2000(pairs[row].lab1, pairs[row].lab2), 0.0001) << "row " << row;
        EXPECT_NEAR(pairs[row].distance, Ciede2000(pairs[row].lab2, pairs[row].lab1), 0.0001) << "row " << row;
    }
    EXPECT_NEAR(21.0, ContrastWithBlack(RGB(255, 255, 255)), 1e-9);
    EXPECT_NEAR(1.0, ContrastWithBlack(RGB(0, 0, 0)), 1e-9);
    EXPECT_NEAR(100.0, ColourDistance(RGB(255, 255, 255), RGB(0, 0, 0)), 0.01);
}

TEST(Palette, EveryClassReadsOnBlackAndStandsApartWhateverTheUsersColour)
{
    struct User {
        const char *name;
        COLORREF colour;
    };
    const User users[] = {
        /* 0 */ { "white", RGB(255, 255, 255) },
        /* 1 */ { "the default green", RGB(0, 255, 0) },
        /* 2 */ { "pure red", RGB(255, 0, 0) },
        /* 3 */ { "pure blue", RGB(0, 0, 255) },
        /* 4 */ { "grey", RGB(128, 128, 128) },
        /* 5 */ { "amber", RGB(255, 176, 0) },
        /* 6 */ { "a dark blue too dim to read", RGB(0, 0, 64) },
        /* 7 */ { "black", RGB(0, 0, 0) },
        /* 8 */ { "a pale green", RGB(160, 255, 160) },
    };
    for (const User &user : users) {
        COLORREF colours[TOKEN_CLASS_COUNT];
        MakePalette(user.colour, colours);
        EXPECT_EQ(user.colour, colours[TOKEN_PLAIN]) << user.name;
        for (int a = 1; a < TOKEN_CLASS_COUNT; ++a) {
            EXPECT_GE(ContrastWithBlack(colours[a]) * 10, PALETTE_MIN_CONTRAST_TENTHS)
                << user.name << ": " << CLASS_NAMES[a];
            for (int b = 0; b < a; ++b)
                EXPECT_GE(ColourDistance(colours[a], colours[b]), PALETTE_MIN_DISTANCE)
                    << user.name << ": " << CLASS_NAMES[a] << " and " << CLASS_NAMES[b];
        }
    }
}

// The keyword colour, the one seen most, has the user's hue: the channel that
// leads the user's colour leads it too.
TEST(Palette, AChromaticColourLeadsThePalette)
{
    struct Lead {
        COLORREF user;
        int leading;   // 0 red, 1 green, 2 blue
    };
    const Lead leads[] = {
        /* 0 */ { RGB(0, 255, 0), 1 },
        /* 1 */ { RGB(255, 0, 0), 0 },
        /* 2 */ { RGB(0, 0, 255), 2 },
        /* 3 */ { RGB(0, 0, 64), 2 },
        /* 4 */ { RGB(0, 160, 40), 1 },
    };
    for (size_t row = 0; row < sizeof leads / sizeof leads[0]; ++row) {
        COLORREF colours[TOKEN_CLASS_COUNT];
        MakePalette(leads[row].user, colours);
        const int channels[3] = { GetRValue(colours[TOKEN_KEYWORD]), GetGValue(colours[TOKEN_KEYWORD]),
                                  GetBValue(colours[TOKEN_KEYWORD]) };
        for (int c = 0; c < 3; ++c)
            if (c != leads[row].leading)
                EXPECT_GT(channels[leads[row].leading], channels[c]) << "row " << row << " channel " << c;
    }
    // Amber leads to an amber keyword: red over green over blue.
    COLORREF colours[TOKEN_CLASS_COUNT];
    MakePalette(RGB(255, 176, 0), colours);
    EXPECT_GT(GetRValue(colours[TOKEN_KEYWORD]), GetGValue(colours[TOKEN_KEYWORD]));
    EXPECT_GT(GetGValue(colours[TOKEN_KEYWORD]), GetBValue(colours[TOKEN_KEYWORD]));
}

} // namespace
