// Git's ignore rules: the matcher against git's own verdicts, the parsing of
// rule files and the user's global file.
#include "library/IgnoreRules.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string.h>
#include <string>

namespace {

// One rule file in force at the root, as the walk has it.
struct OneRuleFile {
    // The rules parsed from the test's text. The stack is given this list's address, so the list
    // has to live as long as the stack and is freed after it.
    RuleList list;
    RuleStack stack;
    // Parse first, then hand the list to the stack, then enter the root folder; Excludes asks only
    // the stack.
    explicit OneRuleFile(const char *text)
    {
        // The rules come from the text, so the path only names their source; a verdict gives it
        // back as list->source.
        ParseRules(text, strlen(text), L"C:\\repo\\.gitignore", &list);
        InitRuleStack(&stack, &list);
        // The folder does not exist, so no .gitignore on disk can add to the rules under test. The
        // 0 is the length of the folder's part of the judged paths, nothing at the root.
        EnterRuleFolder(&stack, L"C:\\no such folder\\for a rule test", 0, true, false);
    }
    ~OneRuleFile()
    {
        FreeRuleStack(&stack);
        FreeRuleList(&list);
    }
    // A copy would have a second destructor free the same list and stack.
    OneRuleFile(const OneRuleFile &) = delete;
    OneRuleFile &operator=(const OneRuleFile &) = delete;

    // As the walk judges path: every folder on its way first, and nothing
    // below a folder left out.
    bool Excludes(const std::string &path, bool folder, RuleVerdict *verdict = NULL) const
    {
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            if (ExcludedByRules(&stack, path.c_str(), slash, true, verdict))
                return true;
        }
        // Reached only when no parent is excluded. The caller's folder flag counts for the last
        // name alone; the parents above are folders by position.
        return ExcludedByRules(&stack, path.c_str(), path.size(), folder, verdict);
    }
};

} // namespace

// Every expectation is what "git -c core.ignorecase=true check-ignore" says
// for the same rule file and path, git's quirks under folding included: a
// single capital in a class ("[D]") or after a backslash matches no letter.
TEST(IgnoreRules, JudgeAsGitDoes)
{
    const struct {
        const char *rules;
        const char *path;
        bool folder;
        bool ignored;
    } rows[] = {
    /* 0 */ { "# comment\n\nfoo", "foo", false, true },
    /* 1 */ { "#foo", "#foo", false, false },
    /* 2 */ { "\\#foo", "#foo", false, true },
    /* 3 */ { "\\!foo", "!foo", false, true },
    /* 4 */ { "foo  ", "foo", false, true },
    /* 5 */ { "foo\\ ", "foo ", false, true },
    /* 6 */ { "foo\\ ", "foo", false, false },
    /* 7 */ { "foo\\  ", "foo ", false, true },
    /* 8 */ { "*.log\n!keep.log", "keep.log", false, false },
    /* 9 */ { "*.log\n!keep.log", "other.log", false, true },
    /* 10 */ { "!keep.log\n*.log", "keep.log", false, true },
    /* 11 */ { "build/\n!build/keep.c", "build/keep.c", false, true },
    /* 12 */ { "build/*\n!build/keep.c", "build/keep.c", false, false },
    /* 13 */ { "build/*\n!build/keep.c", "build/drop.c", false, true },
    /* 14 */ { "/top.c", "top.c", false, true },
    /* 15 */ { "/top.c", "sub/top.c", false, false },
    /* 16 */ { "doc/a.txt", "doc/a.txt", false, true },
    /* 17 */ { "doc/a.txt", "x/doc/a.txt", false, false },
    /* 18 */ { "out/", "out", true, true },
    /* 19 */ { "out/", "out", false, false },
    /* 20 */ { "out/", "src/out", true, true },
    /* 21 */ { "out", "src/out", false, true },
    /* 22 */ { "*.o", "dir/x.o", false, true },
    /* 23 */ { "a?c", "abc", false, true },
    /* 24 */ { "a?c", "a/c", false, false },
    /* 25 */ { "a*c", "a/c", false, false },
    /* 26 */ { "a*c", "abbbc", false, true },
    /* 27 */ { "[Dd]ebug/", "Debug", true, true },
    /* 28 */ { "[Dd]ebug/", "DEBUG", true, true },
    /* 29 */ { "[D]ebug", "Debug", false, false },
    /* 30 */ { "\\Debug", "Debug", false, false },
    /* 31 */ { "\\debug", "DEBUG", false, true },
    /* 32 */ { "[a-c]x", "Bx", false, true },
    /* 33 */ { "[A-C]x", "bx", false, true },
    /* 34 */ { "[!a]x", "bx", false, true },
    /* 35 */ { "[!a]x", "Ax", false, false },
    /* 36 */ { "[^a]x", "ax", false, false },
    /* 37 */ { "[]]x", "]x", false, true },
    /* 38 */ { "[a-]x", "-x", false, true },
    /* 39 */ { "[[:digit:]]x", "7x", false, true },
    /* 40 */ { "[[:upper:]]x", "ax", false, true },
    /* 41 */ { "[[:foo:]]x", "ax", false, false },
    /* 42 */ { "*.py[cod]", "m.pyc", false, true },
    /* 43 */ { "*.py[cod]", "m.pyx", false, false },
    /* 44 */ { "**/[Bb]in/*", "a/bin/x.c", false, true },
    /* 45 */ { "**/[Bb]in/*", "bin/x.c", false, true },
    /* 46 */ { "**/foo", "foo", false, true },
    /* 47 */ { "**/foo", "a/b/foo", false, true },
    /* 48 */ { "abc/**", "abc/x/y", false, true },
    /* 49 */ { "abc/**", "abc", true, false },
    /* 50 */ { "a/**/b", "a/b", false, true },
    /* 51 */ { "a/**/b", "a/x/y/b", false, true },
    /* 52 */ { "a/**/b", "a/xb", false, false },
    /* 53 */ { "a**b", "axxb", false, true },
    /* 54 */ { "a**b", "ax/yb", true, false },
    /* 55 */ { "*.LOG", "x.log", false, true },
    /* 56 */ { "README", "readme", false, true },
    /* 57 */ { "docs/*.md", "DOCS/a.MD", false, true },
    /* 58 */ { "\xC3\xA9", "\xC3\x89", false, false },
    /* 59 */ { "?", "\xC3\xA9", false, false },
    /* 60 */ { "??", "\xC3\xA9", false, true },
    /* 61 */ { "foo\\", "foo", false, false },
    /* 62 */ { "\xEF\xBB\xBF" "bom", "bom", false, true },
    /* 63 */ { "crlf\r\nnext", "crlf", false, true },
    /* 64 */ { ".yarn/*\n!.yarn/patches", ".yarn/patches/p.diff", false, false },
    /* 65 */ { ".yarn/*\n!.yarn/patches", ".yarn/cache/c.zip", false, true },
    /* 66 */ { "*\n!*/\n!*.c", "d/x.c", false, false },
    /* 67 */ { "*\n!*/\n!*.c", "d/x.h", false, true },

    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        // A fresh list and stack for each row, so no rule carries over to the next.
        OneRuleFile rules(rows[i].rules);
        EXPECT_EQ(rows[i].ignored, rules.Excludes(rows[i].path, rows[i].folder))
            << "row " << i << ": [" << rows[i].rules << "] " << rows[i].path;
    }
}

