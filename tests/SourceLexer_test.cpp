// The lexer held to tables of line sequences and the class of every
// character, one letter a class (. plain, c comment, s string, n number,
// k keyword, d directive, t type), lines of one row lexed in turn from a
// fresh file, so a row shows what its lines carry from one to the next.
#include "text/SourceLexer.h"
#include "text/TextFile.h"
#include "saver/SlotText.h"
#include "library/FileKinds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <ctype.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Indexed by class value. The array's size follows TOKEN_CLASS_COUNT plus the terminator, so more
// letters than classes do not compile, while a class added without a letter here would show as a
// NUL character.
const char LETTERS[TOKEN_CLASS_COUNT + 1] = ".csnkdt";

// The tables' narrow texts are code page 932, as the program's are.
std::wstring FromTable(const std::string &text)
{
    // Code page 932 gives at most one UTF-16 unit per byte, so the byte count is room enough. The
    // extra unit keeps &wide[0] valid for an empty text, for which the call returns 0 and the
    // result is empty.
    std::wstring wide(text.size() + 1, L'\0');
    int units = MultiByteToWideChar(932, 0, text.data(), (int)text.size(), &wide[0], (int)wide.size());
    wide.resize((size_t)units);
    return wide;
}

// A value outside the classes becomes '?', which is in no expected row, so a wrong or unwritten
// class fails the comparison instead of reading past LETTERS.
std::string Letters(const unsigned char *classes, int units)
{
    std::string letters;
    for (int i = 0; i < units; ++i)
        letters += classes[i] < TOKEN_CLASS_COUNT ? LETTERS[classes[i]] : '?';
    return letters;
}

// Each line lexed whole, in turn, from a fresh state; the same whether the
// language's words are looked up in their table or read in their lists.
std::vector<std::string> LexLines(const SourceLanguage *language, const std::vector<std::string> &lines)
{
    // One table kept between calls and refilled for the language at hand. The check below must
    // hold before the table is used, or the second lexing would not test the lookup for this
    // language.
    static LexWords words;
    IndexWords(language, &words);
    EXPECT_TRUE(words.language == language) << "the words fit their table";
    // LexPiece moves the state on, so each way of lexing needs its own. Both live outside the
    // loop, which is how an open comment or string reaches the next line.
    LexState state, indexed;
    StartLexState(&state);
    StartLexState(&indexed);
    std::vector<std::string> classes;
    for (const std::string &line : lines) {
        std::wstring wide = FromTable(line);
        // 0xEE is no class, so a character the lexer fails to write shows as '?'. The spare
        // element keeps &out[0] valid for an empty line, and byIndex starts as a copy of the same
        // fill.
        std::vector<unsigned char> out(wide.size() + 1, 0xEE), byIndex(out);
        // The 1 says that the line ends with this piece. Without the words argument the lists are
        // read; the call below is the same but for the table.
        LexPiece(language, &state, wide.c_str(), (int)wide.size(), &out[0], 1);
        LexPiece(language, &indexed, wide.c_str(), (int)wide.size(), &byIndex[0], 1, &words);
        classes.push_back(Letters(&out[0], (int)wide.size()));
        EXPECT_EQ(classes.back(), Letters(&byIndex[0], (int)wide.size())) << line << " (the words looked up)";
    }
    return classes;
}

// lines and classes run in parallel. A class string has one letter per UTF-16 unit, not per byte:
// 表 takes two bytes in the table's text but one letter.
struct Case {
    const char *language;
    std::vector<std::string> lines;
    std::vector<std::string> classes;
};

