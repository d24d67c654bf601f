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
    SortLibrary();
    EXPECT_EQ(sorted, Library());

    SetLibrary({ "C:\\t\\only.txt" });
    SortLibrary();
    EXPECT_EQ(std::vector<std::string>({ "C:\\t\\only.txt" }), Library());
}

TEST_F(LibraryOrder, ShuffleDrawsEachPartnerFromTheWholeLibrary)
{
    SeedGenerator(1);
    const int fromOne[] = { 41, 18467, 6334, 26500, 19169 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fromOne[i], NextRandom()) << "output " << i;

    // A partner drawn from the entries not yet placed would give C, A, B.
    SetLibrary({ "A", "B", "C" });
    ShuffleLibraryFrom(1);
    EXPECT_EQ(std::vector<std::string>({ "C", "B", "A" }), Library());

    SetLibrary({ "A" });
    ShuffleLibraryFrom(1);
    EXPECT_EQ(std::vector<std::string>({ "A" }), Library());
    EXPECT_EQ(18467, NextRandom()) << "one entry draws exactly one output";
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
        ShuffleLibrary();
        std::vector<std::string> shuffled = Library();
        if (time(NULL) != before)
            continue;
        SetLibrary(paths);
        ShuffleLibraryFrom((unsigned)before);
        EXPECT_EQ(Library(), shuffled);
        EXPECT_NE(paths, shuffled);
        return;
    }
    FAIL() << "the clock kept turning";
}
