// Undo and redo of views: what a snapshot brings back, how the two stacks
// grow and shrink, and the exact top line across widths.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/UndoBas.h"
#include "search/FindBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"

namespace {

using fixture::InputTest;

// Takes snapshots of the whole view, changes it and brings it back with toolbar buttons 5 (undo)
// and 6 (redo). Going back moves the view being left onto the opposite stack, so undo feeds redo
// and redo feeds undo; while search results are shown, nothing is kept on either. UndoTop and
// RedoTop are the indexes of the newest entries and are -1 when empty. Some tests work on the
// stacks alone, by pushing and popping directly or by setting the search state by hand.
class UndoRedo : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        UseSmallBookTable();
    }
    // Arrow 6 is the next chapter; the click pushes a snapshot of the view before it moves.
    void StepChapter(int position) { ClickTitleArrow(position, 6); }
};

TEST_F(UndoRedo, ChangeUndoChangeRedoRestoresTheExactViews) {
    WriteSetting("DisplayMode", "2");
    WriteSetting("WinClosed2", "False");
    // With both panes unlinked, change A touches pane 1 alone and change B pane 2 alone, so the
    // views compared below cannot be mixed up.
    WriteSetting("LockFlag1", "False");
    WriteSetting("LockFlag2", "False");
    ShowAndActivate();
    UseSmallBookTable();
    const QStringList start = View();

    StepChapter(1);  // change A
    const QStringList afterA = View();
    ASSERT_NE(afterA, start);
    EXPECT_EQ(UndoBas().UndoTop, 0);
    EXPECT_TRUE(MainFrm::ImgButnVisible(5)) << "undo enabled by the push that filled the stack";
    EXPECT_FALSE(MainFrm::ImgButnVisible(6));

    MainFrm::ImgButnClick(5);  // undo
    EXPECT_EQ(View(), start);
    EXPECT_EQ(UndoBas().UndoTop, -1);
    EXPECT_FALSE(MainFrm::ImgButnVisible(5));
    EXPECT_TRUE(MainFrm::ImgButnVisible(6)) << "redo enabled";

    StepChapter(2);  // change B after the undo
    const QStringList afterB = View();
    EXPECT_EQ(UndoBas().RedoTop, 0) << "a new change keeps the redo stack";
    EXPECT_TRUE(MainFrm::ImgButnVisible(6));

    MainFrm::ImgButnClick(6);  // redo: the view that the undo left, i.e. after A
    EXPECT_EQ(View(), afterA);
    EXPECT_EQ(UndoBas().RedoTop, -1);
    EXPECT_FALSE(MainFrm::ImgButnVisible(6));
    EXPECT_EQ(UndoBas().UndoTop, 1) << "the redo pushed the view it left";

    // The undo stack now holds the start view and, above it, the view after B that the redo left.
    // The first undo therefore brings back B and the second the start.
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), afterB);
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), start);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(UndoRedo, TheTopLineComesBackByCharacterAfterTheWidthChanged) {
    QFile::remove(folder.Data() + "kjv.idx");
    fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 40, 30}, "");
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.HasScroll, -1);
    // A top line inside a verse, not its first line.
    qint32 top = 0;
    for (qint32 i = 1; i <= r.RowCount && top == 0; ++i)
        if (r.Rows[i].LastLine > r.Rows[i].FirstLine && r.Rows[i].FirstLine > 3) top = r.Rows[i].FirstLine + 1;
    ASSERT_GT(top, 0);
    r.Scroll.Value = top;
    // The place reads as row:offset, the offset counting characters from the start of the row. It
    // cannot be 0 here, because the top is not the row's first line.
    const QString place = GetTopPosition(1);
    ASSERT_FALSE(place.endsWith(":0")) << place.toStdString();
    // Pushed before the window is maximised, so the snapshot names the place as it was at the old
    // width.
    PushUndo();
    const QString firstWord = r.Words[r.Lines[top].FirstWord].Text;

    MainFrm::ImgButnClick(3);  // maximised: a wider pane, other line breaks
    ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
    MainFrm::ImgButnClick(5);  // undo
    const qint32 restored = PaneAt(1).Scroll.Value;
    const WindowRec& p = PaneAt(1);
    // The restored top line holds the character the snapshot named.
    QString before;
    const VerseEntry& row = p.Rows[place.section(':', 0, 0).toInt()];
    for (qint32 l = row.FirstLine; l < restored; ++l)
        for (qint32 w = p.Lines[l].FirstWord; w <= p.Lines[l].LastWord; ++w) before += p.Words[w].Text;
    QString through = before;
    for (qint32 w = p.Lines[restored].FirstWord; w <= p.Lines[restored].LastWord; ++w) through += p.Words[w].Text;
    const int offset = place.section(':', 1, 1).toInt();
    // The named character must lie on the restored line: not in the text above it, but before that
    // line's end. With offset 45 and lines of 40 characters, 40 <= 45 and 80 > 45, so the second
    // line is right.
    EXPECT_LE(before.size(), offset);
    EXPECT_GT(through.size(), offset);
    EXPECT_NE(firstWord, QString());
}

