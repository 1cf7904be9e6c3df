// Carrying colour marks from the verse layout into the paragraph layout.
//
// Rows and characters are counted the way the paragraph loader shows them
// (each item's verse number, then its verse text or the part of it the item
// names, with the "cunpgod" name), so a mark lands on the characters it
// covered in the verse layout.
#include "annotations/ColorBas.h"

#include "annotations/ColorBasParts.h"
#include "startup/BibleBas.h"
#include "startup/IntroCommentBas.h"
#include "startup/Public.h"

#include <algorithm>

namespace colorbas {

namespace {

bool ShowsGodName(const WindowRec& r) {
    return UsesGodName(r.Version) && r.Nature != "PINYIN" && r.Nature != "ZHUYIN";
}

QString BookTable(const WindowRec& r) {
    return r.Volume >= 1 && r.Volume <= 66 ? BibleBas().VolTableName[r.Volume] : QString();
}

// The characters an item adds to its paragraph row.
int ItemLength(const WindowRec& r, dao::Recordset& verses, const QString& item) {
    const qsizetype colon = item.indexOf(':');
    const QString label = colon < 0 ? item : item.left(colon);
    int start = 0, length = 0;
    if (colon >= 0) {
        const QString range = item.mid(colon + 1);
        const qsizetype dash = range.indexOf('-');
        start = dash < 0 ? 0 : LeadingNumber(range.left(dash));
        length = dash < 0 ? 0 : LeadingNumber(range.mid(dash + 1));
    }
    const int labelChars = start == 0 ? CharCount(label) : 0;
    verses.Seek("=", QString("%1:%2").arg(r.Chapter).arg(label));
    if (verses.NoMatch()) return labelChars;
    const QString original = verses.Fields("content").Text();
    const bool god = ShowsGodName(r);
    const QString text = god ? ReplaceGodName(original) : original;
    const int textChars = CharCount(text);
    if (colon < 0) return labelChars + textChars;
    auto moved = [&](int offset) { return std::min(god ? MapGodNameOffset(original, offset) : offset, textChars); };
    const int from = moved(start);
    const int to = length == 0 ? textChars : std::max(from, moved(start + length));
    return labelChars + (to - from);
}

void AppendRow(ChapterParagraphs& map, int length) { map.RowLength.push_back(length); }

}  // namespace

ChapterParagraphs ReadChapterParagraphMap(const WindowRec& r) {
    ChapterParagraphs map;
    const QString table = BookTable(r);
    if (table.isEmpty()) return map;
    dao::Database& db = PaneDatabase(r);
    // A version listed with paragraphs whose file holds none has no paragraph
    // layout to carry marks into; its verse marks are stored all the same.
    if (!db.HasTable("P_" + table)) return map;
    auto query = db.CreateQueryDef("", "select * from P_" + table + " where chpver like '" +
                                           QString("%1").arg(r.Chapter, 3, 10, QChar('0')) + ":*' order by chpver");
    auto records = query->OpenRecordset(dao::dbOpenSnapshot);
    auto verses = db.OpenRecordset(table, dao::dbOpenTable);
    verses->SetIndex("PrimaryKey");
    const bool god = ShowsGodName(r);
    for (; !records->Eof(); records->MoveNext()) {
        const QString title = records->Fields("title").Text();
        if (!title.isEmpty()) {
            if (map.RowCount() > 0) AppendRow(map, 0);
            for (const QString& line : SplitCrLfLines(title)) AppendRow(map, CharCount(god ? ReplaceGodName(line) : line));
        }
        ParaghRecord record;
        record.Row = map.RowCount() + 1;
        int offset = 0;
        for (const QString& item : records->Fields("paragh").Text().split(',')) {
            if (item.isEmpty()) continue;
            const int length = ItemLength(r, *verses, item);
            record.Items.push_back({item, offset, length});
            offset += length;
        }
        AppendRow(map, offset);
        map.Records.push_back(std::move(record));
    }
    records->Close();
    query->Close();
    verses->Close();
    return map;
}

std::vector<QString> ChapterVerseLabels(const WindowRec& r) {
    std::vector<QString> labels(1);
    const QString table = BookTable(r);
    if (table.isEmpty()) return labels;
    auto query = PaneDatabase(r).CreateQueryDef(
        "", "select * from " + table + " where chpver like '" + QString::number(r.Chapter) + ":*' order by id");
    auto rows = query->OpenRecordset(dao::dbOpenSnapshot);
    for (; !rows->Eof(); rows->MoveNext()) labels.push_back(GetLastColonPart(rows->Fields("chpver").Text()));
    rows->Close();
    query->Close();
    return labels;
}

namespace {

struct ItemAt {
    size_t record = 0;
    size_t item = 0;
};

// The first item named `label` from record `fromRecord` on.
std::optional<ItemAt> FindItem(const ChapterParagraphs& map, const QString& label, size_t fromRecord) {
    if (label.isEmpty()) return std::nullopt;
    for (size_t rec = fromRecord; rec < map.Records.size(); ++rec) {
        const auto& items = map.Records[rec].Items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].Text == label) return ItemAt{rec, i};
    }
    return std::nullopt;
}

