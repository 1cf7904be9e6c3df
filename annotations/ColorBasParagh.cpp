// Carrying colour marks between the verse layout and the paragraph layout.
//
// Rows and characters are counted the way the paragraph loader shows them
// (each item's verse number, then its verse text or the part of it the item
// names, with the "cunpgod" name and the psalm headings), so a mark lands on
// the characters it covered in the other layout, also over verses that two
// paragraphs share.
#include "annotations/ColorBas.h"

#include "annotations/ColorBasParts.h"
#include "startup/BibleBas.h"
#include "startup/BibleParagh.h"
#include "startup/IntroCommentBas.h"
#include "startup/VersionBas.h"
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

// One chapter being read: the verse table and what holds for every item.
struct ChapterRead {
    const WindowRec& r;
    dao::Recordset& verses;
    bool godName = false;
    bool psalmHeading = false;     // verse 1 shows as a psalm heading
    bool psalmLabelShown = false;  // its number was shown with a later part
};

// The verse text as the loaders show it; nothing when the verse table lacks it.
std::optional<QString> VerseText(ChapterRead& read, const QString& label, QString* original = nullptr) {
    read.verses.Seek("=", QString("%1:%2").arg(read.r.Chapter).arg(label));
    if (read.verses.NoMatch()) return std::nullopt;
    const QString stored = read.verses.Fields("content").Text();
    if (original) *original = stored;
    return read.godName ? ReplaceGodName(stored) : stored;
}

int LastVerseOf(const QString& label) {
    const qsizetype dash = label.indexOf('-');
    return LeadingNumber(dash < 0 ? label : label.mid(dash + 1));
}