void ExpectCases(const std::vector<Case> &cases)
{
    for (size_t row = 0; row < cases.size(); ++row) {
        const Case &c = cases[row];
        const SourceLanguage *language = LanguageNamed(c.language);
        // A failed ASSERT returns from this helper, so an unknown language also ends the rows
        // after it. The EXPECTs further down let the rest of the table run.
        ASSERT_TRUE(language != NULL) << "row " << row << " " << c.language;
        std::vector<std::string> got = LexLines(language, c.lines);
        // Guards the indexing of c.classes in the loop below.
        ASSERT_EQ(c.classes.size(), c.lines.size()) << "row " << row << " (the table's own lengths)";
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // Checked apart from the classes, so that a miscounted row is told from a lexer that
            // classed wrongly.
            EXPECT_EQ(FromTable(c.lines[i]).size(), c.classes[i].size()) << "row " << row << " line " << i
                                                                         << " (the table's own lengths)";
            EXPECT_EQ(c.classes[i], got[i]) << "row " << row << " (" << c.language << ") line " << i << ":\n"
                                            << c.lines[i] << "\n" << got[i];
        }
    }
}

// Rows 1 to 3 and 5 show what is carried: a directive ending in a backslash takes the next line,
// and only the line after is plain again; R"x( passes over a plain )" and closes at )x"; a string
// ending in a backslash goes on, while "cut, without one, ends with its line, so "u;" is "..".
TEST(SourceLexer, CFamily)
{
    ExpectCases({
        /* 0 */ { "C++", { "#include <stdio.h> // io", "int main() { return 0x1F'FFu; }" },
                  { "dddddddddddddddddddccccc", "ttt..........kkkkkk.nnnnnnnn..." } },
        /* 1 */ { "C++", { "#define TWO \\", "  (1 + 1)", "x = 2;" },
                  { "ddddddddddddd", "ddddddddd", "....n." } },
        /* 2 */ { "C++", { "a /* one", "two */ b = 1.5e-3f;" }, { "..cccccc", "cccccc.....nnnnnnn." } },
        /* 3 */ { "C++", { "s = R\"x(a \")\" b", "c)x\" + 1;" }, { "....sssssssssss", "ssss...n." } },
        /* 4 */ { "C++", { "s = u8\"a\\\"b\"; c = '\\'';", "p = \"// no\"; /* \"no\" */" },
                  { "....ssssssss......ssss.", "....sssssss..cccccccccc" } },
        /* 5 */ { "C++", { "s = \"open \\", "still\";", "t = \"cut", "u;" },
                  { "....sssssss", "ssssss.", "....ssss", ".." } },
        /* 6 */ { "C++", { "// 表 ソ 能 \\", "x; \"表\\\"\" /* 能 */" }, { "cccccccccc", "...sssss.ccccccc" } },
        /* 7 */ { "C#", { "s = @\"C:\\ \"\"q\"\"", "end\"; var t = $\"{x}\";" },
                  { "....sssssssssss", "ssss..kkk.....ssssss." } },
        /* 8 */ { "C#", { "r = \"\"\"", "a \"\" b", "\"\"\"; #region X" }, { "....sss", "ssssss", "sss..........." } },
        /* 9 */ { "Rust", { "let s = r#\"a \"b\"", "\"#; /* a /* b */ c */ x" },
                  { "kkk.....ssssssss", "ss..ccccccccccccccccc.." } },
        /* 10 */ { "Rust", { "fn f<'a>(c: char) -> Option<u8> { 'x' }" },
                   { "kk..........tttt.....tttttt.tt....sss.." } },
        /* 11 */ { "Rust", { "#![allow(x)]", "#[derive(Debug)] let n = 1_000i32;" },
                   { "dddddddddddd", "dddddddddddddddd.kkk.....nnnnnnnn." } },
        /* 12 */ { "Go", { "s := `raw \\", "x` + \"\\n\"" }, { ".....ssssss", "ss...ssss" } },
        /* 13 */ { "JavaScript", { "let t = `a ${x}", "b`; // c", "@deco class A {}" },
                   { "kkk.....sssssss", "ss..cccc", "ddddd.kkkkk....." } },
        /* 14 */ { "Swift", { "/* a /* b */ c */ let s = #\"q\"\"#" },
                   { "ccccccccccccccccc.kkk.....ssssss" } },
        /* 15 */ { "Kotlin", { "@Test fun f() = \"\"\"", "x\"\"\" /* a /* b */ */" },
                   { "ddddd.kkk.......sss", "ssss.ccccccccccccccc" } },
        /* 16 */ { "Java", { "boolean b = true && null == x; // 'q'" },
                   { "ttttttt.....kkkk....kkkk.......cccccc" } },
    });
}

