/*
 * Runs ParseCommandLine over a table of command lines and compares the mode and the window number
 * of each result, with upper and lower case letters and with slash, dash or neither in front.
 */
#include "framework/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, TableOfCommandLines)
{
    // A line without a number expects window 0. In row 15 the digit stands where the letter
    // belongs, so it makes the mode invalid and is not taken as a window.
    struct Row {
        const char *commandLine;
        SaverMode mode;
        unsigned long window;
    } rows[] = {
        /* 0 */ { "", ModeConfigure, 0 },
        /* 1 */ { "   ", ModeConfigure, 0 },
        /* 2 */ { "/c", ModeConfigureOwned, 0 },
        /* 3 */ { "/c:1234", ModeConfigureOwned, 1234 },
        /* 4 */ { "-C:77", ModeConfigureOwned, 77 },
        /* 5 */ { "/s", ModeFullScreen, 0 },
        /* 6 */ { "  /S", ModeFullScreen, 0 },
        /* 7 */ { "s", ModeFullScreen, 0 },
        /* 8 */ { "/p 4242", ModePreview, 4242 },
        /* 9 */ { "/P:4242", ModePreview, 4242 },
        /* 10 */ { "-l 99", ModePreview, 99 },
        /* 11 */ { "/p", ModePreview, 0 },
        /* 12 */ { "/a 12", ModePassword, 12 },
        /* 13 */ { "/A", ModePassword, 0 },
        /* 14 */ { "/x", ModeInvalid, 0 },
        /* 15 */ { "/1", ModeInvalid, 0 },
        /* 16 */ { "- / s", ModeFullScreen, 0 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SaverCommand command = ParseCommandLine(rows[i].commandLine);
        EXPECT_EQ(rows[i].mode, command.mode) << "row " << i << ": \"" << rows[i].commandLine << "\"";
        EXPECT_EQ(rows[i].window, command.window) << "row " << i;
    }
    // NULL counts as an empty line, like row 0.
    EXPECT_EQ(ModeConfigure, ParseCommandLine(NULL).mode);
}
