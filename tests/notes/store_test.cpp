// Table "NotePad" and the panes: which notes a pane loads, new identities,
// stores the database refuses, notes whose anchor is gone, and a deletion
// seen by every pane showing the note.
#include "tests/notes/NotesFixture.h"

#include "annotations/NotePadBas.h"
#include "panes/WindowDraw.h"
#include "startup/MainBas.h"
#include "startup/StoreFailure.h"
#include "startup/TextTables.h"

#include <QFile>
#include <QStringList>

namespace {

using fixture::Messages;

QStringList Ids(const WindowRec& r) {
    QStringList ids;
    for (int i = 1; i <= r.NoteCount; ++i) ids << r.Notes[i].Id;
    return ids;
}

class NotesStore : public fixture::NotesTest {};

TEST_F(NotesStore, APaneLoadsTheNotesOfItsChapterKindVersionAndLayoutByRowAndCharacter) {
    InsertNote("000001", 3, 9);
    InsertNote("000002", 2, 40);
    InsertNote("000003", 2, 7);
    InsertNote("000004", 2, 5, 2);                    // placed by paragraph
    InsertNote("000005", 2, 5, 1, "gnt");             // another version
    InsertNote("000006", 2, 5, 1, "kjv", "BIBLE", 2);  // another chapter
    InsertNote("000007", 1, 4, 2, "gnt", "INTRO");
    InsertNote("000008", 1, 4, 1, "gnt", "INTRO");    // an introduction is never verse by verse
    struct Case {
        const char* what;
        int version;
        int paragraph;
        const char* kind;
        QStringList ids;
    };
    const Case cases[] = {
        {"kjv verse by verse", kKjv, 0, "BIBLE", {"000003", "000002", "000001"}},
        {"kjv by paragraph", kKjv, -1, "BIBLE", {"000004"}},
        {"gnt verse by verse", kGnt, 0, "BIBLE", {"000005"}},
        {"gnt introduction", kGnt, -1, "INTRO", {"000007"}},
        {"Chinese, none", kCunp, 0, "BIBLE", {}},
    };
    for (const Case& c : cases) {
        WindowRec& r = Load(1, c.version, c.paragraph, c.kind);
        EXPECT_EQ(Ids(r), c.ids) << c.what;
        EXPECT_EQ(r.CurNote, 0) << c.what;
        EXPECT_EQ(int(r.NoteRects.size()), r.NoteCount + 1) << c.what;
        for (int i = 1; i <= r.NoteCount; ++i) EXPECT_EQ(r.Notes[i].VersionIndex, c.version) << c.what;
    }
    const WindowRec& r = Load(1, kKjv, 0);
    const NoteRec& n = r.Notes[1];
    EXPECT_EQ(n.Date, "01/02/2026 09:30");
    EXPECT_EQ(n.X, 2);
    EXPECT_EQ(n.Y, 3);
    EXPECT_EQ(n.Status, 1);
    EXPECT_TRUE(VersionHasNotes(kKjv));
    EXPECT_FALSE(VersionHasNotes(kCunp));
}

TEST_F(NotesStore, ANewIdentityIsTheHighestStoredNumberPlusOne) {
    struct Case {
        const char* what;
        QStringList stored;
        QString next;
    };
    const Case cases[] = {
        {"the first note", {}, "000001"},
        {"after the highest", {"000002", "000010", "000004"}, "000011"},
        {"by number, not by text", {"000010", "9", "000003"}, "000011"},
        {"a gap stays a gap", {"000001", "000005"}, "000006"},
        {"an identity that is no number is passed over", {"000002", "note"}, "000003"},
    };
    for (const Case& c : cases) {
        MainBas().MainDb->CreateQueryDef("", "select * from NotePad");  // the table is there
        auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
        while (!rs->Eof()) {
            rs->Delete();
            rs->MoveNext();
        }
        rs->Close();
        for (const QString& id : c.stored) InsertNote(id, 40, 1);
        WindowRec& r = Load(1, kKjv, 0);
        const QPoint at = CharPoint(1, 2, 4);
        ASSERT_TRUE(AddNote(1, float(at.x()), float(at.y()))) << c.what;
        EXPECT_EQ(r.Notes[r.NoteCount].Id, c.next) << c.what;
        EXPECT_EQ(StoredNotes().count(c.next), 1u) << c.what;
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NotesStore, PastTheLastIdentityNothingIsStoredOrShownAndTheUserIsTold) {
    InsertNote("999999", 40, 1);
    WindowRec& r = Load(1, kKjv, 0);
    const QPoint at = CharPoint(1, 2, 4);
    EXPECT_FALSE(AddNote(1, float(at.x()), float(at.y())));
    EXPECT_EQ(r.NoteCount, 1) << "only the stored one";
    EXPECT_EQ(r.CurNote, 0);
    EXPECT_EQ(StoredNotes().size(), 1u);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, UiString(int(StoreFault::NoteIdsUsedUp)));
}

TEST_F(NotesStore, AClickWhereThePaneHasNoTextPlacesNothing) {
    WindowRec& r = Load(1, kKjv, 0);
    r.FirstDrawnLine = r.LastDrawnLine = 0;  // as after a draw of a pane without lines
    EXPECT_FALSE(AddNote(1, 200.f, 100.f));
    EXPECT_EQ(r.NoteCount, 0);
    EXPECT_TRUE(StoredNotes().empty());
    EXPECT_TRUE(Messages().empty()) << "nothing to tell: nothing was asked of the table";
}

TEST_F(NotesStore, StoresTheDatabaseRefusesAreToldAndChangeNothing) {
    InsertNote("000001", 2, 5, 1, "kjv", "BIBLE", 1, "kept");
    InsertNote("000002", 3, 5);
    WindowRec& one = Load(1, kKjv, 0);
    WindowRec& two = Load(2, kKjv, 0);
    const auto before = StoredNotes();
    ReopenMainDb(true);

    const QPoint at = CharPoint(1, 4, 6);
    EXPECT_FALSE(AddNote(1, float(at.x()), float(at.y())));
    EXPECT_EQ(one.NoteCount, 2) << "a note not stored is not shown";

    const QPoint to = CharPoint(1, 5, 2);
    MoveNote(1, 1, float(to.x()), float(to.y()));
    EXPECT_EQ(one.Notes[1].ParaghId, 2) << "the icon stays where it is stored";
    EXPECT_EQ(one.Notes[1].WordId, 5);

    one.CurNote = 1;
    DeleteCurrentNote(1);
    EXPECT_EQ(one.NoteCount, 2) << "a note the table keeps stays in every pane";
    EXPECT_EQ(two.NoteCount, 2);

    SetEditorNote(2, 2);
    EXPECT_FALSE(SaveNoteContent("new text"));

    // A text refused for good is kept in a file, which its message names on a second line.
    const std::vector<int> told = [] {
        std::vector<int> numbers;
        for (const auto& m : Messages()) {
            for (StoreFault f : {StoreFault::NoteAdd, StoreFault::NoteMove, StoreFault::NoteDelete, StoreFault::NoteText})
                if (m.text.section('\n', 0, 0) == UiString(int(f))) numbers.push_back(int(f));
        }
        return numbers;
    }();
    EXPECT_EQ(told, (std::vector<int>{200, 203, 204, 202})) << "one message each, in its own words";
    for (int text : {200, 202, 203, 204}) EXPECT_FALSE(UiString(text).isEmpty()) << text;
    ASSERT_EQ(Messages().size(), 4u);
    EXPECT_TRUE(Messages()[3].text.contains("it is kept in the file ")) << Messages()[3].text.toStdString();

    ReopenMainDb(false);
    const auto after = StoredNotes();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.at("000001").WordId, 5);
    EXPECT_EQ(after.at("000002").Content, "");
}

