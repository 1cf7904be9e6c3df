// End to end on a private copy of the built data: the real main window with
// two panes on one chapter, driven by synthetic moves, presses, releases and
// keys. With the notes window open a click in the text places a note and
// opens its editor; what is typed there (line breaks kept) is stored when the
// editor closes; after quitting and starting again both panes show the icon
// at the same place; a double click opens it, a drag moves it, and the pane
// menu deletes it from every pane. Verse by verse and by paragraph, in
// English and in Chinese.
#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "annotations/SelNotePadFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/PictMenu.h"
#include "panes/WindowBas.h"
#include "platform/Controls.h"
#include "platform/Dao.h"
#include "platform/SkinForm.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <optional>

namespace {

using namespace MainFrm;

// ---- What a user does -------------------------------------------------------
// Input as the window system delivers it to the main window (a press on a
// toolbar button reaches the button).

QWidget* Main() { return MainFrm::Widget(); }

void Move(QPoint p) { fixture::UserMouse(Main(), QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }

void Click(QPoint p) { fixture::UserClick(Main(), p); }

void RightClick(QPoint p) {
    Move(p);
    fixture::UserMouse(Main(), QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
    fixture::UserMouse(Main(), QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
}

// A double click as the toolkit hands it to the main window from the window
// system: a press and a release, a hair's move, then the second press as the
// double click, the button still down. The releases go to the window that
// had the press.
void DoubleClickAndHold(QPoint p) {
    Click(p);
    Move(p + QPoint(1, 0));
    fixture::SendMouse(Main(), QEvent::MouseButtonDblClick, p + QPoint(1, 0), Qt::LeftButton, Qt::LeftButton);
}

void Release(QPoint p) {
    fixture::SendMouse(Main(), QEvent::MouseButtonRelease, p + QPoint(1, 0), Qt::LeftButton, Qt::NoButton);
}

void WaitIdle() { EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; })); }

// ---- What is stored and shown ---------------------------------------------------

struct StoredNote {
    QString id, content;
    int paraghId = 0, wordId = 0, x = 0, y = 0, status = 0;
};

std::map<QString, StoredNote> StoredNotes() {
    std::map<QString, StoredNote> notes;
    auto rs = MainBas().MainDb->OpenRecordset("NotePad", dao::dbOpenTable);
    for (; !rs->Eof(); rs->MoveNext()) {
        StoredNote n{rs->Fields("id").Text(), rs->Fields("content").Text(), int(rs->Fields("paraghid").Long()),
                     int(rs->Fields("wordid").Long()), int(rs->Fields("X").Long()), int(rs->Fields("Y").Long()),
                     int(rs->Fields("status").Long())};
        notes[n.id] = n;
    }
    rs->Close();
    return notes;
}

QPoint IconCorner(int position, int note) {
    const platform::RECT& r = PaneAt(position).NoteRects[size_t(note)];
    return {r.left, r.top};
}

QPoint IconCentre(int position, int note) {
    const platform::RECT& r = PaneAt(position).NoteRects[size_t(note)];
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

bool IconDrawn(int position, int note) {
    const WindowRec& r = PaneAt(position);
    return note >= 1 && note <= r.NoteCount && r.NoteRects[size_t(note)].right > r.NoteRects[size_t(note)].left;
}

// A point in the text of a pane, on its third drawn line.
QPoint TextPoint(int position, int xInText) {
    const WindowRec& r = PaneAt(position);
    const int line = r.FirstDrawnLine + 2;
    return {r.TextRect.X + xInText, r.TextRect.Y + (line - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing) + 5};
}

constexpr int kNotePagePointer = 565;

int FormCursor() { return static_cast<platform::SkinForm*>(Main())->FormCursor(); }

QString Flag(bool on) { return on ? "True" : "False"; }

struct PaneSetup {
    const char* what;
    int version;  // in the built data's version.txt
    const char* code;
    bool paragraphs;
};

class BuiltDataNotes : public ::testing::TestWithParam<PaneSetup> {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        fixture::Messages().clear();
    }
    void TearDown() override {
        if (NotePadFrm::IsLoaded()) NotePadFrm::Unload();
        fixture::UnloadMainWindow();
        SetCurrentEdition(KetrinEdition());
    }
    void StartTwoPanes() {
        const PaneSetup& s = GetParam();
        const QString flag = QString("ParaghFlag%1_").arg(s.version);
        data.Start({{"DisplayMode", "2"}, {"WinClosed2", "False"},
                    {"Version1", QString::number(s.version)}, {"Code1", s.code}, {flag + "1", Flag(s.paragraphs)},
                    {"Version2", QString::number(s.version)}, {"Code2", s.code}, {flag + "2", Flag(s.paragraphs)},
                    {"LockFlag1", "False"}, {"LockFlag2", "False"}});
        ASSERT_EQ(WindowBas().WinCount, 2);
        ASSERT_EQ(PaneAt(1).ParaghFlag != 0, s.paragraphs);
        ASSERT_EQ(PaneAt(2).ParaghFlag != 0, s.paragraphs);
    }
    // `between` runs with the main window gone (another edition, say).
    void QuitAndStartAgain(const std::function<void()>& between = {}) {
        fixture::QuitWithEscape();
        fixture::ResetProgramState(data.Config());
        if (between) between();
        data.Start({});
    }
    fixture::BuiltDataWindow data;
};

TEST_P(BuiltDataNotes, ANotePlacedTypedAndClosedIsThereAfterARestartInEveryPaneAndGoesFromEvery) {
    StartTwoPanes();
    // The notes window open: a click in the text places a note.
    Click(MainFrm::ImgButnRect(12).center());
    ASSERT_TRUE(SelNotePadFrm::IsLoaded());
    WaitIdle();
    const QPoint at = TextPoint(1, 37);
    Move(at);
    Click(at);
    ASSERT_TRUE(NotePadFrm::IsLoaded()) << "the editor opened on the new note";
    WaitIdle();
    ASSERT_EQ(PaneAt(1).NoteCount, 1);
    EXPECT_EQ(PaneAt(1).CurNote, 1);
    EXPECT_EQ(IconCorner(1, 1), at) << "the icon where the click was";
    auto stored = StoredNotes();
    ASSERT_EQ(stored.size(), 1u) << "stored before it is shown";
    const QString id = stored.begin()->first;
    EXPECT_EQ(id, "000001");
    EXPECT_EQ(stored.at(id).status, GetParam().paragraphs ? 2 : 1);

    // The editor beside the icon takes the keys.
    const platform::RECT icon = PaneAt(1).NoteRects[1];
    QWidget* editor = NotePadFrm::Form();
    EXPECT_EQ(editor->pos(), MainFrm::Widget()->mapToGlobal(QPoint(icon.right + 2, icon.bottom + 2)));
    EXPECT_EQ(fixture::KeyboardTarget(editor), NotePadFrm::Text1()->Widget());
    fixture::UserType(editor, "first line");
    fixture::UserKey(editor, Qt::Key_Return, "\r");
    fixture::UserType(editor, "second");
    fixture::UserClick(editor, QPoint(8, 8));  // the close box
    ASSERT_FALSE(NotePadFrm::IsLoaded());
    EXPECT_EQ(StoredNotes().at(id).content, "first line\nsecond");
    EXPECT_EQ(PaneAt(1).CurNote, 0) << "closing the editor on the current note clears it";

    QuitAndStartAgain();
    ASSERT_EQ(WindowBas().WinCount, 2);
    for (int position : {1, 2}) {
        ASSERT_EQ(PaneAt(position).NoteCount, 1) << position;
        EXPECT_EQ(PaneAt(position).Notes[1].Id, id);
        EXPECT_TRUE(IconDrawn(position, 1)) << position;
    }
    EXPECT_EQ(IconCorner(1, 1), at) << "the same place after the restart";
    EXPECT_EQ(IconCorner(2, 1) - QPoint(PaneAt(2).Left, 0), at - QPoint(PaneAt(1).Left, 0)) << "and in the other pane";

    // A double click on the icon in the other pane opens the note; the button
    // comes up once the editor is active.
    Move(IconCentre(2, 1));
    DoubleClickAndHold(IconCentre(2, 1));
    ASSERT_TRUE(NotePadFrm::IsLoaded());
    WaitIdle();
    Release(IconCentre(2, 1));
    EXPECT_EQ(PaneAt(2).CurNote, 1) << "the double-clicked note is current while its editor is open";
    EXPECT_EQ(NotePadFrm::Text1()->Text(), "first line\nsecond");
    fixture::UserClick(NotePadFrm::Form(), QPoint(8, 8));
    ASSERT_FALSE(NotePadFrm::IsLoaded());

    // A drag moves it.
    const QPoint from = IconCentre(1, 1);
    fixture::DragMouse(Main(), from, from + QPoint(40, 30));
    WaitIdle();
    EXPECT_EQ(IconCorner(1, 1), at + QPoint(40, 30));
    EXPECT_EQ(PaneAt(1).CurNote, 1);
    const StoredNote moved = StoredNotes().at(id);
    EXPECT_EQ(QPoint(moved.x, moved.y) != QPoint(stored.at(id).x, stored.at(id).y) ||
                  moved.wordId != stored.at(id).wordId || moved.paraghId != stored.at(id).paraghId,
              true);

    // The pane menu over the icon deletes it from every pane.
    Move(IconCentre(2, 1));
    RightClick(IconCentre(2, 1));
    fixture::ReleaseOnPaneMenuItem(kMenuDeleteNote);
    EXPECT_FALSE(PictMenuVisible());
    WaitIdle();
    EXPECT_EQ(PaneAt(1).NoteCount, 0);
    EXPECT_EQ(PaneAt(2).NoteCount, 0);
    EXPECT_TRUE(StoredNotes().empty());
    EXPECT_TRUE(fixture::Messages().empty());
}

TEST_P(BuiltDataNotes, AClickOnAnEmptyPanePlacesNothing) {
    StartTwoPanes();
    Click(MainFrm::ImgButnRect(12).center());
    ASSERT_TRUE(SelNotePadFrm::IsLoaded());
    WaitIdle();
    WindowRec& r = PaneAt(2);
    const QPoint below(r.TextRect.X + 30, r.TextRect.Y + r.TextRect.H - 4);
    r.Scroll.Value = r.LineCount + 5;  // scrolled past every line: nothing drawn
    r.FirstDrawnLine = r.LastDrawnLine = 0;
    Move(below);
    Click(below);
    EXPECT_FALSE(NotePadFrm::IsLoaded());
    EXPECT_EQ(MainBas().BusyFlag, 0);
    EXPECT_TRUE(StoredNotes().empty());
}

// The pane menu opened on the icon of a note whose editor is open stands over
// the editor: the editor lies beside the icon, where the menu opens.
TEST_P(BuiltDataNotes, ThePaneMenuOnTheIconOfAnOpenNoteStandsOverItsEditor) {
    StartTwoPanes();
    Click(MainFrm::ImgButnRect(12).center());
    WaitIdle();
    const QPoint at = TextPoint(1, 37);
    Move(at);
    Click(at);
    ASSERT_TRUE(NotePadFrm::IsLoaded());
    WaitIdle();
    const QPoint icon = IconCentre(1, 1);
    QCursor::setPos(Main()->mapToGlobal(icon));  // the pointer itself: the menu opens at it
    Move(icon);
    RightClick(icon);
    ASSERT_TRUE(PictMenuVisible());
    const QRect menu(Main()->mapToGlobal(PictMenuRect().topLeft()), PictMenuRect().size());
    const QRect overlap = menu.intersected(NotePadFrm::Form()->frameGeometry());
    ASSERT_FALSE(overlap.isEmpty()) << "the menu opens where the editor lies";
    QWidget* top = QApplication::widgetAt(overlap.center());
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->window(), NotePadFrm::Form()) << "not under the editor";
    EXPECT_NE(top->window(), Main());
    // What the user sees there is the menu: its item opens... the note it is on.
    fixture::ReleaseOnPaneMenuItem(kMenuOpenNote);
    EXPECT_FALSE(PictMenuVisible());
    EXPECT_TRUE(NotePadFrm::IsLoaded());
}

