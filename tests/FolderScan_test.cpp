// BuildLibrary on real folder trees, listed by the platform.
#include "library/FileKinds.h"
#include "library/LibraryOrder.h"
#include "library/FolderScan.h"
#include "saver/SaverWindow.h"
#include "text/TextEncoding.h"
#include "text/TextFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Paths;

void Touch(const std::string &path)
{
    WriteBytes(path, "");
}

// The record's library as BuildLibrary leaves it, checked for its
// capacity and released.
Paths TakeLibrary()
{
    SaverState *state = GetSaverState();
    Paths paths;
    EXPECT_TRUE(state->fileList != NULL) << "an empty library still has its array";
    if (!state->fileList)
        return paths;
    size_t capacity = (size_t)(state->fileCount / 1024 + 1) * 1024;
    EXPECT_GE(_msize(state->fileList), capacity * sizeof(WCHAR *)) << state->fileCount;
    for (int i = 0; i < state->fileCount; ++i) {
        paths.push_back(Narrow(state->fileList[i]));
        EXPECT_EQ((wcslen(state->fileList[i]) + 1) * sizeof(WCHAR), _msize(state->fileList[i])) << paths.back();
    }
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = NULL;
    state->fileCount = 0;
    return paths;
}

// The library that BuildLibrary makes from these settings. Every case is
// built a second time on the worker thread the saver window uses, which must
// give the very same library.
Paths Build(const std::string &folder, int kind, int subfolders, int cap)
{
    SaverState *state = GetSaverState();
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = NULL;
    state->fileCount = 0;
    lstrcpynW(state->textFolder, Widen(folder).c_str(), FOLDER_TEXT_SIZE);
    state->fileKind = kind;
    state->searchSubfolders = subfolders;
    state->maxSearchFiles = cap;
    state->displayOrder = 0;
    BuildLibrary(state);
    Paths paths = TakeLibrary();

    LibraryScan *scan = StartLibraryScan(GetSaverState());
    if (scan) {
        EXPECT_TRUE(state->fileList == NULL) << "the library waits for the walk's end";
        FinishLibraryScan(GetSaverState(), scan);
    }
    EXPECT_EQ(paths, TakeLibrary()) << "built on the worker thread";
    return paths;
}

Paths Relative(const Paths &paths, const std::string &top)
{
    Paths relative;
    for (const std::string &path : paths) {
        EXPECT_EQ(0u, path.compare(0, top.size() + 1, top + "\\")) << path;
        relative.push_back(path.substr(top.size() + 1));
    }
    return relative;
}

Paths Sorted(Paths paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

// One plain walk per extension, the way the library is defined: per
// extension the listing order with each subfolder at its place, the
// extensions one after another, everything past the cap cut.
void ReferenceScan(const std::string &folder, const char *extension, int descend, Paths *out)
{
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (descend == 1)
                ReferenceScan(path, extension, descend, out);
        } else {
            size_t dot = name.rfind('.');
            if (dot != std::string::npos && CompareNoCase(name.c_str() + dot + 1, extension) == 0)
                out->push_back(path);
        }
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
}

Paths Reference(const std::string &folder, int kind, int subfolders, int cap)
{
    const char *extensions[MAX_KIND_EXTENSIONS];
    int count = KindExtensions(kind, extensions);
    Paths paths;
    for (int i = 0; i < count; ++i)
        ReferenceScan(folder, extensions[i], subfolders, &paths);
    if ((int)paths.size() > std::max(cap, 0))
        paths.resize((size_t)std::max(cap, 0));
    return paths;
}

class FolderScan : public ::testing::Test {
protected:
    TempFolder top;
};

} // namespace

