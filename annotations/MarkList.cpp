// The list of the current colour's marks behind the mark palette, and the
// visit of one of them with its pointer.
#include "annotations/MarkList.h"

#include "annotations/ColorBas.h"
#include "annotations/ColorBasParts.h"
#include "annotations/PaneVisit.h"
#include "panes/TextSelection.h"
#include "panes/WindowDraw.h"
#include "platform/Dao.h"
#include "startup/VersionBas.h"

#include <utility>

MarkListState& MarkListBas() {
    static MarkListState state;
    return state;
}

void ResetMarkListForTests() { MarkListBas() = MarkListState(); }

namespace {

// One row of the colour as stored.
struct StoredRow {
    QString version, nature, area;
    int volume = 0, chapter = 0, status = 0;
};

// The colour's rows in the order the query gives; a failing query or field
// ends the reading, the rows read until then stay.
std::vector<StoredRow> ReadColourRows(platform::COLORREF colour) {
    std::vector<StoredRow> rows;
    dao::Database* db = colorbas::MarkDb();
    if (!db) return rows;
    try {
        auto query = db->CreateQueryDef("", "select * from MarkColor where color= " + QString::number(qint64(colour)) +
                                                " order by version,nature,volume,chapter,markarea");
        auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
        for (; !rs->Eof(); rs->MoveNext()) {
            StoredRow row;
            row.status = int(rs->Fields("status").Long());
            row.version = rs->Fields("version").Text();
            row.nature = rs->Fields("nature").Text();
            row.volume = int(rs->Fields("volume").Long());
            row.chapter = int(rs->Fields("chapter").Long());
            row.area = rs->Fields("markarea").Text();
            rows.push_back(std::move(row));
        }
        rs->Close();
        query->Close();
    } catch (const dao::DaoError&) {
    }
    return rows;
}

// The layout whose rows are listed: the paragraph layout's as soon as one row
// of the colour is a title piece, which only a mark made by paragraph leaves.
int WantedStatus(const StoredRow& row, int versionIndex, int paraghStatus) {
    if (row.nature != "BIBLE") return kParaghLayoutStatus;
    return VersionBas().VersionTable[size_t(versionIndex)].HasParagh == -1 ? paraghStatus : kVerseLayoutStatus;
}

void SortList() {
    MarkListState& s = MarkListBas();
    // An exchange sort: marks starting at one place keep the order it gives them.
    for (int j = 1; j <= s.PaletteMarkCount - 1; ++j)
        for (int i = j + 1; i <= s.PaletteMarkCount; ++i)
            if (MarkListedBefore(s.PaletteMarks[size_t(i)], s.PaletteMarks[size_t(j)]))
                std::swap(s.PaletteMarks[size_t(i)], s.PaletteMarks[size_t(j)]);
}

bool IsBibleWithParagraphs(const WindowRec& r) { return r.Nature == "BIBLE" && r.HasParagh == -1; }

// The pointer goes to the mark's first line in pane k, which then comes into
// view; a mark with no place in the pane's rows gets neither.
void PointAtMark(int k) {
    CurMarkState& pointer = CurMark();
    pointer.PointerWin = k;
    pointer.PointerLine = 0;
    const QString area = MarkAreaInPane(k, MarkListBas().Visited);
    if (area.isEmpty()) return;
    const TextSelection placed = RangeToSelection(k, area);
    if (placed.AnchorLine < 1 || placed.AnchorLine > PaneAt(k).LineCount) return;
    pointer.PointerLine = placed.AnchorLine;
    MarkListBas().VisitedLine = placed.AnchorLine;
    BringLineIntoView(k, pointer.PointerLine);
}

}  // namespace

bool MarkListedBefore(const MarkListRec& a, const MarkListRec& b) {
    if (a.VersionIndex != b.VersionIndex) return a.VersionIndex < b.VersionIndex;
    if (a.Nature != b.Nature) return a.Nature < b.Nature;
    if (a.Volume != b.Volume) return a.Volume < b.Volume;
    if (a.Chapter != b.Chapter) return a.Chapter < b.Chapter;
    return CompareMarkArea(a.MarkArea, b.MarkArea);
}

