/*
 * Lists a folder tree without recursion to count its files and time the walk, then uses that time
 * to pick a folder whose walk should last long enough for a test.
 */
#include "support/BigTree.h"

#include <string.h>
#include <vector>

DWORD ListingTime(const std::string &folder, int *files)
{
    *files = 0;
    DWORD start = GetTickCount();
    std::vector<std::string> pending(1, folder);
    while (!pending.empty()) {
        std::string top = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAA entry;
        HANDLE listing = FindFirstFileA((top + "\\*.*").c_str(), &entry);
        if (listing == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (!strcmp(entry.cFileName, ".") || !strcmp(entry.cFileName, ".."))
                continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                pending.push_back(top + "\\" + entry.cFileName);
            else
                ++*files;
        } while (FindNextFileA(listing, &entry));
        FindClose(listing);
    }
    return GetTickCount() - start;
}

std::string FolderWalkedInAtLeast(const std::string &root, DWORD atLeast, DWORD *walk)
{
    const std::string tree = root + "\\tree";
    int files = 0;
    ListingTime(tree, &files);
    // This also catches a missing root: its listing fails, the count stays 0, and an empty string
    // goes back with *walk untouched.
    if (files != BIG_TREE_FILES)
        return std::string();
    DWORD once = ListingTime(tree, &files);
    // A listing shorter than one tick reads as 0, and 0 times any factor would never reach
    // atLeast.
    if (once < 1)
        once = 1;
    DWORD times = 1;
    // With once = 30 and atLeast = 100 the products run 30, 60, 120, so times is 4 and *walk is
    // 120. At 64 the doubling stops even if the product is still short.
    while (times < 64 && once * times < atLeast)
        times *= 2;
    *walk = once * times;
    return times == 1 ? tree : root + "\\times-" + std::to_string(times);
}
