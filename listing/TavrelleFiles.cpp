// TavrelleFiles.exe: the files the saver would show, listed on the console,
// and why a file would not be shown.
//
//   TavrelleFiles.exe [SETTINGS_FILE]            the files, one full path a line
//   TavrelleFiles.exe /why PATH [SETTINGS_FILE]  whether PATH is shown, and if not, why
//
// Without SETTINGS_FILE the settings are the saver's own: the file the saver
// beside this program would read. Paths go out as UTF-8 (as wide text to a
// console). Exit codes: 0 listed, or PATH shown; 1 PATH left out; 2 a bad
// argument or a settings file that cannot be read.
#include "library/FileKinds.h"
#include "library/FolderScan.h"
#include "library/LibraryOrder.h"
#include "library/PathVerdict.h"
#include "saver/SaverState.h"
#include "settings/SettingsPath.h"
#include "settings/SettingsStore.h"

#include <windows.h>
#include <shellapi.h>
#include <stdarg.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

namespace {

enum { EXIT_LISTED = 0, EXIT_LEFT_OUT = 1, EXIT_USAGE = 2, LINE_SIZE = 8 * MAX_PATH };

const WCHAR USAGE[] =
    L"usage: TavrelleFiles.exe [SETTINGS_FILE]\n"
    L"       TavrelleFiles.exe /why PATH [SETTINGS_FILE]\n";

// text to a stream: wide to a console, UTF-8 to a file or a pipe. A console
// is a character device too: a pipe never goes through the console's code page.
void Write(DWORD stream, const WCHAR *text)
{
    HANDLE handle = GetStdHandle(stream);
    DWORD mode, written;
    int length = (int)wcslen(text);
    if (GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text, (DWORD)length, &written, NULL);
        return;
    }
    char bytes[3 * LINE_SIZE];
    int count = WideCharToMultiByte(CP_UTF8, 0, text, length, bytes, (int)sizeof bytes, NULL, NULL);
    if (count > 0)
        WriteFile(handle, bytes, (DWORD)count, &written, NULL);
}

