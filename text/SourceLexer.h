// Source lexing: the class of every character of a source file's lines, for
// the syntax colours. One engine reads every language; what differs between
// languages is a record of the table in text/SourceLanguages.cpp (keywords,
// comment, string, number and directive forms), never code of its own.
//
// The engine reads UTF-16 text, whatever the file's encoding, so that a
// class goes with a character: the trail byte 0x5C of a code page 932
// character (表, ソ, 能) is never a backslash here. A line may come in
// pieces; what a line leaves open (a block comment, a string that runs on, a
// raw string and its delimiter, a tag) is carried in a LexState to the next
// line, and a file starts with a fresh one.
#ifndef TAVRELLE_SOURCE_LEXER_H
#define TAVRELLE_SOURCE_LEXER_H

#include <windows.h>

// The class of a character; plain is everything no other class takes.
enum TokenClass {
    TOKEN_PLAIN = 0,       // identifiers, operators, blanks
    TOKEN_COMMENT = 1,
    TOKEN_STRING = 2,      // strings and character literals; markup attribute values; code in Markdown
    TOKEN_NUMBER = 3,      // numbers; markup entities
    TOKEN_KEYWORD = 4,     // keywords and literal words (true, null, None); markup tags; Markdown headings
    TOKEN_DIRECTIVE = 5,   // the preprocessor, decorators, annotations, attributes, a shebang line
    TOKEN_TYPE_NAME = 6,        // type names; markup attribute names; keys
    TOKEN_CLASS_COUNT = 7
};

// A comment or string form: what opens it, what closes it, how it reads.
enum {
    FORM_NESTS = 1,        // a block comment that nests (Rust, Haskell, Pascal)
    FORM_ESCAPES = 2,      // the language's escape character takes the next character with it
    FORM_MULTILINE = 4,    // runs on over line ends until it is closed
    FORM_DOUBLED = 8,      // the closer twice is one closer in the text ('it''s')
    FORM_SHORT = 16,       // a character literal: only when it closes within a character or an escape ('a, a lifetime, is none)
    FORM_DIRECTIVE = 32,   // a block that is a directive, not a comment (Pascal's {$...}, Haskell's {-# #-})
    FORM_LINE_START = 64,  // opens only as the first non-blank of a line
    FORM_TO_LINE_END = 128 // runs to the end of its line whatever follows (Zig's \\ lines); close is ""
};

struct LexForm {
    const char *open;
    const char *close;
    int flags;
};

// Language flags.
enum {
    LEX_CASE_FOLD = 1,          // keywords in any case (SQL, Pascal, Basic, Fortran)
    LEX_HASH_LINE = 2,          // the directive character as a line's first non-blank makes a directive line (#include)
    LEX_RAW_CPP = 4,            // R"x(...)x" after a prefix ending in R
    LEX_RAW_HASHES = 8,         // r#"..."# (Rust, after r or br), #"..."# (Swift)
    LEX_LONG_BRACKETS = 16,     // Lua's [==[ ]==] strings and --[==[ ]==] comments
    LEX_QUOTE_RUN = 32,         // """ or more closes with as many (C# raw strings)
    LEX_AT_VERBATIM = 64,       // @"..." has doubled quotes, no escapes, runs over lines (C#)
    LEX_DIGIT_QUOTES = 128,     // 1'000'000 (C++)
    LEX_DOLLAR_WORDS = 256,     // $ is part of a name (JavaScript, PHP, shells)
    LEX_DASH_WORDS = 512,       // - is part of a name (Lisp, CSS)
    LEX_PRIME_WORDS = 1024,     // ' is part of a name after its first character (Haskell, OCaml)
    LEX_CAPITAL_TYPES = 2048,   // a name that starts with a capital and holds a small letter is a type
    LEX_SECTION_LINES = 4096,   // a line whose first non-blank is [ is a section header (TOML)
    LEX_KEY_COLON = 8192,       // a name right before ':' and a blank or the line's end is a key (YAML)
    LEX_MARKUP = 16384,         // tags, attributes, entities, <!-- --> (HTML, XML)
    LEX_MARKDOWN = 32768,       // headings, code spans and fences
    LEX_HASH_WORD_COMMENT = 65536 // # opens a comment only at the start of a word (shells)
};

