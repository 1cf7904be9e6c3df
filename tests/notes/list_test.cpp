// The notes list behind the navigator: reading order, the pane a visit uses,
// bringing the note into view, and deleting by identity.
#include "tests/notes/NotesFixture.h"

#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "annotations/SelNotePadFrm.h"
#include "panes/WindowDraw.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <QStringList>

namespace {

class NoteListTest : public fixture::NotesTest {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        ResetNoteListForTests();
    }
    void TearDown() override {
        if (SelNotePadFrm::IsLoaded()) SelNotePadFrm::Unload();
        ResetNoteListForTests();
        NotesTest::TearDown();
    }
    static QStringList ListedIds() {
        QStringList ids;
        const NoteListState& s = NoteListBas();
        for (int e = 1; e <= s.NoteListCount; ++e) ids << s.NoteList[size_t(e)].Id;
        return ids;
    }
    // A row with every position field given.
    static void InsertAt(const QString& id, const QString& version, const QString& nature, int chapter, int row,
                         int character, int x, int y, int status = 1) {
        InsertNote(id, row, character, status, version, nature, chapter);
        auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
        rs->SetIndex("Id");
        rs->Seek("=", id);
        rs->Edit();
        rs->Fields("X") = x;
        rs->Fields("Y") = y;
        rs->Update();
        rs->Close();
    }
};

// The version table is kjv (1), gnt (2), cunpshen (3): its order rules, not
// the identifiers' alphabetical one the table is read in.
TEST_F(NoteListTest, TheListRunsByVersionTableKindBookChapterAndPlace) {
    struct Row {
        const char* id;
        const char* version;
        const char* nature;
        int chapter, row, character, x, y;
    };
    const Row rows[] = {
        {"000001", "cunpshen", "BIBLE", 1, 1, 1, 0, 0},  {"000002", "gnt", "INTRO", 1, 1, 1, 0, 0},
        {"000003", "gnt", "BIBLE", 1, 1, 1, 0, 0},       {"000004", "kjv", "BIBLE", 2, 1, 1, 0, 0},
        {"000005", "kjv", "BIBLE", 1, 3, 1, 0, 0},       {"000006", "kjv", "BIBLE", 1, 2, 9, 0, 0},
        {"000007", "kjv", "BIBLE", 1, 2, 4, 5, 0},       {"000008", "kjv", "BIBLE", 1, 2, 4, 1, 7},
        {"000009", "kjv", "BIBLE", 1, 2, 4, 2, 0},       {"000010", "gone", "BIBLE", 1, 1, 1, 0, 0},
    };
    for (const Row& r : rows) InsertAt(r.id, r.version, r.nature, r.chapter, r.row, r.character, r.x, r.y);
    NoteListBas().CurNoteNo = 70;
    LoadNoteList();
    const QStringList expected = {"000009", "000007", "000008", "000006", "000005", "000004",
                                  "000003", "000002", "000001"};
    EXPECT_EQ(ListedIds(), expected);
    EXPECT_EQ(NoteListBas().CurNoteNo, 9) << "lowered to the count";
    EXPECT_EQ(StoredNotes().count("000010"), 1u) << "a note of a version not installed stays stored, unlisted";
}

TEST_F(NoteListTest, SortingTellsWhereTheLastEntryWent) {
    InsertAt("000001", "kjv", "BIBLE", 1, 2, 1, 0, 0);
    InsertAt("000002", "kjv", "BIBLE", 1, 3, 1, 0, 0);
    LoadNoteList();
    NoteListState& s = NoteListBas();
    struct Case {
        int row;
        int expected;
    };
    for (const Case c : {Case{1, 1}, Case{9, 4}}) {
        NoteRec n = s.NoteList[1];
        n.ParaghId = c.row;
        n.Id = QString("new%1").arg(c.row);
        s.NoteList.push_back(n);
        ++s.NoteListCount;
        EXPECT_EQ(SortNoteList(), c.expected) << c.row;
        EXPECT_EQ(s.NoteList[size_t(c.expected)].Id, n.Id);
    }
}

TEST_F(NoteListTest, AnEmptyTableListsNothingAndAVisitDoesNothing) {
    NoteListBas().CurNoteNo = 3;
    LoadNoteList();
    EXPECT_EQ(NoteListBas().NoteListCount, 0);
    EXPECT_EQ(NoteListBas().CurNoteNo, 0);
    const QString code = PaneAt(1).Code;
    GotoSelectedNote();
    EXPECT_EQ(PaneAt(1).Code, code);
    EXPECT_EQ(WindowBas().WinCount, 2);
}

// Which pane shows the note: one on its version and kind (the lowest), else a
// new pane beside the shown ones, else (four shown) the active pane.
struct VisitCase {
    const char* what;
    int shown;         // panes shown
    int versions[4];   // version of each shown pane
    int active;
    int expectedPane;  // display position that shows the note
    int expectedCount; // panes shown afterwards
};

class NoteVisit : public NoteListTest, public ::testing::WithParamInterface<VisitCase> {};

