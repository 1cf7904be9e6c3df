/*
 * Builds the panes and the note table that the notes tests work on, and gives them ways to write,
 * read and locate notes. SetUp prepares the main database and the version files, Load then fills
 * and draws a pane, and CharPoint and RowChars walk the laid-out rows, lines and words of that
 * pane. InsertNote and StoredNotes go straight to the table through the shared main database, so
 * they show what is stored and not what a pane holds in memory.
 */
#include "tests/notes/NotesFixture.h"
#include "tests/notes/NoteRows.h"

#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "annotations/NoteParts.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowDraw.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tools/databuilder/MainSchema.h"

#include <QCoreApplication>

namespace fixture {

// Takes the definition from the data builder's own list, so the test table cannot drift from it;
// if the list had no such name, nothing would be created.
void CreateNotePadTable(dao::Database& db) {
    for (const databuilder::TableDef& table : databuilder::UserTables())
        if (table.name == "NotePad") databuilder::CreateTableFromDef(db, table);
}

void NotesTest::SetUp() {
    // Must come first: the next line already needs the open main database.
    PaneTest::SetUp();
    CreateNotePadTable(*MainBas().MainDb);
    Start("kjv,kjv,King James Version,kjv,0,1,0\n"
          "gnt,gnt,World English Bible,web,0,1,0\n"
          "cunpshen,cunp,CUNP,cunp,1,1,0\n");
    // The fourth field of a version line names its data file, so "gnt" is served by "web" and
    // "cunpshen" by "cunp".
    WriteDb("kjv");
    WriteDb("web");
    WriteChineseVersionDb(folder.Data() + "general/cunp.idx");
    ShowPanes(2, 400, 600);
    // The messages of refused stores, which the fixture's main database lacks.
    QStringList& texts = TextTables().UiStrings;
    while (texts.size() <= 204) texts << QString();
    // The list is padded so that index 204 exists, and each text carries its own number, so a test
    // can tell which failure was reported.
    for (int text = 200; text <= 204; ++text) texts[text] = QString("note store failure %1").arg(text);
    // Last, so that a test sees only the messages it causes itself.
    Messages().clear();
}

void NotesTest::TearDown() {
    if (NotePadFrm::IsLoaded()) NotePadFrm::Unload();
    // Objects given to deleteLater wait for an event loop; sending the events here destroys them
    // before the state below is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ResetNotePadBasForTests();
    PaneTest::TearDown();
}

// Kind and layout are kept per version and pane, and are set before the content is loaded. The
// drawing comes last, because CharPoint measures from the first drawn line.
WindowRec& NotesTest::Load(int position, int version, int paragraph, const QString& kind, const QString& code) {
    VersionRec& v = VersionBas().VersionTable[version];
    v.Nature[position] = kind;
    v.ParaghFlag[position] = paragraph;
    WindowRec& r = PaneAt(position);
    r.Version = version;
    r.Code = code;
    LoadWindowContent(position);
    DrawWindowText(position, false);
    return r;
}

// Fields not passed keep NoteRow's defaults, such as book 1; the offset is always (2, 3).
void NotesTest::InsertNote(const QString& id, int paraghId, int wordId, int status, const QString& version,
                           const QString& nature, int chapter, const QString& content) {
    auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
    AddNoteRow(*rs, {.id = id, .version = version, .nature = nature, .chapter = chapter, .status = status,
                     .paraghId = paraghId, .wordId = wordId, .x = 2, .y = 3, .content = content});
    rs->Close();
}

// Rows sharing an id collapse into the last one read, so the map's size counts distinct ids.
std::map<QString, NoteRec> NotesTest::StoredNotes() {
    std::map<QString, NoteRec> notes;
    auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
    for (; !rs->Eof(); rs->MoveNext()) {
        NoteRec n;
        n.Id = rs->Fields("id").Text();
        n.VersionId = rs->Fields("version").Text();
        n.Nature = rs->Fields("nature").Text();
        n.Volume = int(rs->Fields("volume").Long());
        n.Chapter = int(rs->Fields("chapter").Long());
        n.ParaghId = qint32(rs->Fields("paraghid").Long());
        n.WordId = qint32(rs->Fields("wordid").Long());
        n.X = int(rs->Fields("X").Long());
        n.Y = int(rs->Fields("Y").Long());
        n.Status = int(rs->Fields("status").Long());
        n.Date = rs->Fields("date").Text();
        n.Content = rs->Fields("content").Text();
        notes[n.Id] = n;
    }
    rs->Close();
    return notes;
}

QPoint NotesTest::CharPoint(int position, int row, int character) {
    const WindowRec& r = PaneAt(position);
    notepad::NoteMeasure measure;
    int count = 0;
    // The lower bounds of 1 skip a row or line whose first index is 0, here and in RowChars.
    for (qint32 line = r.Rows[row].FirstLine; line >= 1 && line <= r.Rows[row].LastLine; ++line) {
        for (qint32 w = r.Lines[line].FirstWord; w >= 1 && w <= r.Lines[line].LastWord; ++w) {
            const WordEntry& word = r.Words[w];
            const int chars = CharCount(word.Text);
            // With words of 3 and 4 characters, character 5 fails 5 <= 3, then meets 5 <= 7 with
            // count 3, and x is moved by the width of the 5 - 3 - 1 = 1 character before it.
            if (character <= count + chars) {
                const int x = r.TextRect.X + word.X + measure.LeftWidth(r, word.Tags, word.Text, character - count - 1);
                const int y = r.TextRect.Y + (line - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing);
                return {x, y};
            }
            count += chars;
        }
    }
    return {-1, -1};
}

// Counts by the same walk as CharPoint, so the result is the last character CharPoint can find in
// the row; one more gives (-1, -1).
int NotesTest::RowChars(int position, int row) {
    const WindowRec& r = PaneAt(position);
    int chars = 0;
    for (qint32 line = r.Rows[row].FirstLine; line >= 1 && line <= r.Rows[row].LastLine; ++line)
        for (qint32 w = r.Lines[line].FirstWord; w >= 1 && w <= r.Lines[line].LastWord; ++w)
            chars += CharCount(r.Words[w].Text);
    return chars;
}

// The old connection is closed before the same file is opened again, so rows already stored are
// still there.
void NotesTest::ReopenMainDb(bool readOnly) {
    MainBasState& m = MainBas();
    m.MainDb->Close();
    m.MainDb = dao::OpenDatabase(folder.Data() + "vorla.idx", true, readOnly, MainDbConnect());
}

}  // namespace fixture
