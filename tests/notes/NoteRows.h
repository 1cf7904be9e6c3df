#pragma once
// A row of table "NotePad" as an earlier run of the program leaves it,
// written straight into the table (the tests that need notes the program did
// not place itself).
#include "platform/Dao.h"

#include <QString>

namespace fixture {

struct NoteRow {
    QString id;
    QString version = "kjv";
    QString nature = "BIBLE";
    int book = 1;
    int chapter = 1;
    int status = 1;  // 1 verse by verse, 2 by paragraph
    int paraghId = 1;
    int wordId = 1;
    int x = 0;
    int y = 0;
    QString date = "01/02/2026 09:30";
    QString content;
};

// Adds `row` through `notes`, a table recordset over "NotePad".
inline void AddNoteRow(dao::Recordset& notes, const NoteRow& row) {
    notes.AddNew();
    notes.Fields("id") = row.id;
    notes.Fields("version") = row.version;
    notes.Fields("nature") = row.nature;
    notes.Fields("volume") = row.book;
    notes.Fields("chapter") = row.chapter;
    notes.Fields("status") = row.status;
    notes.Fields("paraghid") = row.paraghId;
    notes.Fields("wordid") = row.wordId;
    notes.Fields("X") = row.x;
    notes.Fields("Y") = row.y;
    notes.Fields("date") = row.date;
    notes.Fields("content") = row.content;
    notes.Update();
}

}  // namespace fixture
