#include "library/FileKinds.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

enum {
    GROUP_COUNT = 7,
    MAX_GROUP_SIZE = 6,
    ASCII_NAME_SIZE = 32   // the longest name of the tables below, and room to spare
};

// The group of each kind 0 to 6, in listing order. "h" belongs to both C and
// Java; ALL_KINDS takes it once.
const char *const kindGroups[GROUP_COUNT][MAX_GROUP_SIZE + 1] = {
    { "txt", 0 },
    { "htm", "html", "css", "jsp", "js", "asp", 0 },
    { "c", "cpp", "h", 0 },
    { "java", "h", 0 },
    { "bas", "frm", 0 },
    { "pas", 0 },
    { "asm", "inc", 0 },
};

// SOURCE_KIND: the extensions (lower case, no dot) of the source a programmer
// keeps today, and the files known by their whole name.
const char *const sourceExtensions[] = {
    "c", "cc", "cpp", "cxx", "c++", "h", "hh", "hpp", "hxx", "h++", "inl", "ipp", "tpp",   // C, C++
    "cs", "csx",                                            // C#
    "java", "kt", "kts", "scala", "sc", "groovy", "gradle", // JVM
    "go", "rs", "swift", "zig", "dart",
    "m", "mm",                                              // Objective-C
    "py", "pyw", "pyi", "rb", "rake", "gemspec", "php", "pl", "pm", "lua", "r", "jl",
    "hs", "lhs", "ml", "mli", "fs", "fsi", "fsx",           // Haskell, OCaml, F#
    "ex", "exs", "erl", "hrl",                              // Elixir, Erlang
    "clj", "cljs", "cljc", "edn", "lisp", "lsp", "cl", "el", "scm", "rkt",   // Clojure, Lisp
    "js", "mjs", "cjs", "jsx", "ts", "tsx", "mts", "cts", "vue", "svelte",
    "css", "scss", "sass", "less", "html", "htm", "xhtml", "xml", "xsl", "xslt", "xsd",
    "sql", "proto",
    "sh", "bash", "zsh", "fish", "ksh", "ps1", "psm1", "psd1", "bat", "cmd",   // shells
    "mk", "mak", "cmake", "dockerfile",                     // builds
    "json", "yaml", "yml", "toml", "md",                    // what a project keeps beside its code
    "asm", "s", "inc",                                      // assembler
    "pas", "pp", "dpr", "lpr",                              // Pascal
    "bas", "vb", "vbs", "frm", "cls",                       // Basic
    "f", "for", "f77", "f90", "f95", "f03", "f08",          // Fortran
    "vhd", "vhdl", "v", "vh", "sv", "svh",                  // VHDL, Verilog
};
const char *const sourceNames[] = {
    "makefile", "gnumakefile", "cmakelists.txt", "dockerfile", "containerfile",
    "rakefile", "gemfile", "jenkinsfile",
};
// What IsGeneratedName passes over: lock files by their whole name, bundles
// and maps by how their names end (compared folded).
const char *const generatedNames[] = {
    "package-lock.json", "npm-shrinkwrap.json", "yarn.lock", "pnpm-lock.yaml", "cargo.lock", "poetry.lock",
    "pipfile.lock", "uv.lock", "composer.lock", "gemfile.lock", "go.sum", "packages.lock.json", "flake.lock",
};
const char *const generatedEndings[] = { ".min.js", ".min.css", ".map" };
const size_t SOURCE_EXTENSION_COUNT = sizeof sourceExtensions / sizeof sourceExtensions[0];

int CompareNames(const void *a, const void *b)
{
    return strcmp(*(const char *const *)a, *(const char *const *)b);
}

struct SortedExtensions {
    const char *names[SOURCE_EXTENSION_COUNT];
};

// sourceExtensions in strcmp order, for a binary search per file.
const SortedExtensions &SortedSourceExtensions()
{
    static const SortedExtensions sorted = [] {
        SortedExtensions made;
        memcpy(made.names, sourceExtensions, sizeof made.names);
        qsort(made.names, SOURCE_EXTENSION_COUNT, sizeof made.names[0], CompareNames);
        return made;
    }();
    return sorted;
}

// text with its ASCII capitals folded to lower case, into out; false for a
// text with a character outside ASCII or too long for out, which no table names.
bool FoldedAscii(const WCHAR *text, char *out, size_t capacity)
{
    size_t i = 0;
    for (; text[i]; ++i) {
        if (text[i] >= 0x80 || i + 1 >= capacity)
            return false;
        char c = (char)text[i];
        out[i] = (c >= 'A' && c <= 'Z') ? (char)(c + 0x20) : c;
    }
    out[i] = 0;
    return true;
}

