#include "library/FolderScan.h"

#include "library/FileKinds.h"
#include "library/LibraryOrder.h"
#include "library/TextLibrary.h"
#include "saver/SaverWindow.h"

#include <process.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum {
    LIBRARY_STEP = 1024,   // fileList's capacity is the next multiple above fileCount
    FOLDER_LIMIT = 255,    // the folder, "\*.*" and the terminator fill MAX_PATH
    PATH_LIMIT = MAX_PATH - 1,
    // Each level below the top adds a backslash and at least one byte.
    MAX_DEPTH = FOLDER_LIMIT / 2 + 2
};

// A folder on the walk path; its identity is taken only when a link below it
// needs comparing: opening every folder would more than double the walk's time.
struct PathFolder {
    size_t length;   // of path while this folder is walked
    int identity;    // IDENTITY_*
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
};

enum { IDENTITY_UNTAKEN, IDENTITY_KNOWN, IDENTITY_UNAVAILABLE };

// The matches of one extension, in walk order.
struct Bucket {
    char **paths;
    int count;
    int capacity;
};

// Everything a walk reads and makes is its own, so that it can run on a
// worker thread while the window's thread goes on; only stop is shared.
struct FolderWalk {
    // Pointers only: the kinds' static strings, or ScanFolder's caller's while it runs.
    const char *extensions[MAX_KIND_EXTENSIONS];
    int extensionCount;
    int descend;
    int room;    // paths the scan may add before the library reaches the cap
    int held;    // paths in all buckets, never above room
    size_t topLength;
    volatile LONG stop;   // set by the window's thread to end the walk early
    Bucket buckets[MAX_KIND_EXTENSIONS];
    PathFolder onPath[MAX_DEPTH];   // the folders being walked, top first
    char path[MAX_PATH];            // the folder being walked, no trailing backslash
};

// Once the first extension alone fills the room, no later entry can change
// which paths are kept or their order. A stopped walk is abandoned, not used.
bool WalkComplete(FolderWalk *walk)
{
    return walk->buckets[0].count >= walk->room ||
           InterlockedCompareExchange(&walk->stop, 0, 0) != 0;
}

bool EndsWithBackslash(const char *text, size_t length)
{
    size_t last = 0;
    for (size_t i = 0; i < length; ) {
        last = i;
        i += (IsDBCSLeadByte((BYTE)text[i]) && i + 1 < length) ? 2 : 1;
    }
    return length > 0 && last == length - 1 && text[last] == '\\';
}

// Opens the folder with a trailing backslash, since "C:" alone would name the
// drive's current folder rather than its root.
void TakeIdentity(FolderWalk *walk, int depth)
{
    PathFolder *folder = &walk->onPath[depth];
    if (folder->identity != IDENTITY_UNTAKEN)
        return;
    char *end = walk->path + folder->length;
    char saved[2] = { end[0], end[1] };
    end[0] = '\\';
    end[1] = 0;
    HANDLE handle = CreateFileA(walk->path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    end[0] = saved[0];
    end[1] = saved[1];
    folder->identity = IDENTITY_UNAVAILABLE;
    if (handle == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information)) {
        folder->identity = IDENTITY_KNOWN;
        folder->volume = information.dwVolumeSerialNumber;
        folder->indexHigh = information.nFileIndexHigh;
        folder->indexLow = information.nFileIndexLow;
    }
    CloseHandle(handle);
}

// Whether the folder at depth is one of the folders above it on the walk path
// (same volume and file id): a link back to an ancestor, or a plain folder
// reached again through one.
bool RevisitsAncestor(FolderWalk *walk, int depth)
{
    TakeIdentity(walk, depth);
    const PathFolder &folder = walk->onPath[depth];
    if (folder.identity != IDENTITY_KNOWN)
        return false;
    for (int i = 0; i < depth; ++i) {
        TakeIdentity(walk, i);
        const PathFolder &above = walk->onPath[i];
        if (above.identity == IDENTITY_KNOWN && above.volume == folder.volume &&
            above.indexHigh == folder.indexHigh && above.indexLow == folder.indexLow)
            return true;
    }
    return false;
}

int ExtensionIndex(const FolderWalk *walk, const char *extension)
{
    for (int i = 0; i < walk->extensionCount; ++i) {
        if (CompareNoCase(extension, walk->extensions[i]) == 0)
            return i;
    }
    return -1;
}

