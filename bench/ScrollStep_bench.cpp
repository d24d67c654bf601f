// The cost of one scroller frame on a 1920x1080 window, against the bare
// block transfer of the same surface to the same window in the same run.
//
//   ratio ScrollStep         one ScrollStep / one blit
//   ratio ScrollerTickSpeed10   one timer tick at speed 10 (three steps) / one blit
//   ratio ScrollerTickSpeed50   one tick at speed 50 (two steps) / one blit
//   ratio ScrollerTickSpeed100  one tick at speed 100 (one step) / one blit
//   ratio ScrollStepUtf8     one ScrollStep over the same source as UTF-8 / one blit
//   ratio Utf8ToCp932Step    the same UTF-8 step / a step over the code page 932 file,
//                            the two files shown in turn, each with its ring full
//   ratio ReadLineCp932      reading the code page 932 file line by line with
//                            ReadTextLine / with fgets from a text-mode stream
//   ratio ReadLineUtf8       the UTF-8 file with ReadTextLine / the same fgets
//   ratio ReadLineJapanese   a source with Japanese comments in Shift-JIS with
//                            ReadTextLine / fgets of the same file
//   ratio EucJpToCp932Read   the same source in EUC-JP / in Shift-JIS, both
//                            with ReadTextLine on a Japanese system
//   ratio Latin1ToCp932Read  the code page 932 file with Latin-1 letters in the
//                            place of its one double-byte character, with
//                            ReadTextLine on a Western system (code page 1252)
//                            / the code page 932 file on a Japanese one
//   ratio LongLineStep       a ScrollStep over Japanese paragraphs of some twenty
//                            screen widths a line / over the same text in lines
//                            that are the rows the paragraphs wrap into, so
//                            that the screens are alike and only the breaking
//                            differs; the two shown in turn, each over enough
//                            steps that its lines are read and broken
//   ratio BreakToDraw        breaking a 1 MB file of one line into rows, as the
//                            scroller reads and breaks it / drawing those rows
//                            once into the surface
//   ratio ColourStep         a ScrollStep over the source file under the syntax
//                            colours / under effect 0
//   ratio ColourLineEntry    the steps at which a line enters the ring (read,
//                            lexed, drawn into its band) under the syntax colours
//                            / the same steps under effect 0
//                            (two records show the file side by side, one under
//                            each effect, stepped in turn, so that the two
//                            steps of a pair are timed a moment apart; the
//                            records change effects each round)
//
// The blit is GetDC, BitBlt of the whole surface and ReleaseDC, as a frame
// reaches the window. A tick copies one frame from the lines drawn as they
// entered the ring, each row only as far as its ink reaches, so the figures
// fall below 1; drawing the lines that enter is the rest.
// Each figure is the median of several rounds, measured in turn with the blit.
#include "saver/LineBreak.h"
#include "saver/LineScroller.h"
#include "saver/SlotText.h"
#include "saver/SaverWindow.h"
#include "saver/Display.h"
#include "saver/RingSurface.h"
#include "saver/SyntaxColour.h"
#include "text/TextFile.h"
#include "bench/BenchSupport.h"
#include "support/RecordLibrary.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

const int WIDTH = 1920, HEIGHT = 1080;
const int ROUNDS = 7;
// A file is read in a few milliseconds, so a moment's load elsewhere moves
// one reading far: many rounds, each reading every file once in turn.
const int READING_ROUNDS = 41;
const int FRAMES = 120;

double Now()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return (double)counter.QuadPart / (double)frequency.QuadPart;
}

