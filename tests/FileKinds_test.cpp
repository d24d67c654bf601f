// The kinds table and the extension split.
#include "library/FileKinds.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The tests' code page 932 literals as the wide text the walk lists.
std::wstring FromCp932(const char *text)
{
    WCHAR wide[MAX_PATH] = L"";
    MultiByteToWideChar(932, 0, text, -1, wide, MAX_PATH);
    return wide;
}

std::vector<std::string> ExtensionsOf(int kind)
{
    const char *extensions[MAX_KIND_EXTENSIONS];
    int count = KindExtensions(kind, extensions);
    return std::vector<std::string>(extensions, extensions + count);
}

} // namespace

TEST(FileKinds, EachKindListsItsExtensionsOnceInTableOrder)
{
    typedef std::vector<std::string> Names;
    const struct {
        int kind;
        Names extensions;
    } rows[] = {
        /* 0 */ { 0, { "txt" } },
        /* 1 */ { 1, { "htm", "html", "css", "jsp", "js", "asp" } },
        /* 2 */ { 2, { "c", "cpp", "h" } },
        /* 3 */ { 3, { "java", "h" } },
        /* 4 */ { 4, { "bas", "frm" } },
        /* 5 */ { 5, { "pas" } },
        /* 6 */ { 6, { "asm", "inc" } },
        /* 7 */ { 7, { "txt", "htm", "html", "css", "jsp", "js", "asp", "c", "cpp", "h", "java",
                       "bas", "frm", "pas", "asm", "inc" } },
        /* 8 */ { 8, {} },
        /* 9 */ { -1, {} },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row)
        EXPECT_EQ(rows[row].extensions, ExtensionsOf(rows[row].kind)) << "row " << row;
}

TEST(FileKinds, ExtensionIsTheLastDotAfterTheLastSeparator)
{
    const struct {
        const char *path;
        const char *extension;   // NULL: none
    } rows[] = {
        /* 0 */ { "C:\\t\\a.txt", ".txt" },
        /* 1 */ { "C:\\t\\a.tar.txt", ".txt" },
        /* 2 */ { "C:\\t\\a.txt.bak", ".bak" },
        /* 3 */ { "C:\\t\\.txt", ".txt" },
        /* 4 */ { "C:\\t\\README", NULL },
        /* 5 */ { "C:\\t.d\\README", NULL },
        /* 6 */ { "C:/t.d/README", NULL },
        /* 7 */ { "C:\\t\\a.", "." },
        /* 8 */ { "main.Cpp", ".Cpp" },
        /* 9 */ { "", NULL },
        // The second byte of 表 and ソ is 0x5C, the byte of a backslash.
        /* 10 */ { "C:\\t\\表.txt", ".txt" },
        /* 11 */ { "C:\\t\\a.表", ".表" },
        /* 12 */ { "C:\\t.d\\ソ", NULL },
        /* 13 */ { "C:\\t\\a.ソ\\b", NULL },
        // A lead byte before the terminator must not step past it.
        /* 14 */ { "C:\\t\\a.b\x81", ".b\x81" },
    };
    ASSERT_STREQ("C:\\t\\a.\x95\x5C", rows[11].path);
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        const std::wstring path = FromCp932(rows[row].path);
        const WCHAR *dot = SplitExtension(path.c_str());
        if (!rows[row].extension) {
            EXPECT_TRUE(dot == NULL) << "row " << row;
        } else {
            ASSERT_TRUE(dot != NULL) << "row " << row;
            EXPECT_EQ(FromCp932(rows[row].extension), std::wstring(dot)) << "row " << row;
        }
    }
}

