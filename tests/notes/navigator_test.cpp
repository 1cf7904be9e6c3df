// The notes navigator as a user meets it: its arrows, its number box (typed
// numbers and Enter), its delete button and Esc, driven by input as the
// window system delivers it, over two real panes.
#include "tests/notes/NotesFixture.h"

#include "annotations/NoteList.h"
#include "annotations/NotePadBas.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/UndoBas.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/SkinForm.h"
#include "startup/MainBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/notes/NoteRows.h"

#include <QCoreApplication>

namespace {

class NotesNavigator : public fixture::NotesTest {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        ResetNoteListForTests();
        SelNotePadFrm::ForgetPlace();
        Load(1, kKjv, 0, "BIBLE", "1:3:1");
        Load(2, kKjv, 0, "BIBLE", "1:3:1");
    }
    void TearDown() override {
        if (SelNotePadFrm::IsLoaded()) SelNotePadFrm::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetNoteListForTests();
        NotesTest::TearDown();
    }
    // The panes read their notes again (rows written after their load), then the navigator opens.
    static void Open() {
        LoadWindowNotes(1);
        LoadWindowNotes(2);
        SelNotePadFrm::Show();
        ASSERT_TRUE(SelNotePadFrm::IsLoaded());
        ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; })) << "the first activation ends the busy span";
    }
    static QWidget* Window() { return SelNotePadFrm::Form(); }
    static QPoint Centre(int button) {
        const auto r = SelNotePadFrm::ButtonRect(button);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static void Click(int button) { fixture::UserClick(Window(), Centre(button)); }
    static QString Box() { return SelNotePadFrm::Text1()->Text(); }
    // Types into the number box as the user does: a click into it, the keys, Enter.
    static void TypeAndEnter(const QString& text) {
        platform::TextBox* box = SelNotePadFrm::Text1();
        box->SetText(QString());
        box->SetFocus();
        fixture::UserType(Window(), text);
        fixture::UserKey(Window(), Qt::Key_Return, "\r");
    }
    static QString CurrentNoteId(int position) {
        const WindowRec& r = PaneAt(position);
        return r.CurNote > 0 ? r.Notes[size_t(r.CurNote)].Id : QString();
    }
    static bool IconShown(int position, int note) {
        const platform::RECT& r = PaneAt(position).NoteRects[size_t(note)];
        return r.right > r.left;
    }
    static constexpr int kClose = 1, kDelete = 2, kPrevious = 3, kNext = 4;
};

TEST_F(NotesNavigator, WithoutNotesOnlyTheCloseButtonReacts) {
    Open();
    EXPECT_EQ(SelNotePadFrm::ButtonCount(), 1);
    EXPECT_FALSE(SelNotePadFrm::Text1()->Visible());
    EXPECT_EQ(Window()->height(), 55);
    Click(kClose);
    EXPECT_FALSE(SelNotePadFrm::IsLoaded());
}

TEST_F(NotesNavigator, TheArrowsWrapRoundAndShowEachNoteCurrentInItsPane) {
    InsertNote("000001", 2, 3, 1, "kjv", "BIBLE", 3);
    InsertNote("000002", 5, 3, 1, "kjv", "BIBLE", 3);
    InsertNote("000003", 2, 3, 1, "kjv", "BIBLE", 1);
    Open();
    ASSERT_EQ(SelNotePadFrm::ButtonCount(), 4);
    EXPECT_EQ(Box(), "0") << "no note is current at the first opening";
    struct Step {
        int button;
        int number;
        const char* id;
        int chapter;
    };
    const Step steps[] = {{kNext, 1, "000003", 1}, {kNext, 2, "000001", 3}, {kNext, 3, "000002", 3},
                          {kNext, 1, "000003", 1}, {kPrevious, 3, "000002", 3}};
    for (const Step& s : steps) {
        Click(s.button);
        EXPECT_EQ(NoteListBas().CurNoteNo, s.number) << s.id;
        EXPECT_EQ(Box(), QString::number(s.number));
        EXPECT_EQ(PaneAt(1).Chapter, s.chapter) << "the first pane on kjv shows it";
        EXPECT_EQ(CurrentNoteId(1), s.id);
    }
}

TEST_F(NotesNavigator, TypedNumbersGoToTheirNoteAndNumbersBeyondTheListSaturate) {
    for (int i = 1; i <= 3; ++i) InsertNote(QString("00000%1").arg(i), i + 1, 3, 1, "kjv", "BIBLE", 3);
    Open();
    struct Typed {
        const char* text;
        int number;
    };
    // 65538 read into 16 bits would be 2; far larger numbers must not wrap either.
    const Typed cases[] = {{"2", 2}, {"0", 1}, {"65538", 3}, {"99999999999999999999", 3}, {"x1", 1}};
    for (const Typed& t : cases) {
        TypeAndEnter(t.text);
        EXPECT_EQ(NoteListBas().CurNoteNo, t.number) << t.text;
        EXPECT_EQ(Box(), QString::number(t.number)) << t.text;
        EXPECT_EQ(CurrentNoteId(1), QString("00000%1").arg(t.number)) << t.text;
    }
}

