// The face the text is drawn in when the settings name one the system lacks,
// and the built-in face of each UI language; the chooser that opens on the
// face drawn (SettingsDialog_test); held against the faces
// EnumFontFamiliesExW lists here.
#include "saver/FontFaces.h"
#include "framework/UiLanguage.h"
#include "saver/Display.h"
#include "saver/SaverWindow.h"
#include "settings/SettingsStore.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

const LANGID JAPANESE = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
const LANGID ENGLISH = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const LANGID GERMAN = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);

int CALLBACK CollectFamily(const LOGFONTW *font, const TEXTMETRICW *, DWORD, LPARAM families)
{
    ((std::set<std::wstring> *)families)->insert(font->lfFaceName);
    return 1;
}

// Every family the system lists, by one enumeration of them all.
std::set<std::wstring> ListedFamilies()
{
    std::set<std::wstring> families;
    LOGFONTW all = {};
    all.lfCharSet = DEFAULT_CHARSET;
    HDC screen = GetDC(NULL);
    EnumFontFamiliesExW(screen, &all, CollectFamily, (LPARAM)&families, 0);
    ReleaseDC(NULL, screen);
    return families;
}

// The faces a row says are installed, for ResolveFace's probe.
const std::set<std::wstring> *installedFaces;

BOOL InstalledInRow(const WCHAR *face)
{
    return installedFaces->count(face) != 0;
}

LOGFONTW FontOf(const WCHAR *face, BYTE charSet)
{
    LOGFONTW font = {};
    font.lfHeight = -27;
    font.lfItalic = TRUE;
    font.lfCharSet = charSet;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
    return font;
}

std::wstring FaceOfFont(const LOGFONTW &font)
{
    HDC screen = GetDC(NULL);
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ previous = SelectObject(screen, made);
    WCHAR face[LF_FACESIZE] = L"";
    GetTextFaceW(screen, LF_FACESIZE, face);
    SelectObject(screen, previous);
    DeleteObject(made);
    ReleaseDC(NULL, screen);
    return face;
}

} // namespace

// Every family the system lists is installed by its name; a face it lacks
// is not; a fallback face found is drawn as a family the system lists (under
// its own name or, as Wine lists some, under its name in the locale's language).
TEST(FontFaces, InstalledAsTheSystemListsThem)
{
    const std::set<std::wstring> listed = ListedFamilies();
    ASSERT_FALSE(listed.empty());
    for (const std::wstring &family : listed)
        EXPECT_TRUE(FaceInstalled(family.c_str())) << Narrow(family);
    for (const WCHAR *missing : { L"No Such Face", L"" })
        EXPECT_FALSE(FaceInstalled(missing)) << Narrow(missing);
    for (LANGID language : { JAPANESE, ENGLISH }) {
        const WCHAR *const *fallbacks;
        int count = FallbackFaces(language, &fallbacks);
        for (int i = 0; i < count; ++i) {
            if (!FaceInstalled(fallbacks[i]))
                continue;
            const std::wstring drawn = FaceOfFont(FontOf(fallbacks[i], DEFAULT_CHARSET));
            EXPECT_TRUE(drawn == fallbacks[i] || listed.count(drawn)) << Narrow(fallbacks[i]) << " drawn as " << Narrow(drawn);
        }
    }
}

