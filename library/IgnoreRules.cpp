/*
 * Decides which files and folders git's ignore rules leave out. ParseRules turns a rule file's
 * bytes into a RuleList, EnterRuleFolder pushes such lists on a RuleStack as a walk goes down, and
 * ExcludedByRules asks them from the newest back to the floor of the current repository, so the
 * last matching rule of the nearest file wins. Paths are UTF-8 bytes with "/" between names, and a
 * scope's base is the offset in them where the part relative to its own folder begins. The marks
 * EnterRuleFolder returns are handed to LeaveRuleFolder in reverse order, which frees the lists
 * the stack owns.
 */
#include "library/IgnoreRules.h"
#include "text/FilePath.h"
#include "platform/Allocate.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

typedef unsigned char Byte;

// WILD_NO_MATCH lets an earlier "*" try a later start, while WILD_ABORT_ALL ends the whole search.
// The abort also stands for a pattern that is broken in itself, such as an open class or a final
// backslash. LONG_PATH counts the terminator.
enum {
    WILD_MATCH,
    WILD_NO_MATCH,
    WILD_ABORT_ALL,   // the text ran out: a later start for a "*" cannot help
    RULE_FILE_LIMIT = 16 * 1024 * 1024,
    LONG_PATH = 2 * MAX_PATH
};

// Folds ASCII capitals alone. The bytes of a UTF-8 sequence pass unchanged, so letters outside
// ASCII match in the same case only.
Byte Fold(Byte c)
{
    return (c >= 'A' && c <= 'Z') ? (Byte)(c + 0x20) : c;
}

// The backslash counts because the bytes from it on can't be compared one to one with the text.
// This ends the literal prefix PrepareRule measures, and with it the plain comparisons that skip
// the matcher.
bool IsWildcard(Byte c)
{
    return c == '*' || c == '?' || c == '[' || c == '\\';
}

bool IsDigit(Byte b)
{
    return b >= '0' && b <= '9';
}

bool IsLetter(Byte b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Both sides need at least length bytes; neither has to be terminated, since callers pass pieces
// of longer strings.
bool SameFolded(const char *a, const char *b, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (Fold((Byte)a[i]) != Fold((Byte)b[i]))
            return false;
    }
    return true;
}