TEST_P(NoteVisit, ShowsTheNoteInThePaneOnItsVersionAndKindElseANewElseTheActive) {
    const VisitCase& c = GetParam();
    ShowPanes(c.shown, 300, 300);
    for (int k = 1; k <= c.shown; ++k) Load(k, c.versions[k - 1], 0, "BIBLE", "1:3:1");
    WindowBas().ActiveWin = c.active;
    // A new or reused pane takes the layout stored for kjv in its record: verse by verse, as the note.
    for (int record = 1; record <= 4; ++record) VersionBas().VersionTable[kKjv].ParaghFlag[size_t(record)] = 0;
    InsertAt("000001", "kjv", "BIBLE", 2, 5, 3, 0, 0);
    LoadNoteList();
    NoteListBas().CurNoteNo = 1;
    GotoSelectedNote();
    EXPECT_EQ(WindowBas().WinCount, c.expectedCount);
    const WindowRec& r = PaneAt(c.expectedPane);
    EXPECT_EQ(r.Version, fixture::NotesTest::kKjv);
    EXPECT_EQ(r.Chapter, 2);
    ASSERT_GT(r.CurNote, 0) << "the note is the pane's current note";
    EXPECT_EQ(r.Notes[size_t(r.CurNote)].Id, "000001");
    for (int k = 1; k <= WindowBas().WinCount; ++k)
        if (k != c.expectedPane) EXPECT_EQ(PaneAt(k).CurNote, 0) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Panes, NoteVisit,
    ::testing::Values(VisitCase{"LowerOfTwoOnItsVersion", 2, {2, 1, 1, 0}, 1, 2, 2},
                      VisitCase{"NoneOnItsVersionANewPane", 2, {2, 3, 0, 0}, 1, 3, 3},
                      VisitCase{"FourShownTheActivePane", 4, {2, 3, 2, 3}, 3, 3, 4}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(NoteListTest, ANoteOutOfViewComesToTheTopLineAndAVisibleOneStays) {
    ShowPanes(1, 300, 200);
    WindowRec& r = Load(1, kKjv, 0, "BIBLE", "1:1:1");
    ASSERT_EQ(r.HasScroll, -1) << "the chapter is longer than the page";
    const int lastRow = r.RowCount;
    InsertAt("000001", "kjv", "BIBLE", 1, lastRow, 2, 0, 0);
    InsertAt("000002", "kjv", "BIBLE", 1, 1, 2, 0, 0);
    LoadWindowNotes(1);
    LoadNoteList();
    NoteListBas().CurNoteNo = 1;  // row 1: on the page
    GotoSelectedNote();
    EXPECT_EQ(r.Scroll.Value, 1);
    NoteListBas().CurNoteNo = 2;
    GotoSelectedNote();
    const int line = r.Rows[size_t(lastRow)].FirstLine;
    EXPECT_EQ(r.Scroll.Value, std::min<qint32>(line, r.Scroll.Max));
    EXPECT_EQ(NoteLineIndex(1, r.CurNote), line);
    EXPECT_EQ(r.Code, QString("1:1:%1").arg(r.Verse));
    EXPECT_GT(r.Verse, 1);
}

// Two notes at one place in one minute differ only by identity: deleting the
// current one deletes it alone.
TEST_F(NoteListTest, DeletingTheCurrentEntryDeletesThatNoteAlone) {
    Load(1, kKjv, 0, "BIBLE", "1:1:1");
    Load(2, kKjv, 0, "BIBLE", "1:1:1");
    InsertAt("000001", "kjv", "BIBLE", 1, 2, 3, 0, 0);
    InsertAt("000002", "kjv", "BIBLE", 1, 2, 3, 0, 0);
    InsertAt("000003", "kjv", "BIBLE", 1, 4, 1, 0, 0);
    LoadWindowNotes(1);
    LoadWindowNotes(2);
    LoadNoteList();
    NoteListState& s = NoteListBas();
    s.CurNoteNo = 1;
    const QString doomed = s.NoteList[1].Id;
    const QString twin = s.NoteList[2].Id;
    DeleteSelectedNote();
    const auto stored = StoredNotes();
    EXPECT_EQ(stored.count(doomed), 0u);
    EXPECT_EQ(stored.count(twin), 1u) << "the twin at the same place and minute stays";
    EXPECT_EQ(stored.count("000003"), 1u);
    EXPECT_EQ(ListedIds(), QStringList({twin, "000003"}));
    EXPECT_EQ(s.CurNoteNo, 1) << "the next note becomes current";
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(PaneAt(k).NoteCount, 2) << k;
    ASSERT_GT(PaneAt(1).CurNote, 0) << "the first pane holding the next note shows it current";
    EXPECT_EQ(PaneAt(1).Notes[size_t(PaneAt(1).CurNote)].Id, twin);
    EXPECT_EQ(PaneAt(2).CurNote, 0);
}

// A note no pane shows (its pane moved on) is deleted from the table too, so
// that it does not come back at the next reading of the list.
TEST_F(NoteListTest, ANoteNoPaneShowsIsDeletedForGood) {
    Load(1, kKjv, 0, "BIBLE", "1:1:1");
    Load(2, kKjv, 0, "BIBLE", "1:1:1");
    InsertAt("000001", "kjv", "BIBLE", 3, 2, 3, 0, 0);
    InsertAt("000002", "kjv", "BIBLE", 3, 4, 3, 0, 0);
    LoadNoteList();
    NoteListBas().CurNoteNo = 2;
    DeleteSelectedNote();
    EXPECT_EQ(StoredNotes().count("000002"), 0u);
    LoadNoteList();
    EXPECT_EQ(ListedIds(), QStringList({"000001"}));
    EXPECT_EQ(NoteListBas().CurNoteNo, 1);
    DeleteSelectedNote();
    EXPECT_EQ(NoteListBas().NoteListCount, 0);
    EXPECT_EQ(NoteListBas().CurNoteNo, 0);
    EXPECT_TRUE(StoredNotes().empty());
}

}  // namespace