TEST_F(FolderScan, EachKindListsItsFilesWhateverTheirCaseOrAttributes)
{
    const char *names[] = {
        "a.txt", "B.TXT", "y.tar.txt", ".txt", "hid.txt", "x.txt.bak", "README", "Makefile",
        "c.htm", "d.html", "e.css", "f.jsp", "g.js", "h.asp", "i.c", "j.cpp", "main.Cpp",
        "k.h", "l.java", "m.bas", "n.frm", "o.pas", "p.asm", "q.inc", "z.cc", "w.hpp", "v.",
    };
    for (const char *name : names)
        Touch(top / name);
    SetFileAttributesA((top / "hid.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    MakeFolder(top / "notes.txt");
    Touch(top / "notes.txt\\inside.pas");

    const Paths all = { ".txt", "B.TXT", "a.txt", "c.htm", "d.html", "e.css", "f.jsp", "g.js",
                        "h.asp", "hid.txt", "i.c", "j.cpp", "k.h", "l.java", "m.bas",
                        "main.Cpp", "n.frm", "o.pas", "p.asm", "q.inc", "y.tar.txt" };
    const struct {
        int kind;
        Paths names;
    } rows[] = {
        /* 0 */ { 0, { ".txt", "B.TXT", "a.txt", "hid.txt", "y.tar.txt" } },
        /* 1 */ { 1, { "c.htm", "d.html", "e.css", "f.jsp", "g.js", "h.asp" } },
        /* 2 */ { 2, { "i.c", "j.cpp", "k.h", "main.Cpp" } },
        /* 3 */ { 3, { "k.h", "l.java" } },
        /* 4 */ { 4, { "m.bas", "n.frm" } },
        /* 5 */ { 5, { "o.pas" } },
        /* 6 */ { 6, { "p.asm", "q.inc" } },
        /* 7 */ { 7, all },
        /* 8 */ { 10, {} },
        /* 9 */ { -1, {} },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        Paths found = Relative(Build(top.Path(), rows[row].kind, 0, 1000), top.Path());
        EXPECT_EQ(rows[row].names, Sorted(found)) << "row " << row;
    }
}

TEST_F(FolderScan, OneWalkGivesTheOrderOfOneScanPerExtension)
{
    const char *folders[] = { "", "alpha", "alpha\\deep", "alpha\\deep\\deeper", "beta",
                              "gamma.txt", "delta" };
    const char *extensions[] = { "txt", "TXT", "c", "h", "H", "java", "htm", "html", "asm",
                                 "inc", "pas", "cpp", "css", "js", "dat", "o" };
    int serial = 0;
    for (const char *folder : folders) {
        std::string path = *folder ? top / folder : top.Path();
        if (*folder)
            MakeFolder(path);
        // Every folder holds each extension once, under names that scatter
        // them through the listing.
        for (int i = 0; i < 16; ++i, ++serial) {
            char name[32];
            snprintf(name, sizeof name, "\\n%02d.%s", (serial * 37) % 100,
                     extensions[(i * 5 + serial / 16) % 16]);
            Touch(path + name);
        }
    }
    const struct {
        int kind, subfolders, cap;
    } rows[] = {
        /* 0 */ { 0, 1, 1000 },
        /* 1 */ { 7, 1, 1000 },
        /* 2 */ { 7, 1, 5 },     // cut inside the first extension
        /* 3 */ { 7, 1, 17 },    // cut inside a later one (14 .txt)
        /* 4 */ { 1, 0, 1000 },
        /* 5 */ { 2, 1, 10 },
        /* 6 */ { 7, 0, 7 },
        /* 7 */ { 3, 2, 1000 },  // 2 walks the top folder only
        /* 8 */ { 6, 1, 1000 },
        /* 9 */ { 7, 1, 0 },
        /* 10 */ { 7, 1, -5 },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        Paths expected = Reference(top.Path(), rows[row].kind, rows[row].subfolders, rows[row].cap);
        if (rows[row].cap > 0)
            ASSERT_FALSE(expected.empty()) << "row " << row;
        EXPECT_EQ(expected, Build(top.Path(), rows[row].kind, rows[row].subfolders, rows[row].cap))
            << "row " << row;
    }
}

TEST_F(FolderScan, TheCapIsExact)
{
    for (int i = 0; i < 150; ++i)
        Touch(top / ("t" + std::to_string(i) + ".txt"));
    Paths capped = Build(top.Path(), 0, 0, 100);
    EXPECT_EQ(100u, capped.size());
    EXPECT_EQ(Reference(top.Path(), 0, 0, 100), capped);

    MakeFolder(top / "src");
    for (int i = 150; i < 300; ++i)
        Touch(top / ("src\\t" + std::to_string(i) + ".txt"));
    for (int i = 0; i < 60; ++i) {
        Touch(top / ("src\\s" + std::to_string(i) + ".c"));
        Touch(top / ("s" + std::to_string(i) + ".h"));
    }
    Paths txtFirst = Build(top.Path(), 7, 1, 200);
    ASSERT_EQ(200u, txtFirst.size());
    for (const std::string &path : txtFirst)
        EXPECT_EQ(".txt", path.substr(path.size() - 4)) << path;
    EXPECT_EQ(420u, Build(top.Path(), 7, 1, 1000).size()) << "every .h once";
}

TEST_F(FolderScan, TrailingBackslashesAndDoubleByteNames)
{
    Touch(top / "a.txt");
    MakeFolder(top / "表");
    Touch(top / "表\\ソース.TXT");
    Touch(top / "表\\表.txt");
    Touch(top / "表\\表");
    const std::string dbcs = top.Path() + "\\\x95\x5C";
    ASSERT_EQ(dbcs, top / "表");

    const struct {
        std::string folder;
        Paths paths;
    } rows[] = {
        /* 0 */ { top.Path(), { top / "a.txt" } },
        /* 1 */ { top.Path() + "\\", { top / "a.txt" } },
        /* 2 */ { top.Path() + "\\\\", { top.Path() + "\\\\a.txt" } },
        // The 0x5C that ends 表 belongs to it and is no trailing backslash.
        /* 3 */ { dbcs, { dbcs + "\\\x83\x5C\x81\x5B\x83\x58.TXT", dbcs + "\\\x95\x5C.txt" } },
        /* 4 */ { dbcs + "\\", { dbcs + "\\ソース.TXT", dbcs + "\\表.txt" } },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row)
        EXPECT_EQ(rows[row].paths, Sorted(Build(rows[row].folder, 0, 0, 100))) << "row " << row;
}

TEST_F(FolderScan, NothingToListGivesAnEmptyLibrary)
{
    Touch(top / "a.txt");
    const struct {
        std::string folder;
        int kind;
    } rows[] = {
        /* 0 */ { "", 0 },
        /* 1 */ { top / "missing", 0 },
        /* 2 */ { top / "a.txt", 0 },
        /* 3 */ { top.Path(), 10 },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row)
        EXPECT_EQ(Paths(), Build(rows[row].folder, rows[row].kind, 1, 100)) << "row " << row;
}

TEST_F(FolderScan, GrowsPastEveryThousandTwentyFourAtAnyDepth)
{
    MakeFolder(top / "one");
    MakeFolder(top / "one\\two");
    std::set<std::string> made;
    const struct {
        const char *folder;
        int files;
    } levels[] = { { "", 700 }, { "one", 1400 }, { "one\\two", 1000 } };
    for (const auto &level : levels) {
        for (int i = 0; i < level.files; ++i) {
            std::string path = (*level.folder ? top / level.folder : top.Path()) + "\\f" +
                               std::to_string(i) + ".txt";
            Touch(path);
            made.insert(path);
        }
    }
    Paths all = Build(top.Path(), 0, 1, 5000);
    EXPECT_EQ(made, std::set<std::string>(all.begin(), all.end()));
    EXPECT_EQ(made.size(), all.size());
    EXPECT_EQ(2048u, Build(top.Path(), 0, 1, 2048).size());
}

TEST_F(FolderScan, LongPathsAreSkippedNotCut)
{
    // Wide calls with the \\?\ prefix make what the ANSI calls cannot reach.
    struct Long {
        static std::wstring Wide(const std::string &path)
        {
            return L"\\\\?\\" + std::wstring(path.begin(), path.end());
        }
        static void Folder(const std::string &path)
        {
            ASSERT_TRUE(CreateDirectoryW(Wide(path).c_str(), NULL)) << path.size();
        }
        static void File(const std::string &path, const std::string &text = "")
        {
            HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, NULL);
            ASSERT_TRUE(file != INVALID_HANDLE_VALUE) << path.size();
            DWORD written = 0;
            WriteFile(file, text.data(), (DWORD)text.size(), &written, NULL);
            CloseHandle(file);
        }
        static void Remove(const std::string &path, bool folder)
        {
            if (folder)
                RemoveDirectoryW(Wide(path).c_str());
            else
                DeleteFileW(Wide(path).c_str());
        }
    };
    // A folder setting of 260 characters, the most it holds, and one of
    // 259 with a backslash after it; below the first, paths of up to 519
    // characters are taken and longer ones skipped.
    ASSERT_LT(top.Path().size(), 200u);
    const std::string f260 = top.Path() + "\\" + std::string(259 - top.Path().size(), 'd');
    const std::string f259 = top.Path() + "\\" + std::string(258 - top.Path().size(), 'e');
    const std::string f511 = f260 + "\\" + std::string(250, 's');
    ASSERT_EQ(260u, f260.size());
    ASSERT_EQ(511u, f511.size());
    const struct {
        std::string path;
        bool folder;
    } made[] = {
        { f260, true },  { f260 + "\\a.txt", false },
        { f511, true },  { f511 + "\\abc.txt", false },  { f511 + "\\abcd.txt", false },
        { f259, true },  { f259 + "\\b.c", false },
    };
    for (const auto &entry : made)
        entry.folder ? Long::Folder(entry.path) : Long::File(entry.path);
    ASSERT_EQ(519u, (f511 + "\\abc.txt").size());
    Long::File(f511 + "\\abc.txt", "the deepest line\r\n");

    const struct {
        std::string folder;
        Paths paths;
    } rows[] = {
        /* 0 */ { f260, { f260 + "\\a.txt", f511 + "\\abc.txt" } },
        /* 1 */ { f259 + "\\", { f259 + "\\b.c" } },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        EXPECT_EQ(rows[row].paths, Sorted(Build(rows[row].folder, 7, 1, 100))) << "row " << row;
        EXPECT_EQ(rows[row].paths, Sorted(Build(rows[row].folder, 9, 1, 100))) << "row " << row << ", kind 9";
    }
    // And the reader opens what the walk found.
    TextDecoder decoder;
    FILE *file = OpenTextFile(Widen(f511 + "\\abc.txt").c_str(), &decoder, GetACP());
    ASSERT_TRUE(file != NULL);
    char line[64] = "";
    ReadTextLine(file, &decoder, line, sizeof line, 4);
    fclose(file);
    EXPECT_STREQ("the deepest line", line);

    for (size_t i = sizeof made / sizeof made[0]; i-- > 0;)
        Long::Remove(made[i].path, made[i].folder);
}

// Drive roots list no "." first, so the first entry meets the cap test too.
TEST(FolderScanRoot, DriveRootWithOrWithoutBackslash)
{
    const char *probes[] = { "C:\\tavrelle-root-1.pas", "C:\\tavrelle-root-2.pas",
                             "C:\\tavrelle-root-3.pas" };
    for (const char *probe : probes)
        Touch(probe);
    // "C:" must name the root, not the drive's current folder.
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    SetCurrentDirectoryA("C:\\windows");
    const Paths all(probes, probes + 3);
    const struct {
        const char *folder;
        int cap;
        size_t count;
    } rows[] = {
        /* 0 */ { "C:", 10, 3 },
        /* 1 */ { "C:\\", 10, 3 },
        /* 2 */ { "C:", 2, 2 },
        /* 3 */ { "C:\\", 1, 1 },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        Paths found = Build(rows[row].folder, 5, 0, rows[row].cap);
        EXPECT_EQ(rows[row].count, found.size()) << "row " << row;
        for (const std::string &path : found)
            EXPECT_TRUE(std::count(all.begin(), all.end(), path) == 1) << "row " << row << ": " << path;
        EXPECT_EQ(found.size(), std::set<std::string>(found.begin(), found.end()).size())
            << "row " << row;
    }
    for (const char *probe : probes)
        DeleteFileA(probe);
    SetCurrentDirectoryA(current);
}

#ifdef TAVRELLE_LOOP_TREE_UNIX_PATH
// The tree is made from the Linux side before this test (tests/CMakeLists.txt).
// Under top: sub\up -> .., sub\self -> . and sub\deep\top -> ..\.. lead back
// to a folder being walked; side -> sub is a second route to sub, and out -> ..
// leads above top, whose plain entry "top" leads back into the walk.
TEST(FolderScanLinks, FoldersOnTheWalkPathAreNotEnteredAgain)
{
    const std::string tree = UnixToDosPath(TAVRELLE_LOOP_TREE_UNIX_PATH) + "\\top";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((tree + "\\sub\\up\\a.txt").c_str()))
        << "the link tree is made by ctest's library_loop fixture";
    const Paths expected = { "a.txt", "out\\r.txt", "side\\b.txt", "side\\deep\\c.txt",
                             "sub\\b.txt", "sub\\deep\\c.txt" };
    EXPECT_EQ(expected, Sorted(Relative(Build(tree, 0, 1, 100000), tree)));
}
#endif

