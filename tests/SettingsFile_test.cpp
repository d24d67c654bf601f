// The settings file as text: keys found as the platform's profile functions
// find them (held against GetPrivateProfileStringW on the same text), the
// file decoded the same on every system, and written in the one encoding
// that holds it.
#include "settings/SettingsFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The returned text owns whatever buffer DecodeSettingsText put in it, and copying the struct
// copies only the pointer. Each caller therefore hands its copy to FreeSettingsText once, after
// the last comparison.
SettingsText Decoded(const std::string &bytes)
{
    SettingsText text;
    DecodeSettingsText((const unsigned char *)bytes.data(), bytes.size(), &text);
    return text;
}

std::wstring Whole(const SettingsText &text)
{
    // The length decides how much is taken, not a terminator, so a NUL inside a wrongly decoded
    // text would show up in the comparison. A null pointer stands for an empty text and must not
    // reach the wstring constructor.
    return text.text ? std::wstring(text.text, text.length) : std::wstring();
}

// Also passed to GetPrivateProfileStringW as its default, so a key that neither side finds
// compares equal, while a key found with an empty value stays distinct from it.
const WCHAR NONE[] = L"<none>";

// What a lookup gives, NONE for a key without a value.
std::wstring Found(const SettingsText &text, const WCHAR *section, const WCHAR *key, size_t capacity)
{
    // The buffer starts full of form feeds so that one left untouched is noticed. A failed lookup
    // must still store an empty string; if it does not, the result is "(not emptied)", which
    // matches nothing the platform returns for these rows.
    std::wstring value(capacity, L'\x0c');
    if (!FindSettingsValue(&text, section, key, &value[0], capacity))
        return value[0] ? L"(not emptied)" : NONE;
    // Going through c_str() ends the string at the terminator. Returning value itself would give
    // all capacity characters, filler included.
    return value.c_str();
}

} // namespace

TEST(SettingsFile, FindsValuesAsTheProfileFunctionsDo)
{
    struct Row {
        const WCHAR *body;
        const WCHAR *key;
        // Counted in characters with the terminator included. Row 27 offers 8 for a value of 10,
        // so the platform keeps the 7 characters "abcdefg" and the lookup has to cut at the same
        // place.
        size_t capacity;
    } rows[] = {
        /* 0 */ { L"[SYSTEM]\r\nA=1\r\n", L"A", 261 },
        /* 1 */ { L"  [SYSTEM]  \r\n  A  =  1  \r\n", L"A", 261 },
        /* 2 */ { L"[system]\r\na=x\r\n", L"A", 261 },
        /* 3 */ { L"[SYSTEM]\r\nA\r\n", L"A", 261 },
        /* 4 */ { L"[SYSTEM]\r\nA=\r\n", L"A", 261 },
        /* 5 */ { L"[SYSTEM]\r\nA=\"quoted\"\r\n", L"A", 261 },
        /* 6 */ { L"[SYSTEM]\r\nA='q'\r\n", L"A", 261 },
        /* 7 */ { L"[SYSTEM]\r\nA=\"half\r\n", L"A", 261 },
        /* 8 */ { L"[SYSTEM]\r\nA=\"\r\n", L"A", 261 },
        /* 9 */ { L"[SYSTEM]\r\nA=\"\"\r\n", L"A", 261 },
        /* 10 */ { L"[SYSTEM]\r\nA=x=y\r\n", L"A", 261 },
        /* 11 */ { L"[SYSTEM]\r\nA=1\r\nA=2\r\n", L"A", 261 },
        /* 12 */ { L"[SYSTEM]\r\nB=1\r\n[SYSTEM]\r\nA=2\r\n", L"A", 261 },
        /* 13 */ { L"A=0\r\n[SYSTEM]\r\nA=1\r\n", L"A", 261 },
        /* 14 */ { L"[SYSTEM\r\nA=1\r\n", L"A", 261 },
        /* 15 */ { L"[SYSTEM]junk\r\nA=1\r\n", L"A", 261 },
        /* 16 */ { L"[SYSTEM]\nA=1\n", L"A", 261 },
        /* 17 */ { L"[SYSTEM]\r\nA=\t tab \t\r\n", L"A", 261 },
        /* 18 */ { L"[SYSTEM]\r\nA=full\x3000\r\n", L"A", 261 },
        /* 19 */ { L"[SYSTEM]\r\n; A=comment\r\nA=1\r\n", L"A", 261 },
        /* 20 */ { L"[SYSTEM]\r\nA=1\x1a\r\n", L"A", 261 },
        /* 21 */ { L"[OTHER]\r\nA=1\r\n[SYSTEM]\r\nB=1\r\n", L"A", 261 },
        /* 22 */ { L"[SYSTEM]\r\n  A=1", L"A", 261 },
        /* 23 */ { L"[SYSTEM]\r\nA = \"  spaced  \" \r\n", L"A", 261 },
        /* 24 */ { L"[SYSTEM]]\r\nA=1\r\n", L"A", 261 },
        /* 25 */ { L"[[SYSTEM]\r\nA=1\r\n", L"A", 261 },
        /* 26 */ { L"[SYSTEM]\r\n=1\r\nA=2\r\n", L"A", 261 },
        /* 27 */ { L"[SYSTEM]\r\nA=abcdefghij\r\n", L"A", 8 },
        /* 28 */ { L"[SYSTEM]\r\nA=C:\\テキスト\\한국어\r\n", L"A", 261 },
        /* 29 */ { L"[SYSTEM]\r\nLONG_NAME_KEY=1\r\nLONG=2\r\n", L"LONG", 261 },
        /* 30 */ { L"[SYSTEM]\r\nA=\"x\" y\"\r\n", L"A", 261 },
        /* 31 */ { L"[SYSTEM]\r\n\r\n\r\nA=after blank lines\r\n", L"A", 261 },
        // Line ends of carriage returns alone, throughout or among line feeds.
        /* 32 */ { L"[SYSTEM]\rA=1\rB=2\r", L"A", 261 },
        /* 33 */ { L"[SYSTEM]\rB=2\rA=1", L"A", 261 },
        /* 34 */ { L"[SYSTEM]\nB=2\rA=1\r", L"A", 261 },
        /* 35 */ { L"[SYSTEM]\rB=2\rA=1\nC=3\r", L"A", 261 },
        /* 36 */ { L"[OTHER]\rA=0\r[SYSTEM]\rA=1\r", L"A", 261 },
        /* 37 */ { L"[SYSTEM]\r\rA=1\r\r", L"A", 261 },
    };
    TempFolder folder;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        // A fresh name per row: nothing cached for an earlier file can answer.
        std::wstring path = Widen(folder / ("row" + std::to_string(i) + ".ini"));
        // Utf16Bytes puts the byte order mark in front, which makes the profile functions read the
        // file as UTF-16. The Korean of row 28 then survives on any system code page, and both
        // sides parse the same characters.
        std::string bytes = Utf16Bytes(rows[i].body);
        WriteBytes(Narrow(path), bytes);
        std::wstring platform(rows[i].capacity, L'\x0c');
        GetPrivateProfileStringW(L"SYSTEM", rows[i].key, NONE, &platform[0], (DWORD)rows[i].capacity, path.c_str());
        SettingsText text = Decoded(bytes);
        // The platform's answer is the expected value, so the table holds no results of its own. A
        // new row needs only a body, a key and a capacity.
        EXPECT_EQ(std::wstring(platform.c_str()), Found(text, L"SYSTEM", rows[i].key, rows[i].capacity))
            << "row " << i;
        FreeSettingsText(&text);
    }
}