// Esc in the main window hides the notes window: to the user it is closed, so
// a click in the text is an ordinary click again, with the ordinary pointer.
TEST_P(BuiltDataNotes, AfterEscHidesTheNotesWindowAClickInTheTextPlacesNothing) {
    StartTwoPanes();
    Click(MainFrm::ImgButnRect(12).center());
    ASSERT_TRUE(SelNotePadFrm::IsShown());
    WaitIdle();
    const QPoint at = TextPoint(1, 37);
    Move(at);
    EXPECT_EQ(FormCursor(), kNotePagePointer) << "the note pointer while it shows";
    fixture::UserKey(Main(), Qt::Key_Escape);
    ASSERT_FALSE(SelNotePadFrm::IsShown());
    for (const QPoint p : {at, TextPoint(2, 51)}) {
        Move(p + QPoint(1, 0));
        Move(p);
        EXPECT_NE(FormCursor(), kNotePagePointer) << "no note pointer once it is hidden";
        Click(p);
        EXPECT_FALSE(NotePadFrm::IsLoaded());
        WaitIdle();
    }
    EXPECT_TRUE(StoredNotes().empty());
    EXPECT_EQ(PaneAt(1).NoteCount, 0);
    EXPECT_EQ(PaneAt(2).NoteCount, 0);
    // Open again from its button, it places as before.
    Click(MainFrm::ImgButnRect(12).center());
    ASSERT_TRUE(SelNotePadFrm::IsShown());
    WaitIdle();
    Move(at);
    Click(at);
    EXPECT_TRUE(NotePadFrm::IsLoaded());
    EXPECT_EQ(StoredNotes().size(), 1u);
}

