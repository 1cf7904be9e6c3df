// The chooser window driven in-process with synthetic mouse, key and wheel
// events: opening on a pane's passage, clicks, hover, scroll-arrow timing,
// keys, wheel, the bottom line, the height drag, range picking and closing.
#include "navigation/SelBibleBas.h"
#include "navigation/SelBibleFrm.h"
#include "panes/WindowBas.h"
#include "platform/SkinForm.h"
#include "search/FindBas.h"
#include "search/FindFrm.h"
#include "startup/MainBas.h"
#include "startup/StepLog.h"
#include "startup/VersionBas.h"
#include "tests/chooser/ChooserFixture.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using chooser_fixture::ChooserState;

// Delivers the event straight to the chooser's widget, without the window system. The ASSERT
// leaves just this helper, so the calling test runs on after a failure.
void SendMouse(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* w = SelBibleFrm::Widget();
    ASSERT_NE(w, nullptr);
    const QPointF local(x, y);
    const QPointF global = w->mapToGlobal(local);
    // A move carries no button, even between a press and a release. The form therefore has to know
    // from its own state that a drag or an auto-repeat is under way.
    const Qt::MouseButton eventButton = type == QEvent::MouseMove ? Qt::NoButton : button;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, local, global, eventButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

void Move(int x, int y) { SendMouse(QEvent::MouseMove, x, y); }
void Press(int x, int y, Qt::MouseButton b = Qt::LeftButton) { SendMouse(QEvent::MouseButtonPress, x, y, b); }
void Release(int x, int y, Qt::MouseButton b = Qt::LeftButton) { SendMouse(QEvent::MouseButtonRelease, x, y, b); }
// The move comes first, as with a real mouse, so that the hover state already matches the pointer
// when the press arrives.
void Click(int x, int y) {
    Move(x, y);
    Press(x, y);
    Release(x, y);
}
void Key(int qtKey) {
    QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QCoreApplication::sendEvent(SelBibleFrm::Widget(), &event);
}

QPoint Centre(const platform::RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The centre of item `item` of list k as last drawn; (-1, -1) when not drawn.
QPoint ItemPoint(int k, int item) {
    for (const ListItemRect& r : SelList(k).ItemRects)
        if (r.Item == item) return QPoint((r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    return QPoint(-1, -1);
}

// The item must lie on the visible page. If it does not, the ASSERT ends this helper without a
// click and the test goes on with the old selection.
void ClickItem(int k, int item) {
    const QPoint p = ItemPoint(k, item);
    ASSERT_GE(p.x(), 0) << "item " << item << " of list " << k << " is not shown";
    Click(p.x(), p.y());
}

class ChooserWindow : public ChooserState {
protected:
    // The base class resets the program state first, so the pane and the option must be set after
    // it. With go-at-once off, clicks in the lists leave the pane where it is unless a test turns
    // the option on.
    void SetUp() override {
        ChooserState::SetUp();
        SelBibleBas().SelBibleJumpAtonce = 0;
        SetPane(1, 45, 3, 7);
    }
    // Both windows go, and their deferred deletions are carried out, before the base class deletes
    // the device context and fonts they draw with. The step sink is removed because it may hold
    // references to a finished test's local variables.
    void TearDown() override {
        SelBibleFrm::Unload();
        FindFrm::Unload();
        FindBas().PickerMode = 0;
        SetStepSink(nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ChooserState::TearDown();
    }

    // The default version 2 is "kjv" in the fixture's table, so verse counts for such a pane come
    // from VerseSum_kjv.
    static void SetPane(int position, int book, int chapter, int verse, int version = 2) {
        WindowRec& r = PaneAt(position);
        r.Version = version;
        r.Volume = book;
        r.Chapter = chapter;
        r.Verse = verse;
    }

    // The activation event is sent by hand, and BusyFlag has to be back at 0 before a test sends
    // any input.
    static void Open() {
        SelBibleFrm::Show();
        QWidget* w = SelBibleFrm::Widget();
        ASSERT_NE(w, nullptr);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(w, &activate);
        ASSERT_EQ(MainBas().BusyFlag, 0);
    }

    static SelBibleFrm::SelBibleFrmState& F() { return SelBibleFrm::FrmState(); }
};

TEST_F(ChooserWindow, OpensOnThePanesPassageEachListScrolledToItsSelection) {
    SelBibleBas().SelBibleAreaId = 1;  // book 45 lies outside: the whole Bible is chosen
    Open();
    const SelBibleBasState& c = SelBibleBas();
    EXPECT_EQ(c.SelBibleFrmOpen, -1);
    EXPECT_EQ(c.SelTargetWin, 1);
    EXPECT_EQ(c.SelBibleAreaId, 3);
    EXPECT_EQ(c.SelFocusList, 2);
    EXPECT_EQ(SelList(1).SelItem, 2);
    EXPECT_EQ(SelList(2).SelItem, 45);
    EXPECT_EQ(SelList(3).SelItem, 3);
    EXPECT_EQ(SelList(4).SelItem, 7);
    // The verse list is left out because this test adds no count for book 45, chapter 3, so verse
    // 7 cannot be relied on to have a rectangle.
    for (int k = 2; k <= 3; ++k) {
        const ListArea& l = SelList(k);
        // A list with a bar starts at its selection unless that lies past the last full page. With
        // 66 books and, say, 20 rows a page the maximum is 47, so book 45 would stand first.
        const int first = l.HasScroll ? std::min(l.SelItem, int(l.Scroll.Max)) : 1;
        EXPECT_EQ(l.FirstShown, first) << "list " << k;
        EXPECT_GE(ItemPoint(k, l.SelItem).x(), 0) << "the selection of list " << k << " is shown";
    }
    EXPECT_EQ(SelBibleFrm::Widget()->width(), c.SelBibleFrmW);
    EXPECT_EQ(SelBibleFrm::Widget()->height(), c.SelBibleFrmH);
}

TEST_F(ChooserWindow, OpenedFromAPaneItTargetsThatPaneAndShowsItsPassage) {
    AddVerseSum("VerseSum_cunp", 43, 3, 36);
    AddVerseSum("VerseSum_kjv", 45, 3, 31);
    // Both panes need their verse counts added beforehand: without a row a chapter has one verse,
    // and verse 7 or 16 could not be drawn and scrolled to.
    WindowBas().WinCount = 2;
    SetPane(2, 43, 3, 16, 3);
    struct Case {
        int active, version, bookRow, chapter, verse;
    } cases[] = {{1, 2, 45, 3, 7}, {2, 3, 43, 3, 16}};
    for (const Case& c : cases) {
        WindowBas().ActiveWin = c.active;
        Open();
        EXPECT_EQ(SelBibleBas().SelTargetWin, c.active);
        EXPECT_EQ(SelList(1).SelItem, c.version) << "pane " << c.active;
        EXPECT_EQ(SelList(2).SelItem, c.bookRow) << "pane " << c.active;
        EXPECT_EQ(SelList(3).SelItem, c.chapter) << "pane " << c.active;
        EXPECT_EQ(SelList(4).SelItem, c.verse) << "pane " << c.active;
        EXPECT_GE(ItemPoint(4, c.verse).x(), 0) << "the verse is scrolled into view";
        // Target options follow the five fixed ones, so pane 1 has option 6 and pane 2 option 7. A
        // rectangle whose right edge lies left of its left edge contains no point, which is how an
        // option is switched off.
        const platform::RECT target = F().OptionRects[5 + c.active];
        EXPECT_LT(target.right, target.left) << "the target's own option is the current one";
        // The window must be really gone before the next round, or the next opening could meet the
        // one still waiting for deletion.
        SelBibleFrm::Unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChooserWindow, ABookClickResetsChapterAndVerseAChapterClickTheVerse) {
    AddVerseSum("VerseSum_kjv", 45, 4, 25);
    AddVerseSum("VerseSum_kjv", 46, 1, 31);
    Open();
    struct Case {
        int list, item;
        int book, chapter, verse;
        int verses;
    } cases[] = {
        {3, 4, 45, 4, 1, 25},   // a chapter: verse 1 of its 25
        {2, 46, 46, 1, 1, 31},  // a book: chapter 1, verse 1
        {1, 1, 46, 1, 1, 31},   // a version: nothing else changes
    };
    // The clicks build on each other: the book click starts from chapter 4 and the version click
    // from book 46. The last one keeps 31 verses although no count for book 46 was added to the
    // table of version 1.
    for (const Case& c : cases) {
        ClickItem(c.list, c.item);
        EXPECT_EQ(SelList(c.list).SelItem, c.item);
        EXPECT_EQ(SelList(2).SelItem, c.book) << "after a click in list " << c.list;
        EXPECT_EQ(SelList(3).SelItem, c.chapter) << "after a click in list " << c.list;
        EXPECT_EQ(SelList(4).SelItem, c.verse) << "after a click in list " << c.list;
        EXPECT_EQ(SelList(4).ItemCount, c.verses) << "after a click in list " << c.list;
    }
    EXPECT_EQ(PaneAt(1).Volume, 45) << "go-at-once is off: the pane stays";
}

TEST_F(ChooserWindow, WithGoAtOnceOffTheSelectedItemNeitherHoversNorShowsTheHand) {
    Open();
    // Item 3 is the chapter the pane stands on. With go-at-once off a click on it would change
    // nothing, so it gets neither highlight nor hand cursor, while its neighbour gets both.
    const QPoint selected = ItemPoint(3, 3);
    Move(selected.x(), selected.y());
    EXPECT_EQ(SelList(3).HoverItem, 0);
    EXPECT_NE(F().CursorKind, 20);
    const QPoint other = ItemPoint(3, 4);
    Move(other.x(), other.y());
    EXPECT_EQ(SelList(3).HoverItem, 4);
    EXPECT_EQ(F().CursorKind, 20);
    EXPECT_EQ(F().HoverList, 3);
    // Moving out of the window clears every highlight and ends an auto-repeat.
    const ListArea& books = SelList(2);
    const QPoint down = Centre(books.ArrowRects[2]);
    Press(down.x(), down.y());
    EXPECT_TRUE(F().ArrowTimer.Enabled());
    // No release is sent here: leaving the window must stop the repeat by itself, or the list
    // would go on scrolling with the pointer elsewhere.
    Move(-5, -5);
    EXPECT_EQ(SelList(3).HoverItem, 0);
    EXPECT_FALSE(F().ArrowTimer.Enabled());
    EXPECT_EQ(F().HoverList, 0);
}

TEST_F(ChooserWindow, AQuickArrowClickStepsOnceAtTheReleaseAHeldOneOnEachTick) {
    // Starting at book 10 leaves room below, so none of the steps counted here is cut off at the
    // end of the range.
    SetPane(1, 10, 1, 1);
    Open();
    ListArea& books = SelList(2);
    ASSERT_EQ(books.HasScroll, -1);
    const int start = books.Scroll.Value;
    const QPoint down = Centre(books.ArrowRects[2]);
    Move(down.x(), down.y());
    Press(down.x(), down.y());
    EXPECT_EQ(books.Scroll.Value, start) << "the press itself scrolls nothing";
    EXPECT_EQ(F().ArrowTimer.Interval(), 500);
    Release(down.x(), down.y());
    // No tick came between press and release, so the release itself makes the step.
    EXPECT_EQ(books.Scroll.Value, start + 1);

    // The first tick comes after 500 and shortens the interval to 100 for those that follow. Both
    // ticks scroll, and because they did, the release adds nothing: start + 1 from the click
    // before plus 2 gives start + 3.
    Press(down.x(), down.y());
    ASSERT_TRUE(F().ArrowTimer.FireForTests());
    EXPECT_EQ(F().ArrowTimer.Interval(), 100);
    ASSERT_TRUE(F().ArrowTimer.FireForTests());
    Release(down.x(), down.y());
    EXPECT_EQ(books.Scroll.Value, start + 3) << "two ticks, and no extra step at the release";
    EXPECT_FALSE(F().ArrowTimer.Enabled());
}

TEST_F(ChooserWindow, AHeldTrackPressPagesUntilTheThumbPassesThenTheThumbFollows) {
    SetPane(1, 2, 1, 1);  // book 2 has 3 chapters, its chapter 1 one verse
    Open();
    ListArea& books = SelList(2);
    ASSERT_EQ(books.HasScroll, -1);
    const int start = books.Scroll.Value;
    const int x = (books.TrackRect.left + books.TrackRect.right) / 2;
    // The pointer has to be far enough below the thumb for several pages to fit in between,
    // otherwise the paging would end after one tick.
    const int y = books.TrackRect.bottom - 20;  // well below the thumb
    Move(x, y);
    Press(x, y);
    EXPECT_EQ(books.Scroll.Value, start) << "the press itself scrolls nothing";
    // Each tick fired by hand scrolls one page. The loop ends when the thumb reaches the pointer
    // and the form switches to dragging, or when the timer no longer fires, so it cannot run on if
    // the switch fails.
    int pages = 0;
    while (F().ThumbDragFlag != -1 && F().ArrowTimer.FireForTests()) ++pages;
    EXPECT_GT(pages, 1) << "paged more than once before the thumb reached the pointer";
    ASSERT_EQ(F().ThumbDragFlag, -1) << "the press turned into a thumb drag";
    EXPECT_FALSE(F().ArrowTimer.Enabled());
    // The thumb now centres on the pointer and follows it.
    const int T = books.TrackRect.bottom - books.TrackRect.top;
    EXPECT_NEAR(books.ThumbRect.top + 7, y, 2);
    // The thumb centres on the pointer 7 pixels below its top, so a pointer 7 pixels into the
    // track puts it at the very start. At the track's bottom end the value is held at the maximum.
    Move(x, books.TrackRect.top + 7);
    EXPECT_EQ(books.Scroll.Value, books.Scroll.Min);
    Move(x, books.TrackRect.top + T);
    EXPECT_EQ(books.Scroll.Value, books.Scroll.Max);
    Release(x, books.TrackRect.top + T);
    EXPECT_EQ(F().ThumbDragFlag, 0);
    // The same move that reached the minimum during the drag must now leave the value alone, which
    // shows that the release ended the drag.
    Move(x, books.TrackRect.top + 7);
    EXPECT_EQ(books.Scroll.Value, books.Scroll.Max) << "after the release the thumb stays";
    // A page key on a list without a bar does nothing.
    ASSERT_EQ(SelList(4).HasScroll, 0);
    // The press makes the verse list the target of keys, so the page key below really reaches the
    // list without a bar.
    Move(SelList(4).Left + 5, SelList(4).Top + 5);
    Press(SelList(4).Left + 5, SelList(4).Top + 5);
    Release(SelList(4).Left + 5, SelList(4).Top + 5);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(SelList(4).Scroll.Value, 1);
}

TEST_F(ChooserWindow, KeysActOnTheListLastPressedOrWheeledAndTheBookListAfterAPressInVersions) {
    SetPane(1, 10, 1, 1);
    Open();
    const int books = SelList(2).Scroll.Value;
    Key(Qt::Key_PageDown);
    // The start near book 10 leaves room for a whole page, so the value moves by exactly
    // ItemsPerPage. The later Up key takes one off that sum.
    EXPECT_EQ(SelList(2).Scroll.Value, books + SelList(2).ItemsPerPage);
    // A press in the version list: keys fall back to the book list.
    const QPoint version = ItemPoint(1, 2);
    Press(version.x(), version.y());
    Release(version.x(), version.y());
    Key(Qt::Key_Up);
    EXPECT_EQ(SelList(2).Scroll.Value, books + SelList(2).ItemsPerPage - 1);
    // A wheel notch over the chapter list: the notch scrolls that list.
    auto* form = static_cast<platform::SkinForm*>(SelBibleFrm::Widget());
    const ListArea& chapters = SelList(3);
    // Book 10 has 11 chapters. The wheel can move this list only if they do not all fit on a page,
    // so this is checked first.
    ASSERT_EQ(chapters.HasScroll, -1);
    form->DeliverWheel(-120, chapters.Left + 10, chapters.Top + 20);
    EXPECT_EQ(SelBibleBas().SelFocusList, 3);
    EXPECT_EQ(chapters.Scroll.Value, 2);
    // Over the version list the notch leaves the focus where it was.
    form->DeliverWheel(120, SelList(1).Left + 10, SelList(1).Top + 20);
    EXPECT_EQ(SelBibleBas().SelFocusList, 3);
    EXPECT_EQ(chapters.Scroll.Value, 1);
}

TEST_F(ChooserWindow, WithTwoPanesOnlyTwoTargetOptionsTheCurrentOneDead) {
    WindowBas().WinCount = 2;
    SetPane(2, 1, 1, 1);
    Open();
    // Five fixed options and one for each of the two panes make seven. The last one ends 10 pixels
    // before the window's right edge.
    EXPECT_EQ(F().OptionCount, 7);
    EXPECT_EQ(F().OptionRects[7].right, SelBibleBas().SelBibleFrmW - 10);
    const platform::RECT current = F().OptionRects[6];
    EXPECT_LT(current.right, current.left) << "the current target answers no pointer";
    // The point is taken from the edges that survive in the emptied rectangle, so it lies where
    // the option is drawn. Finding no option there shows that the place is dead, not merely
    // missed.
    Move(current.left + 2, current.top + 3);
    EXPECT_EQ(F().HoverOption, 0);
    const QPoint second = Centre(F().OptionRects[7]);
    Move(second.x(), second.y());
    EXPECT_EQ(F().HoverOption, 7);
    EXPECT_EQ(F().CursorKind, 20);
    Press(second.x(), second.y());
    Release(second.x(), second.y());
    EXPECT_EQ(SelBibleBas().SelTargetWin, 2);
    // The roles have changed: option 7 is now the current target and has an empty rectangle, while
    // option 6 has regained a real one.
    EXPECT_LT(F().OptionRects[7].right, F().OptionRects[7].left);
    EXPECT_GT(F().OptionRects[6].right, F().OptionRects[6].left);
}

TEST_F(ChooserWindow, TestamentChoiceKeepsABookInRangeElseGoesToItsFirstBook) {
    AddVerseSum("VerseSum_kjv", 40, 5, 48);
    SetPane(1, 1, 3, 4);
    Open();
    // Option 2 stands for the New Testament. Book 1 lies outside books 40 to 66, so the selection
    // cannot be kept and chapter and verse go back to 1 with it.
    Click(Centre(F().OptionRects[2]).x(), Centre(F().OptionRects[2]).y());
    EXPECT_EQ(SelBibleBas().SelBibleAreaId, 2);
    EXPECT_EQ(SelList(2).SelItem, 1) << "Matthew, row 1 of the New Testament";
    EXPECT_EQ(SelList(3).SelItem, 1);
    EXPECT_EQ(SelList(4).SelItem, 1);
    EXPECT_EQ(SelList(3).ItemCount, 28);

    // The order matters, as a chapter click resets the verse to 1. Verse 6 can be clicked because
    // the row added above gives this chapter 48 verses.
    ClickItem(3, 5);
    ClickItem(4, 6);
    Click(Centre(F().OptionRects[3]).x(), Centre(F().OptionRects[3]).y());
    EXPECT_EQ(SelBibleBas().SelBibleAreaId, 3);
    // The book stays the same while its row changes: row 1 with first book 40 is book 40, which is
    // row 40 when the range starts at 1. Chapter and verse are therefore kept.
    EXPECT_EQ(SelList(2).SelItem, 40) << "Matthew is row 40 of the whole Bible";
    EXPECT_EQ(SelList(3).SelItem, 5);
    EXPECT_EQ(SelList(4).SelItem, 6);
    EXPECT_EQ(SelList(2).ItemCount, 66);
}

TEST_F(ChooserWindow, AbbreviatedNamesKeepTheBookListsFirstItem) {
    SetPane(1, 30, 1, 1);
    Open();
    const int first = SelList(2).Scroll.Value;
    Click(Centre(F().OptionRects[4]).x(), Centre(F().OptionRects[4]).y());
    EXPECT_EQ(SelBibleBas().SelBibleAbFlag, -1);
    EXPECT_EQ(SelList(2).ShortNames, -1);
    EXPECT_EQ(SelList(1).ShortNames, -1);
    // The rebuild changes how many words a row has but not the number of rows, so the old first
    // item stays valid and the list must not jump. Five words for each of 66 books give 330.
    EXPECT_EQ(SelList(2).Scroll.Value, first);
    EXPECT_EQ(SelList(2).WordCount, 5 * 66);
}

struct DragCase {
    const char* name;
    std::vector<int> moves;  // pointer y offsets from the press, in order
    int expectDelta;         // change of the height; a height out of limits stays where it was
};

TEST_F(ChooserWindow, HeightDragStaysWithinItsLimits) {
    // A move to a height outside the limits is ignored, not cut to the limit: from 230, a single
    // move of 1000 changes nothing, but after a move of 150 has reached 380 it leaves the height
    // there. Offsets count from the press, so 40 and then 0 returns to the start.
    const DragCase cases[] = {
        {"down 60", {30, 60}, 60},
        {"past 380 in one move: the frame stays", {1000}, 0},
        {"to 380 and beyond", {380 - 230, 1000}, 380 - 230},
        {"above the minimum height: the frame stays", {-1000}, 0},
        {"back to the start", {40, 0}, 0},
    };
    for (const DragCase& c : cases) {
        // The chosen height outlives the window, so each case has to put it back or it would start
        // where the last drag ended.
        SelBibleBas().SelBibleFrmH = 230;
        Open();
        const int start = SelBibleBas().SelBibleFrmH;
        ASSERT_EQ(F().SizeZoneCount, 2);
        const QPoint zone = Centre(F().SizeZones[2]);
        Move(zone.x(), zone.y());
        ASSERT_EQ(F().SizeZone, 2) << c.name;
        EXPECT_EQ(F().CursorKind, 30);
        Press(zone.x(), zone.y());
        for (int dy : c.moves) Move(zone.x(), zone.y() + dy);
        Release(zone.x(), zone.y() + c.moves.back());
        EXPECT_EQ(SelBibleBas().SelBibleFrmH, start + c.expectDelta) << c.name;
        EXPECT_EQ(SelBibleFrm::Widget()->height(), start + c.expectDelta) << c.name;
        // The version list gets what remains of the window's height after the fixed parts. With a
        // line height of 16 and a window of 290 this is 290 - 52 - 32 - 6 = 200.
        EXPECT_EQ(SelList(1).Height, start + c.expectDelta - 52 - 2 * SelList(1).LineHeight - 6) << c.name;
        EXPECT_GE(SelBibleBas().SelBibleFrmH, F().MinFrmH);
        EXPECT_LE(SelBibleBas().SelBibleFrmH, 380);
        SelBibleFrm::Unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChooserWindow, WhenTheMinimumHeightReaches380ThereAreNoDragZones) {
    VersionBasState& v = VersionBas();
    // Twelve copies of version 2 make 15 versions, one less than the table's size because entry 0
    // is blank. The minimum height grows with the version names, and once it reaches the upper
    // limit no height is left to drag through.
    for (int i = 0; i < 12; ++i) v.VersionTable.push_back(v.VersionTable[2]);
    v.VersionCount = int(v.VersionTable.size()) - 1;
    Open();
    EXPECT_GE(F().MinFrmH, 380);
    EXPECT_EQ(F().SizeZoneCount, 0);
    EXPECT_EQ(SelBibleBas().SelBibleFrmH, F().MinFrmH);
}

TEST_F(ChooserWindow, ADragThatShortensAListGivesItAScrollBarFromItemOne) {
    SetPane(1, 1, 1, 1);
    SelBibleBas().SelBibleFrmH = 300;
    Open();
    ListArea& chapters = SelList(3);
    const int before = chapters.ItemsPerPage;
    const QPoint zone = Centre(F().SizeZones[2]);
    Move(zone.x(), zone.y());
    Press(zone.x(), zone.y());
    // The window grows from 300 to 360, so more chapters fit on a page and the scroll range has to
    // be worked out anew. Book 1 has 50 chapters; with 20 on a page the maximum would be 50 - 20 +
    // 1 = 31.
    Move(zone.x(), zone.y() + 60);
    Release(zone.x(), zone.y() + 60);
    EXPECT_GT(chapters.ItemsPerPage, before);
    EXPECT_EQ(chapters.Scroll.Min, 1);
    EXPECT_EQ(chapters.Scroll.Max, chapters.ItemCount - chapters.ItemsPerPage + 1);
    const QPoint up = Centre(chapters.ArrowRects[1]);
    // The list already starts at item 1, so a step up must be held at the minimum.
    Click(up.x(), up.y());
    EXPECT_EQ(chapters.Scroll.Value, 1);
}

// Mode 1 picks the start of the range and mode 2 its end. The four numbers are the range expected
// after the pick, and steps lists the search window's calls in the order they must come.
struct PickCase {
    const char* name;
    int mode;
    int button;  // 2 go, 1 close, 0 Esc
    int fromBook, fromChapter, toBook, toChapter;
    QStringList steps;
};

TEST_F(ChooserWindow, RangePickingWritesOrClearsOnlyTheEndBeingPicked) {
    AddVerseSum("VerseSum_kjv", 45, 3, 31);
    const PickCase cases[] = {
        // Whatever ends the pick, the box picked for is repainted (white) last.
        {"go picks the start", 1, 2, 45, 3, 50, 2,
         {"FindFrm.ShowFromTo 1", "FindFrm.ClearBibleZone", "FindFrm.ShowFromTo 1"}},
        {"go picks the end", 2, 2, 10, 1, 45, 3,
         {"FindFrm.ShowFromTo 2", "FindFrm.ClearBibleZone", "FindFrm.ShowFromTo 2"}},
        {"close clears the start", 1, 1, 0, 0, 50, 2,
         {"FindFrm.ShowFromTo 1", "FindFrm.SetBibleZone", "FindFrm.ShowFromTo 1"}},
        {"close clears the end", 2, 1, 10, 1, 0, 0,
         {"FindFrm.ShowFromTo 2", "FindFrm.SetBibleZone", "FindFrm.ShowFromTo 2"}},
        {"Esc leaves the range", 1, 0, 10, 1, 50, 2, {"FindFrm.ShowFromTo 1"}},
    };
    for (const PickCase& c : cases) {
        // The search window's opening clears the range: the range is set after it.
        FindFrm::Show();
        FindBasState& f = FindBas();
        // The range starts as 10:1 to 50:2 with verses 4 and 6, and the chooser opens on 45:3.
        // Each result then tells what happened to an end: 45:3 was picked, 0:0 was cleared, the
        // old numbers were left alone.
        f.FromBook = 10;
        f.FromChapter = 1;
        f.ToBook = 50;
        f.ToChapter = 2;
        f.FromVerse = 4;
        f.ToVerse = 6;
        FindBas().PickerMode = c.mode;
        SelBibleBas().SelBibleJumpAtonce = -1;
        const QString code = PaneAt(1).Code;
        Open();
        QStringList steps;
        // The sink goes in after the opening, so that the opening's own steps are not recorded;
        // the prefix leaves out those of other windows.
        SetStepSink([&](const QString& step) {
            if (step.startsWith("FindFrm.")) steps << step;
        });
        ClickItem(4, 7);  // go-at-once is on, yet no click goes anywhere while picking
        EXPECT_EQ(PaneAt(1).Code, code) << c.name;
        if (c.button == 0) {
            Key(Qt::Key_Escape);
        } else {
            const QPoint b = Centre(F().ButnRects[c.button]);
            // The move has to come before the press so that the button is the hovered one, which
            // the next check confirms.
            Move(b.x(), b.y());
            EXPECT_EQ(F().HoverButn, c.button);
            Press(b.x(), b.y());
            Release(b.x(), b.y());
        }
        SetStepSink(nullptr);
        EXPECT_FALSE(SelBibleFrm::IsLoaded()) << c.name;
        EXPECT_EQ(f.FromBook, c.fromBook) << c.name;
        EXPECT_EQ(f.FromChapter, c.fromChapter) << c.name;
        EXPECT_EQ(f.ToBook, c.toBook) << c.name;
        EXPECT_EQ(f.ToChapter, c.toChapter) << c.name;
        // The expected verse follows from the expected book: a cleared end has book 0 and verse 0,
        // while a picked or untouched end keeps its 4 or 6.
        EXPECT_EQ(f.FromVerse, c.fromBook ? 4 : 0) << "the verse is never taken, only cleared: " << c.name;
        EXPECT_EQ(f.ToVerse, c.toBook ? 6 : 0) << c.name;
        EXPECT_EQ(steps, c.steps) << c.name;
        EXPECT_EQ(FindBas().PickerMode, 0) << "the unload ends the picking";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChooserWindow, ADoubleClickClosesOnlyInTheTopLeftCorner) {
    struct Case {
        int x, y;
        // The corner covers x below 30 and y below 25. The cases step over each limit by one pixel
        // while the other coordinate stays inside, so each limit is tested by itself.
        bool closes;
    } cases[] = {{29, 24, true}, {30, 24, false}, {29, 25, false}, {1, 1, true}};
    for (const Case& c : cases) {
        Open();
        Move(c.x, c.y);
        SendMouse(QEvent::MouseButtonDblClick, c.x, c.y);
        EXPECT_EQ(!SelBibleFrm::IsLoaded(), c.closes) << c.x << "," << c.y;
        // This also runs after a double click that has closed the window, so every case begins
        // without one.
        SelBibleFrm::Unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ChooserWindow, TheUnloadRemembersThePlaceForTheNextOpening) {
    Open();
    SelBibleFrm::Widget()->move(123, 77);
    SelBibleFrm::Unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SelBibleBas().SelBibleFrmOpen, 0);
    // The place is stored as pixels times 15, so 123 and 77 become 1845 and 1155. The next opening
    // must turn them back into the same pixels.
    EXPECT_EQ(SelBibleBas().SelBibleFrmLeft, 123 * 15);
    EXPECT_EQ(SelBibleBas().SelBibleFrmTop, 77 * 15);
    Open();
    EXPECT_EQ(SelBibleFrm::Widget()->pos(), QPoint(123, 77));
}

}  // namespace
