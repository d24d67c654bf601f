// File kinds: which extensions a fileKind stands for, and where a path's
// extension begins.
#ifndef TAVRELLE_FILE_KINDS_H
#define TAVRELLE_FILE_KINDS_H

enum {
    ALL_KINDS = 7,             // the union of the groups of kinds 0 to 6
    MAX_KIND_EXTENSIONS = 16   // distinct extensions of ALL_KINDS
};

// Fills extensions with the kind's extensions (no dot, lower case), each once,
// in the order their files are listed; returns how many. A kind outside 0 to
// ALL_KINDS has none.
int KindExtensions(int fileKind, const char *extensions[MAX_KIND_EXTENSIONS]);

// The dot that begins the extension of path: the last "." after the last "\"
// or "/", stepping over double-byte characters of the ANSI code page. NULL when
// there is none.
const char *SplitExtension(const char *path);

#endif
