// The two editions hold Chinese text differently (Unicode; GBK byte pairs) but
// must lay the same chapter out into the same lines: the same pieces, x
// positions and widths, and the same character offsets of every line.
#include "tests/panes/LayoutFixture.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

struct Snapshot {
    QStringList pieces;  // per piece: line, x, width, tags, Unicode text
    std::vector<int> offsets;
    QStringList faults;
};

struct Shape {
    const char* name;
    bool verseLabels;  // verse by verse with a label column, else paragraphs with inline numbers
    int width;
    int margin;
};

// Marks in characters, the same in both editions: the first "神" of a verse bold,
// a comment tag after the verse's third character.
std::vector<MarkEntry> SampleMarks(const QString& text, int offset) {
    std::vector<MarkEntry> marks;
    const qsizetype god = text.indexOf(QString::fromUtf8("神"));
    if (text.size() > 5) marks.push_back({offset + 3, 2, "C1"});
    if (god >= 0) marks.push_back({offset + int(god), 1, "B"});
    std::sort(marks.begin(), marks.end(), [](const MarkEntry& a, const MarkEntry& b) { return a.Start < b.Start; });
    return marks;
}

Snapshot LayOutJohn3(int charsPerHanzi, const Shape& shape) {
    LayoutPane pane;
    pane.SetEdition(charsPerHanzi);
    pane.SetFonts("MingLiU", 22);
    WindowRec& r = pane.Rec();
    r.Chinese = -1;
    r.LeftMargin = shape.margin;
    pane.SetTextWidth(shape.width);
    const auto verses = ChineseSampleChapter(43, 3);
    if (shape.verseLabels) {
        r.LabelWidth = pane.Measure("36", r.FontSmall) + 6;
        for (const auto& [label, text] : verses) pane.AddRow(text, label, "3:" + label, SampleMarks(text, 0));
    } else {
        // Paragraphs of six verses, each verse led by its number.
        for (size_t first = 0; first < verses.size(); first += 6) {
            QString text;
            std::vector<MarkEntry> marks;
            for (size_t v = first; v < std::min(verses.size(), first + 6); ++v) {
                const QString& label = verses[v].first;
                marks.push_back({int(text.size()), int(label.size()), "VERSE"});
                text += label;
                for (const MarkEntry& m : SampleMarks(verses[v].second, int(text.size()))) marks.push_back(m);
                text += verses[v].second;
            }
            pane.AddRow(text, "", QString("P003:%1").arg(first + 1, 3, 10, QChar('0')), marks);
        }
    }
    pane.Layout();
    Snapshot snap;
    for (qint32 l = 1; l <= r.LineCount; ++l) {
        for (const WordEntry& w : pane.Pieces(l)) {
            snap.pieces << QString("%1 %2 %3 %4 %5").arg(l).arg(w.X).arg(w.Width).arg(w.Tags, codepage::ToUnicode(w.Text));
        }
    }
    snap.offsets = pane.LineOffsets();
    snap.faults = pane.Faults();
    return snap;
}

TEST(LayoutEditions, TheSameChapterGivesTheSameLinesInBothEditions) {
    ASSERT_FALSE(ChineseSampleChapter(43, 3).empty()) << "the Chinese sample text was not found";
    const Shape shapes[] = {
        {"verses, narrow", true, 190, 5},   {"verses, medium", true, 333, 10},
        {"verses, wide", true, 600, 20},    {"paragraphs, narrow", false, 211, 3},
        {"paragraphs, medium", false, 420, 10}, {"paragraphs, wide", false, 600, 20},
    };
    for (const Shape& shape : shapes) {
        const Snapshot ketrin = LayOutJohn3(1, shape);
        const Snapshot palvo = LayOutJohn3(2, shape);
        EXPECT_EQ(ketrin.faults, QStringList()) << shape.name;
        EXPECT_EQ(palvo.faults, QStringList()) << shape.name;
        EXPECT_GT(ketrin.offsets.size(), 30u) << shape.name;
        EXPECT_EQ(ketrin.pieces, palvo.pieces) << shape.name;
        EXPECT_EQ(ketrin.offsets, palvo.offsets) << shape.name;
    }
}

}  // namespace
