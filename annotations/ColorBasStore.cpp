// Storing a chapter's colour marks: every row of the chapter, version and kind
// is replaced in one transaction, and for a Bible chapter with paragraph data
// the rows of the layout not shown are rebuilt from the shown one.
#include "annotations/ColorBas.h"

#include "annotations/ColorBasParts.h"
#include "panes/TextSelection.h"
#include "startup/Public.h"

#include <algorithm>


namespace {

// The chapter's rows as found before the store.
struct StoredRows {
    std::vector<qint64> ids;
    std::vector<MarkColorRec> verseLayout;  // status 1
};

StoredRows ReadChapterRows(dao::Database& db, const WindowRec& r) {
    StoredRows stored;
    ColorBasState& c = ColorBas();
    c.TitleMarkCount = 0;
    c.TitleMarks.assign(1, MarkColorRec());
    auto query = db.CreateQueryDef("", colorbas::ChapterMarkQuery(r));
    auto rows = query->OpenRecordset(dao::dbOpenSnapshot);
    for (; !rows->Eof(); rows->MoveNext()) {
        qint64 id = 0, status = 0;
        MarkColorRec mark;
        try {
            id = rows->Fields("id").Long();
            status = rows->Fields("status").Long();
            mark.Color = platform::COLORREF(rows->Fields("color").Long());
        } catch (const dao::DaoError&) {
            // A damaged row is not the user's to lose: it stays as it is, and
            // the chapter's other rows are stored all the same.
            colorbas::TellDamagedMarkRow();
            continue;
        }
        stored.ids.push_back(id);
        if (status != kTitlePieceStatus && status != kVerseLayoutStatus) continue;
        mark.MarkArea = rows->Fields("markarea").Text();
        if (status == kVerseLayoutStatus) {
            stored.verseLayout.push_back(mark);
            continue;
        }
        c.TitleMarks.push_back(mark);
        ++c.TitleMarkCount;
    }
    rows->Close();
    query->Close();
    return stored;
}

void DeleteRows(dao::Recordset& table, const std::vector<qint64>& ids) {
    for (qint64 id : ids) {
        table.Seek("=", id);
        if (!table.NoMatch()) table.Delete();
    }
}

bool IsTitleRow(const WindowRec& r, int row) {
    return row >= 1 && row <= r.RowCount && size_t(row) < r.Rows.size() && r.Rows[size_t(row)].RowId.startsWith('T');
}

// A row that names no characters (the empty row before a later title block)
// gives no verse-side item.
bool HasText(const WindowRec& r, int row) {
    return row >= 1 && row <= r.RowCount && size_t(row) < r.Rows.size() && !r.Rows[size_t(row)].Text.isEmpty();
}

int RowChars(const WindowRec& r, int row) { return CharCount(r.Rows[size_t(row)].Text); }

// ---- A paragraph-layout mark cut into title runs and its verse part ----------

struct TitleRun {
    QString first;
    QString last;
    bool Empty() const { return first.isEmpty(); }
    void Add(const QString& piece) { (first.isEmpty() ? first : last) = piece; }
};

struct VersePart {
    QString first;
    QString last;
    void Add(const QString& item) { (first.isEmpty() ? first : last) = item; }
};

struct MarkCut {
    std::vector<QString> titleRuns;
    VersePart verse;
};

void CloseRun(TitleRun& run, MarkCut& cut) {
    if (run.Empty()) return;
    cut.titleRuns.push_back(run.last.isEmpty() ? run.first : run.first + "," + run.last);
    run = TitleRun();
}

MarkCut CutMark(const WindowRec& r, const QString& range) {
    MarkCut cut;
    const auto items = colorbas::ReadRangeItems(range);
    // A mark beyond the pane's rows or their characters is stored as it is
    // and carried nowhere.
    if (!items || !colorbas::RangeFits(*items, r.RowCount, [&](int row) { return RowCharCount(r, row); })) return cut;
    const QString firstText = range.left(range.indexOf(','));
    const QString lastText = range.mid(range.lastIndexOf(',') + 1);
    if (!items->TwoItems) {
        if (IsTitleRow(r, items->First.Row)) cut.titleRuns.push_back(firstText);
        else if (HasText(r, items->First.Row)) cut.verse.Add(firstText);
        return cut;
    }
    TitleRun run;
    const int r1 = items->First.Row, r2 = items->Last.Row;
    for (int row = r1; row <= r2; ++row) {
        const QString piece = row == r1   ? firstText
                              : row == r2 ? lastText
                                          : colorbas::TextPosText(row, 0, HasText(r, row) ? RowChars(r, row) : 0);
        if (IsTitleRow(r, row)) {
            run.Add(piece);
            continue;
        }
        CloseRun(run, cut);
        if (HasText(r, row)) cut.verse.Add(piece);
    }
    CloseRun(run, cut);
    return cut;
}

// ---- The verse part placed in the verse layout --------------------------------

// The verse-layout range of a mark's verse part, from its first and its last
// character.
QString VersePartToVerseRange(const colorbas::ChapterParagraphs& map, const std::vector<QString>& labels,
                              const VersePart& part) {
    const auto first = colorbas::ReadTextPosItem(part.first);
    const auto last = part.last.isEmpty() ? first : colorbas::ReadTextPosItem(part.last);
    if (!first || !last || first->Length <= 0 || last->Length <= 0) return {};
    return colorbas::ParaghCharsToVerseRange(map, labels, first->Row, first->Offset, last->Row,
                                             last->Offset + last->Length - 1);
}

// ---- The three ways of storing ------------------------------------------------

void StoreFromVerseLayout(int position, dao::Recordset& table) {
    const WindowRec& r = PaneAt(position);
    const ColorBasState& c = ColorBas();
    for (int i = 1; i <= c.TitleMarkCount && size_t(i) < c.TitleMarks.size(); ++i)
        colorbas::AppendMarkRow(table, r, c.TitleMarks[i].MarkArea, c.TitleMarks[i].Color, kTitlePieceStatus);
    table.Close();
    ConvertMarkToParagh(position);
}

void StoreFromParaghLayout(int position, dao::Recordset& table, const StoredRows& stored) {
    const WindowRec& r = PaneAt(position);
    const std::vector<QString> labels = colorbas::ChapterVerseLabels(r);
    const colorbas::ChapterParagraphs map = colorbas::ReadChapterParagraphMap(r);
    const int count = std::min<int>(r.ColorMarkCount, int(r.ColorMarks.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const MarkColorRec& mark = r.ColorMarks[i];
        const MarkCut cut = CutMark(r, mark.MarkArea);
        for (const QString& run : cut.titleRuns) colorbas::AppendMarkRow(table, r, run, mark.Color, kTitlePieceStatus);
        if (cut.verse.first.isEmpty()) continue;
        const QString verseRange = VersePartToVerseRange(map, labels, cut.verse);
        if (!verseRange.isEmpty()) {
            colorbas::AppendMarkRow(table, r, verseRange, mark.Color, kVerseLayoutStatus);
            continue;
        }
        // No place in the verse layout: kept in paragraph coordinates with the
        // title pieces, so that a store from the verse layout brings it back.
        const QString kept = cut.verse.last.isEmpty() ? cut.verse.first : cut.verse.first + "," + cut.verse.last;
        colorbas::AppendMarkRow(table, r, kept, mark.Color, kTitlePieceStatus);
    }
    // Verse-layout marks that no paragraph shows cannot have been changed here.
    for (const MarkColorRec& mark : stored.verseLayout) {
        if (colorbas::VerseRangeToParaghPieces(map, labels, mark.MarkArea, mark.Color).empty())
            colorbas::AppendMarkRow(table, r, mark.MarkArea, mark.Color, kVerseLayoutStatus);
    }
    table.Close();
}

void StoreChapterMarks(int position, dao::Database& db) {
    const WindowRec& r = PaneAt(position);
    const StoredRows stored = ReadChapterRows(db, r);
    auto table = db.OpenRecordset("MarkColor", dao::dbOpenTable);
    table->SetIndex("Id");
    DeleteRows(*table, stored.ids);
    const int status = MarkLayoutStatus(r);
    const int count = std::min<int>(r.ColorMarkCount, int(r.ColorMarks.size()) - 1);
    for (int i = 1; i <= count; ++i)
        colorbas::AppendMarkRow(*table, r, r.ColorMarks[i].MarkArea, r.ColorMarks[i].Color, status);
    const bool bibleWithParagraphs = r.Nature == "BIBLE" && r.HasParagh == -1;
    if (bibleWithParagraphs && r.ParaghFlag == 0) StoreFromVerseLayout(position, *table);
    else if (bibleWithParagraphs) StoreFromParaghLayout(position, *table, stored);
    else table->Close();
}

}  // namespace

bool SaveWindowMarkColor(int position) {
    const WindowRec& r = PaneAt(position);
    if (r.Nature == "SEARCH" || r.Nature == "OUTLINE") return true;  // such panes hold no marks
    dao::Database* db = colorbas::MarkDb();
    if (!db) return false;
    bool stored = false;
    try {
        db->BeginTrans();
        StoreChapterMarks(position, *db);
        db->CommitTrans();
        stored = true;
    } catch (const dao::DaoError&) {
        // The chapter keeps the rows it had.
        try {
            if (db->InTrans()) db->Rollback();
        } catch (const dao::DaoError&) {
        }
    }
    ColorBas().TitleMarks.assign(1, MarkColorRec());
    return stored;
}
