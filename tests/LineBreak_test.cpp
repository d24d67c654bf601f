// Line breaking on the real platform: the places a line may end a row, as
// the platform's rules and our mends give them, and the rows lines of
// Japanese, Latin text, code and over-wide tokens make at given widths, in
// one piece and in the pieces a long line is read in.
#include "saver/LineBreak.h"
#include "support/MemorySurface.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A small upright font, monospaced (half-width characters one cell, the
// others two) unless proportional.
LOGFONTW TestFont(bool proportional)
{
    LOGFONTW font;
    ZeroMemory(&font, sizeof font);
    font.lfHeight = -14;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpynW(font.lfFaceName, proportional ? L"IPAPGothic" : L"IPAGothic", LF_FACESIZE);
    return font;
}

// A line as its places show it: "|" before a line-break opportunity, "^"
// before a place inside a character, nothing before a place between two
// characters where no line may break.
std::wstring ShowPlaces(const std::wstring &text)
{
    std::vector<unsigned char> places(text.size() + 1);
    FindBreakPlaces(text.c_str(), (int)text.size(), &places[0]);
    std::wstring shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && places[i] == PLACE_BREAK)
            shown += L'|';
        else if (i > 0 && places[i] == PLACE_INSIDE)
            shown += L'^';
        shown += text[i];
    }
    return shown;
}

struct Row {
    std::wstring text;
    int x;   // from the line's x, in pixels
};

// The rows of text at width pixels, fed to the breaker in pieces of at most
// piece units (0: whole), never cut inside a surrogate pair, as the reader
// never cuts one.
std::vector<Row> RowsOf(HDC dc, const std::wstring &text, int width, size_t piece = 0)
{
    std::unique_ptr<LineRows> rows(new LineRows());
    std::vector<Row> taken;
    size_t at = 0;
    auto next = [&]() {
        size_t count = piece == 0 ? text.size() - at : std::min(piece, text.size() - at);
        if (at + count < text.size() && count > 0 && text[at + count - 1] >= 0xD800 && text[at + count - 1] <= 0xDBFF)
            ++count;
        const WCHAR *from = text.c_str() + at;
        at += count;
        return std::make_pair(from, (int)count);
    };
    auto first = next();
    StartLineRows(rows.get(), dc, first.first, first.second, at < text.size(), width);
    for (int guard = 0; guard < 100000; ++guard) {
        if (RowReady(rows.get())) {
            const WCHAR *row;
            int x;
            int units = TakeRow(rows.get(), &row, &x);
            taken.push_back({ std::wstring(row, (size_t)units), x });
        } else if (rows->goesOn) {
            auto more = next();
            ContinueLineRows(rows.get(), dc, more.first, more.second, at < text.size());
        } else {
            break;
        }
    }
    return taken;
}

// Rows as the screen shows them in a monospaced font: one to a line,
// continuation rows after spaces for their x in cells.
std::wstring Picture(const std::vector<Row> &rows, int cell)
{
    std::wstring picture;
    for (size_t i = 0; i < rows.size(); ++i)
        picture += (i ? L"\n" : L"") + std::wstring((size_t)(rows[i].x / cell), L' ') + rows[i].text;
    return picture;
}

int Width(HDC dc, const std::wstring &text)
{
    SIZE size = { 0, 0 };
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    return size.cx;
}

std::wstring WithoutTrailingBlanks(std::wstring text)
{
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.pop_back();
    return text;
}

// What every row of every line must be: the rows are the line, each starts
// between two characters, and each fits its width unless it is one character.
void ExpectSoundRows(HDC dc, const std::wstring &text, int width, const std::vector<Row> &rows, const char *name)
{
    std::vector<unsigned char> places(text.size() + 1);
    FindBreakPlaces(text.c_str(), (int)text.size(), &places[0]);
    std::wstring joined;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        if (i > 0)
            EXPECT_NE(PLACE_INSIDE, places[joined.size()]) << name << ": row " << i << " starts inside a character";
        std::wstring ink = WithoutTrailingBlanks(row.text);
        bool oneCharacter = ink.size() == 1 || (ink.size() == 2 && ink[0] >= 0xD800 && ink[0] <= 0xDBFF);
        if (!oneCharacter)
            EXPECT_LE(row.x + Width(dc, ink), width) << name << ": row " << i;
        EXPECT_FALSE(row.text.empty()) << name << ": row " << i;
        joined += row.text;
    }
    EXPECT_TRUE(joined == text) << name << ": the rows are not the line";
}

} // namespace

