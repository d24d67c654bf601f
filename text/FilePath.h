// The paths of the files the program reads: how long, and the form in which
// the platform's file functions take them. A folder setting holds up to 260
// characters, so the files below it have longer paths than the platform's
// own MAX_PATH; those are handed over in their long form ("\\?\C:\...",
// "\\?\UNC\..."), which the file functions take at any length.
#ifndef TAVRELLE_FILE_PATH_H
#define TAVRELLE_FILE_PATH_H

#include <windows.h>
#include <stddef.h>

enum {
    // Characters of the longest path the library takes and the reader
    // opens: a folder setting of 260 characters and as many again below it.
    // The walk skips longer ones.
    FILE_PATH_LIMIT = 2 * MAX_PATH - 1,
    // A buffer for PlatformPath: a long path with its prefix, "\*.*" and the
    // terminator.
    PLATFORM_PATH_SIZE = FILE_PATH_LIMIT + 16
};

// path itself when it is shorter than MAX_PATH (or already in a long form,
// or relative); otherwise its full long form, written into scratch of
// capacity characters ("C:\a\..\b" is made "\\?\C:\b": the long form takes
// no "..", ".", or "/"). path itself when the long form does not fit.
const WCHAR *PlatformPath(const WCHAR *path, WCHAR *scratch, size_t capacity);

#endif