enum { MAX_LEX_FORMS = 6, MAX_LINE_COMMENTS = 3 };

struct SourceLanguage {
    const char *name;
    const char *keywords;           // blank-separated, literal words among them
    const char *types;              // blank-separated built-in type names, or NULL
    const char *lineComments[MAX_LINE_COMMENTS];   // a word ("rem") opens only as a whole word
    LexForm blocks[MAX_LEX_FORMS];  // block comments and directive blocks, tried in order
    LexForm strings[MAX_LEX_FORMS]; // string and character forms, tried in order (the longest opener first)
    const char *stringPrefixes;     // blank-separated words that may stand right before a string (u8 rb f)
    const char *quotePrefixes;      // characters that may stand right before a string (@ $ of C#)
    const char *wordDirectives;     // characters that make the name they start a directive (@ of decorators)
    char directiveLine;             // with LEX_HASH_LINE: the character that opens a directive line
    char escape;                    // the escape character of FORM_ESCAPES ('\\' when 0)
    int flags;
};

// What a line leaves open for the next; all zero is a fresh file.
enum { LEX_DELIMITER_SIZE = 20 };
struct LexState {
    int mode;            // LEX_IN_* of SourceLexer.cpp
    int flags;           // the open form's FORM_* flags
    int depth;           // of a nesting block comment
    int afterString;     // the mode a string inside a tag returns to
    int lineStart;       // the next piece starts a line
    int lines;           // lines begun so far in this file
    int pieceCarry;      // the class a line's earlier piece ended in, for the next piece of it
    char open[LEX_DELIMITER_SIZE];    // what opens a nesting level again
    char close[LEX_DELIMITER_SIZE];   // what closes the open form
};

// A fresh file.
void StartLexState(LexState *state);

// The words of a language's lists (keywords, types, string prefixes) in a
// table found by a word's hash, so that a name is looked up, not read
// against every word of every list.
enum { LEX_WORD_SLOTS = 512 };
struct ListedWord {
    const char *text;        // in its list, as long as length; NULL: a free slot
    unsigned char length;
    unsigned char lists;     // LEX_IN_* of SourceLexer.cpp's lists
};
struct LexWords {
    const SourceLanguage *language;   // whose words these are; NULL when they are not held
    ListedWord slots[LEX_WORD_SLOTS];
};

// The words of a language's lists into words; words->language stays NULL
// when they do not fit (then a name is read against the lists).
void IndexWords(const SourceLanguage *language, LexWords *words);

// The class of each of units of text (UTF-16) into classes: the next piece of
// the file's current line, or its first. lineEnds: the piece ends its line.
// words: the language's words as IndexWords holds them, or NULL; either way
// the classes are the same.
void LexPiece(const SourceLanguage *language, LexState *state, const WCHAR *text, int units,
              unsigned char *classes, int lineEnds, const LexWords *words = NULL);

// The language of a file by its name (no folder needed, any case): by its
// extension, or its whole name (Makefile). NULL when its name names none: a
// text file, or a name without an extension (see LanguageOfShebang).
const SourceLanguage *LanguageOfName(const WCHAR *name);

// Whether a name leaves its language to the file's first line: no extension
// and no name of the table.
int NameWantsShebang(const WCHAR *name);

// The language a first line names as "#!/usr/bin/env python3" or
// "#!/bin/sh -e" does, or NULL.
const SourceLanguage *LanguageOfShebang(const WCHAR *line, int units);

// A language of the table by its name ("C++", "Python"), or NULL.
const SourceLanguage *LanguageNamed(const char *name);

#endif