// An item of "paragh" as the paragraph loader lays it out: a whole verse with
// its number, or a part "label:start-length" (length 0: to the end) with its
// number only when it starts the verse (a psalm heading the other way round).
ParaghSegment ItemSegment(ChapterRead& read, const QString& item) {
    ParaghSegment segment;
    const qsizetype colon = item.indexOf(':');
    segment.Label = colon < 0 ? item : item.left(colon);
    const int labelChars = CharCount(segment.Label);
    QString original;
    const std::optional<QString> text = VerseText(read, segment.Label, &original);
    const int textChars = text ? CharCount(*text) : 0;
    if (colon < 0) {
        segment.LabelChars = labelChars;
        segment.TextEnd = textChars;
        return segment;
    }
    const QString range = item.mid(colon + 1);
    const qsizetype dash = range.indexOf('-');
    const int start = dash < 0 ? 0 : LeadingNumber(range.left(dash));
    const int length = dash < 0 ? 0 : LeadingNumber(range.mid(dash + 1));
    const bool heading = read.psalmHeading && LastVerseOf(segment.Label) == 1;
    if (start == 0) {
        segment.LabelChars = heading ? 0 : labelChars;
    } else if (heading && !read.psalmLabelShown) {
        segment.LabelChars = labelChars;
        read.psalmLabelShown = true;
    }
    if (!text) return segment;
    auto moved = [&](int offset) {
        return std::min(read.godName ? MapGodNameOffset(original, offset) : offset, textChars);
    };
    segment.TextStart = moved(start);
    segment.TextEnd = length == 0 ? textChars : std::max(segment.TextStart, moved(start + length));
    return segment;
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
    ChapterRead read{r, *verses, ShowsGodName(r)};
    const VersionBasState& versions = VersionBas();
    if (r.Version >= 1 && r.Version <= versions.VersionCount)
        read.psalmHeading = IsPsalmHeadingChapter(versions.VersionTable[r.Version].Id, r.Volume, r.Chapter);
    for (; !records->Eof(); records->MoveNext()) {
        const QString title = records->Fields("title").Text();
        if (!title.isEmpty()) {
            if (map.RowCount() > 0) AppendRow(map, 0);
            for (const QString& line : SplitCrLfLines(title))
                AppendRow(map, CharCount(read.godName ? ReplaceGodName(line) : line));
        }
        const int row = map.RowCount() + 1;
        int offset = 0;
        for (const QString& item : records->Fields("paragh").Text().split(',')) {
            if (item.isEmpty()) continue;
            ParaghSegment segment = ItemSegment(read, item);
            segment.Row = row;
            segment.RowOffset = offset;
            offset += segment.Length();
            map.Segments.push_back(segment);
        }
        AppendRow(map, offset);
    }
    for (const ParaghSegment& segment : map.Segments) {
        if (map.VerseChars.count(segment.Label)) continue;
        const std::optional<QString> text = VerseText(read, segment.Label);
        if (text) map.VerseChars[segment.Label] = CharCount(segment.Label) + CharCount(*text);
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

// Characters [from, to) of a verse (verse-layout offsets) as pieces of the
// paragraph rows that show them.
void AddVersePieces(const ChapterParagraphs& map, const QString& label, int from, int to, platform::COLORREF color,
                    std::vector<ParaghPiece>& pieces) {
    const int labelChars = CharCount(label);
    auto add = [&](const ParaghSegment& s, int shownFrom, int shownTo, int rowOffset) {
        const int a = std::max(from, shownFrom), b = std::min(to, shownTo);
        if (b > a) pieces.push_back({s.Row, rowOffset + a - shownFrom, b - a, color});
    };
    for (const ParaghSegment& s : map.Segments) {
        if (s.Label != label) continue;
        if (s.LabelChars > 0) add(s, 0, s.LabelChars, s.RowOffset);
        add(s, labelChars + s.TextStart, labelChars + s.TextEnd, s.RowOffset + s.LabelChars);
    }
}

// Pieces of one row that touch or overlap, in the same colour, become one.
std::vector<ParaghPiece> JoinWithinRows(std::vector<ParaghPiece> pieces) {
    std::stable_sort(pieces.begin(), pieces.end(), [](const ParaghPiece& a, const ParaghPiece& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Offset < b.Offset;
    });
    std::vector<ParaghPiece> joined;
    for (const ParaghPiece& p : pieces) {
        if (!joined.empty()) {
            ParaghPiece& last = joined.back();
            if (last.Row == p.Row && last.Color == p.Color && p.Offset <= last.Offset + last.Length) {
                last.Length = std::max(last.Offset + last.Length, p.Offset + p.Length) - last.Offset;
                continue;
            }
        }
        joined.push_back(p);
    }
    return joined;
}

}  // namespace

std::vector<ParaghPiece> VerseRangeToParaghPieces(const ChapterParagraphs& map, const std::vector<QString>& labels,
                                                  const QString& range, platform::COLORREF color) {
    std::vector<ParaghPiece> pieces;
    const auto items = ReadRangeItems(range);
    if (!items) return pieces;
    auto labelOf = [&](int row) { return row >= 1 && size_t(row) < labels.size() ? labels[size_t(row)] : QString(); };
    auto charsOf = [&](const QString& label) {
        const auto it = map.VerseChars.find(label);
        return it == map.VerseChars.end() ? 0 : it->second;
    };
    // A range beyond the chapter's verses or their characters stays where it
    // is stored; it is never drawn in the paragraph layout.
    if (!RangeFits(*items, int(labels.size()) - 1, [&](int row) { return qint64(charsOf(labelOf(row))); }))
        return pieces;
    const TextPosItem first = items->First, last = items->Last;
    if (!items->TwoItems) {
        AddVersePieces(map, labelOf(first.Row), first.Offset, first.Offset + first.Length, color, pieces);
        return JoinWithinRows(std::move(pieces));
    }
    for (int row = first.Row; row <= last.Row; ++row) {
        const QString label = labelOf(row);
        const int from = row == first.Row ? first.Offset : 0;
        const int to = row == first.Row ? first.Offset + first.Length : row == last.Row ? last.Offset + last.Length
                                                                                          : charsOf(label);
        AddVersePieces(map, label, from, to, color, pieces);
    }
    return JoinWithinRows(std::move(pieces));
}

std::optional<VersePlace> ParaghCharToVerse(const ChapterParagraphs& map, int row, int offset) {
    for (const ParaghSegment& s : map.Segments) {
        if (s.Row != row || offset < s.RowOffset || offset >= s.RowOffset + s.Length()) continue;
        const int within = offset - s.RowOffset;
        if (within < s.LabelChars) return VersePlace{s.Label, within};
        return VersePlace{s.Label, CharCount(s.Label) + s.TextStart + within - s.LabelChars};
    }
    return std::nullopt;
}

namespace {

int VerseRowOf(const std::vector<QString>& labels, const QString& label) {
    for (size_t row = 1; row < labels.size(); ++row)
        if (labels[row] == label) return int(row);
    return 0;
}

}  // namespace

QString ParaghCharsToVerseRange(const ChapterParagraphs& map, const std::vector<QString>& labels, int row1,
                                int offset1, int row2, int offset2) {
    const auto start = ParaghCharToVerse(map, row1, offset1);
    const auto end = ParaghCharToVerse(map, row2, offset2);
    if (!start || !end) return {};
    const int startRow = VerseRowOf(labels, start->Label);
    const int endRow = VerseRowOf(labels, end->Label);
    if (startRow == 0 || endRow == 0 || endRow < startRow) return {};
    if (startRow == endRow) {
        if (end->Offset < start->Offset) return {};
        return TextPosText(startRow, start->Offset, end->Offset + 1 - start->Offset);
    }
    const auto chars = map.VerseChars.find(start->Label);
    const int startLength = (chars == map.VerseChars.end() ? 0 : chars->second) - start->Offset;
    return TextPosText(startRow, start->Offset, startLength) + "," + TextPosText(endRow, 0, end->Offset + 1);
}

QString VerseRangeToParaghRange(const ChapterParagraphs& map, const std::vector<QString>& labels,
                                const QString& range) {
    const std::vector<ParaghPiece> pieces = VerseRangeToParaghPieces(map, labels, range, 0);
    if (pieces.empty()) return {};
    const ParaghPiece& first = pieces.front();
    const ParaghPiece& last = pieces.back();
    const QString start = TextPosText(first.Row, first.Offset, first.Length);
    if (pieces.size() == 1) return start;
    if (first.Row == last.Row) return TextPosText(first.Row, first.Offset, last.Offset + last.Length - first.Offset);
    return start + "," + TextPosText(last.Row, last.Offset, last.Length);
}

QString ParaghRangeToVerseRange(const ChapterParagraphs& map, const std::vector<QString>& labels,
                                const QString& range) {
    const auto items = ReadRangeItems(range);
    auto rowChars = [&](int row) { return qint64(map.RowLength[size_t(row)]); };
    if (!items || !RangeFits(*items, map.RowCount(), rowChars)) return {};
    const TextPosItem& a = items->First;
    const TextPosItem& b = items->Last;
    // The characters of the range within a row: [from, to).
    auto spanIn = [&](int row) -> std::pair<int, int> {
        if (!items->TwoItems) return {a.Offset, a.Offset + a.Length};
        if (row == a.Row) return {a.Offset, a.Offset + a.Length};
        if (row == b.Row) return {b.Offset, b.Offset + b.Length};
        return {0, map.RowLength[size_t(row)]};
    };
    // The first and the last covered character that shows a verse (title
    // lines show none), in reading order.
    std::optional<std::pair<int, int>> first, last;
    for (const ParaghSegment& s : map.Segments) {
        if (s.Row < a.Row || s.Row > b.Row) continue;
        const auto [from, to] = spanIn(s.Row);
        const int lo = std::max(from, s.RowOffset), hi = std::min(to, s.RowOffset + s.Length());
        if (hi <= lo) continue;
        if (!first) first = std::make_pair(s.Row, lo);
        last = std::make_pair(s.Row, hi - 1);
    }
    if (!first) return {};
    return ParaghCharsToVerseRange(map, labels, first->first, first->second, last->first, last->second);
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
    const int rows = std::min<int>(r.ParaghLineCount, int(r.ParaghLineLen.size()) - 1);
    auto rowChars = [&](int row) { return qint64(r.ParaghLineLen[size_t(row)]); };
    for (int i = 1; i <= count; ++i) {
        const auto items = colorbas::ReadRangeItems(c.TitleMarks[i].MarkArea);
        // A piece beyond the chapter's paragraph rows is kept as it is stored
        // (the store writes TitleMarks back) and draws nothing.
        if (!items || !colorbas::RangeFits(*items, rows, rowChars)) continue;
        const platform::COLORREF color = c.TitleMarks[i].Color;
        if (!items->TwoItems) {
            pieces.push_back({items->First.Row, items->First.Offset, items->First.Length, color});
            continue;
        }
        pieces.push_back({items->First.Row, items->First.Offset, items->First.Length, color});
        for (int row = items->First.Row + 1; row < items->Last.Row; ++row)
            pieces.push_back({row, 0, r.ParaghLineLen[size_t(row)], color});
        pieces.push_back({items->Last.Row, items->Last.Offset, items->Last.Length, color});
    }
}

bool EndsAtRowEnd(const WindowRec& r, const ParaghMarkRec& m) {
    const int rows = r.ParaghLineCount;
    if (m.LastRow > 0 && m.LastRow <= rows) return m.LastOffset + m.LastLength == r.ParaghLineLen[size_t(m.LastRow)];
    return m.FirstRow >= 1 && m.FirstRow <= rows && m.FirstOffset + m.FirstLength == r.ParaghLineLen[size_t(m.FirstRow)];
}

// Pieces that continue each other become one mark: a piece of the same colour
// touching the mark's end in its last row, or starting a later row when the
// mark reaches the end of its last row (the rows between are covered whole).
std::vector<ParaghMarkRec> JoinPieces(const WindowRec& r, std::vector<ParaghPiece> pieces) {
    std::stable_sort(pieces.begin(), pieces.end(), [](const ParaghPiece& a, const ParaghPiece& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Offset < b.Offset;
    });
    std::vector<ParaghMarkRec> marks;
    for (const ParaghPiece& p : pieces) {
        if (p.Length <= 0) continue;
        if (!marks.empty() && p.Color == marks.back().Color) {
            ParaghMarkRec& m = marks.back();
            const bool twoRows = m.LastRow > 0;
            int& endOffset = twoRows ? m.LastOffset : m.FirstOffset;
            int& endLength = twoRows ? m.LastLength : m.FirstLength;
            if (p.Row == (twoRows ? m.LastRow : m.FirstRow) && p.Offset <= endOffset + endLength) {
                endLength = std::max(endOffset + endLength, p.Offset + p.Length) - endOffset;
                continue;
            }
            if (p.Offset == 0 && EndsAtRowEnd(r, m)) {
                m.LastRow = p.Row;
                m.LastOffset = 0;
                m.LastLength = p.Length;
                continue;
            }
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
