// Time of BuildLibrary, and of the same build on the saver window's worker
// thread, against a bare recursive listing of the same tree, measured in one
// run: kinds 0, 7, 8 and 9 over a tree of mixed files; kinds 8 and 9 over a
// tree of source files, which kind 9 takes by their names; and kind 9 over
// the same files without their extensions, where it reads the start of each.
#include "library/FolderScan.h"
#include "library/LibraryOrder.h"
#include "saver/SaverWindow.h"
#include "bench/BenchSupport.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum { FOLDERS = 1500, SOURCE_FOLDERS = 300, FILES_PER_FOLDER = 20, FANOUT = 8, ROUNDS = 7 };

// About 2 in 100 files are .txt and 6 in 100 are of some kind; the rest is
// what a source tree holds besides.
const char *const extensionsByFile[50] = {
    "txt", "txt", "c", "h", "java", "html", "pas", "inc",
    "o", "obj", "dat", "bin", "log", "xml", "png", "md", "json", "cfg", "ini", "bak",
    "o", "obj", "dat", "bin", "log", "xml", "png", "md", "json", "cfg", "ini", "bak",
    "o", "obj", "dat", "bin", "log", "xml", "png", "md", "json", "cfg", "ini", "bak",
    "tmp", "lst", "map", "pdb", "exe", "dll",
};

// What a source tree holds: code of a few kilobytes a file.
const char *const sourceExtensions[10] = { "c", "h", "cpp", "py", "rs", "go", "ts", "js", "java", "cs" };

std::string SourceText(int serial)
{
    std::string text = "// file " + std::to_string(serial) + "\n";
    while (text.size() < 1000 + (size_t)(serial % 7) * 500)
        text += "int value_" + std::to_string(text.size()) + " = compute(alpha, beta, gamma);\n";
    return text;
}

// top and count - 1 folders below it, FANOUT to a folder, named by format
// and their number; top first.
std::vector<std::string> MakeFolders(const std::string &top, int count, const char *format)
{
    std::vector<std::string> folders(count);
    folders[0] = top;
    CreateDirectoryA(top.c_str(), NULL);
    for (int i = 1; i < count; ++i) {
        char name[32];
        snprintf(name, sizeof name, format, i);
        folders[i] = folders[(i - 1) / FANOUT] + "\\" + name;
        CreateDirectoryA(folders[i].c_str(), NULL);
    }
    return folders;
}

// named: each file with its extension; otherwise none tells what it holds.
void MakeSourceTree(const std::string &top, bool named)
{
    const std::vector<std::string> folders = MakeFolders(top, SOURCE_FOLDERS, "module%03d");
    int serial = 0;
    for (int i = 0; i < SOURCE_FOLDERS; ++i) {
        for (int f = 0; f < FILES_PER_FOLDER; ++f, ++serial) {
            char name[64];
            snprintf(name, sizeof name, "\\unit%05d%s%s", serial, named ? "." : "",
                     named ? sourceExtensions[serial % 10] : "");
            WriteBytes(folders[i] + name, SourceText(serial));
        }
    }
}

void MakeTree(const std::string &top)
{
    const std::vector<std::string> folders = MakeFolders(top, FOLDERS, "folder%04d");
    int serial = 0;
    for (int i = 0; i < FOLDERS; ++i) {
        for (int f = 0; f < FILES_PER_FOLDER; ++f, ++serial) {
            char name[64];
            snprintf(name, sizeof name, "\\file%05d.%s", serial, extensionsByFile[(serial * 7) % 50]);
            HANDLE file = CreateFileA((folders[i] + name).c_str(), GENERIC_WRITE, 0, NULL,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
            CloseHandle(file);
        }
    }
}

// Listed by wide names, as the library lists them.
int BareWalk(const WCHAR *folder)
{
    WCHAR pattern[MAX_PATH];
    swprintf(pattern, MAX_PATH, L"%ls\\*.*", folder);
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(pattern, &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return 0;
    int files = 0;
    do {
        if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L".."))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            WCHAR path[MAX_PATH];
            swprintf(path, MAX_PATH, L"%ls\\%ls", folder, entry.cFileName);
            files += BareWalk(path);
        } else {
            ++files;
        }
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return files;
}

double TimeBareWalk(const std::string &top, int *files)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    *files = BareWalk(Widen(top).c_str());
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

