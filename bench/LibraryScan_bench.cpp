// Time of BuildLibrary, and of the same build on the saver window's worker
// thread, against a bare recursive listing of the same tree, measured in one
// run: kinds 0, 7, 8 and 9 over a tree of mixed files; kinds 8 and 9 over a
// tree of source files, which kind 9 takes by their names; and kind 9 over
// the same files without their extensions, where it reads the start of each.
// Then the rule files: kind 9 over a project tree with .gitignore files of
// the common kinds against the same walk with them renamed away; and a web
// project whose node_modules of 50,000 files its .gitignore leaves out,
// against the bare listing of the whole tree (a walk that enters it, as
// kind 2 does, is about 1).
#include "library/FolderScan.h"
#include "library/LibraryOrder.h"
#include "saver/SaverWindow.h"
#include "bench/BenchSupport.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

enum { FOLDERS = 1500, SOURCE_FOLDERS = 300, FILES_PER_FOLDER = 20, FANOUT = 8, ROUNDS = 7 };

// About 2 in 100 files are .txt and 6 in 100 are of some kind; the rest is
// what a source tree holds besides.
const char *const extensionsByFile[50] = {
    "txt", "txt", "c", "h", "java", "html", "pas", "inc",
    "o", "obj", "dat", "bin", "log", "xml", "png", "md", "json", "cfg", "ini", "bak",
    "o", "obj", "dat", "bin", "log", "xml", "png", "md", "json", "cfg", "ini", "bak",
    "o", "obj", "dat", "bin", "log", "xml", "png", "md", "json", "cfg", "ini", "bak",
    "tmp", "lst", "map", "pdb", "exe", "dll",
};

// What a source tree holds: code of a few kilobytes a file.
const char *const sourceExtensions[10] = { "c", "h", "cpp", "py", "rs", "go", "ts", "js", "java", "cs" };

std::string SourceText(int serial)
{
    std::string text = "// file " + std::to_string(serial) + "\n";
    while (text.size() < 1000 + (size_t)(serial % 7) * 500)
        text += "int value_" + std::to_string(text.size()) + " = compute(alpha, beta, gamma);\n";
    return text;
}

// top and count - 1 folders below it, FANOUT to a folder, named by format
// and their number; top first.
std::vector<std::string> MakeFolders(const std::string &top, int count, const char *format)
{
    std::vector<std::string> folders(count);
    folders[0] = top;
    CreateDirectoryA(top.c_str(), NULL);
    for (int i = 1; i < count; ++i) {
        char name[32];
        snprintf(name, sizeof name, format, i);
        folders[i] = folders[(i - 1) / FANOUT] + "\\" + name;
        CreateDirectoryA(folders[i].c_str(), NULL);
    }
    return folders;
}

// named: each file with its extension; otherwise none tells what it holds.
void MakeSourceTree(const std::string &top, bool named)
{
    const std::vector<std::string> folders = MakeFolders(top, SOURCE_FOLDERS, "module%03d");
    int serial = 0;
    for (int i = 0; i < SOURCE_FOLDERS; ++i) {
        for (int f = 0; f < FILES_PER_FOLDER; ++f, ++serial) {
            char name[64];
            snprintf(name, sizeof name, "\\unit%05d%s%s", serial, named ? "." : "",
                     named ? sourceExtensions[serial % 10] : "");
            WriteBytes(folders[i] + name, SourceText(serial));
        }
    }
}

void MakeTree(const std::string &top)
{
    const std::vector<std::string> folders = MakeFolders(top, FOLDERS, "folder%04d");
    int serial = 0;
    for (int i = 0; i < FOLDERS; ++i) {
        for (int f = 0; f < FILES_PER_FOLDER; ++f, ++serial) {
            char name[64];
            snprintf(name, sizeof name, "\\file%05d.%s", serial, extensionsByFile[(serial * 7) % 50]);
            HANDLE file = CreateFileA((folders[i] + name).c_str(), GENERIC_WRITE, 0, NULL,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
            CloseHandle(file);
        }
    }
}

// Listed by wide names, as the library lists them.
int BareWalk(const WCHAR *folder)
{
    WCHAR pattern[MAX_PATH];
    swprintf(pattern, MAX_PATH, L"%ls\\*.*", folder);
    WIN32_FIND_DATAW entry;
    HANDLE listing = FindFirstFileW(pattern, &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return 0;
    int files = 0;
    do {
        if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L".."))
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            WCHAR path[MAX_PATH];
            swprintf(path, MAX_PATH, L"%ls\\%ls", folder, entry.cFileName);
            files += BareWalk(path);
        } else {
            ++files;
        }
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return files;
}

