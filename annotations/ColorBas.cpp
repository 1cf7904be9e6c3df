/*
 * Reads the stored colour marks of a text pane, places them on its display lines and fills them as
 * coloured bands on the memory surface. A mark's range is text of the form row:offset-length, with
 * a comma and a last item when it spans several. ReadWindowMarkColor loads the rows of one
 * chapter, version and layout into the pane's ColorMarks and hands over to LocateWindowMarkColor,
 * which turns ranges into lines and x positions. MarkSpan then gives a placed mark the shape that
 * DrawMarkColorRect takes. Marks, colours and table entries count from 1, with entry 0 as a
 * filler.
 */
#include "annotations/ColorBas.h"

#include "annotations/ColorBasParts.h"
#include "panes/TextSelection.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include "mainwindow/MainFrm.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"
#include "startup/StoreFailure.h"

#include <algorithm>
#include <cmath>

using platform::RGB;

ColorBasState& ColorBas() {
    static ColorBasState state;
    return state;
}

CurMarkState& CurMark() {
    static CurMarkState state;
    return state;
}

void ResetColorBasForTests() {
    // Assigning fresh values keeps the objects themselves, so references already taken from
    // ColorBas() and CurMark() stay valid.
    ColorBas() = ColorBasState();
    CurMark() = CurMarkState();
}

void InitMarkColor() {
    ColorBasState& s = ColorBas();
    s.MarkColors = {0,
                    RGB(255, 255, 255), RGB(198, 240, 252), RGB(251, 215, 215), RGB(248, 251, 172),
                    RGB(203, 253, 228), RGB(252, 215, 241), RGB(251, 224, 199), RGB(228, 254, 198),
                    RGB(220, 219, 228), RGB(238, 237, 237), RGB(245, 221, 215), RGB(242, 231, 190),
                    RGB(239, 220, 253), RGB(220, 223, 252)};
    // Must equal the number of colours listed after the filler, as the check of the stored setting
    // and the loop below both rely on it.
    s.MarkColorCount = 14;
    const int stored = ReadIntSetting("CurMarkColor", 2);
    // A stored 2 to 14 is kept; 0, 1 or 15 falls back to 2, so colour 1 (white) is never taken
    // from the setting.
    s.CurMarkColor = stored <= 1 || stored > s.MarkColorCount ? 2 : stored;
    for (int c = 1; c <= s.MarkColorCount; ++c) s.MarkNavPos[c] = 1;
}

// Tells which layout a mark's row numbers belong to. A BIBLE pane counts as paragraph layout only
// when it has paragraphs (-1 is true) and they are switched on; other panes always do. Reading
// filters on this value, so marks stored under one layout don't appear in the other.
int MarkLayoutStatus(const WindowRec& r) {
    if (r.Nature == "BIBLE") return r.HasParagh == -1 && r.ParaghFlag != 0 ? kParaghLayoutStatus : kVerseLayoutStatus;
    return kParaghLayoutStatus;
}

// The query and AppendMarkRow both take the chapter from here, so an INTRO mark is stored and
// found under chapter 0.
int MarkChapterKey(const WindowRec& r) { return r.Nature == "INTRO" ? 0 : r.Chapter; }

