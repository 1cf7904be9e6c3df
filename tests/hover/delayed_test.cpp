// What the resting pointer asks for, on the real window: the tooltip of a
// title element (its text, and its place kept inside the window), and the
// line-by-line scroll of a selection dragged past the text. The delay's
// handler is driven tick by tick through the timer, never by waiting.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmHover.h"
#include "mainwindow/MainFrmState.h"
#include "panes/WindowDraw.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QWidget>

namespace {

using fixture::InputTest;
using MainFrm::TipOwner;

// ---- Where the tooltip goes ----------------------------------------------------------

// A pane at (left 80, top `top`) with a 40-pixel title strip, its lock at
// 200..215, its drop-down glyph at x 300, title arrow 6 at x `arrowX` and
// title item 2 at x 400, 50 wide.
WindowRec PaneForTips(int top, int arrowX) {
    // Arrow 6 and item 2 are both marked as hovered in the same record, so TooltipPlace has to go
    // by the owner it is given and not by the marks. The arrow is 8 wide, which puts its centre at
    // arrowX + 4; the item's centre is 400 + 25 = 425.
    WindowRec r;
    r.Left = 80;
    r.Top = top;
    r.Width = 700;
    r.Height = 300;
    r.TitleHeight = 40;
    r.LockRect = platform::RECT{200, top + 5, 215, top + 20};
    r.DropDownRect = ShortRect{300, top + 4, 10, 10};
    r.TitleArrows[6] = ShortRect{arrowX, top + 10, 8, 6};
    r.HoverTitleArrow = 6;
    r.TitleItems[2].X = 400;
    r.TitleItems[2].Width = 50;
    r.HoverTitleItem = 2;
    return r;
}

TEST(TooltipPlace, ByItsOwnerAndKeptInsideTheWindow) {
    const QSize inner(800, 600);
    struct Case {
        const char* what;
        int paneTop, arrowX;
        TipOwner owner;
        QSize label;
        QPoint want;
    };
    // The sizes are those of the label; the box adds 2 pixels on each side. A label of 60 makes a
    // box of 64, so centring subtracts 32: the lock gives 200 - 32 = 168. A label of 63 makes 67,
    // and 200 - 33.5 = 166.5 becomes the even 166. For the right edge, arrow x 744 gives 748 - 52
    // = 696 and the box ends at 696 + 104 = 800, which still fits; x 745 would end at 801 and goes
    // back to 696. At the bottom, 543 + 40 + 17 = 600 just fits.
    const Case cases[] = {
        {"lock: centred at its left, 3 above its bottom", 100, 500, TipOwner::Lock, {60, 13}, {200 - 32, 117}},
        {"lock: a half pixel goes to the even neighbour", 100, 500, TipOwner::Lock, {63, 13}, {166, 117}},
        {"drop-down: right of the glyph, at its top", 100, 500, TipOwner::DropDown, {60, 13}, {307, 104}},
        {"title arrow: centred, below the title strip", 100, 500, TipOwner::TitleArrow, {60, 13}, {504 - 32, 140}},
        {"title item: centred, below the title strip", 100, 500, TipOwner::TitleItem, {60, 13}, {425 - 32, 140}},
        {"near the right edge: ends 4 pixels inside", 100, 780, TipOwner::TitleArrow, {60, 13}, {800 - 60 - 4, 140}},
        {"ending exactly 4 pixels inside stays", 100, 744, TipOwner::TitleArrow, {100, 13}, {696, 140}},
        {"one pixel further is shifted back", 100, 745, TipOwner::TitleArrow, {100, 13}, {696, 140}},
        {"wider than the window: at 0, never negative", 100, 500, TipOwner::TitleArrow, {900, 13}, {0, 140}},
        {"centred left of 0: at 0", 100, 10, TipOwner::TitleArrow, {60, 13}, {0, 140}},
        {"past the bottom: above the pane", 560, 500, TipOwner::TitleItem, {60, 13}, {393, 560 - 13 - 4}},
        {"just fitting the bottom stays below", 100 + 443, 500, TipOwner::TitleItem, {60, 13}, {393, 583}},
    };
    for (const Case& c : cases) {
        const WindowRec r = PaneForTips(c.paneTop, c.arrowX);
        EXPECT_EQ(MainFrm::TooltipPlace(r, c.owner, c.label, inner), c.want) << c.what;
    }
}

TEST(TooltipOwner, TheLastMarkedElementOfLockDropDownArrowItemOwnsIt) {
    struct Case {
        int lock, dropDown, arrow, item;
        TipOwner want;
    };
    // Several marks can be set at once, and a later one in the order lock, drop-down, arrow, item
    // wins. With lock 1, drop-down 1 and arrow 3 the arrow owns the tooltip; adding item 2 hands
    // it to the item. Arrow and item hold an element's number, with 0 for none.
    const Case cases[] = {
        {0, 0, 0, 0, TipOwner::None},      {1, 0, 0, 0, TipOwner::Lock},
        {1, 1, 0, 0, TipOwner::DropDown},  {1, 1, 3, 0, TipOwner::TitleArrow},
        {1, 1, 3, 2, TipOwner::TitleItem}, {0, 0, 0, 4, TipOwner::TitleItem},
    };
    for (const Case& c : cases) {
        WindowRec r;
        r.HoverLock = c.lock;
        r.HoverDropDown = c.dropDown;
        r.HoverTitleArrow = c.arrow;
        r.HoverTitleItem = c.item;
        EXPECT_EQ(MainFrm::TooltipOwner(r), c.want) << c.lock << c.dropDown << c.arrow << c.item;
    }
}

// ---- The tooltip on the window ---------------------------------------------------------

class Delayed : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The hover state is reached through a reference and outlives a single test, so it is put
        // back to its defaults here; otherwise a mark or delay state left by an earlier test could
        // decide the next one.
        MainFrm::Hover() = MainFrm::HoverState();
    }
    void ShowTwoPanes() {
        // The settings are written before the window is shown, so that it comes up with two panes,
        // the first unlinked and the second linked. The lock cases below depend on this
        // difference.
        WriteSetting("DisplayMode", "2");
        WriteSetting("WinClosed2", "False");
        WriteSetting("LockFlag1", "False");
        WriteSetting("LockFlag2", "True");
        WriteSetting("Code1", "1:1:1");
        ShowAndActivate();
        UseSmallBookTable();
        QStringList texts;
        // Entry n of the table reads "Un", so an expected caption such as "U95" tells exactly
        // which entry the code picked.
        for (int code = 0; code <= 160; ++code) texts << QString("U%1").arg(code);
        TextTables().UiStrings = texts;
    }
    static void Move(QPoint p, Qt::MouseButtons held = Qt::NoButton) {
        QWidget* w = MainFrm::Widget();
        // A move has no button of its own, hence the first NoButton; `held` carries the buttons
        // that are down, which is what makes a move part of a drag. sendEvent delivers at once, so
        // the effects can be checked on the next line.
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    // The tooltip delay and the auto-scroll share this one timer. Hover().ScrollTimerState tells
    // which of the two a tick serves, so tests check it together with the interval.
    static platform::Timer& Delay() { return MainFrm::State().ScrollTimer; }
    // The delay runs out: one tick of the armed timer.
    static void RunOut() { ASSERT_TRUE(Delay().FireForTests()) << "the delay was armed"; }
    static QSize Inner() { return QSize(MainFrm::FormWidth(), MainFrm::FormHeight()); }
};

