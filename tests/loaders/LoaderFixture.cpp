/*
 * Writes small version databases and puts one pane by hand into the state the loaders expect, then
 * turns the results into text that tests can compare. The work goes through the program's shared
 * state: the window, version, book and text tables and the edition setting. A test first calls
 * ResetLoaderState, then chooses its edition, then fills the pane with OpenPane from a database or
 * with PaneWithRows from plain texts. ClosePane releases what OpenPane opened, and
 * ResetLoaderState calls it first.
 */
#include "tests/loaders/LoaderFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/PaneKindSetup.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/Gdi.h"
#include "search/FindBas.h"
#include "startup/BibleBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <stdexcept>

namespace loaders_test {

namespace {
// Used both to write a database and to open it in OpenPane, so the two must stay the same.
const char* const kPassword = "loader12";
}

// Books are numbered from 1 to 66, so index 0 is left as constructed. Each book gets five
// chapters, whatever the fixture text holds.
databuilder::BookTable TestBooks() {
    databuilder::BookTable books;
    for (int b = 1; b <= 66; ++b) {
        books.tableName[b] = QString("bk%1").arg(b);
        books.chapters[b] = 5;
    }
    return books;
}

// A constructor has no return value to report failure with, so a missing folder throws. The
// database lies in dir_, which removes it when the object goes, so Path() must not be used after
// that.
VersionDb::VersionDb(const databuilder::VersionText& text) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath("version.idx");
    // The databases hold Unicode; each edition reads them in its own form.
    const int edition = codepage::CharsPerHanzi();
    codepage::SetCharsPerHanzi(1);
    databuilder::WriteVersionDatabase(path_, kPassword, TestBooks(), text);
    codepage::SetCharsPerHanzi(edition);
}

void SetEdition(int charsPerHanzi) { codepage::SetCharsPerHanzi(charsPerHanzi); }

// The pane is closed first, because ClosePane walks the window state that the next call resets.
// The edition ends as 1, so a test that wants another must call SetEdition afterwards.
void ResetLoaderState(const QStringList& versionIds) {
    ClosePane();
    ResetWindowBasForTests();
    ResetVersionBasForTests();
    ResetTextTablesForTests();
    ResetFindBasForTests();
    ResetBibleBasForTests();
    RegisterPaneKinds();
    SetEdition(1);
    const databuilder::BookTable books = TestBooks();
    for (int b = 1; b <= 66; ++b) {
        BibleBas().VolTableName[b] = books.tableName[b];
        BibleBas().VolChapterSum[b] = qint16(books.chapters[b]);
    }
    VersionBasState& v = VersionBas();
    for (const QString& id : versionIds) {
        VersionRec rec;
        rec.Id = id;
        rec.ShortName = id;
        v.VersionTable.push_back(rec);
    }
    // Counts the identifiers only. With four of them the count is 4 and the valid version numbers
    // are 1 to 4.
    v.VersionCount = int(versionIds.size());
    // The drawing surface is created once and kept by later resets.
    if (!MemSurface().MemDC) MemSurface().MemDC = platform::CreateCompatibleDC();
}

// Fills in by hand what the loaders read from the pane. The reference points into the shared
// window state, so it is not the caller's to free.
WindowRec& OpenPane(const PaneSpec& spec) {
    WindowBasState& s = WindowBas();
    s.CurDrawWin = 1;
    WindowRec& r = PaneAt(1);
    r.Inited = -1;
    r.Nature = spec.nature;
    r.Version = spec.version;
    r.Volume = spec.book;
    r.Chapter = spec.chapter;
    r.DbPath = spec.dbPath;
    OpenDbEntry entry;
    entry.Path = spec.dbPath;
    entry.Db = dao::OpenDatabase(spec.dbPath, false, true, QString(";pwd=") + kPassword);
    entry.State = "OPEN";
    // Keeps only slot 0, so the entry pushed next lands at index 1, the value DbIndex and
    // OpenDbCount are given below.
    s.OpenDbList.resize(1);
    s.OpenDbList.push_back(std::move(entry));
    s.OpenDbCount = 1;
    r.DbIndex = 1;
    // The entry has been moved into the list, so the database must be reached through the list
    // from here on.
    dao::Database& db = *s.OpenDbList[1].Db;
    r.TagRs = db.OpenRecordset(spec.tagTable, dao::dbOpenTable);
    // A table recordset needs a current index before Seek can be used on it.
    r.TagRs->SetIndex("PrimaryKey");
    r.TagRsState = "OPEN";
    r.HasComment = spec.commentary ? -1 : 0;
    r.CommentFlag = spec.commentary ? -1 : 0;
    if (spec.commentary) {
        r.CommentRs = db.OpenRecordset("comment", dao::dbOpenTable);
        r.CommentRs->SetIndex("PrimaryKey");
    }
    // A text area the layout can fill.
    CreateWindowFonts(1);
    // Set by hand, since no real window gives a size: 16 lines in 400 pixels leave 25 pixels for
    // each line.
    r.TextRect.W = 600;
    r.TextRect.H = 400;
    r.LinesPerPage = 16;
    return r;
}

// Recordsets are released before the databases they read from. Entries without a database are
// skipped, so a second call does no harm.
void ClosePane() {
    WindowBasState& s = WindowBas();
    for (WindowRec& r : s.WinRec) {
        r.TagRs.reset();
        r.CommentRs.reset();
    }
    for (OpenDbEntry& e : s.OpenDbList) {
        if (e.Db) e.Db->Close();
        e.Db.reset();
    }
    s.OpenDbList.resize(1);
    s.OpenDbCount = 0;
}

// Needs no database. Slot 0 of Rows is a filler: two texts give three elements but a RowCount of
// 2. Rows from an earlier call are replaced.
WindowRec& PaneWithRows(const QStringList& texts) {
    WindowBas().CurDrawWin = 1;
    WindowRec& r = PaneAt(1);
    r.Nature = "BIBLE";
    r.Rows.assign(1, VerseEntry());
    for (const QString& t : texts) {
        VerseEntry row;
        row.Text = t;
        r.Rows.push_back(row);
    }
    r.RowCount = qint32(texts.size());
    return r;
}

// The text is turned back into Unicode, so one expected list serves both editions.
QStringList RowDump(const WindowRec& r) {
    QStringList out;
    for (qint32 i = 1; i <= r.RowCount; ++i) {
        const VerseEntry& row = r.Rows[i];
        out << row.RowId + "|" + row.Label + "|" + codepage::ToUnicode(row.Text);
    }
    return out;
}

// Marks are numbered from 1 to MarkCount; a row without marks gives an empty string.
QString MarkDump(const VerseEntry& row) {
    QStringList items;
    for (int i = 1; i <= row.MarkCount; ++i)
        items << QString("%1,%2,%3").arg(row.Marks[i].Start).arg(row.Marks[i].Length).arg(codepage::ToUnicode(row.Marks[i].Code));
    return items.join(' ');
}

// The mark number starts at 1. The piece is cut from the program's form of the text first and
// converted after, because the mark counts in that form through CharMid.
QString MarkedText(const VerseEntry& row, int mark) {
    return codepage::ToUnicode(CharMid(row.Text, row.Marks[mark].Start, row.Marks[mark].Length));
}

bool LaidOut(const WindowRec& r) {
    return r.RowCount > 0 && r.LineCount > 0 && r.Rows[1].FirstLine == 1 && r.Rows[r.RowCount].LastLine == r.LineCount;
}

QString P(const QString& unicode) { return codepage::ToProgramText(unicode); }

}  // namespace loaders_test
