// The bookmark window driven with synthetic events over the real main window:
// its buttons, list, scroll bar, keys, double click, and going back to a
// bookmark with undo.
#include "tests/bookmarks/BookMarkWindowFixture.h"

#include "annotations/BookMarkBas.h"
#include "annotations/BookMarkFrm.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "platform/SkinForm.h"
#include "search/FindBas.h"
#include "startup/MainBas.h"
#include "tests/bookmarks/BookMarkFixture.h"

#include <QApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

using bookmarks_fixture::BookMarkWindowTest;
using bookmarks_fixture::StoredIds;

// Every bookmark row of the main database deleted, one by one by its key.
void DeleteStoredBookmarks() {
    // StoredIds hands over a finished list before the loop starts, so deleting rows doesn't
    // disturb the walk. Delete acts on the row that Seek has just made current.
    for (qint32 id : StoredIds(*MainBas().MainDb)) {
        auto rs = MainBas().MainDb->OpenRecordset("BookMark");
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", id);
        rs->Delete();
        rs->Close();
    }
}

// The present view with pane 1 at another chapter.
UndoSnapshot ViewAtChapter(int chapter) {
    // Only the snapshot is changed; the panes on screen stay where they are until a bookmark
    // holding it is gone to.
    UndoSnapshot view = CaptureView();
    WinSnapshot& w = view.Wins[size_t(RecordIndexAt(1))];
    w.Chapter = chapter;
    // The place code repeats book and chapter, so it has to change along with Chapter: book 5 at
    // chapter 2 gives 5:2:1.
    w.Code = QString("%1:%2:1").arg(w.Volume).arg(chapter);
    w.TopPosition = "1:0";
    return view;
}

// Rests on the layout kept in BookMarkBas(), so read it while the window's layout stands, not
// after the state has been reset.
qint32 ListRight() { return BookMarkBas().ListLeft + BookMarkBas().ListWidth; }

// Drives the window by its numbered buttons: 1 adds a bookmark, 2 deletes the selected one and 3
// goes to it. Rows have to be inserted before Open, because the table is read once per run.
class BookMarkWindow : public BookMarkWindowTest {};

TEST_F(BookMarkWindow, GoingBackToABookmarkRestoresTheViewAndCanBeUndone) {
    StartMain();
    WindowRec& pane = PaneAt(1);
    // The pane must be able to scroll, or the top line of 17 set next would prove nothing about
    // restoring it.
    ASSERT_EQ(pane.HasScroll, -1);
    pane.Scroll.Value = 17;
    Open();
    Click(ButtonCentre(1));
    ASSERT_EQ(BookMarkBas().LineCount, 1);
    ASSERT_EQ(StoredIds(*MainBas().MainDb).size(), 1);
    const QStringList marked = View();

    ClickTitleArrow(1, 6);  // next chapter
    const QStringList changed = View();
    // Guards the check below: had the view not changed, going back would pass without doing
    // anything.
    ASSERT_NE(changed, marked);

    Click(ButtonCentre(3));
    EXPECT_EQ(View(), marked) << "passage and exact top line come back";
    EXPECT_TRUE(BookMarkFrm::IsShown()) << "the window stays open";
    // The jump has to leave the program's busy flag as it found it, at 0.
    EXPECT_EQ(MainBas().BusyFlag, 0);

    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), changed) << "the view before the jump is the newest undo step";
}

TEST_F(BookMarkWindow, ABookmarkTakenAfterAPaneWasClosedIsListedInTheNextRun) {
    StartMain();
    // Two switches of the display mode lead to the three panes needed here; the assertion after
    // them holds that assumption fast.
    MainFrm::SwitchDisplayMode();
    MainFrm::SwitchDisplayMode();
    ASSERT_EQ(WindowBas().WinCount, 3);
    // Closing the middle position leaves the panes that were first and third, an arrangement that
    // switching modes alone might not give.
    MainFrm::CloseOneWindow(2);
    ASSERT_EQ(WindowBas().WinCount, 2);
    Open();
    Click(ButtonCentre(1));
    ASSERT_EQ(StoredIds(*MainBas().MainDb).size(), 1);
    const QStringList marked = View();
    Key(Qt::Key_Escape);
    // Qt deletes a widget given to deleteLater when its deferred event is handled. No event loop
    // runs here, so the event is sent by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ResetBookMarkBasForTests();  // the next run reads the table afresh
    ReadBookMark();
    ASSERT_EQ(BookMarkBas().LineCount, 1) << "the stored view is readable";
    // Moves the screen away from the marked view, so that the equality below can come only from
    // the jump.
    MainFrm::SwitchDisplayMode();
    // Called directly, with no bookmark window open; it goes to the line that reading the table
    // selected.
    GotoBookMark();
    EXPECT_EQ(View(), marked);
}