// The one message says that the text was not stored, then the file it is kept in.
TEST_F(NotesStore, TheTextOfANoteWhoseRowIsGoneIsToldAndKeptInAFile) {
    InsertNote("000001", 2, 5);
    Load(1, kKjv, 0);
    SetEditorNote(1, 1);
    auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
    rs->Delete();
    rs->Close();
    EXPECT_FALSE(SaveNoteContent("typed\nwhole"));
    ASSERT_EQ(Messages().size(), 1u);
    const QStringList lines = Messages()[0].text.split('\n');
    ASSERT_EQ(lines.size(), 2) << Messages()[0].text.toStdString();
    EXPECT_EQ(lines[0], UiString(int(StoreFault::NoteText)));
    const QString kept = lines[1].section("it is kept in the file ", 1);
    ASSERT_FALSE(kept.isEmpty()) << lines[1].toStdString();
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kept.toStdString();
    EXPECT_EQ(file.readAll(), "typed\nwhole");
    EXPECT_TRUE(MainBas().NoteTextNotStored) << "the exit status says it";
    EXPECT_EQ(PaneAt(1).Notes[1].Content, "typed\nwhole") << "kept in the pane";
}

TEST_F(NotesStore, ANoteWhoseAnchorIsGoneStaysStoredAndIsDrawnNowhere) {
    InsertNote("000001", 2, 5);
    InsertNote("000002", 99, 1);     // no such row
    InsertNote("000003", 3, 0);      // no character 0
    InsertNote("000004", 3, 10000);  // beyond the row's characters
    InsertNote("000005", 4, 2);
    WindowRec& r = Load(1, kKjv, 0);
    ASSERT_EQ(r.NoteCount, 5);
    DrawWindowText(1, false);
    auto drawn = [&](const QString& id) {
        for (int i = 1; i <= r.NoteCount; ++i)
            if (r.Notes[i].Id == id) return r.NoteRects[i].right > r.NoteRects[i].left;
        return false;
    };
    EXPECT_TRUE(drawn("000001"));
    EXPECT_TRUE(drawn("000005")) << "a note after the missing ones is drawn";
    for (const char* id : {"000002", "000003", "000004"}) EXPECT_FALSE(drawn(id)) << id;
    EXPECT_EQ(StoredNotes().size(), 5u);
}