namespace colorbas {

// Strict reading of one item: "12:5-8" gives row 12, offset 5, length 8. Rows start at 1 and
// offsets at 0; a missing separator, a part that is no number or a negative value such as "3:4--2"
// gives nullopt.
std::optional<TextPosItem> ReadTextPosItem(const QString& text) {
    const qsizetype colon = text.indexOf(':');
    const qsizetype dash = text.indexOf('-', colon + 1);
    if (colon < 0 || dash < 0) return std::nullopt;
    bool rowOk = false, offsetOk = false, lengthOk = false;
    TextPosItem item;
    item.Row = text.left(colon).toInt(&rowOk);
    item.Offset = text.mid(colon + 1, dash - colon - 1).toInt(&offsetOk);
    item.Length = text.mid(dash + 1).toInt(&lengthOk);
    if (!rowOk || !offsetOk || !lengthOk || item.Row < 1 || item.Offset < 0 || item.Length < 0) return std::nullopt;
    return item;
}

std::optional<RangeItems> ReadRangeItems(const QString& range) {
    const qsizetype comma = range.indexOf(',');
    const auto first = ReadTextPosItem(comma < 0 ? range : range.left(comma));
    if (!first) return std::nullopt;
    if (comma < 0) return RangeItems{*first, *first, false};
    // Items between the first and the last are skipped unread: "2:5-10,3:0-20,4:0-7" gives 2:5-10
    // and 4:0-7.
    const auto last = ReadTextPosItem(range.mid(range.lastIndexOf(',') + 1));
    if (!last) return std::nullopt;
    return RangeItems{*first, *last, true};
}

// The row checks come first, so rowChars is asked only about rows from 1 to rowCount. Rows between
// the two items are not measured.
bool RangeFits(const RangeItems& items, int rowCount, const std::function<qint64(int row)>& rowChars) {
    const TextPosItem& first = items.First;
    const TextPosItem& last = items.Last;
    if (first.Row < 1 || last.Row > rowCount || last.Row < first.Row) return false;
    // Widened before adding, because two large int values could overflow. Offset 10 with length 5
    // needs a row of at least 15 characters.
    if (qint64(first.Offset) + first.Length > rowChars(first.Row)) return false;
    return !items.TwoItems || qint64(last.Offset) + last.Length <= rowChars(last.Row);
}

bool CoversCharacters(const QString& range) {
    const auto items = ReadRangeItems(range);
    if (!items) return false;
    if (items->First.Length > 0) return true;
    // With two empty ends, a whole row between them still counts: "2:5-0,4:0-0" covers row 3,
    // while "2:5-0,3:0-0" covers nothing.
    return items->TwoItems && (items->Last.Length > 0 || items->Last.Row > items->First.Row + 1);
}

// The inverse of ReadTextPosItem: 3, 10, 5 becomes "3:10-5".
QString TextPosText(int row, int offset, int length) {
    return QString::number(row) + ":" + QString::number(offset) + "-" + QString::number(length);
}

QString PaneVersionId(const WindowRec& r) {
    const VersionBasState& v = VersionBas();
    if (r.Version < 1 || r.Version > v.VersionCount || size_t(r.Version) >= v.VersionTable.size()) return {};
    return v.VersionTable[r.Version].Id;
}

// Selects by the same four keys that AppendMarkRow writes, so the two must change together. The
// text ends in a condition, which lets a caller append further conditions and an order.
QString ChapterMarkQuery(const WindowRec& r) {
    return QString("select * from MarkColor where nature=\"%1\" and volume=%2 and chapter=%3 and version=\"%4\"")
        .arg(r.Nature)
        .arg(r.Volume)
        .arg(MarkChapterKey(r))
        .arg(PaneVersionId(r));
}

// The pointer is borrowed from MainBas and must not be deleted; nullptr means there is no open
// database.
dao::Database* MarkDb() {
    dao::Database* db = MainBas().MainDb.get();
    return db && db->IsOpen() ? db : nullptr;
}

// Gives 0 for a line out of range or without words, which makes a band starting at 0 empty, so
// nothing is drawn for it.
qint32 LineRightEnd(const WindowRec& r, qint32 line) {
    if (line < 1 || line > r.LineCount || size_t(line) >= r.Lines.size()) return 0;
    const LineEntry& l = r.Lines[line];
    if (l.LastWord < l.FirstWord || l.LastWord < 1 || l.LastWord > r.WordCount) return 0;
    const WordEntry& w = r.Words[l.LastWord];
    return w.X + w.Width;
}

// The new row is stored only by the closing Update. DAO errors are not caught here and reach the
// caller.
void AppendMarkRow(dao::Recordset& table, const WindowRec& r, const QString& range, platform::COLORREF color,
                   int status) {
    table.AddNew();
    table.Fields("Nature") = r.Nature;
    table.Fields("Volume") = r.Volume;
    table.Fields("Chapter") = MarkChapterKey(r);
    table.Fields("Version") = PaneVersionId(r);
    table.Fields("MarkArea") = range;
    table.Fields("Color") = qint64(color);
    table.Fields("status") = status;
    table.Update();
}

}  // namespace colorbas

