// The search history: table "find" of the main database, read once per run
// and written after every search that found something.
#include "search/FindBas.h"

#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <QDateTime>

namespace {

QString RangeEndText(int book, int chapter) {
    if (book < 1 || chapter < 1) return QString();
    return QString::number(book) + ':' + QString::number(chapter);
}

QString ChosenVersionId() {
    const VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) {
        if (v.VersionTable[i].FindChecked == -1) return v.VersionTable[i].Id;
    }
    return QString();
}

// The entry of the same query text (case and blanks count), 0 when none.
int FindHistoryEntryOf(const QString& query) {
    const FindBasState& s = FindBas();
    for (int i = 1; i <= s.FindHistoryCount; ++i) {
        if (s.FindHistory[i - 1].Condition == query) return i;
    }
    return 0;
}

FindRec ReadHistoryRow(dao::Recordset& rs) {
    FindRec rec;
    rec.Id = static_cast<qint32>(rs.Fields("id").Long());
    rec.Condition = rs.Fields("condition").Text();
    rec.Version = rs.Fields("version").Text();
    rec.SelFind = rs.Fields("selfind").Text();
    rec.From = rs.Fields("from").Text();
    rec.To = rs.Fields("to").Text();
    return rec;
}

void ReportHistorySuccess() {
    FindBas().LastFindStatus = FindStatus::Done;
    FindBas().FindReport.clear();
}

void ReportHistoryFailure(const QString& what, const dao::DaoError& error) {
    FindBas().LastFindStatus = FindStatus::DatabaseFailed;
    FindBas().FindReport = what + ": " + error.Reason();
}

dao::Database& MainDatabase() {
    if (!MainBas().MainDb) throw dao::DaoError(QString(), "the main database is not open");
    return *MainBas().MainDb;
}

// The id of a new row: one more than the largest in the table, 1 for an empty
// table (whatever the memory copy holds, so a stale copy never reuses an id).
qint32 NextHistoryId(dao::Recordset& rs) {
    rs.MoveLast();
    if (rs.Eof()) return 1;
    return static_cast<qint32>(rs.Fields("id").Long()) + 1;
}

}  // namespace

QString SelFindText() {
    const FindBasState& s = FindBas();
    QString text;
    for (int k = 1; k <= kSelFindCount; ++k) text += s.SelFind[k].Ticked == -1 ? '1' : '0';
    return text;
}

bool LoadFindHistory() {
    FindBasState& s = FindBas();
    if (s.FindHistoryLoaded == -1) return true;
    s.FindHistoryLoaded = -1;
    s.FindHistory.clear();
    s.FindHistoryCount = 0;
    s.CurFindRec = 0;
    try {
        auto rs = MainDatabase().OpenRecordset("find", dao::dbOpenTable);
        rs->SetIndex("Date");
        for (; !rs->Eof(); rs->MoveNext()) {
            try {
                s.FindHistory.append(ReadHistoryRow(*rs));
                ++s.FindHistoryCount;
            } catch (const dao::DaoError&) {
                // An unreadable row is left out; the others still make the history.
            }
        }
        rs->Close();
        ReportHistorySuccess();
        return true;
    } catch (const dao::DaoError& error) {
        ReportHistoryFailure("The search history cannot be read", error);
        return false;
    }
}

int SaveFindRecord(const QString& typedQuery) {
    FindBasState& s = FindBas();
    FindRec values;
    values.Condition = typedQuery;
    values.Version = ChosenVersionId();
    values.From = RangeEndText(s.FromBook, s.FromChapter);
    values.To = RangeEndText(s.ToBook, s.ToChapter);
    values.SelFind = SelFindText();
    int entry = FindHistoryEntryOf(typedQuery);
    try {
        auto rs = MainDatabase().OpenRecordset("find", dao::dbOpenTable);
        rs->SetIndex("PrimaryKey");
        bool rowFound = false;
        if (entry > 0) {
            rs->Seek("=", s.FindHistory[entry - 1].Id);
            rowFound = !rs->NoMatch();
        }
        if (rowFound) {
            values.Id = s.FindHistory[entry - 1].Id;
            rs->Edit();
        } else {
            values.Id = NextHistoryId(*rs);
            rs->AddNew();
            rs->Fields("id") = values.Id;
            rs->Fields("condition") = typedQuery;
        }
        rs->Fields("selfind") = values.SelFind;
        rs->Fields("version") = values.Version;
        rs->Fields("from") = values.From;
        rs->Fields("to") = values.To;
        rs->Fields("date") = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss");
        rs->Update();
        rs->Close();
        ReportHistorySuccess();
    } catch (const dao::DaoError& error) {
        ReportHistoryFailure("The search could not be added to the history", error);
        return 0;
    }
    // An entry whose row had gone gets the new row, so the text stays listed once.
    if (entry > 0) {
        s.FindHistory[entry - 1] = values;
    } else {
        s.FindHistory.append(values);
        entry = ++s.FindHistoryCount;
    }
    return entry;
}