// A source file like the ones the saver shows: indented with tabs, lines of
// many lengths, a few of them empty.
std::string SourceText()
{
    std::string text;
    for (int i = 0; i < 4000; ++i) {
        char line[160];
        int depth = i % 5;
        std::string indent((size_t)depth, '\t');
        switch (i % 7) {
        case 0: snprintf(line, sizeof line, "%sstatic int Function%d(const char *text, int length)\r\n", indent.c_str(), i); break;
        case 1: snprintf(line, sizeof line, "%s{\r\n", indent.c_str()); break;
        case 2: snprintf(line, sizeof line, "%sfor (int i = 0; i < length; ++i) total += text[i] * %d;\r\n", indent.c_str(), i); break;
        case 3: snprintf(line, sizeof line, "\r\n"); break;
        case 4: snprintf(line, sizeof line, "%s// \x81\xa1 a comment about entry %d of the table\r\n", indent.c_str(), i); break;
        case 5: snprintf(line, sizeof line, "%sreturn total;\r\n", indent.c_str()); break;
        default: snprintf(line, sizeof line, "%s}\r\n", indent.c_str()); break;
        }
        text += line;
    }
    return text;
}

// A source whose comments are Japanese sentences, as in a Japanese project.
std::string JapaneseSourceText()
{
    std::string text;
    for (int i = 0; i < 4000; ++i) {
        char line[160];
        std::string indent((size_t)(i % 5), '\t');
        if (i % 3 == 0)
            snprintf(line, sizeof line, "%s// 表の%d番目の項目を読み出して、合計に加える。\r\n", indent.c_str(), i);
        else
            snprintf(line, sizeof line, "%stotal += table[%d].value * %d;\r\n", indent.c_str(), i, i % 7);
        text += line;
    }
    return text;
}

// Shift-JIS as EUC-JP: each double-byte character's row and cell.
std::string AsEucJp(const std::string &cp932)
{
    std::string euc;
    for (size_t i = 0; i < cp932.size(); ++i) {
        int lead = (unsigned char)cp932[i];
        if (lead < 0x80 || i + 1 == cp932.size()) {
            euc += (char)lead;
            continue;
        }
        int trail = (unsigned char)cp932[++i];
        int row = (lead - (lead >= 0xE0 ? 0xB0 : 0x70)) * 2 - (trail < 0x9F ? 1 : 0);
        int cell = trail < 0x9F ? trail - (trail >= 0x80 ? 0x20 : 0x1F) : trail - 0x7E;
        euc += (char)(row | 0x80);
        euc += (char)(cell | 0x80);
    }
    return euc;
}

// The code page 932 source with Latin-1 letters for its double-byte character.
std::string AsLatin1(std::string cp932)
{
    for (size_t at = cp932.find("\x81\xa1"); at != std::string::npos; at = cp932.find("\x81\xa1", at))
        cp932.replace(at, 2, "\xe9\xe8");
    return cp932;
}

// The same text as UTF-8: the code page's characters converted by the platform.
std::string AsUtf8(const std::string &cp932)
{
    std::vector<WCHAR> wide(cp932.size() + 1);
    int units = MultiByteToWideChar(932, 0, cp932.data(), (int)cp932.size(), &wide[0], (int)wide.size());
    std::string utf8((size_t)units * 3, '\0');
    int bytes = WideCharToMultiByte(CP_UTF8, 0, &wide[0], units, &utf8[0], (int)utf8.size(), NULL, NULL);
    utf8.resize((size_t)bytes);
    return utf8;
}

// 「月が出た。」とかれは言った。
const std::string SENTENCE = "\x81\x75\x8c\x8e\x82\xaa\x8f\x6f\x82\xbd\x81\x42\x81\x76\x82\xc6"
                             "\x82\xa9\x82\xea\x82\xcd\x8c\xbe\x82\xc1\x82\xbd\x81\x42";

// Japanese prose: paragraphs of some twenty screen widths, a line each.
std::string Paragraphs()
{
    std::string text;
    for (int paragraph = 0; paragraph < 400; ++paragraph) {
        for (int i = 0; i < 60; ++i)
            text += SENTENCE;
        text += "\r\n";
    }
    return text;
}

void ShowOnly(const std::string &path)
{
    SaverState *state = GetSaverState();
    OpenLibrary({ path });
    // Until the ring is full, a frame draws fewer lines than it will.
    for (int i = 0; i < (state->slotCount + 1) * (LinePitch(GetSaverState()) + 1); ++i)
        ScrollStep(GetSaverState());
}

double TimeSteps(int frames)
{
    double start = Now();
    for (int i = 0; i < frames; ++i)
        ScrollStep(GetSaverState());
    return (Now() - start) / frames;
}