TEST_F(NotesStore, DeletingANoteDropsItsIconInEveryPaneShowingIt) {
    InsertNote("000001", 2, 5);
    InsertNote("000002", 3, 5);
    InsertNote("000003", 4, 5);
    for (int paragraph : {0, -1}) {
        SCOPED_TRACE(paragraph ? "by paragraph" : "verse by verse");
        if (paragraph) {
            for (const auto& [id, n] : StoredNotes()) {
                auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
                rs->SetIndex("Id");
                rs->Seek("=", id);
                rs->Edit();
                rs->Fields("status") = 2;
                rs->Update();
                rs->Close();
            }
        }
        WindowRec& one = Load(1, kKjv, paragraph);
        WindowRec& two = Load(2, kKjv, paragraph);
        ASSERT_EQ(two.NoteCount, one.NoteCount);
        const int count = one.NoteCount;
        ASSERT_GE(count, 2);
        const QString gone = one.Notes[2].Id;
        two.CurNote = 1;
        one.CurNote = 2;
        DeleteCurrentNote(1);
        EXPECT_EQ(one.NoteCount, count - 1);
        EXPECT_EQ(two.NoteCount, count - 1);
        EXPECT_FALSE(Ids(one).contains(gone));
        EXPECT_FALSE(Ids(two).contains(gone));
        EXPECT_EQ(one.CurNote, 0);
        EXPECT_EQ(two.CurNote, 0) << "the other pane's current note is cleared";
        EXPECT_EQ(StoredNotes().count(gone), 0u);
        for (const WindowRec* r : {&one, &two})
            for (int i = 1; i <= r->NoteCount; ++i) EXPECT_GT(r->NoteRects[i].right, r->NoteRects[i].left);
    }
    EXPECT_TRUE(Messages().empty());
}

}  // namespace

namespace {

TEST_F(NotesStore, APaneDrawnWithoutTextLinesLeavesNoIconToHover) {
    InsertNote("000001", 2, 5);
    WindowRec& r = Load(1, kKjv, 0);
    ASSERT_GT(r.NoteRects[1].right, r.NoteRects[1].left);
    r.TextRect.H = r.LineHeight - 1;  // too low for one line
    DrawWindowText(1, false);
    EXPECT_LT(r.NoteRects[1].right, r.NoteRects[1].left);
}

}  // namespace
