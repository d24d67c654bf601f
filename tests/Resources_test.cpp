// The resources every screen saver must carry, read back as the system reads them.
#include "resources/resource.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <string>

TEST(Resources, DescriptionStringIsTheNameTheSystemListShows)
{
    char text[64] = "";
    ASSERT_GT(LoadStringA(GetModuleHandleA(NULL), IDS_DESCRIPTION, text, sizeof text), 0);
    EXPECT_STREQ("Tavrelle", text);
}

TEST(Resources, IconHasBothSizes)
{
    const int sizes[] = { 32, 16 };
    for (int size : sizes) {
        HICON icon = (HICON)LoadImageA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDI_APP),
                                       IMAGE_ICON, size, size, 0);
        ASSERT_TRUE(icon != NULL) << size;
        ICONINFO info = {};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap = {};
        GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(size, bitmap.bmWidth);
        EXPECT_EQ(size, bitmap.bmHeight);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(Resources, VersionAndManifestArePresent)
{
    HMODULE module = GetModuleHandleA(NULL);
    EXPECT_TRUE(FindResourceA(module, MAKEINTRESOURCEA(VS_VERSION_INFO), MAKEINTRESOURCEA(16)) != NULL);
    EXPECT_TRUE(FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) != NULL);
    // The manifest declares the program DPI aware, so LOGPIXELSY is the real one.
    EXPECT_TRUE(IsProcessDPIAware());
}

static INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

TEST(Resources, JapaneseTextsReadBackAsCodePage932)
{
    // The caption of the settings dialog, "Tavrelleの設定".
    HWND dialog = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(IDD_SETTINGS), NULL,
                                     InertDialogProc, 0);
    ASSERT_TRUE(dialog != NULL);
    char caption[64] = "";
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ("Tavrelle\x82\xCC\x90\xDD\x92\xE8", caption);
    // Labels with double-byte characters; the 0x5C second byte of 表 must survive.
    const char *labels[] = {
        /* 0 */ "\x8C\x9F\x8D\xF5\x83\x74\x83\x40\x83\x43\x83\x8B\x90\x94",   // "検索ファイル数"
        /* 1 */ "\x95\x5C\x8E\xA6\x8F\x87\x94\xD4",                               // "表示順番"
    };
    for (size_t i = 0; i < sizeof labels / sizeof labels[0]; ++i) {
        bool found = false;
        std::string seen;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char label[64] = "";
            GetWindowTextA(child, label, sizeof label);
            if (strcmp(label, labels[i]) == 0)
                found = true;
            for (const unsigned char *p = (const unsigned char *)label; *p; ++p) {
                char hex[4];
                snprintf(hex, sizeof hex, "%02X ", *p);
                seen += hex;
            }
            seen += "| ";
        }
        EXPECT_TRUE(found) << "row " << i << ", labels: " << seen;
    }
    DestroyWindow(dialog);
}
