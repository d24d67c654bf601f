/*
 * Tells for a single path whether the library shows it, and if not, which test stopped it.
 * JudgeLibraryPath runs the tests in order: settings, the file's attributes, its position under
 * the text folder, then JudgeByRules, JudgeByKind and finally FindInLibrary, which builds the real
 * library to look the path up. They share one PathVerdict, zeroed at the start, and a rule that
 * JudgeByRules notes there stays even when a later test settles the reason.
 */
#include "library/PathVerdict.h"
#include "platform/Allocate.h"

#include "library/FileKinds.h"
#include "library/FolderScan.h"
#include "library/IgnoreRules.h"
#include "library/LibraryOrder.h"
#include "text/TextEncoding.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// A UTF-16 unit takes at most three bytes of UTF-8, so four per character leave room for any path
// the verdict can hold.
enum { REL_SIZE = 4 * VERDICT_TEXT_SIZE };

// Takes length characters of a text that need not end there, so a leading part of a path can be
// copied; longer text is cut to fit the terminator.
void CopyText(WCHAR *out, const WCHAR *text, size_t length)
{
    if (length >= VERDICT_TEXT_SIZE)
        length = VERDICT_TEXT_SIZE - 1;
    memcpy(out, text, length * sizeof(WCHAR));
    out[length] = 0;
}

// The rule that decided about the path, left out or taken back in.
void NoteRule(PathVerdict *verdict, const RuleVerdict &rule)
{
    // The strings are copied because the rule lists are freed before the caller reads the verdict.
    lstrcpynW(verdict->source, rule.list->source ? rule.list->source : L"", VERDICT_TEXT_SIZE);
    verdict->line = rule.rule->line;
    lstrcpynA(verdict->pattern, rule.rule->written, VERDICT_TEXT_SIZE);
}

void TakeRule(PathVerdict *verdict, const RuleVerdict &rule)
{
    verdict->reason = PATH_IGNORED;
    NoteRule(verdict, rule);
}

// The text folder as the walk takes it: one trailing backslash dropped.
size_t TopLength(const WCHAR *folder)
{
    size_t length = wcslen(folder);
    if (length > 0 && folder[length - 1] == L'\\')
        --length;
    return length;
}

// The rules' judgement of every folder from the repository's root down to
// the path and of the path itself, as the walk makes it; false with the
// verdict filled when one of them is left out. Below a folder left out only
// what the repository tracks counts, and the verdict keeps that folder's rule.
bool JudgeByRules(const WCHAR *path, size_t topLength, PathVerdict *verdict)
{
    RuleList global;
    WCHAR file[VERDICT_TEXT_SIZE];
    bool hasGlobal = GlobalRuleFile(file, VERDICT_TEXT_SIZE) && ReadRuleFile(file, &global);
    RuleStack stack;
    InitRuleStack(&stack, hasGlobal ? &global : NULL);
    char *rel = (char *)AllocateOrExit(REL_SIZE);
    WCHAR folder[VERDICT_TEXT_SIZE];
    CopyText(folder, path, topLength);
    WalkTop top;
    // trackedOnly means that a folder on the way is left out, so that only tracked files below it
    // still count.
    bool trackedOnly = !EnterRulesAbove(&stack, folder, rel, REL_SIZE, &top), left = false;
    if (trackedOnly) {
        CopyText(verdict->where, folder, topLength);
        if (top.verdict.rule)
            TakeRule(verdict, top.verdict);
        else
            verdict->reason = PATH_VERSION_CONTROL;
        // A version-control folder has no rule and ends the judging at once; otherwise the top
        // must hold a tracked file. The - 1 drops the trailing "/" of rel.
        left = !top.verdict.rule || !TrackedByRepository(&stack, rel, top.relLength - 1, true);
    } else {
        EnterRuleFolder(&stack, folder, top.relLength, !top.insideRepository, true);
    }
    // length counts characters of path and relLength bytes of rel; both advance one name per turn.
    // With top C:\repo (7) and relLength 0, the name "build" moves them to 13 and, with its "/",
    // 6.
    size_t relLength = top.relLength, length = topLength;
    while (!left) {
        const WCHAR *name = path + length + 1;
        size_t nameLength = wcscspn(name, L"\\");
        bool last = !name[nameLength];
        WCHAR part[MAX_PATH];
        if (nameLength >= MAX_PATH)
            break;
        CopyText(part, name, nameLength);
        // The byte held back here is for the "/" added once the name proves to be a folder.
        size_t bytes = RuleName(part, rel + relLength, REL_SIZE - relLength - 1);
        length += 1 + nameLength;
        if (!bytes)
            break;
        RuleVerdict rule = { NULL, NULL };
        bool excluded = trackedOnly;
        if (IsVersionControlEntry(part, !last)) {
            verdict->reason = PATH_VERSION_CONTROL;
            CopyText(verdict->where, path, length);
            left = true;
            break;
        }
        // Rules are not asked below a folder left out, so the verdict keeps that folder's rule.
        if (!trackedOnly && ExcludedByRules(&stack, rel, relLength + bytes, !last, &rule)) {
            TakeRule(verdict, rule);
            CopyText(verdict->where, path, length);
            // A rule that decided without excluding is a negation; it is noted for the path
            // itself, not for folders above it.
            excluded = true;
        } else if (last && rule.rule) {
            NoteRule(verdict, rule);
        }
        if (excluded && !TrackedByRepository(&stack, rel, relLength + bytes, !last)) {
            left = true;
            break;
        }
        // Reaching this with excluded set means the repository tracks the entry. A reason set by
        // TakeRule is then replaced by that of JudgeByKind.
        verdict->tracked = excluded;
        trackedOnly = excluded;
        if (last)
            break;
        relLength += bytes;
        rel[relLength++] = '/';
        if (!trackedOnly) {
            CopyText(folder, path, length);
            EnterRuleFolder(&stack, folder, relLength, IsRepositoryRoot(folder), true);
        }
    }
    // The stack goes first, since it still points to the global list.
    FreeRuleStack(&stack);
    if (hasGlobal)
        FreeRuleList(&global);
    free(rel);
    return !left;
}

