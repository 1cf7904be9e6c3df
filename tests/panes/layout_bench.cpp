// Timings of the line layout of whole chapters in a 600-pixel pane: Psalm 119
// of the KJV (176 verses, from the built data when it is there, else a
// synthetic chapter of the same size) verse by verse and in paragraphs, a
// Chinese chapter of the same size, and the re-wrap after a width change.
// Run by hand: build/tests/layout_bench
#include "tests/bibletexts/BuiltData.h"
#include "tests/panes/LayoutFixture.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <map>

namespace {

// The benchmarks here share one shape: load a chapter as ChapterRow values, prepare a pane with
// SetUpPane, turn the verses into pane rows with AddVerseRows or AddParagraphRows, and then time
// only the layout calls inside the state loop. SetUpPane has to come before the rows, because the
// edition must be chosen before any text is stored and AddVerseRows measures its label column in
// the pane's small face. Marks count characters from the start of their own verse, so only the
// paragraph path has to shift them.
struct ChapterRow {
    QString label;
    QString text;
    std::vector<MarkEntry> marks;
};

// Items are parted by "|" and fields by commas: "8,3,INOTB|20,4,C1" gives the marks {8, 3, INOTB}
// and {20, 4, C1}. An item without exactly three fields is dropped, and a field that is not a
// number reads as 0.
std::vector<MarkEntry> ParseMarks(const QString& tagMarkText) {
    std::vector<MarkEntry> marks;
    for (const QString& item : tagMarkText.split('|', Qt::SkipEmptyParts)) {
        const QStringList f = item.split(',');
        if (f.size() == 3) marks.push_back({f[0].toInt(), f[1].toInt(), f[2]});
    }
    return marks;
}

// Psalm 119 verse by verse, and the paragraph lists ("1,2,3") of its paragraphs.
struct Psalm {
    std::vector<ChapterRow> verses;
    // Verse numbers counted from 1, not indexes: verse v is looked up at verses[v - 1].
    std::vector<std::vector<int>> paragraphs;
};

Psalm SyntheticPsalm() {
    Psalm p;
    const QString words = "Blessed are the undefiled in the way, who walk in the law of the LORD: and keep his "
                          "testimonies, and seek him with the whole heart.";
    for (int v = 1; v <= 176; ++v) {
        // The lengths vary so that rows wrap differently: verse 1 gets 60 + 37 = 97 characters,
        // verse 3 gets 60 + 21 = 81. Where the sum passes the end of the sentence, as for verse 2
        // (134), left() gives the whole sentence. The mark covers the word "are".
        p.verses.push_back({QString::number(v), words.left(60 + (v * 37) % 90), {{8, 3, "INOTB"}}});
        // Opens a list at verses 1, 9, 17 and so on, giving 22 lists of eight. Verse 1 meets the
        // condition, so back() below always has a list to work on.
        if (v % 8 == 1) p.paragraphs.emplace_back();
        p.paragraphs.back().push_back(v);
    }
    return p;
}

Psalm LoadPsalm119() {
    if (builtdata::DataDir().isEmpty()) return SyntheticPsalm();
    auto db = builtdata::OpenVersionDb(builtdata::DataDir() + "/kjv.idx");
    Psalm p;
    // Keyed by verse number, so the verses come out in numeric order whatever order the records
    // arrive in.
    std::map<int, QString> text;
    auto rs = db->OpenRecordset("Ps");
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString key = rs->Fields("chpver").Text();
        if (key.startsWith("119:")) text[key.mid(4).toInt()] = rs->Fields("content").Text();
    }
    std::map<int, QString> marks;
    auto tags = db->OpenRecordset("TagMark");
    for (; !tags->Eof(); tags->MoveNext()) {
        const QString key = tags->Fields("tagkey").Text();
        // Seven characters of prefix are cut, so "19:119:5" is filed under verse 5.
        if (key.startsWith("19:119:")) marks[key.mid(7).toInt()] = tags->Fields("content").Text();
    }
    auto paras = db->OpenRecordset("P_Ps");
    for (; !paras->Eof(); paras->MoveNext()) {
        if (!paras->Fields("chpver").Text().startsWith("119:")) continue;
        std::vector<int> list;
        for (const QString& v : paras->Fields("paragh").Text().split(',', Qt::SkipEmptyParts)) list.push_back(v.toInt());
        p.paragraphs.push_back(list);
    }
    // A verse without a tag record gets an empty string from marks[v], which ParseMarks turns into
    // an empty list.
    for (const auto& [v, t] : text) p.verses.push_back({QString::number(v), t, ParseMarks(marks[v])});
    // Verses and paragraph lists are replaced together, so the numbers in the lists always belong
    // to the verses they come with.
    if (p.verses.size() != 176 || p.paragraphs.empty()) return SyntheticPsalm();
    return p;
}