TEST_F(NotesNavigator, DeleteGoesToATypedNoteFirstAndDeletesTheCurrentOneAskingNothing) {
    for (int i = 1; i <= 3; ++i) InsertNote(QString("00000%1").arg(i), i + 1, 3, 1, "kjv", "BIBLE", 3);
    Open();
    TypeAndEnter("2");
    SelNotePadFrm::Text1()->SetText("3");
    Click(kDelete);
    EXPECT_EQ(NoteListBas().CurNoteNo, 3) << "another number typed: the delete button goes there first";
    EXPECT_EQ(StoredNotes().size(), 3u);
    fixture::Messages().clear();
    Click(kDelete);
    EXPECT_TRUE(fixture::Messages().empty()) << "no question, no message";
    EXPECT_EQ(StoredNotes().count("000003"), 0u);
    EXPECT_EQ(StoredNotes().size(), 2u);
    EXPECT_EQ(NoteListBas().NoteListCount, 2);
    EXPECT_EQ(NoteListBas().CurNoteNo, 2) << "the new last note";
    EXPECT_EQ(Box(), "2");
    EXPECT_EQ(PaneAt(1).NoteCount, 2);
    EXPECT_EQ(PaneAt(2).NoteCount, 2) << "gone from every pane";
    EXPECT_EQ(CurrentNoteId(1), "000002");
}

TEST_F(NotesNavigator, NotesAddedWhileItIsOpenJoinTheListAsTheCurrentOne) {
    InsertNote("000001", 2, 3, 1, "kjv", "BIBLE", 3);
    InsertNote("000002", 5, 3, 1, "kjv", "BIBLE", 3);
    Open();
    const QPoint at = CharPoint(1, 3, 2);
    ASSERT_TRUE(AddNote(1, float(at.x()), float(at.y())));
    EXPECT_EQ(NoteListBas().NoteListCount, 3);
    EXPECT_EQ(NoteListBas().CurNoteNo, 2) << "row 3 lies between rows 2 and 5";
    EXPECT_EQ(Box(), "2");
    DeleteCurrentNote(1);
    EXPECT_EQ(NoteListBas().NoteListCount, 2);
    EXPECT_EQ(Box(), "2");
}

// Two panes on one chapter, one verse by verse and one by paragraph: each note
// is shown current in the pane of its own layout, with nothing reloaded and no
// undo step; a note whose layout no pane on its chapter uses is shown by
// loading a pane in that layout.
TEST_F(NotesNavigator, EachNoteIsShownCurrentInAPaneOfItsOwnLayout) {
    Load(1, kKjv, 0, "BIBLE", "1:1:1");
    Load(2, kKjv, -1, "BIBLE", "1:1:1");
    InsertNote("000001", 2, 3, 1, "kjv", "BIBLE", 1);  // verse by verse
    InsertNote("000002", 1, 4, 2, "kjv", "BIBLE", 1);  // by paragraph
    InsertNote("000003", 1, 2, 2, "kjv", "BIBLE", 3);  // by paragraph, another chapter
    Open();
    ASSERT_EQ(PaneAt(1).NoteCount, 1);
    ASSERT_EQ(PaneAt(2).NoteCount, 1);
    const int undoTop = UndoBas().UndoTop;
    struct Step {
        int button;
        const char* id;
        int position;  // the pane that shows it current
    };
    for (const Step& step : {Step{kNext, "000002", 2}, Step{kNext, "000001", 1}, Step{kPrevious, "000002", 2}}) {
        SCOPED_TRACE(step.id);
        Click(step.button);
        EXPECT_EQ(CurrentNoteId(step.position).toStdString(), step.id);
        for (int k : {1, 2}) EXPECT_EQ(PaneAt(k).Chapter, 1) << k;
        EXPECT_EQ(PaneAt(1).ParaghFlag, 0);
        EXPECT_EQ(PaneAt(2).ParaghFlag, -1);
        EXPECT_EQ(UndoBas().UndoTop, undoTop) << "the view did not change";
    }
    // Chapter 3 by paragraph: the first pane on the book goes there, in that layout.
    Click(kPrevious);
    ASSERT_EQ(NoteListBas().CurNoteNo, 3);
    int shownIn = 0;
    for (int k : {1, 2})
        if (CurrentNoteId(k) == "000003") shownIn = k;
    ASSERT_GT(shownIn, 0) << "the note is shown current";
    EXPECT_EQ(PaneAt(shownIn).Chapter, 3);
    EXPECT_EQ(PaneAt(shownIn).ParaghFlag, -1);
    EXPECT_TRUE(IconShown(shownIn, PaneAt(shownIn).CurNote));
    EXPECT_EQ(UndoBas().UndoTop, undoTop + 1) << "one undo step for the changed view";
}