TEST(IgnoreRules, TheVerdictNamesTheLineAsWrittenAndItsNumber)
{
    OneRuleFile rules("# build output\r\n\r\n*.log   \r\n!keep.log\r\nnode_modules/\r\n");
    RuleVerdict verdict;
    EXPECT_TRUE(rules.Excludes("a/b.log", false, &verdict));
    ASSERT_TRUE(verdict.rule != NULL);
    EXPECT_EQ(3, verdict.rule->line);
    EXPECT_STREQ("*.log", verdict.rule->written);
    EXPECT_STREQ(L"C:\\repo\\.gitignore", verdict.list->source);

    // False alone could also mean that no rule matched; the verdict's rule tells the two apart.
    EXPECT_FALSE(rules.Excludes("keep.log", false, &verdict));
    ASSERT_TRUE(verdict.rule != NULL) << "a negation decides too";
    EXPECT_EQ(4, verdict.rule->line);
    EXPECT_STREQ("!keep.log", verdict.rule->written);

    // "web" matches nothing, then "web/node_modules" is excluded and the walk stops there, leaving
    // that folder's rule in the verdict.
    EXPECT_TRUE(rules.Excludes("web/node_modules/x/index.js", false, &verdict));
    EXPECT_EQ(5, verdict.rule->line) << "the folder's rule decides for what lies below it";
    EXPECT_STREQ("node_modules/", verdict.rule->written);

    EXPECT_FALSE(rules.Excludes("src/main.c", false, &verdict));
    EXPECT_TRUE(verdict.rule == NULL);
}

