// Keys and the double click on the real window.
#include "tests/keys/WindowFixture.h"

#include "annotations/NotePadBas.h"
#include "annotations/NotePadFrm.h"
#include "mainwindow/HookBas.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"
#include "panes/TextSelection.h"
#include "panes/WindowBas.h"
#include "platform/System.h"
#include "search/FindFrm.h"
#include "panes/WindowDraw.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWidget>

namespace keystest {
namespace {

using Keys = WindowTest;

// The text of words first..last of a line, joined.
QString WordsText(const WindowRec& r, int line, int first) {
    // `first` counts from the line's first word, and the line's last word is included. With
    // FirstWord 10, LastWord 14 and first = 1, words 11 to 14 are joined; a `first` past the end
    // gives an empty text.
    QString text;
    for (int w = r.Lines[line].FirstWord + first; w <= r.Lines[line].LastWord; ++w) text += r.Words[w].Text;
    return text;
}

// Pane 1 shows its chapter verse by verse.
void VerseLayout() {
    // The flag is changed in the version table, so the content must be loaded again for the pane
    // to take it over, and then drawn for its rows and lines to fit.
    VersionBas().VersionTable[1].ParaghFlag[1] = 0;
    LoadWindowContent(1);
    DrawWindowText(1, true);
    ASSERT_EQ(PaneAt(1).ParaghFlag, 0);
}

TEST_F(Keys, EscClosesTheShownPopUpThenThePrograms) {
    ShowAndActivate();
    FindFrm::Show();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(FindFrm::IsShown());
    EXPECT_TRUE(MainFrm::IsLoaded()) << "the first Esc only closes the pop-up";
    // This Esc closes the window during the press, so Key sends no release.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(MainFrm::IsLoaded()) << "a hidden, still loaded pop-up does not swallow Esc";
}

TEST_F(Keys, NothingHappensWhileBusy) {
    ShowAndActivate();
    // Esc with no pop-up shown would close the window, so a window still loaded afterwards proves
    // that the key was dropped.
    MainBas().BusyFlag = -1;
    Key(Qt::Key_Escape);
    EXPECT_TRUE(MainFrm::IsLoaded());
    MainBas().BusyFlag = 0;
}

TEST_F(Keys, PageKeysStopTheArrowRepeatAndLeaveThePageStateOff) {
    ShowAndActivate();
    MainFrm::MainFrmState& s = MainFrm::State();
    for (int key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
        // Started again in each round, as if an arrow were being held, so finding it off
        // afterwards is the page key's doing.
        s.ArrowTimer.SetInterval(500);
        s.ArrowTimer.SetEnabled(true);
        Key(key);
        EXPECT_FALSE(s.ArrowTimer.Enabled()) << key;
        EXPECT_EQ(MainFrm::ScrollState().TrackPressFlag, 0) << key;
        EXPECT_EQ(MainFrm::ScrollState().SteppedFlag, 0) << key;
        // The scroll code tells the direction, 300 for up and 400 for down, and is still there
        // after the release has cleared the two flags above.
        EXPECT_EQ(MainFrm::ScrollState().ScrollCode, key == Qt::Key_PageUp ? 300 : 400);
    }
}

TEST_F(Keys, F1ToF8OpenTheHelpAndF9DoesNot) {
    QTemporaryDir dir;
    const QString help = dir.path() + "/vorla.chm";
    QFile(help).open(QIODevice::WriteOnly);
    QStringList opened;
    // The opener only records the path and reports success, so no help viewer is started.
    platform::SetDesktopOpenerForTests([&](const QString& path) {
        opened << path;
        return true;
    });
    ShowAndActivate();
    MainBas().HelpFile = help;
    Key(Qt::Key_F5);
    EXPECT_EQ(opened, QStringList{help});
    Key(Qt::Key_F9);
    EXPECT_EQ(opened.size(), 1);
    // The opener refers to the local `opened`, so it must be taken out before the test returns.
    platform::SetDesktopOpenerForTests(nullptr);
}

TEST_F(Keys, AWheelNotchOverAnotherPaneMakesItActiveBeforeItScrolls) {
    ShowAndActivate({{"DisplayMode", "2"}, {"WinClosed2", "False"}});
    ASSERT_EQ(WindowBas().WinCount, 2);
    WindowBas().ActiveWin = 1;
    // Stands for a wheel notch over pane 2, which reaches the window as an arrow key. Handling the
    // key makes that pane active and sets WheelWin back to -1, so the Down key that follows counts
    // as a real one.
    HookBas().WheelWin = 2;
    Key(Qt::Key_Up);
    EXPECT_EQ(WindowBas().ActiveWin, 2);
    EXPECT_EQ(HookBas().WheelWin, -1);
    Key(Qt::Key_Down);
    EXPECT_EQ(WindowBas().ActiveWin, 2) << "a real arrow key moves the active pane";
}

TEST_F(Keys, CtrlCWithoutASelectionCopiesTheWholeActivePane) {
    ShowAndActivate();
    VerseLayout();
    // Win 0 means that no pane holds a selection.
    WindowBas().CurSelection.Win = 0;
    Key(Qt::Key_C, Qt::ControlModifier);
    const QString copied = platform::ClipboardGetText();
    const WindowRec& r = PaneAt(1);
    ASSERT_GT(r.RowCount, 2);
    // Verses are copied as chapter:number, two blanks and the text, after an empty line. Only this
    // part is compared, so what stands before it is left open.
    EXPECT_TRUE(copied.contains("\r\n\r\n1:1  " + r.Rows[1].Text + "\r\n1:2  " + r.Rows[2].Text)) << copied.toStdString();
}

// End to end: a drag over the text of the real window, Ctrl+C, the clipboard.
TEST_F(Keys, ADragSelectionInTheWindowIsWhatCtrlCCopies) {
    ShowAndActivate();
    VerseLayout();
    const WindowRec& r = PaneAt(1);
    ASSERT_GE(r.LineCount, 3);
    const int h = r.LineHeight + r.LineSpacing;
    const WordEntry& second = r.Words[r.Lines[1].FirstWord + 1];
    const int pressX = r.TextRect.X + second.X + 1, pressY = r.TextRect.Y + r.LineHeight / 2;
    Mouse(QEvent::MouseButtonPress, pressX, pressY, Qt::LeftButton);
    ASSERT_EQ(WindowBas().CurSelection.Win, 1) << "the press starts the selection";
    const WordEntry& last2 = r.Words[r.Lines[2].LastWord];
    const int endX = r.TextRect.X + last2.X + last2.Width + 3, endY = r.TextRect.Y + h + r.LineHeight / 2;
    Mouse(QEvent::MouseMove, (pressX + endX) / 2, pressY, Qt::LeftButton);
    Mouse(QEvent::MouseMove, endX, endY, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, endX, endY, Qt::NoButton);
    EXPECT_EQ(WindowBas().CurSelection.Win, 1) << "a drag is no click: the selection stays";
    EXPECT_EQ(WindowBas().CurSelection.CurLine, 2);
    Key(Qt::Key_C, Qt::ControlModifier);
    // Line 2 ends the row of line 1 or starts the next verse, whose number
    // comes as chapter:number and a blank after a line end.
    QString expected = WordsText(r, 1, 1);
    if (GetVerseEntryOfLine(1, 2) == GetVerseEntryOfLine(1, 1)) {
        expected += WordsText(r, 2, 0);
    } else {
        const WordEntry& number = r.Words[r.Lines[2].FirstWord];
        ASSERT_EQ(number.Tags, "VERSE");
        // The number is written out here, so the words are taken from the one after it: verse 2 of
        // chapter 1 gives a line end, "1:2 " and the text.
        expected += "\r\n" + QString::number(r.Chapter) + ":" + number.Text + " " + WordsText(r, 2, 1);
    }
    EXPECT_EQ(platform::ClipboardGetText(), expected);

    FindFrm::Show();  // with the search window open: the plain text
    Key(Qt::Key_C, Qt::ControlModifier);
    QString plain = expected;
    // The same selection is copied without the line end and the chapter:number mark.
    plain.remove("\r\n").remove(QString::number(r.Chapter) + ":" + r.Words[r.Lines[2].FirstWord].Text + " ");
    EXPECT_EQ(platform::ClipboardGetText(), plain);
    FindFrm::Unload();
}

TEST_F(Keys, ADoubleClickOnANoteIconOpensTheEditorOnThatNote) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    MainFrm::MainFrmState& s = MainFrm::State();
    auto doubleClick = [&] {
        // Both double clicks hit the same point; the drag state alone decides whether it counts as
        // a note icon.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(300, 200), Window()->mapToGlobal(QPointF(300, 200)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window(), &e);
    };
    s.DragKind = 0;
    doubleClick();
    EXPECT_FALSE(NotePadFrm::IsLoaded()) << "not over a note icon";

    r.NoteCount = 2;
    // Notes are counted from 1, so note 2 needs three entries. CurNote starts at 1 to make the
    // change to 2 visible.
    r.Notes.resize(3);
    r.CurNote = 1;
    s.DragKind = 12;
    s.NoteWin = 1;
    s.NoteIndex = 2;
    doubleClick();
    EXPECT_TRUE(NotePadFrm::IsLoaded());
    EXPECT_EQ(r.CurNote, 2);
    EXPECT_EQ(NotePadBas().NotePadPane, 1);
    EXPECT_EQ(NotePadBas().NotePadIndex, 2);
    NotePadFrm::Unload();
    s.DragKind = 0;
}

}  // namespace
}  // namespace keystest