double TimeTicks(int speed, int ticks)
{
    GetSaverState()->scrollSpeed = speed;
    double start = Now();
    for (int i = 0; i < ticks; ++i)
        ScrollerTick(GetSaverState());
    return (Now() - start) / ticks;
}

// Seconds per line of the whole file: ReadTextLine as the scroller reads it,
// or fgets from a text-mode stream, the bare reading the other is held to.
double TimeReading(const std::string &path, bool reader, UINT systemCodePage = 932)
{
    char line[LINE_BUFFER_SIZE];
    int lines = 0;
    double start = Now();
    if (reader) {
        TextDecoder decoder;
        FILE *file = OpenTextFile(Widen(path).c_str(), &decoder, systemCodePage);
        while (file && ReadTextLine(file, &decoder, line, sizeof line, 4))
            ++lines;
        if (file)
            fclose(file);
    } else {
        FILE *file = fopen(path.c_str(), "r");
        while (file && fgets(line, sizeof line, file))
            ++lines;
        if (file)
            fclose(file);
    }
    return (Now() - start) / (lines ? lines : 1);
}

double TimeBlits(int frames)
{
    SaverState *state = GetSaverState();
    double start = Now();
    for (int i = 0; i < frames; ++i) {
        HDC windowDC = GetDC(state->window);
        BitBlt(windowDC, 0, 0, WIDTH, HEIGHT, state->memoryDC, 0, 0, SRCCOPY);
        ReleaseDC(state->window, windowDC);
    }
    GdiFlush();
    return (Now() - start) / frames;
}

// Seconds to break the lines of path into the rows the scroller makes:
// read in the reader's pieces, widened, broken and each row written as a
// slot holds it. The rows are kept, to be drawn.
double TimeBreaking(const std::string &path, std::vector<std::string> *rows)
{
    SaverState *state = GetSaverState();
    LineRows *lineRows = (LineRows *)malloc(sizeof(LineRows));
    HFONT font = CreateDisplayFont(state);
    HGDIOBJ previous = SelectObject(state->memoryDC, font);
    const int width = DisplaySize(state).cx - 2 * LEFT_MARGIN;
    char piece[LINE_BUFFER_SIZE], slot[LINE_BUFFER_SIZE];
    WCHAR wide[LINE_BUFFER_SIZE];
    rows->clear();
    double start = Now();
    TextDecoder decoder;
    FILE *file = OpenTextFile(Widen(path).c_str(), &decoder, GetACP());
    ClearLineRows(lineRows);
    while (file) {
        while (RowReady(lineRows)) {
            const WCHAR *text;
            int x;
            int units = TakeRow(lineRows, &text, &x);
            NarrowToSlotText(text, units, decoder.encoding, slot, sizeof slot);
            rows->push_back(slot);
        }
        bool goesOn = lineRows->goesOn != 0;
        if (!ReadTextLine(file, &decoder, piece, sizeof piece, 4))
            break;
        int units = WidenSlotText(piece, decoder.encoding, wide);
        if (goesOn)
            ContinueLineRows(lineRows, state->memoryDC, wide, units, decoder.lineGoesOn);
        else
            StartLineRows(lineRows, state->memoryDC, wide, units, decoder.lineGoesOn, width);
    }
    double seconds = Now() - start;
    if (file)
        fclose(file);
    SelectObject(state->memoryDC, previous);
    DeleteObject(font);
    free(lineRows);
    return seconds;
}

double TimeDrawing(const std::vector<std::string> &rows)
{
    SaverState *state = GetSaverState();
    HFONT font = CreateDisplayFont(state);
    HGDIOBJ previous = SelectObject(state->memoryDC, font);
    SetBkMode(state->memoryDC, TRANSPARENT);
    double start = Now();
    for (const std::string &row : rows)
        DrawSlotText(state->memoryDC, LEFT_MARGIN, 0, row.c_str(), TEXT_CP932);
    GdiFlush();
    double seconds = Now() - start;
    SelectObject(state->memoryDC, previous);
    DeleteObject(font);
    return seconds;
}