ParaghPiece PieceAt(const ChapterParagraphs& map, const ItemAt& at, int offsetInItem, int length,
                    platform::COLORREF color) {
    const ParaghRecord& record = map.Records[at.record];
    const int offset = record.Items[at.item].Offset + offsetInItem;
    return {record.Row, offset, length, color};
}

}  // namespace

std::vector<ParaghPiece> VerseRangeToParaghPieces(const ChapterParagraphs& map, const std::vector<QString>& labels,
                                                  const QString& range, platform::COLORREF color) {
    std::vector<ParaghPiece> pieces;
    const auto items = ReadRangeItems(range);
    if (!items) return pieces;
    auto labelOf = [&](int row) { return row >= 1 && size_t(row) < labels.size() ? labels[size_t(row)] : QString(); };
    const TextPosItem first = items->First;
    auto at = FindItem(map, labelOf(first.Row), 0);
    if (!at) return pieces;
    pieces.push_back(PieceAt(map, *at, first.Offset, first.Length, color));
    if (!items->TwoItems) return pieces;

    const TextPosItem last = items->Last;
    for (int row = first.Row + 1; row <= last.Row; ++row) {
        const QString label = labelOf(row);
        const bool lastRow = row == last.Row;
        const auto& recordItems = map.Records[at->record].Items;
        // The next verse of the same paragraph continues the newest piece.
        if (at->item + 1 < recordItems.size() && recordItems[at->item + 1].Text == label) {
            ++at->item;
            pieces.back().Length += lastRow ? last.Length : recordItems[at->item].Length;
            continue;
        }
        const auto next = FindItem(map, label, at->record + 1);
        if (!next) break;  // the verse stands in no later paragraph: the pieces so far stay
        at = next;
        const int length = lastRow ? last.Length : map.Records[at->record].Items[at->item].Length;
        pieces.push_back(PieceAt(map, *at, 0, length, color));
    }
    return pieces;
}

}  // namespace colorbas

using colorbas::ParaghPiece;

