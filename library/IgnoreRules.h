// Git's ignore rules: rule files (.gitignore, a repository's info/exclude,
// the user's global file) parsed and prepared once, and the paths of a walk
// judged by them as git judges them with core.ignorecase set, the way git
// runs on Windows. Paths are UTF-8, relative to a repository's root (or to
// the top of a walk outside any repository), folders separated by "/", as
// git sees them; only ASCII letters are folded.
#ifndef TAVRELLE_IGNORE_RULES_H
#define TAVRELLE_IGNORE_RULES_H

#include "library/GitIndex.h"

#include <windows.h>
#include <stddef.h>

enum {
    RULE_NEGATIVE = 1,       // "!pattern": takes a path back in
    RULE_FOLDERS_ONLY = 2,   // "pattern/": matches folders alone
    RULE_BASENAME = 4,       // no "/" but a trailing one: matches the last name at any depth
    RULE_ENDS_WITH = 8,      // "*literal": a suffix test does
    RULE_ANY_LAST = 256      // group of the rules whose last byte is no literal
};

// One line of a rule file, prepared. pattern is what is matched: without
// its "!", its trailing "/" and, for an anchored rule, its leading "/".
struct IgnoreRule {
    const char *pattern;
    int length;
    int literalLength;   // bytes of pattern before its first wildcard or "\"
    int flags;
    int line;            // in the rule file, from 1
    const char *written; // the line as the file holds it, trailing blanks cut
};

// The rules of one file in the file's order (the last that matches decides).
// byLast[groupStart[b]] to byLast[groupStart[b + 1] - 1] are the indices, in
// rising order, of the rules whose match must end with the folded byte b;
// group RULE_ANY_LAST holds the rest, which any path may match.
struct RuleList {
    WCHAR *source;   // the rule file, for the reasons a listing gives
    char *text;      // the file's bytes, each line terminated in place
    IgnoreRule *rules;
    int count;
    int *byLast;
    int groupStart[RULE_ANY_LAST + 2];
};

// Whether text matches a git wildcard pattern with folding as core.ignorecase
// folds: "*", "?" and "[...]" never take "/" when pathname is set, where
// "**" between slashes takes any number of folders.
bool MatchesWildcard(const char *pattern, size_t patternLength, const char *text, size_t textLength,
                     bool pathname);

// Parses the bytes of a rule file into list (which then owns a copy of them
// and of source): a UTF-8 byte-order mark, comments, blank lines, CR LF,
// trailing blanks unless escaped. FreeRuleList releases it.
void ParseRules(const char *bytes, size_t count, const WCHAR *source, RuleList *list);
// ParseRules of the file at path; false, with list empty, when it cannot be read.
bool ReadRuleFile(const WCHAR *path, RuleList *list);
void FreeRuleList(RuleList *list);

// The last rule of list that matches path (length bytes; its last name
// starts after the last "/"), or NULL. base: the bytes of path that name the
// rule file's folder, its "/" included (0 at a repository's root); folder:
// path is a folder.
const IgnoreRule *LastMatchingRule(const RuleList *list, const char *path, size_t length, size_t base,
                                   bool folder);

// The rule lists in force at one folder of a walk: the global file and the
// repository's info/exclude at the repository's root, then the .gitignore of
// every folder from that root down, the deepest last. A repository met on
// the walk starts over: floor hides the lists of the repository around it.
struct RuleScope {
    const RuleList *list;
    size_t base;    // bytes of the walk's relative path that name the list's folder
    bool owned;     // the stack frees the list when the scope goes
};
// A repository's root on the walk and what its index tracks.
struct RuleRepository {
    size_t base;            // bytes of the walk's relative path that name the root
    bool hasIndex;
    TrackedPaths tracked;
};
struct RuleStack {
    RuleScope *scopes;
    int count;
    int capacity;
    int floor;
    const RuleList *global;   // the user's global file, read once for a walk; may be NULL
    RuleRepository *repositories;   // the roots entered, the innermost last
    int repositoryCount;
    int repositoryCapacity;
};