// A Chinese chapter of 176 verses from the bundled sample.
std::vector<ChapterRow> ChineseChapter() {
    std::vector<std::pair<QString, QString>> sample;
    for (auto [book, chapter] : {std::pair{1, 1}, {19, 23}, {43, 3}, {46, 13}}) {
        for (const auto& verse : ChineseSampleChapter(book, chapter)) sample.push_back(verse);
    }
    std::vector<ChapterRow> rows;
    for (int v = 1; v <= 176 && !sample.empty(); ++v) {
        // The modulo starts the sample over when it runs out, while the label goes on counting:
        // with 100 sample verses, row 101 would show the first text again under the label "101".
        rows.push_back({QString::number(v), sample[(v - 1) % sample.size()].second, {}});
    }
    return rows;
}

void AddVerseRows(LayoutPane& pane, const std::vector<ChapterRow>& rows) {
    WindowRec& r = pane.Rec();
    // One column width serves all rows, so it is taken from a three-digit label, the longest that
    // 176 verses need, plus 6 pixels.
    r.LabelWidth = pane.Measure("176", r.FontSmall) + 6;
    for (const ChapterRow& row : rows) pane.AddRow(row.text, row.label, "119:" + row.label, row.marks);
}

// Paragraph rows: each verse led by its number (a "VERSE" mark), its marks shifted.
void AddParagraphRows(LayoutPane& pane, const std::vector<ChapterRow>& verses,
                      const std::vector<std::vector<int>>& paragraphs) {
    // The verse numbers stand inside the text here, so no label column is reserved.
    pane.Rec().LabelWidth = 0;
    int n = 0;
    for (const std::vector<int>& list : paragraphs) {
        QString text;
        std::vector<MarkEntry> marks;
        for (int v : list) {
            if (v < 1 || v > int(verses.size())) continue;
            const ChapterRow& verse = verses[v - 1];
            // Must come before the label is appended: text.size() is then the position where the
            // number will start.
            marks.push_back({int(text.size()), int(verse.label.size()), "VERSE"});
            text += verse.label + " ";
            for (MarkEntry m : verse.marks) {
                // By now the text ends with the number and its space, which is where the verse
                // begins. In the first verse of a paragraph "1 " is two characters long, so a mark
                // at 8 moves to 10.
                m.Start += int(text.size());
                marks.push_back(m);
            }
            text += verse.text + " ";
        }
        // The counter is padded to three digits, so the first row id is "P119:001".
        pane.AddRow(text, "", QString("P119:%1").arg(++n, 3, 10, QChar('0')), marks);
    }
}

// 176 verses make 30 lists; the last holds only verses 175 and 176.
std::vector<std::vector<int>> ParagraphsOfSix(int verses) {
    std::vector<std::vector<int>> lists;
    for (int v = 1; v <= verses; ++v) {
        if (v % 6 == 1) lists.emplace_back();
        lists.back().push_back(v);
    }
    return lists;
}

