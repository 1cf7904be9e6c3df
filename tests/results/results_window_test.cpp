// The results pane in the real main window, headless: a search run through the
// engine takes the panes over; clicks open a book and follow a verse; every
// road out brings the view from before the search back, once.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/UndoBas.h"
#include "panes/WindowDraw.h"
#include "platform/Settings.h"
#include "search/FindBas.h"
#include "search/FindResults.h"
#include "search/FindTree.h"
#include "search/FindView.h"
#include "startup/BibleBas.h"
#include "startup/ExitBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

using fixture::InputTest;

// Shared base of the tests below. Search drives the engine directly instead of the search window,
// while Send and MoveAndClick go through Qt mouse events. The Expect helpers hold the two states
// the tests compare: results on show, and reading again. The program's flags tested here use -1
// for true and 0 for false.
class ResultsWindow : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // Captions for the results head, so that its items are drawn and can be clicked.
        QStringList& ui = TextTables().UiStrings;
        while (ui.size() <= 170) ui << QString();
        // The padding above makes the list at least 171 long, so the highest code here, 115, is in
        // range. Each caption spells its own code, 41 becoming "ui41", which a test can compare
        // with what a pane drew.
        for (int code : {19, 41, 42, 43, 68, 114, 115}) ui[code] = QString("ui%1").arg(code);
    }

    // Runs `query` over version 1 as the search window does and shows the results.
    static FindStatus Search(const QString& query) {
        // The verse tables of the fixture's database, as its book table names them.
        for (int b = 1; b <= 66; ++b) BibleBas().VolTableName[b] = QString("book%1").arg(b);
        // Puts the first-use conditions back, so that nothing set by an earlier search in the same
        // test narrows this one. The version is chosen after that and before PrepareFindRun.
        InitFindCondition();
        VersionBasState& v = VersionBas();
        for (int i = 1; i <= v.VersionCount; ++i) v.VersionTable[i].FindChecked = i == 1 ? -1 : 0;
        PrepareFindRun(query);
        const FindStatus status = RunFind();
        // ADD_FAILURE records the failure and goes on, where a fatal ASSERT could not be used in a
        // function that returns a value. The working lists are therefore still released below.
        if (status != FindStatus::Done) ADD_FAILURE() << FindBas().FindReport.toStdString();
        // Must come before ReleaseFindWork, which frees the working lists. A search that finds
        // nothing skips it, so results kept from an earlier search stay as they are.
        if (status == FindStatus::Done && FindBas().FindHitCount > 0) KeepFindResult();
        ReleaseFindWork();
        ShowFindResultWindow();
        return status;
    }

    // sendEvent delivers at once, so the event can live on the stack; processEvents then runs what
    // the handlers queued, before the test looks at the window. `button` is the one that changed
    // and `held` those down afterwards, so a release names the left button but holds none.
    static void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* w = MainFrm::Widget();
        QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
        QApplication::processEvents();
    }

    // The pointer comes to the point, then a left click: what a user does.
    static void MoveAndClick(QPoint p) {
        Send(QEvent::MouseMove, p - QPoint(1, 0), Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }

    // Hot spots count from 1, and the result is null when the pane has no such tag. The pointer
    // leads into the pane's own record, so look it up again after a click that may lay the pane
    // out anew.
    static const HotSpot* SpotOf(int position, const QString& tag) {
        const WindowRec& r = PaneAt(position);
        for (int i = 1; i <= r.HotSpotCount; ++i)
            if (r.HotSpots[i].Tag == tag) return &r.HotSpots[i];
        return nullptr;
    }

    // Gives the kinds in position order, so a test can tell both which panes are open and where
    // they stand.
    static QStringList Kinds() {
        QStringList kinds;
        for (int k = WindowBas().FirstWin; k <= WindowBas().WinCount; ++k) kinds << PaneAt(k).Nature;
        return kinds;
    }

    // What the take-over must have done.
    void ExpectResultsShown() {
        EXPECT_EQ(FindBas().FindResultShown, -1);
        // A fatal check, because the lines after it read pane 3. It leaves only this helper; the
        // calling test runs on.
        ASSERT_EQ(WindowBas().WinCount, 3);
        EXPECT_EQ(PaneAt(3).Nature, "SEARCH");
        // One node remains even when no hit passes the testament filter, so only a count above 1
        // shows that a book was listed.
        EXPECT_GT(FindTree().FindNodeCount, 1);
        EXPECT_GT(PaneAt(3).LineCount, 1);
    }

    // What every road out must leave.
    void ExpectReadingAgain(const QStringList& view, int undoTop) {
        EXPECT_EQ(View(), view);
        EXPECT_EQ(FindBas().FindResultShown, 0);
        EXPECT_FALSE(Kinds().contains("SEARCH"));
        EXPECT_EQ(FindBas().KeptFindHitCount, 0) << "the results are freed";
        EXPECT_EQ(FindTree().FindNodeCount, 0);
        EXPECT_EQ(UndoBas().UndoTop, undoTop) << "the view before the search was taken once";
    }
};

