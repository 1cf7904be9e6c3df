/*
 * Builds a program folder with several small text versions, then turns character spans into
 * selections on pane 1, colours them and reads the marks back. A test goes through Load first,
 * since the span, mark and layout helpers read whatever pane 1 holds at that moment. RangeOf
 * writes a span as range text, Apply turns that text into the shared current selection and colours
 * it, and MarkedChars expands the resulting marks into a map of characters. Overlay works out the
 * same map without the program's marking code, so a test can compare the two. Stored and PaneMarks
 * give a second comparison, table rows against the pane's list.
 */
#include "tests/marks/MarksFixture.h"

#include "annotations/ColorBas.h"
#include "panes/TextSelection.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/VersionBas.h"

#include <algorithm>

namespace fixture {

void CreateMarkColorTable(dao::Database& db) {
    using dao::FieldType;
    db.CreateTable("MarkColor", {{"id", FieldType::AutoNumber},
                                 {"Nature", FieldType::Text},
                                 {"Volume", FieldType::Long},
                                 {"Chapter", FieldType::Long},
                                 {"Version", FieldType::Text},
                                 {"MarkArea", FieldType::Text},
                                 {"Color", FieldType::Long},
                                 {"status", FieldType::Long}});
    db.CreateIndex("MarkColor", {"Id", {"id"}, true});
}

// The mark table has to exist before Start, and the version files before ShowPanes opens a pane on
// them. The order of the version lines gives the numbers kKjv to kCunp, so a new version belongs
// at the end.
void MarksTest::SetUp() {
    PaneTest::SetUp();
    CreateMarkColorTable(*MainBas().MainDb);
    Start("kjv,kjv,King James Version,kjv,0,1,0\n"
          "abc,abc,Another Version,abc,0,0,0\n"
          "gnt,gnt,World English Bible,web,0,1,0\n"
          "nrsv,nrsv,Gap Version,gap,0,1,0\n"
          "cunpshen,cunp,CUNP,cunp,1,1,0\n");
    WriteDb("kjv");
    WriteGapDb();
    WriteChineseDb();
    WriteDb("abc");
    WriteDb("web");
    ShowPanes(1, 400, 600);
}

void MarksTest::WriteGapDb() {
    databuilder::VersionText text;
    std::vector<databuilder::SourceVerse> source;
    for (int v = 1; v <= 12; ++v) {
        QStringList words;
        // Words such as "gap9x3" carry their verse and position, so a misplaced piece of text
        // shows where it came from.
        for (int w = 1; w <= 14; ++w) words << QString("gap%1x%2").arg(v).arg(w);
        databuilder::SourceVerse sv;
        sv.label = QString::number(v);
        sv.content = words.join(' ');
        if (v == 1 || v == 7) sv.breaks.push_back({0, {QString("Heading %1").arg(v)}});
        // Each word of verse 9 takes six characters and a space, so offset 20 is the space right
        // after the third word, "gap9x3".
        if (v == kSplitVerse) sv.breaks.push_back({kSplitAt, {"Heading mid"}});
        source.push_back(sv);
        // The verse still goes into the source for the paragraphs; only the verse table skips it.
        if (v != kGapVerse) text.books[1].verses.push_back({1, sv.label, sv.content, ""});
    }
    for (const auto& p : databuilder::BuildParagraphs(1, source)) text.books[1].paragraphs.push_back(p);
    WriteFixtureVersionDb(folder.Data() + "gap.idx", FixtureBookTable(1), text);
}

void MarksTest::WriteChineseDb() { WriteChineseVersionDb(folder.Data() + "general/cunp.idx"); }

WindowRec& MarksTest::Load(int version, int paragraph, const QString& kind, const QString& code) {
    return LoadPaneOne(version, kind, paragraph, code);
}

int MarksTest::RowChars(int row) const {
    const WindowRec& r = PaneAt(1);
    int chars = 0;
    // A row without lines has FirstLine below 1 and so counts as 0 characters.
    for (qint32 line = r.Rows[row].FirstLine; line >= 1 && line <= r.Rows[row].LastLine; ++line)
        for (qint32 w = r.Lines[line].FirstWord; w >= 1 && w <= r.Lines[line].LastWord; ++w)
            chars += CharCount(r.Words[w].Text);
    return chars;
}

// The last number of an item is a length, not an end: {1, 3, 1, 10} gives "1:3-7". A span over
// several rows names only its first and last row, the first item running to the end of its row and
// the last starting at 0; rows between are implied.
QString MarksTest::RangeOf(const CharSpan& s) const {
    auto item = [](int row, int offset, int length) {
        return QString("%1:%2-%3").arg(row).arg(offset).arg(length);
    };
    if (s.row1 == s.row2) return item(s.row1, s.from, s.to - s.from);
    return item(s.row1, s.from, RowChars(s.row1) - s.from) + "," + item(s.row2, 0, s.to);
}

void MarksTest::Apply(const CharSpan& span, int colour) {
    WindowBasState& set = WindowBas();
    const QString range = RangeOf(span);
    TextSelection placed = RangeToSelection(1, range);
    // A failed assertion leaves only this method, so the caller goes on with its next statement.
    ASSERT_GT(placed.AnchorLine, 0) << range.toStdString();
    placed.Win = 1;
    set.CurSelection = placed;
    // Turning the selection back into text shows that placing it by pixels neither lost nor gained
    // a character; otherwise later mismatches would be blamed on the colouring.
    ASSERT_EQ(SelectionToRange(set.CurSelection), range) << "the span selects exactly its characters";
    set.CurSelection.Color = Palette(colour);
    ApplyMarkColor();
    // A Win one below FirstWin means no selection, so the next step starts without this one.
    set.CurSelection.Win = set.FirstWin - 1;
}

namespace {

// Covers from up to, not including, to. emplace keeps the first colour of a character already
// present, and twice is only ever set here, so one flag can gather the result of many calls.
void CoverRow(CharColours& chars, int row, int from, int to, platform::COLORREF colour, bool& twice) {
    for (int k = from; k < to; ++k) {
        if (!chars.emplace(std::make_pair(row, k), colour).second) twice = true;
    }
}

}  // namespace

CharColours MarksTest::MarkedChars() const {
    const WindowRec& r = PaneAt(1);
    CharColours chars;
    bool twice = false;
    for (int i = 1; i <= r.ColorMarkCount; ++i) {
        const QString& area = r.ColorMarks[i].MarkArea;
        const platform::COLORREF colour = r.ColorMarks[i].Color;
        const QStringList items = area.split(',');
        // "2:10-5" reads as row 2, offset 10, length 5. Text that is no number reads as 0, so an
        // empty range covers nothing.
        auto read = [](const QString& item, int& row, int& offset, int& length) {
            row = item.section(':', 0, 0).toInt();
            offset = item.section(':', 1).section('-', 0, 0).toInt();
            length = item.section('-', 1).toInt();
        };
        int row1, off1, len1;
        read(items.first(), row1, off1, len1);
        CoverRow(chars, row1, off1, off1 + len1, colour, twice);
        if (items.size() == 1) continue;
        int row2, off2, len2;
        read(items.last(), row2, off2, len2);
        // Rows between the two items do not appear in the range text and count as covered from end
        // to end.
        for (int row = row1 + 1; row < row2; ++row) CoverRow(chars, row, 0, RowChars(row), colour, twice);
        CoverRow(chars, row2, off2, off2 + len2, colour, twice);
    }
    EXPECT_FALSE(twice) << "marks of one pane never overlap";
    return chars;
}

// Takes the map by value, so the caller's copy stays as it was. Later paint replaces earlier
// paint, and palette entry 1 removes characters instead of storing white, because an erased
// character has no entry in MarkedChars either.
CharColours MarksTest::Overlay(CharColours chars, const CharSpan& s, int colour) const {
    auto paint = [&](int row, int from, int to) {
        for (int k = from; k < to; ++k) {
            if (colour == 1) chars.erase({row, k});
            else chars[{row, k}] = Palette(colour);
        }
    };
    if (s.row1 == s.row2) {
        paint(s.row1, s.from, s.to);
        return chars;
    }
    paint(s.row1, s.from, RowChars(s.row1));
    for (int row = s.row1 + 1; row < s.row2; ++row) paint(row, 0, RowChars(row));
    paint(s.row2, 0, s.to);
    return chars;
}

std::vector<StoredMark> MarksTest::Stored(int status) const {
    std::vector<StoredMark> rows;
    // The status is the only filter; chapter and version play no part in the selection.
    auto query = MainBas().MainDb->CreateQueryDef("", QString("select * from MarkColor where status = %1").arg(status));
    auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext())
        rows.push_back({rs->Fields("MarkArea").Text(), platform::COLORREF(rs->Fields("Color").Long())});
    // Sorted by range text, then colour, exactly as PaneMarks does, so that comparing the two does
    // not depend on the order of rows or marks.
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<StoredMark> MarksTest::PaneMarks() const {
    const WindowRec& r = PaneAt(1);
    std::vector<StoredMark> marks;
    for (int i = 1; i <= r.ColorMarkCount; ++i) marks.push_back({r.ColorMarks[i].MarkArea, r.ColorMarks[i].Color});
    std::sort(marks.begin(), marks.end());
    return marks;
}

std::map<std::pair<int, int>, std::pair<int, int>> MarksTest::ParaghToVerse() const {
    const WindowRec& r = PaneAt(1);
    std::map<std::pair<int, int>, std::pair<int, int>> map;
    for (int row = 1; row <= r.RowCount; ++row) {
        if (!r.Rows[row].RowId.startsWith('P')) continue;
        // Counting restarts with each row, and verse stays 0 until a number word is met, so text
        // ahead of a row's first number gets no entry.
        int verse = 0, base = 0, at = 0;
        for (qint32 line = r.Rows[row].FirstLine; line >= 1 && line <= r.Rows[row].LastLine; ++line) {
            for (qint32 w = r.Lines[line].FirstWord; w >= 1 && w <= r.Lines[line].LastWord; ++w) {
                if (r.Words[w].Tags.split(',').contains("VERSE")) {
                    verse = r.Words[w].Text.toInt();
                    // The offset counts from the number word itself, since a verse row begins with
                    // its number too. If the number starts at 120 in the paragraph, the character
                    // at 125 becomes offset 5 of that verse's row.
                    base = at;
                }
                const int chars = CharCount(r.Words[w].Text);
                for (int k = 0; k < chars; ++k, ++at)
                    if (verse > 0) map[{row, at}] = {verse, at - base};
            }
        }
    }
    return map;
}

CharColours MarksTest::ParaghMarksInVerses() const {
    const auto toVerse = ParaghToVerse();
    CharColours seen;
    for (const auto& [at, colour] : MarkedChars()) {
        const auto it = toVerse.find(at);
        // Marked characters without a counterpart, such as those of headings, are dropped.
        if (it != toVerse.end()) seen[it->second] = colour;
    }
    return seen;
}

// The id is left to the AutoNumber field. Nature and Volume are fixed to fit the chapter that Load
// opens by default.
void MarksTest::InsertRow(const QString& range, platform::COLORREF color, int status, const QString& version,
                          int chapter) {
    auto table = MainBas().MainDb->OpenRecordset("MarkColor", dao::dbOpenTable);
    table->AddNew();
    table->Fields("Nature") = "BIBLE";
    table->Fields("Volume") = 1;
    table->Fields("Chapter") = chapter;
    table->Fields("Version") = version;
    table->Fields("MarkArea") = range;
    table->Fields("Color") = qint64(color);
    table->Fields("status") = status;
    table->Update();
    table->Close();
}

QString MarksTest::MarkedText() const {
    const WindowRec& r = PaneAt(1);
    const CharColours marked = MarkedChars();
    QString text;
    for (int row = 1; row <= r.RowCount; ++row) {
        if (r.Rows[row].RowId.startsWith('T') || r.Rows[row].RowId.isEmpty()) continue;
        int at = 0;
        for (qint32 line = r.Rows[row].FirstLine; line >= 1 && line <= r.Rows[row].LastLine; ++line) {
            for (qint32 w = r.Lines[line].FirstWord; w >= 1 && w <= r.Lines[line].LastWord; ++w) {
                const QString& word = r.Words[w].Text;
                // The offset advances over unmarked characters as well, or it would no longer
                // match the keys of MarkedChars.
                for (int k = 0; k < CharCount(word); ++k, ++at)
                    if (marked.count({row, at})) text += CharMid(word, k, 1);
            }
        }
    }
    return text;
}

// The index is used as given and has to name an existing palette entry.
platform::COLORREF MarksTest::Palette(int colour) { return ColorBas().MarkColors[colour]; }

}  // namespace fixture
