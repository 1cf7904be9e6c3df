// The note editor on real panes: it is tied to its note by identity, stores
// its text (line breaks and the empty text kept) at every unload with a
// valid reference, closes without storing when its note is deleted from any
// pane, and moves and resizes by an outline within its limits.
#include "tests/notes/NotesFixture.h"

#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/SkinForm.h"
#include "startup/MainBas.h"
#include "tests/common/MainWindowFixture.h"

#include <QCoreApplication>
#include <QImage>

namespace {

using fixture::Messages;

// Both panes are loaded alike, so both hold their own copy of the two notes: 000001 at index 1 and
// 000002 at index 2. The tests rely on these indexes, which count from 1.
class NoteEditor : public fixture::NotesTest {
protected:
    void SetUp() override {
        NotesTest::SetUp();
        InsertNote("000001", 2, 5, 1, "kjv", "BIBLE", 1, "first");
        InsertNote("000002", 3, 5, 1, "kjv", "BIBLE", 1, "second");
        // The panes are loaded after the rows are in the table, so that their copies include both
        // notes.
        Load(1, kKjv, 0);
        Load(2, kKjv, 0);
    }
    // What the main window's openers do.
    static void Open(int position, int index) {
        PaneAt(position).CurNote = index;
        NotePadFrm::OpenOnNote(position, index);
        ASSERT_TRUE(NotePadFrm::IsLoaded());
        // The busy span outlasts the opening call, so the helper waits for the flag to fall before
        // a test types or clicks.
        fixture::WaitFor([] { return MainBas().BusyFlag == 0; });
    }
    static void Type(const QString& text) { NotePadFrm::Text1()->SetText(text); }
    static void Close() {
        NotePadFrm::Unload();
        // Qt destroys objects handed to deleteLater only from a running event loop, and a test
        // body has none; flushing these events here keeps an old form from living on into the next
        // Open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reads the table, not a pane's copy. A deleted row answers "<gone>", so it can't be mistaken
    // for a note whose text was emptied.
    static QString StoredText(const QString& id) {
        const auto notes = StoredNotes();
        const auto it = notes.find(id);
        return it == notes.end() ? "<gone>" : it->second.Content;
    }
};

TEST_F(NoteEditor, OpensOnTheNotesTextAndEndsTheBusySpanAtItsFirstActivation) {
    Open(1, 2);
    EXPECT_EQ(NotePadFrm::Text1()->Text(), "second");
    EXPECT_EQ(MainBas().BusyFlag, 0);
    EXPECT_EQ(NotePadBas().NotePadId, "000002");
    const platform::SkinForm* form = NotePadFrm::Form();
    EXPECT_EQ(form->width(), 202);
    EXPECT_EQ(form->height(), 150);
    const platform::TextBox* text = NotePadFrm::Text1();
    // The box leaves one pixel at either side (202 - 2 = 200), 18 rows above it for the title
    // strip and its line, and 12 below it for the grip (150 - 30 = 120).
    EXPECT_EQ(QRect(text->Left(), text->Top(), text->Width(), text->Height()), QRect(1, 18, 200, 120));
    Close();
    EXPECT_EQ(PaneAt(1).CurNote, 0) << "closing on the pane's current note clears it";
    EXPECT_EQ(NotePadBas().NotePadPane, 0);
    EXPECT_EQ(NotePadBas().NotePadId, "");
}

TEST_F(NoteEditor, ItsTextGoesToItsOwnNoteWhateverIsAddedOrDeletedMeanwhile) {
    struct Case {
        const char* what;
        int deleteFrom;  // the pane whose copy of note 000001 is deleted
    };
    for (const Case c : {Case{"deleted in the same pane", 1}, Case{"deleted through the other pane", 2}}) {
        SCOPED_TRACE(c.what);
        // The pass before changed the rows behind the panes, so both are loaded again to have the
        // two notes at indexes 1 and 2.
        Load(1, kKjv, 0);
        Load(2, kKjv, 0);
        Open(1, 2);
        // The pane's number makes the text differ between the passes; 000002 is not reset, so the
        // first pass's text could otherwise satisfy the second.
        Type(QString("for the second, %1").arg(c.deleteFrom));
        PaneAt(c.deleteFrom).CurNote = 1;  // 000001, before the editor's note
        // With 000001 gone, the editor's note moves from index 2 to 1 in pane 1, and the note
        // added below gets index 2. An editor that stored by its opening index would now write
        // into the new note.
        DeleteCurrentNote(c.deleteFrom);
        ASSERT_TRUE(NotePadFrm::IsLoaded()) << "another note's deletion leaves the editor open";
        // A new note takes the place the editor's note had in the pane.
        const QPoint at = CharPoint(1, 6, 3);
        ASSERT_TRUE(AddNote(1, float(at.x()), float(at.y())));
        ASSERT_EQ(PaneAt(1).NoteCount, 2);
        // The id is made when the note is added, so it is read from the pane for the checks and
        // the clean-up.
        const QString added = PaneAt(1).Notes[2].Id;
        Close();
        EXPECT_EQ(StoredText("000002"), QString("for the second, %1").arg(c.deleteFrom));
        EXPECT_EQ(StoredText(added), "") << "never the other note";
        EXPECT_EQ(StoredText("000001"), "<gone>");
        // Back as it was for the next case.
        auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
        // Seek works on a table-type recordset through its current index, so the index is chosen
        // first; Delete then removes the record that Seek stopped at.
        rs->SetIndex("Id");
        rs->Seek("=", added);
        rs->Delete();
        rs->Close();
        InsertNote("000001", 2, 5, 1, "kjv", "BIBLE", 1, "first");
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NoteEditor, DeletingItsNoteFromAnyPaneClosesItWithoutStoring) {
    for (int from : {1, 2}) {
        SCOPED_TRACE(from);
        Load(1, kKjv, 0);
        Load(2, kKjv, 0);
        Open(1, 1);
        Type("typed, then deleted");
        // The editor's own note is at index 1 in either pane, so both passes delete the same row,
        // once through the editor's pane and once through the other.
        PaneAt(from).CurNote = 1;
        DeleteCurrentNote(from);
        EXPECT_FALSE(NotePadFrm::IsLoaded());
        EXPECT_EQ(NotePadBas().NotePadPane, 0);
        EXPECT_EQ(StoredText("000001"), "<gone>");
        // After the deletion 000002 stands at index 1, where the editor's note was, so a store by
        // index would show up here.
        EXPECT_EQ(StoredText("000002"), "second") << "not written into another note";
        // One deletion takes the note out of both panes' copies: 2 - 1 = 1, whichever pane it came
        // from.
        EXPECT_EQ(PaneAt(1).NoteCount, 1);
        EXPECT_EQ(PaneAt(2).NoteCount, 1);
        InsertNote("000001", 2, 5, 1, "kjv", "BIBLE", 1, "first");
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(NoteEditor, TheTextIsStoredAsWrittenLineBreaksAndEmptyTextIncluded) {
    // Every text overwrites the one before it in the same note, so a store that was skipped would
    // leave the earlier text and fail the comparison.
    const QString texts[] = {"line one\nline two\n\nline four", "", QString::fromUtf8("中文 and ASCII\ttab")};
    for (const QString& text : texts) {
        Open(1, 1);
        Type(text);
        Close();
        EXPECT_EQ(StoredText("000001"), text);
        // The pane was not loaded again since the store, so its copy in memory must have been
        // updated by the unload itself.
        EXPECT_EQ(PaneAt(1).Notes[1].Content, text);
        EXPECT_EQ(PaneAt(2).Notes[1].Content, text) << "the other pane's copy follows";
        EXPECT_EQ(PaneAt(1).NoteCount, 2) << "an emptied note stays";
    }
    // Loading replaces the pane's copy, so the text shown next has been through the table and
    // back.
    Load(1, kKjv, 0);
    Open(1, 1);
    EXPECT_EQ(NotePadFrm::Text1()->Text(), texts[2]);
}

TEST_F(NoteEditor, OpeningAnotherNoteStoresTheFirstNotesTextBeforeTheSecondIsShown) {
    Open(1, 1);
    Type("edited first");
    // No Close comes between the two opens: opening the second note has to store the first one's
    // text itself, here even across panes.
    Open(2, 2);
    EXPECT_EQ(StoredText("000001"), "edited first");
    EXPECT_EQ(NotePadFrm::Text1()->Text(), "second");
    EXPECT_EQ(NotePadBas().NotePadPane, 2);
    Close();
}

TEST_F(NoteEditor, TheOpenNoteOfAPaneIsStoredBeforeThePaneIsLoadedAgain) {
    Open(2, 1);
    Type("kept over a reload");
    Load(2, kKjv, -1);  // another layout: the pane's notes go
    EXPECT_FALSE(NotePadFrm::IsLoaded());
    EXPECT_EQ(StoredText("000001"), "kept over a reload");
}

// ---- The face and its drags ---------------------------------------------------

class NoteEditorFace : public NoteEditor {
protected:
    // A deep copy, so the image stays as it was when the form is drawn again at another size.
    static QImage Face() { return NotePadFrm::Form()->BackImage().copy(); }
    // Dark pixels of the title strip right of the close box: the date.
    static int DatePixels() {
        // Rows 2 to 15 lie above the line at row 17. The yellow strip has red and green at 255 and
        // so never counts; blue is left out of the test because it is 0 in yellow too.
        const QImage face = Face();
        int n = 0;
        for (int y = 2; y < 16; ++y)
            for (int x = 20; x < face.width() - 2; ++x)
                if (qRed(face.pixel(x, y)) < 128 && qGreen(face.pixel(x, y)) < 128) ++n;
        return n;
    }
    static void Drag(QPoint from, QPoint to) {
        QWidget* w = NotePadFrm::Form();
        fixture::SendMouse(w, QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        fixture::SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A move event names no button of its own; the held one is passed in the button state,
        // which is what makes this a drag and not a hover. Both points are relative to the form.
        fixture::SendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        fixture::SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    static QSize Size() { return NotePadFrm::Form()->size(); }
};

TEST_F(NoteEditorFace, AYellowTitleStripWithTheDateAGripAndResizingWithinItsLimits) {
    Open(1, 1);
    const QImage face = Face();
    // The mask drops the alpha byte, so only the colour is compared.
    EXPECT_EQ(face.pixel(100, 8) & 0xFFFFFF, 0xFFFF00u) << "yellow title strip";
    EXPECT_EQ(face.pixel(100, 17) & 0xFFFFFF, 0xA0A800u) << "the line under it";
    EXPECT_EQ(face.pixel(195, 145) & 0xFFFFFF, 0xBFBFBFu) << "the grip";
    const int fullDate = DatePixels();
    EXPECT_GT(fullDate, 0);

    const QPoint grip(195, 144);
    struct Case {
        const char* what;
        QPoint by;
        QSize size;
    };
    // The cases run in order on one editor, starting from the size the last one left. From
    // 142x130, (-120, -120) would give 22x10 and is held at 50x50; then (400, 40) would give
    // 450x90 and becomes 350x90; then (20, 400) would give 370x490 and becomes 350x300.
    const Case cases[] = {
        {"by less than 2 pixels: nothing", {1, 1}, {202, 150}},
        {"narrower", {-60, -20}, {142, 130}},
        {"narrower than 50 and lower than 50: the least size", {-120, -120}, {50, 50}},
        {"wider than 350: the widest, the height as moved", {400, 40}, {350, 90}},
        {"past both limits: the limits", {20, 400}, {350, 300}},
    };
    for (const Case& c : cases) {
        // The grip moves with the corner, so its place is worked out anew from the current size:
        // (195, 144) at 202x150.
        const QPoint at(Size().width() - 7, Size().height() - 6);
        Drag(at, at + c.by);
        EXPECT_EQ(Size(), c.size) << c.what;
        const platform::TextBox* text = NotePadFrm::Text1();
        EXPECT_EQ(text->Width(), Size().width() - 2) << c.what;
        EXPECT_EQ(text->Height(), Size().height() - 30) << c.what;
    }
    (void)grip;
    // Narrow: the time goes first, then the whole date.
    Drag(QPoint(343, 294), QPoint(343 - 230, 294));
    // The drag began at the grip of the 350x300 form, and 350 - 230 = 120.
    ASSERT_EQ(Size().width(), 120);
    const int dateOnly = DatePixels();
    EXPECT_GT(dateOnly, 0);
    EXPECT_LT(dateOnly, fullDate);
    Drag(QPoint(113, 294), QPoint(113 - 60, 294));
    // The grip was at 120 - 7 = 113, and 120 - 60 = 60, still above the least width of 50.
    ASSERT_EQ(Size().width(), 60);
    EXPECT_EQ(DatePixels(), 0);
    Close();
}

TEST_F(NoteEditorFace, TheTitleStripMovesItAndAReleaseOverTheCloseBoxAfterADragDoesNotClose) {
    Open(1, 1);
    NotePadFrm::Form()->MoveTo(300, 300, 202, 150);
    fixture::WaitFor([] { return NotePadFrm::Form()->pos() == QPoint(300, 300); }, 500);
    // The start is read back from the form, so the check below measures the distance moved and not
    // an assumed position.
    const QPoint start = NotePadFrm::Form()->pos();
    Drag(QPoint(100, 8), QPoint(140, 28));
    // The distance is that of the drag, 140 - 100 = 40 and 28 - 8 = 20; the wait allows for a
    // position that changes after the release.
    EXPECT_TRUE(fixture::WaitFor([&] { return NotePadFrm::Form()->pos() == start + QPoint(40, 20); }, 1000));
    Drag(QPoint(100, 8), QPoint(8, 8));  // ends over the close box
    EXPECT_TRUE(NotePadFrm::IsLoaded()) << "the release ended the drag";
    // A click on the close box closes and stores.
    Type("closed by its box");
    // Here the press is on the box as well, unlike the drag above, which began on the strip and
    // only ended there.
    fixture::SendMouse(NotePadFrm::Form(), QEvent::MouseMove, QPoint(8, 8), Qt::NoButton, Qt::NoButton);
    fixture::SendMouse(NotePadFrm::Form(), QEvent::MouseButtonPress, QPoint(8, 8), Qt::LeftButton, Qt::LeftButton);
    fixture::SendMouse(NotePadFrm::Form(), QEvent::MouseButtonRelease, QPoint(8, 8), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(NotePadFrm::IsLoaded());
    EXPECT_EQ(StoredText("000001"), "closed by its box");
}

}  // namespace