// "[:name:]" at p (just past its "[:"), for the byte c: 1 or 0, or -1 for a
// name no class has. Under folding "upper" takes lower-case letters too, as
// git's does (c comes folded).
int ClassMatches(const Byte *name, size_t length, Byte c)
{
    // Lambdas without captures convert to plain function pointers, so named helpers and inline
    // tests share one table.
    struct Class { const char *name; bool (*test)(Byte); };
    static const Class classes[] = {
        { "alnum", [](Byte b) { return IsDigit(b) || IsLetter(b); } },
        { "alpha", IsLetter },
        { "blank", [](Byte b) { return b == ' ' || b == '\t'; } },
        { "cntrl", [](Byte b) { return b < 0x20 || b == 0x7F; } },
        { "digit", IsDigit },
        { "graph", [](Byte b) { return b > 0x20 && b < 0x7F; } },
        { "lower", [](Byte b) { return b >= 'a' && b <= 'z'; } },
        { "print", [](Byte b) { return b >= 0x20 && b < 0x7F; } },
        { "punct", [](Byte b) { return b > 0x20 && b < 0x7F && !IsDigit(b) && !IsLetter(b); } },
        { "space", [](Byte b) { return b == ' ' || (b >= '\t' && b <= '\r'); } },
        { "upper", IsLetter },
        { "xdigit", [](Byte b) { return IsDigit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F'); } },
    };
    for (const Class &each : classes) {
        // name points into the pattern and has no terminator, so the lengths are compared before
        // the bytes.
        if (strlen(each.name) == length && memcmp(each.name, name, length) == 0)
            return each.test(c) ? 1 : 0;
    }
    return -1;
}

// A "[...]" at p (past its "["), for the folded byte c: WILD_MATCH or
// WILD_NO_MATCH with *end past its "]", or WILD_ABORT_ALL for a class that
// never closes. A single byte or an escaped one is compared as written with
// the folded byte, so under folding "[D]" takes no letter at all, as in git;
// a range also takes a lower-case byte whose capital lies in it.
int MatchClass(const Byte *p, const Byte *pe, Byte c, bool pathname, const Byte **end)
{
    // Either "!" or "^" negates, and only as the very first byte; later on both are ordinary
    // members.
    bool negated = p < pe && (*p == '!' || *p == '^');
    if (negated)
        ++p;
    bool matched = false;
    // The byte a range could start at, or 0 for none. In "[a-c-e]" the range a to c leaves it 0,
    // so the second "-" is a plain byte and the class takes a, b, c, "-" and e.
    Byte previous = 0;
    // A "]" in first place is a member, not the end: "[]x]" takes "]" or "x". The loop has no
    // early exit on a match, because p must reach the closing "]" for the caller to go on from
    // there.
    for (bool first = true;; first = false) {
        if (p >= pe)
            return WILD_ABORT_ALL;
        Byte b = *p;
        if (b == ']' && !first)
            break;
        if (b == '\\') {
            if (++p >= pe)
                return WILD_ABORT_ALL;
            b = *p;
            matched |= c == b;
        } else if (b == '-' && previous && p + 1 < pe && p[1] != ']') {
            Byte last = *++p;
            if (last == '\\') {
                if (++p >= pe)
                    return WILD_ABORT_ALL;
                last = *p;
            }
            // c comes folded, so its capital is tried as well: for "[A-F]" and the byte "c", "c"
            // lies outside the range but "C" lies within it, and the class matches.
            Byte upper = (c >= 'a' && c <= 'z') ? (Byte)(c - 0x20) : c;
            matched |= (c >= previous && c <= last) || (upper >= previous && upper <= last);
            b = 0;   // no range starts at a range's end
        } else if (b == '[' && p + 1 < pe && p[1] == ':') {
            // "[:name:]" runs to the first "]"; without ":" before it the "[" is a byte like any.
            const Byte *name = p + 2, *close = name;
            while (close < pe && *close != ']')
                ++close;
            if (close >= pe)
                return WILD_ABORT_ALL;
            if (close == name || close[-1] != ':') {
                matched |= c == '[';
            } else {
                int in = ClassMatches(name, (size_t)(close - 1 - name), c);
                if (in < 0)
                    return WILD_ABORT_ALL;
                matched |= in == 1;
                // p moves to the "]" of ":]", and the step at the loop's end passes it, so that
                // bracket does not close the outer class.
                p = close;
                b = 0;
            }
        } else {
            matched |= c == b;
        }
        previous = b;
        ++p;
    }
    *end = p;
    // Under pathname no class takes "/", not even a negated one such as "[!a]"; otherwise a class
    // could match across a folder's border.
    return (matched != negated && !(pathname && c == '/')) ? WILD_MATCH : WILD_NO_MATCH;
}

int Wild(const Byte *start, const Byte *p, const Byte *pe, const Byte *t, const Byte *te, bool pathname);

// The "*" or "**" at p; t is the text still to match.
int WildStar(const Byte *start, const Byte *p, const Byte *pe, const Byte *t, const Byte *te, bool pathname)
{
    // The start of the run of stars is kept, since whether "**" crosses folders depends on the
    // byte before it as well as on the one after.
    const Byte *first = p;
    while (p < pe && *p == '*')
        ++p;
    bool acrossFolders = !pathname;
    if (pathname && p - first >= 2 && (first == start || first[-1] == '/') && (p == pe || *p == '/')) {
        // "**/" may also stand for no folder at all.
        if (p < pe && Wild(start, p + 1, pe, t, te, pathname) == WILD_MATCH)
            return WILD_MATCH;
        acrossFolders = true;
    }
    // A star at the pattern's end takes all the text that is left, so no search is needed, just a
    // look for a "/" it may not cross.
    if (p == pe)
        return (acrossFolders || !memchr(t, '/', (size_t)(te - t))) ? WILD_MATCH : WILD_NO_MATCH;
    // With "/" next in the pattern, a star bound to one folder can end only at the text's next
    // "/", so there is a single place to go on from instead of a search.
    if (!acrossFolders && *p == '/') {
        const Byte *slash = (const Byte *)memchr(t, '/', (size_t)(te - t));
        return slash ? Wild(start, p + 1, pe, slash + 1, te, pathname) : WILD_NO_MATCH;
    }
    for (;; ++t) {
        if (!IsWildcard(*p)) {
            // What the star takes ends before the next literal byte.
            Byte want = Fold(*p);
            while (t < te && (acrossFolders || *t != '/') && Fold(*t) != want)
                ++t;
            // Running out of text means that the literal occurs nowhere further on, which no
            // earlier star can change. Stopping at a "/" rules out this star alone, so an earlier
            // "**" may still try again.
            if (t == te || Fold(*t) != want)
                return t == te ? WILD_ABORT_ALL : WILD_NO_MATCH;
        }
        // Each round tries the rest of the pattern with the star ending at t. For "*.c" on "a.c.c"
        // the first "." leaves ".c" unmatched, which gives WILD_NO_MATCH; the next "." is tried
        // and matches to the end.
        int result = Wild(start, p, pe, t, te, pathname);
        if (result != WILD_NO_MATCH)
            return result;
        // Tested after the attempt, so that the star may also end right at a "/" or at the end of
        // the text.
        if (t == te || (!acrossFolders && *t == '/'))
            return WILD_NO_MATCH;
    }
}

// Matches the whole of p to pe against the whole of t to te, a byte of text for each step of the
// pattern. The first star hands everything left to WildStar, which calls back here for each place
// the star could end. start is the pattern's beginning, passed along so that WildStar can tell
// whether a "**" stands first.
int Wild(const Byte *start, const Byte *p, const Byte *pe, const Byte *t, const Byte *te, bool pathname)
{
    for (; p < pe; ++p, ++t) {
        if (*p == '*')
            return WildStar(start, p, pe, t, te, pathname);
        // Pattern is left but no text, and it does not begin with a star, so it needs at least one
        // byte more. A star is looked at before this, since it may take nothing.
        if (t == te)
            return WILD_ABORT_ALL;
        Byte c = Fold(*t);
        switch (*p) {
        case '\\':
            // The escaped byte is compared as written, so "\D" takes no letter.
            if (++p == pe || *p != c)
                return p == pe ? WILD_ABORT_ALL : WILD_NO_MATCH;
            break;
        case '?':
            if (pathname && c == '/')
                return WILD_NO_MATCH;
            break;
        case '[': {
            const Byte *end = NULL;
            int result = MatchClass(p + 1, pe, c, pathname, &end);
            if (result != WILD_MATCH)
                return result;
            // end is already past the "]", and so is p after the loop's step only if it is counted
            // from there; p is set here and then advanced together with t.
            p = end;
            break;
        }
        default:
            if (Fold(*p) != c)
                return WILD_NO_MATCH;
        }
    }
    // Text left over is no abort: a star before this part may take more and bring the rest to the
    // end.
    return t == te ? WILD_MATCH : WILD_NO_MATCH;
}

// Blanks at the end of a line go, unless a backslash escapes one.
size_t TrimmedLength(const char *line, size_t length)
{
    // kept is the length up to the last byte that must stay. In "foo\" followed by two blanks the
    // backslash carries the first blank with it, so kept is 5 and only the second blank goes.
    size_t kept = 0;
    for (size_t i = 0; i < length; ++i) {
        if (line[i] == ' ')
            continue;
        // A backslash as the last byte escapes nothing; the line then stays whole, and the matcher
        // refuses such a pattern.
        if (line[i] == '\\' && ++i == length)
            return length;
        kept = i + 1;
    }
    return kept;
}

// The byte the text a rule matches must end with, folded, or RULE_ANY_LAST.
// A last byte that is no wildcard and no "]" is a literal the text ends with
// (a class before it has closed; an escaped one is compared folded on the
// text's side too).
int LastByteGroup(const char *pattern, int length)
{
    if (length == 0)
        return RULE_ANY_LAST;
    Byte last = (Byte)pattern[length - 1];
    return (IsWildcard(last) || last == ']') ? (int)RULE_ANY_LAST : (int)Fold(last);
}

// Works out once what every match needs, so that most rules can be settled without the matcher.
// The rule points into line, which must live as long as it does. "!/build/" becomes negative and
// folders only, loses both slashes and ends as the pattern "build" with length and literalLength
// 5.
void PrepareRule(IgnoreRule *rule, char *line, int number)
{
    rule->written = line;
    rule->line = number;
    rule->flags = 0;
    const char *p = line;
    if (*p == '!') {
        rule->flags |= RULE_NEGATIVE;
        ++p;
    }
    int length = (int)strlen(p);
    // The last "/" goes before the search for a "/" below, so "build/" still counts as a bare name
    // and matches at any depth. The text is not cut, which is why the pattern has to be read by
    // its length.
    if (length > 0 && p[length - 1] == '/') {
        --length;
        rule->flags |= RULE_FOLDERS_ONLY;
    }
    if (!memchr(p, '/', (size_t)length))
        rule->flags |= RULE_BASENAME;
    int literal = 0;
    while (literal < length && !IsWildcard((Byte)p[literal]))
        ++literal;
    // One star and then nothing but literal bytes, as in "*.obj", comes down to comparing the end
    // of the name. A lone "*" is left to the matcher.
    if (p[0] == '*' && length > 1) {
        int i = 1;
        while (i < length && !IsWildcard((Byte)p[i]))
            ++i;
        if (i == length)
            rule->flags |= RULE_ENDS_WITH;
    }
    // The leading "/" has done its work by keeping RULE_BASENAME off; paths come without one, so
    // it is dropped. It was counted as a literal byte, hence literal shrinks too.
    if (!(rule->flags & RULE_BASENAME) && p[0] == '/') {
        ++p;
        --length;
        --literal;
    }
    rule->pattern = p;
    rule->length = length;
    rule->literalLength = literal;
}

// byLast and groupStart of a parsed list (a counting sort by group).
void GroupRules(RuleList *list)
{
    // Each rule's group is kept from the counting pass for the placing pass. An empty list still
    // asks for one element rather than for zero bytes.
    int *groups = (int *)AllocateOrExit((size_t)(list->count ? list->count : 1) * sizeof(int));
    memset(list->groupStart, 0, sizeof list->groupStart);
    for (int i = 0; i < list->count; ++i) {
        groups[i] = LastByteGroup(list->rules[i].pattern, list->rules[i].length);
        // Counted one slot too high on purpose: after the running sum below, groupStart[g] is
        // where group g starts and groupStart[g + 1] where it ends.
        ++list->groupStart[groups[i] + 1];
    }
    for (int g = 1; g <= RULE_ANY_LAST + 1; ++g)
        list->groupStart[g] += list->groupStart[g - 1];
    // A copy serves as the moving write positions, because groupStart itself has to keep the
    // borders for LastMatchingRule.
    int next[RULE_ANY_LAST + 1];
    memcpy(next, list->groupStart, sizeof next);
    list->byLast = (int *)AllocateOrExit((size_t)(list->count ? list->count : 1) * sizeof(int));
    // Rules are placed in rising order, so the indices within a group rise as well; the merge in
    // LastMatchingRule depends on it.
    for (int i = 0; i < list->count; ++i)
        list->byLast[next[groups[i]]++] = i;
    free(groups);
}

// Takes the cheapest test that is exact: equality for a pattern without wildcards, the tail for
// RULE_ENDS_WITH, else the matcher. For "*.obj" and "main.obj" the last 4 bytes of the name are
// compared with ".obj".
bool MatchesBasename(const IgnoreRule *rule, const char *name, size_t length)
{
    size_t patternLength = (size_t)rule->length;
    if (rule->literalLength == rule->length)
        return patternLength == length && SameFolded(rule->pattern, name, length);
    if (rule->flags & RULE_ENDS_WITH)
        return patternLength - 1 <= length &&
               SameFolded(rule->pattern + 1, name + length - (patternLength - 1), patternLength - 1);
    return MatchesWildcard(rule->pattern, patternLength, name, length, false);
}

// path relative to the rule file's folder.
bool MatchesPathname(const IgnoreRule *rule, const char *path, size_t length)
{
    const char *pattern = rule->pattern;
    size_t patternLength = (size_t)rule->length;
    size_t literal = (size_t)rule->literalLength;
    if (literal) {
        if (literal > length || !SameFolded(pattern, path, literal))
            return false;
        pattern += literal;
        patternLength -= literal;
        path += literal;
        length -= literal;
        if (!patternLength && !length)
            return true;
    }
    return MatchesWildcard(pattern, patternLength, path, length, true);
}

// path holds a folder without a "/" at its end, so the bytes after the last "/" are its name. base
// must not exceed length; ExcludedByRules skips the scopes where it would.
bool RuleMatches(const IgnoreRule *rule, const char *path, size_t length, size_t base, bool folder)
{
    if ((rule->flags & RULE_FOLDERS_ONLY) && !folder)
        return false;
    if (rule->flags & RULE_BASENAME) {
        size_t name = length;
        while (name > 0 && path[name - 1] != '/')
            --name;
        return MatchesBasename(rule, path + name, length - name);
    }
    return MatchesPathname(rule, path + base, length - base);
}

// The bytes of a small file, terminated; NULL when it cannot be read.
char *ReadSmallFile(const WCHAR *path, size_t *count)
{
    WCHAR platformPath[PLATFORM_PATH_SIZE];
    // Sharing for writing and deletion lets the file be read while an editor or git holds it open
    // or replaces it.
    HANDLE file = CreateFileW(PlatformPath(path, platformPath, PLATFORM_PATH_SIZE), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return NULL;
    char *bytes = NULL;
    LARGE_INTEGER size;
    DWORD read = 0;
    // Only disk files are read, as a pipe or a device could block or have no size. The limit also
    // keeps the size within the DWORD that ReadFile takes.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart <= RULE_FILE_LIMIT) {
        bytes = (char *)AllocateOrExit((size_t)size.QuadPart + 1);
        if (ReadFile(file, bytes, (DWORD)size.QuadPart, &read, NULL)) {
            // The count comes from what was read, not from the size asked for earlier, since the
            // file may have shrunk in between.
            bytes[read] = 0;
            *count = read;
        } else {
            free(bytes);
            bytes = NULL;
        }
    }
    CloseHandle(file);
    return bytes;
}

// folder, "\" and name into out; false when it does not fit.
bool JoinPath(WCHAR *out, size_t capacity, const WCHAR *folder, const WCHAR *name)
{
    size_t folderLength = wcslen(folder), nameLength = wcslen(name);
    bool slash = folderLength > 0 && folder[folderLength - 1] != L'\\' && folder[folderLength - 1] != L'/';
    // slash adds 0 or 1: "C:\a" and ".git" need 4 + 1 + 4 and one for the terminator, 10 in all.
    // Nothing is written when this fails.
    if (folderLength + slash + nameLength + 1 > capacity)
        return false;
    memcpy(out, folder, folderLength * sizeof(WCHAR));
    if (slash)
        out[folderLength++] = L'\\';
    memcpy(out + folderLength, name, (nameLength + 1) * sizeof(WCHAR));
    return true;
}

// The first line of a small file, as a path relative to folder when it is
// not absolute, after prefix (such as "gitdir:"); false when there is none.
bool ReadPathFile(const WCHAR *file, const char *prefix, const WCHAR *folder, WCHAR *out, size_t capacity)
{
    size_t count = 0;
    char *bytes = ReadSmallFile(file, &count);
    if (!bytes)
        return false;
    size_t skip = strlen(prefix);
    bool found = strncmp(bytes, prefix, skip) == 0;
    char *value = bytes + skip;
    while (*value == ' ' || *value == '\t')
        ++value;
    size_t length = strcspn(value, "\r\n");
    while (length > 0 && (value[length - 1] == ' ' || value[length - 1] == '\t'))
        --length;
    WCHAR wide[LONG_PATH];
    int units = found && length > 0 ? MultiByteToWideChar(CP_UTF8, 0, value, (int)length, wide, LONG_PATH - 1) : 0;
    free(bytes);
    if (units <= 0)
        return false;
    wide[units] = 0;
    // Either slash counts, and a drive letter with ":" too. Anything else is joined to folder as
    // written, so a "../.." stays in the result.
    bool absolute = wide[0] == L'\\' || wide[0] == L'/' || (units > 1 && wide[1] == L':');
    if (absolute) {
        if ((size_t)units + 1 > capacity)
            return false;
        memcpy(out, wide, ((size_t)units + 1) * sizeof(WCHAR));
        return true;
    }
    return JoinPath(out, capacity, folder, wide);
}

// The repository's folder (".git", or the one a linked worktree's ".git"
// file names) and its common folder (where that folder's "commondir"
// leads, else itself), LONG_PATH characters each.
bool RepositoryFolders(const WCHAR *root, WCHAR *gitDir, WCHAR *common)
{
    WCHAR dotGit[LONG_PATH], path[LONG_PATH];
    if (!JoinPath(dotGit, LONG_PATH, root, L".git"))
        return false;
    // ".git" is a folder in an ordinary repository and a text file in a linked worktree, where its
    // "gitdir:" line leads to the real one.
    DWORD attributes = GetFileAttributesW(dotGit);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        wcscpy(gitDir, dotGit);
    else if (!ReadPathFile(dotGit, "gitdir:", root, gitDir, LONG_PATH))
        return false;
    // "commondir" exists for linked worktrees; when it is missing or can't be read, both folders
    // are the same one.
    if (!JoinPath(path, LONG_PATH, gitDir, L"commondir") || !ReadPathFile(path, "", gitDir, common, LONG_PATH))
        wcscpy(common, gitDir);
    return true;
}

// The repository's own rules: info/exclude of its common folder.
bool ReadRepositoryRules(const WCHAR *root, RuleList *list)
{
    WCHAR gitDir[LONG_PATH], common[LONG_PATH], path[LONG_PATH];
    return RepositoryFolders(root, gitDir, common) && JoinPath(path, LONG_PATH, common, L"info\\exclude") &&
           ReadRuleFile(path, list);
}

// The root's index, of its own folder (a linked worktree has one of its own).
void PushRepository(RuleStack *stack, const WCHAR *root, size_t base)
{
    if (stack->repositoryCount == stack->repositoryCapacity) {
        stack->repositoryCapacity = stack->repositoryCapacity ? stack->repositoryCapacity * 2 : 4;
        stack->repositories = (RuleRepository *)ReallocateOrExit(stack->repositories,
                                                        (size_t)stack->repositoryCapacity * sizeof(RuleRepository));
    }
    // The entry is pushed even when there is no index. As the top one it then hides the index of a
    // repository further out, which knows nothing of the paths in here.
    RuleRepository &repository = stack->repositories[stack->repositoryCount++];
    repository.base = base;
    WCHAR gitDir[LONG_PATH], common[LONG_PATH], path[LONG_PATH];
    // tracked has been filled in only where hasIndex is true; the element is not zeroed, so
    // hasIndex must be asked before tracked is used or freed.
    repository.hasIndex = RepositoryFolders(root, gitDir, common) && JoinPath(path, LONG_PATH, gitDir, L"index") &&
                          ReadTrackedPaths(path, &repository.tracked);
}

// Later scopes win over earlier ones, so the order of the calls is the order of precedence. owned
// tells whether LeaveRuleFolder frees the list; the global one is shared and is not.
void PushScope(RuleStack *stack, const RuleList *list, size_t base, bool owned)
{
    if (stack->count == stack->capacity) {
        stack->capacity = stack->capacity ? stack->capacity * 2 : 16;
        stack->scopes = (RuleScope *)ReallocateOrExit(stack->scopes, (size_t)stack->capacity * sizeof(RuleScope));
    }
    RuleScope &scope = stack->scopes[stack->count++];
    scope.list = list;
    scope.base = base;
    scope.owned = owned;
}

// A list of the stack's own, or NULL when the file cannot be read.
RuleList *ReadOwnedList(bool (*read)(const WCHAR *, RuleList *), const WCHAR *path)
{
    RuleList *list = (RuleList *)AllocateZeroedOrExit(1, sizeof(RuleList));
    if (read(path, list))
        return list;
    // Freeing the struct alone is enough: both readers passed here fail before they have allocated
    // anything in the list.
    free(list);
    return NULL;
}

// The value of core.excludesFile in a git configuration file's text (its
// last one, as git takes it), unquoted, into value; false when it is unset.
bool ExcludesFileSetting(const char *text, char *value, size_t capacity)
{
    bool inCore = false, found = false;
    for (const char *line = text; *line;) {
        size_t length = strcspn(line, "\n");
        const char *next = line[length] ? line + length + 1 : line + length;
        const char *p = line, *end = line + length;
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        if (p < end && *p == '[') {
            const char *close = (const char *)memchr(p, ']', (size_t)(end - p));
            // "]" five bytes after "[" leaves room for exactly "core", so a section with a
            // subsection name in quotes is not taken for it.
            inCore = close && close - p == 5 && _strnicmp(p + 1, "core", 4) == 0;
        } else if (inCore && (size_t)(end - p) > 12 && _strnicmp(p, "excludesfile", 12) == 0) {
            const char *q = p + 12;
            while (q < end && (*q == ' ' || *q == '\t'))
                ++q;
            // Demanding "=" right after the blanks turns down longer names that merely begin with
            // the same twelve letters.
            if (q < end && *q == '=') {
                ++q;
                while (q < end && (*q == ' ' || *q == '\t'))
                    ++q;
                // out counts the bytes written and kept the length up to the last one that is
                // quoted or no blank. In the value "a b" without quotes, followed by two blanks
                // and a "#", out reaches 5 and kept stays 3, so the inner blank remains and the
                // outer ones go.
                size_t out = 0, kept = 0;
                bool quoted = false;
                for (; q < end && *q != '\r'; ++q) {
                    char c = *q;
                    if (!quoted && (c == ';' || c == '#'))
                        break;
                    if (c == '"') {
                        quoted = !quoted;
                        continue;
                    }
                    if (c == '\\' && q + 1 < end) {
                        c = *++q;
                        c = c == 'n' ? '\n' : c == 't' ? '\t' : c;
                    }
                    if (out + 1 < capacity)
                        value[out++] = c;
                    if (quoted || (c != ' ' && c != '\t'))
                        kept = out;
                }
                value[kept] = 0;
                // A later line overwrites both value and found, so the last one decides, even when
                // it is empty and thus unsets the value.
                found = kept > 0;
            }
        }
        line = next;
    }
    return found;
}

} // namespace

// The pattern has to cover the whole text, not a part of it; an empty pattern matches only an
// empty text.
bool MatchesWildcard(const char *pattern, size_t patternLength, const char *text, size_t textLength, bool pathname)
{
    const Byte *p = (const Byte *)pattern;
    const Byte *t = (const Byte *)text;
    return Wild(p, p, p + patternLength, t, t + textLength, pathname) == WILD_MATCH;
}

// Takes a copy of bytes and cuts it into terminated lines in place; the rules point into that
// copy. The list is cleared without being freed, so one that still holds rules must go through
// FreeRuleList first. source may be NULL.
void ParseRules(const char *bytes, size_t count, const WCHAR *source, RuleList *list)
{
    memset(list, 0, sizeof *list);
    if (source) {
        size_t length = wcslen(source) + 1;
        list->source = (WCHAR *)AllocateOrExit(length * sizeof(WCHAR));
        memcpy(list->source, source, length * sizeof(WCHAR));
    }
    // A UTF-8 byte order mark would otherwise become part of the first rule, which would then
    // match nothing it was meant for.
    if (count >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
        bytes += 3;
        count -= 3;
    }
    list->text = (char *)AllocateOrExit(count + 1);
    memcpy(list->text, bytes, count);
    list->text[count] = 0;
    // One more than the newlines, an upper bound for the rules: "a", an empty line and "b", each
    // ended by a newline, give 4 lines and 2 rules. The array is never grown afterwards.
    int lines = 1;
    for (size_t i = 0; i < count; ++i)
        lines += list->text[i] == '\n';
    list->rules = (IgnoreRule *)AllocateOrExit((size_t)lines * sizeof(IgnoreRule));
    char *line = list->text;
    for (int number = 1; number <= lines; ++number) {
        char *newline = (char *)memchr(line, '\n', (size_t)(list->text + count - line));
        size_t length = newline ? (size_t)(newline - line) : strlen(line);
        char *next = newline ? newline + 1 : line + length;
        // The carriage return goes before the blanks are trimmed; left in place, it would be the
        // last byte and shield the blanks in front of it.
        if (length > 0 && line[length - 1] == '\r')
            --length;
        line[length] = 0;   // a NUL inside the line ends it, as in git
        length = TrimmedLength(line, strlen(line));
        line[length] = 0;
        // Blank lines, comments and the bare "!", "/" and "!/" make no rule but still count as
        // lines, so a rule's number is its line in the file. An escaped "#" passes, as its line
        // begins with the backslash.
        bool empty = length == 0 || line[0] == '#' || (line[0] == '!' && line[1] == 0) ||
                     (line[0] == '/' && line[1] == 0) || (line[0] == '!' && line[1] == '/' && line[2] == 0);
        if (!empty)
            PrepareRule(&list->rules[list->count++], line, number);
        line = next;
    }
    GroupRules(list);
}

// list is empty after a failure, so handing it to FreeRuleList does no harm either way.
bool ReadRuleFile(const WCHAR *path, RuleList *list)
{
    memset(list, 0, sizeof *list);
    size_t count = 0;
    char *bytes = ReadSmallFile(path, &count);
    if (!bytes)
        return false;
    ParseRules(bytes, count, path, list);
    free(bytes);
    return true;
}

// The rules' written and pattern texts go with text, so a RuleVerdict that names a rule of this
// list must not be used afterwards.
void FreeRuleList(RuleList *list)
{
    free(list->source);
    free(list->text);
    free(list->rules);
    free(list->byLast);
    memset(list, 0, sizeof *list);
}

// The first match found is the answer, because the candidates come in falling order of their place
// in the file. NULL means that no rule speaks of the path, which differs from a negative rule that
// matched.
const IgnoreRule *LastMatchingRule(const RuleList *list, const char *path, size_t length, size_t base, bool folder)
{
    if (length == 0 || list->count == 0)
        return NULL;
    // The rules that may match, newest first: the group of the path's last
    // byte and the group that any path may match, merged.
    int group = Fold((Byte)path[length - 1]);
    // Suppose "*.o", "build", "foo*" and "*.lo" are rules 0 to 3. For "x.o" the group of "o" holds
    // 0 and 3 and the other group 2, so 3, 2 and 0 are tried and "build" is never looked at.
    int a = list->groupStart[group + 1] - 1, aEnd = list->groupStart[group];
    int b = list->groupStart[RULE_ANY_LAST + 1] - 1, bEnd = list->groupStart[RULE_ANY_LAST];
    while (a >= aEnd || b >= bEnd) {
        int index;
        // With b used up, the loop's condition ensures that a still has a rule; otherwise the
        // higher index, the later line, goes first.
        if (b < bEnd || (a >= aEnd && list->byLast[a] > list->byLast[b]))
            index = list->byLast[a--];
        else
            index = list->byLast[b--];
        const IgnoreRule *rule = &list->rules[index];
        if (RuleMatches(rule, path, length, base, folder))
            return rule;
    }
    return NULL;
}

// global may be NULL. It is borrowed: it has to outlive the stack, and FreeRuleStack leaves it
// alone.
void InitRuleStack(RuleStack *stack, const RuleList *global)
{
    memset(stack, 0, sizeof *stack);
    stack->global = global;
}

void FreeRuleStack(RuleStack *stack)
{
    // A mark of zeros unwinds everything, so this also works in the middle of a walk, with folders
    // still entered.
    RuleMark none = { 0, 0, 0 };
    LeaveRuleFolder(stack, none);
    free(stack->scopes);
    free(stack->repositories);
    stack->scopes = NULL;
    stack->repositories = NULL;
    stack->capacity = 0;
    stack->repositoryCapacity = 0;
}

// base is the length of the folder's own path with its "/", so for "src/lib" it is 8 and
// "src/lib/a.c" is seen by these rules as "a.c". The mark describes the stack before anything was
// pushed and goes back to LeaveRuleFolder when the walk leaves the folder.
RuleMark EnterRuleFolder(RuleStack *stack, const WCHAR *folder, size_t base, bool repositoryRoot, bool ruleFile)
{
    RuleMark mark = { stack->count, stack->floor, stack->repositoryCount };
    if (repositoryRoot) {
        PushRepository(stack, folder, base);
        // Raising the floor hides the scopes of an outer repository while the walk is in this one.
        // They stay on the stack and count again once the mark restores the old floor.
        stack->floor = stack->count;
        // Pushed from weakest to strongest: the global rules, then the repository's exclude file,
        // then ".gitignore", which therefore has the last word.
        if (stack->global)
            PushScope(stack, stack->global, base, false);
        if (RuleList *exclude = ReadOwnedList(ReadRepositoryRules, folder))
            PushScope(stack, exclude, base, true);
    }
    WCHAR path[LONG_PATH];
    if (ruleFile && JoinPath(path, LONG_PATH, folder, L".gitignore")) {
        if (RuleList *list = ReadOwnedList(ReadRuleFile, path))
            PushScope(stack, list, base, true);
    }
    return mark;
}

// Cuts the stack back to mark, however many folders were entered since. Verdicts that point into
// the freed lists end here as well.
void LeaveRuleFolder(RuleStack *stack, RuleMark mark)
{
    while (stack->count > mark.count) {
        RuleScope &scope = stack->scopes[--stack->count];
        if (scope.owned) {
            // The const can be cast away because owned is set just for lists that ReadOwnedList
            // allocated.
            RuleList *list = (RuleList *)scope.list;
            FreeRuleList(list);
            free(list);
        }
    }
    stack->floor = mark.floor;
    while (stack->repositoryCount > mark.repositoryCount) {
        RuleRepository &repository = stack->repositories[--stack->repositoryCount];
        if (repository.hasIndex)
            FreeTrackedPaths(&repository.tracked);
    }
}

// Asks the innermost repository alone. For a folder the question is whether some tracked path lies
// inside it, so that a walk can tell an ignored folder that still holds tracked files.
bool TrackedByRepository(const RuleStack *stack, const char *path, size_t length, bool folder)
{
    if (stack->repositoryCount == 0)
        return false;
    const RuleRepository &repository = stack->repositories[stack->repositoryCount - 1];
    // A base at or past the end means that the path is not inside the repository's folder, and
    // there is no relative part to look up.
    if (!repository.hasIndex || repository.base >= length)
        return false;
    const char *inside = path + repository.base;
    size_t insideLength = length - repository.base;
    return folder ? HoldsTrackedPaths(&repository.tracked, inside, insideLength)
                  : IsTrackedPath(&repository.tracked, inside, insideLength);
}

// Judges this one path and not the folders above it: a file in an excluded folder is not reported
// unless a rule matches the file itself, so callers must test folders on the way down. verdict may
// be NULL; when a negative rule decided, the result is false but verdict names that rule.
bool ExcludedByRules(const RuleStack *stack, const char *path, size_t length, bool folder, RuleVerdict *verdict)
{
    for (int i = stack->count - 1; i >= stack->floor; --i) {
        const RuleScope &scope = stack->scopes[i];
        // A rule file has no say over its own folder or anything outside it: "sub" has length 3,
        // and the scope of "sub/" has base 4.
        if (scope.base >= length)
            continue;
        if (const IgnoreRule *rule = LastMatchingRule(scope.list, path, length, scope.base, folder)) {
            if (verdict) {
                verdict->list = scope.list;
                verdict->rule = rule;
            }
            return !(rule->flags & RULE_NEGATIVE);
        }
    }
    if (verdict) {
        verdict->list = NULL;
        verdict->rule = NULL;
    }
    return false;
}

bool IsRepositoryRoot(const WCHAR *folder)
{
    WCHAR path[LONG_PATH];
    if (!JoinPath(path, LONG_PATH, folder, L".git"))
        return false;
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        WCHAR gitDir[LONG_PATH];
        // The folder it names is not needed here; that the file has a usable "gitdir:" line is
        // enough.
        return ReadPathFile(path, "gitdir:", folder, gitDir, LONG_PATH);
    }
    // An empty or unrelated folder called ".git" does not make a repository; it must hold HEAD.
    return JoinPath(path, LONG_PATH, folder, L".git\\HEAD") && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Climbs from folder itself upwards, cutting root in place, so root is both the work buffer and
// the result. "C:\src\app" is tried first, then "C:\src", then "C:". The result has no separator
// at its end.
bool FindRepositoryRoot(const WCHAR *folder, WCHAR *root, size_t capacity)
{
    size_t length = wcslen(folder);
    if (length + 1 > capacity)
        return false;
    memcpy(root, folder, (length + 1) * sizeof(WCHAR));
    while (length > 0 && (root[length - 1] == L'\\' || root[length - 1] == L'/'))
        root[--length] = 0;
    bool share = length > 2 && root[0] == L'\\' && root[1] == L'\\';
    while (length > 0) {
        if (IsRepositoryRoot(root))
            return true;
        while (length > 0 && root[length - 1] != L'\\' && root[length - 1] != L'/')
            --length;
        if (length == 0)
            break;
        root[--length] = 0;   // the separator; "C:" is looked at as "C:\"
        // A share's root "\\server\share" is the top; "\\server" holds no folder.
        if (share && !wcschr(root + 2, L'\\'))
            break;
    }
    // Cleared so that the last folder tried is not mistaken for a find.
    root[0] = 0;
    return false;
}

// Gives the path without looking whether a file is there; reading it is left to the caller.
bool GlobalRuleFile(WCHAR *path, size_t capacity)
{
    WCHAR profile[LONG_PATH], config[LONG_PATH];
    DWORD length = GetEnvironmentVariableW(L"USERPROFILE", profile, LONG_PATH);
    if (length == 0 || length >= LONG_PATH || !JoinPath(config, LONG_PATH, profile, L".gitconfig"))
        return false;
    size_t count = 0;
    char *text = ReadSmallFile(config, &count);
    // One UTF-16 unit takes at most 3 bytes of UTF-8, so this holds any value that could fit in
    // wide.
    char value[LONG_PATH * 3];
    bool set = text && ExcludesFileSetting(text, value, sizeof value);
    free(text);
    // No configuration file and no setting in it lead to the same place, git's default under the
    // profile.
    if (!set)
        return JoinPath(path, capacity, profile, L".config\\git\\ignore");
    const char *rest = value;
    bool home = value[0] == '~' && (value[1] == '/' || value[1] == '\\');
    if (home)
        rest += 2;
    // The -1 below converts the terminator too, so wide needs no closing; a value too long for it
    // gives 0 and fails.
    WCHAR wide[LONG_PATH];
    int units = MultiByteToWideChar(CP_UTF8, 0, rest, -1, wide, LONG_PATH);
    if (units <= 0)
        return false;
    // Done before the test for an absolute path, which then has to know the backslash alone.
    for (WCHAR *c = wide; *c; ++c) {
        if (*c == L'/')
            *c = L'\\';
    }
    bool absolute = wide[0] == L'\\' || (wide[0] && wide[1] == L':');
    if (home || !absolute)
        return JoinPath(path, capacity, profile, wide);
    if (wcslen(wide) + 1 > capacity)
        return false;
    wcscpy(path, wide);
    return true;
}

bool IsVersionControlEntry(const WCHAR *name, bool folder)
{
    static const WCHAR *const names[] = { L".git", L".hg", L".svn", L".bzr", L"_darcs", L"CVS" };
    // This filter must let through the first letter of every entry in names, in both cases where
    // it is a letter, or the comparison below never sees it.
    if (name[0] != L'.' && name[0] != L'_' && name[0] != L'C' && name[0] != L'c')
        return false;   // most names, at once
    for (const WCHAR *known : names) {
        // ".git" counts as a file too, as in a linked worktree; the others count as folders only.
        // The pointer comparison relies on ".git" staying first in names.
        if (_wcsicmp(known, name) == 0)
            return folder || known == names[0];
    }
    return false;
}

// Prepares the stack for a walk that starts at top, below a repository's root. For the root "C:\r"
// and top "C:\r\src\gen", rel becomes "src/gen/" and the rules of "C:\r" and "C:\r\src" are
// entered; those of top itself are left to the caller. The result is false when top or a folder
// above it is left out. The marks are not kept, so these scopes stay until the stack is freed.
bool EnterRulesAbove(RuleStack *stack, const WCHAR *top, char *rel, size_t capacity, WalkTop *where)
{
    memset(where, 0, sizeof *where);
    rel[0] = 0;
    WCHAR folder[LONG_PATH];
    // With no repository, or with top itself as the root, nothing lies above to enter, and rel
    // stays empty.
    if (!FindRepositoryRoot(top, folder, LONG_PATH) || wcslen(folder) >= wcslen(top))
        return true;
    where->insideRepository = true;
    EnterRuleFolder(stack, folder, 0, true, true);
    size_t length = wcslen(folder);
    const WCHAR *rest = top + length + 1;
    while (*rest) {
        size_t nameLength = wcscspn(rest, L"\\/");
        WCHAR name[MAX_PATH];
        if (nameLength >= MAX_PATH || length + 1 + nameLength >= LONG_PATH)
            break;
        memcpy(name, rest, nameLength * sizeof(WCHAR));
        name[nameLength] = 0;
        // One byte of the capacity is held back for the "/" that is added after the name.
        size_t bytes = nameLength ? RuleName(name, rel + where->relLength, capacity - where->relLength - 1) : 0;
        if (bytes == 0)
            break;
        // Below a folder left out no rule counts: the path is only made whole.
        if (!where->excluded) {
            // Version control folders are left out whatever the rules say, so no "!" rule can
            // bring them back.
            bool versionControl = IsVersionControlEntry(name, true);
            if (versionControl || ExcludedByRules(stack, rel, where->relLength + bytes, true, &where->verdict)) {
                // verdict may still name a rule that let a folder further up through; no rule
                // decided here, so it is cleared.
                if (versionControl)
                    where->verdict.list = NULL, where->verdict.rule = NULL;
                where->excluded = true;
                where->excludedLength = where->relLength + bytes;
            }
        }
        where->relLength += bytes;
        rel[where->relLength++] = '/';
        rel[where->relLength] = 0;
        rest += nameLength + (rest[nameLength] ? 1 : 0);
        // Skips entering for the last name, which is top, and for folders below an excluded one,
        // whose rule files git does not read either.
        if (!*rest || where->excluded)
            continue;
        folder[length] = L'\\';
        memcpy(folder + length + 1, name, (nameLength + 1) * sizeof(WCHAR));
        length += 1 + nameLength;
        // The base is taken after the "/" was added, so paths below this folder begin right there.
        // Folders between root and top are entered as plain ones, since FindRepositoryRoot has
        // found the nearest repository already.
        EnterRuleFolder(stack, folder, where->relLength, false, true);
    }
    return !where->excluded;
}

// Writes name as UTF-8 and returns its length without the terminator. Plain ASCII names are copied
// directly; at the first other character the whole name is converted from its start, overwriting
// what was copied. An empty name gives 0 as a failure does, which EnterRulesAbove treats alike.
size_t RuleName(const WCHAR *name, char *out, size_t capacity)
{
    size_t i = 0;
    for (; name[i] && name[i] < 0x80; ++i) {
        // Keeps a byte for the terminator: a name of 3 letters needs a capacity of 4.
        if (i + 1 >= capacity)
            return 0;
        out[i] = (char)name[i];
    }
    if (!name[i]) {
        out[i] = 0;
        return i;
    }
    int bytes = WideCharToMultiByte(CP_UTF8, 0, name, -1, out, (int)capacity, NULL, NULL);
    // The -1 above made the call convert and count the terminator, which is taken off again here.
    return bytes > 0 ? (size_t)bytes - 1 : 0;
}