namespace {

void WriteWide(const std::wstring &path, const std::string &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_TRUE(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, NULL);
    CloseHandle(file);
}

} // namespace

// Kind 8 by extension and by whole name; kind 9 by the names of kinds 0 to 8
// and, for any other name, by what the first 64 KB hold.
TEST_F(FolderScan, KindsEightAndNineTakeSourceAndEveryTextFile)
{
    // The source of today, one file of each extension; and files of no kind 8 extension.
    const char *sourceExtensions[] = {
        "c", "cc", "cpp", "cxx", "h", "hh", "hpp", "hxx", "inl", "cs", "java", "kt", "scala", "go",
        "rs", "swift", "m", "mm", "py", "rb", "php", "pl", "lua", "r", "dart", "zig", "hs", "ml",
        "fs", "ex", "erl", "clj", "lisp", "jl", "js", "mjs", "cjs", "jsx", "ts", "tsx", "vue",
        "svelte", "css", "scss", "html", "xml", "sql", "sh", "bash", "zsh", "fish", "ps1", "bat",
        "cmake", "mk", "asm", "s", "inc", "pas", "bas", "f90", "vhd", "v",
    };
    Paths source;
    MakeFolder(top / "src");
    for (const char *extension : sourceExtensions) {
        source.push_back(std::string("src\\a.") + extension);
        WriteBytes(top / source.back(), "int x;\n");
    }
    for (const char *name : { "Makefile", "CMakeLists.txt", "Dockerfile" }) {
        source.push_back(name);
        WriteBytes(top / name, "all:\n");
    }
    const std::string pngStart("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x10", 20);
    const std::string zipStart("PK\x03\x04\x14\0\0\0\x08\0", 10);
    const std::string exeStart("MZ\x90\0\x03\0\0\0\x04\0\0\0\xFF\xFF", 14);
    // Past the first 64 KB nothing counts: a NUL there, a character cut at the 64 KB mark.
    const std::string late = std::string(65535, 'a') + u8"あ" + std::string("\0", 1);
    std::string noiseAfterMark = "\xFF\xFE";
    for (unsigned seed = 99, i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        noiseAfterMark += (char)(seed >> 16);
    }
    const struct {
        const char *name;
        std::string bytes;
        bool text;
    } files[] = {
        { "README", "plain words\n", true },
        { "notes.txt", "\x83\x5C\x81\x5B\x83\x58\r\n", true },            // Shift-JIS ソース
        { "utf16", "\xFF\xFE" + std::string("a\0b\0\n\0", 6), true },   // UTF-16 with its mark
        { "utf8", u8"日本語\n", true },
        { "damaged-utf8", u8"日本語のテキスト\x80です\n", true },   // shown with one U+FFFD
        { "empty", "", true },
        { "late", late, true },
        { "image.png", pngStart, false },
        { "archive.zip", zipStart, false },
        { "program.exe", exeStart, false },
        { "latin1", "caf\xE9 cr\xE8me\n", true },   // text in a code page, whichever the system's
        // EUC-JP 日本語のテキストです。
        { "euc-jp", "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3\n", true },
        { "noise-after-mark", noiseAfterMark, false },   // FF FE, then no UTF-16 text
        { "nul-text", std::string("ab\0cd\n", 6), false },
        { "unmarked-utf16", std::string("a\0b\0\n\0", 6), false },
        // A name of a text kind is taken by its name, unread, as that kind takes it.
        { "unmarked-utf16.txt", std::string("a\0b\0\n\0", 6), true },
        { "latin1.txt", "caf\xE9 cr\xE8me\n", true },
    };
    Paths text = source;
    for (const auto &file : files) {
        WriteBytes(top / file.name, file.bytes);
        if (file.text)
            text.push_back(file.name);
    }

    EXPECT_EQ(Sorted(source), Sorted(Relative(Build(top.Path(), 8, 1, 1000), top.Path())));
    EXPECT_EQ(Sorted(text), Sorted(Relative(Build(top.Path(), 9, 1, 1000), top.Path())));
    // The cap counts what was taken, not what was looked at.
    Paths capped = Build(top.Path(), 9, 0, 3);
    ASSERT_EQ(3u, capped.size());
    const Paths taken = Relative(Build(top.Path(), 9, 0, 1000), top.Path());
    EXPECT_EQ(Paths(taken.begin(), taken.begin() + 3), Relative(capped, top.Path()));
}

