// The preview as the display settings show it: the framework run in this
// process on a thread of its own, its child window in a host window of the
// test's. (Under Wine a child window of another process is not shown on the
// screen at all, so the drawing can only be seen from inside one process.)
#include "framework/SaverFramework.h"
#include "support/Screenshot.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <process.h>
#include <stdio.h>

namespace {

struct PreviewRun {
    char arguments[32];
    int code;
};

unsigned __stdcall RunPreview(void *data)
{
    PreviewRun *run = (PreviewRun *)data;
    run->code = RunScreenSaver(GetModuleHandleA(NULL), run->arguments);
    return 0;
}

// Dispatches this thread's messages for the given time.
void PumpFor(DWORD milliseconds)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(5);
    }
}

} // namespace

// No settings file: the staff roll, green on black, rises in the host's window.
TEST(PreviewScreen, DrawsRisingTextInItsHostUntilTheHostGoes)
{
    TestWindow *host = new TestWindow(152, 112);
    PreviewRun run = {};
    snprintf(run.arguments, sizeof run.arguments, "/p %lu", (unsigned long)(ULONG_PTR)host->Handle());
    HANDLE thread = (HANDLE)_beginthreadex(NULL, 0, RunPreview, &run, 0, NULL);
    ASSERT_TRUE(thread != NULL);

    RECT area = { 0, 0, 152, 112 };
    MapWindowPoints(host->Handle(), NULL, (POINT *)&area, 2);
    Screenshot first = {};
    bool green = false;
    for (int i = 0; i < 100 && !green; ++i) {
        PumpFor(100);
        first = TakeScreenshot(area);
        green = first.AnyGreen(area);
    }
    // Not an assertion: the preview's thread uses run until it ends, so the
    // host goes and the thread is waited for whatever was seen.
    EXPECT_TRUE(green) << "nothing drawn in the host within 10 s";
    if (green) {
        EXPECT_TRUE(FindWindowExA(host->Handle(), NULL, NULL, NULL) != NULL);
        // Two pixels every 50 ms at full pace; a loaded machine takes longer.
        Rise rise = { 0, 0.0 };
        for (int i = 0; i < 100 && rise.pixels < 20; ++i) {
            PumpFor(100);
            rise = FindRise(first, TakeScreenshot(area));
        }
        EXPECT_GE(rise.pixels, 20) << "match " << rise.match;
        EXPECT_GE(rise.match, 0.8) << "risen by " << rise.pixels;
    }

    delete host;   // the preview ends with its host's window
    DWORD waited = WAIT_TIMEOUT;
    for (int i = 0; i < 100 && waited == WAIT_TIMEOUT; ++i) {
        PumpFor(50);
        waited = WaitForSingleObject(thread, 0);
    }
    EXPECT_EQ(WAIT_OBJECT_0, waited) << "the preview outlived its host";
    EXPECT_EQ(0, run.code);
    CloseHandle(thread);
}