TEST(LineBreak, PlacesFollowTheLineBreakingRulesAndTheJapaneseOnes)
{
    const struct {
        const wchar_t *text, *places;
    } rows[] = {
        /* 0 */ { L"ab cd-ef (gh) x.y", L"ab |cd-|ef |(gh) |x.y" },
        // Closing brackets, 。、・！ and small kana start no row; opening brackets end none.
        /* 1 */ { L"あ「い、う」。えっー！お・か", L"あ|「い、|う」。|えっー！|お・|か" },
        /* 2 */ { L"漢字と仮名（かな）。『本』", L"漢|字|と|仮|名|（か|な）。|『本』" },
        /* 3 */ { L"http://a.b/c?d=e f", L"http://|a.b/|c?|d=e |f" },
        /* 4 */ { L"    if (x) { y = f(a, b); }", L"    |if |(x) |{ y |= |f(a, |b); }" },
        /* 5 */ { L"a\u00a0b c\u200bd", L"a\u00a0b |c\u200b|d" },
        // Combining marks cling to the character before them.
        /* 6 */ { L"e\u0301\u0301f か\u3099き", L"e^\u0301^\u0301f |か^\u3099|き" },
        // Beyond the first plane: a pair is one character; pictographs break like ideographs.
        /* 7 */ { L"あ\U0002000Bあ", L"あ|\xD840^\xDC0B|あ" },
        /* 8 */ { L"f\U0001F600g。", L"f|\xD83D^\xDE00|g。" },
        /* 9 */ { L"\U0001F44D\U0001F3FD", L"\xD83D^\xDC4D^\xD83C^\xDFFD" },
        /* 10 */ { L"\U0001F469\u200D\U0001F467", L"\xD83D^\xDC69^\u200D^\xD83D^\xDC67" },
        // Runs of what starts no row, and closing marks after …: whole, where the platform breaks them.
        /* 11 */ { L"ちょっと・・・。", L"ちょっ|と・・・。" },
        /* 12 */ { L"【注】ヶ月……。」", L"【注】ヶ|月……。」" },
        // After a space a small kana may start a row; a closing bracket may not.
        /* 13 */ { L"あ っ あ 」", L"あ |っ |あ 」" },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i)
        EXPECT_TRUE(ShowPlaces(rows[i].text) == rows[i].places) << "row " << i << ": " << Narrow(ShowPlaces(rows[i].text));
}