// The stored pane is wrong twice over, in its version and in its kind. Going to it must correct
// both and still reach chapter 2.
TEST_F(BookMarkWindow, ABookmarkOfAVersionNoLongerInstalledShowsTheFirstVersion) {
    StartMain();
    UndoSnapshot view = ViewAtChapter(2);
    WinSnapshot& w = view.Wins[size_t(RecordIndexAt(1))];
    w.Version = 9;
    w.Nature = "SEARCH";
    InsertView("gone", view);
    Open();
    Click(ButtonCentre(3));
    const WindowRec& pane = PaneAt(1);
    EXPECT_EQ(pane.Version, 1);
    EXPECT_EQ(pane.Nature, "BIBLE");
    EXPECT_EQ(pane.Chapter, 2);
    // Correct numbers in the record wouldn't be enough: the text of the corrected version has to
    // be there as well.
    EXPECT_GT(pane.RowCount, 0) << "the chapter is loaded";
    EXPECT_EQ(pane.Scroll.Value, 1);
}

TEST_F(BookMarkWindow, AnAbsurdFontHeightIsRestoredAsTheSettingsWouldReadIt) {
    struct Case {
        qint32 stored;
        qint32 restored;
    };
    // 18: the default height as a Latin version shows it; 16..36 the font dialog's range.
    const Case cases[] = {{2000000000, 18}, {-5, 18}, {0, 18}, {15, 18}, {37, 18}, {16, 16}, {36, 36}, {30, 30}};
    StartMain();
    Open();
    // Each round closes the window, replaces the stored row, forgets the list and opens again. 15
    // and 37 lie just outside the range and fall back to 18, while the limits 16 and 36 are kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        UndoSnapshot view = ViewAtChapter(2);
        view.Wins[size_t(RecordIndexAt(1))].FontSize = c.stored;
        Key(Qt::Key_Escape);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The old window must be gone before the table and the state change under it.
        ASSERT_FALSE(BookMarkFrm::IsLoaded());
        DeleteStoredBookmarks();
        InsertView("font", view);
        ResetBookMarkBasForTests();  // the next opening reads the table afresh
        Open();
        ASSERT_EQ(BookMarkBas().LineCount, 1);
        Click(RowCentre(1));
        Click(ButtonCentre(3));
        const WindowRec& pane = PaneAt(1);
        EXPECT_EQ(pane.Chapter, 2) << "the bookmark was gone to";
        EXPECT_EQ(pane.FontSize, c.restored);
        // A height taken over unchecked would leave room for hardly a line, so the number of lines
        // is checked along with the stored value.
        EXPECT_GT(pane.LineCount, 5) << "the pane shows its text";
        ClickTitleArrow(1, 5);  // back a chapter, so that the next bookmark moves the pane again
    }
}

