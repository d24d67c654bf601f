// The encoding of a file as the reader and the text kind decide it: a corpus
// of real text in every encoding, held against iconv's characters and nkf's
// guess (tests/make-corpus.sh), on systems of four code pages; and short and
// mixed texts, where a wrong rule shows first.
#include "text/TextEncoding.h"
#include "text/TextFile.h"
#include "saver/SaverState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const UINT SYSTEMS[] = { 932, 1252, 1251, 936 };

std::string CorpusPath(const std::string &name)
{
    return UnixToDosPath(TAVRELLE_CORPUS_UNIX_PATH) + "\\" + name;
}

bool Exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

struct CorpusFile {
    std::string name, encoding, guess;
};

std::vector<CorpusFile> Corpus()
{
    std::vector<CorpusFile> files;
    std::istringstream lines(ReadBytes(CorpusPath("corpus.txt")));
    CorpusFile file;
    while (lines >> file.name >> file.encoding >> file.guess)
        files.push_back(file);
    return files;
}

// The code page of a code page file, by iconv's name for it.
UINT CodePageOf(const std::string &encoding)
{
    if (encoding == "ISO-8859-1")
        return 1252;
    if (encoding == "CP1251")
        return 1251;
    if (encoding == "GBK")
        return 936;
    return 0;
}

int EncodingNamed(const std::string &name)
{
    const struct { const char *name; int encoding; } names[] = {
        { "CP932", TEXT_CP932 }, { "Shift_JIS", TEXT_CP932 }, { "EUC-JP", TEXT_EUCJP },
        { "ISO-2022-JP", TEXT_ISO2022JP }, { "UTF-8", TEXT_UTF8 }, { "UTF-16", TEXT_UTF16LE },
    };
    for (const auto &known : names) {
        if (name == known.name)
            return known.encoding;
    }
    return -1;
}

// What the reader makes of the whole file, one line after another each with
// a LF, with tabs of one column (each a blank); and the encoding it decided.
std::string ReadWhole(const std::string &path, UINT systemCodePage, int *encoding)
{
    TextDecoder decoder;
    FILE *file = OpenTextFile(Widen(path).c_str(), &decoder, systemCodePage);
    std::string text;
    if (!file)
        return text;
    char line[LINE_BUFFER_SIZE];
    while (ReadTextLine(file, &decoder, line, sizeof line, 1))
        text += std::string(line) + "\n";
    *encoding = decoder.encoding;
    fclose(file);
    return text;
}

std::string TabsAsBlanks(std::string text)
{
    for (char &c : text)
        c = c == '\t' ? ' ' : c;
    return text;
}

std::wstring FromCodePage(const std::string &text, UINT codePage)
{
    std::wstring wide(text.size() + 1, L'\0');
    int units = MultiByteToWideChar(codePage, 0, text.data(), (int)text.size(), &wide[0], (int)wide.size());
    wide.resize(units > 0 ? (size_t)units : 0);
    return wide;
}

// The first line where two texts differ, for a failure's message.
std::string FirstDifference(const std::string &expected, const std::string &actual)
{
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    size_t line = (size_t)std::count(expected.begin(), expected.begin() + (long)at, '\n');
    return "line " + std::to_string(line + 1) + ", byte " + std::to_string(at);
}

// The encoding a file of the corpus must be decided as on a system, or -1
// where no one answer is right (a code page file on a system of another).
int ExpectedEncoding(const CorpusFile &file, UINT system)
{
    UINT codePage = CodePageOf(file.encoding);
    if (!codePage)
        return EncodingNamed(file.encoding);
    if (codePage == system)
        return TEXT_ANSI;
    return system == 932 ? TEXT_CP932 : -1;
}

} // namespace

// Wine takes the ANSI code page from the locale: the lanes of this program
// run where it is that of their language.
TEST(TextEncoding, TheSystemCodePageIsTheLocalesOwn)
{
    const char *lang = getenv("LANG");
    const std::string locale = lang ? lang : "";
    const struct { const char *prefix; UINT codePage; } locales[] = {
        { "ja_JP", 932 }, { "en_US", 1252 }, { "ru_RU", 1251 }, { "zh_CN", 936 },
    };
    for (const auto &known : locales) {
        if (locale.compare(0, strlen(known.prefix), known.prefix) == 0)
            EXPECT_EQ(known.codePage, GetACP()) << locale;
    }
}

