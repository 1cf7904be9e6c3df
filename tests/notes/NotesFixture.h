#pragma once
// Notes on real panes: a program folder whose main database has table
// "NotePad", three versions ("kjv" and "cunpshen" with paragraphs, "gnt" with
// an introduction), two panes side by side loaded by version, kind and
// layout, the client point of any character, and the stored rows read back.
#include "tests/panes_set/PaneFixture.h"

#include "panes/WindowBas.h"

#include <QPoint>
#include <QString>
#include <map>

namespace fixture {

// Adds table "NotePad" as the data build makes it for the shipped main database.
void CreateNotePadTable(dao::Database& db);

class NotesTest : public PaneTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static constexpr int kKjv = 1;
    static constexpr int kGnt = 2;
    static constexpr int kCunp = 3;

    // Loads pane `position` with `version`, verse by verse (paragraph 0) or by
    // paragraph (-1), and draws it.
    WindowRec& Load(int position, int version, int paragraph, const QString& kind = "BIBLE",
                    const QString& code = "1:1:1");
    // Writes a row of "NotePad" as an earlier run would have left it.
    static void InsertNote(const QString& id, int paraghId, int wordId, int status = 1, const QString& version = "kjv",
                           const QString& nature = "BIBLE", int chapter = 1, const QString& content = QString());
    // The stored rows by identity.
    static std::map<QString, NoteRec> StoredNotes();
    // Client point of the left edge of character `character` (1-based over
    // the row's laid-out text) at the top of its display line; (-1, -1) when
    // the pane holds no such character.
    static QPoint CharPoint(int position, int row, int character);
    // Characters of a row as laid out (verse numbers included).
    static int RowChars(int position, int row);
    // The main database opened again read-only (every store fails) or read-write.
    void ReopenMainDb(bool readOnly);
};

}  // namespace fixture