// Nested comments need a depth, not a flag: in row 8 "(* a (* b *)" opens two and closes one, so
// the next line is still comment up to its own "*)". In row 4 the "]]" does not close "[==[",
// which waits for "]==]".
TEST(SourceLexer, ScriptFamily)
{
    // Here too a mark depends on its surroundings: the # in Shell's b#c is plain but starts a
    // comment after a space, the quote in Haskell's x' belongs to the name while 'c' is a string,
    // and Python's rb and f are classed with the strings they prefix.
    ExpectCases({
        /* 0 */ { "Python", { "#!/usr/bin/env python3", "def f(): return None  # c" },
                  { "dddddddddddddddddddddd", "kkk......kkkkkk.kkkk..ccc" } },
        /* 1 */ { "Python", { "s = '''a", "# not", "b''' + rb'\\'' + f\"x\"" },
                  { "....ssss", "sssss", "ssss...ssssss...ssss" } },
        /* 2 */ { "Python", { "@property", "x = 0o17 + 1_0.5j" }, { "ddddddddd", "....nnnn...nnnnnn" } },
        /* 3 */ { "Shell", { "echo $HOME # c", "a=b#c 'x", "y'" }, { "kkkk.......ccc", "......ss", "ss" } },
        /* 4 */ { "Lua", { "x = [==[a ]] b", "]==] --[[ c", "d]] y" }, { "....ssssssssss", "ssss.cccccc", "ccc.." } },
        /* 5 */ { "Ruby", { "=begin", "x", "=end", "puts nil" }, { "cccccc", "c", "cccc", "kkkk.kkk" } },
        /* 6 */ { "SQL", { "SELECT 'it''s' -- c", "FROM t /* x */" },
                  { "kkkkkk.sssssss.cccc", "kkkk...ccccccc" } },
        /* 7 */ { "Haskell", { "{- a {- b -} c -} f x' = Just 'c' -- d", "{-# LANGUAGE X #-}" },
                  { "ccccccccccccccccc........kkkk.sss.cccc", "dddddddddddddddddd" } },
        /* 8 */ { "OCaml", { "(* a (* b *)", "c *) let x = 'a'" }, { "cccccccccccc", "cccc.kkk.....sss" } },
        /* 9 */ { "Pascal", { "{$R+} { a { b } c } (* d (* e *) *) x := 'it''s';" },
                  { "ddddd.ccccccccccccc.ccccccccccccccc......sssssss." } },
        /* 10 */ { "Basic", { "Dim s As String ' c", "REM all", "x = \"a\"\"b\"" },
                   { "kkk...kk.tttttt.ccc", "ccccccc", "....ssssss" } },
        /* 11 */ { "Lisp", { "(defun f #| a #| b |# |# \"s\") ; c" },
                   { ".kkkkk...ccccccccccccccc.sss..ccc" } },
    });
}

