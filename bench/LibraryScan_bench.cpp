// Time of BuildLibrary, and of the same build on the saver window's worker
// thread, for kinds 0 and 7 against a bare recursive listing of the same
// tree, measured in one run.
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

enum { FOLDERS = 1500, FILES_PER_FOLDER = 20, FANOUT = 8, ROUNDS = 7 };

// About 2 in 100 files are .txt and 6 in 100 are of some kind; the rest is
// what a source tree holds besides.
const char *const extensionsByFile[50] = {
    "txt", "txt", "c", "h", "java", "html", "pas", "inc",
    "o", "obj", "dat", "bin", "log", "xml", "png", "md", "json", "cfg", "ini", "bak",
    "o", "obj", "dat", "bin", "log", "xml", "png", "md", "json", "cfg", "ini", "bak",
    "o", "obj", "dat", "bin", "log", "xml", "png", "md", "json", "cfg", "ini", "bak",
    "tmp", "lst", "map", "pdb", "exe", "dll",
};

void MakeTree(const std::string &top)
{
    std::vector<std::string> folders(FOLDERS);
    folders[0] = top;
    for (int i = 1; i < FOLDERS; ++i) {
        char name[32];
        snprintf(name, sizeof name, "\\folder%04d", i);
        folders[i] = folders[(i - 1) / FANOUT] + name;
        CreateDirectoryA(folders[i].c_str(), NULL);
    }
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

int BareWalk(const char *folder)
{
    char pattern[MAX_PATH];
    snprintf(pattern, sizeof pattern, "%s\\*.*", folder);
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA(pattern, &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return 0;
    int files = 0;
    do {
        if (!strcmp(entry.cFileName, ".") || !strcmp(entry.cFileName, ".."))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            char path[MAX_PATH];
            snprintf(path, sizeof path, "%s\\%s", folder, entry.cFileName);
            files += BareWalk(path);
        } else {
            ++files;
        }
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
    return files;
}

double TimeBareWalk(const std::string &top, int *files)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    *files = BareWalk(top.c_str());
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
        LibraryScan *scan = StartLibraryScan();
        if (scan)
            FinishLibraryScan(scan);
    } else {
        BuildLibrary();
    }
    QueryPerformanceCounter(&end);
    *found = state->fileCount;
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = NULL;
    state->fileCount = 0;
    return Seconds(start, end);
}

} // namespace

int main()
{
    TempFolder top;
    MakeTree(top.Path());

    SaverState *state = GetSaverState();
    lstrcpynW(state->textFolder, Widen(top.Path()).c_str(), FOLDER_TEXT_SIZE);
    state->searchSubfolders = 1;
    state->maxSearchFiles = 1000000;   // no cap: the whole tree is walked

    int files = 0, kind0 = 0, kind7 = 0, threaded0 = 0, threaded7 = 0;
    std::vector<double> bare, build0, build7, thread0, thread7;
    TimeBareWalk(top.Path(), &files);   // the first listing fills the caches
    for (int round = 0; round < ROUNDS; ++round) {
        bare.push_back(TimeBareWalk(top.Path(), &files));
        build0.push_back(TimeBuild(0, false, &kind0));
        build7.push_back(TimeBuild(7, false, &kind7));
        thread0.push_back(TimeBuild(0, true, &threaded0));
        thread7.push_back(TimeBuild(7, true, &threaded7));
    }
    if (threaded0 != kind0 || threaded7 != kind7)
        fprintf(stderr, "the worker's library differs: %d and %d paths\n", threaded0, threaded7);
    printf("ratio LibraryScanKind0 %.3f\n", Median(build0) / Median(bare));
    printf("ratio LibraryScanKind7 %.3f\n", Median(build7) / Median(bare));
    printf("ratio LibraryScanWorkerKind0 %.3f\n", Median(thread0) / Median(bare));
    printf("ratio LibraryScanWorkerKind7 %.3f\n", Median(thread7) / Median(bare));
    fflush(stdout);
    fprintf(stderr, "%d files, %d of kind 0, %d of kind 7; bare walk %.1f ms\n", files, kind0,
            kind7, Median(bare) * 1000.0);
    return 0;
}
