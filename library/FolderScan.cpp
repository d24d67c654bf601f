#include "library/FolderScan.h"

#include "library/FileKinds.h"
#include "text/TextEncoding.h"

#include <process.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

enum {
    LIBRARY_STEP = 1024,   // fileList's capacity is the next multiple above fileCount
    FOLDER_LIMIT = 255,    // characters: the folder, "\*.*" and the terminator fill MAX_PATH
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

// The matches of one list of the kind, in walk order.
struct Bucket {
    WCHAR **paths;
    int count;
    int capacity;
};

// Everything a walk reads and makes is its own, so that it can run on a
// worker thread while the window's thread goes on; only stop is shared.
struct FolderWalk {
    KindFilter filter;
    int descend;
    int room;    // paths the scan may add before the library reaches the cap
    int held;    // paths in all buckets, never above room
    size_t topLength;
    volatile LONG stop;   // set by the window's thread to end the walk early
    Bucket buckets[MAX_KIND_EXTENSIONS];
    PathFolder onPath[MAX_DEPTH];   // the folders being walked, top first
    WCHAR path[MAX_PATH];           // the folder being walked, no trailing backslash
    unsigned char *start;           // TEXT_KIND: TEXT_LOOKAHEAD bytes for a file's start
};

// Once the first list alone fills the room, no later entry can change
// which paths are kept or their order. A stopped walk is abandoned, not used.
bool WalkComplete(FolderWalk *walk)
{
    return walk->buckets[0].count >= walk->room ||
           InterlockedCompareExchange(&walk->stop, 0, 0) != 0;
}

// Opens the folder with a trailing backslash, since "C:" alone would name the
// drive's current folder rather than its root.
void TakeIdentity(FolderWalk *walk, int depth)
{
    PathFolder *folder = &walk->onPath[depth];
    if (folder->identity != IDENTITY_UNTAKEN)
        return;
    WCHAR *end = walk->path + folder->length;
    WCHAR saved[2] = { end[0], end[1] };
    end[0] = L'\\';
    end[1] = 0;
    HANDLE handle = CreateFileW(walk->path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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

int PathsThrough(const FolderWalk *walk, int bucket)
{
    int count = 0;
    for (int i = 0; i <= bucket; ++i)
        count += walk->buckets[i].count;
    return count;
}

void Push(Bucket *bucket, WCHAR *path)
{
    if (bucket->count == bucket->capacity) {
        int capacity = bucket->capacity ? bucket->capacity * 2 : 64;
        bucket->paths = (WCHAR **)realloc(bucket->paths, (size_t)capacity * sizeof(WCHAR *));
        bucket->capacity = capacity;
    }
    bucket->paths[bucket->count++] = path;
}

// The path listed last, which the cap would cut first.
void DropLast(FolderWalk *walk)
{
    for (int i = walk->filter.listCount - 1; i >= 0; --i) {
        Bucket *bucket = &walk->buckets[i];
        if (bucket->count > 0) {
            free(bucket->paths[--bucket->count]);
            --walk->held;
            return;
        }
    }
}

// TEXT_KIND, for a name that does not tell (IsTextName): whether the file at
// path starts as text (ReadsAsText). An empty file is text without being
// opened; anything but a disk file (a device name such as nul.dat) is passed
// over unread.
bool LooksLikeText(FolderWalk *walk, const WCHAR *path, const WIN32_FIND_DATAW &entry)
{
    if (entry.nFileSizeHigh == 0 && entry.nFileSizeLow == 0)
        return true;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD count = 0;
    bool text = GetFileType(file) == FILE_TYPE_DISK &&
                ReadFile(file, walk->start, TEXT_LOOKAHEAD, &count, NULL) &&
                ReadsAsText(walk->start, count, count == TEXT_LOOKAHEAD, GetACP());
    CloseHandle(file);
    return text;
}

void AddFile(FolderWalk *walk, size_t length, const WIN32_FIND_DATAW &entry, size_t nameLength)
{
    int bucket = KindListOf(&walk->filter, entry.cFileName);
    if (bucket < 0 || PathsThrough(walk, bucket) >= walk->room)
        return;
    WCHAR *path = (WCHAR *)malloc((length + 1 + nameLength + 1) * sizeof(WCHAR));
    memcpy(path, walk->path, length * sizeof(WCHAR));
    path[length] = L'\\';
    memcpy(path + length + 1, entry.cFileName, (nameLength + 1) * sizeof(WCHAR));
    if (walk->start && !IsTextName(entry.cFileName) && !LooksLikeText(walk, path, entry)) {
        free(path);
        return;
    }
    Push(&walk->buckets[bucket], path);
    if (++walk->held > walk->room)
        DropLast(walk);
}

void WalkFolder(FolderWalk *walk, size_t length, int depth, bool belowLink);

void HandleEntry(FolderWalk *walk, size_t length, int depth, bool belowLink,
                 const WIN32_FIND_DATAW &entry)
{
    const WCHAR *name = entry.cFileName;
    if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
        return;
    const WCHAR *end = wmemchr(name, 0, sizeof entry.cFileName / sizeof entry.cFileName[0]);
    if (!end)
        return;
    size_t nameLength = (size_t)(end - name);
    if (length + 1 + nameLength > PATH_LIMIT)
        return;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        AddFile(walk, length, entry, nameLength);
        return;
    }
    if (walk->descend != 1)
        return;
    walk->path[length] = L'\\';
    memcpy(walk->path + length + 1, name, (nameLength + 1) * sizeof(WCHAR));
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

    WIN32_FIND_DATAW entry;
    memcpy(walk->path + length, L"\\*.*", 5 * sizeof(WCHAR));
    HANDLE listing = FindFirstFileW(walk->path, &entry);
    walk->path[length] = 0;
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        if (WalkComplete(walk))
            break;
        HandleEntry(walk, length, depth, belowLink, entry);
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
}

void AppendToLibrary(SaverState *state, FolderWalk *walk)
{
    int count = state->fileCount;
    int total = count + walk->held;
    if (!state->fileList || total / LIBRARY_STEP != count / LIBRARY_STEP) {
        size_t capacity = (size_t)(total / LIBRARY_STEP + 1) * LIBRARY_STEP;
        state->fileList = (WCHAR **)realloc(state->fileList, capacity * sizeof(WCHAR *));
        memset(state->fileList + total, 0, (capacity - (size_t)total) * sizeof(WCHAR *));
    }
    for (int i = 0; i < walk->filter.listCount; ++i) {
        Bucket *bucket = &walk->buckets[i];
        if (bucket->count > 0)
            memcpy(state->fileList + count, bucket->paths, (size_t)bucket->count * sizeof(WCHAR *));
        count += bucket->count;
        free(bucket->paths);
    }
    state->fileCount = total;
    free(walk->start);
    free(walk);
}

void DiscardWalk(FolderWalk *walk)
{
    for (int i = 0; i < walk->filter.listCount; ++i)
        FreeStringArray(walk->buckets[i].paths, walk->buckets[i].count);
    free(walk->start);
    free(walk);
}

void RunWalk(FolderWalk *walk)
{
    WalkFolder(walk, walk->topLength, 0, false);
}

// The walk the settings ask for, into an empty library; NULL when they ask
// for none. The folder may end in one backslash, which is dropped.
FolderWalk *SettingsWalk(const SaverState *state)
{
    const WCHAR *folder = state->textFolder;
    const WCHAR *end = wmemchr(folder, 0, sizeof state->textFolder / sizeof folder[0]);
    if (!end || folder[0] == 0 || state->maxSearchFiles <= 0)
        return NULL;
    KindFilter filter;
    MakeKindFilter(state->fileKind, &filter);
    if (filter.listCount == 0)
        return NULL;
    size_t length = (size_t)(end - folder);
    if (folder[length - 1] == L'\\')
        --length;
    if (length > FOLDER_LIMIT)
        return NULL;

    FolderWalk *walk = (FolderWalk *)calloc(1, sizeof(FolderWalk));
    walk->filter = filter;
    walk->descend = state->searchSubfolders;
    walk->room = state->maxSearchFiles;
    walk->topLength = length;
    memcpy(walk->path, folder, length * sizeof(WCHAR));
    walk->path[length] = 0;
    if (filter.kind == TEXT_KIND)
        walk->start = (unsigned char *)malloc(TEXT_LOOKAHEAD);
    return walk;
}

// The library as BuildLibrary starts it: the array exists even when nothing is found.
void EmptyLibrary(SaverState *state)
{
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = (WCHAR **)calloc(LIBRARY_STEP, sizeof(WCHAR *));
    state->fileCount = 0;
}

unsigned __stdcall WalkOnWorker(void *walk)
{
    RunWalk((FolderWalk *)walk);
    return 0;
}

} // namespace

// One worker thread rather than a walk in slices from the frame timer: the
// thread runs BuildLibrary's own recursive walk, so its library is
// BuildLibrary's by construction; it walks at full speed, where slices would idle between
// ticks (a 10 ms timer ticks every 15.6 ms on many systems); and a single
// listing call that stalls on a cold disk or a network share holds up the
// worker, never the window. The thread shares nothing with the window's
// thread but the stop flag: the window's thread touches the walk again only
// after the thread has ended.
struct LibraryScan {
    FolderWalk *walk;
    HANDLE thread;
};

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