double TimeBareWalk(const std::string &top, int *files)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    *files = BareWalk(Widen(top).c_str());
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

// threaded: from the start of the worker to the library in the record.
double TimeBuild(int kind, bool threaded, int *found)
{
    SaverState *state = GetSaverState();
    state->fileKind = kind;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    if (threaded) {
        LibraryScan *scan = StartLibraryScan(GetSaverState());
        if (scan)
            FinishLibraryScan(GetSaverState(), scan);
    } else {
        BuildLibrary(GetSaverState());
    }
    QueryPerformanceCounter(&end);
    *found = state->fileCount;
    FreeStringArray(state->fileList, state->fileCount);
    state->fileList = NULL;
    state->fileCount = 0;
    return Seconds(start, end);
}

// Rule files as projects keep them: a Node, a Python and a Visual Studio
// template at the top, whose patterns name what such projects make (and
// this tree holds none of); a short one in every RULE_STEP-th folder.
const char TOP_RULES[] =
    "# Logs\nlogs\n*.log\nnpm-debug.log*\nyarn-debug.log*\nlerna-debug.log*\n.pnpm-debug.log*\n"
    "report.[0-9]*.[0-9]*.[0-9]*.[0-9]*.json\npids\n*.pid\n*.seed\n*.pid.lock\nlib-cov\ncoverage\n*.lcov\n"
    ".nyc_output\n.grunt\nbower_components\n.lock-wscript\nbuild/Release\nnode_modules/\njspm_packages/\n"
    "web_modules/\n*.tsbuildinfo\n.npm\n.eslintcache\n.stylelintcache\n.rpt2_cache/\n.node_repl_history\n"
    "*.tgz\n.yarn-integrity\n.env\n.env.*\n!.env.example\n.cache\n.parcel-cache\n.next\nout\n.nuxt\ndist\n"
    ".vuepress/dist\n.docusaurus\n.serverless/\n.fusebox/\n.dynamodb/\n.tern-port\n.vscode-test\n"
    ".yarn/cache\n.yarn/unplugged\n.yarn/build-state.yml\n.yarn/install-state.gz\n.pnp.*\n"
    "__pycache__/\n*.py[cod]\n*$py.class\n*.so\n.Python\nbuild/\ndevelop-eggs/\ndownloads/\neggs/\n.eggs/\n"
    "lib64/\nparts/\nsdist/\nvar/\nwheels/\nshare/python-wheels/\n*.egg-info/\n.installed.cfg\n*.egg\n"
    "MANIFEST\n*.manifest\n*.spec\npip-log.txt\npip-delete-this-directory.txt\nhtmlcov/\n.tox/\n.nox/\n"
    ".coverage\n.coverage.*\nnosetests.xml\ncoverage.xml\n*.cover\n*.py,cover\n.hypothesis/\n.pytest_cache/\n"
    "*.mo\n*.pot\nlocal_settings.py\ndb.sqlite3\ninstance/\n.webassets-cache\n.scrapy\ndocs/_build/\n"
    ".pybuilder/\ntarget/\n.ipynb_checkpoints\nprofile_default/\nipython_config.py\n.pdm.toml\n"
    "__pypackages__/\ncelerybeat-schedule\n*.sage.py\n.venv\nenv/\nvenv/\nENV/\nenv.bak/\nvenv.bak/\n"
    ".spyderproject\n.ropeproject\n/site\n.mypy_cache/\n.dmypy.json\n.pyre/\n.pytype/\ncython_debug/\n"
    "*.rsuser\n*.suo\n*.user\n*.userosscache\n*.sln.docstates\n*.userprefs\nmono_crash.*\n[Dd]ebug/\n"
    "[Dd]ebugPublic/\n[Rr]elease/\n[Rr]eleases/\nx64/\nx86/\n[Ww][Ii][Nn]32/\n[Aa][Rr][Mm]/\n[Aa][Rr][Mm]64/\n"
    "bld/\n[Bb]in/\n[Oo]bj/\n[Ll]og/\n[Ll]ogs/\n.vs/\nGenerated\\ Files/\n[Tt]est[Rr]esult*/\n"
    "[Bb]uild[Ll]og.*\n*.VisualState.xml\nTestResult.xml\nnunit-*.xml\n[Dd]ebugPS/\n[Rr]eleasePS/\n"
    "dlldata.c\nBenchmarkDotNet.Artifacts/\nproject.lock.json\nproject.fragment.lock.json\nartifacts/\n"
    "ScaffoldingReadMe.txt\nStyleCopReport.xml\n*_i.c\n*_p.c\n*_h.h\n*.ilk\n*.meta\n*.iobj\n*.pdb\n"
    "*.ipdb\n*.pgc\n*.pgd\n*.rsp\n*.sbr\n*.tlb\n*.tli\n*.tlh\n*.tmp_proj\n*_wpftmp.csproj\n*.vspscc\n"
    "*.vssscc\n.builds\n*.pidb\n*.svclog\n*.scc\n_Chutzpah*\nipch/\n*.aps\n*.ncb\n*.opendb\n*.opensdf\n"
    "*.sdf\n*.cachefile\n*.VC.db\n*.VC.VC.opendb\n*.psess\n*.vsp\n*.vspx\n*.sap\n*.e2e\n$tf/\n"
    "*.gpState\n_ReSharper*/\n*.[Rr]e[Ss]harper\n*.DotSettings.user\n_TeamCity*\n*.dotCover\n.axoCover/*\n"
    "!.axoCover/settings.json\ncoverage*.json\ncoverage*.xml\ncoverage*.info\n*.coverage\n*.coveragexml\n"
    "_NCrunch_*\n.*crunch*.local.xml\nnCrunchTemp_*\n*.mm.*\nAutoTest.Net/\n.sass-cache/\n[Ee]xpress/\n"
    "DocProject/buildhelp/\n*.[Pp]ublish.xml\n*.azurePubxml\n*.pubxml\n*.publishproj\nPublishScripts/\n"
    "*.nupkg\n*.snupkg\n**/[Pp]ackages/*\n!**/[Pp]ackages/build/\n*.nuget.props\n*.nuget.targets\n"
    "csx/\n*.build.csdef\necf/\nrcf/\nAppPackages/\nBundleArtifacts/\nPackage.StoreAssociation.xml\n"
    "_pkginfo.txt\n*.appx\n*.appxbundle\n*.appxupload\n*.[Cc]ache\n!?*.[Cc]ache/\nClientBin/\n~$*\n*~\n"
    "*.dbmdl\n*.dbproj.schemaview\n*.jfm\n*.pfx\n*.publishsettings\norleans.codegen.cs\n";
