// The name order and the shuffle, on the library fields of the record.
#include "library/LibraryOrder.h"
#include "library/FolderScan.h"
#include "saver/SaverWindow.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <string>
#include <vector>

namespace {

void SetLibrary(const std::vector<std::string> &paths)
{
    SaverState *state = GetSaverState();
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = (WCHAR **)calloc(1024, sizeof(WCHAR *));
    state->fileCount = (int)paths.size();
    for (size_t i = 0; i < paths.size(); ++i)
        state->fileList[i] = _wcsdup(Widen(paths[i]).c_str());
}

int CompareByNameKey(const WCHAR *a, const WCHAR *b)
{
    char keyA[NAME_KEY_SIZE], keyB[NAME_KEY_SIZE];
    NameKey(a, keyA, sizeof keyA);
    NameKey(b, keyB, sizeof keyB);
    return CompareNoCase(keyA, keyB);
}

std::vector<std::string> Library()
{
    SaverState *state = GetSaverState();
    std::vector<std::string> paths;
    for (int i = 0; i < state->fileCount; ++i)
        paths.push_back(Narrow(state->fileList[i]));
    return paths;
}

class LibraryOrder : public ::testing::Test {
protected:
    void TearDown() override
    {
        SaverState *state = GetSaverState();
        FreeStringArray(state->fileList, state->fileCount);
        state->fileList = NULL;
        state->fileCount = 0;
    }
};

} // namespace

TEST(CompareNoCase, FoldsOnlyAsciiLettersUnderEveryLocale)
{
    const struct {
        const char *a;
        const char *b;
        int expected;
    } rows[] = {
        /* 0 */ { "abc", "abc", 0 },
        /* 1 */ { "ABC", "abc", 0 },
        /* 2 */ { "main.Cpp", "MAIN.cPP", 0 },
        /* 3 */ { "a", "b", -1 },
        /* 4 */ { "B", "a", 1 },
        /* 5 */ { "ab", "abc", -1 },
        /* 6 */ { "abc", "ab", 1 },
        /* 7 */ { "", "", 0 },
        // The six bytes between "Z" and "a" sort before every letter.
        /* 8 */ { "[", "a", -1 },
        /* 9 */ { "_", "A", -1 },
        /* 10 */ { "`", "a", -1 },
        /* 11 */ { "Z", "[", 1 },
        /* 12 */ { "\\", "0", 1 },
        /* 13 */ { "\\", ".", 1 },
        /* 14 */ { "\\", "a", -1 },
        // Bytes above 0x7F compare unsigned and are never folded, but a second
        // byte from "A" to "Z" is: ア and ヂ compare equal.
        /* 15 */ { "\xB1", "a", 1 },
        /* 16 */ { "\xC0", "\xE0", -1 },
        /* 17 */ { "ア", "ヂ", 0 },
        /* 18 */ { "ア", "イ", -1 },
        /* 19 */ { "I", "i", 0 },
    };
    ASSERT_STREQ("\x83\x41", rows[17].a);
    ASSERT_STREQ("\x83\x61", rows[17].b);
    const char *locales[] = { "C", "Japanese_Japan.932", "Turkish_Turkey.1254", "French_France.1252" };
    for (const char *locale : locales) {
        setlocale(LC_ALL, locale);
        for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
            EXPECT_EQ(rows[row].expected, CompareNoCase(rows[row].a, rows[row].b))
                << "row " << row << " under " << locale;
        }
    }
    setlocale(LC_ALL, "C");
}

TEST_F(LibraryOrder, SortComparesWholePaths)
{
    const std::vector<std::string> sorted = {
        "C:\\t\\[1].txt", "C:\\t\\a.txt", "C:\\t\\A2.txt", "C:\\t\\a\\z.txt",
        "C:\\t\\a_b.txt", "C:\\t\\B.txt", "C:\\t\\sub\\c.txt", "C:\\t\\x.txt",
    };
    const std::vector<std::string> scrambled = {
        sorted[6], sorted[3], sorted[7], sorted[0], sorted[5], sorted[2], sorted[4], sorted[1],
    };
    SetLibrary(scrambled);
    SortLibrary(GetSaverState());
    EXPECT_EQ(sorted, Library());

    SetLibrary({ "C:\\t\\only.txt" });
    SortLibrary(GetSaverState());
    EXPECT_EQ(std::vector<std::string>({ "C:\\t\\only.txt" }), Library());
}