// The flags are -1 for enabled and 0 for disabled. One add and one delete take the list from empty
// to a single line and back.
TEST_F(BookMarkWindow, DeleteAndGoShowOnlyWhileTheListHasALine) {
    StartMain();
    Open();
    const BookMarkState& s = BookMarkBas();
    // Reads the live state at each call, because s is a reference.
    auto enabled = [&s] { return QList<int>{s.Buttons[1].Enabled, s.Buttons[2].Enabled, s.Buttons[3].Enabled}; };
    EXPECT_EQ(enabled(), (QList<int>{-1, 0, 0}));
    // Kept as the picture of the blanked button, against which the later ones are compared.
    const QImage empty = Face();
    Move(ButtonCentre(2));
    EXPECT_EQ(s.HoverButton, 0) << "a blanked button takes no hover";

    Click(ButtonCentre(1));
    EXPECT_EQ(enabled(), (QList<int>{-1, -1, -1}));
    const QPoint del = ButtonCentre(2);
    EXPECT_NE(Face().pixel(del), empty.pixel(del)) << "the delete button is painted";

    // The mouse is still over the button when deleting the last line disables it, so the hover has
    // to be cleared without any further mouse move.
    Click(del);
    EXPECT_EQ(s.LineCount, 0);
    EXPECT_TRUE(StoredIds(*MainBas().MainDb).isEmpty());
    EXPECT_EQ(enabled(), (QList<int>{-1, 0, 0}));
    EXPECT_EQ(s.HoverButton, 0);
    EXPECT_EQ(Face().pixel(del), empty.pixel(del)) << "blanked again";
}

struct RowReach {
    const char* name;
    int rows;
    int bandShort;  // pixels the hot spots stop short of the list's right edge
};

void PrintTo(const RowReach& c, std::ostream* os) { *os << c.name; }

// The same checks run for a list that fits and for one that scrolls; the scroll bar takes its room
// from the right end of the rows.
class BookMarkRows : public BookMarkWindowTest, public ::testing::WithParamInterface<RowReach> {};

TEST_P(BookMarkRows, StopShortOfTheScrollBarOnlyWhenItShows) {
    StartMain();
    for (int i = 1; i <= GetParam().rows; ++i) InsertView(QString("row %1").arg(i), CaptureView());
    Open();
    const BookMarkState& s = BookMarkBas();
    ASSERT_GE(s.HotSpotCount, 1);
    EXPECT_EQ(s.HasScroll == -1, GetParam().bandShort == 11);
    // Without a scroll bar the hot spots end 1 pixel before the list's right edge, with one 11
    // pixels before it.
    for (int i = 1; i <= s.HotSpotCount; ++i) EXPECT_EQ(s.HotSpots[size_t(i)].X2, ListRight() - GetParam().bandShort);
    // The selection band: its colour reaches the last pixel before the band's end.
    const QImage face = Face();
    const QPoint row = RowCentre(1);
    // The painted band and the hot spot don't end alike when the list fits: the band runs up to
    // the right edge itself, the hot spot stops a pixel earlier.
    const qint32 bandEnd = s.HasScroll == -1 ? ListRight() - 11 : ListRight();
    // The mask drops the alpha byte, so the colour alone is compared.
    EXPECT_EQ(face.pixel(bandEnd - 1, row.y()) & 0xFFFFFF, 0xDDDDF9u);
    EXPECT_EQ(face.pixel(s.ListLeft + 1, row.y()) & 0xFFFFFF, 0xDDDDF9u);
}

// Two rows fit on the page and twelve don't; the test itself checks that this holds for the
// window's real page size.
INSTANTIATE_TEST_SUITE_P(Lists, BookMarkRows,
                         ::testing::Values(RowReach{"Fits", 2, 1}, RowReach{"Scrolls", 12, 11}),
                         [](const ::testing::TestParamInfo<RowReach>& info) { return std::string(info.param.name); });