const char NESTED_RULES[] = "# generated here\n/generated/\n*.snap\n!keep.snap\n*.orig\n.idea/\n*.iml\n";

enum { PROJECT_FOLDERS = 800, RULE_STEP = 25, PACKAGES = 2500, PACKAGE_FILES = 20, OWN_FILES = 300 };

// What such a project holds: names none of the rules name.
const char *const projectExtensions[10] = { "c", "h", "ts", "md", "json", "txt", "xml", "cfg", "ini", "dat" };

// A project tree of PROJECT_FOLDERS folders, its rule files as given.
std::vector<std::string> MakeProjectTree(const std::string &top)
{
    const std::vector<std::string> folders = MakeFolders(top, PROJECT_FOLDERS, "part%04d");
    int serial = 0;
    std::vector<std::string> ruleFiles;
    for (int i = 0; i < PROJECT_FOLDERS; ++i) {
        for (int f = 0; f < FILES_PER_FOLDER; ++f, ++serial) {
            char name[64];
            snprintf(name, sizeof name, "\\unit%05d.%s", serial, projectExtensions[(serial * 3) % 10]);
            WriteBytes(folders[i] + name, "");
        }
        if (i == 0 || i % RULE_STEP == 0) {
            ruleFiles.push_back(folders[i] + "\\.gitignore");
            WriteBytes(ruleFiles.back(), i == 0 ? TOP_RULES : NESTED_RULES);
        }
    }
    return ruleFiles;
}