namespace {

// Row, then offset of a range's first item, as numbers ("10:" after "9:").
struct RangeStart {
    qint64 row = 0;
    qint64 offset = 0;
};

// A stored number rounded to a whole one; beyond +-2^53 (or not a number at
// all) it saturates, as no row or offset comes near that.
qint64 RoundedNumber(const QString& text) {
    constexpr double kLimit = 9007199254740992.0;  // 2^53
    const double value = text.trimmed().toDouble();
    if (std::isnan(value)) return 0;
    return qRound64(std::clamp(value, -kLimit, kLimit));
}

// Unlike ReadTextPosItem this never fails, so damaged ranges can still be sorted. "10:4-6,12:0-3"
// gives row 10, offset 4; without a colon the whole text is the row and the offset stays 0.
RangeStart StartOfRange(const QString& range) {
    const qsizetype colon = range.indexOf(':');
    RangeStart start;
    start.row = RoundedNumber(range.left(colon < 0 ? range.size() : colon));
    if (colon < 0) return start;
    const qsizetype dash = range.indexOf('-', colon + 1);
    start.offset = RoundedNumber(range.mid(colon + 1, dash < 0 ? -1 : dash - colon - 1));
    return start;
}

}  // namespace

// Also true for equal starts, so it is not a strict order and can't be given to a standard sort as
// it is.
bool CompareMarkArea(const QString& a, const QString& b) {
    const RangeStart x = StartOfRange(a);
    const RangeStart y = StartOfRange(b);
    if (x.row != y.row) return x.row < y.row;
    return x.offset <= y.offset;
}

void colorbas::TellDamagedMarkRow() {
    ColorBasState& c = ColorBas();
    if (c.DamagedRowTold) return;
    // Set before reporting, so a call made during the report returns at once; later damaged rows
    // stay silent until the state is reset.
    c.DamagedRowTold = true;
    ReportStoreFailure(StoreFault::MarkRowDamaged);
}

void ReadWindowMarkColor(int position) {
    LogStep(QString("ReadWindowMarkColor %1").arg(position));
    WindowRec& r = PaneAt(position);
    r.ColorMarkCount = 0;
    // Leaves just the filler entry. This happens before the early returns, so a pane without marks
    // or database keeps no old ones, and the sorts can start at the second position.
    r.ColorMarks.resize(1);
    if (r.Nature == "SEARCH" || r.Nature == "OUTLINE") return;
    dao::Database* db = colorbas::MarkDb();
    if (!db) return;
    try {
        auto query = db->CreateQueryDef("", colorbas::ChapterMarkQuery(r) + " and status = " +
                                                QString::number(MarkLayoutStatus(r)) + " order by markarea");
        auto rows = query->OpenRecordset(dao::dbOpenSnapshot);
        for (; !rows->Eof(); rows->MoveNext()) {
            MarkColorRec mark;
            mark.MarkArea = rows->Fields("MarkArea").Text();
            try {
                // A colour that can't be read costs only its own row; the inner catch lets the
                // loop go on with the next one.
                mark.Color = platform::COLORREF(rows->Fields("color").Long());
            } catch (const dao::DaoError&) {
                colorbas::TellDamagedMarkRow();  // stays stored as it is, not shown
                continue;
            }
            r.ColorMarks.push_back(mark);
            ++r.ColorMarkCount;
        }
        rows->Close();
        query->Close();
    } catch (const dao::DaoError&) {
        return;  // the marks read so far stay, unplaced
    }
    // The query orders the ranges as text ("10:" before "9:"); marks that
    // cannot be placed keep the order of their ranges as numbers.
    std::stable_sort(r.ColorMarks.begin() + 1, r.ColorMarks.begin() + 1 + r.ColorMarkCount,
                     [](const MarkColorRec& a, const MarkColorRec& b) {
                         // Asking both ways makes the order strict: equal starts answer true
                         // twice, which gives false here, and the stable sort leaves them as the
                         // query returned them.
                         return CompareMarkArea(a.MarkArea, b.MarkArea) && !CompareMarkArea(b.MarkArea, a.MarkArea);
                     });
    LocateWindowMarkColor(position);
}