// Shows the file in the record under an effect, with the ring made anew for
// it as a run makes it, the ring full.
void ShowUnder(SaverState *state, const std::string &path, int effect)
{
    state->effect = effect;
    StartRing(state, LINES_AT_MARGIN);
    OpenLibrary({ path }, state);
    for (int i = 0; i < (state->slotCount + 1) * (LinePitch(state) + 1); ++i)
        ScrollStep(state);
}

// Seconds per step of each record, stepped in turn, the first of a pair
// taking turns: all of them, and those at which a line enters the ring (the
// step at the last offset of a pitch turns the ring and draws the next
// line), until each record has had as many lines enter.
struct PairedSteps {
    double step[2], entry[2];
};

PairedSteps TimePairedSteps(SaverState *const records[2], int entries)
{
    double steps[2] = { 0, 0 }, entering[2] = { 0, 0 };
    int entered[2] = { 0, 0 }, stepCount = 0;
    for (; entered[0] < entries || entered[1] < entries; ++stepCount) {
        for (int k = 0; k < 2; ++k) {
            int r = (stepCount + k) % 2;
            bool entry = records[r]->scrollOffset == RingPitch(records[r]);
            double start = Now();
            ScrollStep(records[r]);
            double seconds = Now() - start;
            steps[r] += seconds;
            if (entry) {
                entering[r] += seconds;
                ++entered[r];
            }
        }
    }
    PairedSteps paired = { { steps[0] / stepCount, steps[1] / stepCount },
                           { entering[0] / entered[0], entering[1] / entered[1] } };
    return paired;
}

} // namespace

