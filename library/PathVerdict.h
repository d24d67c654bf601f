// Why the library takes a path or leaves it out: the walk's judgements made
// again for one path, from the top folder down to it.
#ifndef TAVRELLE_PATH_VERDICT_H
#define TAVRELLE_PATH_VERDICT_H

#include "saver/SaverState.h"

enum PathReason {
    PATH_SHOWN,             // place of count in the order shown
    PATH_NO_FOLDER,         // no text folder is set
    PATH_NO_KIND,           // the kind takes nothing
    PATH_MISSING,           // nothing of that name
    PATH_NOT_A_FILE,        // a folder
    PATH_OUTSIDE,           // not below the text folder
    PATH_IN_SUBFOLDER,      // in a subfolder, and subfolders are not walked
    PATH_VERSION_CONTROL,   // in (or is) a version-control folder: where
    PATH_IGNORED,           // an ignore rule left where out (the path or a folder above it)
    PATH_GENERATED,         // a lock file, a minified bundle or a map
    PATH_OTHER_KIND,        // the kind does not take its name
    PATH_NOT_TEXT,          // its start does not read as text
    PATH_PAST_CAP,          // the kind takes it, but the cap is full without it
    PATH_NOT_REACHED        // taken by everything above, but not reached by the walk
};

enum { VERDICT_TEXT_SIZE = 2 * MAX_PATH };

struct PathVerdict {
    PathReason reason;
    int place;                       // PATH_SHOWN: from 1
    int count;                       // PATH_SHOWN, PATH_PAST_CAP: files in the library
    bool tracked;                    // the repository tracks it where the rule below would leave it out
    WCHAR path[VERDICT_TEXT_SIZE];   // the path asked about, made full
    WCHAR where[VERDICT_TEXT_SIZE];  // the folder or file a rule or a version-control folder concerns
    // The rule that left the path out (PATH_IGNORED) or, when line is above
    // 0 for any other reason, the negation that took the path itself back in.
    WCHAR source[VERDICT_TEXT_SIZE]; // the rule file
    int line;                        // of the rule, from 1
    char pattern[VERDICT_TEXT_SIZE]; // the rule as written (UTF-8)
};

// Judges path (full or relative to the current folder) by the settings in
// state, which must be the saver's record: the library is built and ordered
// in it as the saver does, replacing the one it held.
void JudgeLibraryPath(SaverState *state, const WCHAR *path, PathVerdict *verdict);

#endif
