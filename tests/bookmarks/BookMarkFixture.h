#pragma once
// Table "BookMark" in a test's main database, rows written straight into it,
// and views of one to four panes to store as bookmarks.
#include "mainwindow/UndoBas.h"

#include <QList>
#include <QString>
#include <optional>

namespace dao {
class Database;
}

namespace bookmarks_fixture {

// "BookMark" as the data builder makes it: "id" given by the database,
// "title", "date", "content", index "PrimaryKey" on "id".
void CreateBookMarkTable(dao::Database& db);

// A row with the given fields; a field left empty (nullopt) holds no value.
// Returns the id the database gave it.
qint32 InsertRow(dao::Database& db, const std::optional<QString>& title, const std::optional<QString>& date,
                 const std::optional<QString>& content);

// The ids of the table's rows, ascending.
QList<qint32> StoredIds(dao::Database& db);

// A view of `count` panes shown in an order of their own (display position k
// shows window 5 - k on record k), each pane distinct in every kept field.
UndoSnapshot SampleView(int count, const QString& kind = "BIBLE");

// The kept fields of the shown panes, in display order, as text: what a round
// trip must give back.
QStringList ShownFields(const UndoSnapshot& view);

}  // namespace bookmarks_fixture