TEST(LineBreak, RowsFitTheWidthBreakingWhereTheRulesAllowAndKeepTheIndentation)
{
    const LOGFONTW monoFont = TestFont(false), proportionalFont = TestFont(true);
    MemorySurface mono(NULL, 8, 8, &monoFont);
    MemorySurface proportional(NULL, 8, 8, &proportionalFont);
    const int cell = Width(mono.Handle(), L"0");
    ASSERT_GT(cell, 0);
    ASSERT_EQ(2 * cell, Width(mono.Handle(), L"あ")) << "the monospaced face is not here";
    const std::wstring paragraph = L"Line breaking keeps words whole: a row ends at a space, never inside a word, "
                                   L"whatever the font's widths, and long words such as internationalization move on.";
    const struct {
        bool proportional;
        int width;   // in cells of the monospaced font
        std::wstring text;
        const wchar_t *picture;   // NULL: the rows need only be sound
    } rows[] = {
        /* 0 */ { false, 16, L"The quick brown fox jumps over the lazy dog",
                  L"The quick brown \nfox jumps over \nthe lazy dog" },
        /* 1 */ { false, 10, L"あいうえお。かきくけこ", L"あいうえ\nお。かきく\nけこ" },
        /* 2 */ { false, 10, L"あいうえ「おか」きく", L"あいうえ\n「おか」き\nく" },
        /* 3 */ { false, 9, L"あいうえっおか", L"あいう\nえっおか" },
        /* 4 */ { false, 20, L"see http://example.org/a/b/c?q=1", L"see http://\nexample.org/a/b/c?\nq=1" },
        // A token wider than the row breaks at the edge.
        /* 5 */ { false, 10, L"abcdefghijklmnopqrstuvwxyz", L"abcdefghij\nklmnopqrst\nuvwxyz" },
        /* 6 */ { false, 16, L"    int x = f(aaa, bbb, ccc);", L"    int x = \n    f(aaa, bbb, \n    ccc);" },
        /* 7 */ { false, 10, L"    xxxxxxxxxxxxxxxx", L"    xxxxxx\n    xxxxxx\n    xxxx" },
        // Indentation beyond half the width: continuation rows at the margin.
        /* 8 */ { false, 18, L"          aaaa bbbb cccc", L"          aaaa \nbbbb cccc" },
        // Blanks at a row's end hang in the margin; a row that fits exactly is whole.
        /* 9 */ { false, 6, L"abcd      efgh", L"abcd      \nefgh" },
        /* 10 */ { false, 6, L"abcdef", L"abcdef" },
        // The ideographic space that opens a paragraph indents its first row only.
        /* 11 */ { false, 10, L"\u3000あいうえおかきく", L"\u3000あいうえ\nおかきく" },
        /* 12 */ { false, 3, L"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", NULL },
        /* 13 */ { false, 3, L"\U0001D400\U0001D401\U0001D402\U0001D403\U0001D404\U0001D405", NULL },
        /* 14 */ { false, 1, L"ab", L"a\nb" },
        /* 15 */ { true, 24, paragraph, NULL },
        /* 16 */ { true, 7, paragraph, NULL },
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const std::string name = "row " + std::to_string(i);
        HDC dc = rows[i].proportional ? proportional.Handle() : mono.Handle();
        const int width = rows[i].width * cell;
        std::vector<Row> whole = RowsOf(dc, rows[i].text, width);
        ExpectSoundRows(dc, rows[i].text, width, whole, name.c_str());
        if (rows[i].picture)
            EXPECT_TRUE(Picture(whole, cell) == rows[i].picture) << name << ": " << Narrow(Picture(whole, cell));
        if (rows[i].proportional) {
            // Words whole: a row ends at a space, or is a piece of a word wider than a row.
            for (size_t r = 0; r + 1 < whole.size(); ++r)
                EXPECT_TRUE(whole[r].text.back() == L' ' || whole[r].text.find(L' ') == std::wstring::npos)
                    << name << ": row " << r << ": " << Narrow(whole[r].text);
        }
        // The same rows when the line comes in pieces, as a long line is read.
        for (size_t piece : { 1, 3, 7 }) {
            std::vector<Row> pieces = RowsOf(dc, rows[i].text, width, piece);
            EXPECT_TRUE(Picture(pieces, cell) == Picture(whole, cell))
                << name << ": in pieces of " << piece << ":\n" << Narrow(Picture(pieces, cell));
        }
    }
}

// A Japanese paragraph at every width that holds its longest run the rules
// keep together (版〕・・・。, six characters): no row but the first starts with
// what may not start a line, and none but the last ends with an opening
// bracket. Narrower, such a run is cut at the edge like an over-wide word.
TEST(LineBreak, NoRowOfJapaneseStartsOrEndsAgainstItsRules)
{
    const LOGFONTW monoFont = TestFont(false);
    MemorySurface mono(NULL, 8, 8, &monoFont);
    const int cell = Width(mono.Handle(), L"0");
    const std::wstring paragraph =
        L"\u3000「ねえ、きみ。」とわたしは言った。「ちょっと待って（いや、ほんの少しだけ）くれないか？」"
        L"彼女は振り返り、『月見』という本を差し出した……。やっぱり、そうだったのか！　【注】ヶ月後、〔再版〕・・・。";
    const std::wstring noStart = L"」』）〕】。、・！？ー々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ…";
    const std::wstring noEnd = L"「『（〔【";
    for (int cells = 12; cells <= 60; ++cells) {
        std::vector<Row> rows = RowsOf(mono.Handle(), paragraph, cells * cell);
        ExpectSoundRows(mono.Handle(), paragraph, cells * cell, rows, ("width " + std::to_string(cells)).c_str());
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r > 0)
                EXPECT_EQ(std::wstring::npos, noStart.find(rows[r].text[0]))
                    << "width " << cells << ":\n" << Narrow(Picture(rows, cell));
            if (r + 1 < rows.size())
                EXPECT_EQ(std::wstring::npos, noEnd.find(rows[r].text.back()))
                    << "width " << cells << ":\n" << Narrow(Picture(rows, cell));
        }
    }
}