// A name such as nul.bin opens a device, not the file that lies under it:
// kind 9, which reads a file whose name does not tell, passes such names over
// unread (reading con.dat would wait on the console).
TEST_F(FolderScan, KindNinePassesOverDeviceNamesUnread)
{
    const char *devices[] = { "nul.bin", "con.dat", "aux.log", "prn.x", "com1.xyz", "lpt1.dat", "NUL.2" };
    // Only the long form makes and removes the files themselves.
    auto onDisk = [&](const char *name) { return L"\\\\?\\" + Widen(top / name); };
    for (const char *name : devices)
        WriteWide(onDisk(name), "words\n");
    WriteBytes(top / "plain.dat", "words\n");
    EXPECT_EQ(Paths({ "plain.dat" }), Relative(Build(top.Path(), 9, 0, 100), top.Path()));
    for (const char *name : devices)
        DeleteFileW(onDisk(name).c_str());
}

// The user's own files: kinds 8 and 9 pass over version-control folders,
// what the rule files leave out and generated files; the older kinds take
// every file of their extensions as before.
TEST_F(FolderScan, KindsEightAndNineTakeTheUsersOwnFilesOnly)
{
    MakeFolder(top / ".git");
    WriteBytes(top / ".git\\HEAD", "ref: refs/heads/main\n");
    const char *folders[] = { ".git\\hooks", ".hg", ".svn", ".bzr", "_darcs", "CVS", "sub", "sub\\CVS",
                              "build", "tree", "src" };
    for (const char *folder : folders)
        MakeFolder(top / folder);
    WriteBytes(top / "tree\\.git", "gitdir: ../.git/worktrees/tree\n");   // a linked worktree
    WriteBytes(top / ".gitignore", "*.log\nbuild/\n!keep.log\n");
    const char *files[] = {
        ".git\\COMMIT_EDITMSG", ".git\\hooks\\pre-commit.sample", ".git\\notes.txt", ".hg\\notes.txt",
        ".svn\\notes.txt", ".bzr\\notes.txt", "_darcs\\notes.txt", "CVS\\notes.txt", "sub\\CVS\\notes.txt",
        "build\\out.c", "build\\notes.txt", "a.log", "keep.log", "main.c", "notes.txt", "tree\\main.c",
        "src\\package-lock.json", "src\\Cargo.lock", "src\\go.sum", "src\\app.min.js", "src\\style.MIN.CSS",
        "src\\app.js.map", "src\\YARN.LOCK", "src\\package.json", "src\\minify.js", "src\\map.txt",
    };
    for (const char *name : files)
        WriteBytes(top / name, "text\n");
    const struct {
        int kind;
        Paths names;
    } rows[] = {
        /* 0 */ { 8, { "main.c", "src\\minify.js", "src\\package.json", "tree\\main.c" } },
        /* 1 */ { 9, { ".gitignore", "keep.log", "main.c", "notes.txt", "src\\map.txt", "src\\minify.js",
                       "src\\package.json", "tree\\main.c" } },
        /* 2 */ { 0, { ".bzr\\notes.txt", ".git\\notes.txt", ".hg\\notes.txt", ".svn\\notes.txt", "CVS\\notes.txt",
                       "_darcs\\notes.txt", "build\\notes.txt", "notes.txt", "src\\map.txt", "sub\\CVS\\notes.txt" } },
        /* 3 */ { 2, { "build\\out.c", "main.c", "tree\\main.c" } },
    };
    for (size_t row = 0; row < sizeof rows / sizeof rows[0]; ++row) {
        Paths found = Relative(Build(top.Path(), rows[row].kind, 1, 1000), top.Path());
        EXPECT_EQ(rows[row].names, Sorted(found)) << "row " << row;
    }
}

