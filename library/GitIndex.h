// The paths a repository tracks, from its index file: git lists a tracked
// file even where its ignore rules would leave it out.
#ifndef TAVRELLE_GIT_INDEX_H
#define TAVRELLE_GIT_INDEX_H

#include <windows.h>
#include <stddef.h>

// The index's paths (UTF-8, "/" between names, relative to the repository's
// root) with their ASCII letters folded, as core.ignorecase compares them,
// in rising byte order.
struct TrackedPaths {
    char *text;      // the paths, each terminated
    char **paths;
    int count;
};

// Reads the index of versions 2 to 4 at path; false, with tracked empty,
// when there is none or it is not one this reads (a split index, say).
bool ReadTrackedPaths(const WCHAR *path, TrackedPaths *tracked);
// ParseTrackedPaths of bytes already read.
bool ParseTrackedPaths(const unsigned char *bytes, size_t count, TrackedPaths *tracked);
void FreeTrackedPaths(TrackedPaths *tracked);

// Whether the index holds path (length bytes) itself, and whether it holds
// some path inside the folder path.
bool IsTrackedPath(const TrackedPaths *tracked, const char *path, size_t length);
bool HoldsTrackedPaths(const TrackedPaths *tracked, const char *folder, size_t length);

#endif