int PathsThrough(const FolderWalk *walk, int bucket)
{
    int count = 0;
    for (int i = 0; i <= bucket; ++i)
        count += walk->buckets[i].count;
    return count;
}

void Push(Bucket *bucket, char *path)
{
    if (bucket->count == bucket->capacity) {
        int capacity = bucket->capacity ? bucket->capacity * 2 : 64;
        bucket->paths = (char **)realloc(bucket->paths, (size_t)capacity * sizeof(char *));
        bucket->capacity = capacity;
    }
    bucket->paths[bucket->count++] = path;
}

// The path listed last, which the cap would cut first.
void DropLast(FolderWalk *walk)
{
    for (int i = walk->extensionCount - 1; i >= 0; --i) {
        Bucket *bucket = &walk->buckets[i];
        if (bucket->count > 0) {
            free(bucket->paths[--bucket->count]);
            --walk->held;
            return;
        }
    }
}

void AddFile(FolderWalk *walk, size_t length, const char *name, size_t nameLength)
{
    const char *dot = SplitExtension(name);
    if (!dot)
        return;
    int bucket = ExtensionIndex(walk, dot + 1);
    if (bucket < 0 || PathsThrough(walk, bucket) >= walk->room)
        return;
    char *path = (char *)malloc(length + 1 + nameLength + 1);
    memcpy(path, walk->path, length);
    path[length] = '\\';
    memcpy(path + length + 1, name, nameLength + 1);
    Push(&walk->buckets[bucket], path);
    if (++walk->held > walk->room)
        DropLast(walk);
}

void WalkFolder(FolderWalk *walk, size_t length, int depth, bool belowLink);

void HandleEntry(FolderWalk *walk, size_t length, int depth, bool belowLink,
                 const WIN32_FIND_DATAA &entry)
{
    const char *name = entry.cFileName;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
        return;
    const char *end = (const char *)memchr(name, 0, sizeof entry.cFileName);
    if (!end)
        return;
    size_t nameLength = (size_t)(end - name);
    if (length + 1 + nameLength > PATH_LIMIT)
        return;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        AddFile(walk, length, name, nameLength);
        return;
    }
    if (walk->descend != 1)
        return;
    walk->path[length] = '\\';
    memcpy(walk->path + length + 1, name, nameLength + 1);
    bool link = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    WalkFolder(walk, length + 1 + nameLength, depth + 1, belowLink || link);
    walk->path[length] = 0;
}

// Without a link on the walk path the walk only descends the real tree, where
// no folder is its own ancestor; below a link every folder is checked.
void WalkFolder(FolderWalk *walk, size_t length, int depth, bool belowLink)
{
    if (length > FOLDER_LIMIT || depth >= MAX_DEPTH || WalkComplete(walk))
        return;
    PathFolder *folder = &walk->onPath[depth];
    folder->length = length;
    folder->identity = IDENTITY_UNTAKEN;
    if (belowLink && RevisitsAncestor(walk, depth))
        return;

    WIN32_FIND_DATAA entry;
    memcpy(walk->path + length, "\\*.*", 5);
    HANDLE listing = FindFirstFileA(walk->path, &entry);
    walk->path[length] = 0;
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        if (WalkComplete(walk))
            break;
        HandleEntry(walk, length, depth, belowLink, entry);
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
}

void AppendToLibrary(SaverState *state, FolderWalk *walk)
{
    int count = state->fileCount;
    int total = count + walk->held;
    if (!state->fileList || total / LIBRARY_STEP != count / LIBRARY_STEP) {
        size_t capacity = (size_t)(total / LIBRARY_STEP + 1) * LIBRARY_STEP;
        state->fileList = (char **)realloc(state->fileList, capacity * sizeof(char *));
        memset(state->fileList + total, 0, (capacity - (size_t)total) * sizeof(char *));
    }
    for (int i = 0; i < walk->extensionCount; ++i) {
        Bucket *bucket = &walk->buckets[i];
        if (bucket->count > 0)
            memcpy(state->fileList + count, bucket->paths, (size_t)bucket->count * sizeof(char *));
        count += bucket->count;
        free(bucket->paths);
    }
    state->fileCount = total;
    free(walk);
}

void DiscardWalk(FolderWalk *walk)
{
    for (int i = 0; i < walk->extensionCount; ++i)
        FreeStringArray(walk->buckets[i].paths, walk->buckets[i].count);
    free(walk);
}