// Random order: under a cap far below the tree's size every file of two
// halves is drawn now and then, both halves share a library, and each
// library holds the cap, no more, of distinct files.
TEST_F(FolderScan, RandomOrderDrawsFromTheWholeTree)
{
    enum { HALF = 40, CAP = 8, SEEDS = 200 };
    for (const char *half : { "a", "b" }) {
        MakeFolder(top / half);
        for (int i = 0; i < HALF; ++i)
            WriteBytes(top / (std::string(half) + "\\" + half + std::to_string(i) + ".txt"), "text\n");
    }
    SaverState *state = GetSaverState();
    for (int kind : { 0, 9 }) {
        lstrcpynW(state->textFolder, Widen(top.Path()).c_str(), FOLDER_TEXT_SIZE);
        state->fileKind = kind;
        state->searchSubfolders = 1;
        state->maxSearchFiles = CAP;
        state->displayOrder = 1;
        std::map<std::string, int> draws;
        int mixed = 0;
        for (unsigned seed = 1; seed <= SEEDS; ++seed) {
            BuildLibraryFrom(state, seed);
            const Paths drawn = Relative(TakeLibrary(), top.Path());
            ASSERT_EQ((size_t)CAP, std::set<std::string>(drawn.begin(), drawn.end()).size()) << seed;
            int fromA = 0;
            for (const std::string &path : drawn) {
                ++draws[path];
                fromA += path[0] == 'a';
            }
            mixed += fromA > 0 && fromA < CAP;
        }
        EXPECT_EQ((size_t)(2 * HALF), draws.size()) << "kind " << kind << ": every file is drawn now and then";
        EXPECT_GT(mixed, SEEDS / 2) << "kind " << kind;
        int fromA = 0;
        for (const auto &file : draws)
            fromA += file.first[0] == 'a' ? file.second : 0;
        EXPECT_NEAR(SEEDS * CAP / 2, fromA, SEEDS * CAP / 10) << "kind " << kind;

        // By name the walk's first files fill the cap: one half alone.
        Paths first = Build(top.Path(), kind, 1, CAP);
        ASSERT_EQ((size_t)CAP, first.size());
        const std::string half = Relative(first, top.Path())[0].substr(0, 1);
        for (const std::string &path : Relative(first, top.Path()))
            EXPECT_EQ(half, path.substr(0, 1)) << path;
    }
    state->displayOrder = 0;
}