TEST(SettingsFile, DecodesTheSameOnEverySystem)
{
    struct Row {
        // A std::string carries its length, so a row may hold NULs. Rows 3 and 8 pass the count
        // explicitly, 4 and 16 bytes, because a plain literal would end at its first NUL.
        std::string bytes;
        std::wstring text;
    } rows[] = {
        // Code page 932, whatever the system's own code page is.
        /* 0 */ { "A=C:\\\x83\x65\x83\x4c\x83\x58\x83\x67", L"A=C:\\テキスト" },
        /* 1 */ { "A=\x95\x5c", L"A=表" },
        /* 2 */ { Utf16Bytes(L"A=한국어"), L"A=한국어" },
        /* 3 */ { "\xFE\xFF" + std::string("\x00" "A" "\xD5\x5C", 4), L"A한" },
        /* 4 */ { "\xEF\xBB\xBF" "A=caf\xC3\xA9", L"A=café" },
        /* 5 */ { "", L"" },
        /* 6 */ { "\xFF\xFE", L"" },
        // UTF-16 without its mark, known by the NULs of its ASCII.
        /* 7 */ { Utf16Bytes(L"[SYSTEM]\r\nA=テキスト").substr(2), L"[SYSTEM]\r\nA=テキスト" },
        /* 8 */ { std::string("\0[\0S\0]\0\r\0\n\0A\0=\x30\xC6", 16), L"[S]\r\nA=テ" },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        SettingsText text = Decoded(rows[i].bytes);
        EXPECT_EQ(rows[i].text, Whole(text)) << "row " << i;
        FreeSettingsText(&text);
    }
}

