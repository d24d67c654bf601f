// Library files read line by line from real files: the encoding each file's
// bytes decide, the lines each encoding gives, what a hostile file cannot do,
// device names, and the text drawn for each encoding.
#include "text/TextFile.h"
#include "saver/SlotText.h"
#include "saver/SaverState.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Lines;

const size_t GUARD = 16;

// Failure messages show bytes that are not printable ASCII in hex, long lines by size and start.
std::string Describe(const std::string &line)
{
    std::string shown;
    for (size_t i = 0; i < line.size() && i < 24; ++i) {
        unsigned char c = (unsigned char)line[i];
        if (c >= 0x20 && c < 0x7F) {
            shown += (char)c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return std::to_string(line.size()) + " bytes \"" + shown + (line.size() > 24 ? "...\"" : "\"");
}

// With its byte order mark, unless told otherwise.
std::string Utf16(const std::u16string &text, bool bigEndian, bool mark = true)
{
    std::string bytes = !mark ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = (char)(unit >> 8), low = (char)(unit & 0xFF);
        bytes += bigEndian ? std::string(1, high) + low : std::string(1, low) + high;
    }
    return bytes;
}

std::string Repeat(const std::string &piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct FileReading {
    bool opened = false;
    int encoding = -1;   // as the file was opened
    int finalEncoding = -1;   // after its last line
    Lines lines;
    bool error = false;
};

// Every line of the file through OpenTextFile and ReadTextLine, each read into
// a line buffer followed by sentinel bytes that no read may touch.
FileReading ReadAll(const std::string &path, int tabLength = 4, UINT systemCodePage = 932)
{
    FileReading reading;
    TextDecoder decoder;
    memset(&decoder, 0x5A, sizeof decoder);   // whatever the last file left
    FILE *file = OpenTextFile(Widen(path).c_str(), &decoder, systemCodePage);
    if (!file)
        return reading;
    reading.opened = true;
    reading.encoding = decoder.encoding;
    std::vector<char> buffer(LINE_BUFFER_SIZE + GUARD);
    for (int count = 0; count < 100000; ++count) {
        memset(&buffer[0], 0xCC, buffer.size());
        int result = ReadTextLine(file, &decoder, &buffer[0], LINE_BUFFER_SIZE, tabLength);
        for (size_t g = 0; g < GUARD; ++g)
            EXPECT_EQ((char)0xCC, buffer[LINE_BUFFER_SIZE + g]) << path << " line " << count << " wrote past the buffer";
        const char *end = (const char *)memchr(&buffer[0], '\0', LINE_BUFFER_SIZE);
        EXPECT_TRUE(end != NULL) << path << " line " << count << " has no terminator";
        if (!result) {
            EXPECT_EQ('\0', buffer[0]);
            break;
        }
        reading.lines.push_back(std::string(&buffer[0], end ? (size_t)(end - &buffer[0]) : 0));
    }
    reading.finalEncoding = decoder.encoding;
    reading.error = ferror(file) != 0;
    fclose(file);
    return reading;
}

// The lines a code page 932 file gave before encodings were told apart: a
// text-mode fopen, fgets of a line buffer, tabs, one CR or LF dropped.
Lines ReadAsBefore(const std::string &path, int tabLength = 4)
{
    Lines lines;
    FILE *file = fopen(path.c_str(), "r");
    if (!file)
        return lines;
    char buffer[LINE_BUFFER_SIZE];
    while (fgets(buffer, sizeof buffer, file)) {
        lstrcpynA(buffer, ExpandTabsAsBefore(buffer, sizeof buffer, tabLength).c_str(), sizeof buffer);
        size_t length = strlen(buffer);
        if (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n'))
            buffer[length - 1] = '\0';
        lines.push_back(buffer);
    }
    fclose(file);
    return lines;
}

void ExpectLines(const Lines &expected, const Lines &actual, const std::string &row)
{
    ASSERT_EQ(expected.size(), actual.size()) << row;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(expected[i] == actual[i]) << row << " line " << i << ": expected "
                                              << Describe(expected[i]) << ", got " << Describe(actual[i]);
}

} // namespace

TEST(TextFile, EachFileIsReadInTheEncodingItsBytesShow)
{
    TempFolder folder;
    const std::string japanese = u8"読み出し\tエラー";                // UTF-8
    const std::string japaneseCp932 = "\x93\xc7\x82\xdd\x8f\x6f\x82\xb5    \x83\x47\x83\x89\x81\x5b";
    // 64 KB and more of sound UTF-8 (lines of 22 bytes: the look-ahead ends
    // 20 bytes into one, inside its seventh character), then Shift-JIS bytes
    // and faulty sequences: one U+FFFD per maximal part.
    const std::string sound = Repeat(u8"日本語テキスト\n", 2990);
    const std::string faulty = "\x95\x5C|\xC0\xAF|\xE0\x80\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\xE3\x81";
    const std::string fffd = u8"\uFFFD";
    const std::string faultyShown = fffd + "\\|" + Repeat(fffd, 2) + "|" + Repeat(fffd, 3) + "|" +
                                    Repeat(fffd, 3) + "|" + Repeat(fffd, 4) + "|" + fffd;
    Lines soundThenFaulty(2990, u8"日本語テキスト");
    soundThenFaulty.push_back(faultyShown);
    // A UTF-8 line longer than a line buffer: 1 + 3 x 1364 bytes fill 4093,
    // and the next character, which would need 4096, opens the next line.
    const std::string longLine = "a" + Repeat(u8"あ", 2000);
    // A CR that finds the buffer full still pairs with the LF after it.
    const std::string full = std::string(4095, 'f');
    // A licence header longer than the look-ahead, all ASCII: it decides nothing.
    const std::string notice = " * Permission is granted to use, copy and modify this software freely.";
    const size_t noticeLines = 65536 / (notice.size() + 1) + 1;
    const std::string licence = Repeat(notice + "\n", noticeLines);
    auto afterLicence = [&](const Lines &lines) {
        Lines all(noticeLines, notice);
        all.insert(all.end(), lines.begin(), lines.end());
        return all;
    };
    // Shift-JIS prose; its half-width ﾂｱ happens to be a sound UTF-8 sequence.
    const std::string prose = "吾輩は猫である。名前はまだ無い。ﾂｱｰの\tﾁｹｯﾄは売り切れ、どこで生れたかとんと見当がつかぬ。";
    const std::string proseShown = "吾輩は猫である。名前はまだ無い。ﾂｱｰの   ﾁｹｯﾄは売り切れ、どこで生れたかとんと見当がつかぬ。";
    ASSERT_EQ("\x8C\xE1\x94\x79", prose.substr(0, 4)) << "the test is built with code page 932 strings";
    // One byte that no UTF-8 sequence has, among sound UTF-8.
    const std::string damaged = Repeat(u8"日本語のテキスト\n", 20) + u8"壊れた\x80バイト\n";
    Lines damagedShown(20, u8"日本語のテキスト");
    damagedShown.push_back(u8"壊れた" + fffd + u8"バイト");

    struct Row {
        const char *name;
        std::string bytes;
        int opened;    // the encoding when the file is opened
        int encoding;  // after its last line
        Lines lines;
    } rows[] = {
        /* 0 */ { "utf8-mark", "\xEF\xBB\xBF" + japanese + "\nabc\n", TEXT_UTF8, TEXT_UTF8, { u8"読み出し    エラー", "abc" } },
        /* 1 */ { "utf8", japanese + "\r\nlast", TEXT_UTF8, TEXT_UTF8, { u8"読み出し    エラー", "last" } },
        /* 2 */ { "utf8-mark-ascii", "\xEF\xBB\xBFplain\n", TEXT_UTF8, TEXT_UTF8, { "plain" } },
        // é is no code page 932 character (one column), Hangul is wide (two),
        // Greek and kanji are code page 932 double-byte (two), ｱ half-width (one).
        /* 3 */ { "utf8-latin-hangul", u8"café\t한국\tx\nα\tb\nｱ\tc\n\t表\tf\r\n", TEXT_UTF8, TEXT_UTF8,
                  { u8"café    한국    x", u8"α  b", u8"ｱ   c", u8"    表  f" } },
        /* 4 */ { "utf16le", Utf16(u"表示\r\n\tline 2\r\n\r\nend", false), TEXT_UTF16LE, TEXT_UTF16LE,
                  { u8"表示", "    line 2", "", "end" } },
        /* 5 */ { "utf16be", Utf16(u"表示\r\n\U00020BB7x\r\n", true), TEXT_UTF16BE, TEXT_UTF16BE,
                  { u8"表示", u8"\U00020BB7x" } },
        // A lone low surrogate, a high one before a letter, one before a pair,
        // in a file that is text for the rest.
        /* 6 */ { "utf16-surrogates", Utf16(u"a\xDC00" u"b\xD800" u"c\xD800\U0001F600\nthe rest of the file is sound text, as text goes", false),
                  TEXT_UTF16LE, TEXT_UTF16LE,
                  { "a" + fffd + "b" + fffd + "c" + fffd + u8"\U0001F600", "the rest of the file is sound text, as text goes" } },
        /* 7 */ { "utf16-odd", Utf16(u"ab", false) + "c", TEXT_UTF16LE, TEXT_UTF16LE, { "ab" + fffd } },
        /* 8 */ { "utf16-mark-only", Utf16(u"", true), TEXT_UTF16BE, TEXT_UTF16BE, {} },
        // Every second byte 0x5C, which a byte-wise reader takes for a backslash.
        /* 9 */ { "sjis", "\x95\x5C\x83\x5C\x94\x5C\t\\\r\n" + japaneseCp932 + "\n", TEXT_CP932, TEXT_CP932,
                  { "\x95\x5C\x83\x5C\x94\x5C  \\", japaneseCp932 } },
        /* 10 */ { "ascii", "plain\r\ntwo CRs\r\r\nlast\r", TEXT_CP932, TEXT_CP932, { "plain", "two CRs\r", "last" } },
        /* 11 */ { "ascii-ctrl-z", "before\n\x1A" "after\n", TEXT_CP932, TEXT_CP932, { "before" } },
        // One NUL is no pattern of UTF-16.
        /* 12 */ { "cp932-nul", std::string("ab\0cd\nnext\n", 11), TEXT_CP932, TEXT_CP932, { "ab", "next" } },
        // A lead byte before a line end fits nothing: U+FFFD, and the line still ends.
        /* 13 */ { "latin1", "caf\xE9\n", TEXT_CP932, TEXT_CP932, { "caf\xFF" } },
        /* 14 */ { "utf8-then-not", sound + faulty, TEXT_UTF8, TEXT_UTF8, soundThenFaulty },
        /* 15 */ { "utf8-long", longLine + "\n", TEXT_UTF8, TEXT_UTF8, { longLine.substr(0, 4093), longLine.substr(4093) } },
        /* 16 */ { "utf8-full-cr", u8"é\n" + full + "\r\nz\n", TEXT_UTF8, TEXT_UTF8, { u8"é", full, "", "z" } },
        /* 17 */ { "utf8-nul", std::string(u8"é\0x\nnext\n", 10), TEXT_UTF8, TEXT_UTF8, { u8"é", "next" } },
        /* 18 */ { "empty", "", TEXT_CP932, TEXT_CP932, {} },
        // The first non-ASCII byte decides, however late it comes, in the middle of its line.
        /* 19 */ { "utf8-late", licence + u8"int x;\t// 日本語\tx\r\n", TEXT_ASCII, TEXT_UTF8,
                   afterLicence({ u8"int x;  // 日本語   x" }) },
        /* 20 */ { "sjis-late", licence + "int x;\t// " + japaneseCp932 + "\n", TEXT_ASCII, TEXT_CP932,
                   afterLicence({ "int x;  // " + japaneseCp932 }) },
        /* 21 */ { "utf8-late-faulty-first", licence + "\x80" + Repeat(u8"日本語", 4) + "\n", TEXT_ASCII, TEXT_UTF8,
                   afterLicence({ fffd + Repeat(u8"日本語", 4) }) },
        // The byte that decides falls where the line buffer is full: the
        // double-byte character it leads goes whole to the next line.
        /* 22 */ { "sjis-late-cut", licence + std::string(4094, 'c') + japaneseCp932 + "\n", TEXT_ASCII, TEXT_CP932,
                   afterLicence({ std::string(4094, 'c'), japaneseCp932 }) },
        /* 23 */ { "utf8-damaged", damaged, TEXT_UTF8, TEXT_UTF8, damagedShown },
        /* 24 */ { "sjis-prose", prose + "\r\n" + prose + "\r\n", TEXT_CP932, TEXT_CP932,
                   { proseShown, proseShown } },
        // Ctrl-Z ends code page 932 text only.
        /* 25 */ { "utf8-ctrl-z", u8"é\x1A" "after\nnext\n", TEXT_UTF8, TEXT_UTF8, { u8"é\x1A" "after", "next" } },
        /* 26 */ { "utf16-ctrl-z", Utf16(u"a\x1A" u"b\nc", false), TEXT_UTF16LE, TEXT_UTF16LE, { "a\x1A" "b", "c" } },
        /* 27 */ { "ascii-ctrl-z-then-utf8", licence + "before\x1A" "after " + u8"é\n", TEXT_ASCII, TEXT_UTF8,
                   afterLicence({ u8"before\x1A" "after é" }) },
        /* 28 */ { "ascii-late-ctrl-z", licence + "before\n\x1A" "after\n", TEXT_ASCII, TEXT_CP932,
                   afterLicence({ "before" }) },
        // UTF-16 without a mark, told by its NULs; U+4E00 and U+3000 put a
        // few at the other offsets.
        /* 29 */ { "utf16le-unmarked", Utf16(u"plain\r\n\tline\r\n", false, false), TEXT_UTF16LE, TEXT_UTF16LE,
                   { "plain", "    line" } },
        /* 30 */ { "utf16be-unmarked", Utf16(u"int 一 = 0;\u3000// 表示\n", true, false), TEXT_UTF16BE, TEXT_UTF16BE,
                   { u8"int 一 = 0;\u3000// 表示" } },
        // A lone CR is a character of its line, and the one after it stays.
        /* 31 */ { "lone-cr", "x\ry\nz\r\n", TEXT_CP932, TEXT_CP932, { "x\ry", "z" } },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &row = rows[i];
        const std::string name = "row " + std::to_string(i) + " (" + row.name + ")";
        const std::string path = folder / (std::string(row.name) + ".txt");
        WriteBytes(path, row.bytes);
        FileReading reading = ReadAll(path);
        ASSERT_TRUE(reading.opened) << name;
        EXPECT_EQ(row.opened, reading.encoding) << name;
        EXPECT_EQ(row.encoding, reading.finalEncoding) << name;
        EXPECT_FALSE(reading.error) << name;
        ExpectLines(row.lines, reading.lines, name);
        // The text-mode stream cuts a double-byte character at a full buffer (row 22); the reader does not.
        if (row.encoding == TEXT_CP932 && i != 22 && row.bytes.find('\xFF') == std::string::npos &&
            reading.lines.end() == std::find_if(reading.lines.begin(), reading.lines.end(), [](const std::string &line) {
                return line.find((char)FAULT_BYTE) != std::string::npos; }))
            ExpectLines(ReadAsBefore(path), reading.lines, name + " against the text-mode stream");
    }
}

// Bytes that fit no character of the file's encoding show as U+FFFD, one for
// each faulty sequence, and the byte that showed the fault is read again.
TEST(TextFile, FaultyBytesShowAsReplacementAndKeepTheNextCharacter)
{
    TempFolder folder;
    const std::string fault = "\xFF";   // FAULT_BYTE in a code page 932 line
    const std::string fffd = u8"\uFFFD";
    const std::string eucProse = "\xC6\xFC\xCB\xDC\xB8\xEC\xA4\xCE\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA4\xC7\xA4\xB9\xA1\xA3";
    const std::string gbkProse = "\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\xA3\xAC\xC4\xE3\xBA\xC3\xA1\xA3";
    const struct Row {
        const char *name;
        std::string bytes;
        UINT system;
        int encoding;
        Lines lines;
    } rows[] = {
        // A lead byte before a blank or a line end; bytes no character starts with.
        /* 0 */ { "sjis", "日本語\x81 a\x80" "b\xFD\x81\n", 932, TEXT_CP932, { "日本語" + fault + " a" + fault + "b" + fault + fault } },
        // The EUC-JP of the same text, then a lead before a letter and a JIS X 0212 character.
        /* 1 */ { "euc-jp", eucProse + "\xA4x\x8F\xB0\xA1y\n", 1252, TEXT_EUCJP,
                  { "日本語のテキストです。" + fault + "x" + fault + "y" } },
        // A character cut by an escape, an escape to nowhere.
        /* 2 */ { "iso-2022-jp", "\x1B$B%F%-%9%H%\x1B(Bx\x1B*y\n", 1252, TEXT_ISO2022JP, { "テキスト" + fault + "x" + fault + "*y" } },
        /* 3 */ { "cp1252", "Caf\xE9 cr\xE8me br\xFBl\xE9" "e \x81x\n", 1252, TEXT_ANSI, { u8"Café crème brûlée " + fffd + "x" } },
        /* 4 */ { "cp936", gbkProse + "\xD6" "1\n", 936, TEXT_ANSI, { u8"中文文本，你好。" + fffd + "1" } },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &row = rows[i];
        const std::string name = "row " + std::to_string(i) + " (" + row.name + ")";
        const std::string path = folder / (std::string(row.name) + ".txt");
        WriteBytes(path, row.bytes);
        FileReading reading = ReadAll(path, 4, row.system);
        ASSERT_TRUE(reading.opened) << name;
        EXPECT_EQ(row.encoding, reading.encoding) << name;
        ExpectLines(row.lines, reading.lines, name);
    }
}

TEST(TextFile, NoLineCutsACharacterOrPassesTheBufferWhateverTheFileHolds)
{
    TempFolder folder;
    // Characters of one to four bytes and tabs in one run without a line
    // feed, so that every line ends where the buffer does.
    const std::string mixed = Repeat(u8"a\té表\U0001F600ｱ", 3000);
    // Random bytes after a UTF-8 mark: faulty sequences of every kind, NULs.
    std::string noise = "\xEF\xBB\xBF";
    unsigned seed = 12345;
    for (int i = 0; i < 50000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise += (char)(seed >> 16);
    }
    const struct {
        const char *name;
        std::string bytes;
    } rows[] = {
        /* 0 */ { "mixed", mixed },
        /* 1 */ { "mixed-utf16", Utf16(u"\t表\U0001F600", false) + Repeat(std::string("\x3D\xD8\x00\xDE", 4), 3000) },
        /* 2 */ { "noise", noise },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const std::string name = "row " + std::to_string(i) + " (" + rows[i].name + ")";
        const std::string path = folder / (std::string(rows[i].name) + ".txt");
        WriteBytes(path, rows[i].bytes);
        FileReading reading = ReadAll(path, 1);
        ASSERT_TRUE(reading.opened) << name;
        EXPECT_NE(TEXT_CP932, reading.encoding) << name;
        ASSERT_FALSE(reading.lines.empty()) << name;
        for (size_t n = 0; n < reading.lines.size(); ++n) {
            const std::string &line = reading.lines[n];
            EXPECT_LE(line.size(), 4095u) << name << " line " << n;
            // Sound UTF-8 all through: the platform converts it without a fault.
            int units = line.empty() ? 0 : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, line.data(),
                                                               (int)line.size(), NULL, 0);
            EXPECT_TRUE(line.empty() || units > 0) << name << " line " << n << ": " << Describe(line);
        }
    }
    // Nothing lost or doubled: without tabs to expand, the lines of the mixed
    // run are its text again.
    const std::string plain = Repeat(u8"aé表\U0001F600ｱ", 3000);
    WriteBytes(folder / "plain.txt", plain);
    FileReading reading = ReadAll(folder / "plain.txt");
    std::string joined;
    for (const std::string &line : reading.lines)
        joined += line;
    EXPECT_TRUE(plain == joined) << Describe(joined);
    EXPECT_GT(reading.lines.size(), 3u);
}

TEST(TextFile, ColumnsOfCharactersAtTabStops)
{
    struct Row {
        int codePoint;
        int columns;
    } rows[] = {
        /* 0 */ { 'a', 1 },
        /* 1 */ { 0xFF71, 1 },     // ｱ, one byte in code page 932
        /* 2 */ { 0x8868, 2 },     // 表
        /* 3 */ { 0x03B1, 2 },     // α, a code page 932 double-byte character
        /* 4 */ { 0xFF5E, 2 },     // ～, the code page's own wave dash
        /* 5 */ { 0x00E9, 1 },     // é: lacking, not wide
        /* 6 */ { 0x00A5, 1 },     // ¥: lacking (its best fit would be a backslash)
        /* 7 */ { 0xAC00, 2 },     // 가: lacking, wide
        /* 8 */ { 0x301C, 2 },     // 〜: lacking, wide
        /* 9 */ { 0x20BB7, 2 },    // 𠮷: beyond the code page, wide
        /* 10 */ { 0x1F600, 2 },   // an emoji: lacking, wide as East Asian Width has it
        /* 11 */ { 0xFFFD, 1 },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_EQ(rows[i].columns, CharacterColumns(rows[i].codePoint)) << "row " << i;
}

// A code page 932 line's tabs go to stops every tabLength bytes, a
// double-byte character two columns, when the whole line still fits the
// buffer; otherwise the line is read as it is. Each row's line is a file of
// its own; a capacity below a line buffer's is the reader's too.
TEST(TextFile, TabsExpandToTheirStopsOrTheLineStaysAsItWas)
{
    const std::string tab4092 = "\t" + std::string(4090, 'y') + "\n";   // read as 4092 bytes
    const std::string tab4093 = "\t" + std::string(4091, 'y') + "\n";   // read as 4093 bytes
    struct Row {
        int tabLength;
        int capacity;
        std::string file;
        std::string expected;
    } rows[] = {
        /* 0 */ { 4, 4096, "a\tb", "a   b" },
        /* 1 */ { 4, 4096, "abcd\tx", "abcd    x" },
        /* 2 */ { 4, 4096, "\t\tint x;", "        int x;" },
        /* 3 */ { 4, 4096, "ab\tc\td", "ab  c   d" },
        /* 4 */ { 1, 4096, "a\tb\t\tc", "a b  c" },
        /* 5 */ { 4, 4096, "\x81\xa1\tx", "\x81\xa1  x" },   // a double-byte character counts two
        /* 6 */ { 4, 4096, "no tabs", "no tabs" },
        /* 7 */ { 4, 4096, "\n", "" },
        /* 8 */ { 4, 4096, tab4092, "    " + std::string(4090, 'y') },
        /* 9 */ { 4, 4096, tab4093, tab4093.substr(0, 4092) },
        /* 10 */ { 4, 10, "\t\tz", "        z" },   // fills the capacity exactly
        /* 11 */ { 4, 9, "\t\tz", "\t\tz" },       // the second tab no longer fits
        /* 12 */ { 8, 8, "ab\tcd", "ab\tcd" },
        /* 13 */ { 0, 4096, "a\tb", "a\tb" },      // a tab length the store would not load
    };
    TempFolder folder;
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &row = rows[i];
        const std::string path = folder / ("row" + std::to_string(i) + ".txt");
        WriteBytes(path, row.file);
        TextDecoder decoder;
        FILE *file = OpenTextFile(Widen(path).c_str(), &decoder, 932);
        ASSERT_TRUE(file != NULL) << "row " << i;
        EXPECT_EQ(TEXT_CP932, decoder.encoding) << "row " << i;
        std::vector<char> buffer((size_t)row.capacity + GUARD, (char)0xCC);
        EXPECT_EQ(1, ReadTextLine(file, &decoder, &buffer[0], row.capacity, row.tabLength)) << "row " << i;
        fclose(file);
        EXPECT_TRUE(row.expected == std::string(&buffer[0]))
            << "row " << i << ": got " << Describe(&buffer[0]);
        for (size_t g = 0; g < GUARD; ++g)
            ASSERT_EQ((char)0xCC, buffer[(size_t)row.capacity + g]) << "row " << i << " wrote past the capacity";
    }
}

TEST(TextFile, ReadErrorsShowInTheStreamForEveryEncoding)
{
    TempFolder folder;
    const struct {
        const char *name;
        std::string bytes;
    } rows[] = {
        /* 0 */ { "cp932", Repeat(std::string(1023, 'p') + "\n", 8) },
        /* 1 */ { "utf8", "\xEF\xBB\xBF" + Repeat(std::string(1023, 'p') + "\n", 8) },
        /* 2 */ { "utf16", Utf16(std::u16string(8 * 1024, u'p'), false) },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const std::string path = folder / (std::string(rows[i].name) + ".txt");
        WriteBytes(path, rows[i].bytes);
        TextDecoder decoder;
        FILE *file = OpenTextFile(Widen(path).c_str(), &decoder, 932);
        ASSERT_TRUE(file != NULL) << "row " << i;
        char line[LINE_BUFFER_SIZE];
        ASSERT_EQ(1, ReadTextLine(file, &decoder, line, sizeof line, 4)) << "row " << i;
        // The system handle goes away under the stream; its next refill fails.
        CloseHandle((HANDLE)_get_osfhandle(_fileno(file)));
        int lines = 1;
        while (ReadTextLine(file, &decoder, line, sizeof line, 4) && lines < 100)
            ++lines;
        EXPECT_LT(lines, 8) << "row " << i;
        EXPECT_TRUE(ferror(file) != 0) << "row " << i;
        fclose(file);
    }
}

namespace {

// The library may list names that the platform opens as devices. None of them
// is read (a read from com1 or con may never return); the good file is.
const char *const DEVICE_NAMES[] = { "nul.txt", "con.txt", "com1.txt", "lpt1.txt", "aux.txt" };
const size_t DEVICE_NAME_COUNT = sizeof DEVICE_NAMES / sizeof DEVICE_NAMES[0];

struct DeviceOutcome {
    std::string folder;
    std::vector<int> opened;
    Lines good;
};

DWORD WINAPI OpenDeviceNamesAndGoodFile(LPVOID parameter)
{
    DeviceOutcome *outcome = (DeviceOutcome *)parameter;
    for (const char *name : DEVICE_NAMES) {
        TextDecoder decoder;
        FILE *file = OpenTextFile(Widen(outcome->folder + "\\" + name).c_str(), &decoder, 932);
        outcome->opened.push_back(file != NULL);
        if (file)
            fclose(file);
    }
    outcome->good = ReadAll(outcome->folder + "\\good.txt").lines;
    return 0;
}

} // namespace

TEST(TextFile, DeviceNamesAreNotOpenedAsText)
{
    TempFolder folder;
    std::vector<std::unique_ptr<DeviceNamedFile>> files;
    for (const char *name : DEVICE_NAMES)
        files.emplace_back(new DeviceNamedFile(folder / name, "device-named\n"));
    WriteBytes(folder / "good.txt", "good\n");

    // On a thread of its own, so that a read that blocks fails the test
    // instead of hanging it.
    DeviceOutcome outcome = { folder.Path(), {}, {} };
    HANDLE thread = CreateThread(NULL, 0, OpenDeviceNamesAndGoodFile, &outcome, 0, NULL);
    ASSERT_TRUE(thread != NULL);
    DWORD waited = WaitForSingleObject(thread, 10000);
    // A thread still blocked would go on using outcome and the folder.
    if (waited != WAIT_OBJECT_0)
        TerminateThread(thread, 1);
    CloseHandle(thread);
    ASSERT_EQ(WAIT_OBJECT_0, waited) << "opening a device-named file blocked";
    ASSERT_EQ(DEVICE_NAME_COUNT, outcome.opened.size());
    for (size_t i = 0; i < DEVICE_NAME_COUNT; ++i)
        EXPECT_EQ(0, outcome.opened[i]) << DEVICE_NAMES[i];
    ExpectLines({ "good" }, outcome.good, "good.txt");
}

TEST(TextFile, UtfLinesDrawTheGlyphsOfTheSameTextInCodePage932)
{
    HDC screen = GetDC(NULL);
    HDC dc = CreateCompatibleDC(screen);
    const int width = 400, height = 40;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    LOGFONTA logFont = {};
    logFont.lfHeight = -16;
    logFont.lfCharSet = SHIFTJIS_CHARSET;
    logFont.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpynA(logFont.lfFaceName, "IPAGothic", LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&logFont);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 255, 0));

    struct Row {
        const char *text;
        TextEncoding encoding;
    } rows[] = {
        /* 0 */ { "\x93\xc7\x82\xdd\x8f\x6f\x82\xb5 \x95\x5C\x83\x5C\x94\x5C abc", TEXT_CP932 },
        /* 1 */ { u8"読み出し 表ソ能 abc", TEXT_UTF8 },
        /* 2 */ { u8"読み出し 表ソ能 abc", TEXT_UTF16LE },   // stored as UTF-8 too
    };
    std::vector<DWORD> shots[3];
    for (size_t i = 0; i < 3; ++i) {
        PatBlt(dc, 0, 0, width, height, BLACKNESS);
        DrawSlotText(dc, 2, 2, rows[i].text, rows[i].encoding);
        shots[i] = Snapshot(dc, width, height);
    }
    size_t lit = 0;
    for (DWORD pixel : shots[0])
        lit += pixel != 0;
    EXPECT_GT(lit, 100u);
    EXPECT_TRUE(shots[1] == shots[0]);
    EXPECT_TRUE(shots[2] == shots[0]);

    SelectObject(dc, previousFont);
    DeleteObject(font);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(NULL, screen);
}
