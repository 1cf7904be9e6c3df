/*
 * Supplies bookmark tests with a table to work on and with window snapshots whose contents can be
 * foreseen. The table has to be created before rows are inserted or ids are read, and the three
 * database helpers work on the connection the caller passes in. The snapshot helpers need no
 * database: one fills a view by a fixed pattern, the other flattens a view into strings, so two
 * views can be compared line by line. Both reach a window through the same two lookup tables, from
 * position to slot and from slot to record.
 */
#include "tests/bookmarks/BookMarkFixture.h"

#include "platform/Dao.h"

#include <QStringList>

namespace bookmarks_fixture {

void CreateBookMarkTable(dao::Database& db) {
    using dao::FieldType;
    db.CreateTable("BookMark", {{"id", FieldType::AutoNumber},
                                {"title", FieldType::Text},
                                {"date", FieldType::Text},
                                {"content", FieldType::Memo}});
    db.CreateIndex("BookMark", {"PrimaryKey", {"id"}, true});
}

// An argument without a value leaves its field unassigned, which is different from storing an
// empty string. Tests can build incomplete rows this way.
qint32 InsertRow(dao::Database& db, const std::optional<QString>& title, const std::optional<QString>& date,
                 const std::optional<QString>& content) {
    auto rs = db.OpenRecordset("BookMark");
    rs->AddNew();
    if (title) rs->Fields("title") = *title;
    if (date) rs->Fields("date") = *date;
    if (content) rs->Fields("content") = *content;
    // The id is read while the new row is still being edited. After Update the recordset need not
    // stand on that row.
    const qint32 id = qint32(rs->Fields("id").Long());
    rs->Update();
    rs->Close();
    return id;
}

QList<qint32> StoredIds(dao::Database& db) {
    QList<qint32> ids;
    auto rs = db.OpenRecordset("BookMark");
    // Walking along the primary key gives the ids in ascending order, whatever the order of
    // storage.
    rs->SetIndex("PrimaryKey");
    for (; !rs->Eof(); rs->MoveNext()) ids << qint32(rs->Fields("id").Long());
    rs->Close();
    return ids;
}

// The count may be 0 to 4, because the lookup tables are filled for four positions only.
UndoSnapshot SampleView(int count, const QString& kind) {
    UndoSnapshot view;
    view.WinCount = count;
    view.WinRate1 = 0.37;
    view.WinRate2 = 2.0 / 3.0;
    view.ActiveWin = count;
    for (int k = 1; k <= 4; ++k) {
        // Slots run backwards: position 1 has slot 4, and slot 4 leads to record 1. Code that
        // takes a slot for a record index therefore picks the wrong window.
        view.WinSlot[size_t(k)] = 5 - k;
        view.WinRecIdx[size_t(5 - k)] = k;
    }
    for (int k = 1; k <= count; ++k) {
        // The two lookups cancel out, so window k lands in Wins[k]. For k = 2 the slot is 3, the
        // code is "20:3:4" and the lock flag is 0.
        WinSnapshot& w = view.Wins[size_t(view.WinRecIdx[size_t(view.WinSlot[size_t(k)])])];
        w.WinClosed = 0;
        w.WinId = 5 - k;
        w.Nature = kind;
        w.Version = k;
        w.Volume = 10 * k;
        w.Chapter = k + 1;
        w.Verse = k + 2;
        w.Code = QString("%1:%2:%3").arg(w.Volume).arg(w.Chapter).arg(w.Verse);
        w.LockFlag = k % 2 ? -1 : 0;
        w.Inited = -1;
        w.FontName = k % 2 ? "verdana" : "Times New Roman";
        w.FontSize = 18 + k;
        w.ParaghFlag = k % 2 ? 0 : -1;
        w.CommentFlag = k == 2 ? -1 : 0;
        w.TopPosition = QString("%1:%2").arg(k * 3).arg(k * 7);
    }
    return view;
}

// The two window rates are not part of the output, so a comparison of these strings says nothing
// about them.
QStringList ShownFields(const UndoSnapshot& view) {
    QStringList fields{QString("count %1 active %2").arg(view.WinCount).arg(view.ActiveWin)};
    // All four table entries are written even when fewer windows are open, so differences in
    // unused positions show up too.
    for (int i = 1; i <= 4; ++i) fields << QString("map %1 %2").arg(view.WinSlot[size_t(i)]).arg(view.WinRecIdx[size_t(i)]);
    for (int k = 1; k <= view.WinCount; ++k) {
        const WinSnapshot& w = view.Wins[size_t(view.WinRecIdx[size_t(view.WinSlot[size_t(k)])])];
        fields << QStringList{QString::number(w.WinClosed), QString::number(w.WinId), w.Code, w.Nature,
                              QString::number(w.Version), QString::number(w.Volume), QString::number(w.Chapter),
                              QString::number(w.Verse), QString::number(w.LockFlag), QString::number(w.Inited),
                              w.FontName, QString::number(w.FontSize), QString::number(w.ParaghFlag),
                              QString::number(w.CommentFlag), w.TopPosition}
                      .join(' ');
    }
    return fields;
}

}  // namespace bookmarks_fixture
