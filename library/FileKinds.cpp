#include "library/FileKinds.h"

#include "library/LibraryOrder.h"

#include <windows.h>

namespace {

enum { GROUP_COUNT = 7, MAX_GROUP_SIZE = 6 };

// The group of each kind 0 to 6, in listing order. "h" belongs to both C and
// Java; ALL_KINDS takes it once.
const char *const kindGroups[GROUP_COUNT][MAX_GROUP_SIZE + 1] = {
    { "txt", 0 },
    { "htm", "html", "css", "jsp", "js", "asp", 0 },
    { "c", "cpp", "h", 0 },
    { "java", "h", 0 },
    { "bas", "frm", 0 },
    { "pas", 0 },
    { "asm", "inc", 0 },
};

bool AlreadyListed(const char *const *extensions, int count, const char *extension)
{
    for (int i = 0; i < count; ++i) {
        if (CompareNoCase(extensions[i], extension) == 0)
            return true;
    }
    return false;
}

} // namespace

int KindExtensions(int fileKind, const char *extensions[MAX_KIND_EXTENSIONS])
{
    int count = 0;
    if (fileKind < 0 || fileKind > ALL_KINDS)
        return 0;
    for (int group = 0; group < GROUP_COUNT; ++group) {
        if (fileKind != group && fileKind != ALL_KINDS)
            continue;
        for (const char *const *e = kindGroups[group]; *e; ++e) {
            if (count < MAX_KIND_EXTENSIONS && !AlreadyListed(extensions, count, *e))
                extensions[count++] = *e;
        }
    }
    return count;
}

const char *SplitExtension(const char *path)
{
    const char *dot = 0;
    const char *p = path;
    while (*p) {
        if (IsDBCSLeadByte((BYTE)*p)) {
            // A lead byte right before the terminator stands alone.
            p += p[1] ? 2 : 1;
            continue;
        }
        if (*p == '\\' || *p == '/')
            dot = 0;
        else if (*p == '.')
            dot = p;
        ++p;
    }
    return dot;
}
