/*
 * Reads the paths recorded in a git index into memory and answers whether a file is among them or
 * a folder has some below it. The bytes are checked and unpacked into one text block, then ASCII
 * letters are folded and an array of pointers into that block is sorted. Both questions are binary
 * searches over that array, so they rely on the folding and byte order set up while parsing. A
 * failed parse leaves the result zeroed, and a successful one is owned by the caller until freed.
 */
#include "library/GitIndex.h"
#include "text/FilePath.h"
#include "platform/Allocate.h"

#include <stdlib.h>
#include <string.h>

namespace {

typedef unsigned char Byte;

enum {
    INDEX_LIMIT = 256 * 1024 * 1024,
    FIXED_FIELDS = 40,          // times, device, inode, mode, owner, group, size
    EXTENDED_FLAG = 0x4000,
    NAME_LENGTH_MASK = 0xFFF,
    MODE_TYPE_MASK = 0170000,
    MODE_FOLDER = 0040000       // a sparse index's folder entry
};

unsigned Big32(const Byte *p)
{
    return (unsigned)p[0] << 24 | (unsigned)p[1] << 16 | (unsigned)p[2] << 8 | p[3];
}

unsigned Big16(const Byte *p)
{
    return (unsigned)p[0] << 8 | p[1];
}

// Only ASCII letters change, so UTF-8 bytes above 0x7F pass through and accented letters that
// differ in case stay distinct.
char Fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c + 0x20) : c;
}

// strcmp compares bytes as unsigned, the same order CompareKey uses; if the two differed, the
// binary search would miss paths.
int ComparePaths(const void *a, const void *b)
{
    return strcmp(*(char *const *)a, *(char *const *)b);
}

// key (length bytes, folded here) against a folded path: <0, 0, >0.
// prefix: key is a beginning the path must start with.
int CompareKey(const char *key, size_t length, const char *path, bool prefix)
{
    for (size_t i = 0; i < length; ++i) {
        // A path shorter than the key yields its terminator here, which differs from the key's
        // byte and ends the loop before anything past the path is read.
        unsigned char k = (unsigned char)Fold(key[i]), p = (unsigned char)path[i];
        if (k != p)
            return k < p ? -1 : 1;
    }
    return (prefix || path[length] == 0) ? 0 : -1;
}