// Whether the last strlen(ending) characters of name are ending (lower-case
// ASCII) with the ASCII capitals of name folded.
bool EndsWithFolded(const WCHAR *name, size_t length, const char *ending)
{
    size_t size = strlen(ending);
    if (length < size)
        return false;
    for (size_t i = 0; i < size; ++i) {
        WCHAR c = name[length - size + i];
        if (c >= L'A' && c <= L'Z')
            c = (WCHAR)(c + 0x20);
        if (c != (WCHAR)(unsigned char)ending[i])
            return false;
    }
    return true;
}

bool AlreadyListed(const char *const *extensions, int count, const char *extension)
{
    for (int i = 0; i < count; ++i) {
        if (strcmp(extensions[i], extension) == 0)
            return true;
    }
    return false;
}

bool IsSourceFile(const WCHAR *name)
{
    char folded[ASCII_NAME_SIZE];
    if (FoldedAscii(name, folded, sizeof folded)) {
        for (const char *known : sourceNames) {
            if (strcmp(known, folded) == 0)
                return true;
        }
    }
    const WCHAR *dot = SplitExtension(name);
    if (!dot || !FoldedAscii(dot + 1, folded, sizeof folded))
        return false;
    const char *key = folded;
    const SortedExtensions &sorted = SortedSourceExtensions();
    return bsearch(&key, sorted.names, SOURCE_EXTENSION_COUNT, sizeof sorted.names[0], CompareNames) != NULL;
}

} // namespace

int KindExtensions(int fileKind, const char *extensions[MAX_KIND_EXTENSIONS])
{
    int count = 0;
    if (fileKind < 0 || fileKind > ALL_KINDS)
        return 0;
    for (int group = 0; group < GROUP_COUNT; ++group) {
        if (fileKind != group && fileKind != ALL_KINDS)
            continue;
        for (const char *const *e = kindGroups[group]; *e; ++e) {
            if (count < MAX_KIND_EXTENSIONS && !AlreadyListed(extensions, count, *e))
                extensions[count++] = *e;
        }
    }
    return count;
}

void MakeKindFilter(int fileKind, KindFilter *filter)
{
    filter->kind = fileKind;
    filter->listCount = 0;
    if (fileKind >= 0 && fileKind <= ALL_KINDS)
        filter->listCount = KindExtensions(fileKind, filter->extensions);
    else if (fileKind == SOURCE_KIND || fileKind == TEXT_KIND)
        filter->listCount = 1;
}

int KindListOf(const KindFilter *filter, const WCHAR *name)
{
    switch (filter->kind) {
    case SOURCE_KIND:
        return IsSourceFile(name) ? 0 : -1;
    case TEXT_KIND:
        return 0;
    }
    const WCHAR *dot = SplitExtension(name);
    char folded[ASCII_NAME_SIZE];
    if (!dot || !FoldedAscii(dot + 1, folded, sizeof folded))
        return -1;
    for (int i = 0; i < filter->listCount; ++i) {
        if (strcmp(folded, filter->extensions[i]) == 0)
            return i;
    }
    return -1;
}

bool IsTextName(const WCHAR *name)
{
    if (IsSourceFile(name))
        return true;
    static const KindFilter all = [] {
        KindFilter made;
        MakeKindFilter(ALL_KINDS, &made);
        return made;
    }();
    return KindListOf(&all, name) >= 0;
}

int SourceKindExtensions(const char *const **extensions)
{
    *extensions = sourceExtensions;
    return (int)SOURCE_EXTENSION_COUNT;
}

int SourceKindNames(const char *const **names)
{
    *names = sourceNames;
    return (int)(sizeof sourceNames / sizeof sourceNames[0]);
}

bool IsGeneratedName(const WCHAR *name)
{
    size_t length = wcslen(name);
    for (const char *known : generatedNames) {
        if (strlen(known) == length && EndsWithFolded(name, length, known))
            return true;
    }
    for (const char *ending : generatedEndings) {
        if (EndsWithFolded(name, length, ending))
            return true;
    }
    return false;
}

const WCHAR *SplitExtension(const WCHAR *path)
{
    const WCHAR *dot = NULL;
    for (const WCHAR *p = path; *p; ++p) {
        if (*p == L'\\' || *p == L'/')
            dot = NULL;
        else if (*p == L'.')
            dot = p;
    }
    return dot;
}