// Works from MarkArea alone and overwrites the earlier placement, so it can be repeated without
// reading the database again. ColorMarks must hold its filler entry.
void LocateWindowMarkColor(int position) {
    LogStep(QString("LocateWindowMarkColor %1").arg(position));
    WindowRec& r = PaneAt(position);
    const int count = std::min<int>(r.ColorMarkCount, int(r.ColorMarks.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        MarkColorRec& mark = r.ColorMarks[i];
        const TextSelection placed = RangeToSelection(position, mark.MarkArea);
        mark.StartLine = placed.AnchorLine;
        mark.EndLine = placed.CurLine;
        mark.FirstFromX = placed.FirstFromX;
        mark.FirstToX = placed.FirstToX;
        mark.LastFromX = placed.LastFromX;
        mark.LastToX = placed.LastToX;
    }
    std::stable_sort(r.ColorMarks.begin() + 1, r.ColorMarks.begin() + 1 + count,
                     [](const MarkColorRec& a, const MarkColorRec& b) {
                         // Marks on the same line go from left to right; those equal in both keep
                         // their previous order.
                         return a.StartLine != b.StartLine ? a.StartLine < b.StartLine : a.FirstFromX < b.FirstFromX;
                     });
}

namespace {

// One band from x1 to x2 on a display line; nothing when x2 <= x1.
void FillLineBand(const WindowRec& r, int xOrigin, int yOrigin, qint32 line, qint32 x1, qint32 x2,
                  platform::HBRUSH brush) {
    if (x2 <= x1 || line < r.FirstDrawnLine || line > r.LastDrawnLine) return;
    // Half the spacing is added above and below, so bands of neighbouring lines meet. With origin
    // 10, height 20 and spacing 6, the third drawn line has y 62 and fills 59 to 85, where the
    // fourth begins.
    const double y = yOrigin + double(line - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing);
    const int top = int(std::nearbyint(y - r.LineSpacing / 2.0));
    const int bottom = int(std::nearbyint(y + r.LineHeight + r.LineSpacing / 2.0));
    platform::FillRect(MemSurface().MemDC, platform::RECT{xOrigin + x1, top, xOrigin + x2, bottom}, brush);
}

}  // namespace

void DrawMarkColorRect(int xOrigin, int yOrigin, int position, const TextSelection& span,
                       platform::COLORREF color) {
    const WindowRec& r = PaneAt(position);
    const qint32 upper = std::min(span.AnchorLine, span.CurLine);
    const qint32 lower = std::max(span.AnchorLine, span.CurLine);
    const platform::HBRUSH brush = platform::CreateSolidBrush(color);
    if (upper == lower) {
        FillLineBand(r, xOrigin, yOrigin, upper, span.FirstFromX, span.FirstToX, brush);
    } else {
        FillLineBand(r, xOrigin, yOrigin, upper, span.FirstFromX, span.FirstToX, brush);
        // Only the drawn lines between need a band; the rest are off the page.
        const qint32 from = std::max(upper + 1, r.FirstDrawnLine);
        const qint32 to = std::min(lower - 1, r.LastDrawnLine);
        for (qint32 line = from; line <= to; ++line) {
            FillLineBand(r, xOrigin, yOrigin, line, 0, colorbas::LineRightEnd(r, line), brush);
        }
        FillLineBand(r, xOrigin, yOrigin, lower, span.LastFromX, span.LastToX, brush);
    }
    // The brush is shared by all the bands above, so it is released only after the last fill.
    platform::DeleteObject(brush);
}

// Meaningful only after LocateWindowMarkColor has placed the mark. The colour is copied too,
// though DrawMarkColorRect paints with its own colour argument.
TextSelection MarkSpan(const MarkColorRec& mark) {
    TextSelection span;
    span.FirstFromX = mark.FirstFromX;
    span.FirstToX = mark.FirstToX;
    span.LastFromX = mark.LastFromX;
    span.LastToX = mark.LastToX;
    span.AnchorLine = mark.StartLine;
    span.CurLine = mark.EndLine;
    span.Color = mark.Color;
    return span;
}