TEST_F(UndoRedo, LineFromPositionFallsBackSafely) {
    ShowAndActivate();
    WindowRec& r = PaneAt(1);
    ASSERT_GT(r.RowCount, 0);
    struct Case { const char* text; qint32 expected; } cases[] = {
        {"", 1}, {"abc", 1}, {"9999:0", 1}, {"0:0", 1}, {"x:y", 1},
        {"1:0", r.Rows[1].FirstLine}, {"1:100000", r.Rows[1].FirstLine},
    };
    for (const Case& c : cases) {
        r.TopPosition = c.text;
        EXPECT_EQ(GetLineFromPosition(1), c.expected) << c.text;
    }
}

TEST_F(UndoRedo, AFullStackDropsItsOldestSnapshot) {
    ShowAndActivate();
    SettingsBasState& set = SettingsBas();
    // The marks run from 0 to kMaxSnapshots + 2. The last three pushes each drop the oldest entry,
    // so marks 0, 1 and 2 are gone and 3 is at the front.
    for (int i = 0; i < kMaxSnapshots + 3; ++i) {
        set.WinRate1 = i;  // marks each snapshot
        PushUndo();
    }
    const UndoBasState& u = UndoBas();
    EXPECT_EQ(u.UndoTop, kMaxSnapshots - 1);
    EXPECT_EQ(int(u.UndoStack.size()), kMaxSnapshots);
    EXPECT_EQ(u.UndoStack.front().WinRate1, 3.0) << "the three oldest went";
    EXPECT_EQ(u.UndoStack.back().WinRate1, double(kMaxSnapshots + 2));
    // A pop returns the index of the entry taken, and the entry stays in the vector, so the caller
    // can still read the view from it.
    EXPECT_EQ(PopUndo(), kMaxSnapshots - 1);
    EXPECT_EQ(u.UndoStack[size_t(kMaxSnapshots - 1)].WinRate1, double(kMaxSnapshots + 2)) << "readable after the pop";
}

TEST_F(UndoRedo, WithSearchResultsShownNothingIsPushedAndUndoLeavesThem) {
    ShowAndActivate();
    UseSmallBookTable();
    StepChapter(1);
    const int undoTop = UndoBas().UndoTop;
    // No search is run; the state is set as if results were on screen. The step before this pushed
    // chapter 1, which is the view the undo has to show again.
    FindBas().FindResultShown = -1;
    FindBas().FindSavedKind = "BIBLE";
    PushUndo();
    EXPECT_EQ(UndoBas().UndoTop, undoTop) << "no snapshot while results are shown";
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(FindBas().FindResultShown, 0);
    EXPECT_EQ(UndoBas().RedoTop, -1) << "leaving the results keeps nothing for redo";
    EXPECT_FALSE(MainFrm::ImgButnVisible(6)) << "redo stays disabled";
    EXPECT_EQ(PaneAt(1).Chapter, 1);
}

TEST_F(UndoRedo, EmptyStacksPopNothing) {
    EXPECT_EQ(PopUndo(), -1);
    EXPECT_EQ(PopRedo(), -1);
    // A pop from an empty stack must leave the top at -1 and not count further down.
    EXPECT_EQ(UndoBas().UndoTop, -1);
    MainFrm::UndoView();  // without a window and without snapshots
    EXPECT_EQ(UndoBas().RedoTop, -1);
}

}  // namespace