TEST(TextEncoding, CorpusReadsAsIconvAndNkfReadIt)
{
    const std::vector<CorpusFile> corpus = Corpus();
    ASSERT_GE(corpus.size(), 20u) << "tests/make-corpus.sh made no corpus";
    std::vector<UINT> systems(SYSTEMS, SYSTEMS + sizeof SYSTEMS / sizeof SYSTEMS[0]);
    systems.push_back(GetACP());   // as the scroller asks
    for (const CorpusFile &file : corpus) {
        const std::string path = CorpusPath(file.name);
        const std::string bytes = ReadBytes(path);
        ASSERT_GT(bytes.size(), 1000u) << file.name;
        for (UINT system : systems) {
            const std::string row = file.name + " on code page " + std::to_string(system);
            int encoding = -1;
            const std::string text = ReadWhole(path, system, &encoding);
            int expected = ExpectedEncoding(file, system);
            if (expected >= 0)
                EXPECT_EQ(expected, encoding) << row;
            if (file.guess != "-")
                EXPECT_EQ(EncodingNamed(file.guess), encoding) << row << ": nkf --guess says " << file.guess;
            // Text for the text kind too, by the same decision, wherever it
            // is read in its own encoding.
            size_t start = bytes.size() < TEXT_LOOKAHEAD ? bytes.size() : TEXT_LOOKAHEAD;
            if (expected == EncodingNamed(file.encoding) || expected == TEXT_ANSI)
                EXPECT_TRUE(ReadsAsText((const unsigned char *)bytes.data(), start, start < bytes.size(), system))
                    << row;

            if (encoding == TEXT_CP932 || encoding == TEXT_EUCJP || encoding == TEXT_ISO2022JP) {
                if (!Exists(path + ".cp932"))
                    continue;   // a code page file taken for Shift-JIS: no tool's answer to hold it to
                // The ring holds the code page 932 bytes iconv makes, and the
                // platform draws them as the characters iconv reads in them.
                const std::string cp932 = TabsAsBlanks(ReadBytes(path + ".cp932"));
                EXPECT_TRUE(cp932 == text) << row << ": differs from iconv at " << FirstDifference(cp932, text);
                const std::wstring characters = FromCodePage(TabsAsBlanks(ReadBytes(path + ".utf-8")), CP_UTF8);
                EXPECT_TRUE(characters == FromCodePage(text, 932)) << row << ": characters differ from iconv's";
            } else {
                const std::string expectedPath = encoding == TEXT_ANSI ?
                    path + ".cp" + std::to_string(system) + ".utf-8" : path + ".utf-8";
                if (!Exists(expectedPath))
                    continue;   // iconv reads it in no such code page
                const std::string utf8 = TabsAsBlanks(ReadBytes(expectedPath));
                EXPECT_TRUE(utf8 == text) << row << ": differs from iconv at " << FirstDifference(utf8, text);
            }
        }
    }
}