// Every verse of the fixture holds its own words w<verse>x<word>c<chapter>:
// hits 1:2, 2:5 and 2:7 of book 1.
constexpr const char* kQuery = "w2x1c1<OR>w5x3c2<OR>w7x3c2";

// The first four roads restore the saved view; ClosePane only removes the results pane and is
// checked separately.
enum class Road { Undo, HeadItem, PaneMenuClose, DisplayMode, ClosePane };

class LeavingResults : public ResultsWindow, public ::testing::WithParamInterface<Road> {};

TEST_P(LeavingResults, EveryRoadOutBringsTheViewBeforeTheSearchBack) {
    ShowAndActivate();
    UseSmallBookTable();
    const QStringList before = View();
    const int undoTop = UndoBas().UndoTop;
    ASSERT_EQ(Search(kQuery), FindStatus::Done);
    ExpectResultsShown();
    EXPECT_EQ(UndoBas().UndoTop, undoTop + 1) << "the take-over saved the view";

    switch (GetParam()) {
        // Button 5 is undo, 6 is redo and 4 closes the program.
        case Road::Undo: MainFrm::ImgButnClick(5); break;
        case Road::HeadItem: {
            WindowRec& r = PaneAt(3);
            // HitRect holds left, top, right and bottom. A rectangle of 10, 4, 30, 20 would be
            // clicked at its middle, 20, 12.
            const auto& hit = r.TitleItems[1].HitRect;
            ASSERT_GT(hit[2], hit[0]) << "item 1 is drawn";
            // The hovered item is set directly, so this road does not depend on an earlier pointer
            // move having found it.
            r.HoverTitleItem = 1;
            Click(QPoint((hit[0] + hit[2]) / 2, (hit[1] + hit[3]) / 2));
            break;
        }
        case Road::PaneMenuClose: MainFrm::CloseResultsPane(3); break;
        case Road::DisplayMode: MainFrm::SwitchDisplayMode(); break;
        case Road::ClosePane: {
            // Closing the pane as a pane keeps the others: the results are left, no view restored.
            MainFrm::CloseOneWindow(3);
            EXPECT_EQ(FindBas().FindResultShown, 0);
            EXPECT_FALSE(Kinds().contains("SEARCH"));
            EXPECT_EQ(FindBas().KeptFindHitCount, 0);
            // Three panes less the results pane: the reading panes stay open, so this is not the
            // view from before the search. Hence the return before the shared check.
            EXPECT_EQ(WindowBas().WinCount, 2);
            return;
        }
    }
    ExpectReadingAgain(before, undoTop);
}

INSTANTIATE_TEST_SUITE_P(Roads, LeavingResults,
                         ::testing::Values(Road::Undo, Road::HeadItem, Road::PaneMenuClose, Road::DisplayMode,
                                           Road::ClosePane));