// threaded: from the start of the worker to the library in the record.
double TimeBuild(int kind, bool threaded, int *found)
{
    SaverState *state = GetSaverState();
    state->fileKind = kind;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    if (threaded) {
        LibraryScan *scan = StartLibraryScan(GetSaverState());
        if (scan)
            FinishLibraryScan(GetSaverState(), scan);
    } else {
        BuildLibrary(GetSaverState());
    }
    QueryPerformanceCounter(&end);
    *found = state->fileCount;
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = NULL;
    state->fileCount = 0;
    return Seconds(start, end);
}

} // namespace

void UseFolder(const std::string &top)
{
    lstrcpynW(GetSaverState()->textFolder, Widen(top).c_str(), FOLDER_TEXT_SIZE);
}

int main()
{
    TempFolder top;
    MakeTree(top.Path());
    const std::string sourceTop = top / "source";   // listed by the first tree too
    const std::string unnamedTop = top / "unnamed";

    SaverState *state = GetSaverState();
    state->searchSubfolders = 1;
    state->maxSearchFiles = 1000000;   // no cap: the whole tree is walked

    const int kinds[] = { 0, 7, 8, 9 };
    const int KIND_ROWS = sizeof kinds / sizeof kinds[0];
    int files = 0, sourceFiles = 0;
    int found[KIND_ROWS] = { 0 }, threaded[KIND_ROWS] = { 0 }, sourceFound[2] = { 0 };
    int unnamedFiles = 0, unnamedFound = 0;
    std::vector<double> bare, sourceBare, build[KIND_ROWS], thread[KIND_ROWS], sourceBuild[2];
    std::vector<double> unnamedBare, unnamedBuild;
    UseFolder(top.Path());
    TimeBareWalk(top.Path(), &files);   // the first listing fills the caches
    for (int round = 0; round < ROUNDS; ++round) {
        bare.push_back(TimeBareWalk(top.Path(), &files));
        for (int k = 0; k < KIND_ROWS; ++k) {
            build[k].push_back(TimeBuild(kinds[k], false, &found[k]));
            thread[k].push_back(TimeBuild(kinds[k], true, &threaded[k]));
        }
    }
    MakeSourceTree(sourceTop, true);
    MakeSourceTree(unnamedTop, false);
    UseFolder(sourceTop);
    TimeBareWalk(sourceTop, &sourceFiles);
    TimeBuild(9, false, &sourceFound[1]);   // the first reading fills the caches
    for (int round = 0; round < ROUNDS; ++round) {
        sourceBare.push_back(TimeBareWalk(sourceTop, &sourceFiles));
        sourceBuild[0].push_back(TimeBuild(8, false, &sourceFound[0]));
        sourceBuild[1].push_back(TimeBuild(9, false, &sourceFound[1]));
    }
    UseFolder(unnamedTop);
    TimeBareWalk(unnamedTop, &unnamedFiles);
    TimeBuild(9, false, &unnamedFound);
    for (int round = 0; round < ROUNDS; ++round) {
        unnamedBare.push_back(TimeBareWalk(unnamedTop, &unnamedFiles));
        unnamedBuild.push_back(TimeBuild(9, false, &unnamedFound));
    }
    for (int k = 0; k < KIND_ROWS; ++k) {
        if (threaded[k] != found[k])
            fprintf(stderr, "the worker's library of kind %d differs: %d paths\n", kinds[k], threaded[k]);
        printf("ratio LibraryScanKind%d %.3f\n", kinds[k], Median(build[k]) / Median(bare));
    }
    for (int k = 0; k < KIND_ROWS; ++k)
        printf("ratio LibraryScanWorkerKind%d %.3f\n", kinds[k], Median(thread[k]) / Median(bare));
    printf("ratio LibraryScanSourceKind8 %.3f\n", Median(sourceBuild[0]) / Median(sourceBare));
    printf("ratio LibraryScanSourceKind9 %.3f\n", Median(sourceBuild[1]) / Median(sourceBare));
    printf("ratio LibraryScanUnnamedKind9 %.3f\n", Median(unnamedBuild) / Median(unnamedBare));
    fflush(stdout);
    fprintf(stderr, "mixed tree: %d files (kinds 0/7/8/9: %d/%d/%d/%d), bare walk %.1f ms\n", files, found[0],
            found[1], found[2], found[3], Median(bare) * 1000.0);
    fprintf(stderr, "source tree: %d files (kinds 8/9: %d/%d), bare walk %.1f ms\n", sourceFiles, sourceFound[0],
            sourceFound[1], Median(sourceBare) * 1000.0);
    fprintf(stderr, "unnamed tree: %d files (kind 9: %d), bare walk %.1f ms\n", unnamedFiles, unnamedFound,
            Median(unnamedBare) * 1000.0);
    return 0;
}