// NULL when there is nothing to walk.
FolderWalk *NewWalk(const char *folder, const char *const *extensions, int extensionCount,
                    int descend, int room)
{
    if (extensionCount <= 0 || extensionCount > MAX_KIND_EXTENSIONS || room <= 0)
        return NULL;
    size_t length = strlen(folder);
    if (EndsWithBackslash(folder, length))
        --length;
    if (length > FOLDER_LIMIT)
        return NULL;

    FolderWalk *walk = (FolderWalk *)calloc(1, sizeof(FolderWalk));
    memcpy(walk->extensions, extensions, (size_t)extensionCount * sizeof(const char *));
    walk->extensionCount = extensionCount;
    walk->descend = descend;
    walk->room = room;
    walk->topLength = length;
    memcpy(walk->path, folder, length);
    walk->path[length] = 0;
    return walk;
}

void RunWalk(FolderWalk *walk)
{
    WalkFolder(walk, walk->topLength, 0, false);
}

// The walk the settings ask for, into an empty library; NULL when they ask for none.
FolderWalk *SettingsWalk(const SaverState *state)
{
    if (!memchr(state->textFolder, 0, sizeof state->textFolder) || state->textFolder[0] == 0)
        return NULL;
    const char *extensions[MAX_KIND_EXTENSIONS];
    int count = KindExtensions(state->fileKind, extensions);
    return NewWalk(state->textFolder, extensions, count, state->searchSubfolders,
                   state->maxSearchFiles);
}

// The library as BuildLibrary starts it: the array exists even when nothing is found.
void EmptyLibrary(SaverState *state)
{
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = (char **)calloc(LIBRARY_STEP, sizeof(char *));
    state->fileCount = 0;
}

unsigned __stdcall WalkOnWorker(void *walk)
{
    RunWalk((FolderWalk *)walk);
    return 0;
}

} // namespace

// One worker thread rather than a walk in slices from the frame timer: the
// recursive walk stays as it is, so the thread's library is BuildLibrary's by
// construction; it walks at full speed, where slices would idle between
// ticks (a 10 ms timer ticks every 15.6 ms on many systems); and a single
// listing call that stalls on a cold disk or a network share holds up the
// worker, never the window. The thread shares nothing with the window's
// thread but the stop flag: the window's thread touches the walk again only
// after the thread has ended.
struct LibraryScan {
    FolderWalk *walk;
    HANDLE thread;
};

void ScanFolder(const char *folder, const char *const *extensions, int extensionCount,
                int descend, int cap)
{
    SaverState *state = GetSaverState();
    FolderWalk *walk = NewWalk(folder, extensions, extensionCount, descend, cap - state->fileCount);
    if (!walk)
        return;
    RunWalk(walk);
    AppendToLibrary(state, walk);
}

void BuildLibrary()
{
    SaverState *state = GetSaverState();
    EmptyLibrary(state);
    FolderWalk *walk = SettingsWalk(state);
    if (!walk)
        return;
    RunWalk(walk);
    AppendToLibrary(state, walk);
}

LibraryScan *StartLibraryScan()
{
    FolderWalk *walk = SettingsWalk(GetSaverState());
    LibraryScan *scan = walk ? (LibraryScan *)malloc(sizeof(LibraryScan)) : NULL;
    uintptr_t thread = scan ? _beginthreadex(NULL, 0, WalkOnWorker, walk, 0, NULL) : 0;
    if (thread) {
        scan->walk = walk;
        scan->thread = (HANDLE)thread;
        return scan;
    }
    free(scan);
    if (walk)
        DiscardWalk(walk);
    BuildLibrary();   // nothing to walk, or no thread to be had: the walk blocks
    return NULL;
}

int LibraryScanDone(const LibraryScan *scan)
{
    return WaitForSingleObject(scan->thread, 0) == WAIT_OBJECT_0;
}

void FinishLibraryScan(LibraryScan *scan)
{
    WaitForSingleObject(scan->thread, INFINITE);
    CloseHandle(scan->thread);
    SaverState *state = GetSaverState();
    EmptyLibrary(state);
    AppendToLibrary(state, scan->walk);
    free(scan);
}

void CancelLibraryScan(LibraryScan *scan)
{
    InterlockedExchange(&scan->walk->stop, 1);
    WaitForSingleObject(scan->thread, INFINITE);
    CloseHandle(scan->thread);
    DiscardWalk(scan->walk);
    free(scan);
}