TEST_F(ResultsWindow, RedoLeavesTheResultsForTheViewItHolds) {
    ShowAndActivate();
    UseSmallBookTable();
    const QStringList before = View();
    ClickTitleArrow(1, 6);  // the next chapter
    const QStringList stepped = View();
    ASSERT_NE(stepped, before);
    // Stepping on and undoing again leaves the stepped view on the redo stack, which is what the
    // redo below must reach from the results.
    MainFrm::ImgButnClick(5);
    ASSERT_EQ(View(), before);
    // The tops are indexes: 0 means one entry and -1 an empty stack.
    ASSERT_EQ(UndoBas().RedoTop, 0);
    const int undoTop = UndoBas().UndoTop;

    ASSERT_EQ(Search(kQuery), FindStatus::Done);
    ExpectResultsShown();
    MainFrm::ImgButnClick(6);
    EXPECT_EQ(View(), stepped);
    EXPECT_EQ(FindBas().FindResultShown, 0);
    EXPECT_FALSE(Kinds().contains("SEARCH"));
    EXPECT_EQ(FindBas().KeptFindHitCount, 0);
    // The search saved one view, and the redo adds none for the results it leaves. The next undo
    // therefore goes straight to the reading view, not back to the results.
    EXPECT_EQ(UndoBas().UndoTop, undoTop + 1) << "the view before the search stays on the undo stack";
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), before);
}

TEST_F(ResultsWindow, AnExchangedResultsPaneIsStillTheOneReloadedAndGivenItsKindBack) {
    ShowAndActivate();
    UseSmallBookTable();
    ASSERT_EQ(Search(kQuery), FindStatus::Done);
    // Taken while the results are on show: pane 1 went on reading, so its kind is the one to look
    // for after the exchange.
    const QString readingKind = PaneAt(1).Nature;
    MainFrm::ExchangeWindow(1, 3);
    ASSERT_EQ(PaneAt(1).Nature, "SEARCH");
    // The handler is told the position, now 1. Code that still took position 3 for the results
    // pane would reload a reading pane instead.
    MainFrm::SearchTitleButnClick(1, 8);  // all -> Old Testament, in the pane that shows the results
    EXPECT_EQ(FindView().TestamentFilter, 2);
    EXPECT_EQ(PaneAt(1).Nature, "SEARCH");
    EXPECT_EQ(PaneAt(1).TitleItems[4].Text, UiString(41)) << "the results pane was laid out again";
    EXPECT_EQ(PaneAt(3).Nature, readingKind) << "the reading pane at position 3 was left alone";

    // FindSavedKind belongs to the pane the results took over. With the results pane itself
    // closed, neither remaining pane may be given it.
    MainFrm::CloseOneWindow(1);
    EXPECT_EQ(FindBas().FindResultShown, 0);
    EXPECT_EQ(Kinds(), (QStringList{readingKind, readingKind})) << "no reading pane took the saved kind";
}

TEST_F(ResultsWindow, FourPanesLoseTheFourthAndGetItBackOnUndo) {
    // The settings are written before the window is shown, since its panes are set up from them;
    // the size check below proves that they took effect.
    WriteSetting("DisplayMode", "4");
    for (int n = 2; n <= 4; ++n) WriteSetting(QString("WinClosed%1").arg(n), "False");
    ShowAndActivate();
    UseSmallBookTable();
    const QStringList before = View();
    ASSERT_EQ(before.size(), 4);
    ASSERT_EQ(Search(kQuery), FindStatus::Done);
    ExpectResultsShown();
    EXPECT_EQ(View().mid(0, 2), before.mid(0, 2)) << "panes 1 and 2 keep reading";
    EXPECT_EQ(FindBas().FindSavedKind, "BIBLE") << "the kind pane 3 showed";
    MainFrm::ImgButnClick(5);
    // Nothing was saved before the search, so undoing its one entry takes the top from 0 to -1.
    ExpectReadingAgain(before, -1);
}

