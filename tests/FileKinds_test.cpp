// The kinds table and the extension split.
#include "library/FileKinds.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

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
        const char *dot = SplitExtension(rows[row].path);
        if (!rows[row].extension) {
            EXPECT_TRUE(dot == NULL) << "row " << row << ": " << dot;
        } else {
            ASSERT_TRUE(dot != NULL) << "row " << row;
            EXPECT_STREQ(rows[row].extension, dot) << "row " << row;
        }
    }
}