void SetUpPane(LayoutPane& pane, bool chinese, int charsPerHanzi = 1) {
    pane.SetEdition(charsPerHanzi);
    pane.SetFonts(chinese ? "MingLiU" : "verdana", chinese ? 22 : 18);
    pane.Rec().Chinese = chinese ? -1 : 0;
    pane.Rec().LeftMargin = 20;
    pane.Rec().LinesPerPage = 30;
    pane.SetTextWidth(600);
}

// Every iteration lays out the same rows again. The counters are read once after the loop and
// describe the last layout, so a time can be set against the number of lines it produced.
void RunLayout(benchmark::State& state, LayoutPane& pane) {
    for (auto _ : state) {
        pane.Layout();
        benchmark::DoNotOptimize(pane.Rec().LineCount);
    }
    state.counters["lines"] = pane.Rec().LineCount;
    state.counters["rows"] = pane.Rec().RowCount;
}

void BM_KjvPsalm119Verses(benchmark::State& state) {
    LayoutPane pane;
    SetUpPane(pane, false);
    AddVerseRows(pane, LoadPsalm119().verses);
    RunLayout(state, pane);
}
BENCHMARK(BM_KjvPsalm119Verses)->Unit(benchmark::kMillisecond);

void BM_KjvPsalm119Paragraphs(benchmark::State& state) {
    LayoutPane pane;
    SetUpPane(pane, false);
    const Psalm psalm = LoadPsalm119();
    AddParagraphRows(pane, psalm.verses, psalm.paragraphs);
    RunLayout(state, pane);
}
BENCHMARK(BM_KjvPsalm119Paragraphs)->Unit(benchmark::kMillisecond);

void BM_ChineseChapterVerses(benchmark::State& state) {
    LayoutPane pane;
    // The benchmark argument is the edition, 1 or 2, so each registration with two Arg calls is
    // timed once per edition.
    SetUpPane(pane, true, int(state.range(0)));
    AddVerseRows(pane, ChineseChapter());
    RunLayout(state, pane);
}
BENCHMARK(BM_ChineseChapterVerses)->Arg(1)->Arg(2)->ArgName("CharsPerHanzi")->Unit(benchmark::kMillisecond);

void BM_ChineseChapterParagraphs(benchmark::State& state) {
    LayoutPane pane;
    SetUpPane(pane, true, int(state.range(0)));
    AddParagraphRows(pane, ChineseChapter(), ParagraphsOfSix(176));
    RunLayout(state, pane);
}
BENCHMARK(BM_ChineseChapterParagraphs)->Arg(1)->Arg(2)->ArgName("CharsPerHanzi")->Unit(benchmark::kMillisecond);

// A width change: the pane re-wraps Psalm 119 at 560 and 600 pixels in turn.
void BM_RewrapAfterWidthChange(benchmark::State& state) {
    LayoutPane pane;
    SetUpPane(pane, false);
    AddVerseRows(pane, LoadPsalm119().verses);
    // Lays the chapter out at 600 pixels before timing starts, so that the loop measures
    // re-wrapping only.
    pane.Layout();
    // Starting with the narrow width makes the first timed pass a real change from 600 to 560;
    // after that every pass differs from the one before.
    bool narrow = true;
    for (auto _ : state) {
        pane.SetTextWidth(narrow ? 560 : 600);
        narrow = !narrow;
        pane.Relayout();
        benchmark::DoNotOptimize(pane.Rec().LineCount);
    }
}
BENCHMARK(BM_RewrapAfterWidthChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while the application object is constructed, so this has to be
    // set first. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A value already in the environment wins; the compiled-in directories only fill the gap.
    if (qEnvironmentVariableIsEmpty("LUMORA_SOURCE_DIR")) qputenv("LUMORA_SOURCE_DIR", BIBLETEXTS_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("LUMORA_BUILD_DIR")) qputenv("LUMORA_BUILD_DIR", BIBLETEXTS_BUILD_DIR);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