// What decided about a path: the rule and its list (NULL rule: no rule).
struct RuleVerdict {
    const RuleList *list;
    const IgnoreRule *rule;
};

void InitRuleStack(RuleStack *stack, const RuleList *global);
void FreeRuleStack(RuleStack *stack);

// What EnterRuleFolder changed, for LeaveRuleFolder.
struct RuleMark {
    int count;
    int floor;
    int repositoryCount;
};

// Puts in force the rules of folder (its full path; base bytes of the walk's
// relative path name it, "/" included): when repositoryRoot, the global
// file and the repository's info/exclude first, above a floor, and the
// paths its index tracks; then, when ruleFile, its .gitignore. Each file is
// read here, once.
RuleMark EnterRuleFolder(RuleStack *stack, const WCHAR *folder, size_t base, bool repositoryRoot,
                         bool ruleFile);
void LeaveRuleFolder(RuleStack *stack, RuleMark mark);

// Whether the rules in force exclude path (relative, length bytes; the
// folder it lies in must be the last one entered); *verdict, when given,
// gets the rule that decided.
bool ExcludedByRules(const RuleStack *stack, const char *path, size_t length, bool folder,
                     RuleVerdict *verdict);

// Whether the innermost repository entered tracks path (relative, length
// bytes) or, for a folder, some file inside it: git lists a tracked file
// whatever its rules say, so the walk takes it and enters a folder left out
// that holds one, for its tracked files alone.
bool TrackedByRepository(const RuleStack *stack, const char *path, size_t length, bool folder);

// Whether folder (a full path) holds a ".git" that makes it a repository's
// root: a folder, or a file whose first line is "gitdir: ...".
bool IsRepositoryRoot(const WCHAR *folder);
// The closest folder at or above folder that IsRepositoryRoot, into root
// (capacity characters); false when there is none.
bool FindRepositoryRoot(const WCHAR *folder, WCHAR *root, size_t capacity);

// Whether an entry is where a version-control system keeps its data: a
// folder ".git", ".hg", ".svn", ".bzr", "_darcs" or "CVS", or the file
// ".git" of a linked worktree. A walk of the user's own files passes over it.
bool IsVersionControlEntry(const WCHAR *name, bool folder);

// Where a walk's top folder stands among the repositories.
struct WalkTop {
    bool insideRepository;   // a repository's root lies above the top folder
    bool excluded;           // the top folder lies in, or is, a folder its repository leaves out
    RuleVerdict verdict;     // the rule that left it out; NULL rule: a version-control folder
    size_t excludedLength;   // bytes of rel that name the folder left out
    size_t relLength;        // bytes of rel: the top's path from the repository's root, "/" included
};

// Puts in force the rules of the folders from the root of the repository
// that holds top (a full path, no trailing backslash) down to top's parent,
// judging every folder on the way and top itself as git would, and writes
// top's relative path into rel (capacity bytes). top's own rules are the
// caller's to enter: EnterRuleFolder(stack, top, relLength,
// !insideRepository, ...), the top of a walk outside any repository being
// taken as a root. False when top is left out (*where says why; rel is
// whole still, for TrackedByRepository).
bool EnterRulesAbove(RuleStack *stack, const WCHAR *top, char *rel, size_t capacity, WalkTop *where);

// The user's global rule file: core.excludesFile of %USERPROFILE%\.gitconfig
// ("~/" is the profile folder), else %USERPROFILE%\.config\git\ignore;
// false when there is no profile folder.
bool GlobalRuleFile(WCHAR *path, size_t capacity);

// name (wide, without folder) as UTF-8 into out; its length, or 0 when it
// does not fit capacity - 1 bytes.
size_t RuleName(const WCHAR *name, char *out, size_t capacity);

#endif