// Markup borrows the classes of code. In HTML the tag's name and brackets are k, attribute names
// t, values s even without quotes, and an entity such as &amp; is n. In Markdown a heading is k
// and code is s.
TEST(SourceLexer, MarkupAndData)
{
    // HTML row 1 carries two things at once: the open quote and the tag around it. So the next
    // line starts as string, its > is still k, and the x after it is plain. Markdown's fence
    // likewise holds "int x;" as string until the closing backquotes.
    ExpectCases({
        /* 0 */ { "HTML", { "<a href=\"x\" b=y>&amp; t</a>", "<!-- c", "d --><br/>" },
                  { "kk.tttt.sss.t.sknnnnn..kkkk", "cccccc", "ccccckkkkk" } },
        /* 1 */ { "HTML", { "<?xml version=\"1.0\"?>", "<p class=\"a", "b\">x</p>" },
                  { "ddddddddddddddddddddd", "kk.ttttt.ss", "ssk.kkkk" } },
        /* 2 */ { "CSS", { "@media screen { a { color: #fff; width: 10px; } } /* c */" },
                   { "dddddd..................................nnnn......ccccccc" } },
        /* 3 */ { "JSON", { "{ \"a\": [1.5e3, true, null] }" }, { "..sss...nnnnn..kkkk..kkkk..." } },
        /* 4 */ { "YAML", { "key: 'it''s' # c", "- note: 12" }, { "ttt..sssssss.ccc", "..tttt..nn" } },
        /* 5 */ { "TOML", { "[table]", "s = '''a", "b''' # c" }, { "ddddddd", "....ssss", "ssss.ccc" } },
        /* 6 */ { "Markdown", { "# Title", "Use `x` now.", "```cpp", "int x;", "```", "after" },
                  { "kkkkkkk", "....sss.....", "ssssss", "ssssss", "sss", "....." } },
    });
}

std::string Encoded(const std::wstring &text, UINT codePage)
{
    // Three bytes per unit are enough: UTF-8 takes at most three for one unit and four for a
    // surrogate pair, and code page 932 at most two. The call's return value then trims the
    // buffer.
    std::string bytes(text.size() * 3 + 1, '\0');
    bytes.resize((size_t)WideCharToMultiByte(codePage, 0, text.c_str(), (int)text.size(), &bytes[0],
                                             (int)bytes.size(), NULL, NULL));
    return bytes;
}

// The same line in each encoding the reader takes, read as the scroller reads
// it: the classes go by character, so the trail byte 0x5C of 表 and 能 in code
// page 932 ends no string and escapes nothing.
TEST(SourceLexer, ClassesGoByCharacterInEveryEncoding)
{
    const std::wstring lines[] = { L"s = \"\u8868\"; // \u30bd\u80fd", L"/* \u80fd */ t = '\u8868\\'';" };
    const std::string expected[] = { "....sss..ccccc", "ccccccc.....sssss." };
    TempFolder folder;
    for (int encoding : { TEXT_CP932, TEXT_UTF8, TEXT_UTF16LE }) {
        std::wstring joined = lines[0] + L"\r\n" + lines[1] + L"\r\n";
        std::string bytes = encoding == TEXT_UTF16LE ? Utf16Bytes(joined)
                            : Encoded(joined, encoding == TEXT_CP932 ? 932 : CP_UTF8);
        // The encoding's number in the name gives each round a file of its own.
        const std::string path = folder / ("line" + std::to_string(encoding) + ".cpp");
        WriteBytes(path, bytes);
        TextDecoder decoder;
        FILE *file = OpenTextFile(Widen(path).c_str(), &decoder, 932);
        ASSERT_TRUE(file != NULL);
        LexState state;
        // Set once per file, before the loop, so the second line is lexed with what the first one
        // left.
        StartLexState(&state);
        char line[LINE_BUFFER_SIZE];
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(ReadTextLine(file, &decoder, line, sizeof line, 4)) << "encoding " << encoding;
            WCHAR wide[LINE_BUFFER_SIZE];
            int units = WidenSlotText(line, decoder.encoding, wide);
            // The decoded text is compared first, so a fault in reading is told from one in
            // lexing. It also shows that the line break is not part of what is lexed.
            EXPECT_EQ(lines[i], std::wstring(wide, (size_t)units)) << "encoding " << encoding;
            unsigned char classes[LINE_BUFFER_SIZE];
            LexPiece(LanguageNamed("C++"), &state, wide, units, classes, 1);
            EXPECT_EQ(expected[i], Letters(classes, units)) << "encoding " << encoding << " line " << i;
        }
        fclose(file);
    }
}

