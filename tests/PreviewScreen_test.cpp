// The preview as the display settings show it: the framework run in this
// process, on this thread, its child window in a host window of the test's.
// (Under Wine a child window of another process is not shown on the screen
// at all, so the drawing can only be seen from inside one process.)
#include "settings/SettingsPath.h"
#include "support/FrameworkRun.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string>

namespace {

// The brightest green of the shot's green pixels: text edges blend the
// colour with black, so none is brighter than the colour the text is drawn in.
int BrightestGreen(const Screenshot &shot)
{
    int brightest = 0;
    for (int y = shot.top; y < shot.top + shot.height; ++y)
        for (int x = shot.left; x < shot.left + shot.width; ++x) {
            int green = (int)((shot.At(x, y) >> 8) & 0xFF);
            if (shot.Green(x, y) && green > brightest)
                brightest = green;
        }
    return brightest;
}

// A dimmer green than the built-in one, so that the scroller's text and the
// staff roll's tell themselves apart on the screen.
const int USER_GREEN = 0x90;

} // namespace

TEST(PreviewScreen, DrawsRisingTextInItsHostUntilTheHostGoes)
{
    const struct {
        bool library;    // a settings file naming a folder of one short file
        int brightest;   // the green the text is drawn in
    } rows[] = {
        /* 0 */ { false, 0xFF },        // no settings file: the staff roll, in the built-in green
        /* 1 */ { true, USER_GREEN },   // the scroller, in the settings' colour
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        SCOPED_TRACE(testing::Message() << "row " << row);
        TempFolder home;
        std::wstring modulePath = Widen(home / "Tavrelle.scr"), appData = Widen(home / "AppData");
        if (rows[row].library) {
            MakeFolder(home / "texts");
            WriteBytes(home / "texts\\a.txt", "HHHH HHHH\r\nWWWW\r\nHHHHHHHH\r\n");
            char colour[16];
            snprintf(colour, sizeof colour, "%d", USER_GREEN << 8);
            WriteBytes(home / "Tavrelle.ini",
                       "[SYSTEM]\r\nTEXT_FOLDER=" + (home / "texts") +
                           "\r\nDISPLAY_FILE_KIND=0\r\nSCROLL_SPEED=150\r\n"
                           "[FONT]\r\nLF_FACENAME=MS Gothic\r\nLF_HEIGHT=-14\r\nLF_RGBCOLORS=" + colour + "\r\n");
        }
        SettingsPathSeams previousSeams = SetSettingsPathSeams({ modulePath.c_str(), appData.c_str(), NULL });

        TestWindow host(152, 112);
        char arguments[32];
        snprintf(arguments, sizeof arguments, "/p %lu", (unsigned long)(ULONG_PTR)host.Handle());
        RECT area = { 0, 0, 152, 112 };
        MapWindowPoints(host.Handle(), NULL, (POINT *)&area, 2);
        Screenshot first = {}, later = {};
        bool green = false, inTheHost = false;
        Rise rise = { 0, 0.0 };
        int code = RunFrameworkHere(arguments, host.Handle(), [&](HWND preview) {
            inTheHost = GetParent(preview) == host.Handle();
            for (int i = 0; i < 100 && !green; ++i) {
                PumpWithinRun(100);
                first = TakeScreenshot(area);
                green = first.AnyGreen(area);
            }
            // A loaded machine draws fewer frames, not other ones.
            later = first;
            for (int i = 0; green && i < 100 && rise.pixels < 20; ++i) {
                PumpWithinRun(100);
                later = TakeScreenshot(area);
                rise = FindRise(first, later);
            }
            DestroyWindow(host.Handle());   // the preview ends with its host's window
        });
        EXPECT_EQ(0, code);
        SetSettingsPathSeams(previousSeams);
        EXPECT_TRUE(inTheHost);
        ASSERT_TRUE(green) << "nothing drawn in the host within 10 s";
        EXPECT_GE(rise.pixels, 20) << "match " << rise.match;
        EXPECT_GE(rise.match, 0.8) << "risen by " << rise.pixels;
        first.Save("PreviewScreen-row" + std::to_string(row) + "-1.bmp");
        later.Save("PreviewScreen-row" + std::to_string(row) + "-2.bmp");
        EXPECT_EQ(rows[row].brightest, BrightestGreen(first));
        EXPECT_EQ(rows[row].brightest, BrightestGreen(later));
    }
}