// Which names a kind's filter takes, and the list each goes to. Kind 8 takes
// its extensions and a few whole names, in any case; kind 9 every name (its
// files' content decides); kinds outside 0 to 9 nothing.
TEST(FileKinds, EachKindTakesItsNames)
{
    const struct {
        int kind;
        const WCHAR *name;
        int list;   // -1: not taken
    } rows[] = {
        /* 0 */ { 8, L"Makefile", 0 },
        /* 1 */ { 8, L"makefile", 0 },
        /* 2 */ { 8, L"CMakeLists.txt", 0 },
        /* 3 */ { 8, L"Dockerfile", 0 },
        /* 4 */ { 8, L"build.cmake", 0 },
        /* 5 */ { 8, L"rules.mk", 0 },
        /* 6 */ { 8, L"main.RS", 0 },
        /* 7 */ { 8, L"\u30bd\u30fc\u30b9.tsx", 0 },   // a Japanese name
        /* 8 */ { 8, L"a.h++", 0 },
        /* 9 */ { 8, L"notes.txt", -1 },
        /* 10 */ { 8, L"README", -1 },
        /* 11 */ { 8, L"Makefile.bak", -1 },
        /* 12 */ { 8, L"a.py.orig", -1 },
        /* 13 */ { 8, L"a.\uff50\uff59", -1 },   // full-width "py"
        /* 14 */ { 8, L"image.png", -1 },
        /* 15 */ { 8, L"a.", -1 },
        /* 16 */ { 9, L"README", 0 },
        /* 17 */ { 9, L"image.png", 0 },
        /* 18 */ { 7, L"k.H", 9 },      // the list of "h", after txt and the HTML and C groups' others
        /* 19 */ { 7, L"main.py", -1 },
        /* 20 */ { 0, L"a.TXT", 0 },
        /* 21 */ { 10, L"a.txt", -1 },
        /* 22 */ { -1, L"a.txt", -1 },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        KindFilter filter;
        MakeKindFilter(rows[row].kind, &filter);
        EXPECT_EQ(rows[row].list, KindListOf(&filter, rows[row].name)) << "row " << row;
    }
    const int lists[] = { 1, 6, 3, 2, 2, 1, 2, 16, 1, 1, 0, 0 };
    const int kinds[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1 };
    for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i) {
        KindFilter filter;
        MakeKindFilter(kinds[i], &filter);
        EXPECT_EQ(lists[i], filter.listCount) << "kind " << kinds[i];
    }
}

// The names kind 9 takes unread: those of kinds 0 to 8, whatever the case.
TEST(FileKinds, TextNamesAreTheNamesOfTheTextKinds)
{
    const struct {
        const WCHAR *name;
        bool text;
    } rows[] = {
        { L"a.txt", true }, { L"page.JSP", true }, { L"form.frm", true },   // kinds 0, 1, 4
        { L"main.rs", true }, { L"Makefile", true }, { L"CMakeLists.txt", true },   // kind 8
        { L"README", false }, { L"image.png", false }, { L"a.txt.bak", false }, { L"a.", false },
        { L"\u30bd\u30fc\u30b9", false },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row)
        EXPECT_EQ(rows[row].text, IsTextName(rows[row].name)) << "row " << row;
}

TEST(FileKinds, GeneratedFilesAreKnownByTheirWholeNameOrTheirEnd)
{
    const struct {
        const WCHAR *name;
        bool generated;
    } rows[] = {
        /* 0 */ { L"package-lock.json", true },
        /* 1 */ { L"npm-shrinkwrap.json", true },
        /* 2 */ { L"Yarn.lock", true },
        /* 3 */ { L"pnpm-lock.yaml", true },
        /* 4 */ { L"Cargo.lock", true },
        /* 5 */ { L"poetry.lock", true },
        /* 6 */ { L"Pipfile.lock", true },
        /* 7 */ { L"uv.lock", true },
        /* 8 */ { L"composer.lock", true },
        /* 9 */ { L"Gemfile.lock", true },
        /* 10 */ { L"go.sum", true },
        /* 11 */ { L"packages.lock.json", true },
        /* 12 */ { L"flake.lock", true },
        /* 13 */ { L"app.min.js", true },
        /* 14 */ { L"STYLE.MIN.CSS", true },
        /* 15 */ { L"app.js.map", true },
        /* 16 */ { L"\u65e5\u672c.min.js", true },   // a name of any script
        /* 17 */ { L"package.json", false },
        /* 18 */ { L"my-package-lock.json", false },   // a lock file goes by its whole name
        /* 19 */ { L"go.sum.txt", false },
        /* 20 */ { L"min.js", false },
        /* 21 */ { L"minify.js", false },
        /* 22 */ { L"map", false },
        /* 23 */ { L"roadmap.md", false },
        /* 24 */ { L"Gemfile", false },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(rows[i].generated, IsGeneratedName(rows[i].name)) << "row " << i;
}