// Names of any script are walked, ordered and read: those code page 932
// cannot spell sort after the others.
TEST_F(FolderScan, NamesOfAnyScriptAreFoundOrderedAndRead)
{
    const std::wstring folder = Widen(top.Path()) + L"\\\u65e5\u672c";   // 日本
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), NULL));
    const std::wstring names[] = {
        L"\ud55c\uad6d\uc5b4.txt",   // 한국어
        L"z.txt", L"caf\u00e9.txt", L"\u30bd\u30fc\u30b9.txt", L"a.txt", L"cafe.txt",
    };
    for (const std::wstring &name : names)
        WriteWide(folder + L"\\" + name, Narrow(name) == "a.txt" ? "first\n" : u8"行\n");
    SaverState *state = GetSaverState();
    FreeStringArray(state->fileList, state->fileCount);
    lstrcpynW(state->textFolder, folder.c_str(), FOLDER_TEXT_SIZE);
    state->fileKind = 0;
    state->searchSubfolders = 0;
    state->maxSearchFiles = 100;
    BuildLibrary(GetSaverState());
    SortLibrary(GetSaverState());
    std::vector<std::wstring> found(state->fileList, state->fileList + state->fileCount);
    const std::vector<std::wstring> expected = {
        L"a.txt", L"cafe.txt", L"caf\u00e9.txt", L"z.txt", L"\u30bd\u30fc\u30b9.txt", L"\ud55c\uad6d\uc5b4.txt",
    };
    ASSERT_EQ(expected.size(), found.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(folder + L"\\" + expected[i], found[i]) << i;
        TextDecoder decoder;
        FILE *file = OpenTextFile(found[i].c_str(), &decoder, GetACP());
        ASSERT_TRUE(file != NULL) << i;
        char line[LINE_BUFFER_SIZE];
        EXPECT_EQ(1, ReadTextLine(file, &decoder, line, sizeof line, 4)) << i;
        EXPECT_STREQ(i == 0 ? "first" : u8"行", line) << i;
        fclose(file);
    }
    TakeLibrary();
}