// Whether the kind takes the file at path by its name or, under TEXT_KIND, its start.
PathReason JudgeByKind(const SaverState *state, const WCHAR *path, const WCHAR *name)
{
    KindFilter filter;
    MakeKindFilter(state->fileKind, &filter);
    bool rules = filter.kind == SOURCE_KIND || filter.kind == TEXT_KIND;
    if (rules && IsGeneratedName(name))
        return PATH_GENERATED;
    if (KindListOf(&filter, name) < 0)
        return PATH_OTHER_KIND;
    if (filter.kind != TEXT_KIND || IsTextName(name))
        return PATH_SHOWN;
    WIN32_FILE_ATTRIBUTE_DATA data;
    // An empty file counts as text without being opened.
    if (GetFileAttributesExW(path, GetFileExInfoStandard, &data) && data.nFileSizeHigh == 0 &&
        data.nFileSizeLow == 0)
        return PATH_SHOWN;
    unsigned char *start = (unsigned char *)AllocateOrExit(TEXT_LOOKAHEAD);
    bool text = StartsAsText(path, start);
    free(start);
    return text ? PATH_SHOWN : PATH_NOT_TEXT;
}

// Where the library, built and ordered as the saver does, holds path.
void FindInLibrary(SaverState *state, PathVerdict *verdict)
{
    BuildLibrary(state);
    if (state->fileCount > 0)
        OrderLibrary(state);
    verdict->count = state->fileCount;
    // Holds unless the loop finds the path: with a cap of 100, a library of 100 files means past
    // the cap, one of 99 not reached.
    verdict->reason = state->fileCount >= state->maxSearchFiles ? PATH_PAST_CAP : PATH_NOT_REACHED;
    for (int i = 0; i < state->fileCount; ++i) {
        if (_wcsicmp(state->fileList[i], verdict->path) == 0) {
            verdict->reason = PATH_SHOWN;
            verdict->place = i + 1;
            return;
        }
    }
}

} // namespace

void JudgeLibraryPath(SaverState *state, const WCHAR *path, PathVerdict *verdict)
{
    memset(verdict, 0, sizeof *verdict);
    DWORD full = GetFullPathNameW(path, VERDICT_TEXT_SIZE, verdict->path, NULL);
    if (full == 0 || full >= VERDICT_TEXT_SIZE)
        lstrcpynW(verdict->path, path, VERDICT_TEXT_SIZE);
    KindFilter filter;
    MakeKindFilter(state->fileKind, &filter);
    size_t topLength = TopLength(state->textFolder);
    const WCHAR *below = verdict->path + topLength;
    DWORD attributes = GetFileAttributesW(verdict->path);
    if (state->textFolder[0] == 0)
        verdict->reason = PATH_NO_FOLDER;
    else if (filter.listCount == 0 || state->maxSearchFiles <= 0)
        verdict->reason = PATH_NO_KIND;
    else if (attributes == INVALID_FILE_ATTRIBUTES)
        verdict->reason = PATH_MISSING;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        verdict->reason = PATH_NOT_A_FILE;
    else if (wcslen(verdict->path) <= topLength + 1 || _wcsnicmp(verdict->path, state->textFolder, topLength) != 0 ||
             below[0] != L'\\')
        verdict->reason = PATH_OUTSIDE;
    else if (wcschr(below + 1, L'\\') && state->searchSubfolders != 1)
        verdict->reason = PATH_IN_SUBFOLDER;
    else if ((filter.kind == SOURCE_KIND || filter.kind == TEXT_KIND) &&
             !JudgeByRules(verdict->path, topLength, verdict))
        return;
    else if ((verdict->reason = JudgeByKind(state, verdict->path, wcsrchr(verdict->path, L'\\') + 1)) == PATH_SHOWN)
        FindInLibrary(state, verdict);
}