// A line in pieces (longer than the reader's buffer) is lexed as the whole
// line is: what a piece leaves open goes on in the next, and only the last
// piece ends the line.
TEST(SourceLexer, ALineInPiecesLexesAsTheWholeLine)
{
    // Holds an escaped quote, so that a cut can fall between the backslash and the quote, and ends
    // in a comment, so that the next line shows whether the line was really ended.
    const std::wstring line = L"x = \"a string \\\" that runs\" + y; // and a comment \"q\"";
    const std::wstring next = L"z = 1;";
    const SourceLanguage *cpp = LanguageNamed("C++");
    LexState whole;
    StartLexState(&whole);
    std::vector<unsigned char> expected(line.size());
    LexPiece(cpp, &whole, line.c_str(), (int)line.size(), &expected[0], 1);
    // From 1 to size - 1, so neither piece is empty and &got[cut] is always a valid element.
    for (size_t cut = 1; cut < line.size(); ++cut) {
        // A token cut in two (a name, "//") is two tokens; strings and escapes go on.
        auto joins = [](wchar_t c) { return c != L' ' && c != L'"' && c != L'\\'; };
        // A cut is tried only beside a space, quote or backslash. Cut 8 falls between the s and t
        // of "string" and is skipped; cut 15 leaves the backslash at the end of the first piece,
        // so the state must remember the escape or the quote would close the string.
        if (joins(line[cut - 1]) && joins(line[cut]))
            continue;
        LexState state;
        StartLexState(&state);
        std::vector<unsigned char> got(line.size());
        // The 0 keeps the line open. Each piece writes its classes at its own offset in got, which
        // then compares with the whole line at once.
        LexPiece(cpp, &state, line.c_str(), (int)cut, &got[0], 0);
        LexPiece(cpp, &state, line.c_str() + cut, (int)(line.size() - cut), &got[cut], 1);
        EXPECT_EQ(Letters(&expected[0], (int)line.size()), Letters(&got[0], (int)line.size())) << "cut at " << cut;
        unsigned char after[8];
        // The trailing comment must have ended with the last piece; if it had not, these six units
        // would come out as c.
        LexPiece(cpp, &state, next.c_str(), (int)next.size(), after, 1);
        EXPECT_EQ("....n.", Letters(after, (int)next.size())) << "cut at " << cut;
    }
}

// Every word of every language's lists, and the same word in another case
// and one letter longer, is classed alike looked up in the table as read in
// the lists.
TEST(SourceLanguages, EveryListedWordIsFoundInTheLanguagesTable)
{
    const char *const *extensions;
    int count = SourceKindExtensions(&extensions);
    // Several extensions may lead to one language; the set tests each language once.
    std::set<const SourceLanguage *> languages;
    for (int i = 0; i < count; ++i)
        languages.insert(LanguageOfName(Widen(std::string("a.") + extensions[i]).c_str()));
    // An extension without a language would put NULL in the set, and the loop below dereferences
    // every member.
    languages.erase(NULL);
    // Keeps the test from passing on an empty or nearly empty set.
    ASSERT_GT(languages.size(), 30u);
    static LexWords words;
    int looked = 0;
    for (const SourceLanguage *language : languages) {
        IndexWords(language, &words);
        ASSERT_TRUE(words.language == language) << language->name << ": its words fit the table";
        // Each list is words parted by white space. One may be NULL, which is read as an empty
        // list.
        for (const char *list : { language->keywords, language->types, language->stringPrefixes }) {
            std::istringstream listed(list ? list : "");
            for (std::string word; listed >> word;) {
                std::string upper = word, longer = word + "q";
                // Through unsigned char, because toupper is undefined for a negative char.
                for (char &c : upper)
                    c = (char)toupper((unsigned char)c);
                // For "int" the lines are int, INT, intq and int int"s". The last puts the word
                // directly before a quote, where a string prefix counts, and after a first word,
                // so the lookup is also tried away from the line's start.
                for (const std::string &line : { word, upper, longer, word + " " + word + "\"s\"" }) {
                    std::wstring wide = Widen(line);
                    std::vector<unsigned char> read(wide.size() + 1), found(wide.size() + 1);
                    LexState a, b;
                    StartLexState(&a);
                    StartLexState(&b);
                    LexPiece(language, &a, wide.c_str(), (int)wide.size(), &read[0], 1);
                    LexPiece(language, &b, wide.c_str(), (int)wide.size(), &found[0], 1, &words);
                    EXPECT_EQ(Letters(&read[0], (int)wide.size()), Letters(&found[0], (int)wide.size()))
                        << language->name << ": " << line;
                    ++looked;
                }
            }
        }
    }
    // Four lines are counted per listed word, so this asks for more than 1,000 entries over all
    // the lists and fails if they were hardly read.
    EXPECT_GT(looked, 4000);
}