TEST_F(Delayed, EachTitleElementShowsItsTextWhereItsOwnerSays) {
    ShowTwoPanes();
    // The names have to be in place before the case table is built, because its captions copy
    // them. Books count from 1, so slot 0 is left alone.
    for (int book = 1; book <= 66; ++book) BibleBas().VolEName[size_t(book)] = QString("Book %1").arg(book);
    struct Case {
        const char* what;
        int position;
        // Called within the round, so the point comes from the pane's rectangles as they are at
        // that moment and not as they were when the table was built.
        std::function<QPoint()> where;
        TipOwner owner;
        QString caption;
    };
    const Case cases[] = {
        {"lock of an unlinked pane", 1, [] { return Centre(PaneAt(1).LockRect); }, TipOwner::Lock, "U95"},
        {"lock of a linked pane", 2, [] { return Centre(PaneAt(2).LockRect); }, TipOwner::Lock, "U96"},
        {"the next chapter", 1, [] { return Centre(PaneAt(1).TitleArrows[6]); }, TipOwner::TitleArrow,
         "Chapter 2"},
        {"the previous chapter of chapter 1: the book's last", 1, [] { return Centre(PaneAt(1).TitleArrows[5]); },
         TipOwner::TitleArrow, "Chapter 3"},
        {"the book before book 1: the last", 1, [] { return Centre(PaneAt(1).TitleArrows[3]); },
         TipOwner::TitleArrow, BibleBas().VolEName[66]},
        {"the next book", 1, [] { return Centre(PaneAt(1).TitleArrows[4]); }, TipOwner::TitleArrow,
         BibleBas().VolEName[2]},
        {"the next version", 1, [] { return Centre(PaneAt(1).TitleArrows[2]); }, TipOwner::TitleArrow,
         VersionBas().VersionTable[2].ShortName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty text shows no tooltip, so an empty expected caption would make the round fail
        // for a reason that has nothing to do with the hover code.
        ASSERT_FALSE(c.caption.isEmpty());
        // Hides the tooltip of the previous round, so that the one seen later must come from this
        // round's own move and delay.
        MainFrm::PassedMouseMove();
        ASSERT_FALSE(MainFrm::PictHelpVisible());
        Move(c.where());
        ASSERT_EQ(MainFrm::Hover().ScrollTimerState, MainFrm::kTooltipDelayState);
        EXPECT_EQ(Delay().Interval(), 700);
        // The assertion inside RunOut leaves only RunOut when it fails, not this test, so the
        // checks below still run.
        RunOut();
        EXPECT_FALSE(Delay().Enabled()) << "one-shot";
        ASSERT_TRUE(MainFrm::PictHelpVisible());
        EXPECT_EQ(MainFrm::HelpCaption(), c.caption);
        const WindowRec& r = PaneAt(c.position);
        EXPECT_EQ(MainFrm::TooltipOwner(r), c.owner);
        // The box wraps the label with its 2-pixel border, inside the window.
        QWidget* box = MainFrm::Widget()->childAt(MainFrm::HelpBoxPlace() + QPoint(1, 1));
        // One pixel in from the corner is still within the border, so the innermost child found
        // there is the box and not its label. Its position can then be compared with HelpBoxPlace
        // in window coordinates.
        ASSERT_NE(box, nullptr);
        const QPoint place = box->pos();
        EXPECT_EQ(MainFrm::HelpBoxPlace(), place);
        EXPECT_GE(place.x(), 0);
        EXPECT_LE(place.x() + box->width(), Inner().width());
    }
    // Leaving the element hides it; so does any other window's move.
    Move(Centre(PaneAt(1).LockRect));
    RunOut();
    ASSERT_TRUE(MainFrm::PictHelpVisible());
    Move(QPoint(PaneAt(1).TextRect.X + 20, PaneAt(1).TextRect.Y + PaneAt(1).TextRect.H - 12));
    EXPECT_FALSE(MainFrm::PictHelpVisible());
    Move(Centre(PaneAt(1).LockRect));
    RunOut();
    MainFrm::PassedMouseMove();
    EXPECT_FALSE(MainFrm::PictHelpVisible());
}

// The text for each title item and arrow of a pane, by the pane's language,
// place and kind; every step wraps round at its ends.
TEST_F(Delayed, TheTitleTipTextOfEachElementStepsAndWraps) {
    ShowTwoPanes();
    BibleBasState& b = BibleBas();
    for (int book = 1; book <= 66; ++book) {
        b.VolEName[size_t(book)] = QString("E%1").arg(book);
        b.VolGbName[size_t(book)] = QString("G%1").arg(book);
    }
    VersionBasState& v = VersionBas();
    // Exactly two versions are needed for the wrap cases: the one before version 1 is then version
    // 2, and the one after version 2 is version 1.
    ASSERT_EQ(v.VersionCount, 2);
    v.VersionTable[1].ShortName = "V1";
    v.VersionTable[2].ShortName = "V2";
    // Only version 2 gets this list of kinds, so the cases for arrows 7 and 8 use version 2.
    // Stepping back from BIBLE in slot 1 wraps to slot 3, "Pinyin"; stepping on from PINYIN wraps
    // to slot 1, "Text".
    VersionRec& kinds = v.VersionTable[2];
    kinds.Natures[1] = {"BIBLE", "Text"};
    kinds.Natures[2] = {"INTRO", "Intro"};
    kinds.Natures[3] = {"PINYIN", "Pinyin"};
    kinds.NatureCount = 3;
    struct Case {
        const char* what;
        int version;
        bool chinese;
        const char* nature;
        int volume, chapter;
        // Each case sets one of these two and leaves the other 0. Arrows come in pairs, the odd
        // one stepping back and the even one forward: 1 and 2 the version, 3 and 4 the book, 5 and
        // 6 the chapter, 7 and 8 the kind. Arrow 9 yields an empty text.
        int item, arrow;
        // A chapter reads "Chapter 3" in English, but in Chinese it is the number followed by a
        // table text: entry 34, or entry 35 for book 19. Book 66 at chapter 2 of 2 wraps to
        // chapter 1, hence "1U34"; book 19 has a single chapter here, so its next one is 1 again,
        // "1U35".
        QString text;
    };
    // Book 1 has three chapters, book 66 two, every other book one.
    const Case cases[] = {
        {"title item of an English pane", 1, false, "BIBLE", 1, 1, 1, 0, "Select Bible"},
        {"title item of a Chinese pane", 1, true, "BIBLE", 1, 1, 4, 0, "U7"},
        {"the version before the first: the last", 1, false, "BIBLE", 1, 1, 0, 1, "V2"},
        {"the version after the last: the first", 2, false, "BIBLE", 1, 1, 0, 2, "V1"},
        {"the book before the first, Chinese", 1, true, "BIBLE", 1, 1, 0, 3, "G66"},
        {"the book after the last, English", 1, false, "BIBLE", 66, 1, 0, 4, "E1"},
        {"the chapter before the first, Chinese: the book's last", 1, true, "BIBLE", 1, 1, 0, 5, "3U34"},
        {"the chapter after the last: the first", 1, true, "BIBLE", 66, 2, 0, 6, "1U34"},
        {"a psalm, Chinese", 1, true, "BIBLE", 19, 1, 0, 6, "1U35"},
        {"the next chapter, English", 1, false, "BIBLE", 1, 2, 0, 6, "Chapter 3"},
        {"the kind before the first: the last", 2, false, "BIBLE", 1, 1, 0, 7, "Pinyin"},
        {"the previous kind", 2, false, "INTRO", 1, 1, 0, 7, "Text"},
        {"the next kind", 2, false, "INTRO", 1, 1, 0, 8, "Pinyin"},
        {"the kind after the last: the first", 2, false, "PINYIN", 1, 1, 0, 8, "Text"},
        {"an arrow of release 2.0", 1, false, "BIBLE", 1, 1, 0, 9, ""},
    };
    // This is the live pane, not a copy, so each case must write all the fields that the text
    // depends on; whatever it skipped would carry over from the case before.
    WindowRec& r = PaneAt(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.Version = c.version;
        // Both versions get the same language, so the result does not depend on which of them the
        // case selects. True is stored as -1, as in LockFlag and HasScroll.
        for (int n = 1; n <= 2; ++n) v.VersionTable[size_t(n)].Chinese = c.chinese ? -1 : 0;
        r.Nature = c.nature;
        r.Volume = c.volume;
        r.Chapter = c.chapter;
        r.HoverTitleItem = c.item;
        r.HoverTitleArrow = c.arrow;
        // Asked for directly, without a move, a delay or a box, so the cases can combine values
        // that the window itself need not be showing.
        EXPECT_EQ(MainFrm::GetTitleTipText(1), c.text);
    }
    // Takes the marks off again, so that the pane does not go on claiming a hovered element.
    r.HoverTitleItem = r.HoverTitleArrow = 0;
}

TEST_F(Delayed, TheTooltipFollowsAClickThatChangesItsOwner) {
    ShowTwoPanes();
    const QPoint lock = Centre(PaneAt(1).LockRect);
    Move(lock);
    RunOut();
    // Establishes the unlinked text first; without it, the later "U96" would not prove that the
    // click changed anything.
    ASSERT_EQ(MainFrm::HelpCaption(), "U95");
    Click(lock);
    EXPECT_EQ(PaneAt(1).LockFlag, -1);
    // No delay runs out between the click and these checks, so the new caption has to come from
    // handling the click itself.
    EXPECT_TRUE(MainFrm::PictHelpVisible());
    EXPECT_EQ(MainFrm::HelpCaption(), "U96") << "a linked pane's text, without moving";
}

TEST_F(Delayed, AnEmptyTextShowsNothingAndTheOutlineNeverATooltip) {
    ShowTwoPanes();
    // Arrow 2 takes its text from a version's short name, so clearing the names leaves it with
    // nothing to say. The delay is armed all the same, as RunOut checks; the empty text only
    // matters once it expires.
    for (VersionRec& v : VersionBas().VersionTable) v.ShortName.clear();
    Move(Centre(PaneAt(1).TitleArrows[2]));
    RunOut();
    EXPECT_FALSE(MainFrm::PictHelpVisible());
    // A tooltip asked for by a pane at position 0 (the outline pane's) shows nothing.
    MainFrm::Hover().HoverWin = 0;
    // Armed by hand, because the case needs a tick that finds HoverWin at 0, whatever a real move
    // would have set.
    MainFrm::ArmScrollTimer(MainFrm::kTooltipDelayState, 700);
    RunOut();
    EXPECT_FALSE(MainFrm::PictHelpVisible());
}

// ---- Auto-scroll of a dragged selection --------------------------------------------------

class AutoScroll : public Delayed {
protected:
    void SetUp() override {
        Delayed::SetUp();
        // The index is replaced before the window is shown, so that pane 1 opens on a text long
        // enough to scroll.
        QFile::remove(folder.Data() + "kjv.idx");
        fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 40, 30}, "");
        WriteSetting("DisplayMode", "1");
        WriteSetting("Code1", "1:1:1");
        ShowAndActivate();
        ASSERT_EQ(PaneAt(1).HasScroll, -1);
        // The tests start up to 4 lines below the first top line or 2 above the last one. This
        // range leaves room for either, with at least one further line to spare.
        ASSERT_GT(PaneAt(1).Scroll.Max, PaneAt(1).Scroll.Min + 4);
    }
    static WindowRec& Pane() { return PaneAt(1); }
    static void ScrollTo(qint32 top) {
        // Setting the value alone would leave FirstDrawnLine and LastDrawnLine as they were; the
        // redraw brings them up to date for BelowLines and the selection checks.
        Pane().Scroll.Value = top;
        DrawWindowText(1, true);
    }
    // A press on the second drawn line starts a drag selection there.
    void StartSelection() {
        // One line height plus one spacing leads to the top of the second line, and half a height
        // more to its middle. With a height of 20 and a spacing of 4, that is 24 + 10 = 34 below
        // the top of the text.
        const WindowRec& r = Pane();
        const QPoint p(r.TextRect.X + 40, r.TextRect.Y + r.LineHeight + r.LineSpacing + r.LineHeight / 2);
        Press(p);
        ASSERT_EQ(WindowBas().CurSelection.Win, 1);
        ASSERT_TRUE(MainFrm::State().SelectDragging);
    }
    static int TextTop() { return Pane().TextRect.Y; }
    // y just below the last drawn line plus `extra`.
    static int BelowLines(int extra) {
        const WindowRec& r = Pane();
        const int n = r.LastDrawnLine - r.FirstDrawnLine + 1;
        return TextTop() + (n - 1) * r.LineSpacing + n * r.LineHeight + extra;
    }
    static int X() { return Pane().TextRect.X + 60; }
};