TEST_F(NotesNavigator, EscClosesAndLeavesNoPaneWithACurrentNote) {
    InsertNote("000001", 2, 3, 1, "kjv", "BIBLE", 3);
    Open();
    Click(kNext);
    ASSERT_EQ(CurrentNoteId(1), "000001");
    fixture::UserKey(Window(), Qt::Key_Escape);
    EXPECT_FALSE(SelNotePadFrm::IsLoaded());
    EXPECT_EQ(NoteListBas().NoteListCount, 0);
    EXPECT_EQ(NoteListBas().CurNoteNo, 1) << "the current number lives for the run";
    EXPECT_EQ(PaneAt(1).CurNote, 0);
}

// The navigator over lists of ten thousand notes and more.
class ManyNotesNavigator : public NotesNavigator {
protected:
    // `count` notes on Genesis 3 in one transaction, a few on each character.
    static void StoreManyNotes(int count) {
        dao::Database& db = *MainBas().MainDb;
        db.BeginTrans();
        auto rs = db.OpenRecordset("NotePad", dao::dbOpenTable);
        for (int i = 1; i <= count; ++i) {
            fixture::AddNoteRow(*rs, {.id = QString("%1").arg(i, 6, 10, QChar('0')), .chapter = 3,
                                      .paraghId = 1 + i % 24, .wordId = 1 + i % 7, .x = 2, .y = 3});
        }
        rs->Close();
        db.CommitTrans();
    }

    // The whole count is shown, the number box holds the largest number, and
    // the next arrow stays inside the window and steps: `stored` notes, and
    // one more placed while the navigator is open when `addOne`.
    static void ExpectTheWholeCountAndBothArrows(int stored, bool addOne) {
        StoreManyNotes(stored);
        Open();
        const int narrowest = Window()->width();
        if (addOne) {
            const QPoint at = CharPoint(1, 3, 2);
            ASSERT_TRUE(AddNote(1, float(at.x()), float(at.y())));
            EXPECT_GT(Window()->width(), narrowest) << "widened for the fifth digit";
        }
        const int count = stored + (addOne ? 1 : 0);
        ASSERT_EQ(NoteListBas().NoteListCount, count);
        EXPECT_LE(SelNotePadFrm::ButtonRect(kNext).right, Window()->width() - 2) << "the next arrow inside the frame";
        const QWidget* box = SelNotePadFrm::Text1()->Widget();
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(QString::number(count)));
        TypeAndEnter(QString::number(count - 1));
        Click(kNext);
        EXPECT_EQ(NoteListBas().CurNoteNo, count) << "the next arrow took the click";
        EXPECT_EQ(Box().toStdString(), std::to_string(count));
        Click(kNext);
        EXPECT_EQ(NoteListBas().CurNoteNo, 1) << "and wraps round";
    }
};

TEST_F(ManyNotesNavigator, ACountOfFiveDigitsIsShownWholeWithBothArrows) { ExpectTheWholeCountAndBothArrows(10000, false); }

TEST_F(ManyNotesNavigator, AListGrowingToFiveDigitsWidensTheWindow) { ExpectTheWholeCountAndBothArrows(9999, true); }

// Ctrl+A selects the number box's text, so that a number typed replaces it.
TEST_F(NotesNavigator, CtrlASelectsTheNumberSoThatATypedOneReplacesIt) {
    for (int i = 1; i <= 50; ++i) InsertNote(QString("%1").arg(i, 6, 10, QChar('0')), 1 + i % 24, 1 + i % 5, 1, "kjv", "BIBLE", 3);
    Open();
    TypeAndEnter("5");
    ASSERT_EQ(NoteListBas().CurNoteNo, 5);
    fixture::UserClick(Window(), SelNotePadFrm::Text1()->Widget()->geometry().center());
    fixture::UserKey(Window(), Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    EXPECT_EQ(SelNotePadFrm::Text1()->SelLength(), 1) << "the whole number selected";
    fixture::UserType(Window(), "4");
    fixture::UserKey(Window(), Qt::Key_Return, "\r");
    EXPECT_EQ(Box().toStdString(), "4");
    EXPECT_EQ(NoteListBas().CurNoteNo, 4);
}

}  // namespace