TEST_F(BookMarkWindow, LongTitlesAndTimeStampsStayInTheirColumns) {
    StartMain();
    // Row 1 has a title far too wide and no date, row 2 a date far too wide and no title, so
    // anything drawn outside its column can be traced to one text.
    InsertView(QString(120, 'W'), CaptureView(), "");
    InsertView("", CaptureView(), QString(120, '8'));
    InsertView("third", CaptureView(), "");
    Open();
    const BookMarkState& s = BookMarkBas();
    ASSERT_EQ(s.HasScroll, 0);
    // Selecting row 3 keeps the selection colour off the two rows under examination. The field is
    // set directly, so the mouse moves after it bring about the redrawing.
    BookMarkBas().SelLine = 3;
    Move(RowCentre(2));
    Move(QPoint(s.ListLeft + 2, s.ListTop - 20));  // off the rows: the list redrawn without hover
    const QImage face = Face();
    // Row 1's date is empty: its date column stays white.
    const QPoint first = RowCentre(1);
    // One dark pixel of the long title inside row 1's date column fails the check.
    for (int x = s.ListLeft + s.BkMkDateX; x < ListRight(); ++x)
        for (int y = first.y() - s.RowHeight / 2; y < first.y() + s.RowHeight / 2; ++y)
            ASSERT_EQ(face.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;

    // Nothing of row 2's long stamp reaches the frame right of the list: it
    // looks as it does with no list at all.
    BookMarkFrm::Unload();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DeleteStoredBookmarks();
    // Read before the reset, since the list's place is part of the state being reset.
    const qint32 right = ListRight();
    ResetBookMarkBasForTests();
    Open();
    const QImage bare = Face();
    ASSERT_EQ(bare.size(), face.size());
    // Compares the full height from just beyond the list's edge, so a stamp running over the frame
    // shows up in any row.
    for (int x = right + 2; x < face.width(); ++x)
        for (int y = 0; y < face.height(); ++y) ASSERT_EQ(face.pixel(x, y), bare.pixel(x, y)) << x << "," << y;
}

// Two rows differ by the last character of the stamp. If the column cut that character off, both
// would look the same, so a single differing pixel proves that it is drawn.
TEST_F(BookMarkWindow, ATimeStampAsWideAsItsColumnIsDrawnWholeBesideTheScrollBar) {
    StartMain();
    // Made by the program's own formatter, so the text has the width of a real stamp.
    const QString stamp = BookMarkTimeStamp(QDateTime::currentDateTime());
    InsertView("whole", CaptureView(), stamp);
    InsertView("cut", CaptureView(), stamp.left(stamp.size() - 1));
    for (int i = 3; i <= 12; ++i) InsertView(QString("row %1").arg(i), CaptureView());
    Open();
    BookMarkState& s = BookMarkBas();
    ASSERT_EQ(s.HasScroll, -1);
    // Moves the selection colour to row 3, as otherwise row 1 would differ from row 2 by its
    // background alone.
    s.SelLine = 3;
    Move(RowCentre(2));
    Move(QPoint(s.ListLeft + 2, s.ListTop - 20));
    const QImage face = Face();
    const int whole = RowCentre(1).y() - s.RowHeight / 2, cut = RowCentre(2).y() - s.RowHeight / 2;
    bool differ = false;
    // The search covers the date column up to the scroll bar, and both loops stop at the first
    // difference.
    for (int x = s.ListLeft + s.BkMkDateX; x < ListRight() - 11 && !differ; ++x)
        for (int dy = 0; dy < s.RowHeight && !differ; ++dy) differ = face.pixel(x, whole + dy) != face.pixel(x, cut + dy);
    EXPECT_TRUE(differ) << "the stamp's last character is drawn";
}

TEST_F(BookMarkWindow, HoverShowsOnRowsOtherThanTheSelectedOne) {
    StartMain();
    InsertView("one", CaptureView());
    InsertView("two", CaptureView());
    Open();
    const BookMarkState& s = BookMarkBas();
    platform::SkinForm* form = BookMarkFrm::Form();
    // Opening has selected row 1, so the mouse over it gives neither a hover line nor the pointing
    // cursor.
    Move(RowCentre(1));
    EXPECT_EQ(s.HoverLine, 0) << "the selected row";
    EXPECT_EQ(form->FormCursor(), 0);
    Move(RowCentre(2));
    EXPECT_EQ(s.HoverLine, 2);
    EXPECT_EQ(form->FormCursor(), 203);
    Click(RowCentre(2));
    EXPECT_EQ(s.SelLine, 2);
    // The click made the row the selected one, and that ends its hover although the mouse hasn't
    // moved.
    EXPECT_EQ(s.HoverLine, 0);
    // A point outside the window stands for the mouse leaving it, which must bring back the
    // default cursor.
    Move(QPoint(-5, -5));
    EXPECT_EQ(form->FormCursor(), 0);
}

TEST_F(BookMarkWindow, ADoubleClickOnAnotherRowSelectsAndGoesWithTheWindowOpen) {
    StartMain();
    // The first row is the selected one at opening. Chapter 3 can therefore be reached only if the
    // double click selects row 2 before going.
    InsertView("two", ViewAtChapter(2));
    InsertView("three", ViewAtChapter(3));
    Open();
    const QPoint row = RowCentre(2);
    Move(row);
    ASSERT_EQ(BookMarkBas().HoverLine, 2);
    DoubleClick(row);
    EXPECT_EQ(BookMarkBas().SelLine, 2);
    EXPECT_EQ(PaneAt(1).Chapter, 3);
    EXPECT_TRUE(BookMarkFrm::IsShown());
}

TEST_F(BookMarkWindow, ADoubleClickInTheCornerCloses) {
    StartMain();
    Open();
    // The same height but further right, so it is the distance from the left edge that decides
    // between this double click and the next.
    DoubleClick(QPoint(40, 10), false);
    ASSERT_TRUE(BookMarkFrm::IsLoaded()) << "beyond the corner";
    DoubleClick(QPoint(10, 10), false);
    EXPECT_FALSE(BookMarkFrm::IsLoaded());
    EXPECT_EQ(BookMarkBas().BookMarkFrmOpen, 0);
}

// A list length, the keys sent in turn and a rule for the first line wanted. The rule is a
// function because the page size is known only once the window has been laid out.
struct KeyCase {
    const char* name;
    int rows;
    std::vector<int> keys;
    // The first line shown afterwards, from the page size and the range's end.
    int (*expected)(int page, int last);
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class BookMarkKeys : public BookMarkWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(BookMarkKeys, MoveTheListOnlyWhileItScrolls) {
    StartMain();
    for (int i = 1; i <= GetParam().rows; ++i) InsertView(QString("row %1").arg(i), CaptureView());
    Open();
    const BookMarkState& s = BookMarkBas();
    for (int key : GetParam().keys) Key(key);
    // A list without a scroll bar can't move, so its range ends at 1.
    const int last = s.HasScroll == -1 ? s.Scroll.Max : 1;
    EXPECT_EQ(s.Scroll.Value, GetParam().expected(s.LinesPerPage, last));
    // The line that the list was last drawn from must agree with the scroll value, or the keys
    // would have moved the number without the picture.
    EXPECT_EQ(s.FirstShown, s.Scroll.Value);
    EXPECT_TRUE(BookMarkFrm::IsLoaded());
}

// Right counts as Down and Left as Up: Down, Right, Up goes 1, 2, 3, 2. A page down leads from 1
// to 1 + page, or to the end of the range if that comes first. With two rows there is no scroll
// bar and the same keys do nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, BookMarkKeys,
    ::testing::Values(
        KeyCase{"PageUpOnTheFirstPage", 20, {Qt::Key_PageUp}, [](int, int) { return 1; }},
        KeyCase{"PageDown", 20, {Qt::Key_PageDown}, [](int page, int last) { return std::min(1 + page, last); }},
        KeyCase{"PageDownToTheEnd", 20, std::vector<int>(8, Qt::Key_PageDown), [](int, int last) { return last; }},
        KeyCase{"DownTwiceUpOnce", 20, {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up}, [](int, int) { return 2; }},
        KeyCase{"LeftAtTheTop", 20, {Qt::Key_Left}, [](int, int) { return 1; }},
        KeyCase{"NoScrollBarNoMove", 2, {Qt::Key_PageDown, Qt::Key_Down}, [](int, int) { return 1; }}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(BookMarkWindow, EscClosesTheWindowAndItReopensAsItWasLeft) {
    StartMain();
    for (int i = 1; i <= 20; ++i) InsertView(QString("row %1").arg(i), CaptureView());
    Open();
    BookMarkState& s = BookMarkBas();
    const int page = s.LinesPerPage;
    Key(Qt::Key_PageDown);
    // Picks the second line of the scrolled page, so the selection and the first line shown are
    // different numbers and can't be mistaken for each other.
    Click(RowCentre(s.Scroll.Value + 1));
    const int first = s.Scroll.Value, selected = s.SelLine;
    // Had the page not moved, the comparison after reopening would hold for a window that simply
    // starts at the top.
    ASSERT_GT(first, 1);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(BookMarkFrm::IsLoaded());
    EXPECT_TRUE(MainFrm::IsLoaded());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Open();
    EXPECT_EQ(s.LinesPerPage, page);
    EXPECT_EQ(s.Scroll.Value, first);
    EXPECT_EQ(s.SelLine, selected);
    EXPECT_EQ(s.LineCount, 20);
}

TEST_F(BookMarkWindow, AnArrowStepsOnceOnAQuickClickAndRepeatsWhileHeld) {
    StartMain();
    for (int i = 1; i <= 20; ++i) InsertView(QString("row %1").arg(i), CaptureView());
    Open();
    const BookMarkState& s = BookMarkBas();
    BookMarkFrm::BookMarkFrmState& w = BookMarkFrm::FrmState();
    const platform::RECT down = s.ArrowRects[2];
    const QPoint arrow((down.left + down.right) / 2, (down.top + down.bottom) / 2);

    // Press and release come before the timer has fired, so the step is made at the release: from
    // 1 to 2.
    Click(arrow);
    EXPECT_EQ(s.Scroll.Value, 2);
    EXPECT_FALSE(w.ArrowTimer.Enabled());

    Move(arrow);
    Press(arrow);
    EXPECT_EQ(s.Scroll.Value, 2) << "nothing moves at the press";
    // A longer wait comes before the first repeat; after the first tick the interval drops from
    // 500 to 100.
    EXPECT_EQ(w.ArrowTimer.Interval(), 500);
    // Runs the timer's tick at once, so nothing depends on real time passing.
    ASSERT_TRUE(w.ArrowTimer.FireForTests());
    EXPECT_EQ(s.Scroll.Value, 3);
    EXPECT_EQ(w.ArrowTimer.Interval(), 100);
    ASSERT_TRUE(w.ArrowTimer.FireForTests());
    EXPECT_EQ(s.Scroll.Value, 4);
    Release(arrow);
    // The two ticks already moved the list from 2 to 4. The release may add its step only when no
    // tick came before it.
    EXPECT_EQ(s.Scroll.Value, 4) << "a release after the timer stepped adds no step";
    EXPECT_FALSE(w.ArrowTimer.Enabled());
}

// A press of any button starts stepping, paging or a thumb drag; the release
// of that button ends it, whichever button it is.
struct OtherButtonCase {
    const char* name;
    Qt::MouseButton button;
    int part;  // 1 the down arrow, 2 the track below the thumb, 3 the thumb
};

void PrintTo(const OtherButtonCase& c, std::ostream* os) { *os << c.name; }

// The three parts of the scroll bar each start something different: stepping, paging or a drag.
// After the release none of them may go on, whichever button was used.
class BookMarkOtherButton : public BookMarkWindowTest, public ::testing::WithParamInterface<OtherButtonCase> {};

TEST_P(BookMarkOtherButton, ReleasedEndsThePressOnTheScrollBar) {
    const OtherButtonCase& c = GetParam();
    StartMain();
    for (int i = 1; i <= 20; ++i) InsertView(QString("row %1").arg(i), CaptureView());
    Open();
    const BookMarkState& s = BookMarkBas();
    BookMarkFrm::BookMarkFrmState& w = BookMarkFrm::FrmState();
    const platform::RECT down = s.ArrowRects[2];
    const int x = (s.TrackRect.left + s.TrackRect.right) / 2;
    const QPoint at = c.part == 1   ? QPoint((down.left + down.right) / 2, (down.top + down.bottom) / 2)
                      : c.part == 2 ? QPoint(x, s.TrackRect.bottom - 2)
                                    : QPoint(x, (s.ThumbRect.top + s.ThumbRect.bottom) / 2);
    Move(at);
    Press(at, c.button);
    Release(at, c.button);
    // Taken after the release, because the release itself may still step or page the list; what
    // counts is that nothing changes from here on.
    const int value = s.Scroll.Value;
    EXPECT_FALSE(w.ArrowTimer.Enabled()) << "no stepping or paging goes on";
    EXPECT_FALSE(w.ArrowTimer.FireForTests());
    // Near the end of the track, where a drag still in progress would carry the list far from its
    // present line.
    Move(QPoint(x, s.TrackRect.bottom - 1));
    EXPECT_EQ(s.Scroll.Value, value) << "the list no longer follows the mouse";
    EXPECT_EQ(w.ThumbDragFlag, 0);
}

INSTANTIATE_TEST_SUITE_P(Presses, BookMarkOtherButton,
                         ::testing::Values(OtherButtonCase{"RightOnArrow", Qt::RightButton, 1},
                                           OtherButtonCase{"RightOnTrack", Qt::RightButton, 2},
                                           OtherButtonCase{"RightOnThumb", Qt::RightButton, 3},
                                           OtherButtonCase{"MiddleOnArrow", Qt::MiddleButton, 1}),
                         [](const ::testing::TestParamInfo<OtherButtonCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BookMarkWindow, TheThumbFollowsTheMouseAndATrackPressPagesAtTheRelease) {
    StartMain();
    for (int i = 1; i <= 30; ++i) InsertView(QString("row %1").arg(i), CaptureView());
    Open();
    const BookMarkState& s = BookMarkBas();
    const platform::RECT track = s.TrackRect;
    const int x = (track.left + track.right) / 2;
    // A quick press below the thumb pages once.
    const QPoint below(x, track.bottom - 2);
    // At the start the thumb is at the top, so this point lies below it. The page is added at the
    // release, and the end of the range caps it.
    Click(below);
    EXPECT_EQ(s.Scroll.Value, std::min<int>(1 + s.LinesPerPage, s.Scroll.Max));

    // Dragging the thumb to the track's end reaches the end of the range.
    const QPoint thumb(x, (s.ThumbRect.top + s.ThumbRect.bottom) / 2);
    Move(thumb);
    Press(thumb);
    EXPECT_EQ(BookMarkFrm::Form()->FormCursor(), 208);
    // 5 pixels past the track's end and later 40 above its top: the value is held at the ends of
    // the range, and the drag goes on with the mouse outside the track.
    Move(QPoint(x, track.bottom + 5));
    EXPECT_EQ(s.Scroll.Value, s.Scroll.Max);
    Move(QPoint(x, track.top - 40));
    EXPECT_EQ(s.Scroll.Value, s.Scroll.Min);
    Release(QPoint(x, track.top - 40));
    EXPECT_EQ(BookMarkFrm::FrmState().ThumbDragFlag, 0);
}

// Ticks page the list while the thumb is still above the point pressed. The tick whose page would
// carry it past that point doesn't page but turns the press into a thumb drag, placing the thumb
// under the mouse.
TEST_F(BookMarkWindow, AHeldTrackPressPagesUntilThePageWouldPassThePointThenDragsTheThumb) {
    StartMain();
    for (int i = 1; i <= 60; ++i) InsertView(QString("row %1").arg(i), CaptureView());
    Open();
    const BookMarkState& s = BookMarkBas();
    BookMarkFrm::BookMarkFrmState& w = BookMarkFrm::FrmState();
    const platform::RECT track = s.TrackRect;
    // The way the thumb's top can travel: the track's length less the thumb's own.
    const int len = track.bottom - track.top - s.ThumbSize;
    ASSERT_GT(len, 20);
    const int x = (track.left + track.right) / 2;
    const int pressedY = len * 2 / 3;  // relative to the track's top, below the thumb
    const QPoint at(x, track.top + pressedY);
    Move(at);
    Press(at);
    EXPECT_EQ(s.Scroll.Value, 1) << "nothing moves at the press";
    int pages = 0;
    // The limit of 100 keeps a timer that never stops from hanging the run.
    while (w.ArrowTimer.Enabled() && pages < 100) {
        const int before = s.Scroll.Value;
        ASSERT_TRUE(w.ArrowTimer.FireForTests());
        // The tick that switches to dragging makes no page of its own, so it is left out of this
        // check.
        if (w.ThumbDragFlag == 0) EXPECT_EQ(s.Scroll.Value, before + s.LinesPerPage) << "one page a tick";
        ++pages;
    }
    ASSERT_EQ(w.ThumbDragFlag, -1) << "the press goes on as a thumb drag";
    const int expected = std::clamp<int>(int(std::nearbyint((pressedY - 7.5) * s.Scroll.Max / len)), 1, s.Scroll.Max);
    EXPECT_EQ(s.Scroll.Value, expected);
    EXPECT_EQ(w.GrabOffset, 8);

    // 8 pixels below the track's top less the grab offset of 8 puts the thumb at the very top,
    // hence the first line.
    Move(QPoint(x, track.top + 8));
    EXPECT_EQ(s.Scroll.Value, s.Scroll.Min) << "the drag follows the mouse, grabbed 8 pixels below the thumb's top";
    Release(QPoint(x, track.top + 8));
    EXPECT_EQ(w.ThumbDragFlag, 0);
    EXPECT_FALSE(w.ArrowTimer.Enabled());
}

TEST_F(BookMarkWindow, TheFirstOpeningIsCentredOverTheTextAreaAndAMovedWindowReopensThere) {
    StartMain();
    Open();
    const QRect main = MainFrm::Widget()->geometry();
    QWidget* form = BookMarkFrm::Form();
    // The leftmost 70 pixels of the main window don't count as text area. With the main window at
    // 100 and 870 wide, a form of 400 belongs at 100 + 70 + (870 - 70 - 400) / 2 = 370. One pixel
    // either way is allowed for rounding.
    const int expectedLeft = main.left() + 70 + (main.width() - 70 - form->width()) / 2;
    EXPECT_LE(std::abs(form->x() - expectedLeft), 1);
    EXPECT_LE(std::abs(form->y() - (main.top() + (main.height() - form->height()) / 2)), 1);
    // Moved off the centred place, so a window that centres itself again at the second opening is
    // caught.
    form->move(form->x() + 30, form->y() + 20);
    const QPoint moved = form->pos();
    Key(Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Open();
    EXPECT_EQ(BookMarkFrm::Form()->pos(), moved);
}

// The key goes to the main window and not to the bookmark window. There Esc unloads the form; here
// the form stays loaded and is merely hidden.
TEST_F(BookMarkWindow, TheMainWindowsEscHidesItAndLeavesItLoaded) {
    StartMain();
    Open();
    MainKey(Qt::Key_Escape);
    EXPECT_TRUE(BookMarkFrm::IsLoaded());
    EXPECT_FALSE(BookMarkFrm::IsShown());
    EXPECT_TRUE(MainFrm::IsLoaded());
}

}  // namespace

namespace {

TEST_F(BookMarkWindow, GoingWhileSearchResultsShowLeavesThemAndUndoGivesTheViewBeforeTheSearch) {
    StartMain();
    InsertView("three", ViewAtChapter(3));
    // The results take-over pushed the view before the search; then the
    // results took position 3.
    ClickTitleArrow(1, 6);
    const QStringList beforeSearch = View();
    // Puts the present view on the undo stack by hand, as the take-over would; its index is kept
    // to see whether going to the bookmark adds another step.
    PushUndo();
    const int top = UndoBas().UndoTop;
    // The three marks of showing results: the flag, the former kind of the pane taken over, and
    // that pane's present kind.
    FindBas().FindResultShown = -1;
    FindBas().FindSavedKind = "BIBLE";
    PaneAt(3).Nature = "SEARCH";
    Open();
    Click(ButtonCentre(3));
    EXPECT_EQ(PaneAt(1).Chapter, 3);
    EXPECT_EQ(FindBas().FindResultShown, 0) << "the results are left";
    // A jump from an ordinary view adds an undo step. From the results it must not, or undo would
    // lead back to a view with the results pane in it.
    EXPECT_EQ(UndoBas().UndoTop, top) << "the view before the search stays the newest step";
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(View(), beforeSearch);
}

}  // namespace