TEST_F(AutoScroll, APointerPastTheTextArmsTheFirstDelayByItsSide) {
    struct Case {
        const char* what;
        qint32 top;
        int y;
        bool armed;
        int interval;
        int code;
    };
    // From the middle the pane can scroll both ways, so whether a delay is armed depends on the
    // pointer alone. The case at Scroll.Min shows the other condition: with no line left above,
    // even 30 pixels outside arms nothing.
    const qint32 middle = (Pane().Scroll.Min + Pane().Scroll.Max) / 2;
    // The tolerance is 5 pixels on either side, and the sixth arms the delay. Upward waits 500 ms
    // with code 300, downward 200 ms with code 400. Interval and code are compared only for armed
    // cases, so the others hold 0.
    const Case cases[] = {
        {"above the text", middle, TextTop() - 6, true, 500, 300},
        {"5 pixels above: still the text", middle, TextTop() - 5, false, 0, 0},
        {"above a pane at its first line", Pane().Scroll.Min, TextTop() - 30, false, 0, 0},
        {"below the drawn lines", middle, BelowLines(6), true, 200, 400},
        {"5 pixels below: still the text", middle, BelowLines(5), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollTo(c.top);
        MainFrm::Hover() = MainFrm::HoverState();
        StartSelection();
        // Line and top are read after the press, since the press itself sets the selection and may
        // scroll; only what the move changes is to be measured.
        const qint32 line = WindowBas().CurSelection.CurLine;
        const qint32 top = Pane().Scroll.Value;  // the press may bring the pressed verse's start into view
        Move(QPoint(X(), c.y), Qt::LeftButton);
        EXPECT_EQ(Delay().Enabled(), c.armed);
        if (c.armed) {
            EXPECT_EQ(MainFrm::Hover().ScrollTimerState, MainFrm::kAutoScrollState);
            EXPECT_EQ(Delay().Interval(), c.interval);
            EXPECT_EQ(MainFrm::Hover().ScrollCode, c.code);
            EXPECT_EQ(WindowBas().CurSelection.CurLine, line) << "arming leaves the selection alone";
        }
        EXPECT_EQ(Pane().Scroll.Value, top) << "nothing scrolls before the delay runs out";
        // Besides ending the delay, the release closes the drag, so that the next case can start a
        // selection of its own.
        Release(QPoint(X(), c.y));
        EXPECT_FALSE(Delay().Enabled()) << "the release ends it";
    }
}

TEST_F(AutoScroll, UpwardStepsEvery50MsUntilTheFirstLineThenStops) {
    const qint32 first = Pane().Scroll.Min;
    ScrollTo(first + 4);
    StartSelection();
    Move(QPoint(X(), TextTop() - 20), Qt::LeftButton);
    ASSERT_EQ(Delay().Interval(), 500);
    ASSERT_GT(Pane().Scroll.Value, first);
    // Starts from the actual top, as the press may have moved it. From first + 4 the ticks give
    // first + 3 down to first, four steps. The first tick also shortens the interval from 500 to
    // 50. The timer is still on after the step that reaches the first line; only the tick after
    // that finds nothing to scroll and switches it off.
    for (qint32 top = Pane().Scroll.Value - 1; top >= first; --top) {
        RunOut();
        EXPECT_EQ(Pane().Scroll.Value, top);
        EXPECT_EQ(Delay().Interval(), 50);
        EXPECT_TRUE(Delay().Enabled()) << "top " << top;
    }
    RunOut();  // at the limit: the last step only extends the selection
    EXPECT_EQ(Pane().Scroll.Value, first);
    EXPECT_FALSE(Delay().Enabled());
    EXPECT_EQ(WindowBas().CurSelection.CurLine, first) << "the selection reaches the first line";
    // Back within the text the delay stays off and the selection follows the pointer.
    Move(QPoint(X(), TextTop() + 2), Qt::LeftButton);
    EXPECT_FALSE(Delay().Enabled());
}

TEST_F(AutoScroll, DownwardStepsUntilTheLastTopLineAndTheSelectionFollows) {
    const qint32 last = Pane().Scroll.Max;
    ScrollTo(last - 2);
    StartSelection();
    // The anchor is where the drag began. Scrolling may move only the other end of the selection,
    // CurLine, so this value has to be unchanged at the end.
    const qint32 anchor = WindowBas().CurSelection.AnchorLine;
    Move(QPoint(X(), BelowLines(20)), Qt::LeftButton);
    ASSERT_EQ(Delay().Interval(), 200);
    ASSERT_LT(Pane().Scroll.Value, last);
    // Mirrors the upward run: from last - 2 two ticks reach last with the timer still on, and a
    // third stops it.
    for (qint32 top = Pane().Scroll.Value + 1; top <= last; ++top) {
        RunOut();
        EXPECT_EQ(Pane().Scroll.Value, top);
        EXPECT_EQ(Delay().Interval(), 50);
        EXPECT_TRUE(Delay().Enabled()) << "top " << top;
    }
    RunOut();  // at the limit
    EXPECT_EQ(Pane().Scroll.Value, last);
    EXPECT_FALSE(Delay().Enabled());
    // Downward the selection ends at the bottom line on screen, not at the top line that
    // Scroll.Value holds; upward the two are the same line.
    EXPECT_EQ(WindowBas().CurSelection.CurLine, Pane().LastDrawnLine) << "the selection reaches the last drawn line";
    EXPECT_EQ(WindowBas().CurSelection.AnchorLine, anchor);
    // Moving out again arms the delay anew with its first interval.
    Move(QPoint(X(), BelowLines(30)), Qt::LeftButton);
    EXPECT_EQ(Delay().Interval(), 200);
    EXPECT_TRUE(Delay().Enabled());
}

TEST_F(AutoScroll, AStepOfABiblePaneKeepsItsVersePointerInView) {
    const qint32 first = Pane().Scroll.Min;
    ScrollTo(first + 3);
    StartSelection();
    // A step up pushes the bottom line out of view. With 8 lines a page and top 10, the pane
    // covers 10 to 17; at top 9 it covers 9 to 16, so a pointer left on 17 would be outside.
    Pane().CurVerseLine = Pane().LastDrawnLine;  // the pointer on the bottom line
    Move(QPoint(X(), TextTop() - 20), Qt::LeftButton);
    RunOut();
    const WindowRec& r = Pane();
    // Both limits are inclusive: the last line in view is the top line plus LinesPerPage - 1.
    EXPECT_GE(r.CurVerseLine, r.Scroll.Value);
    EXPECT_LE(r.CurVerseLine, r.Scroll.Value + r.LinesPerPage - 1);
}

}  // namespace