int main()
{
    TempFolder folder;
    const std::string path = folder / "source.cpp";
    WriteBytes(path, SourceText());
    const std::string utf8Path = folder / "source-utf8.cpp";
    WriteBytes(utf8Path, AsUtf8(SourceText()));
    const std::string latin1Path = folder / "source-latin1.cpp";
    WriteBytes(latin1Path, AsLatin1(SourceText()));
    const std::string japanesePath = folder / "japanese.cpp";
    WriteBytes(japanesePath, JapaneseSourceText());
    const std::string eucJpPath = folder / "japanese-euc.cpp";
    WriteBytes(eucJpPath, AsEucJp(JapaneseSourceText()));

    TestWindow window(WIDTH, HEIGHT);
    RECT client;
    GetClientRect(window.Handle(), &client);
    if (client.right != WIDTH || client.bottom != HEIGHT)
        fprintf(stderr, "window is %ldx%ld, not %dx%d: the display is too small\n", client.right,
                client.bottom, WIDTH, HEIGHT);

    // The settings as loaded (no settings file: the built-in font), one file.
    InitSaver(GetSaverState(), window.Handle());
    SaverState *state = GetSaverState();
    ShowOnly(path);
    TimeSteps(200);   // the ring full, the caches warm

    std::vector<double> step, blit, speed10, speed50, speed100, utf8Step;
    for (int round = 0; round < ROUNDS; ++round) {
        blit.push_back(TimeBlits(FRAMES));
        step.push_back(TimeSteps(FRAMES));
        speed10.push_back(TimeTicks(10, FRAMES / 3));
        speed50.push_back(TimeTicks(50, FRAMES / 2));
        speed100.push_back(TimeTicks(100, FRAMES));
    }
    std::vector<double> cp932Step;
    for (int round = 0; round < ROUNDS; ++round) {
        ShowOnly(path);
        cp932Step.push_back(TimeSteps(FRAMES));
        ShowOnly(utf8Path);
        utf8Step.push_back(TimeSteps(FRAMES));
    }
    const std::string longPath = folder / "long.txt", shortPath = folder / "short.txt";
    WriteBytes(longPath, Paragraphs());
    std::vector<std::string> wrapped;
    TimeBreaking(longPath, &wrapped);
    std::string rowLines;
    for (const std::string &row : wrapped)
        rowLines += row + "\r\n";
    WriteBytes(shortPath, rowLines);
    std::vector<double> longStep, shortStep;
    const int rowSteps = 40 * (LinePitch(state) + 1);   // forty rows entering, lines read among them
    for (int round = 0; round < ROUNDS; ++round) {
        ShowOnly(shortPath);
        shortStep.push_back(TimeSteps(rowSteps));
        ShowOnly(longPath);
        longStep.push_back(TimeSteps(rowSteps));
    }
    const std::string oneLine = folder / "one-line.txt";
    std::string megabyte;
    while (megabyte.size() < 1 << 20)
        megabyte += SENTENCE;
    WriteBytes(oneLine, megabyte + "\r\n");
    std::vector<double> breaking, drawing;
    std::vector<std::string> rows;
    for (int round = 0; round < ROUNDS; ++round) {
        breaking.push_back(TimeBreaking(oneLine, &rows));
        drawing.push_back(TimeDrawing(rows));
    }
    std::vector<double> fgetsLines, cp932Lines, utf8Lines, latin1Lines;
    std::vector<double> fgetsJapanese, japaneseLines, eucJpLines;
    for (int round = 0; round < READING_ROUNDS; ++round) {
        fgetsLines.push_back(TimeReading(path, false));
        cp932Lines.push_back(TimeReading(path, true));
        utf8Lines.push_back(TimeReading(utf8Path, true));
        latin1Lines.push_back(TimeReading(latin1Path, true, 1252));
        fgetsJapanese.push_back(TimeReading(japanesePath, false));
        japaneseLines.push_back(TimeReading(japanesePath, true));
        eucJpLines.push_back(TimeReading(eucJpPath, true));
    }
    // Two records of their own on the same window, one under each effect,
    // the effects changing places each round.
    static SaverState first, second;
    InitSaver(&first, window.Handle());
    InitSaver(&second, window.Handle());
    std::vector<double> colourStep, colourEntry;
    for (int round = 0; round < 3 * ROUNDS; ++round) {
        SaverState *const records[2] = { round % 2 ? &second : &first, round % 2 ? &first : &second };
        ShowUnder(records[0], path, 0);
        ShowUnder(records[1], path, EFFECT_SYNTAX_COLOURS);
        PairedSteps paired = TimePairedSteps(records, 60);
        colourStep.push_back(paired.step[1] / paired.step[0]);
        colourEntry.push_back(paired.entry[1] / paired.entry[0]);
    }
    FreeSaver(&first);
    FreeSaver(&second);
    double base = Median(blit);
    printf("ratio ScrollStep %.3f\n", Median(step) / base);
    printf("ratio ScrollerTickSpeed10 %.3f\n", Median(speed10) / base);
    printf("ratio ScrollerTickSpeed50 %.3f\n", Median(speed50) / base);
    printf("ratio ScrollerTickSpeed100 %.3f\n", Median(speed100) / base);
    printf("ratio ScrollStepUtf8 %.3f\n", Median(utf8Step) / base);
    printf("ratio Utf8ToCp932Step %.3f\n", Median(utf8Step) / Median(cp932Step));
    printf("ratio ReadLineCp932 %.3f\n", Median(cp932Lines) / Median(fgetsLines));
    printf("ratio ReadLineUtf8 %.3f\n", Median(utf8Lines) / Median(fgetsLines));
    printf("ratio LongLineStep %.3f\n", Median(longStep) / Median(shortStep));
    printf("ratio BreakToDraw %.3f\n", Median(breaking) / Median(drawing));
    printf("ratio ColourStep %.3f\n", Median(colourStep));
    printf("ratio ColourLineEntry %.3f\n", Median(colourEntry));
    printf("ratio ReadLineJapanese %.3f\n", Median(japaneseLines) / Median(fgetsJapanese));
    printf("ratio EucJpToCp932Read %.3f\n", Median(eucJpLines) / Median(japaneseLines));
    printf("ratio Latin1ToCp932Read %.3f\n", Median(latin1Lines) / Median(cp932Lines));
    printf("one-line file: %zu rows\n", rows.size());
    fflush(stdout);
    FreeSaver(GetSaverState());
    return 0;
}