TEST(FontFaces, AMissingFaceFallsToOneThatSuitsTheLanguage)
{
    const std::set<std::wstring> japaneseSystem = { L"ＭＳ ゴシック", L"MS Gothic", L"Courier New", L"Tahoma" };
    const std::set<std::wstring> linuxJapanese = { L"IPAGothic", L"Courier New" };
    const std::set<std::wstring> western = { L"Consolas", L"Courier New", L"ＭＳ ゴシック" };
    const std::set<std::wstring> bare = { L"Courier New", L"Tahoma" };
    const std::set<std::wstring> none = {};
    const struct Row {
        const WCHAR *stored;
        LANGID language;
        const std::set<std::wstring> *installed;
        const WCHAR *face;   // drawn; NULL: the stored font unchanged
        BYTE charSet;
    } rows[] = {
        /* 0 */ { L"No Such Face", JAPANESE, &japaneseSystem, L"ＭＳ ゴシック", SHIFTJIS_CHARSET },
        /* 1 */ { L"No Such Face", JAPANESE, &linuxJapanese, L"IPAGothic", SHIFTJIS_CHARSET },
        /* 2 */ { L"No Such Face", JAPANESE, &bare, L"Courier New", DEFAULT_CHARSET },
        // Where the Japanese face is present, an English user still gets a Latin one.
        /* 3 */ { L"No Such Face", ENGLISH, &western, L"Consolas", DEFAULT_CHARSET },
        /* 4 */ { L"ＭＳ ゴシック", ENGLISH, &bare, L"Courier New", DEFAULT_CHARSET },
        /* 5 */ { L"No Such Face", GERMAN, &bare, L"Courier New", DEFAULT_CHARSET },
        // A face that is there is drawn as chosen, whatever the language.
        /* 6 */ { L"Tahoma", JAPANESE, &japaneseSystem, NULL, 0 },
        /* 7 */ { L"ＭＳ ゴシック", ENGLISH, &western, NULL, 0 },
        // Nothing to fall back on: the font mapper decides, as before.
        /* 8 */ { L"No Such Face", ENGLISH, &none, NULL, 0 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &row = rows[i];
        installedFaces = row.installed;
        const LOGFONTW stored = FontOf(row.stored, ANSI_CHARSET);
        LOGFONTW font = stored;
        BOOL replaced = ResolveFace(&font, row.language, InstalledInRow);
        EXPECT_EQ(row.face != NULL, replaced != 0) << "row " << i;
        if (!row.face) {
            EXPECT_EQ(0, memcmp(&stored, &font, sizeof font)) << "row " << i;
            continue;
        }
        EXPECT_STREQ(row.face, font.lfFaceName) << "row " << i;
        EXPECT_EQ(row.charSet, font.lfCharSet) << "row " << i;
        EXPECT_EQ(FIXED_PITCH, font.lfPitchAndFamily & 3) << "row " << i;
        // The size and the style stay as stored.
        EXPECT_EQ(stored.lfHeight, font.lfHeight) << "row " << i;
        EXPECT_EQ(stored.lfItalic, font.lfItalic) << "row " << i;
    }
}

// On this system: the built-in face of its UI language, and a stored face it
// lacks drawn in an installed one, while the record keeps the stored one.
TEST(FontFaces, TheDisplayDrawsAnInstalledFaceAndTheRecordKeepsTheChosenOne)
{
    TestWindow window(200, 100);
    SaverState *state = GetSaverState();
    InitSaver(state, window.Handle());
    BYTE charSet = 0;
    const WCHAR *face = DefaultFace(UiLanguage(), &charSet);
    EXPECT_STREQ(JapaneseUi() ? L"ＭＳ ゴシック" : L"Consolas", state->logFont.lfFaceName);
    EXPECT_STREQ(face, state->logFont.lfFaceName);
    EXPECT_EQ(JapaneseUi() ? SHIFTJIS_CHARSET : DEFAULT_CHARSET, state->logFont.lfCharSet);
    // Drawn in it where it is installed, else in an installed face.
    const std::wstring defaultDrawn = DisplayFont(state).lfFaceName;
    EXPECT_TRUE(FaceInstalled(defaultDrawn.c_str())) << Narrow(defaultDrawn);
    EXPECT_EQ(FaceInstalled(face) != 0, defaultDrawn == face) << Narrow(defaultDrawn);

    const LOGFONTW chosen = FontOf(L"No Such Face", SHIFTJIS_CHARSET);
    state->logFont = chosen;
    LOGFONTW drawn = DisplayFont(state);
    EXPECT_TRUE(FaceInstalled(drawn.lfFaceName)) << Narrow(drawn.lfFaceName);
    EXPECT_EQ(Narrow(drawn.lfFaceName), Narrow(FaceOfFont(drawn)));
    const WCHAR *const *fallbacks;
    int count = FallbackFaces(UiLanguage(), &fallbacks);
    int first = 0;
    while (first < count && !FaceInstalled(fallbacks[first]))
        ++first;
    ASSERT_LT(first, count) << "no fallback face is installed here";
    EXPECT_STREQ(fallbacks[first], drawn.lfFaceName);
    EXPECT_EQ(chosen.lfHeight, drawn.lfHeight);
    EXPECT_STREQ(L"No Such Face", state->logFont.lfFaceName);
    FreeSaver(state);
}