// Ketrin and Palvo on one data folder: a note written in Ketrin holds
// characters GBK lacks. Palvo shows it whole, leaves it as it was when only
// opened, and keeps every character the user did not touch when it is edited.
TEST_P(BuiltDataNotes, PalvoNeverRewritesANoteOfKetrinItOnlyOpenedAndKeepsWhatTheUserDidNotTouch) {
    const QString written = QString::fromUtf8("Judæa ænon café ß ñ © € 😀");
    StartTwoPanes();
    Click(MainFrm::ImgButnRect(12).center());
    WaitIdle();
    const QPoint at = TextPoint(1, 37);
    Move(at);
    Click(at);
    ASSERT_TRUE(NotePadFrm::IsLoaded());
    WaitIdle();
    QWidget* editor = NotePadFrm::Form();
    fixture::UserType(editor, written.chopped(2));
    fixture::UserKey(editor, 0, written.right(2));  // one key, as an input method gives it
    fixture::UserClick(editor, QPoint(8, 8));
    ASSERT_FALSE(NotePadFrm::IsLoaded());
    ASSERT_EQ(StoredNotes().size(), 1u);
    const QString id = StoredNotes().begin()->first;
    ASSERT_EQ(StoredNotes().at(id).content.toStdString(), written.toStdString()) << "Ketrin stores it whole";

    QuitAndStartAgain([] { SetCurrentEdition(PalvoEdition()); });
    ASSERT_EQ(PaneAt(2).NoteCount, 1);
    const auto openInPane2 = [] {
        Move(IconCentre(2, 1));
        DoubleClickAndHold(IconCentre(2, 1));
        Release(IconCentre(2, 1));
        EXPECT_TRUE(NotePadFrm::IsLoaded());
        WaitIdle();
    };
    const auto storedText = [&id] {
        SetCurrentEdition(KetrinEdition());  // the stored text as Ketrin reads it
        const QString text = StoredNotes().at(id).content;
        SetCurrentEdition(PalvoEdition());
        return text;
    };
    openInPane2();
    ASSERT_TRUE(NotePadFrm::IsLoaded());
    EXPECT_EQ(NotePadFrm::Text1()->ShownText().toStdString(), written.toStdString()) << "shown whole";
    fixture::UserClick(NotePadFrm::Form(), QPoint(8, 8));
    ASSERT_FALSE(NotePadFrm::IsLoaded());
    EXPECT_EQ(storedText().toStdString(), written.toStdString()) << "only opened: not rewritten";

    openInPane2();
    ASSERT_TRUE(NotePadFrm::IsLoaded());
    editor = NotePadFrm::Form();
    fixture::UserKey(editor, Qt::Key_End, QString(), Qt::ControlModifier);
    fixture::UserType(editor, QString::fromUtf8(" 神"));
    fixture::UserClick(editor, QPoint(8, 8));
    ASSERT_FALSE(NotePadFrm::IsLoaded());
    EXPECT_EQ(storedText().toStdString(), (written + QString::fromUtf8(" 神")).toStdString()) << "edited: the untouched characters kept";
    EXPECT_TRUE(fixture::Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Layouts, BuiltDataNotes,
                         ::testing::Values(PaneSetup{"KjvVerses", fixture::kBuiltKjv, "43:3:14", false},
                                           PaneSetup{"KjvParagraphs", fixture::kBuiltKjv, "43:3:14", true},
                                           PaneSetup{"ChineseVerses", 1, "43:3:1", false},
                                           PaneSetup{"ChineseParagraphs", 1, "43:3:1", true}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
