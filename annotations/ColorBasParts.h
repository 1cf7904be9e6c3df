#pragma once
// What the colour-mark files share among themselves: reading range texts, the
// key of a chapter's rows in table "MarkColor", and line geometry.
#include "panes/WindowBas.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace colorbas {

// Tells the user, once a run, that a stored row of table "MarkColor" is
// damaged (its colour, layout or key no number): it is kept as it is.
void TellDamagedMarkRow();

// One TextPos: row, offset and length, all in characters.
struct TextPosItem {
    int Row = 0;
    int Offset = 0;
    int Length = 0;
};

// A RangeText read as its first and last item (the same item when it has one).
struct RangeItems {
    TextPosItem First;
    TextPosItem Last;
    bool TwoItems = false;
};

// Reads "row:offset-length"; nothing when it is not three whole numbers.
std::optional<TextPosItem> ReadTextPosItem(const QString& text);
// Reads a RangeText of one or two items; nothing when an item is unreadable.
std::optional<RangeItems> ReadRangeItems(const QString& range);
QString TextPosText(int row, int offset, int length);
// Whether a range holds at least one character: an item of no length only
// names where a range ends, so a range of such items alone (on one row or
// two neighbouring rows) holds none. False for an unreadable range.
bool CoversCharacters(const QString& range);
// Whether a range read from storage lies within the text it is carried over:
// its rows among rows 1..rowCount, in order, and each item's characters
// within its row (rowChars). A range that does not fit is never carried into
// the other layout, and no loop runs over its rows; it keeps its own row.
bool RangeFits(const RangeItems& items, int rowCount, const std::function<qint64(int row)>& rowChars);

// The identifier of the pane's version ("kjv"); "" when the index is unknown.
QString PaneVersionId(const WindowRec& r);
// The condition that names every row of the pane's chapter, version and kind:
// "select * from MarkColor where nature=... and version=..." (no status).
QString ChapterMarkQuery(const WindowRec& r);
// The main database, or nullptr when it is not open.
dao::Database* MarkDb();

// Right edge of a display line's last word; 0 for an empty or unknown line.
qint32 LineRightEnd(const WindowRec& r, qint32 line);

// Appends one row to an open "MarkColor" table recordset.
void AppendMarkRow(dao::Recordset& table, const WindowRec& r, const QString& range, platform::COLORREF color,
                   int status);

}  // namespace colorbas

namespace colorbas {

// One item of a paragraph record as the paragraph layout shows it: a verse,
// or the part of a verse the item names, with or without its number.
struct ParaghSegment {
    QString Label;       // the verse's label ("16", "16-17")
    int Row = 0;         // paragraph row and where the item begins in it
    int RowOffset = 0;
    int LabelChars = 0;  // characters of the number shown first (0: not shown)
    int TextStart = 0;   // characters of the verse text shown: TextStart..TextEnd
    int TextEnd = 0;
    int Length() const { return LabelChars + TextEnd - TextStart; }
};

// The chapter's paragraph layout as counted from the version database, the
// way the paragraph loader shows it: its items in order and the characters of
// every row (1..RowCount; title lines and the empty row before a later title
// block included); and the characters of each verse in the verse layout
// (number and text).
struct ChapterParagraphs {
    std::vector<ParaghSegment> Segments;
    std::vector<int> RowLength{0};
    std::map<QString, int> VerseChars;
    int RowCount() const { return int(RowLength.size()) - 1; }
};

// Reads the pane's chapter from the paragraph and verse tables of its version
// database. Throws dao::DaoError.
ChapterParagraphs ReadChapterParagraphMap(const WindowRec& r);
// The labels of the chapter's verses in the verse layout's row order
// (1-based; entry 0 empty). Throws dao::DaoError.
std::vector<QString> ChapterVerseLabels(const WindowRec& r);

// One row's piece of a mark in paragraph coordinates.
struct ParaghPiece {
    int Row = 0;
    int Offset = 0;
    int Length = 0;
    platform::COLORREF Color = 0;
};

// The paragraph-layout pieces of a verse-layout range, one per item it
// touches (touching pieces of one row joined); characters of verses that no
// paragraph shows give none.
std::vector<ParaghPiece> VerseRangeToParaghPieces(const ChapterParagraphs& map, const std::vector<QString>& labels,
                                                  const QString& range, platform::COLORREF color);

// A character of the verse layout: verse label and offset (0 is the first
// character of the verse number).
struct VersePlace {
    QString Label;
    int Offset = 0;
};
// The verse character shown at `offset` of paragraph row `row`; nothing for
// title lines, the empty row, or a row that does not exist.
std::optional<VersePlace> ParaghCharToVerse(const ChapterParagraphs& map, int row, int offset);

// The verse-layout range from paragraph character (row1, offset1) to
// character (row2, offset2), both included; "" when either lies on a verse
// the verse layout lacks (or shows no verse), or the end comes first.
QString ParaghCharsToVerseRange(const ChapterParagraphs& map, const std::vector<QString>& labels, int row1,
                                int offset1, int row2, int offset2);

// A stored range carried into the other layout of its chapter, from the
// first to the last character it covers there (so that its start lands on
// the same character). "" when nothing of it shows in that layout, or when it
// does not fit the rows of its own layout: such a range is never carried.
QString VerseRangeToParaghRange(const ChapterParagraphs& map, const std::vector<QString>& labels,
                                const QString& range);
QString ParaghRangeToVerseRange(const ChapterParagraphs& map, const std::vector<QString>& labels,
                                const QString& range);

}  // namespace colorbas
