// Library paths as the platform's file functions take them at any length.
#include "text/FilePath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

TEST(FilePath, LongPathsTakeTheirFullLongForm)
{
    const std::wstring a250(250, L'a'), b20(20, L'b');
    const struct {
        std::wstring path;
        std::wstring expected;   // empty: the path itself
    } rows[] = {
        /* 0 */ { L"C:\\texts\\a.txt", L"" },
        /* 1 */ { L"C:\\" + std::wstring(255, L'x'), L"" },   // 258 characters
        /* 2 */ { L"C:\\" + a250 + L"\\" + b20, L"\\\\?\\C:\\" + a250 + L"\\" + b20 },
        /* 3 */ { L"c:/" + a250 + L"/x/../" + b20, L"\\\\?\\c:\\" + a250 + L"\\" + b20 },
        /* 4 */ { L"\\\\server\\share\\" + a250 + L"\\" + b20, L"\\\\?\\UNC\\server\\share\\" + a250 + L"\\" + b20 },
        /* 5 */ { L"\\\\?\\C:\\" + a250 + L"\\" + b20, L"" },
        /* 6 */ { a250 + L"\\" + b20, L"" },   // relative: no long form
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        WCHAR scratch[PLATFORM_PATH_SIZE];
        const WCHAR *platform = PlatformPath(rows[i].path.c_str(), scratch, PLATFORM_PATH_SIZE);
        if (rows[i].expected.empty())
            EXPECT_EQ(rows[i].path.c_str(), platform) << "row " << i;
        else
            EXPECT_EQ(rows[i].expected, std::wstring(platform)) << "row " << i;
    }
    // A long form that does not fit the scratch leaves the path as it is.
    const std::wstring tooLong = L"C:\\" + std::wstring(300, L'x');
    WCHAR small[280];
    EXPECT_EQ(tooLong.c_str(), PlatformPath(tooLong.c_str(), small, 280));
}