void ReadColorMark() {
    MarkListState& s = MarkListBas();
    ColorBasState& c = ColorBas();
    s.PaletteMarks.assign(1, MarkListRec());
    s.PaletteMarkCount = 0;
    if (c.CurMarkColor == 1 || c.CurMarkColor < 1 || c.CurMarkColor > c.MarkColorCount) return;
    const std::vector<StoredRow> rows = ReadColourRows(c.MarkColors[size_t(c.CurMarkColor)]);
    int paraghStatus = kVerseLayoutStatus;
    for (const StoredRow& row : rows)
        if (row.status == kTitlePieceStatus) {
            paraghStatus = kParaghLayoutStatus;
            break;
        }
    for (const StoredRow& row : rows) {
        if (row.status != kVerseLayoutStatus && row.status != kParaghLayoutStatus) continue;
        // A version no longer installed cannot be shown: its marks stay stored, unlisted.
        const int version = FindVersionIndex(row.version);
        if (version < 1 || size_t(version) >= VersionBas().VersionTable.size()) continue;
        if (row.status != WantedStatus(row, version, paraghStatus)) continue;
        MarkListRec mark;
        mark.VersionId = row.version;
        mark.VersionIndex = version;
        mark.Nature = row.nature;
        mark.Volume = row.volume;
        mark.Chapter = row.chapter;
        mark.MarkArea = row.area;
        mark.Status = row.status;
        mark.ParaghFlag = row.status == kVerseLayoutStatus ? 0 : -1;
        s.PaletteMarks.push_back(std::move(mark));
        ++s.PaletteMarkCount;
    }
    int& position = c.MarkNavPos[size_t(c.CurMarkColor)];
    if (position > s.PaletteMarkCount) position = s.PaletteMarkCount;
    if (position < 1) position = 1;
    SortList();
}

void EraseColorMarkList() {
    MarkListState& s = MarkListBas();
    s.PaletteMarks.assign(1, MarkListRec());
    s.PaletteMarkCount = 0;
}

void GotoThatMarkColor() {
    MarkListState& s = MarkListBas();
    const ColorBasState& c = ColorBas();
    if (c.CurMarkColor < 1 || c.CurMarkColor > c.MarkColorCount) return;
    const int n = c.MarkNavPos[size_t(c.CurMarkColor)];
    if (n < 1 || n > s.PaletteMarkCount) return;
    ClearFingerMark(false);
    s.Visited = s.PaletteMarks[size_t(n)];
    s.VisitedLine = 0;
    const MarkListRec& mark = s.Visited;
    VisitPlace place;
    place.VersionId = mark.VersionId;
    place.VersionIndex = mark.VersionIndex;
    place.Nature = mark.Nature;
    place.Volume = mark.Volume;
    // An introduction's marks are keyed by book alone (chapter 0).
    place.WholeBook = mark.Nature == "INTRO";
    place.Chapter = place.WholeBook ? 1 : mark.Chapter;
    place.ParaghFlag = mark.ParaghFlag;
    ShowPlaceInPane(place, PointAtMark);
}

void ClearFingerMark(bool refresh) {
    CurMarkState& pointer = CurMark();
    if (pointer.PointerWin < 1 || pointer.PointerWin > WindowBas().WinCount || pointer.PointerShown != -1) return;
    DrawWindowText(pointer.PointerWin, refresh);
    pointer.PointerShown = 0;
}

QString MarkAreaInPane(int position, const MarkListRec& mark) {
    const WindowRec& r = PaneAt(position);
    if (!IsBibleWithParagraphs(r) || mark.Nature != "BIBLE" || MarkLayoutStatus(r) == mark.Status) return mark.MarkArea;
    try {
        const colorbas::ChapterParagraphs map = colorbas::ReadChapterParagraphMap(r);
        const std::vector<QString> labels = colorbas::ChapterVerseLabels(r);
        return mark.Status == kVerseLayoutStatus ? colorbas::VerseRangeToParaghRange(map, labels, mark.MarkArea)
                                                 : colorbas::ParaghRangeToVerseRange(map, labels, mark.MarkArea);
    } catch (const dao::DaoError&) {
        return {};
    }
}