TEST(SourceLanguages, EveryNameTheSourceKindTakesHasALanguageAndTextHasNone)
{
    const char *const *extensions;
    int count = SourceKindExtensions(&extensions);
    ASSERT_GT(count, 50);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(LanguageOfName(Widen(std::string("a.") + extensions[i]).c_str()) != NULL) << extensions[i];
    const char *const *names;
    count = SourceKindNames(&names);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(LanguageOfName(Widen(names[i]).c_str()) != NULL) << names[i];
    const char *extensionsOfKinds[MAX_KIND_EXTENSIONS];
    count = KindExtensions(ALL_KINDS, extensionsOfKinds);
    for (int i = 0; i < count; ++i) {
        // Of all the kinds' extensions only txt may be without a language. The name's capital A
        // shows that the part before the dot does not matter.
        bool text = strcmp(extensionsOfKinds[i], "txt") == 0;
        EXPECT_EQ(!text, LanguageOfName(Widen(std::string("A.") + extensionsOfKinds[i]).c_str()) != NULL)
            << extensionsOfKinds[i];
    }
    struct Named {
        const wchar_t *name;
        const char *language;   // NULL: none
        int wantsShebang;
    };
    // The extension is matched in any case and after any folders, GNUmakefile by its whole name. A
    // shebang is wanted only where the file's own name has no dot and no language: the dot in
    // dir.d does not count, and notes.txt and data.bin are settled without one.
    const Named rows[] = {
        /* 0 */ { L"C:\\src\\Main.CPP", "C++", 0 },
        /* 1 */ { L"notes.txt", NULL, 0 },
        /* 2 */ { L"GNUmakefile", "Make", 0 },
        /* 3 */ { L"run", NULL, 1 },
        /* 4 */ { L"dir.d\\run", NULL, 1 },
        /* 5 */ { L"README", NULL, 1 },
        /* 6 */ { L"data.bin", NULL, 0 },
    };
    for (const Named &row : rows) {
        const SourceLanguage *language = LanguageOfName(row.name);
        // Languages are compared by address, so both lookups must return the same object, not an
        // equal copy.
        EXPECT_EQ(row.language ? LanguageNamed(row.language) : NULL, language) << Narrow(row.name);
        EXPECT_EQ(row.wantsShebang, NameWantsShebang(row.name)) << Narrow(row.name);
    }
    struct Shebang {
        const wchar_t *line;
        const char *language;
    };
    // The interpreter is the last part of the path, or what follows env and its options, as in row
    // 3. A version is dropped, so python3.12 is Python, but the name must match whole: shellcheck
    // is not Shell, though it begins with sh.
    const Shebang shebangs[] = {
        /* 0 */ { L"#!/usr/bin/env python3", "Python" },
        /* 1 */ { L"#!/usr/bin/python3.12 -u", "Python" },
        /* 2 */ { L"#!/bin/sh -e", "Shell" },
        /* 3 */ { L"#! /usr/bin/env -S node --harmony", "JavaScript" },
        /* 4 */ { L"#!/usr/bin/perl -w", "Perl" },
        /* 5 */ { L"#!/usr/local/bin/shellcheck", NULL },
        /* 6 */ { L"# just a comment", NULL },
    };
    for (const Shebang &row : shebangs)
        EXPECT_EQ(row.language ? LanguageNamed(row.language) : NULL,
                  LanguageOfShebang(row.line, (int)wcslen(row.line)))
            << Narrow(row.line);
}

} // namespace