void WriteLine(DWORD stream, const WCHAR *format, ...)
{
    WCHAR line[LINE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    _vsnwprintf(line, LINE_SIZE - 2, format, arguments);
    va_end(arguments);
    line[LINE_SIZE - 2] = 0;
    wcscat(line, L"\n");
    Write(stream, line);
}

int Fail(const WCHAR *format, const WCHAR *detail)
{
    WriteLine(STD_ERROR_HANDLE, format, detail);
    Write(STD_ERROR_HANDLE, USAGE);
    return EXIT_USAGE;
}

// The saver's own settings: those of Tavrelle.scr beside this program.
bool LoadSaverSettings(SaverState *state)
{
    WCHAR module[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, module, MAX_PATH);
    WCHAR *slash = length && length < MAX_PATH ? wcsrchr(module, L'\\') : NULL;
    if (!slash || (size_t)(slash - module) + 14 >= MAX_PATH)
        return false;
    wcscpy(slash + 1, L"Tavrelle.scr");
    SettingsPathSeams seams = {};
    seams.modulePath = module;
    SettingsPathSeams previous = SetSettingsPathSeams(seams);
    LoadSettings(state);
    SetSettingsPathSeams(previous);
    return !state->settingsUnreadable;
}

// The settings of file, which must exist and be read.
int LoadNamedSettings(SaverState *state, const WCHAR *file)
{
    DWORD attributes = GetFileAttributesW(file);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(L"TavrelleFiles: no settings file %ls", file);
    if (LoadSettingsFile(state, file) != SETTINGS_READ)
        return Fail(L"TavrelleFiles: the settings file %ls cannot be read", file);
    return EXIT_LISTED;
}

int ListLibrary(SaverState *state)
{
    BuildLibrary(state);
    if (state->fileCount > 0)
        OrderLibrary(state);
    for (int i = 0; i < state->fileCount; ++i)
        WriteLine(STD_OUTPUT_HANDLE, L"%ls", state->fileList[i]);
    return EXIT_LISTED;
}

// One line for the verdict; a rule as "git check-ignore -v" gives it on a
// second: SOURCE:LINE:PATTERN, a tab and the path the rule matched.
int Explain(SaverState *state, const WCHAR *path)
{
    int kind = state->fileKind;
    PathVerdict *v = (PathVerdict *)calloc(1, sizeof(PathVerdict));
    JudgeLibraryPath(state, path, v);
    WCHAR pattern[VERDICT_TEXT_SIZE];
    if (!MultiByteToWideChar(CP_UTF8, 0, v->pattern, -1, pattern, VERDICT_TEXT_SIZE))
        pattern[0] = 0;
    const WCHAR *p = v->path;
    const DWORD out = STD_OUTPUT_HANDLE;
    switch (v->reason) {
    case PATH_SHOWN:
        WriteLine(out, L"shown (kind %d, place %d of %d): %ls", kind, v->place, v->count, p);
        if (v->tracked)
            WriteLine(out, L"  tracked by its repository, which git lists although this rule leaves it out:\n"
                           L"  %ls:%d:%ls\t%ls", v->source, v->line, pattern, v->where);
        else if (v->line > 0)
            WriteLine(out, L"  %ls:%d:%ls\t%ls", v->source, v->line, pattern, p);
        break;
    case PATH_NO_FOLDER:
        WriteLine(out, L"left out: no text folder is set: %ls", p);
        break;
    case PATH_NO_KIND:
        WriteLine(out, L"left out: kind %d with a cap of %d takes no file: %ls", kind, state->maxSearchFiles, p);
        break;
    case PATH_MISSING:
        WriteLine(out, L"left out: no such file: %ls", p);
        break;
    case PATH_NOT_A_FILE:
        WriteLine(out, L"left out: a folder, not a file: %ls", p);
        break;
    case PATH_OUTSIDE:
        WriteLine(out, L"left out: outside the text folder %ls: %ls", state->textFolder, p);
        break;
    case PATH_IN_SUBFOLDER:
        WriteLine(out, L"left out: in a subfolder of %ls, and subfolders are not searched: %ls", state->textFolder, p);
        break;
    case PATH_VERSION_CONTROL:
        WriteLine(out, L"left out (kind %d): in a version-control folder: %ls\n  %ls", kind, v->where, p);
        break;
    case PATH_IGNORED:
        WriteLine(out, L"left out (kind %d): an ignore rule: %ls\n  %ls:%d:%ls\t%ls", kind, p, v->source, v->line,
                  pattern, v->where);
        break;
    case PATH_GENERATED:
        WriteLine(out, L"left out (kind %d): a generated file (lock file, minified bundle or map): %ls", kind, p);
        break;
    case PATH_OTHER_KIND:
        WriteLine(out, L"left out: kind %d does not take this name: %ls", kind, p);
        break;
    case PATH_NOT_TEXT:
        WriteLine(out, L"left out (kind %d): not text (its start reads as no text encoding): %ls", kind, p);
        break;
    case PATH_PAST_CAP:
        if (state->displayOrder == 1)
            WriteLine(out, L"left out (kind %d): past the cap: random order keeps %d files drawn from the whole tree, "
                           L"and this one was not drawn this time: %ls", kind, v->count, p);
        else
            WriteLine(out, L"left out (kind %d): past the cap: the first %d files of the walk fill it: %ls", kind,
                      v->count, p);
        break;
    case PATH_NOT_REACHED:
        WriteLine(out, L"left out (kind %d): the walk does not reach it (a path too long, or below a folder "
                       L"link already walked): %ls", kind, p);
        break;
    }
    bool shown = v->reason == PATH_SHOWN;
    free(v);
    return shown ? EXIT_LISTED : EXIT_LEFT_OUT;
}

bool IsOption(const WCHAR *argument)
{
    return argument[0] == L'/' || argument[0] == L'-';
}

int Run(SaverState *state, int count, WCHAR **arguments)
{
    bool why = count >= 2 && IsOption(arguments[1]) && _wcsicmp(arguments[1] + 1, L"why") == 0;
    int first = why ? 3 : 1;
    if (why && count < 3)
        return Fail(L"TavrelleFiles: /why needs a PATH%ls", L"");
    for (int i = 1; i < count; ++i) {
        if (IsOption(arguments[i]) && !(why && i == 1))
            return Fail(L"TavrelleFiles: unknown option %ls", arguments[i]);
    }
    if (count > first + 1)
        return Fail(L"TavrelleFiles: too many arguments, from %ls on", arguments[first + 1]);
    if (count == first + 1) {
        int loaded = LoadNamedSettings(state, arguments[first]);
        if (loaded != EXIT_LISTED)
            return loaded;
    } else if (!LoadSaverSettings(state)) {
        return Fail(L"TavrelleFiles: the saver's settings file cannot be read%ls", L"");
    }
    return why ? Explain(state, arguments[2]) : ListLibrary(state);
}

} // namespace

int main()
{
    int count = 0;
    WCHAR **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return EXIT_USAGE;
    SaverState *state = GetSaverState();
    int code = Run(state, count, arguments);
    FreeStringArray(state->fileList, state->fileCount);
    LocalFree(arguments);
    return code;
}