// Name order of wide paths: what code page 932 spells compares by its bytes,
// as above; a character it cannot spell sorts after every one it can, and
// such characters among themselves by code point.
TEST(NameKey, SpellableByCodePage932BytesOthersAfterByCodePoint)
{
    const struct {
        const WCHAR *a;
        const WCHAR *b;
        int expected;
    } rows[] = {
        /* 0 */ { L"C:\\t\\A.TXT", L"c:\\T\\a.txt", 0 },
        /* 1 */ { L"a\\z.txt", L"a_b.txt", -1 },                        // backslash before "_"
        /* 2 */ { L"\u30a2", L"\u30c2", 0 },                              // ア, ヂ: second bytes 0x41, 0x61
        /* 3 */ { L"\u30bd.txt", L"z.txt", 1 },                            // ソ: 0x83 0x5C
        /* 4 */ { L"\uff71", L"\u30a2", 1 },                              // ｱ 0xB1 after ア 0x83 0x41
        /* 5 */ { L"caf\u00e9", L"cafz", 1 },                              // é after every spellable character
        /* 6 */ { L"caf\u00e9", L"cag", -1 },
        /* 7 */ { L"\ud55c", L"\u9ed2", 1 },                              // 한 after 黒 (0x8D 0x95)
        /* 8 */ { L"\ud55c", L"\ufffd", -1 },                             // by code point among themselves
        /* 9 */ { L"\U0001F600", L"\uffee", 1 },                          // a pair is one code point
        /* 10 */ { L"\u00e9", L"\u00e9", 0 },
        /* 11 */ { L"\u00c9", L"\u00e9", -1 },                            // not folded
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        EXPECT_EQ(rows[row].expected, CompareByNameKey(rows[row].a, rows[row].b)) << "row " << row;
        EXPECT_EQ(-rows[row].expected, CompareByNameKey(rows[row].b, rows[row].a)) << "row " << row;
    }
}

TEST_F(LibraryOrder, ShuffleDrawsEachPartnerFromTheWholeLibrary)
{
    RandomGenerator generator = { 1 };
    const int fromOne[] = { 41, 18467, 6334, 26500, 19169 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fromOne[i], NextRandom(&generator)) << "output " << i;

    // A partner drawn from the entries not yet placed would give C, A, B.
    SetLibrary({ "A", "B", "C" });
    ShuffleLibraryFrom(GetSaverState(), 1);
    EXPECT_EQ(std::vector<std::string>({ "C", "B", "A" }), Library());

    SetLibrary({ "A" });
    ShuffleLibraryFrom(GetSaverState(), 1);
    EXPECT_EQ(std::vector<std::string>({ "A" }), Library());

    // Each shuffle draws from a generator of its own: one shuffle before
    // another leaves nothing that changes the next one's order.
    const std::vector<std::string> five = { "A", "B", "C", "D", "E" };
    SetLibrary(five);
    ShuffleLibraryFrom(GetSaverState(), 7);
    const std::vector<std::string> first = Library();
    SetLibrary(five);
    ShuffleLibraryFrom(GetSaverState(), 3);
    SetLibrary(five);
    ShuffleLibraryFrom(GetSaverState(), 7);
    EXPECT_EQ(first, Library());
}

TEST_F(LibraryOrder, ShuffleIsSeededFromTheCalendarSecond)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i)
        paths.push_back("C:\\t\\" + std::to_string(i) + ".txt");
    // Retried when the second turns between the two clock readings.
    for (int attempt = 0; attempt < 5; ++attempt) {
        time_t before = time(NULL);
        SetLibrary(paths);
        ShuffleLibrary(GetSaverState());
        std::vector<std::string> shuffled = Library();
        if (time(NULL) != before)
            continue;
        SetLibrary(paths);
        ShuffleLibraryFrom(GetSaverState(), (unsigned)before);
        EXPECT_EQ(Library(), shuffled);
        EXPECT_NE(paths, shuffled);
        return;
    }
    FAIL() << "the clock kept turning";
}