// A deeper rule file goes before the one above it, and a repository met on
// the walk starts over: the rules around it no longer count.
TEST(IgnoreRules, DeeperFilesDecideFirstAndANestedRepositoryStartsOver)
{
    TempFolder top;
    MakeFolder(top / "sub");
    MakeFolder(top / "inner");
    WriteBytes(top / ".gitignore", "*.tmp\n*.bak\n");
    WriteBytes(top / "sub\\.gitignore", "!*.tmp\n");
    RuleStack stack;
    InitRuleStack(&stack, NULL);
    // The third argument is how much of a judged path names the folder, slash included: 0 here, 4
    // for "sub/", 6 for "inner/".
    RuleMark root = EnterRuleFolder(&stack, Widen(top.Path()).c_str(), 0, true, true);
    RuleMark sub = EnterRuleFolder(&stack, Widen(top / "sub").c_str(), 4, false, true);
    // "!*.tmp" in sub decides before the root's "*.tmp" is reached. The next path matches nothing
    // in sub and falls through to the root's "*.bak".
    EXPECT_FALSE(ExcludedByRules(&stack, "sub/a.tmp", 9, false, NULL));
    EXPECT_TRUE(ExcludedByRules(&stack, "sub/a.bak", 9, false, NULL));
    // Marks are given back in reverse order of entering: sub or inner first, root last.
    LeaveRuleFolder(&stack, sub);
    EXPECT_TRUE(ExcludedByRules(&stack, "b.tmp", 5, false, NULL));

    // The folder has no .git on disk; the first true is what declares it a repository and hides
    // the root's "*.tmp".
    RuleMark inner = EnterRuleFolder(&stack, Widen(top / "inner").c_str(), 6, true, true);
    EXPECT_FALSE(ExcludedByRules(&stack, "inner/c.tmp", 11, false, NULL));
    LeaveRuleFolder(&stack, inner);
    // The same path as before, now ignored: leaving the inner repository brings the outer rules
    // back.
    EXPECT_TRUE(ExcludedByRules(&stack, "inner/c.tmp", 11, false, NULL));
    LeaveRuleFolder(&stack, root);
    EXPECT_EQ(0, stack.count);
    FreeRuleStack(&stack);
}

// The global file: core.excludesFile of the profile's .gitconfig, quoted or
// not, "~/" for the profile; without it .config\git\ignore.
TEST(IgnoreRules, TheGlobalFileIsTheOneGitConfigNames)
{
    TempFolder profile;
    WCHAR saved[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"USERPROFILE", saved, MAX_PATH);
    // GlobalRuleFile takes no profile argument, so the variable leads it to the temporary folder.
    SetEnvironmentVariableW(L"USERPROFILE", Widen(profile.Path()).c_str());
    // A NULL config means no .gitconfig at all. Row 4 has doubled backslashes in the file itself,
    // read as single ones, and its [core "x"] section does not count as [core]; in row 5 the last
    // value wins.
    const struct {
        const char *config;
        std::string expected;
    } rows[] = {
        /* 0 */ { NULL, profile / ".config\\git\\ignore" },
        /* 1 */ { "[user]\n\tname = x\n", profile / ".config\\git\\ignore" },
        /* 2 */ { "[core]\n\texcludesFile = ~/.gitignore_global\n", profile / ".gitignore_global" },
        /* 3 */ { "[Core]\r\n  ExcludesFile=\"D:/My Rules/ignore\" ; mine\r\n", "D:\\My Rules\\ignore" },
        /* 4 */ { "[core]\nexcludesfile = D:\\\\a\\\\b\n[core \"x\"]\nexcludesfile = E:/no\n", "D:\\a\\b" },
        /* 5 */ { "[core]\nexcludesfile = C:/first\nexcludesfile = C:/last\n", "C:\\last" },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        std::string config = profile / ".gitconfig";
        // Removes the previous row's file; on the first pass there is none and the call's failure
        // does not matter.
        DeleteFileA(config.c_str());
        if (rows[i].config)
            WriteBytes(config, rows[i].config);
        WCHAR path[2 * MAX_PATH];
        // No row creates the rule file it expects, so the function has to answer with a path
        // whether or not the file exists.
        ASSERT_TRUE(GlobalRuleFile(path, 2 * MAX_PATH)) << "row " << i;
        EXPECT_EQ(rows[i].expected, Narrow(path)) << "row " << i;
    }
    SetEnvironmentVariableW(L"USERPROFILE", saved);
}

TEST(IgnoreRules, RepositoryRootsAreFoundUpwardsByTheirDotGit)
{
    TempFolder top;
    MakeFolder(top / "repo");
    MakeFolder(top / "repo\\.git");
    // HEAD is what makes the .git folder count; "empty" below has the folder without it.
    WriteBytes(top / "repo\\.git\\HEAD", "ref: refs/heads/main\n");
    MakeFolder(top / "repo\\a");
    MakeFolder(top / "repo\\a\\b");
    MakeFolder(top / "repo\\tree");
    WriteBytes(top / "repo\\tree\\.git", "gitdir: ../.git/worktrees/tree\n");
    MakeFolder(top / "empty");
    MakeFolder(top / "empty\\.git");   // no HEAD: not a repository
    WCHAR root[2 * MAX_PATH];
    // Neither b nor a has a .git, so the search climbs two levels.
    ASSERT_TRUE(FindRepositoryRoot(Widen(top / "repo\\a\\b").c_str(), root, 2 * MAX_PATH));
    EXPECT_EQ(top / "repo", Narrow(root));
    // The worktree lies inside repo, and the nearest root wins over the outer one.
    ASSERT_TRUE(FindRepositoryRoot(Widen(top / "repo\\tree").c_str(), root, 2 * MAX_PATH));
    EXPECT_EQ(top / "repo\\tree", Narrow(root)) << "a linked worktree's .git file";
    // Asks about this folder alone, since an upward search would go on into whatever lies above
    // the temporary folder.
    EXPECT_FALSE(IsRepositoryRoot(Widen(top / "empty").c_str()));
}
