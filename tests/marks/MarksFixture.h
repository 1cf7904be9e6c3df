#pragma once
// Colour marks on real panes: a program folder whose main database has table
// "MarkColor", three versions ("kjv" with paragraphs, "abc" without, "gnt"
// with an introduction), pane 1 loaded by layout, selections made from
// character spans, and the marks read back as the colour of every character.
#include "tests/panes_set/PaneFixture.h"

#include "panes/WindowBas.h"

#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace fixture {

// Adds table "MarkColor" as the shipped main database has it.
void CreateMarkColorTable(dao::Database& db);

// Characters `from` of row `row1` up to (not including) `to` of row `row2`.
struct CharSpan {
    int row1 = 0, from = 0, row2 = 0, to = 0;
};

// The colour of every marked character: (row, offset) -> RGB.
using CharColours = std::map<std::pair<int, int>, platform::COLORREF>;

struct StoredMark {
    QString range;
    platform::COLORREF color = 0;
    bool operator<(const StoredMark& o) const { return std::tie(range, color) < std::tie(o.range, o.color); }
    bool operator==(const StoredMark& o) const { return range == o.range && color == o.color; }
};

class MarksTest : public PaneTest {
protected:
    void SetUp() override;

    // Version numbers in "version.txt".
    static constexpr int kKjv = 1;  // paragraphs: headings before verses 1 and 7
    static constexpr int kAbc = 2;  // no paragraph data
    static constexpr int kGnt = 3;  // kinds "BIBLE" and "INTRO"
    static constexpr int kGap = 4;  // paragraphs naming verse kGapVerse, which its verse table lacks
    static constexpr int kGapVerse = 4;
    static constexpr int kSplitVerse = 9;  // two paragraphs share it, cut at text offset kSplitAt
    static constexpr int kSplitAt = 20;
    static constexpr int kCunp = 5;  // Chinese text, paragraphs with headings before verses 1 and 7
    void WriteGapDb();
    void WriteChineseDb();

    // Loads pane 1 with `version`, verse by verse (paragraph 0) or by paragraph (-1).
    WindowRec& Load(int version, int paragraph, const QString& kind = "BIBLE", const QString& code = "1:1:1");
    // Characters of a row as laid out (verse numbers included).
    int RowChars(int row) const;
    // The range text of a span in the loaded pane.
    QString RangeOf(const CharSpan& span) const;
    // Selects the span in pane 1 and applies palette colour `colour` as the
    // mark button does; fails the test when the span cannot be selected exactly.
    void Apply(const CharSpan& span, int colour);
    // Every character the pane's marks cover; a character covered twice fails the test.
    CharColours MarkedChars() const;
    // What a span painted with palette colour `colour` makes of `chars` (white erases).
    CharColours Overlay(CharColours chars, const CharSpan& span, int colour) const;
    // The stored rows of the loaded pane's chapter key with `status`, sorted.
    std::vector<StoredMark> Stored(int status) const;
    // The pane's marks as rows would hold them, sorted.
    std::vector<StoredMark> PaneMarks() const;
    // Each character of the paragraph layout loaded now that shows a verse's
    // text or number, as (verse row, offset) of the verse layout.
    std::map<std::pair<int, int>, std::pair<int, int>> ParaghToVerse() const;
    // The paragraph layout's marked characters as the verse layout numbers them.
    CharColours ParaghMarksInVerses() const;
    static platform::COLORREF Palette(int colour);
    // The characters the pane's marks cover on its verse and paragraph rows,
    // in reading order (headings left out).
    QString MarkedText() const;
    // Writes a row of "MarkColor" as an earlier run would have left it.
    static void InsertRow(const QString& range, platform::COLORREF color, int status, const QString& version = "kjv",
                          int chapter = 1);
};

}  // namespace fixture