namespace {

std::string Repeat(const std::string &piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string Utf16Le(const std::u16string &text)
{
    std::string bytes;
    for (char16_t unit : text)
        bytes += std::string(1, (char)(unit & 0xFF)) + (char)(unit >> 8);
    return bytes;
}

} // namespace

// The literals below are code page 932 (the tests' own) unless marked: u8
// for UTF-8, escapes for the other encodings.
TEST(TextEncoding, ShortAndMixedTextIsJudgedOnEverySystem)
{
    const std::string eucWord = "\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8";          // テキスト in EUC-JP
    const std::string eucKanji = "\xC6\xFC\xCB\xDC\xB8\xEC";                // 日本語 in EUC-JP
    const std::string eucProse = "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3";
    std::string noise;   // random bytes, NULs among them, after a UTF-16 mark
    unsigned seed = 777;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += (char)(seed >> 16);
    }
    const struct Row {
        const char *name;
        std::string bytes;
        UINT system;
        int encoding;
        int text;
        int fileGoesOn;
    } rows[] = {
        // One Japanese word in an English file: a run of double-byte characters.
        /* 0 */ { "sjis-word", "The word 日本語 means Japanese.\n", 932, TEXT_CP932, 1, 0 },
        /* 1 */ { "sjis-word", "The word 日本語 means Japanese.\n", 1252, TEXT_CP932, 1, 0 },
        /* 2 */ { "sjis-word", "The word 日本語 means Japanese.\n", 1251, TEXT_CP932, 1, 0 },
        // On a Chinese system those bytes are Chinese too; kana are Japanese alone.
        /* 3 */ { "sjis-word", "The word 日本語 means Japanese.\n", 936, TEXT_ANSI, 1, 0 },
        /* 4 */ { "sjis-kana-word", "Say テキスト here.\n", 936, TEXT_CP932, 1, 0 },
        /* 5 */ { "euc-word", "The word " + eucWord + " means text.\n", 932, TEXT_EUCJP, 1, 0 },
        /* 6 */ { "euc-word", "The word " + eucWord + " means text.\n", 1252, TEXT_EUCJP, 1, 0 },
        /* 7 */ { "euc-word", "The word " + eucWord + " means text.\n", 936, TEXT_EUCJP, 1, 0 },
        // Kanji alone in EUC-JP are as much Chinese as Japanese.
        /* 8 */ { "euc-kanji", "The word " + eucKanji + " means Japanese.\n", 1252, TEXT_ANSI, 1, 0 },
        /* 9 */ { "euc-kanji", "The word " + eucKanji + " means Japanese.\n", 932, TEXT_CP932, 1, 0 },
        // One accented word (Latin-1) in a Japanese file.
        /* 10 */ { "sjis-cafe", "日本語のテキストです。caf\xE9 au lait\n", 932, TEXT_CP932, 1, 0 },
        /* 11 */ { "sjis-cafe", "日本語のテキストです。caf\xE9 au lait\n", 1252, TEXT_CP932, 1, 0 },
        /* 12 */ { "euc-cafe", eucProse + "caf\xE9 au lait\n", 932, TEXT_EUCJP, 1, 0 },
        /* 13 */ { "euc-cafe", eucProse + "caf\xE9 au lait\n", 1252, TEXT_EUCJP, 1, 0 },
        // Latin-1 names: single double-byte characters between Latin letters.
        /* 14 */ { "latin1-names", "Fran\xE7ois Pinard\nJ\xFCrgen M\xFCller\n\xA9 2001\n", 1252, TEXT_ANSI, 1, 0 },
        /* 15 */ { "latin1-names", "Fran\xE7ois Pinard\nJ\xFCrgen M\xFCller\n\xA9 2001\n", 1251, TEXT_ANSI, 1, 0 },
        /* 16 */ { "latin1-names", "Fran\xE7ois Pinard\nJ\xFCrgen M\xFCller\n\xA9 2001\n", 932, TEXT_CP932, 1, 0 },
        /* 17 */ { "cp1252-quotes", "\x93Quoted\x94 \x96 and \x85\n", 1252, TEXT_ANSI, 1, 0 },
        /* 18 */ { "cp1251", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xDD\xF2\xEE \xF2\xE5\xEA\xF1\xF2.\n", 1251, TEXT_ANSI, 1, 0 },
        /* 19 */ { "gbk", "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\xA3\xAC\xC4\xE3\xBA\xC3\xA1\xA3\n", 936, TEXT_ANSI, 1, 0 },
        /* 20 */ { "gbk", "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\xA3\xAC\xC4\xE3\xBA\xC3\xA1\xA3\n", 932, TEXT_CP932, 1, 0 },
        /* 21 */ { "iso-2022-jp", "To: \x1B$B%F%-%9%H\x1B(B\n", 1252, TEXT_ISO2022JP, 1, 0 },
        // Half-width katakana make sound UTF-8 pairs by chance: seven here
        // against two faults, which is still Shift-JIS.
        /* 22 */ { "sjis-half-width", "ﾗｼﾞｵ ﾛｸﾞｲﾝ ﾗｼﾞｵ ﾃｽﾄ\n", 932, TEXT_CP932, 1, 0 },
        // Damaged UTF-8: four sound characters to one fault is still UTF-8.
        /* 23 */ { "utf8-damaged", u8"日本語テ\x80\n", 932, TEXT_UTF8, 1, 0 },
        // A mark before what is no UTF-16 text: random bytes.
        /* 24 */ { "ff-fe-noise", "\xFF\xFE" + noise, 932, -1, 0, 0 },
        /* 25 */ { "fe-ff-noise", "\xFE\xFF" + noise, 1252, -1, 0, 0 },
        /* 26 */ { "fe-ff-text", std::string("\xFE\xFF\0T\0e\0x\0t\x30\x6E\0\n", 14), 1252, TEXT_UTF16BE, 1, 0 },
        // UTF-16 without a mark: Japanese with some ASCII, NULs in under half the units.
        /* 27 */ { "utf16-unmarked", Utf16Le(u"日本語のテキストです。\tabc\r\n"), 932, TEXT_UTF16LE, 0, 0 },
        // A lead byte cut by the end of the look-ahead is whole in the file.
        /* 28 */ { "sjis-cut", std::string(65535, 'a') + "\x93", 932, TEXT_CP932, 1, 1 },
        /* 29 */ { "sjis-cut-end", std::string(65535, 'a') + "\x93", 932, TEXT_CP932, 0, 0 },
        /* 30 */ { "ascii", "plain\n", 1252, TEXT_ANSI, 1, 0 },
        /* 31 */ { "ascii", "plain\n", 932, TEXT_CP932, 1, 0 },
        /* 32 */ { "nul", std::string("ab\0cd\nnext\n", 11), 932, TEXT_CP932, 0, 0 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &row = rows[i];
        TextVerdict verdict = JudgeText((const unsigned char *)row.bytes.data(), row.bytes.size(), row.fileGoesOn,
                                        row.system);
        const std::string name = "row " + std::to_string(i) + " (" + row.name + ", code page " +
                                 std::to_string(row.system) + ")";
        if (row.encoding >= 0)
            EXPECT_EQ(row.encoding, verdict.encoding) << name;
        else
            EXPECT_TRUE(verdict.encoding != TEXT_UTF16LE && verdict.encoding != TEXT_UTF16BE) << name;
        EXPECT_EQ(row.text, verdict.readsAsText) << name;
    }
}