// A scan started and cancelled, or finished, gives back every handle it took.
TEST_F(FolderScan, ScansLeaveNoHandleBehind)
{
    for (int i = 0; i < 50; ++i)
        Touch(top / ("f" + std::to_string(i) + ".txt"));
    SaverState *state = GetSaverState();
    lstrcpynW(state->textFolder, Widen(top.Path()).c_str(), FOLDER_TEXT_SIZE);
    state->fileKind = 0;
    state->searchSubfolders = 1;
    state->maxSearchFiles = 1000;
    const int ROUNDS = 40;
    for (int finish = 0; finish < 2; ++finish) {
        DWORD before = 0;
        for (int round = 0; round <= ROUNDS; ++round) {
            if (round == 1)   // after a first round has made what stays
                before = ProcessHandleCount();
            LibraryScan *scan = StartLibraryScan(GetSaverState());
            ASSERT_TRUE(scan != NULL);
            if (finish) {
                FinishLibraryScan(GetSaverState(), scan);
                TakeLibrary();
            } else {
                CancelLibraryScan(scan);
            }
            if (round == ROUNDS) {
                DWORD after = ProcessHandleCount();
                ASSERT_GT(before, 0u) << "the handle list cannot be read";
                EXPECT_LT(after, before + ROUNDS / 2) << (finish ? "finished" : "cancelled") << " scans";
            }
        }
    }
}
