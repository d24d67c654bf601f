#include "library/FolderScan.h"

#include "library/FileKinds.h"
#include "library/IgnoreRules.h"
#include "text/FilePath.h"
#include "text/TextEncoding.h"
#include "platform/Allocate.h"
#include "platform/Scoped.h"

#include <process.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wchar.h>

namespace {

enum {
    LIBRARY_STEP = 1024,   // fileList's capacity is the next multiple above fileCount
    PATH_LIMIT = FILE_PATH_LIMIT,
    FOLDER_LIMIT = PATH_LIMIT - 2,   // characters: room for a backslash and a name below it
    // Each level below the top adds a backslash and at least one byte.
    MAX_DEPTH = FOLDER_LIMIT / 2 + 2,
    REL_SIZE = 4 * MAX_PATH   // UTF-8 bytes of a path relative to its repository's root
};

// A folder on the walk path; its identity is taken only when a link below it
// needs comparing: opening every folder would more than double the walk's time.
struct PathFolder {
    size_t length;   // of path while this folder is walked
    size_t relLength;   // of rel, its "/" included, while this folder is walked
    bool trackedOnly;   // the rules leave this folder out: only what the index tracks counts below it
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

// One entry of a folder's listing; its name lies in the listing's names.
struct ListedEntry {
    size_t name;
    size_t nameLength;
    DWORD attributes;
    bool empty;   // a file of no bytes
};

// A folder's entries in a walk by the rules, listed whole before any is
// handled, so that its rule file and its ".git" are known before the first
// entry is judged; one per depth, kept for the walk's length.
struct FolderListing {
    ListedEntry *entries;
    int count;
    int capacity;
    WCHAR *names;
    size_t used;
    size_t room;
    bool ruleFile;   // a ".gitignore" among the entries
    bool dotGit;     // a ".git"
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
    WCHAR path[PATH_LIMIT + 5];     // the folder being walked, no trailing backslash
    WCHAR platformPath[PLATFORM_PATH_SIZE];   // path as the platform takes it (text/FilePath.h)
    unsigned char *start;           // TEXT_KIND: TEXT_LOOKAHEAD bytes for a file's start
    // Random order: every file the kind takes anywhere in the tree is as
    // likely as any other to be among the room kept (a reservoir sample in
    // buckets[0], which the whole walk fills and replaces in).
    bool sample;
    unsigned long long random;      // the sample's generator state
    unsigned long long seen;        // files the kind took so far
    // SOURCE_KIND and TEXT_KIND take the user's own files: no version-control
    // folder, nothing git's ignore rules leave out, no generated file.
    bool rules;
    bool insideRepository;          // the top folder lies below a repository's root
    RuleList global;                // the user's global rule file, read once
    RuleStack ruleStack;
    char rel[REL_SIZE];             // the entry being judged, relative to its repository's root
    FolderListing listings[MAX_DEPTH];
};

// Once the first list alone fills the room, no later entry can change
// which paths are kept or their order. A stopped walk is abandoned, not used.
bool WalkComplete(FolderWalk *walk)
{
    return (!walk->sample && walk->buckets[0].count >= walk->room) ||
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
    ScopedHandle handle(CreateFileW(PlatformPath(walk->path, walk->platformPath, PLATFORM_PATH_SIZE), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL));
    end[0] = saved[0];
    end[1] = saved[1];
    folder->identity = IDENTITY_UNAVAILABLE;
    if (!handle.Valid())
        return;
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle.Get(), &information)) {
        folder->identity = IDENTITY_KNOWN;
        folder->volume = information.dwVolumeSerialNumber;
        folder->indexHigh = information.nFileIndexHigh;
        folder->indexLow = information.nFileIndexLow;
    }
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
        bucket->paths = (WCHAR **)ReallocateOrExit(bucket->paths, (size_t)capacity * sizeof(WCHAR *));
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

// TEXT_KIND, for a name that does not tell (IsTextName): an empty file is
// text without being opened.
bool LooksLikeText(FolderWalk *walk, const WCHAR *path, bool empty)
{
    return empty || StartsAsText(path, walk->start);
}

WCHAR *CopyPath(const WCHAR *path, size_t length)
{
    WCHAR *copy = (WCHAR *)AllocateOrExit((length + 1) * sizeof(WCHAR));
    memcpy(copy, path, (length + 1) * sizeof(WCHAR));
    return copy;
}

unsigned long long NextDraw(FolderWalk *walk)
{
    unsigned long long z = (walk->random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A reservoir sample: the n-th file taken stays with the chance room / n, in
// the place of one kept before, each as likely.
void SampleFile(FolderWalk *walk, size_t length)
{
    Bucket *kept = &walk->buckets[0];
    ++walk->seen;
    if (walk->held < walk->room) {
        Push(kept, CopyPath(walk->path, length));
        ++walk->held;
        return;
    }
    unsigned long long place = NextDraw(walk) % walk->seen;
    if (place < (unsigned long long)walk->room) {
        free(kept->paths[place]);
        kept->paths[place] = CopyPath(walk->path, length);
    }
}

// name's path relative to its repository's root into rel, after the folder
// at depth; its length in bytes, 0 when it does not fit.
size_t RelPath(FolderWalk *walk, int depth, const WCHAR *name)
{
    size_t base = walk->onPath[depth].relLength;
    size_t bytes = RuleName(name, walk->rel + base, REL_SIZE - base - 1);
    return bytes ? base + bytes : 0;
}

// Whether the rules leave name out of the folder at depth, a file or folder
// the repository tracks (or a folder holding one) excepted; *excluded tells
// whether the rules alone would. rel then holds its relative path.
bool LeftOutByRules(FolderWalk *walk, int depth, const WCHAR *name, bool folder, bool *excluded,
                    size_t *relLength)
{
    size_t length = *relLength = RelPath(walk, depth, name);
    if (!length)
        return true;
    *excluded = walk->onPath[depth].trackedOnly ||
                ExcludedByRules(&walk->ruleStack, walk->rel, length, folder, NULL);
    return *excluded && !TrackedByRepository(&walk->ruleStack, walk->rel, length, folder);
}

void AddFile(FolderWalk *walk, size_t length, int depth, const WCHAR *name, size_t nameLength, bool empty)
{
    int bucket = KindListOf(&walk->filter, name);
    if (bucket < 0 || (!walk->sample && PathsThrough(walk, bucket) >= walk->room))
        return;
    bool excluded = false;
    size_t relLength = 0;
    if (walk->rules && (IsGeneratedName(name) || LeftOutByRules(walk, depth, name, false, &excluded, &relLength)))
        return;
    walk->path[length] = L'\\';
    memcpy(walk->path + length + 1, name, (nameLength + 1) * sizeof(WCHAR));
    size_t pathLength = length + 1 + nameLength;
    if (!walk->start || IsTextName(name) || LooksLikeText(walk, walk->path, empty)) {
        if (walk->sample) {
            SampleFile(walk, pathLength);
        } else {
            Push(&walk->buckets[bucket], CopyPath(walk->path, pathLength));
            if (++walk->held > walk->room)
                DropLast(walk);
        }
    }
    walk->path[length] = 0;
}

void WalkFolder(FolderWalk *walk, size_t length, int depth, bool belowLink);
void WalkFolderAsListed(FolderWalk *walk, size_t length, int depth, bool belowLink);
void WalkListedFolder(FolderWalk *walk, size_t length, int depth, bool belowLink);

void HandleEntry(FolderWalk *walk, size_t length, int depth, bool belowLink, const WCHAR *name,
                 size_t nameLength, DWORD attributes, bool empty)
{
    if (length + 1 + nameLength > PATH_LIMIT)
        return;
    bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (walk->rules && IsVersionControlEntry(name, folder))
        return;
    if (!folder) {
        AddFile(walk, length, depth, name, nameLength, empty);
        return;
    }
    if (walk->descend != 1)
        return;
    if (walk->rules) {
        // A folder the rules leave out is not entered, unless the index
        // tracks files in it: no rule can take anything below it back in.
        bool excluded = false;
        size_t relLength = 0;
        if (LeftOutByRules(walk, depth, name, true, &excluded, &relLength))
            return;
        walk->rel[relLength] = '/';
        walk->onPath[depth + 1].relLength = relLength + 1;
        walk->onPath[depth + 1].trackedOnly = excluded;
    }
    walk->path[length] = L'\\';
    memcpy(walk->path + length + 1, name, (nameLength + 1) * sizeof(WCHAR));
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    WalkFolder(walk, length + 1 + nameLength, depth + 1, belowLink || link);
    walk->path[length] = 0;
}

// The length of a listed name but "." and "..", or 0 for those and for a
// name without its terminator.
size_t ListedNameLength(const WIN32_FIND_DATAW &entry)
{
    const WCHAR *name = entry.cFileName;
    if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
        return 0;
    const WCHAR *end = wmemchr(name, 0, sizeof entry.cFileName / sizeof entry.cFileName[0]);
    return end ? (size_t)(end - name) : 0;
}

bool IsEmptyFile(const WIN32_FIND_DATAW &entry)
{
    return entry.nFileSizeHigh == 0 && entry.nFileSizeLow == 0;
}

void AddListed(FolderListing *listing, const WIN32_FIND_DATAW &entry, size_t nameLength)
{
    if (listing->count == listing->capacity) {
        listing->capacity = listing->capacity ? listing->capacity * 2 : 64;
        listing->entries = (ListedEntry *)ReallocateOrExit(listing->entries, (size_t)listing->capacity * sizeof(ListedEntry));
    }
    if (listing->used + nameLength + 1 > listing->room) {
        listing->room = (listing->used + nameLength + 1) * 2 + 1024;
        listing->names = (WCHAR *)ReallocateOrExit(listing->names, listing->room * sizeof(WCHAR));
    }
    ListedEntry &listed = listing->entries[listing->count++];
    listed.name = listing->used;
    listed.nameLength = nameLength;
    listed.attributes = entry.dwFileAttributes;
    listed.empty = IsEmptyFile(entry);
    memcpy(listing->names + listing->used, entry.cFileName, (nameLength + 1) * sizeof(WCHAR));
    listing->used += nameLength + 1;
    if (entry.cFileName[0] == L'.') {
        bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        listing->ruleFile |= !folder && _wcsicmp(entry.cFileName, L".gitignore") == 0;
        listing->dotGit |= _wcsicmp(entry.cFileName, L".git") == 0;
    }
}

// The folder's entries but "." and "..", in the platform's order, for a
// walk by the rules; false when it cannot be listed.
bool ListFolder(FolderWalk *walk, size_t length, FolderListing *listing)
{
    listing->count = 0;
    listing->used = 0;
    listing->ruleFile = false;
    listing->dotGit = false;
    WIN32_FIND_DATAW entry;
    memcpy(walk->path + length, L"\\*.*", 5 * sizeof(WCHAR));
    HANDLE handle = FindFirstFileW(PlatformPath(walk->path, walk->platformPath, PLATFORM_PATH_SIZE), &entry);
    walk->path[length] = 0;
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (InterlockedCompareExchange(&walk->stop, 0, 0) != 0)
            break;
        if (size_t nameLength = ListedNameLength(entry))
            AddListed(listing, entry, nameLength);
    } while (FindNextFileW(handle, &entry));
    FindClose(handle);
    return true;
}

// Each entry as the platform lists it, so that a walk that fills its room
// lists no further.
void WalkFolderAsListed(FolderWalk *walk, size_t length, int depth, bool belowLink)
{
    WIN32_FIND_DATAW entry;
    memcpy(walk->path + length, L"\\*.*", 5 * sizeof(WCHAR));
    HANDLE listing = FindFirstFileW(PlatformPath(walk->path, walk->platformPath, PLATFORM_PATH_SIZE), &entry);
    walk->path[length] = 0;
    if (listing == INVALID_HANDLE_VALUE)
        return;
    do {
        if (WalkComplete(walk))
            break;
        if (size_t nameLength = ListedNameLength(entry))
            HandleEntry(walk, length, depth, belowLink, entry.cFileName, nameLength, entry.dwFileAttributes,
                        IsEmptyFile(entry));
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
}

// The whole listing first: the folder's rule file and its ".git" decide
// about every entry, wherever the platform lists them.
void WalkListedFolder(FolderWalk *walk, size_t length, int depth, bool belowLink)
{
    FolderListing *listing = &walk->listings[depth];
    if (!ListFolder(walk, length, listing))
        return;
    // The top of a walk outside any repository is a root for the user's
    // global file; in a folder left out no rule counts.
    bool root = depth == 0 ? !walk->insideRepository : listing->dotGit && IsRepositoryRoot(walk->path);
    bool trackedOnly = walk->onPath[depth].trackedOnly;
    RuleMark mark = EnterRuleFolder(&walk->ruleStack, walk->path, walk->onPath[depth].relLength,
                                    root && !trackedOnly, listing->ruleFile && !trackedOnly);
    for (int i = 0; i < listing->count && !WalkComplete(walk); ++i) {
        const ListedEntry &entry = listing->entries[i];
        HandleEntry(walk, length, depth, belowLink, listing->names + entry.name, entry.nameLength,
                    entry.attributes, entry.empty);
    }
    LeaveRuleFolder(&walk->ruleStack, mark);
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

    if (walk->rules)
        WalkListedFolder(walk, length, depth, belowLink);
    else
        WalkFolderAsListed(walk, length, depth, belowLink);
}

// What a walk holds besides its buckets.
void FreeWalk(FolderWalk *walk)
{
    FreeRuleStack(&walk->ruleStack);
    FreeRuleList(&walk->global);
    for (FolderListing &listing : walk->listings) {
        free(listing.entries);
        free(listing.names);
    }
    free(walk->start);
    free(walk);
}

void AppendToLibrary(SaverState *state, FolderWalk *walk)
{
    int count = state->fileCount;
    int total = count + walk->held;
    if (!state->fileList || total / LIBRARY_STEP != count / LIBRARY_STEP) {
        size_t capacity = (size_t)(total / LIBRARY_STEP + 1) * LIBRARY_STEP;
        state->fileList = (WCHAR **)ReallocateOrExit(state->fileList, capacity * sizeof(WCHAR *));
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
    FreeWalk(walk);
}

void DiscardWalk(FolderWalk *walk)
{
    for (int i = 0; i < walk->filter.listCount; ++i)
        FreeStringArray(walk->buckets[i].paths, walk->buckets[i].count);
    FreeWalk(walk);
}

// The rules in force at the top folder: the user's global file, and those
// of the repository around the top. False when they leave the top out and
// its repository tracks nothing in it.
bool PrepareRules(FolderWalk *walk)
{
    WCHAR path[2 * MAX_PATH];
    bool global = GlobalRuleFile(path, 2 * MAX_PATH) && ReadRuleFile(path, &walk->global);
    InitRuleStack(&walk->ruleStack, global ? &walk->global : NULL);
    WalkTop top;
    bool shown = EnterRulesAbove(&walk->ruleStack, walk->path, walk->rel, REL_SIZE, &top);
    walk->insideRepository = top.insideRepository;
    walk->onPath[0].relLength = top.relLength;
    walk->onPath[0].trackedOnly = !shown;
    return shown || (top.relLength > 0 && TrackedByRepository(&walk->ruleStack, walk->rel, top.relLength - 1, true));
}

void RunWalk(FolderWalk *walk)
{
    if (walk->rules && !PrepareRules(walk))
        return;
    WalkFolder(walk, walk->topLength, 0, false);
}

// The walk the settings ask for, into an empty library; NULL when they ask
// for none. The folder may end in one backslash, which is dropped.
FolderWalk *SettingsWalk(const SaverState *state, unsigned seed)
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

    FolderWalk *walk = (FolderWalk *)AllocateZeroedOrExit(1, sizeof(FolderWalk));
    walk->filter = filter;
    walk->descend = state->searchSubfolders;
    walk->room = state->maxSearchFiles;
    walk->topLength = length;
    memcpy(walk->path, folder, length * sizeof(WCHAR));
    walk->path[length] = 0;
    if (filter.kind == TEXT_KIND)
        walk->start = (unsigned char *)AllocateOrExit(TEXT_LOOKAHEAD);
    walk->sample = state->displayOrder == 1;
    walk->random = seed;
    walk->rules = filter.kind == SOURCE_KIND || filter.kind == TEXT_KIND;
    return walk;
}

// The library as BuildLibrary starts it: the array exists even when nothing is found.
void EmptyLibrary(SaverState *state)
{
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = (WCHAR **)AllocateZeroedOrExit(LIBRARY_STEP, sizeof(WCHAR *));
    state->fileCount = 0;
}

unsigned __stdcall WalkOnWorker(void *walk)
{
    RunWalk((FolderWalk *)walk);
    return 0;
}

} // namespace

bool StartsAsText(const WCHAR *path, unsigned char *start)
{
    WCHAR platformPath[PLATFORM_PATH_SIZE];
    ScopedHandle file(CreateFileW(PlatformPath(path, platformPath, PLATFORM_PATH_SIZE), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  NULL, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL));
    if (!file.Valid())
        return false;
    DWORD count = 0;
    return GetFileType(file.Get()) == FILE_TYPE_DISK &&
           ReadFile(file.Get(), start, TEXT_LOOKAHEAD, &count, NULL) &&
           ReadsAsText(start, count, count == TEXT_LOOKAHEAD, GetACP());
}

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

void BuildLibrary(SaverState *state)
{
    BuildLibraryFrom(state, (unsigned)time(0));
}

void BuildLibraryFrom(SaverState *state, unsigned seed)
{
    EmptyLibrary(state);
    FolderWalk *walk = SettingsWalk(state, seed);
    if (!walk)
        return;
    RunWalk(walk);
    AppendToLibrary(state, walk);
}

LibraryScan *StartLibraryScan(SaverState *state)
{
    FolderWalk *walk = SettingsWalk(state, (unsigned)time(0));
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
    BuildLibrary(state);   // nothing to walk, or no thread to be had: the walk blocks
    return NULL;
}

int LibraryScanDone(const LibraryScan *scan)
{
    return WaitForSingleObject(scan->thread, 0) == WAIT_OBJECT_0;
}

void FinishLibraryScan(SaverState *state, LibraryScan *scan)
{
    WaitForSingleObject(scan->thread, INFINITE);
    CloseHandle(scan->thread);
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