void RenameAll(const std::vector<std::string> &files, const char *from, const char *to)
{
    for (const std::string &file : files)
        MoveFileA((file + from).c_str(), (file + to).c_str());
}

// A web project: OWN_FILES files of its own and a node_modules of PACKAGES
// packages of PACKAGE_FILES files each, which its .gitignore leaves out.
void MakeWebProject(const std::string &top)
{
    CreateDirectoryA(top.c_str(), NULL);
    WriteBytes(top + "\\.gitignore", "node_modules/\ndist/\n*.log\n");
    const std::vector<std::string> own = MakeFolders(top + "\\src", OWN_FILES / FILES_PER_FOLDER, "view%02d");
    for (size_t i = 0; i < own.size(); ++i) {
        for (int f = 0; f < FILES_PER_FOLDER; ++f)
            WriteBytes(own[i] + "\\component" + std::to_string(f) + ".ts", "");
    }
    const std::string modules = top + "\\node_modules";
    CreateDirectoryA(modules.c_str(), NULL);
    for (int p = 0; p < PACKAGES; ++p) {
        const std::string package = modules + "\\package" + std::to_string(p);
        CreateDirectoryA(package.c_str(), NULL);
        CreateDirectoryA((package + "\\lib").c_str(), NULL);
        for (int f = 0; f < PACKAGE_FILES; ++f)
            WriteBytes(package + (f < 4 ? "\\" : "\\lib\\") + "file" + std::to_string(f) + ".js", "");
    }
}

} // namespace

void UseFolder(const std::string &top)
{
    lstrcpynW(GetSaverState()->textFolder, Widen(top).c_str(), FOLDER_TEXT_SIZE);
}

