// The language of the program's own texts: which users get which, and that
// every text the program asks for is there in both.
#include "framework/UiLanguage.h"
#include "resources/resource.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <map>
#include <string>

namespace {

const LANGID JAPANESE = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
const LANGID ENGLISH = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

} // namespace

TEST(UiLanguage, JapaneseUsersGetJapaneseAndEveryOtherUserEnglish)
{
    const struct {
        LANGID user;
        LANGID expected;
    } rows[] = {
        /* 0 */ { MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), JAPANESE },
        /* 1 */ { MAKELANGID(LANG_JAPANESE, SUBLANG_NEUTRAL), JAPANESE },
        /* 2 */ { MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), ENGLISH },
        /* 3 */ { MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), ENGLISH },
        /* 4 */ { MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), ENGLISH },
        /* 5 */ { MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), ENGLISH },
        /* 6 */ { MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), ENGLISH },
        /* 7 */ { MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), ENGLISH },
        /* 8 */ { MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), ENGLISH },
        /* 9 */ { MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), ENGLISH },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(rows[i].expected, UiLanguageFor(rows[i].user)) << "row " << i;
    EXPECT_EQ(UiLanguageFor(GetUserDefaultUILanguage()), UiLanguage());
}

namespace {

// id → text of every string of one language's string table, empty ones too.
typedef std::map<UINT, std::wstring> StringTable;

BOOL CALLBACK AddBlock(HMODULE module, LPCWSTR, LPWSTR name, LONG_PTR data)
{
    std::pair<LANGID, StringTable *> *wanted = (std::pair<LANGID, StringTable *> *)data;
    UINT block = (UINT)(ULONG_PTR)name;
    HRSRC found = FindResourceExW(module, (LPCWSTR)RT_STRING, name, wanted->first);
    HGLOBAL loaded = found ? LoadResource(module, found) : NULL;
    const WCHAR *p = loaded ? (const WCHAR *)LockResource(loaded) : NULL;
    for (UINT i = 0; p && i < 16; ++i) {
        (*wanted->second)[(block - 1) * 16 + i] = std::wstring(p + 1, *p);
        p += 1 + *p;
    }
    return TRUE;
}

StringTable StringsOf(LANGID language)
{
    StringTable table;
    std::pair<LANGID, StringTable *> wanted(language, &table);
    EnumResourceNamesW(GetModuleHandleW(NULL), (LPCWSTR)RT_STRING, AddBlock, (LONG_PTR)&wanted);
    return table;
}

} // namespace

// A text that one language lacks would show as nothing there: a message box
// of a path alone, a list item without words.
TEST(UiLanguage, EveryStringHasATextInBothLanguages)
{
    const StringTable japanese = StringsOf(JAPANESE), english = StringsOf(ENGLISH);
    std::map<UINT, int> ids;   // every id with a text in either language
    for (const auto &entry : japanese)
        if (!entry.second.empty())
            ids[entry.first] = 1;
    for (const auto &entry : english)
        if (!entry.second.empty())
            ids[entry.first] = 1;
    ASSERT_TRUE(ids.count(IDS_SAVE_FAILED) && ids.count(IDS_UNREADABLE) && ids.count(IDS_KIND_FIRST))
        << "the string tables were not found";
    for (const auto &id : ids) {
        auto ja = japanese.find(id.first), en = english.find(id.first);
        EXPECT_TRUE(ja != japanese.end() && !ja->second.empty()) << "string " << id.first << " has no Japanese text";
        EXPECT_TRUE(en != english.end() && !en->second.empty()) << "string " << id.first << " has no English text";
    }
}
