// The guards that pair an acquire with its release: each gives back what it
// holds at the end of its scope, exactly once, and none can be copied.
#include "platform/Scoped.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <type_traits>

static_assert(!std::is_copy_constructible<ScopedWindowDC>::value && !std::is_copy_assignable<ScopedWindowDC>::value,
              "a copied DC guard would release twice");
static_assert(!std::is_copy_constructible<ScopedSelect>::value && !std::is_copy_assignable<ScopedSelect>::value,
              "a copied selection guard would restore twice");
static_assert(!std::is_copy_constructible<ScopedGdiObject<HFONT>>::value, "a copied object guard would delete twice");
static_assert(!std::is_copy_constructible<ScopedHandle>::value && !std::is_copy_assignable<ScopedHandle>::value,
              "a copied handle guard would close twice");

namespace {

bool HandleOpen(HANDLE handle)
{
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

} // namespace

// A font made and selected in one scope, the object guard first: the font is
// deselected, then deleted, and the DC has its own font back.
TEST(Scoped, ASelectedObjectIsDeselectedBeforeItIsDeleted)
{
    HDC dc = CreateCompatibleDC(NULL);
    ASSERT_TRUE(dc != NULL);
    HGDIOBJ own = GetCurrentObject(dc, OBJ_FONT);
    DWORD objects = GdiObjectCount();
    HFONT made = NULL;
    {
        LOGFONTW description = {};
        description.lfHeight = -12;
        ScopedGdiObject<HFONT> font(CreateFontIndirectW(&description));
        made = font.Get();
        ASSERT_TRUE(made != NULL);
        ScopedSelect selected(dc, font.Get());
        EXPECT_EQ((HGDIOBJ)made, GetCurrentObject(dc, OBJ_FONT));
    }
    EXPECT_EQ(own, GetCurrentObject(dc, OBJ_FONT));
    EXPECT_EQ(0u, (unsigned)GetObjectType(made)) << "the font outlived its guard";
    EXPECT_EQ(objects, GdiObjectCount());
    DeleteDC(dc);
}

TEST(Scoped, AWindowDCIsTheWindowsForTheScopeAndGoesBackAfter)
{
    TestWindow window(60, 40);
    DWORD objects = GdiObjectCount();
    for (int round = 0; round < 200; ++round) {
        ScopedWindowDC dc(window.Handle());
        ASSERT_TRUE(dc.Get() != NULL);
        ASSERT_EQ(window.Handle(), WindowFromDC(dc.Get()));
    }
    // Two hundred DCs never given back would show here.
    EXPECT_LE(GdiObjectCount(), objects + 2);
}

TEST(Scoped, AHandleIsClosedAtTheEndUnlessItWasGivenOn)
{
    HANDLE closed = NULL;
    {
        ScopedHandle event(CreateEventW(NULL, TRUE, FALSE, NULL));
        ASSERT_TRUE(event.Valid());
        closed = event.Get();
        EXPECT_TRUE(HandleOpen(closed));
    }
    EXPECT_FALSE(HandleOpen(closed));

    HANDLE given = NULL;
    {
        ScopedHandle event(CreateEventW(NULL, TRUE, FALSE, NULL));
        given = event.Release();
        EXPECT_FALSE(event.Valid());
    }
    EXPECT_TRUE(HandleOpen(given));
    CloseHandle(given);

    // Nothing to close: what CreateFile gives on failure, and NULL.
    { ScopedHandle none(INVALID_HANDLE_VALUE); EXPECT_FALSE(none.Valid()); }
    { ScopedHandle none(NULL); EXPECT_FALSE(none.Valid()); }
}