int main()
{
    TempFolder top;
    MakeTree(top.Path());
    const std::string sourceTop = top / "source";   // listed by the first tree too
    const std::string unnamedTop = top / "unnamed";

    SaverState *state = GetSaverState();
    state->searchSubfolders = 1;
    state->maxSearchFiles = 1000000;   // no cap: the whole tree is walked

    const int kinds[] = { 0, 7, 8, 9 };
    const int KIND_ROWS = sizeof kinds / sizeof kinds[0];
    int files = 0, sourceFiles = 0;
    int found[KIND_ROWS] = { 0 }, threaded[KIND_ROWS] = { 0 }, sourceFound[2] = { 0 };
    int unnamedFiles = 0, unnamedFound = 0;
    std::vector<double> bare, sourceBare, build[KIND_ROWS], thread[KIND_ROWS], sourceBuild[2];
    std::vector<double> unnamedBare, unnamedBuild;
    UseFolder(top.Path());
    TimeBareWalk(top.Path(), &files);   // the first listing fills the caches
    for (int round = 0; round < ROUNDS; ++round) {
        bare.push_back(TimeBareWalk(top.Path(), &files));
        for (int k = 0; k < KIND_ROWS; ++k) {
            build[k].push_back(TimeBuild(kinds[k], false, &found[k]));
            thread[k].push_back(TimeBuild(kinds[k], true, &threaded[k]));
        }
    }
    MakeSourceTree(sourceTop, true);
    MakeSourceTree(unnamedTop, false);
    UseFolder(sourceTop);
    TimeBareWalk(sourceTop, &sourceFiles);
    TimeBuild(9, false, &sourceFound[1]);   // the first reading fills the caches
    for (int round = 0; round < ROUNDS; ++round) {
        sourceBare.push_back(TimeBareWalk(sourceTop, &sourceFiles));
        sourceBuild[0].push_back(TimeBuild(8, false, &sourceFound[0]));
        sourceBuild[1].push_back(TimeBuild(9, false, &sourceFound[1]));
    }
    UseFolder(unnamedTop);
    TimeBareWalk(unnamedTop, &unnamedFiles);
    TimeBuild(9, false, &unnamedFound);
    for (int round = 0; round < ROUNDS; ++round) {
        unnamedBare.push_back(TimeBareWalk(unnamedTop, &unnamedFiles));
        unnamedBuild.push_back(TimeBuild(9, false, &unnamedFound));
    }
    // Rule files: the same walk with them and with them renamed away, in turn.
    const std::string projectTop = top / "project";
    const std::vector<std::string> ruleFiles = MakeProjectTree(projectTop);
    UseFolder(projectTop);
    int projectFiles = 0, withRules = 0, withoutRules = 0;
    std::vector<double> projectBare, ruled, unruled;
    TimeBareWalk(projectTop, &projectFiles);
    TimeBuild(9, false, &withRules);
    for (int round = 0; round < ROUNDS; ++round) {
        projectBare.push_back(TimeBareWalk(projectTop, &projectFiles));
        ruled.push_back(TimeBuild(9, false, &withRules));
        RenameAll(ruleFiles, "", ".away");
        unruled.push_back(TimeBuild(9, false, &withoutRules));
        RenameAll(ruleFiles, ".away", "");
    }
    const std::string webTop = top / "web";
    MakeWebProject(webTop);
    UseFolder(webTop);
    int webFiles = 0, webOwn = 0, webAll = 0;
    std::vector<double> webBare, webRuled, webEntered;
    TimeBareWalk(webTop, &webFiles);
    for (int round = 0; round < ROUNDS; ++round) {
        webBare.push_back(TimeBareWalk(webTop, &webFiles));
        webRuled.push_back(TimeBuild(9, false, &webOwn));
        webEntered.push_back(TimeBuild(1, false, &webAll));
    }
    for (int k = 0; k < KIND_ROWS; ++k) {
        if (threaded[k] != found[k])
            fprintf(stderr, "the worker's library of kind %d differs: %d paths\n", kinds[k], threaded[k]);
        printf("ratio LibraryScanKind%d %.3f\n", kinds[k], Median(build[k]) / Median(bare));
    }
    for (int k = 0; k < KIND_ROWS; ++k)
        printf("ratio LibraryScanWorkerKind%d %.3f\n", kinds[k], Median(thread[k]) / Median(bare));
    printf("ratio LibraryScanSourceKind8 %.3f\n", Median(sourceBuild[0]) / Median(sourceBare));
    printf("ratio LibraryScanSourceKind9 %.3f\n", Median(sourceBuild[1]) / Median(sourceBare));
    printf("ratio LibraryScanUnnamedKind9 %.3f\n", Median(unnamedBuild) / Median(unnamedBare));
    printf("ratio LibraryScanRuleFilesKind9 %.3f\n", Median(ruled) / Median(unruled));
    printf("ratio LibraryScanNoRuleFilesKind9 %.3f\n", Median(unruled) / Median(projectBare));
    printf("ratio LibraryScanNodeModulesKind9 %.3f\n", Median(webRuled) / Median(webBare));
    printf("ratio LibraryScanNodeModulesKind1 %.3f\n", Median(webEntered) / Median(webBare));
    fflush(stdout);
    fprintf(stderr, "mixed tree: %d files (kinds 0/7/8/9: %d/%d/%d/%d), bare walk %.1f ms\n", files, found[0],
            found[1], found[2], found[3], Median(bare) * 1000.0);
    fprintf(stderr, "source tree: %d files (kinds 8/9: %d/%d), bare walk %.1f ms\n", sourceFiles, sourceFound[0],
            sourceFound[1], Median(sourceBare) * 1000.0);
    fprintf(stderr, "unnamed tree: %d files (kind 9: %d), bare walk %.1f ms\n", unnamedFiles, unnamedFound,
            Median(unnamedBare) * 1000.0);
    fprintf(stderr, "project tree: %d files, %d rule files (kind 9: %d with them, %d without), bare walk %.1f ms\n",
            projectFiles, (int)ruleFiles.size(), withRules, withoutRules, Median(projectBare) * 1000.0);
    fprintf(stderr, "web project: %d files (kind 9: %d, kind 1: %d), bare walk %.1f ms\n", webFiles, webOwn, webAll,
            Median(webBare) * 1000.0);
    return 0;
}