// The first path not below key (a key of length bytes), by binary search.
int LowerBound(const TrackedPaths *tracked, const char *key, size_t length)
{
    int low = 0, high = tracked->count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        // Paths that begin with the key compare as 0 and stay in the upper half, so the search
        // ends at the first of them.
        if (CompareKey(key, length, tracked->paths[middle], true) > 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The paths of an index whose object names are hashSize bytes long, into
// text (offsets first); false when the entries do not parse at that size.
bool ParseEntries(const Byte *bytes, size_t count, unsigned version, unsigned entries, size_t hashSize,
                  TrackedPaths *tracked)
{
    size_t used = 0, room = 4096, previous = 0, previousLength = 0;
    char *text = (char *)AllocateOrExit(room);
    // Offsets rather than pointers, because text may move whenever it grows.
    size_t *offsets = (size_t *)AllocateOrExit((size_t)(entries ? entries : 1) * sizeof(size_t));
    int kept = 0;
    size_t at = 12;
    bool sound = true;
    for (unsigned e = 0; e < entries && sound; ++e) {
        size_t flagsAt = at + FIXED_FIELDS + hashSize;
        if (flagsAt + 2 > count) {
            sound = false;
            break;
        }
        unsigned flags = Big16(bytes + flagsAt);
        size_t name = flagsAt + 2 + ((flags & EXTENDED_FLAG) ? 2 : 0);
        if (((flags & EXTENDED_FLAG) && version < 3) || name >= count) {
            sound = false;
            break;
        }
        size_t strip = 0;
        if (version == 4) {
            // The bytes of the previous path to drop, in git's offset varint.
            Byte c = bytes[name++];
            // Each continuation adds one before shifting, so the bytes 0x80 0x00 give ((0 + 1) <<
            // 7) | 0 = 128, not 0.
            strip = c & 0x7F;
            while ((c & 0x80) && name < count && strip < count) {
                c = bytes[name++];
                strip = ((strip + 1) << 7) | (c & 0x7F);
            }
            if (strip > previousLength || name >= count) {
                sound = false;
                break;
            }
        }
        const Byte *end = (const Byte *)memchr(bytes + name, 0, count - name);
        if (!end) {
            sound = false;
            break;
        }
        size_t suffix = (size_t)(end - (bytes + name));
        size_t shared = version == 4 ? previousLength - strip : 0;   // bytes of the previous path that begin this one
        size_t length = shared + suffix;
        // The flags hold the name's length up to 4094; 0xFFF means longer, so nothing can be
        // compared then. A mismatch also exposes a wrong hashSize.
        if (version < 4 && (flags & NAME_LENGTH_MASK) != NAME_LENGTH_MASK && (flags & NAME_LENGTH_MASK) != suffix) {
            sound = false;
            break;
        }
        if (used + length + 1 > room) {
            room = (used + length + 1) * 2;
            text = (char *)ReallocateOrExit(text, room);
        }
        memmove(text + used, text + previous, shared);
        memcpy(text + used + shared, bytes + name, suffix);
        text[used + length] = 0;
        // Kept folded; the unfolded bytes matter only to the next path's
        // prefix, and folding ASCII letters keeps every length.
        bool folder = (Big32(bytes + at + 24) & MODE_TYPE_MASK) == MODE_FOLDER;
        previous = used;
        previousLength = length;
        // A folder entry gets no offset, but its text stays in the block since a version 4
        // successor may borrow its beginning.
        if (!folder)
            offsets[kept++] = used;
        used += length + 1;
        // Before version 4 an entry is padded with 1 to 8 zero bytes to a multiple of 8: a name at
        // offset 62 with 10 bytes ends at 72, and (72 + 8) & ~7 steps 80. Version 4 has a single
        // terminator and no padding.
        at = version == 4 ? (size_t)(end - bytes) + 1 : at + ((name - at + suffix + 8) & ~(size_t)7);
    }
    if (!sound) {
        free(text);
        free(offsets);
        return false;
    }
    for (size_t i = 0; i < used; ++i)
        text[i] = Fold(text[i]);
    tracked->text = text;
    tracked->count = kept;
    tracked->paths = (char **)AllocateOrExit((size_t)(kept ? kept : 1) * sizeof(char *));
    for (int i = 0; i < kept; ++i)
        tracked->paths[i] = text + offsets[i];
    free(offsets);
    qsort(tracked->paths, (size_t)kept, sizeof(char *), ComparePaths);
    return true;
}

} // namespace

bool ParseTrackedPaths(const unsigned char *bytes, size_t count, TrackedPaths *tracked)
{
    memset(tracked, 0, sizeof *tracked);
    if (count < 12 || memcmp(bytes, "DIRC", 4) != 0)
        return false;
    unsigned version = Big32(bytes + 4), entries = Big32(bytes + 8);
    // Every entry takes far more than 8 bytes, so this refuses no well-formed index while keeping
    // a corrupt count from sizing a huge offsets array.
    if (version < 2 || version > 4 || entries > count / 8)
        return false;
    // Object names are SHA-1 (20 bytes) or SHA-256 (32): the size at which
    // every entry parses is the repository's.
    return ParseEntries(bytes, count, version, entries, 20, tracked) ||
           ParseEntries(bytes, count, version, entries, 32, tracked);
}

bool ReadTrackedPaths(const WCHAR *path, TrackedPaths *tracked)
{
    memset(tracked, 0, sizeof *tracked);
    WCHAR platformPath[PLATFORM_PATH_SIZE];
    HANDLE file = CreateFileW(PlatformPath(path, platformPath, PLATFORM_PATH_SIZE), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool read = false;
    // The limit also keeps the size within the DWORD that ReadFile takes.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart <= INDEX_LIMIT) {
        unsigned char *bytes = (unsigned char *)AllocateOrExit((size_t)size.QuadPart + 1);
        DWORD count = 0;
        read = ReadFile(file, bytes, (DWORD)size.QuadPart, &count, NULL) && ParseTrackedPaths(bytes, count, tracked);
        free(bytes);
    }
    CloseHandle(file);
    return read;
}

void FreeTrackedPaths(TrackedPaths *tracked)
{
    free(tracked->text);
    free(tracked->paths);
    memset(tracked, 0, sizeof *tracked);
}

bool IsTrackedPath(const TrackedPaths *tracked, const char *path, size_t length)
{
    // An exact match sorts ahead of longer paths with the same beginning, so if it exists it is
    // the one found here.
    int at = LowerBound(tracked, path, length);
    return at < tracked->count && CompareKey(path, length, tracked->paths[at], false) == 0;
}

bool HoldsTrackedPaths(const TrackedPaths *tracked, const char *folder, size_t length)
{
    int at = LowerBound(tracked, folder, length);
    // Siblings can sort before the folder's own files: for "src", "src-old/a" and "src.txt"
    // precede "src/a" because '-' and '.' are below '/'. They are stepped over, while "src0" ends
    // the search.
    for (; at < tracked->count && CompareKey(folder, length, tracked->paths[at], true) == 0; ++at) {
        if (tracked->paths[at][length] == '/')
            return true;
        if (tracked->paths[at][length] > '/')
            break;
    }
    return false;
}
