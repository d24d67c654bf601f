// The one lexing engine of every language; see SourceLexer.h. A language is
// the table's record; this file knows no language by name.
#include "text/SourceLexer.h"

#include <string.h>

namespace {

// LexState.mode: what the text at the start of the next piece is inside.
enum {
    LEX_IN_CODE = 0,
    LEX_IN_BLOCK,       // a block comment or directive block: close, depth, open for nesting
    LEX_IN_STRING,      // a string: close, flags; afterString is the mode it returns to
    LEX_IN_DIRECTIVE,   // a directive line; goes on over a line end after a backslash
    LEX_IN_LINE,        // the rest of the line in class flags: a line comment, a heading
    LEX_IN_TAG,         // between a tag's name and its '>'; depth 1 right after '='
    LEX_IN_FENCE        // a Markdown code fence, closed by close at a line's start
};

enum { WORD_SIZE = 32 };

// The lists a word may be in (ListedWord.lists).
enum {
    IN_KEYWORDS = 1,
    IN_TYPES = 2,
    IN_STRING_PREFIXES = 4
};

struct Lexer {
    const SourceLanguage *language;
    const LexWords *words;   // the language's words, or NULL: the lists are read
    LexState *state;
    const WCHAR *text;
    int units;
    unsigned char *classes;
    int lineEnds;
    int firstNonBlank;   // of the line, when this piece starts it; -1 otherwise
};

bool IsBlankUnit(WCHAR c)
{
    return c == L' ' || c == L'\t' || c == 0x3000;
}

bool IsAsciiLetter(WCHAR c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

bool IsDigit(WCHAR c)
{
    return c >= L'0' && c <= L'9';
}

// Names take every character outside ASCII: Japanese names, and whatever a
// comment or string does not hold.
bool StartsWord(const Lexer *lexer, WCHAR c)
{
    return IsAsciiLetter(c) || c == L'_' || (c >= 0x80 && c != 0x3000) ||
           (c == L'$' && (lexer->language->flags & LEX_DOLLAR_WORDS));
}

bool GoesOnWord(const Lexer *lexer, WCHAR c)
{
    int flags = lexer->language->flags;
    return StartsWord(lexer, c) || IsDigit(c) || (c == L'-' && (flags & LEX_DASH_WORDS)) ||
           (c == L'\'' && (flags & LEX_PRIME_WORDS));
}

WCHAR At(const Lexer *lexer, int i)
{
    return i >= 0 && i < lexer->units ? lexer->text[i] : 0;
}

WCHAR FoldedUnit(WCHAR c)
{
    return c >= L'A' && c <= L'Z' ? (WCHAR)(c + 0x20) : c;
}

// Whether the ASCII text s stands at i; in any case when fold.
int MatchesAt(const Lexer *lexer, int i, const char *s, bool fold)
{
    int n = 0;
    for (; s[n]; ++n) {
        WCHAR c = At(lexer, i + n);
        if (fold ? FoldedUnit(c) != FoldedUnit((WCHAR)(unsigned char)s[n]) : c != (WCHAR)(unsigned char)s[n])
            return 0;
    }
    return n;
}

void Mark(Lexer *lexer, int from, int to, int tokenClass)
{
    if (to > lexer->units)
        to = lexer->units;
    if (from < to)
        memset(lexer->classes + from, tokenClass, (size_t)(to - from));
}

void CopyDelimiter(char *to, const char *from, int length)
{
    if (length > LEX_DELIMITER_SIZE - 1)
        length = LEX_DELIMITER_SIZE - 1;
    memcpy(to, from, (size_t)length);
    to[length] = '\0';
}

WCHAR EscapeOf(const SourceLanguage *language)
{
    return language->escape ? (WCHAR)language->escape : L'\\';
}

// The word text[from, to) as its list would spell it (folded to lower case
// in a language of any case) into word: false when no list can hold it.
bool SpellWord(const Lexer *lexer, int from, int to, char word[WORD_SIZE])
{
    int length = to - from;
    if (length <= 0 || length >= WORD_SIZE)
        return false;
    bool fold = (lexer->language->flags & LEX_CASE_FOLD) != 0;
    for (int k = 0; k < length; ++k) {
        WCHAR c = lexer->text[from + k];
        if (c >= 0x80)
            return false;
        word[k] = (char)(fold ? FoldedUnit(c) : c);
    }
    return true;
}

bool SameWord(const char *listed, const char *word, int length, bool fold)
{
    int k = 0;
    while (k < length && (fold ? (char)FoldedUnit((WCHAR)(unsigned char)listed[k]) : listed[k]) == word[k])
        ++k;
    return k == length;
}

// Whether the blank-separated list holds the word, as spelt.
// The next word of a blank-separated list at or after *at, and its length;
// *at moves past it. NULL when the list has no more.
const char *NextListed(const char **at, int *length)
{
    const char *p = *at;
    while (p && *p == ' ')
        ++p;
    if (!p || !*p)
        return NULL;
    const char *end = p;
    while (*end && *end != ' ')
        ++end;
    *length = (int)(end - p);
    *at = end;
    return p;
}

bool ListHolds(const char *list, const char *word, int length, bool fold)
{
    int listedLength;
    for (const char *listed; (listed = NextListed(&list, &listedLength)) != NULL;)
        if (listedLength == length && SameWord(listed, word, length, fold))
            return true;
    return false;
}

unsigned WordHash(const char *word, int length, bool fold)
{
    unsigned hash = 2166136261u;   // FNV-1a
    for (int k = 0; k < length; ++k) {
        char c = fold ? (char)FoldedUnit((WCHAR)(unsigned char)word[k]) : word[k];
        hash = (hash ^ (unsigned char)c) * 16777619u;
    }
    return hash;
}

// The slot of the word, as spelt, in the table, or the free one where it would go.
unsigned SlotOf(const LexWords *words, const char *word, int length, bool fold)
{
    unsigned slot = WordHash(word, length, fold) % LEX_WORD_SLOTS;
    while (words->slots[slot].text &&
           !(words->slots[slot].length == length && SameWord(words->slots[slot].text, word, length, fold)))
        slot = (slot + 1) % LEX_WORD_SLOTS;
    return slot;
}

// Whether the word text[from, to) is in the lists of `lists`.
bool InList(const Lexer *lexer, int lists, int from, int to)
{
    const SourceLanguage *language = lexer->language;
    char word[WORD_SIZE];
    if (!SpellWord(lexer, from, to, word))
        return false;
    int length = to - from;
    bool fold = (language->flags & LEX_CASE_FOLD) != 0;
    if (lexer->words)
        return (lexer->words->slots[SlotOf(lexer->words, word, length, fold)].lists & lists) != 0;
    return ((lists & IN_KEYWORDS) && ListHolds(language->keywords, word, length, fold)) ||
           ((lists & IN_TYPES) && ListHolds(language->types, word, length, fold)) ||
           ((lists & IN_STRING_PREFIXES) && ListHolds(language->stringPrefixes, word, length, fold));
}

int WordEnd(const Lexer *lexer, int i)
{
    while (i < lexer->units && GoesOnWord(lexer, lexer->text[i]))
        ++i;
    return i;
}

void Enter(Lexer *lexer, int mode, const char *close, int closeLength, int flags)
{
    LexState *state = lexer->state;
    state->mode = mode;
    state->flags = flags;
    CopyDelimiter(state->close, close, closeLength);
}

// Inside a string from i: to its closer, or over the piece.
int LexString(Lexer *lexer, int i)
{
    LexState *state = lexer->state;
    WCHAR escape = EscapeOf(lexer->language);
    int closeLength = (int)strlen(state->close);
    int j = i;
    if (state->pieceCarry && j < lexer->units) {   // an escape ended the last piece
        state->pieceCarry = 0;
        ++j;
    }
    while (j < lexer->units) {
        if ((state->flags & FORM_ESCAPES) && lexer->text[j] == escape) {
            if (j + 1 == lexer->units)
                state->pieceCarry = 1;
            j += 2;
            continue;
        }
        if (closeLength > 0 && MatchesAt(lexer, j, state->close, false)) {
            if ((state->flags & FORM_DOUBLED) && MatchesAt(lexer, j + closeLength, state->close, false)) {
                j += 2 * closeLength;
                continue;
            }
            j += closeLength;
            Mark(lexer, i, j, TOKEN_STRING);
            state->mode = state->afterString;
            state->afterString = LEX_IN_CODE;
            if (state->mode == LEX_IN_TAG)
                state->depth = 0;
            return j;
        }
        ++j;
    }
    Mark(lexer, i, lexer->units, TOKEN_STRING);
    return lexer->units;
}

int LexBlock(Lexer *lexer, int i)
{
    LexState *state = lexer->state;
    int tokenClass = (state->flags & FORM_DIRECTIVE) ? TOKEN_DIRECTIVE : TOKEN_COMMENT;
    int j = i;
    while (j < lexer->units) {
        int n;
        if ((state->flags & FORM_NESTS) && (n = MatchesAt(lexer, j, state->open, false)) > 0) {
            ++state->depth;
            j += n;
        } else if ((n = MatchesAt(lexer, j, state->close, false)) > 0) {
            j += n;
            if (--state->depth <= 0) {
                Mark(lexer, i, j, tokenClass);
                state->mode = LEX_IN_CODE;
                state->depth = 0;
                return j;
            }
        } else {
            ++j;
        }
    }
    Mark(lexer, i, lexer->units, tokenClass);
    return lexer->units;
}

bool AtLineStart(const Lexer *lexer, int i)
{
    return i == lexer->firstNonBlank;
}

// A line comment at i: its opener's length, or 0.
int LineCommentAt(const Lexer *lexer, int i)
{
    const SourceLanguage *language = lexer->language;
    for (const char *opener : language->lineComments) {
        if (!opener)
            break;
        bool word = IsAsciiLetter((WCHAR)(unsigned char)opener[0]);
        int n = MatchesAt(lexer, i, opener, word);
        if (!n)
            continue;
        if (word && ((i > 0 && GoesOnWord(lexer, lexer->text[i - 1])) || GoesOnWord(lexer, At(lexer, i + n))))
            continue;
        if (opener[0] == '#' && (language->flags & LEX_HASH_WORD_COMMENT) && i > 0 && !IsBlankUnit(lexer->text[i - 1]))
            continue;
        return n;
    }
    return 0;
}

// A block form opening at i: enters it and returns its end of opener, or i.
int OpenBlock(Lexer *lexer, int i)
{
    for (const LexForm &form : lexer->language->blocks) {
        if (!form.open)
            break;
        if ((form.flags & FORM_LINE_START) && !AtLineStart(lexer, i))
            continue;
        int n = MatchesAt(lexer, i, form.open, false);
        if (!n)
            continue;
        Enter(lexer, LEX_IN_BLOCK, form.close, (int)strlen(form.close), form.flags);
        CopyDelimiter(lexer->state->open, form.open, n);
        lexer->state->depth = 1;
        Mark(lexer, i, i + n, (form.flags & FORM_DIRECTIVE) ? TOKEN_DIRECTIVE : TOKEN_COMMENT);
        return i + n;
    }
    return i;
}

// Lua's long brackets from i: [ then level '=' then [; the level, or -1.
int LongBracketLevel(const Lexer *lexer, int i)
{
    if (At(lexer, i) != L'[')
        return -1;
    int level = 0;
    while (At(lexer, i + 1 + level) == L'=')
        ++level;
    return At(lexer, i + 1 + level) == L'[' && level < LEX_DELIMITER_SIZE - 3 ? level : -1;
}

void CloseOfLevel(char *close, int level)
{
    close[0] = ']';
    memset(close + 1, '=', (size_t)level);
    close[level + 1] = ']';
    close[level + 2] = '\0';
}

int OpenLongBracket(Lexer *lexer, int i, int from, int mode, int tokenClass)
{
    int level = LongBracketLevel(lexer, i);
    char close[LEX_DELIMITER_SIZE];
    CloseOfLevel(close, level);
    Enter(lexer, mode, close, level + 2, FORM_MULTILINE);
    lexer->state->open[0] = '\0';
    lexer->state->depth = 1;
    Mark(lexer, from, i + level + 2, tokenClass);
    return i + level + 2;
}

// A string whose opener (with its prefix) runs from `from` to i, closed by close.
int OpenString(Lexer *lexer, int from, int i, const char *close, int closeLength, int flags)
{
    Enter(lexer, LEX_IN_STRING, close, closeLength, flags);
    lexer->state->afterString = LEX_IN_CODE;
    Mark(lexer, from, i, TOKEN_STRING);
    return i;
}

// A character literal closes within one character or one escape.
bool ShortFormCloses(const Lexer *lexer, int i, const LexForm &form)
{
    WCHAR close = (WCHAR)(unsigned char)form.close[0];
    int j = i;
    if (At(lexer, j) == EscapeOf(lexer->language)) {
        for (int k = j + 1; k < lexer->units && k < j + 12; ++k)
            if (lexer->text[k] == close)
                return true;
        return false;
    }
    if (At(lexer, j) >= 0xD800 && At(lexer, j) < 0xDC00)
        ++j;
    return At(lexer, j) != close && At(lexer, j + 1) == close;
}

// A string form opening at i (after a prefix from `from`): its end of opener, or from when none opens.
int OpenStringForm(Lexer *lexer, int from, int i)
{
    for (const LexForm &form : lexer->language->strings) {
        if (!form.open)
            break;
        if ((form.flags & FORM_LINE_START) && !AtLineStart(lexer, from))
            continue;
        int n = MatchesAt(lexer, i, form.open, false);
        if (!n || ((form.flags & FORM_SHORT) && !ShortFormCloses(lexer, i + n, form)))
            continue;
        if (form.flags & FORM_TO_LINE_END) {
            Mark(lexer, from, lexer->units, TOKEN_STRING);
            Enter(lexer, LEX_IN_LINE, "", 0, TOKEN_STRING);
            return lexer->units;
        }
        return OpenString(lexer, from, i + n, form.close, (int)strlen(form.close), form.flags);
    }
    return from;
}

bool OpensString(const Lexer *lexer, int i)
{
    for (const LexForm &form : lexer->language->strings) {
        if (!form.open)
            break;
        if (MatchesAt(lexer, i, form.open, false))
            return true;
    }
    return false;
}

// R"delimiter( ... )delimiter" from the quote at i.
int OpenCppRaw(Lexer *lexer, int from, int i)
{
    int j = i + 1;
    while (j < lexer->units && j - i <= 16 && lexer->text[j] != L'(' && lexer->text[j] < 0x80 &&
           !IsBlankUnit(lexer->text[j]) && lexer->text[j] != L'\\' && lexer->text[j] != L')')
        ++j;
    if (At(lexer, j) != L'(')
        return from;
    char close[LEX_DELIMITER_SIZE];
    int length = 0;
    close[length++] = ')';
    for (int k = i + 1; k < j; ++k)
        close[length++] = (char)lexer->text[k];
    close[length++] = '"';
    return OpenString(lexer, from, j + 1, close, length, FORM_MULTILINE);
}

// "..."# with as many hashes as the opener had: from the first hash or quote at i.
int OpenHashRaw(Lexer *lexer, int from, int i)
{
    int hashes = 0;
    while (At(lexer, i + hashes) == L'#' && hashes < LEX_DELIMITER_SIZE - 2)
        ++hashes;
    if (At(lexer, i + hashes) != L'"')
        return from;
    char close[LEX_DELIMITER_SIZE];
    close[0] = '"';
    memset(close + 1, '#', (size_t)hashes);
    // Swift's #"..."# reads escapes as \#(...); the quote ends it either way.
    return OpenString(lexer, from, i + hashes + 1, close, hashes + 1, FORM_MULTILINE);
}

// """ or more: closed by as many quotes.
int OpenQuoteRun(Lexer *lexer, int from, int i)
{
    int quotes = 0;
    while (At(lexer, i + quotes) == L'"' && quotes < LEX_DELIMITER_SIZE - 1)
        ++quotes;
    if (quotes < 3)
        return from;
    char close[LEX_DELIMITER_SIZE];
    memset(close, '"', (size_t)quotes);
    return OpenString(lexer, from, i + quotes, close, quotes, FORM_MULTILINE);
}

int LexNumber(Lexer *lexer, int i)
{
    int flags = lexer->language->flags;
    int j = i;
    bool hex = At(lexer, j) == L'0' && (At(lexer, j + 1) == L'x' || At(lexer, j + 1) == L'X');
    bool point = false;
    while (j < lexer->units) {
        WCHAR c = lexer->text[j];
        WCHAR next = At(lexer, j + 1);
        if (IsDigit(c) || IsAsciiLetter(c) || c == L'_') {
            bool exponent = hex ? (c == L'p' || c == L'P') : (c == L'e' || c == L'E');
            j += exponent && (next == L'+' || next == L'-') ? 2 : 1;
        } else if (c == L'.' && !point && IsDigit(next)) {
            point = true;
            ++j;
        } else if (c == L'.' && !point && !hex && next != L'.' && !StartsWord(lexer, next)) {
            point = true;   // 1. and 1.f
            ++j;
        } else if (c == L'\'' && (flags & LEX_DIGIT_QUOTES) && (IsDigit(next) || IsAsciiLetter(next))) {
            ++j;
        } else {
            break;
        }
    }
    Mark(lexer, i, j, TOKEN_NUMBER);
    return j;
}

bool IsTypeName(const Lexer *lexer, int from, int to)
{
    if (InList(lexer, IN_TYPES, from, to))
        return true;
    if (!(lexer->language->flags & LEX_CAPITAL_TYPES) || lexer->text[from] < L'A' || lexer->text[from] > L'Z')
        return false;
    for (int k = from + 1; k < to; ++k)
        if (lexer->text[k] >= L'a' && lexer->text[k] <= L'z')
            return true;
    return false;
}

// A name at i: a string's prefix, a keyword, a type, a key, or plain.
int LexWord(Lexer *lexer, int i)
{
    const SourceLanguage *language = lexer->language;
    int end = WordEnd(lexer, i);
    WCHAR next = At(lexer, end);
    if (InList(lexer, IN_STRING_PREFIXES, i, end)) {
        WCHAR last = lexer->text[end - 1];
        if ((language->flags & LEX_RAW_CPP) && (last == L'R') && next == L'"') {
            int j = OpenCppRaw(lexer, i, end);
            if (j > i)
                return j;
        }
        if ((language->flags & LEX_RAW_HASHES) && (last == L'r') && (next == L'#' || next == L'"')) {
            int j = OpenHashRaw(lexer, i, end);
            if (j > i)
                return j;
        }
        if (OpensString(lexer, end)) {
            int j = OpenStringForm(lexer, i, end);
            if (j > i)
                return j;
        }
    }
    int tokenClass = TOKEN_PLAIN;
    if (InList(lexer, IN_KEYWORDS, i, end))
        tokenClass = TOKEN_KEYWORD;
    else if (IsTypeName(lexer, i, end))
        tokenClass = TOKEN_TYPE_NAME;
    else if ((language->flags & LEX_KEY_COLON) && next == L':' &&
             (end + 1 == lexer->units || IsBlankUnit(At(lexer, end + 1))))
        tokenClass = TOKEN_TYPE_NAME;
    Mark(lexer, i, end, tokenClass);
    return end;
}

// A form that opens at i with a character before its quote: C#'s @"..." and
// $"...", Objective-C's @"...", Swift's #"..."#, Lua's [[...]].
int LexSpecialOpeners(Lexer *lexer, int i)
{
    const SourceLanguage *language = lexer->language;
    WCHAR c = lexer->text[i];
    if ((language->flags & LEX_LONG_BRACKETS) && c == L'[' && LongBracketLevel(lexer, i) >= 0)
        return OpenLongBracket(lexer, i, i, LEX_IN_STRING, TOKEN_STRING);
    if ((language->flags & LEX_RAW_HASHES) && c == L'#') {
        int j = OpenHashRaw(lexer, i, i);
        if (j > i)
            return j;
    }
    if (language->quotePrefixes && c < 0x80 && strchr(language->quotePrefixes, (char)c)) {
        int j = i;
        bool verbatim = false;
        while (j < i + 2 && At(lexer, j) && At(lexer, j) < 0x80 && strchr(language->quotePrefixes, (char)At(lexer, j))) {
            verbatim = verbatim || At(lexer, j) == L'@';
            ++j;
        }
        if (At(lexer, j) == L'"') {
            if ((language->flags & LEX_QUOTE_RUN) && MatchesAt(lexer, j, "\"\"\"", false))
                return OpenQuoteRun(lexer, i, j);
            if (verbatim && (language->flags & LEX_AT_VERBATIM))
                return OpenString(lexer, i, j + 1, "\"", 1, FORM_DOUBLED | FORM_MULTILINE);
            int k = OpenStringForm(lexer, i, j);
            if (k > i)
                return k;
        }
    }
    if ((language->flags & LEX_QUOTE_RUN) && c == L'"') {
        int j = OpenQuoteRun(lexer, i, i);
        if (j > i)
            return j;
    }
    return i;
}

// The rest of the line in one class, carried to the line's next piece.
int RestOfLine(Lexer *lexer, int i, int tokenClass)
{
    Mark(lexer, i, lexer->units, tokenClass);
    Enter(lexer, LEX_IN_LINE, "", 0, tokenClass);
    return lexer->units;
}

// A directive line from i: to a comment that opens in it, or the line's end.
int LexDirectiveLine(Lexer *lexer, int i)
{
    int j = i;
    while (j < lexer->units) {
        bool blockComment = false;
        for (const LexForm &form : lexer->language->blocks) {
            if (!form.open)
                break;
            if (!(form.flags & FORM_DIRECTIVE) && MatchesAt(lexer, j, form.open, false))
                blockComment = true;
        }
        if (blockComment || LineCommentAt(lexer, j)) {
            Mark(lexer, i, j, TOKEN_DIRECTIVE);
            lexer->state->mode = LEX_IN_CODE;
            return j;
        }
        ++j;
    }
    Mark(lexer, i, j, TOKEN_DIRECTIVE);
    return j;
}

// One token of code from i; returns where the next starts.
int LexCode(Lexer *lexer, int i)
{
    const SourceLanguage *language = lexer->language;
    WCHAR c = lexer->text[i];
    if (IsBlankUnit(c))
        return i + 1;
    if (AtLineStart(lexer, i)) {
        if ((language->flags & LEX_HASH_LINE) && c == (WCHAR)(unsigned char)language->directiveLine) {
            lexer->state->mode = LEX_IN_DIRECTIVE;
            return LexDirectiveLine(lexer, i);
        }
        if ((language->flags & LEX_SECTION_LINES) && c == L'[') {
            int j = i;
            while (j < lexer->units && lexer->text[j] != L']')
                ++j;
            Mark(lexer, i, j + 1, TOKEN_DIRECTIVE);
            return j + 1 < lexer->units ? j + 1 : lexer->units;
        }
    }
    int n;
    if ((language->flags & LEX_LONG_BRACKETS) && (n = LineCommentAt(lexer, i)) > 0 && LongBracketLevel(lexer, i + n) >= 0)
        return OpenLongBracket(lexer, i + n, i, LEX_IN_BLOCK, TOKEN_COMMENT);
    if ((n = LineCommentAt(lexer, i)) > 0)
        return RestOfLine(lexer, i, TOKEN_COMMENT);
    int j = OpenBlock(lexer, i);
    if (j > i)
        return j;
    if ((j = LexSpecialOpeners(lexer, i)) > i)
        return j;
    if ((j = OpenStringForm(lexer, i, i)) > i)
        return j;
    if (language->wordDirectives && c < 0x80 && strchr(language->wordDirectives, (char)c) &&
        StartsWord(lexer, At(lexer, i + 1))) {
        j = WordEnd(lexer, i + 1);
        Mark(lexer, i, j, TOKEN_DIRECTIVE);
        return j;
    }
    bool afterWord = i > 0 && GoesOnWord(lexer, lexer->text[i - 1]);
    if (IsDigit(c) || (c == L'.' && IsDigit(At(lexer, i + 1)) && !afterWord))
        return LexNumber(lexer, i);
    if (StartsWord(lexer, c))
        return LexWord(lexer, i);
    return i + 1;
}

// ---- markup -----------------------------------------------------------------

int LexTag(Lexer *lexer, int i)
{
    LexState *state = lexer->state;
    WCHAR c = lexer->text[i];
    if (IsBlankUnit(c))
        return i + 1;
    if (c == L'>' || (c == L'/' && At(lexer, i + 1) == L'>') || (c == L'?' && At(lexer, i + 1) == L'>')) {
        int end = c == L'>' ? i + 1 : i + 2;
        Mark(lexer, i, end, TOKEN_KEYWORD);
        state->mode = LEX_IN_CODE;
        return end;
    }
    if (c == L'"' || c == L'\'') {
        char close[2] = { (char)c, 0 };
        OpenString(lexer, i, i + 1, close, 1, FORM_MULTILINE);
        state->afterString = LEX_IN_TAG;
        return i + 1;
    }
    if (c == L'=') {
        state->depth = 1;
        return i + 1;
    }
    int j = i;
    while (j < lexer->units && !IsBlankUnit(lexer->text[j]) && lexer->text[j] != L'=' && lexer->text[j] != L'>' &&
           lexer->text[j] != L'"' && lexer->text[j] != L'\'' && !(lexer->text[j] == L'/' && At(lexer, j + 1) == L'>'))
        ++j;
    if (j == i)
        j = i + 1;
    Mark(lexer, i, j, state->depth ? TOKEN_STRING : TOKEN_TYPE_NAME);
    state->depth = 0;
    return j;
}

int LexMarkupText(Lexer *lexer, int i)
{
    WCHAR c = lexer->text[i];
    int j = OpenBlock(lexer, i);
    if (j > i)
        return j;
    if ((j = OpenStringForm(lexer, i, i)) > i)
        return j;
    if (c == L'<' && (StartsWord(lexer, At(lexer, i + 1)) || (At(lexer, i + 1) == L'/' && StartsWord(lexer, At(lexer, i + 2))))) {
        j = i + (At(lexer, i + 1) == L'/' ? 2 : 1);
        while (j < lexer->units && (GoesOnWord(lexer, lexer->text[j]) || lexer->text[j] == L':' ||
                                    lexer->text[j] == L'-' || lexer->text[j] == L'.'))
            ++j;
        Mark(lexer, i, j, TOKEN_KEYWORD);
        lexer->state->mode = LEX_IN_TAG;
        lexer->state->depth = 0;
        return j;
    }
    if (c == L'&') {
        j = i + 1;
        if (At(lexer, j) == L'#')
            ++j;
        while (j < lexer->units && j - i < 40 && (IsAsciiLetter(lexer->text[j]) || IsDigit(lexer->text[j])))
            ++j;
        if (j > i + 1 && At(lexer, j) == L';') {
            Mark(lexer, i, j + 1, TOKEN_NUMBER);
            return j + 1;
        }
        return i + 1;
    }
    j = i + 1;
    while (j < lexer->units && lexer->text[j] != L'<' && lexer->text[j] != L'&')
        ++j;
    return j;
}

// ---- Markdown ---------------------------------------------------------------

int FenceAt(const Lexer *lexer, int i)
{
    if (MatchesAt(lexer, i, "```", false) || MatchesAt(lexer, i, "~~~", false))
        return 3;
    return 0;
}

int LexMarkdown(Lexer *lexer, int i)
{
    LexState *state = lexer->state;
    WCHAR c = lexer->text[i];
    if (AtLineStart(lexer, i)) {
        if (FenceAt(lexer, i)) {
            char close[4] = { (char)c, (char)c, (char)c, 0 };
            Mark(lexer, i, lexer->units, TOKEN_STRING);
            Enter(lexer, LEX_IN_FENCE, close, 3, 0);
            return lexer->units;
        }
        if (c == L'#') {
            int j = i;
            while (At(lexer, j) == L'#')
                ++j;
            if (j - i <= 6 && (j == lexer->units || IsBlankUnit(lexer->text[j])))
                return RestOfLine(lexer, i, TOKEN_KEYWORD);
        }
    }
    int j = OpenBlock(lexer, i);
    if (j > i)
        return j;
    if (c == L'`') {
        int run = 0;
        while (At(lexer, i + run) == L'`')
            ++run;
        for (j = i + run; j < lexer->units; ++j) {
            int close = 0;
            while (At(lexer, j + close) == L'`')
                ++close;
            if (close == run) {
                Mark(lexer, i, j + run, TOKEN_STRING);
                return j + run;
            }
            j += close;
        }
        return i + run;
    }
    (void)state;
    return i + 1;
}

// A fence's line: the whole line code; the closing fence ends it.
int LexFenceLine(Lexer *lexer, int i)
{
    if (AtLineStart(lexer, i) && MatchesAt(lexer, i, lexer->state->close, false))
        lexer->state->mode = LEX_IN_CODE;
    Mark(lexer, i, lexer->units, TOKEN_STRING);
    return lexer->units;
}

int LexToken(Lexer *lexer, int i)
{
    LexState *state = lexer->state;
    switch (state->mode) {
    case LEX_IN_BLOCK:
        return LexBlock(lexer, i);
    case LEX_IN_STRING:
        return LexString(lexer, i);
    case LEX_IN_DIRECTIVE:
        return LexDirectiveLine(lexer, i);
    case LEX_IN_LINE:
        Mark(lexer, i, lexer->units, state->flags);
        return lexer->units;
    case LEX_IN_TAG:
        return LexTag(lexer, i);
    case LEX_IN_FENCE:
        return LexFenceLine(lexer, i);
    }
    if (lexer->language->flags & LEX_MARKUP)
        return LexMarkupText(lexer, i);
    if (lexer->language->flags & LEX_MARKDOWN)
        return LexMarkdown(lexer, i);
    return LexCode(lexer, i);
}

// What a line's end closes: line comments, directive lines without a
// backslash, strings that do not run on (unless an escape ended the line).
void EndLine(Lexer *lexer)
{
    LexState *state = lexer->state;
    int last = lexer->units - 1;
    while (last >= 0 && IsBlankUnit(lexer->text[last]))
        --last;
    switch (state->mode) {
    case LEX_IN_LINE:
        state->mode = LEX_IN_CODE;
        break;
    case LEX_IN_DIRECTIVE:
        if (last < 0 || lexer->text[last] != L'\\')
            state->mode = LEX_IN_CODE;
        break;
    case LEX_IN_STRING:
        if (!(state->flags & FORM_MULTILINE) && !state->pieceCarry) {
            state->mode = state->afterString;
            state->afterString = LEX_IN_CODE;
        }
        break;
    }
    state->pieceCarry = 0;
    state->lineStart = 1;
}

} // namespace

void StartLexState(LexState *state)
{
    memset(state, 0, sizeof *state);
    state->lineStart = 1;
}

// Adds a list's words to the table; false when the table would be more than
// half full, so that a search soon meets a free slot.
static bool IndexList(LexWords *words, const char *list, int inList, bool fold, int *count)
{
    int length;
    for (const char *p; (p = NextListed(&list, &length)) != NULL;) {
        if (length < WORD_SIZE) {
            char word[WORD_SIZE];
            for (int k = 0; k < length; ++k)
                word[k] = fold ? (char)FoldedUnit((WCHAR)(unsigned char)p[k]) : p[k];
            ListedWord *slot = &words->slots[SlotOf(words, word, length, fold)];
            if (!slot->text) {
                if (++*count > LEX_WORD_SLOTS / 2)
                    return false;
                slot->text = p;
                slot->length = (unsigned char)length;
            }
            slot->lists |= (unsigned char)inList;
        }
    }
    return true;
}

void IndexWords(const SourceLanguage *language, LexWords *words)
{
    memset(words, 0, sizeof *words);
    if (!language)
        return;
    bool fold = (language->flags & LEX_CASE_FOLD) != 0;
    int count = 0;
    if (IndexList(words, language->keywords, IN_KEYWORDS, fold, &count) &&
        IndexList(words, language->types, IN_TYPES, fold, &count) &&
        IndexList(words, language->stringPrefixes, IN_STRING_PREFIXES, fold, &count))
        words->language = language;
    else
        memset(words, 0, sizeof *words);
}

void LexPiece(const SourceLanguage *language, LexState *state, const WCHAR *text, int units,
              unsigned char *classes, int lineEnds, const LexWords *words)
{
    Lexer lexer = { language, words && words->language == language ? words : NULL, state, text, units, classes,
                    lineEnds, -1 };
    if (units > 0)
        memset(classes, TOKEN_PLAIN, (size_t)units);
    int i = 0;
    if (state->lineStart) {
        state->lineStart = 0;
        ++state->lines;
        int first = 0;
        while (first < units && IsBlankUnit(text[first]))
            ++first;
        lexer.firstNonBlank = first;
        // A shebang line; Rust's #![attribute] is none.
        if (state->lines == 1 && state->mode == LEX_IN_CODE && units >= 2 && text[0] == L'#' && text[1] == L'!' &&
            !(units > 2 && text[2] == L'['))
            i = RestOfLine(&lexer, 0, TOKEN_DIRECTIVE);
    }
    while (i < units) {
        int next = LexToken(&lexer, i);
        i = next > i ? next : i + 1;
    }
    if (lineEnds)
        EndLine(&lexer);
}
