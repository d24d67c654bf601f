// File kinds: which files a fileKind takes, by name, and where a name's
// extension begins.
#ifndef TAVRELLE_FILE_KINDS_H
#define TAVRELLE_FILE_KINDS_H

#include <windows.h>

enum {
    ALL_KINDS = 7,             // the union of the groups of kinds 0 to 6
    SOURCE_KIND = 8,           // today's source code: one broad group of extensions and names
    TEXT_KIND = 9,             // every text file: by a text kind's name, or by what its start holds
    LAST_KIND = TEXT_KIND,
    MAX_KIND_EXTENSIONS = 16   // distinct extensions of ALL_KINDS
};

// Fills extensions with the extensions of a kind 0 to ALL_KINDS (no dot,
// lower case), each once, in the order their files are listed; returns how
// many. Any other kind has none here.
int KindExtensions(int fileKind, const char *extensions[MAX_KIND_EXTENSIONS]);

// What a kind takes, made once for a walk. Its files are kept in listCount
// lists, one after another: under kinds 0 to ALL_KINDS list i holds the
// files of extensions[i]; kinds SOURCE_KIND and TEXT_KIND keep one list in
// walk order. A kind outside 0 to LAST_KIND has no list and takes nothing.
struct KindFilter {
    int kind;
    int listCount;
    const char *extensions[MAX_KIND_EXTENSIONS];
};

void MakeKindFilter(int fileKind, KindFilter *filter);

// The list a file named name (no folder) goes to, or -1 when the kind does
// not take it. Under TEXT_KIND every name has list 0: a name that is no
// IsTextName leaves the choice to the file's content.
int KindListOf(const KindFilter *filter, const WCHAR *name);

// Whether name alone shows a file to be text: one that a kind 0 to
// SOURCE_KIND takes. TEXT_KIND takes such a file without reading it, as
// those kinds do: opening a file costs several times its entry in the walk.
bool IsTextName(const WCHAR *name);

// The extensions (lower case, no dot) and the whole names (lower case) that
// SOURCE_KIND takes, for what goes by the same names; how many.
int SourceKindExtensions(const char *const **extensions);
int SourceKindNames(const char *const **names);

// Whether name (no folder) is a file a program writes and nobody reads:
// a package manager's lock file or a minified bundle or its map. Kinds
// SOURCE_KIND and TEXT_KIND pass over them.
bool IsGeneratedName(const WCHAR *name);

// The dot that begins the extension of path: the last "." after the last "\"
// or "/". NULL when there is none.
const WCHAR *SplitExtension(const WCHAR *path);

#endif