namespace {

// A mark in paragraph coordinates while pieces are joined.
struct ParaghMarkRec {
    int FirstOffset = 0, FirstLength = 0, FirstRow = 0;
    int LastOffset = 0, LastLength = 0, LastRow = 0;  // LastRow 0: one row
    platform::COLORREF Color = 0;
};

void StoreRowLengths(WindowRec& r, const colorbas::ChapterParagraphs& map) {
    r.ParaghLineLen = map.RowLength;
    r.ParaghLineCount = map.RowCount();
}

// The kept title-line pieces: one row each, rows between two items whole.
void AddTitlePieces(const WindowRec& r, std::vector<ParaghPiece>& pieces) {
    const ColorBasState& c = ColorBas();
    const int count = std::min<int>(c.TitleMarkCount, int(c.TitleMarks.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const auto items = colorbas::ReadRangeItems(c.TitleMarks[i].MarkArea);
        if (!items) continue;
        const platform::COLORREF color = c.TitleMarks[i].Color;
        if (!items->TwoItems) {
            pieces.push_back({items->First.Row, items->First.Offset, items->First.Length, color});
            continue;
        }
        pieces.push_back({items->First.Row, items->First.Offset, items->First.Length, color});
        for (int row = items->First.Row + 1; row < items->Last.Row; ++row) {
            const int length = row <= r.ParaghLineCount ? r.ParaghLineLen[size_t(row)] : 0;
            pieces.push_back({row, 0, length, color});
        }
        pieces.push_back({items->Last.Row, items->Last.Offset, items->Last.Length, color});
    }
}

bool EndsAtRowEnd(const WindowRec& r, const ParaghMarkRec& m) {
    const int rows = r.ParaghLineCount;
    if (m.LastRow > 0 && m.LastRow <= rows) return m.LastOffset + m.LastLength == r.ParaghLineLen[size_t(m.LastRow)];
    return m.FirstRow >= 1 && m.FirstRow <= rows && m.FirstOffset + m.FirstLength == r.ParaghLineLen[size_t(m.FirstRow)];
}

// Pieces that continue each other (same colour, the mark reaching the end of
// its row, the piece starting its row) become one mark over the rows between.
std::vector<ParaghMarkRec> JoinPieces(const WindowRec& r, std::vector<ParaghPiece> pieces) {
    std::stable_sort(pieces.begin(), pieces.end(), [](const ParaghPiece& a, const ParaghPiece& b) { return a.Row < b.Row; });
    std::vector<ParaghMarkRec> marks;
    for (const ParaghPiece& p : pieces) {
        if (p.Length <= 0) continue;
        if (!marks.empty() && p.Offset == 0 && p.Color == marks.back().Color && EndsAtRowEnd(r, marks.back())) {
            ParaghMarkRec& m = marks.back();
            m.LastRow = p.Row;
            m.LastOffset = 0;
            m.LastLength = p.Length;
            continue;
        }
        ParaghMarkRec m;
        m.FirstRow = p.Row;
        m.FirstOffset = p.Offset;
        m.FirstLength = p.Length;
        m.Color = p.Color;
        marks.push_back(m);
    }
    return marks;
}

QString RangeOf(const ParaghMarkRec& m) {
    QString range = colorbas::TextPosText(m.FirstRow, m.FirstOffset, m.FirstLength);
    if (m.LastRow > 0) range += "," + colorbas::TextPosText(m.LastRow, m.LastOffset, m.LastLength);
    return range;
}

}  // namespace

void ReadChapterParagh(int position) {
    WindowRec& r = PaneAt(position);
    StoreRowLengths(r, colorbas::ReadChapterParagraphMap(r));
}

void ConvertMarkToParagh(int position) {
    WindowRec& r = PaneAt(position);
    ColorBasState& c = ColorBas();
    const colorbas::ChapterParagraphs map = colorbas::ReadChapterParagraphMap(r);
    if (r.ParaghLineCount == 0) StoreRowLengths(r, map);

    std::vector<QString> labels(1);
    for (int row = 1; row <= r.RowCount && size_t(row) < r.Rows.size(); ++row) labels.push_back(r.Rows[size_t(row)].Label);
    std::vector<ParaghPiece> pieces;
    const int count = std::min<int>(r.ColorMarkCount, int(r.ColorMarks.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const MarkColorRec& mark = r.ColorMarks[i];
        for (const ParaghPiece& p : colorbas::VerseRangeToParaghPieces(map, labels, mark.MarkArea, mark.Color))
            pieces.push_back(p);
    }
    AddTitlePieces(r, pieces);
    c.TitleMarks.assign(1, MarkColorRec());

    const std::vector<ParaghMarkRec> joined = JoinPieces(r, std::move(pieces));
    if (joined.empty()) return;
    dao::Database* db = colorbas::MarkDb();
    if (!db) return;
    auto table = db->OpenRecordset("MarkColor", dao::dbOpenTable);
    for (const ParaghMarkRec& m : joined) colorbas::AppendMarkRow(*table, r, RangeOf(m), m.Color, kParaghLayoutStatus);
    table->Close();
}