TEST_F(ResultsWindow, QuittingWhileResultsShowStoresTheReadingView) {
    ShowAndActivate();
    ASSERT_EQ(WindowBas().WinCount, 1);
    ASSERT_EQ(Search(kQuery), FindStatus::Done);
    ExpectResultsShown();
    MainFrm::ImgButnClick(4);  // close: the program ends
    // Flushed before reading back, so that the checks see what quitting stored. Their default is
    // empty, so a setting that was never written fails too.
    settings::FlushSettings();
    // Three panes were open at the end, yet the stored mode is the single pane from before the
    // search, with panes 2 and 3 closed.
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "DisplayMode", ""), "1");
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "WinClosed1", ""), "False");
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "WinClosed2", ""), "True");
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "WinClosed3", ""), "True");
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "Code1", ""), "1:1:1");
}

TEST_F(ResultsWindow, OpenABookFollowAVerseAndUndoBackToReading) {
    ShowAndActivate();
    UseSmallBookTable();
    const QStringList before = View();
    ASSERT_EQ(Search(kQuery), FindStatus::Done);
    ExpectResultsShown();

    // The number in the tag is the node's index in the tree, so this click must open FindNodes[3].
    const HotSpot* book = SpotOf(3, "RESULTHEAD,3");
    ASSERT_NE(book, nullptr) << "book 1's caption is clickable";
    MoveAndClick(QPoint((book->X1 + book->X2) / 2, (book->Y1 + book->Y2) / 2));
    ASSERT_EQ(FindTree().FindNodes[3].Expanded, -1) << "the click opened the book";
    ASSERT_NE(SpotOf(3, "FIND,2"), nullptr) << "its verses are shown";

    // The number after FIND is the hit's place in hit order: 1 is 1:2, 2 is 2:5 and 3 is 2:7. The
    // spot exists only once the book is open.
    const HotSpot* verse = SpotOf(3, "FIND,2");
    MoveAndClick(QPoint((verse->X1 + verse->X2) / 2, (verse->Y1 + verse->Y2) / 2));
    const WindowRec& one = PaneAt(1);
    EXPECT_EQ(one.Volume, 1);
    EXPECT_EQ(one.Chapter, 2);
    EXPECT_EQ(GetTopVerse(1), 5) << "the verse stands at the top of pane 1";
    EXPECT_EQ(one.Nature, "BIBLE");
    EXPECT_EQ(PaneAt(3).Nature, "SEARCH") << "the results stay";
    QStringList highlighted;
    // Tags is a comma-separated list, so it is split to match SEARCH as a whole item. The hit in
    // chapter 1 must not appear, as pane 1 shows chapter 2.
    for (qint32 w = 1; w <= one.WordCount; ++w)
        if (one.Words[size_t(w)].Tags.split(',').contains("SEARCH")) highlighted << one.Words[size_t(w)].Text;
    EXPECT_EQ(highlighted, (QStringList{"w5x3c2", "w7x3c2"})) << "the hits of the chapter, and only they, are highlighted";

    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), before);
    EXPECT_EQ(FindBas().FindResultShown, 0);
}