TEST(SettingsFile, WritesCodePage932UnlessACharacterNeedsMore)
{
    struct Row {
        std::wstring text;
        std::string bytes;
    } rows[] = {
        /* 0 */ { L"[SYSTEM]\r\nTEXT_FOLDER=C:\\テキスト\r\n", "[SYSTEM]\r\nTEXT_FOLDER=C:\\\x83\x65\x83\x4c\x83\x58\x83\x67\r\n" },
        /* 1 */ { L"A=表\r\n", "A=\x95\x5c\r\n" },
        // Characters code page 932 lacks: no best fit, no question mark.
        /* 2 */ { L"A=한국어\r\n", Utf16Bytes(L"A=한국어\r\n") },
        /* 3 */ { L"A=café\r\n", Utf16Bytes(L"A=café\r\n") },
        /* 4 */ { L"A=\xD83D\xDE00\r\n", Utf16Bytes(L"A=\xD83D\xDE00\r\n") },
        /* 5 */ { L"", "" },
    };
    TempFolder folder;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        // The text is borrowed from the row and must not go to FreeSettingsText. The empty row is
        // passed as a null pointer with length 0, the form Whole also accepts.
        SettingsText text = { rows[i].text.empty() ? NULL : &rows[i].text[0], rows[i].text.size() };
        std::string path = folder / ("row" + std::to_string(i) + ".ini");
        ASSERT_TRUE(WriteSettingsText(Widen(path).c_str(), &text, FALSE)) << "row " << i;
        EXPECT_EQ(rows[i].bytes, ReadBytes(path)) << "row " << i;
        // And what is written reads back as the same text.
        SettingsText back = { NULL, 0 };
        // For row 5 the file exists with no bytes in it, and that has to count as read, not as
        // missing.
        ASSERT_EQ(SETTINGS_READ, ReadSettingsText(Widen(path).c_str(), &back)) << "row " << i;
        EXPECT_EQ(rows[i].text, Whole(back)) << "row " << i;
        FreeSettingsText(&back);
    }
}

TEST(SettingsFile, AFileHeldWithoutSharingIsUnreadableNotMissing)
{
    TempFolder folder;
    std::string path = folder / "held.ini";
    WriteBytes(path, "[SYSTEM]\r\nA=1\r\n");
    SettingsText text = { NULL, 0 };
    EXPECT_EQ(SETTINGS_MISSING, ReadSettingsText(Widen(folder / "missing.ini").c_str(), &text));
    // A missing folder makes Windows report a different error from a missing file, yet both mean
    // that there are no settings.
    EXPECT_EQ(SETTINGS_MISSING, ReadSettingsText(Widen(folder / "no folder\\missing.ini").c_str(), &text));

    // A share mode of 0 makes every other attempt to open the file fail until this handle is
    // closed.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(SETTINGS_UNREADABLE, ReadSettingsText(Widen(path).c_str(), &text));
    // A failed read leaves no buffer behind, so the same struct can be used for the next read
    // without being freed first.
    EXPECT_TRUE(text.text == NULL);
    CloseHandle(held);
    // The same call on the same path now succeeds, which shows that the open handle alone caused
    // the refusal.
    EXPECT_EQ(SETTINGS_READ, ReadSettingsText(Widen(path).c_str(), &text));
    EXPECT_EQ(L"[SYSTEM]\r\nA=1\r\n", Whole(text));
    FreeSettingsText(&text);
}

namespace {

// A file another program holds for a moment: it lets go once the reader has
// waited this long in all.
struct MomentaryHolder {
    // The seam takes a plain function pointer with no context argument, so the state has to be
    // static. A test must set both fields before it installs Wait.
    static HANDLE held;
    static DWORD waited;
    static const DWORD MOMENT = 200;
    // Takes the place of a real sleep: it only adds up the milliseconds asked for, so the test
    // does not spend them. At a total of 200 it closes the handle, and marking it invalid keeps
    // later calls from closing it twice.
    static void WINAPI Wait(DWORD milliseconds)
    {
        waited += milliseconds;
        if (waited >= MOMENT && held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
        }
    }
};
HANDLE MomentaryHolder::held = INVALID_HANDLE_VALUE;
DWORD MomentaryHolder::waited;

} // namespace

// Passes only if the reader tries again after waiting through the seam and is willing to wait at
// least 200 milliseconds in all. Giving up sooner would return SETTINGS_UNREADABLE.
TEST(SettingsFile, AFileHeldForAMomentIsReadOnceItIsLetGo)
{
    TempFolder folder;
    std::string path = folder / "busy.ini";
    WriteBytes(path, "[SYSTEM]\r\nA=1\r\n");
    MomentaryHolder::held = CreateFileA(path.c_str(), GENERIC_READ, 0, NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, MomentaryHolder::held);
    MomentaryHolder::waited = 0;
    SettingsFileSeams previous = SetSettingsFileSeams({ MomentaryHolder::Wait });
    SettingsText text = { NULL, 0 };
    EXPECT_EQ(SETTINGS_READ, ReadSettingsText(Widen(path).c_str(), &text));
    // The seams are global, so the previous ones go back before anything else is checked.
    SetSettingsFileSeams(previous);
    EXPECT_EQ(L"[SYSTEM]\r\nA=1\r\n", Whole(text));
    FreeSettingsText(&text);
    // Reached with the handle still open only when the reader gave up early. Left open, it would
    // keep busy.ini from being deleted.
    if (MomentaryHolder::held != INVALID_HANDLE_VALUE)
        CloseHandle(MomentaryHolder::held);
}
