// Table "NotePad" damaged from outside, met through the real main window on a
// private copy of the built data (two panes on KJV John 3, verse by verse):
//  - two rows with one identity: deleting (navigator, pane menu), editing and
//    moving a note reach exactly the row the user sees, and when two rows
//    cannot be told apart nothing changes and the user is told;
//  - a page of the table that cannot be read: the user is told once, and the
//    notes that can be read are shown and listed.
#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/PictMenu.h"
#include "panes/WindowBas.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/SkinForm.h"
#include "startup/MainBas.h"
#include "startup/StoreFailure.h"
#include "startup/TextTables.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"
#include "tests/notes/NoteRows.h"
#include "tools/databuilder/MainSchema.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>
#include <vector>

namespace damaged_notes {

QWidget* Main() { return MainFrm::Widget(); }

void Move(QPoint p) { fixture::UserMouse(Main(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

// The pointer moves there before the button goes down. The press reports the right button as held
// and the release reports none held, which is how Qt describes a button's state after each event.
void RightClick(QPoint p) {
    Move(p);
    fixture::UserMouse(Main(), QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    fixture::UserMouse(Main(), QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
}

// Sends the sequence Qt gives for a real double click: a whole first click, then a double-click
// event in place of the second press, then a release.
void DoubleClick(QPoint p) {
    Move(p);
    fixture::UserClick(Main(), p);
    fixture::UserMouse(Main(), QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    fixture::UserMouse(Main(), QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// Running out of time is a non-fatal failure here, so the calling test goes on and its later
// checks still report.
void WaitIdle() { EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; })); }

struct Row {
    QString id;
    int paraghId, wordId;
    QString content;
};

// A row as read back from the table. Beyond what Row asks for it holds x and y, since a moved note
// may differ from its old place in these alone.
struct StoredRow {
    QString id, content;
    int paraghId = 0, wordId = 0, x = 0, y = 0;
};

// Reads the table itself rather than the panes' notes, so a test can compare what is stored with
// what is shown. The rows go in a vector, not a map by id, because two of them may share an id.
std::vector<StoredRow> StoredRows() {
    std::vector<StoredRow> rows;
    auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
    for (; !rs->Eof(); rs->MoveNext())
        rows.push_back({rs->Fields("id").Text(), rs->Fields("content").Text(), int(rs->Fields("paraghid").Long()),
                        int(rs->Fields("wordid").Long()), int(rs->Fields("X").Long()), int(rs->Fields("Y").Long())});
    rs->Close();
    return rows;
}

// The first row whose text holds `text`, or null. The pointer leads into `rows`, so it is good
// only until that vector is assigned again or destroyed.
const StoredRow* StoredWith(const std::vector<StoredRow>& rows, const QString& text) {
    for (const StoredRow& r : rows)
        if (r.content.contains(text)) return &r;
    return nullptr;
}

// The index in pane `position` of the note whose text holds `text`; 0 none.
int ShownNote(int position, const QString& text) {
    // Notes are counted from 1, which leaves 0 free to mean that none was found.
    const WindowRec& r = PaneAt(position);
    for (int i = 1; i <= r.NoteCount; ++i)
        if (r.Notes[size_t(i)].Content.contains(text)) return i;
    return 0;
}

// `note` is an index as ShownNote gives it, since NoteRects and Notes run in step; callers first
// make sure it is not 0.
QPoint IconCentre(int position, int note) {
    const platform::RECT& r = PaneAt(position).NoteRects[size_t(note)];
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

QString UiText(StoreFault text) { return UiString(int(text)); }

// A test first writes its rows with the program's window not yet started, then starts the two
// panes on them, so the damage is already in the file when the program first reads it.
class DamagedNoteTable : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        // The message list outlives a single test; emptied here, it lets the tests count exactly
        // the messages of their own run.
        fixture::Messages().clear();
    }
    void TearDown() override {
        // A test that stopped at a failed assertion may leave either form open, so both are looked
        // for and unloaded ahead of the main window.
        if (NotePadFrm::IsLoaded()) NotePadFrm::Unload();
        if (SelNotePadFrm::IsLoaded()) SelNotePadFrm::Unload();
        fixture::UnloadMainWindow();
    }
    QString MainDbPath() const { return data.Data() + "vorla.idx"; }
    // Table "NotePad" made again as a damaged file may hold it: its index
    // "Id" no longer unique; then the rows, all on KJV John 3, verse by verse.
    void StoreRows(const std::vector<Row>& rows) {
        fixture::OpenMainDb(MainDbPath());
        dao::Database& db = *MainBas().MainDb;
        db.DropTable("NotePad");
        // Each definition is taken by value, so clearing `unique` changes this copy and the table
        // made from it, nothing else.
        for (databuilder::TableDef table : databuilder::UserTables()) {
            if (table.name != "NotePad") continue;
            // With a unique index the second row of an identity would be refused, and the damaged
            // state could not be built.
            for (dao::IndexDef& index : table.indexes) index.unique = false;
            databuilder::CreateTableFromDef(db, table);
        }
        db.BeginTrans();
        auto rs = db.OpenRecordset("NotePad", dao::dbOpenTable);
        for (const Row& r : rows) {
            // Book 43, chapter 3 is the place both panes open at ("43:3:1"), so every row stored
            // here belongs to the chapter on screen.
            fixture::AddNoteRow(*rs, {.id = r.id, .book = 43, .chapter = 3, .paraghId = r.paraghId,
                                      .wordId = r.wordId, .date = "01/02/2026 10:00", .content = r.content});
        }
        rs->Close();
        db.CommitTrans();
        db.Close();
        MainBas().MainDb.reset();
    }
    void StartTwoPanes() {
        const QString kjv = QString::number(fixture::kBuiltKjv);
        // Both panes get the same version and place, so each note shows twice and a change made
        // through one pane can be checked in the other. The ParaghFlag keys carry the version and
        // the pane's number.
        data.Start({{"DisplayMode", "2"}, {"WinClosed2", "False"},
                    {"Version1", kjv}, {"Code1", "43:3:1"}, {"ParaghFlag" + kjv + "_1", "False"},
                    {"Version2", kjv}, {"Code2", "43:3:1"}, {"ParaghFlag" + kjv + "_2", "False"},
                    {"LockFlag1", "False"}, {"LockFlag2", "False"}});
        ASSERT_EQ(WindowBas().WinCount, 2);
    }
    // "hello note one" and "dup A" share identity 000001 at different verses.
    void StartWithSharedIdentity() {
        // "dup A" comes second among the rows of 000001: code that looked up the identity alone
        // and took the first match would reach "hello note one", and the tests would see it.
        StoreRows({{"000001", 2, 5, "hello note one"}, {"000001", 4, 5, "dup A"}, {"000002", 6, 3, "two"}});
        StartTwoPanes();
        for (int position : {1, 2}) {
            ASSERT_EQ(PaneAt(position).NoteCount, 3);
            const int dup = ShownNote(position, "dup A");
            ASSERT_GT(dup, 0);
            // An icon with no width would give IconCentre a point where the user could not hit the
            // note.
            ASSERT_GT(PaneAt(position).NoteRects[size_t(dup)].right, PaneAt(position).NoteRects[size_t(dup)].left)
                << "its icon is drawn";
        }
    }
    // Expects the three rows of StartWithSharedIdentity less one. The table is checked first, then
    // both panes, whichever of them the deletion was made from, and no message may have been
    // shown.
    void ExpectOnlyDupAGone() {
        const auto rows = StoredRows();
        EXPECT_EQ(rows.size(), 2u);
        EXPECT_EQ(StoredWith(rows, "dup A"), nullptr) << "the note the user chose is gone";
        const StoredRow* hello = StoredWith(rows, "hello note one");
        ASSERT_NE(hello, nullptr) << "the other note of that identity stays";
        EXPECT_EQ(hello->paraghId, 2);
        for (int position : {1, 2}) {
            EXPECT_EQ(ShownNote(position, "dup A"), 0) << position;
            EXPECT_GT(ShownNote(position, "hello note one"), 0) << position;
            EXPECT_EQ(PaneAt(position).NoteCount, 2) << position;
        }
        EXPECT_TRUE(fixture::Messages().empty());
    }
    fixture::BuiltDataWindow data;
};

TEST_F(DamagedNoteTable, ThePaneMenuDeletesTheNoteUnderThePointerNotAnotherOfItsIdentity) {
    StartWithSharedIdentity();
    const QPoint icon = IconCentre(2, ShownNote(2, "dup A"));
    RightClick(icon);
    fixture::ReleaseOnPaneMenuItem(MainFrm::kMenuDeleteNote);
    WaitIdle();
    ExpectOnlyDupAGone();
}

TEST_F(DamagedNoteTable, TheNavigatorDeletesTheNoteItShowsNotAnotherOfItsIdentity) {
    StartWithSharedIdentity();
    fixture::UserClick(Main(), MainFrm::ImgButnRect(12).center());
    ASSERT_TRUE(SelNotePadFrm::IsLoaded());
    WaitIdle();
    ASSERT_EQ(NoteListBas().NoteListCount, 3);
    // Waits after every press, so the next press or check meets a finished step.
    auto press = [](int button) {
        const auto r = SelNotePadFrm::ButtonRect(button);
        fixture::UserClick(SelNotePadFrm::Form(), {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        WaitIdle();
    };
    constexpr int kDelete = 2, kNext = 4;
    press(kNext);
    press(kNext);
    ASSERT_EQ(SelNotePadFrm::Text1()->Text(), "2");
    const WindowRec& shown = PaneAt(1);
    // CurNote is checked before it serves as an index, as 0 would mean no current note.
    ASSERT_GT(shown.CurNote, 0);
    ASSERT_EQ(shown.Notes[size_t(shown.CurNote)].Content, "dup A") << "the navigator shows dup A current";
    press(kDelete);
    ExpectOnlyDupAGone();
    EXPECT_EQ(NoteListBas().NoteListCount, 2);
}

TEST_F(DamagedNoteTable, TheEditorStoresIntoTheNoteItShowsAndAMoveMovesThatNote) {
    StartWithSharedIdentity();
    DoubleClick(IconCentre(1, ShownNote(1, "dup A")));
    ASSERT_TRUE(NotePadFrm::IsLoaded());
    WaitIdle();
    EXPECT_EQ(NotePadFrm::Text1()->Text(), "dup A");
    // Where the letter lands is left open, but StoredWith still needs "dup A" unbroken: "dup AZ"
    // and "Zdup A" both pass.
    fixture::UserType(NotePadFrm::Form(), "Z");
    fixture::UserClick(NotePadFrm::Form(), QPoint(8, 8));  // the close box
    ASSERT_FALSE(NotePadFrm::IsLoaded());
    auto rows = StoredRows();
    ASSERT_EQ(rows.size(), 3u);
    const StoredRow* edited = StoredWith(rows, "dup A");
    ASSERT_NE(edited, nullptr);
    EXPECT_TRUE(edited->content.contains('Z')) << edited->content.toStdString();
    ASSERT_NE(StoredWith(rows, "hello note one"), nullptr);
    EXPECT_EQ(StoredWith(rows, "hello note one")->content, "hello note one") << "the other note keeps its text";

    ASSERT_GT(ShownNote(1, "dup A"), 0);
    const QPoint from = IconCentre(1, ShownNote(1, "dup A"));
    fixture::DragMouse(Main(), from, from + QPoint(40, 30));
    WaitIdle();
    // Assigning `rows` again ends the life of `edited`, so both notes are looked up afresh.
    rows = StoredRows();
    const StoredRow* moved = StoredWith(rows, "dup A");
    const StoredRow* hello = StoredWith(rows, "hello note one");
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(hello, nullptr);
    // The note began at verse 4, word 5, offset 0, 0. A drag may give it another word or just
    // another offset, so a change in any of the four counts as a move.
    EXPECT_TRUE(moved->paraghId != 4 || moved->wordId != 5 || moved->x != 0 || moved->y != 0) << "dup A moved";
    EXPECT_EQ(hello->paraghId, 2) << "the other note stays where it was";
    EXPECT_EQ(hello->wordId, 5);
    EXPECT_EQ(hello->x, 0);
    EXPECT_EQ(hello->y, 0);
    EXPECT_TRUE(fixture::Messages().empty());
}

// Two rows of one identity at one place: no action can tell which is meant.
TEST_F(DamagedNoteTable, RowsThatCannotBeToldApartAreLeftAsTheyAreAndTheUserIsTold) {
    // Identity, verse and word agree and only the text differs.
    StoreRows({{"000001", 4, 5, "twin one"}, {"000001", 4, 5, "twin two"}});
    StartTwoPanes();
    ASSERT_EQ(PaneAt(2).NoteCount, 2);
    // "twin" fits both notes and the first is taken; either would serve, as the outcome must be
    // the same.
    const int twin = ShownNote(2, "twin");
    ASSERT_GT(twin, 0);
    RightClick(IconCentre(2, twin));
    fixture::ReleaseOnPaneMenuItem(MainFrm::kMenuDeleteNote);
    WaitIdle();
    EXPECT_EQ(StoredRows().size(), 2u) << "nothing deleted";
    EXPECT_EQ(PaneAt(1).NoteCount, 2);
    EXPECT_EQ(PaneAt(2).NoteCount, 2);
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(fixture::Messages()[0].text, UiText(StoreFault::NoteNotToldApart));
    // Without this, a missing string would let the comparison above pass on two empty texts.
    EXPECT_FALSE(UiText(StoreFault::NoteNotToldApart).isEmpty());
}

// Overwrites the head of the file page that holds `marker` with bytes no page has.
bool DamagePageHolding(const QString& path, const QByteArray& marker) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(marker);
    if (at < 0 || bytes.size() < 100) return false;
    // The header keeps the page size in two bytes, high byte first: 0x10 0x00 gives 4096. 65536
    // does not fit in them and is written as 1.
    int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    if (pageSize == 1) pageSize = 65536;
    // Pages count from 0 here: with pages of 4096, a marker at byte 10000 lies in page 2, which
    // starts at byte 8192.
    const qint64 page = at / pageSize;
    // Page 0 holds the header just read; damage there would strike the whole file instead of some
    // rows of one table.
    if (page == 0) return false;
    file.seek(page * pageSize);
    file.write(QByteArray(12, char(0xFF)));
    return file.flush();
}

TEST_F(DamagedNoteTable, ADamagedPageIsToldOnceAndTheReadableNotesAreShownAndListed) {
    constexpr int kNotes = 300;
    std::vector<Row> rows;
    // Row 150, for example, gets id 000150, verse 11, word 4 and the text "MARKER-150 " with 200
    // letters after it. The padding brings the texts to over 60,000 bytes, so at a usual page size
    // one lost page takes few notes. Three-digit numbers keep a marker from matching inside
    // another.
    for (int i = 1; i <= kNotes; ++i)
        rows.push_back({QString("%1").arg(i, 6, 10, QChar('0')), 1 + i % 20, 1 + i % 7,
                        QString("MARKER-%1 ").arg(i, 3, 10, QChar('0')) + QString(200, QChar('x'))});
    StoreRows(rows);
    // The file is altered after StoreRows has closed the database and before the program opens it.
    ASSERT_TRUE(DamagePageHolding(MainDbPath(), "MARKER-150"));

    StartTwoPanes();
    // Two panes show the table's notes, yet one message is expected, not one for each pane.
    ASSERT_EQ(fixture::Messages().size(), 1u) << "told once at start";
    EXPECT_EQ(fixture::Messages()[0].text, UiText(StoreFault::NoteRowsDamaged));
    EXPECT_FALSE(UiText(StoreFault::NoteRowsDamaged).isEmpty());
    const int shown = PaneAt(1).NoteCount;
    // How many notes share the damaged page depends on the page size, so the test sets bounds:
    // more than 150 shown, fewer than 300.
    EXPECT_GT(shown, kNotes / 2) << "the readable notes show";
    EXPECT_LT(shown, kNotes);
    EXPECT_EQ(PaneAt(2).NoteCount, shown);
    EXPECT_EQ(ShownNote(1, "MARKER-150"), 0);

    fixture::UserClick(Main(), MainFrm::ImgButnRect(12).center());
    ASSERT_TRUE(SelNotePadFrm::IsLoaded());
    WaitIdle();
    // The list must agree with the panes, so it too has to pass over the damaged page and go on
    // with the rest.
    EXPECT_EQ(NoteListBas().NoteListCount, shown) << "and are listed";
    EXPECT_EQ(fixture::Messages().size(), 1u) << "told once only";
}

}  // namespace damaged_notes