TEST_F(ResultsWindow, AVerseIsShownVerseByVerseEvenWhenPaneOneReadAnotherVersionsIntroduction) {
    WriteSetting("Version1", "2");
    VersionBas().VersionTable[2].Nature[1] = "INTRO";  // the kind the version table holds for pane record 1
    ShowAndActivate();
    UseSmallBookTable();
    ASSERT_EQ(PaneAt(1).Nature, "INTRO");
    const QStringList before = View();
    ASSERT_EQ(Search(kQuery), FindStatus::Done);
    GotoFindVerse(3, "FIND,2");  // book 1, 2:5
    const WindowRec& one = PaneAt(1);
    // The search ran over version 1, so the jump has to change the pane's version as well as its
    // place and kind.
    EXPECT_EQ(one.Version, 1);
    EXPECT_EQ(one.Nature, "BIBLE");
    EXPECT_EQ(one.ParaghFlag, 0);
    EXPECT_EQ(QString("%1:%2:%3").arg(one.Volume).arg(one.Chapter).arg(GetTopVerse(1)), "1:2:5");
    EXPECT_EQ(MainBas().BusyFlag, 0);
    // With three hits only 1 to 3 are valid. A missing, empty, zero, too large or non-numeric
    // number must leave pane 1 at 2:5.
    for (const QString& tag : {"FIND", "FIND,", "FIND,0", "FIND,4", "FIND,x"}) {
        GotoFindVerse(3, tag);
        EXPECT_EQ(QString("%1:%2:%3").arg(one.Volume).arg(one.Chapter).arg(GetTopVerse(1)), "1:2:5") << qPrintable(tag);
    }
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), before) << "undo leaves the results, not the jump";
    EXPECT_EQ(PaneAt(1).Nature, "INTRO");
}

TEST_F(ResultsWindow, ASearchWithoutHitsLeavesTheShownResultsAndASecondOneOnlyReplacesThem) {
    ShowAndActivate();
    UseSmallBookTable();
    const QStringList before = View();
    ASSERT_EQ(Search(kQuery), FindStatus::Done);
    const QStringList shown = View();
    const QStringList lines = [] {
        QStringList texts;
        const WindowRec& r = PaneAt(3);
        for (qint32 w = 1; w <= r.WordCount; ++w) texts << r.Words[size_t(w)].Text;
        return texts;
    }();
    // Read with results already on show, so it includes the view saved by the first search. Two
    // more searches must leave it unchanged, and one undo then passes them all.
    const int undoTop = UndoBas().UndoTop;

    ASSERT_EQ(Search("nowhere"), FindStatus::Done);
    EXPECT_EQ(FindBas().FindHitCount, 0);
    EXPECT_EQ(View(), shown);
    EXPECT_EQ(FindBas().KeptFindCondition, kQuery) << "the shown results are kept";
    QStringList after;
    for (qint32 w = 1; w <= PaneAt(3).WordCount; ++w) after << PaneAt(3).Words[size_t(w)].Text;
    EXPECT_EQ(after, lines);

    ASSERT_EQ(Search("w1x1c3"), FindStatus::Done);
    EXPECT_EQ(FindBas().KeptFindCondition, "w1x1c3");
    EXPECT_EQ(FindTree().FindVerseCount, 1);
    EXPECT_EQ(UndoBas().UndoTop, undoTop) << "no view of the results is saved";
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), before);
}

TEST_F(ResultsWindow, TheTestamentSelectorRebuildsTheTreeWithEveryBookClosed) {
    ShowAndActivate();
    ASSERT_EQ(Search(kQuery), FindStatus::Done);
    ToggleAllResultNodes(3);
    ASSERT_EQ(FindTree().FindNodes[3].Expanded, -1);
    // The selector steps through 1 for all, 2 for Old and 3 for New Testament, then back to 1.
    ClickTitleArrow(3, 8);  // all -> Old Testament
    EXPECT_EQ(FindView().TestamentFilter, 2);
    EXPECT_EQ(FindTree().FindNodes[3].Expanded, 0);
    EXPECT_EQ(PaneAt(3).DropDownFlag, 0);
    ClickTitleArrow(3, 8);  // -> New Testament: book 1's hits are not shown
    EXPECT_EQ(FindView().TestamentFilter, 3);
    EXPECT_EQ(FindTree().FindNodeCount, 1);
    ClickTitleArrow(3, 8);
    EXPECT_EQ(FindView().TestamentFilter, 1);
    const int mode = FindView().ResultMode;
    ClickTitleArrow(3, 10);
    EXPECT_NE(FindView().ResultMode, mode);
}

}  // namespace
