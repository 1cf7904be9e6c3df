// The search window driven in-process with synthetic mouse and key events:
// its opening conditions, the operator buttons, the version radios, the scope
// ticks with their book groups, the range boxes and the chooser as picker,
// the history, hover and every refusal of a search.
#include "navigation/SelBibleFrm.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "platform/Controls.h"
#include "platform/SkinForm.h"
#include "search/FindFrm.h"
#include "search/FindView.h"
#include "startup/MainBas.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"
#include "tests/findfrm/FindWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using findfrm_fixture::Centre;
using findfrm_fixture::FindWindow;
using findfrm_fixture::VersesHolding;

// Gives the tests short access to the face state of the search window. The call is repeated at
// each use, so an assertion after a click or a reopening reads the state as it stands then.
const FindFrm::Face& F() { return FindFrm::CurrentFace(); }

// One character per scope tick, item k at index k - 1. Item 1 is the whole Bible, 2 the Old
// Testament, 3 the New Testament, 4 to 8 the Old Testament groups and 9 to 13 the New Testament
// groups. So "0010000011111" reads as the New Testament with its five groups.
constexpr char kAllTicked[] = "1111111111111";
constexpr char kNoneTicked[] = "0000000000000";

// ---- Opening ----------------------------------------------------------------------------

TEST_F(FindWindow, TheFirstOpeningShowsTheFirstUseConditionsAndTheHistoryList) {
    // The rows go in before Open because the history is read at the first opening. Their
    // conditions must not leak into the window: the second row names cunpshen, yet kjv is expected
    // to be chosen and the query box to be empty.
    AddHistoryRow(1, "love", "kjv", kAllTicked, "", "", "2026-01-01 10:00:00");
    AddHistoryRow(2, "grace", "cunpshen", kAllTicked, "", "", "2026-01-02 10:00:00");
    Open();
    EXPECT_EQ(ChosenVersions(), QStringList{"kjv"});
    EXPECT_EQ(Ticks(), kAllTicked);
    EXPECT_EQ(TicksShown(), kAllTicked);
    EXPECT_EQ(FindBas().MatchCaseFlag, 0);
    // Picture 581 is the unticked match-case box and 582 the ticked one. The version radios use
    // 580 for chosen and 579 for not chosen.
    EXPECT_TRUE(ShowsPicture(F().MatchCaseItem.PictX, F().MatchCaseItem.PictY, 581));
    EXPECT_FALSE(BoxHasText(F().FromBox));
    EXPECT_FALSE(BoxHasText(F().ToBox));
    platform::ComboBox* box = FindFrm::QueryBox();
    EXPECT_EQ(box->Text(), "");
    ASSERT_EQ(box->ListCount(), 2);
    EXPECT_EQ(box->List(0), "love");
    EXPECT_EQ(box->List(1), "grace");
    // Versions are numbered from 1, in VersionItems as well as in the version table.
    for (int v = 1; v <= VersionBas().VersionCount; ++v)
        EXPECT_TRUE(ShowsPicture(F().VersionItems[v].PictX, F().VersionItems[v].PictY, v == 1 ? 580 : 579)) << v;
}

// Conditions that outlive the window are changed by clicks, while the range is written straight
// into the shared state. The reopening must therefore tell the two kinds apart: ticks, version and
// match case stay, the range goes.
TEST_F(FindWindow, ReopeningKeepsVersionTicksAndMatchCaseButClearsTheRange) {
    Open();
    Click(Centre(F().VersionItems[2]));
    Click(Centre(FindBas().SelFind[6]));
    Click(Centre(F().MatchCaseItem));
    FindBas().FromBook = 3;
    FindBas().FromChapter = 2;
    FindFrm::Unload();
    // Qt holds back deferred deletions until an event loop handles them, and no loop runs here.
    // Sending them by hand makes sure the old window is really gone before the next Open.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Open();
    EXPECT_EQ(ChosenVersions(), QStringList{"cunpshen"});
    // Item 6 is an Old Testament group, so unticking it also takes away item 2, the testament, and
    // item 1, the whole Bible. That gives zeros at places 1, 2 and 6.
    EXPECT_EQ(Ticks(), "0011101111111");
    EXPECT_EQ(TicksShown(), Ticks());
    EXPECT_EQ(FindBas().MatchCaseFlag, -1);
    EXPECT_EQ(FindBas().FromBook, 0) << "every opening clears the range";
    EXPECT_FALSE(BoxHasText(F().FromBox));
}

// ---- Operator buttons ----------------------------------------------------------------------

TEST_F(FindWindow, OperatorButtonsAppendTheirTagAtTheEndOnlyAfterAWord) {
    // selStart and selLength place the caret or selection before the click. Where expected equals
    // text, the button must refuse: the box is empty or already ends in a tag.
    struct Case {
        const char* name;
        QString text;
        int selStart, selLength;
        int button;
        QString expected;
    };
    // Buttons 3, 4 and 5 stand for AND, OR and NOT. The caret has no say in where the tag lands:
    // with the caret after the "g" of "grace", the result is still "grace<AND>", and selected text
    // is not replaced. A tag typed in lower case counts as a tag too, so "love<and>" takes no
    // second one.
    const Case cases[] = {
        {"empty box", "", 0, 0, 3, ""},
        {"AND after a word", "love", 4, 0, 3, "love<AND>"},
        {"OR after a word", "love", 4, 0, 4, "love<OR>"},
        {"NOT after a word", "love", 4, 0, 5, "love<NOT>"},
        {"caret inside the text", "grace", 1, 0, 3, "grace<AND>"},
        {"text selected", "grace", 0, 3, 4, "grace<OR>"},
        {"after AND", "love<AND>", 9, 0, 4, "love<AND>"},
        {"after OR", "love<OR>", 8, 0, 5, "love<OR>"},
        {"after NOT", "love<NOT>", 9, 0, 3, "love<NOT>"},
        {"after a typed lower-case tag", "love<and>", 9, 0, 3, "love<and>"},
        {"after a second word", "a<OR>b", 6, 0, 5, "a<OR>b<NOT>"},
    };
    Open();
    platform::ComboBox* box = FindFrm::QueryBox();
    for (const Case& c : cases) {
        // The text is set before the selection, since the positions refer to the new text.
        box->SetText(c.text);
        box->SetSelection(c.selStart, c.selLength);
        const QPoint at = Centre(F().FindButtons[c.button]);
        Move(at);
        Press(at);
        // Checked between press and release: a press alone must not leave the window busy, or the
        // release that follows would be ignored.
        EXPECT_EQ(MainBas().BusyFlag, 0) << c.name;
        Release(at);
        EXPECT_EQ(box->Text(), c.expected) << c.name;
        // The caret is tested only where a tag was added. For "love<AND>" it must stand at 9, the
        // length of the whole text.
        if (c.expected != c.text) {
            EXPECT_EQ(box->SelStart(), c.expected.size()) << "the caret ends after the tag: " << c.name;
        }
        EXPECT_TRUE(FindFrm::IsLoaded()) << "an operator never starts a search: " << c.name;
    }
    EXPECT_TRUE(fixture::Messages().empty());
}

// ---- Versions --------------------------------------------------------------------------------

// Three versions a column; from the seventh on the right column goes on
// downward below the frame, at the same step.
TEST_F(FindWindow, VersionsFillTwoColumnsOfThreeAndTheRightOneGoesOn) {
    // Adds made-up versions after the installed ones until there are seven, enough to push one
    // item past the two columns of three. This has to happen before Open, which lays out the items
    // from the table.
    VersionBasState& v = VersionBas();
    for (int i = v.VersionCount + 1; i <= 7; ++i) {
        VersionRec extra;
        extra.ShortName = QString("V%1").arg(i);
        extra.Id = QString("v%1").arg(i);
        // Slot 0 of the table is unused, so a version with number i needs a size of i + 1.
        v.VersionTable.resize(size_t(i) + 1);
        v.VersionTable[size_t(i)] = extra;
    }
    v.VersionCount = 7;
    Open();
    // The first entry is a filler for the unused slot 0. Items step down by 20: the left column
    // stands at x 25 and the right one at x 180, where the seventh version follows at 185 + 20 =
    // 205.
    const QPoint expected[] = {{}, {25, 145}, {25, 165}, {25, 185}, {180, 145}, {180, 165}, {180, 185}, {180, 205}};
    // Seven versions and the unused slot 0. This is an ASSERT because the loop below indexes up to
    // 7.
    ASSERT_EQ(F().VersionItems.size(), 8u);
    for (int i = 1; i <= 7; ++i) {
        const TickItem& item = F().VersionItems[size_t(i)];
        EXPECT_EQ(QPoint(item.PictX, item.PictY), expected[i]) << "version " << i;
        EXPECT_TRUE(ShowsPicture(item.PictX, item.PictY, i == 1 ? 580 : 579)) << "version " << i;
        EXPECT_EQ(item.CaptionX, item.PictX + 19) << "version " << i;
    }
}

// The versions act as radio buttons: choosing version 3 takes the choice from version 1, and a
// second click on it does not clear it, so clicking cannot leave the window without a version.
TEST_F(FindWindow, ClickingAVersionMakesItTheOnlyChosenOne) {
    Open();
    Click(Centre(F().VersionItems[3]));
    EXPECT_EQ(ChosenVersions(), QStringList{"cunpgod"});
    for (int v = 1; v <= 3; ++v)
        EXPECT_TRUE(ShowsPicture(F().VersionItems[v].PictX, F().VersionItems[v].PictY, v == 3 ? 580 : 579)) << v;
    Click(Centre(F().VersionItems[3]));
    EXPECT_EQ(ChosenVersions(), QStringList{"cunpgod"}) << "the chosen version stays chosen";
}

// ---- Scope ticks -----------------------------------------------------------------------------

TEST_F(FindWindow, ScopeTicksCarryTheirBookGroupsAndTestaments) {
    // Each case sets the 13 ticks, clicks one item and compares the whole string, so that a change
    // to an unrelated tick also fails.
    struct Case {
        const char* name;
        const char* before;
        int item;
        const char* after;
    };
    // A click passes its new state down to the groups below and then settles the parents above.
    // From "0000011100000", ticking item 3 adds groups 9 to 13, but groups 4 and 5 are still
    // missing, so items 2 and 1 stay off: "0010011111111". With all five Old groups present, the
    // same click ticks item 1 as well.
    const Case cases[] = {
        {"unticking an Old Testament group unticks its testament and the Bible", kAllTicked, 6, "0011101111111"},
        {"ticking it again ticks them again", "0011101111111", 6, kAllTicked},
        {"unticking a New Testament group", kAllTicked, 13, "0101111111110"},
        {"ticking the New Testament ticks its groups", kNoneTicked, 3, "0010000011111"},
        {"the Bible stays unticked while Old groups are missing", "0000011100000", 3, "0010011111111"},
        {"ticking the New Testament with the Old ticked ticks the Bible", "0101111100000", 3, kAllTicked},
        {"unticking the New Testament", kAllTicked, 3, "0101111100000"},
        {"unticking the Bible unticks all", kAllTicked, 1, kNoneTicked},
        {"ticking the Bible ticks all", "0001000000100", 1, kAllTicked},
        {"unticking the Old Testament", kAllTicked, 2, "0010000011111"},
        {"one group alone ticks no parent", kNoneTicked, 10, "0000000001000"},
        {"the last Old group completes the testament", "0000111100000", 4, "0101111100000"},
        {"a lone New group of one book", "0000000011110", 13, "0010000011111"},
    };
    Open();
    for (const Case& c : cases) {
        SetTicks(c.before);
        // Brings the pictures into line with the ticks just set. Without it, TicksShown could
        // report pictures left over from the previous case rather than what this click drew.
        for (int k = 1; k <= kSelFindCount; ++k) FindFrm::ShowSelFindTick(k);
        Click(Centre(FindBas().SelFind[c.item]));
        EXPECT_EQ(Ticks(), c.after) << c.name;
        EXPECT_EQ(TicksShown(), c.after) << c.name;
    }
}

// A scope and a range are rival ways to limit a search. Ticking an item chooses the scope and
// drops both range ends, while unticking says nothing about the range and leaves it alone.
TEST_F(FindWindow, TickingGivesTheRangeUpAndUntickingKeepsIt) {
    struct Case {
        const char* name;
        int item;
        bool rangeKept;
    };
    // The order matters: both cases click item 6, and it is the first click that leaves it
    // unticked for the second one to tick.
    const Case cases[] = {{"unticking", 6, true}, {"ticking", 6, false}};
    Open();
    for (const Case& c : cases) {
        FindBasState& f = FindBas();
        // The range is set afresh for each case, so that the ticking case has something to lose.
        f.FromBook = 40, f.FromChapter = 5, f.FromVerse = 3;
        f.ToBook = 43, f.ToChapter = 3, f.ToVerse = 2;
        FindFrm::ShowFromTo(1);
        FindFrm::ShowFromTo(2);
        // Guards the later checks: a box that was empty from the start would make "the range was
        // given up" pass for the wrong reason.
        ASSERT_TRUE(BoxHasText(F().FromBox));
        Click(Centre(f.SelFind[c.item]));
        EXPECT_EQ(f.FromBook > 0, c.rangeKept) << c.name;
        EXPECT_EQ(f.ToBook > 0, c.rangeKept) << c.name;
        EXPECT_EQ(BoxHasText(F().FromBox), c.rangeKept) << c.name;
        EXPECT_EQ(BoxHasText(F().ToBox), c.rangeKept) << c.name;
        if (!c.rangeKept) {
            // Book, chapter and verse have to go together. A chapter or verse left at 5 or 3 would
            // make this sum differ from 0.
            EXPECT_EQ(f.FromChapter + f.FromVerse + f.ToChapter + f.ToVerse, 0) << c.name;
        }
    }
}

TEST_F(FindWindow, MatchCaseTogglesItsFlagAndTick) {
    Open();
    // The flag uses -1 for on and 0 for off. It starts at 0, so three clicks give -1, 0 and -1
    // again.
    for (int expected : {-1, 0, -1}) {
        Click(Centre(F().MatchCaseItem));
        EXPECT_EQ(FindBas().MatchCaseFlag, expected);
        EXPECT_TRUE(ShowsPicture(F().MatchCaseItem.PictX, F().MatchCaseItem.PictY, expected == -1 ? 582 : 581));
    }
}

// ---- Range boxes -------------------------------------------------------------------------------

TEST_F(FindWindow, ARangeBoxShowsTheBooksShortNameAndChapterWhenBothAreSet) {
    struct Case {
        int book, chapter;
        bool shown;
    };
    // Books run from 1 to 66 and chapters start at 1. The cases take both ends of the book range,
    // a book beyond each end, and each part missing in turn; a half-set end shows nothing.
    const Case cases[] = {{43, 3, true}, {1, 50, true}, {66, 1, true}, {0, 3, false},
                          {43, 0, false}, {67, 1, false}, {-1, 2, false}};
    Open();
    for (const Case& c : cases) {
        const QString text = FindFrm::RangeBoxText(c.book, c.chapter);
        if (c.shown) {
            // The text is the short name followed directly by the chapter number, with no space or
            // colon between them.
            EXPECT_EQ(text, BibleBas().VolGbSimName[c.book] + QString::number(c.chapter)) << c.book << ":" << c.chapter;
        } else {
            EXPECT_EQ(text, "") << c.book << ":" << c.chapter;
        }
        // 1 stands for the start of the range and 2 for its end. Both boxes must follow the same
        // rule as RangeBoxText, so the state is written, the box redrawn, and its face checked for
        // text.
        for (int which : {1, 2}) {
            FindBasState& f = FindBas();
            (which == 1 ? f.FromBook : f.ToBook) = c.book;
            (which == 1 ? f.FromChapter : f.ToChapter) = c.chapter;
            FindFrm::ShowFromTo(which);
            EXPECT_EQ(BoxHasText(which == 1 ? F().FromBox : F().ToBox), c.shown) << c.book << ":" << c.chapter;
        }
    }
}

TEST_F(FindWindow, TheChooserPicksTheRangeEndsAndItsCloseButtonGivesThemUp) {
    Open();
    // The reference is taken while the chooser is still closed. Its button rectangles are read
    // later, inside pick, once the chooser is open.
    const SelBibleFrm::SelBibleFrmState& chooser = SelBibleFrm::FrmState();
    // Runs one whole pick: a click on the range box opens the chooser, a click on one of the
    // chooser's buttons ends it. PickerMode holds 1 or 2 meanwhile and must be back at 0
    // afterwards. The ASSERT macros return from this lambda only, so after a failed step the test
    // itself goes on with the next statement.
    const auto pick = [&](const platform::RECT& box, int mode, int chooserButton) {
        Click(Centre(box));
        ASSERT_TRUE(SelBibleFrm::IsLoaded());
        EXPECT_EQ(FindBas().PickerMode, mode);
        QWidget* w = SelBibleFrm::Widget();
        // Opening the chooser starts a busy span that ends when the chooser is first activated.
        // The activation is sent by hand so that this does not depend on the desktop giving it the
        // focus.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activate);
        ASSERT_EQ(MainBas().BusyFlag, 0) << "the chooser ends the busy span";
        const QPoint at = Centre(chooser.ButnRects[chooserButton]);
        // The move comes first, as with a real mouse, so that the button is hovered before it is
        // pressed. As Qt defines it, a release names the left button as its cause but no longer
        // lists it among the held ones, hence the separate values for button and held.
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
            QApplication::sendEvent(w, &event);
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(SelBibleFrm::IsLoaded());
        EXPECT_EQ(FindBas().PickerMode, 0);
    };
    constexpr int kGo = 2, kClose = 1;
    pick(F().FromBox, 1, kGo);
    // The test checks that some book and chapter were set, not which ones, so it does not hang on
    // the passage the chooser opens with.
    EXPECT_GE(FindBas().FromBook, 1);
    EXPECT_GE(FindBas().FromChapter, 1);
    EXPECT_EQ(Ticks(), kNoneTicked) << "a picked end unticks the scope";
    EXPECT_EQ(TicksShown(), kNoneTicked);
    EXPECT_TRUE(BoxHasText(F().FromBox));

    // Closing the chooser with its close button gives up the end being picked. The start from the
    // first pick is still there, so the search remains limited by a range and the ticks stay off.
    pick(F().ToBox, 2, kClose);
    EXPECT_EQ(FindBas().ToBook, 0);
    EXPECT_EQ(Ticks(), kNoneTicked) << "the start is still set: no tick comes back";

    // The same button now takes away the last range end. With neither a range nor a tick the
    // search would have no limits to go by, so the ticks for the whole Bible return.
    pick(F().FromBox, 1, kClose);
    EXPECT_EQ(FindBas().FromBook, 0);
    EXPECT_FALSE(BoxHasText(F().FromBox));
    EXPECT_EQ(Ticks(), kAllTicked) << "neither end set: the whole Bible again";
    EXPECT_EQ(TicksShown(), kAllTicked);
}

TEST_F(FindWindow, ASecondClickOnARangeBoxOrTheWindowClosingEndsThePick) {
    Open();
    Click(Centre(F().FromBox));
    ASSERT_TRUE(SelBibleFrm::IsLoaded());
    MainBas().BusyFlag = 0;  // as the chooser's first activation leaves it
    // The reference stays valid while the search window is open, so later reads see the repainted
    // face. The pixel is taken 2 inside the corner, clear of the box's edge, and the mask drops
    // the alpha byte that QImage::pixel also returns.
    const QImage& face = FindFrm::Form()->BackImage();
    EXPECT_EQ(face.pixel(F().FromBox.left + 2, F().FromBox.top + 2) & 0xFFFFFF, 0x98FCCAu) << "the picking colour";
    // The same box acts as a switch: a click while its own pick is running ends the pick instead
    // of starting another.
    Click(Centre(F().FromBox));
    EXPECT_FALSE(SelBibleFrm::IsLoaded());
    EXPECT_EQ(FindBas().PickerMode, 0);
    EXPECT_EQ(face.pixel(F().FromBox.left + 2, F().FromBox.top + 2) & 0xFFFFFF, 0xFFFFFFu) << "white again";

    // Second way out: the key goes to the search window while the chooser is open, so the search
    // window has to take the chooser down with it.
    Click(Centre(F().ToBox));
    ASSERT_TRUE(SelBibleFrm::IsLoaded());
    MainBas().BusyFlag = 0;
    KeyToWindow(Qt::Key_Escape);
    EXPECT_FALSE(FindFrm::IsLoaded());
    EXPECT_FALSE(SelBibleFrm::IsLoaded()) << "no pick outlives the search window";
    EXPECT_EQ(FindBas().PickerMode, 0);
}

TEST_F(FindWindow, TheChooserClosingByItsOwnEscEndsThePickAndWhitensTheBox) {
    Open();
    Click(Centre(F().ToBox));
    ASSERT_TRUE(SelBibleFrm::IsLoaded());
    MainBas().BusyFlag = 0;
    const QImage& face = FindFrm::Form()->BackImage();
    ASSERT_EQ(face.pixel(F().ToBox.left + 2, F().ToBox.top + 2) & 0xFFFFFF, 0x98FCCAu) << "the picking colour";
    // The key goes to the chooser, not to the search window. Only the pick may end, so the search
    // window must stay open, reset PickerMode and repaint the box although it did not start the
    // closing itself.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(SelBibleFrm::Widget(), &escape);
    EXPECT_FALSE(SelBibleFrm::IsLoaded());
    EXPECT_TRUE(FindFrm::IsLoaded());
    EXPECT_EQ(FindBas().PickerMode, 0);
    EXPECT_EQ(face.pixel(F().ToBox.left + 2, F().ToBox.top + 2) & 0xFFFFFF, 0xFFFFFFu) << "white again";
}

// ---- Hover --------------------------------------------------------------------------------------

TEST_F(FindWindow, HoverMarksOnlyPointsStrictlyInsideAnItem) {
    Open();
    // A copy of the rectangle, from which the edge points below are worked out.
    const platform::RECT find = F().FindButtons[2];
    struct Case {
        QPoint at;
        int button;
    };
    // A point on any of the four edges lies outside the button; one pixel further in from the left
    // and top it counts as inside. CurButn 0 means that no button is hovered.
    const Case cases[] = {
        {Centre(find), 2},
        {QPoint(find.left, Centre(find).y()), 0},
        {QPoint(find.right, Centre(find).y()), 0},
        {QPoint(Centre(find).x(), find.top), 0},
        {QPoint(Centre(find).x(), find.bottom), 0},
        {QPoint(find.left + 1, find.top + 1), 2},
        {Centre(F().FindButtons[4]), 4},
    };
    for (const Case& c : cases) {
        Move(c.at);
        EXPECT_EQ(F().CurButn, c.button) << c.at.x() << "," << c.at.y();
        // The form shows cursor 203 over something that can be clicked and 0 elsewhere.
        EXPECT_EQ(FindFrm::Form()->FormCursor(), c.button ? 203 : 0) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(FindWindow, TheChosenVersionIsNeverHoveredOtherItemsGiveTheHand) {
    Open();
    struct Case {
        const char* name;
        QPoint at;
        int version, scope, cursor;
    };
    // Version 1 is chosen after the first opening, and clicking it would change nothing, so it
    // gets neither hover nor hand. The match-case item and the range boxes do give the hand, but
    // must leave both the version and the scope hover at 0. The point 5,200 lies on bare face.
    const Case cases[] = {
        {"chosen version", Centre(F().VersionItems[1]), 0, 0, 0},
        {"other version", Centre(F().VersionItems[2]), 2, 0, 203},
        {"scope item", Centre(FindBas().SelFind[7]), 0, 7, 203},
        {"match case", Centre(F().MatchCaseItem), 0, 0, 203},
        {"range start", Centre(F().FromBox), 0, 0, 203},
        {"range end", Centre(F().ToBox), 0, 0, 203},
        {"bare face", QPoint(5, 200), 0, 0, 0},
    };
    for (const Case& c : cases) {
        Move(c.at);
        EXPECT_EQ(F().CurVersionItem, c.version) << c.name;
        EXPECT_EQ(F().CurSelFind, c.scope) << c.name;
        EXPECT_EQ(FindFrm::Form()->FormCursor(), c.cursor) << c.name;
    }
}

// Whether any pixel of a caption's rectangle has exactly this colour.
bool CaptionHasColour(const TickItem& item, QRgb colour) {
    const QImage& face = FindFrm::Form()->BackImage();
    // The scan starts at CaptionX, so the tick picture to the left of the caption is not searched.
    // Right and Bottom are exclusive.
    for (int y = item.Top; y < item.Bottom; ++y)
        for (int x = item.CaptionX; x < item.Right; ++x)
            if ((face.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
}

TEST_F(FindWindow, AHoveredCaptionTurnsTheHoverColourAndBackWhenLeft) {
    const QRgb hover = qRgb(58, 107, 149);
    Open();
    struct Case {
        const char* name;
        const TickItem* item;
    };
    // These pointers lead into the live item tables, so the tables must not be rebuilt while the
    // loop runs; the window therefore stays open throughout.
    const Case cases[] = {{"unchosen version", &F().VersionItems[2]},
                          {"scope item", &FindBas().SelFind[4]},
                          {"scope item of the third column", &FindBas().SelFind[12]}};
    for (const Case& c : cases) {
        // Shows first that the colour is absent from the caption at rest. Otherwise finding it
        // after the move would prove nothing.
        ASSERT_FALSE(CaptionHasColour(*c.item, hover)) << c.name;
        Move(Centre(*c.item));
        EXPECT_TRUE(CaptionHasColour(*c.item, hover)) << c.name;
        Move(QPoint(5, 200));
        EXPECT_FALSE(CaptionHasColour(*c.item, hover)) << c.name;
    }
    Move(Centre(F().VersionItems[1]));
    EXPECT_FALSE(CaptionHasColour(F().VersionItems[1], hover)) << "the chosen version";
}

// Moving off the window with the button still held must drop the hover, so that the release finds
// no button to act on. Had the press been remembered, the text would end as "love<AND>".
TEST_F(FindWindow, AButtonDraggedOffTheWindowIsNoLongerHoveredAndItsReleaseDoesNothing) {
    Open();
    FindFrm::QueryBox()->SetText("love");
    const QPoint at = Centre(F().FindButtons[3]);
    Move(at);
    Press(at);
    MoveHolding(QPoint(-20, 10));
    EXPECT_EQ(F().CurButn, 0);
    Release(QPoint(-20, 10));
    EXPECT_EQ(FindFrm::QueryBox()->Text(), "love");
}

// ---- History ------------------------------------------------------------------------------------

TEST_F(FindWindow, ChoosingAHistoryEntrySetsVersionScopeAndRange) {
    // The three rows differ in what they limit: the first by ticks, the second by a range with no
    // tick set, the third names a version that is not installed.
    AddHistoryRow(1, "love", "cunpgod", "0010000011111", "", "", "2026-01-01 10:00:00");
    AddHistoryRow(2, "grace", "kjv", kNoneTicked, "40:5", "43:3", "2026-01-02 10:00:00");
    AddHistoryRow(3, "peace", "gone", kAllTicked, "", "", "2026-01-03 10:00:00");
    Open();
    platform::ComboBox* box = FindFrm::QueryBox();
    struct Case {
        int entry;
        QStringList versions;
        const char* ticks;
        int fromBook, fromChapter, toBook, toChapter;
    };
    // Entry 2 comes first on purpose: it sets a range, and entry 1, which has none, must then
    // clear it. Entry 3 must likewise clear the version that entry 1 chose.
    const Case cases[] = {
        {2, {"kjv"}, kNoneTicked, 40, 5, 43, 3},
        {1, {"cunpgod"}, "0010000011111", 0, 0, 0, 0},
        {3, {}, kAllTicked, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The list counts from 0, while CurFindRec counts from 1, so entry 2 is list index 1. The
        // same shift applies to FindHistory below.
        box->SetListIndex(c.entry - 1);
        EXPECT_EQ(FindBas().CurFindRec, c.entry);
        EXPECT_EQ(box->Text(), FindBas().FindHistory[c.entry - 1].Condition);
        EXPECT_EQ(ChosenVersions(), c.versions) << c.entry;
        EXPECT_EQ(Ticks(), c.ticks) << c.entry;
        EXPECT_EQ(TicksShown(), c.ticks) << c.entry;
        EXPECT_EQ(FindBas().FromBook, c.fromBook) << c.entry;
        EXPECT_EQ(FindBas().FromChapter, c.fromChapter) << c.entry;
        EXPECT_EQ(FindBas().ToBook, c.toBook) << c.entry;
        EXPECT_EQ(FindBas().ToChapter, c.toChapter) << c.entry;
        EXPECT_EQ(BoxHasText(F().FromBox), c.fromBook > 0) << c.entry;
        EXPECT_EQ(BoxHasText(F().ToBox), c.toBook > 0) << c.entry;
        for (int v = 1; v <= 3; ++v) {
            const bool chosen = c.versions.contains(VersionBas().VersionTable[v].Id);
            EXPECT_TRUE(ShowsPicture(F().VersionItems[v].PictX, F().VersionItems[v].PictY, chosen ? 580 : 579));
        }
    }
    // An entry naming a version that is not installed leaves none chosen;
    // the search then takes the first one.
    fixture::Messages().clear();
    // A query without hits keeps the window open, so the version picked by the search can still be
    // read from its face.
    box->SetText("zzzz");
    KeyToBox(Qt::Key_Return);
    EXPECT_EQ(ChosenVersions(), QStringList{"kjv"});
    EXPECT_TRUE(ShowsPicture(F().VersionItems[1].PictX, F().VersionItems[1].PictY, 580));
}

// A stored range end without a chapter ("40:0", "40") is read as the book's
// first chapter: the box shows it, and the search covers the book once.
TEST_F(FindWindow, AStoredRangeEndAtChapterZeroShowsAndSearchesTheBookOnce) {
    struct Case {
        QString from, to;
        int fromChapter, toChapter;
        qint32 hits;  // of "God": Matthew 5:9 and John 3:16 lie in the range
    };
    // A start of "40:0" becomes 40:1, so up to 43:3 both verses are found. From "40" to "41:0" the
    // range ends at 41:1, before John, which leaves one. The third case gives the ends in reverse
    // order and must find the same two verses as the first.
    const Case cases[] = {{"40:0", "43:3", 1, 3, 2}, {"40", "41:0", 1, 1, 1}, {"43:3", "40:0", 3, 1, 2}};
    const QString queries[] = {"God", "God<AND>God", "God<OR>God"};  // three entries, the same verses
    int id = 0;
    for (const Case& c : cases) {
        // The rows are added before the first Open, as the history is read once a run. The date is
        // built with a single digit, which fits up to nine rows.
        AddHistoryRow(id + 1, queries[id], "kjv", kNoneTicked, c.from, c.to, "2026-01-0" + QString::number(id + 1));
        ++id;
    }
    for (int entry = 1; entry <= id; ++entry) {
        const Case& c = cases[entry - 1];
        Open();
        // Relies on the stored entries keeping their places: searching entry 1 again must not move
        // it, or index 1 would no longer be the second case.
        FindFrm::QueryBox()->SetListIndex(entry - 1);
        EXPECT_EQ(FindBas().FromChapter, c.fromChapter) << entry;
        EXPECT_EQ(FindBas().ToChapter, c.toChapter) << entry;
        EXPECT_TRUE(BoxHasText(F().FromBox)) << "the box shows the chapter used: " << entry;
        EXPECT_TRUE(BoxHasText(F().ToBox)) << entry;
        KeyToBox(Qt::Key_Return);
        // An ASSERT, because the next round opens the window again and needs this one closed.
        ASSERT_FALSE(FindFrm::IsLoaded()) << entry;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FindBas().KeptFindHitCount, c.hits) << "no verse found twice: " << entry;
    }
}

TEST_F(FindWindow, AStoredSearchReopensWithItsTextAndConditions) {
    Open();
    Click(Centre(F().VersionItems[1]));
    Click(Centre(FindBas().SelFind[2]));  // the Old Testament off: the New alone
    Type("God");
    KeyToBox(Qt::Key_Return);
    ASSERT_FALSE(FindFrm::IsLoaded()) << "a search with hits closes the window";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Conditions changed meanwhile are set back from the stored search.
    SetTicks(kAllTicked);
    Open();
    EXPECT_EQ(FindFrm::QueryBox()->Text(), "God");
    EXPECT_EQ(Ticks(), "0010000011111");
    EXPECT_EQ(TicksShown(), "0010000011111");
    EXPECT_EQ(ChosenVersions(), QStringList{"kjv"});
}

// ---- Searching -------------------------------------------------------------------------------------

TEST_F(FindWindow, ASearchWithHitsIsStoredKeptHandedOnAndClosesTheWindow) {
    Open();
    Type("God");
    KeyToBox(Qt::Key_Return);
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_FALSE(FindFrm::IsLoaded());
    EXPECT_EQ(MainBas().BusyFlag, 0);
    const FindBasState& f = FindBas();
    // The kept results are what remains after the window closes. Their number is compared with a
    // separate count of the verses that hold the word.
    EXPECT_EQ(f.KeptFindHitCount, VersesHolding("God"));
    EXPECT_EQ(f.KeptFindCondition, "God");
    ASSERT_EQ(f.FindHistoryCount, 1);
    EXPECT_EQ(f.CurFindRec, 1);
    EXPECT_EQ(f.FindHistory[0].Condition, "God");
    EXPECT_EQ(f.FindHistory[0].Version, "kjv");
    EXPECT_EQ(f.FindHistory[0].SelFind, kAllTicked);
    // Reads the table itself, since the checks above see only the history in memory. The second
    // row must not exist: one search adds one row.
    auto rs = MainBas().MainDb->OpenRecordset("find", dao::dbOpenTable);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("condition").Text(), "God");
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof()) << "one row";
    rs->Close();
    EXPECT_EQ(f.FindHitCount, 0) << "the working lists are freed";
    const FindViewState& view = FindView();
    ASSERT_EQ(view.HitVersionCount, 1);
    // HitVersions is filled from index 1 and holds version numbers, here 1 for kjv.
    EXPECT_EQ(view.HitVersions[1], 1);
    EXPECT_EQ(view.ResultMode, 1) << "a single term";
    // 1 means both testaments, 2 the Old and 3 the New, as SearchTestamentsOfConditions returns
    // them.
    EXPECT_EQ(view.SearchTestaments, 1);
}

// Every message comes from the interface texts (or is one of the program's
// own literals), and one fault gives one box.
TEST_F(FindWindow, EveryRefusalShowsOneMessageAndLeavesWindowAndShownResults) {
    struct Case {
        const char* name;
        QString query;
        int version;
        FindStatus status;       // of the run, when it ran
        bool ran;
        int uiText;              // the message's UI text, 0: the registry's report of the file
    };
    const Case cases[] = {
        {"empty query", "", 1, FindStatus::Done, false, 111},
        {"no hit", "zzzz", 1, FindStatus::Done, true, 110},
        {"tags only", "<AND><OR>", 1, FindStatus::NoTerm, true, 180},
        {"version text missing", "God", 2, FindStatus::OpenFailed, true, 0},
        {"book table missing", "God", 1, FindStatus::DatabaseFailed, true, 181},
    };
    Open();
    FindBasState& f = FindBas();
    // Stand in for an earlier successful search. A refused search must leave them untouched,
    // although its own run has already started in most of the cases.
    f.KeptFindCondition = "earlier";
    f.KeptFindHitCount = 7;
    for (const Case& c : cases) {
        fixture::Messages().clear();
        // Seeds the status with a value other than the expected one, so that a run that never sets
        // it cannot pass on what the previous case left behind.
        f.LastFindStatus = c.status == FindStatus::Done ? FindStatus::DatabaseFailed : FindStatus::Done;
        // Makes the search fail at book 40 by pointing it at a table that does not exist. The
        // right name is put back after the message has been checked.
        if (c.status == FindStatus::DatabaseFailed) BibleBas().VolTableName[40] = "NoSuchBook";
        Click(Centre(F().VersionItems[c.version]));
        // Each search ends with the whole Bible ticked again, so this click unticks everything in
        // every round and the search starts without any scope.
        Click(Centre(FindBas().SelFind[1]));  // all off: the search ticks all again
        FindFrm::QueryBox()->SetText(c.query);
        KeyToBox(Qt::Key_Return);
        // An ASSERT, because back() on an empty list would be undefined.
        ASSERT_EQ(fixture::Messages().size(), 1u) << c.name;
        const fixture::Message& m = fixture::Messages().back();
        if (c.ran) {
            EXPECT_EQ(f.LastFindStatus, c.status) << c.name;
        }
        if (c.uiText) {
            EXPECT_EQ(m.text, UiString(c.uiText)) << c.name;
            EXPECT_EQ(m.title, MainBas().WindowTitle) << c.name;
        } else {
            EXPECT_EQ(m.text, "Open " + BibleDatabasePath(c.version) + " error!") << c.name;
        }
        BibleBas().VolTableName[40] = "Book40";
        EXPECT_TRUE(FindFrm::IsLoaded()) << c.name;
        EXPECT_EQ(FindFrm::QueryBox()->Text(), c.query) << c.name;
        EXPECT_EQ(Ticks(), kAllTicked) << "no scope searches the whole Bible: " << c.name;
        EXPECT_EQ(TicksShown(), kAllTicked) << c.name;
        EXPECT_EQ(f.KeptFindCondition, "earlier") << c.name;
        EXPECT_EQ(f.KeptFindHitCount, 7) << c.name;
        EXPECT_EQ(f.FindHistoryCount, 0) << c.name;
        EXPECT_EQ(f.FindHitCount, 0) << c.name;
        EXPECT_EQ(MainBas().BusyFlag, 0) << c.name;
    }
}

// The history's failures are told (once each), and the search runs all the
// same: a main database without the table "find", and one whose table takes
// no new row (it lacks the field "date").
TEST_F(FindWindow, HistoryThatCannotBeReadOrWrittenIsToldAndTheSearchStillRuns) {
    struct Case {
        const char* name;
        bool table;
        std::vector<int> atOpening, afterSearch;  // UI texts of the messages
    };
    const Case cases[] = {
        {"no table", false, {182}, {183}},
        {"no date field", true, {}, {183}},
    };
    for (const Case& c : cases) {
        // Each round starts on a new main database, so that the second case does not inherit
        // anything from the first.
        data->OpenMainDb(false);
        if (c.table) {
            using dao::FieldType;
            dao::Database& db = *MainBas().MainDb;
            db.CreateTable("find", {{"id", FieldType::Long}, {"condition", FieldType::Text}, {"selfind", FieldType::Text},
                                    {"version", FieldType::Text}, {"from", FieldType::Text}, {"to", FieldType::Text}});
            db.CreateIndex("find", {"PrimaryKey", {"id"}, true});
            // The index named Date is built on id because the field date is left out. The table
            // can thus be read without a message at opening, and the failure comes later, when the
            // search tries to add its row.
            db.CreateIndex("find", {"Date", {"id"}, false});
        }
        // The history is loaded once a run; without this reset the second round would not read the
        // new database at all.
        FindBas().FindHistoryLoaded = 0;
        // Turns the messages so far into their text numbers and empties the list, so each call
        // reports what came since the last one. An unknown text becomes -1 and so fails the
        // comparison.
        auto texts = [] {
            std::vector<int> numbers;
            for (const fixture::Message& m : fixture::Messages()) {
                numbers.push_back(m.text == UiString(182) ? 182 : m.text == UiString(183) ? 183 : -1);
                EXPECT_EQ(m.title, MainBas().WindowTitle);
            }
            fixture::Messages().clear();
            return numbers;
        };
        fixture::Messages().clear();
        Open();
        EXPECT_EQ(texts(), c.atOpening) << c.name;
        Type("God");
        KeyToBox(Qt::Key_Return);
        EXPECT_EQ(texts(), c.afterSearch) << c.name;
        EXPECT_FALSE(FindFrm::IsLoaded()) << "the results are shown: " << c.name;
        EXPECT_EQ(FindBas().KeptFindHitCount, VersesHolding("God")) << c.name;
        // No entry could be stored, so no history entry is current, although the search itself had
        // results.
        EXPECT_EQ(FindBas().CurFindRec, 0) << c.name;
        EXPECT_EQ(MainBas().BusyFlag, 0) << c.name;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Open();
        EXPECT_TRUE(texts().empty()) << "the history is read once a run: " << c.name;
        // The window was opened again just for the check above; it has to be closed before the
        // next round opens its own.
        FindFrm::Unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One range end alone searches that chapter.
TEST_F(FindWindow, TheFindButtonSearchesAndClosesAPickerFirstKeepingTheRange) {
    Open();
    FindBasState& f = FindBas();
    f.FromBook = 43;
    f.FromChapter = 3;
    FindFrm::ClearBibleZone();
    // Starts a pick for the other end and leaves it open. The Find button then has two things to
    // do in order: end the pick, then search with the start that was already set.
    Click(Centre(F().ToBox));
    ASSERT_TRUE(SelBibleFrm::IsLoaded());
    MainBas().BusyFlag = 0;
    FindFrm::QueryBox()->SetText("God");
    Click(Centre(F().FindButtons[2]));
    EXPECT_FALSE(SelBibleFrm::IsLoaded());
    EXPECT_FALSE(FindFrm::IsLoaded());
    // value() returns an empty entry when the index is out of range. If nothing was stored,
    // CurFindRec - 1 is -1 and the comparison simply fails.
    EXPECT_EQ(f.FindHistory.value(f.CurFindRec - 1).From, "43:3") << "the range searched is the one stored";
    EXPECT_EQ(FindView().SearchTestaments, 3);
    EXPECT_EQ(FindView().SearchRange.FromBook, 43);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// ---- Keys and closing -----------------------------------------------------------------------------

TEST_F(FindWindow, EscAndTheCloseButtonCloseTheWindowAndKeepTheConditions) {
    for (bool byEsc : {true, false}) {
        Open();
        // Unticks one New Testament group so that the conditions differ from the default. From all
        // ticked this gives "0101111101111", which must survive the closing.
        Click(Centre(FindBas().SelFind[9]));
        const QString ticks = Ticks();
        if (byEsc) {
            KeyToWindow(Qt::Key_Escape);
        } else {
            Click(Centre(F().FindButtons[1]));
        }
        EXPECT_FALSE(FindFrm::IsLoaded()) << byEsc;
        EXPECT_EQ(MainBas().BusyFlag, 0) << byEsc;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(Ticks(), ticks) << byEsc;
        // Puts the ticks back so that the second round also starts from all ticked and its click
        // is again an unticking.
        SetTicks(kAllTicked);
    }
}

TEST_F(FindWindow, ADoubleClickClosesOnlyInTheTopLeftCorner) {
    struct Case {
        QPoint at;
        bool closes;
    };
    // The corner reaches to x 29 and y 24. The points at x 30 and y 25 lie just outside, and so
    // does x 0, since the left edge itself does not count.
    const Case cases[] = {{{29, 24}, true}, {{1, 1}, true}, {{30, 10}, false}, {{10, 25}, false}, {{0, 10}, false}};
    for (const Case& c : cases) {
        Open();
        QWidget* w = FindFrm::Form();
        // The real pointer is moved as well as the event's own position, so both agree on the
        // point. Where the platform refuses to place it, the skip ends the whole test, not just
        // this case.
        QCursor::setPos(w->mapToGlobal(c.at));
        if (QCursor::pos() != w->mapToGlobal(c.at)) GTEST_SKIP() << "the platform cannot place the pointer";
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(c.at), QPointF(w->mapToGlobal(c.at)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
        EXPECT_EQ(!FindFrm::IsLoaded(), c.closes) << c.at.x() << "," << c.at.y();
        if (FindFrm::IsLoaded()) FindFrm::Unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FindWindow, CtrlCCopiesTheMainWindowsSelectionNeverTheQueryBoxs) {
    Open();
    platform::ComboBox* box = FindFrm::QueryBox();
    box->SetText("grace and peace");
    box->SetSelection(0, 5);
    // A known text on the clipboard makes the result readable: "earlier" would mean that the key
    // did nothing, "grace" that the query box copied its own selection, and an empty text that the
    // main window's selection was taken.
    QApplication::clipboard()->setText("earlier");
    KeyToBox(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "") << "nothing is selected in the main window";
    EXPECT_EQ(box->Text(), "grace and peace");
}

TEST_F(FindWindow, NothingActsWhileBusy) {
    Open();
    FindFrm::QueryBox()->SetText("love");
    // With the flag at 0, each of the four inputs would leave a trace: a tag after "love", an
    // unticked group, a search, or a closed window. The flag is lowered again before the checks.
    MainBas().BusyFlag = -1;
    Click(Centre(F().FindButtons[3]));
    Click(Centre(FindBas().SelFind[5]));
    KeyToBox(Qt::Key_Return);
    KeyToWindow(Qt::Key_Escape);
    MainBas().BusyFlag = 0;
    EXPECT_EQ(FindFrm::QueryBox()->Text(), "love");
    EXPECT_EQ(Ticks(), kAllTicked);
    EXPECT_TRUE(FindFrm::IsLoaded());
    EXPECT_TRUE(fixture::Messages().empty());
}

// ---- The testaments a search covers ----------------------------------------------------------------

TEST(SearchTestaments, FromTheRangeEndsElseFromTheTicks) {
    struct Case {
        const char* name;
        int fromBook, toBook;
        const char* ticks;
        int expected;
    };
    // Books 1 to 39 are the Old Testament and 40 to 66 the New; the result is 2, 3, or 1 for both.
    // An end at 0 is not set and has no say, so 39 with 0 gives 2. The order of the ends does not
    // matter: 45 and 3 span both testaments and give 1. The ticks count only when neither end is
    // set.
    const Case cases[] = {
        {"start in the Old", 39, 0, kNoneTicked, 2},
        {"start in the New", 40, 0, kNoneTicked, 3},
        {"end in the Old", 0, 1, kNoneTicked, 2},
        {"end in the New", 0, 66, kNoneTicked, 3},
        {"both in the New, reversed", 60, 41, kNoneTicked, 3},
        {"both in the Old", 5, 39, kNoneTicked, 2},
        {"across", 39, 40, kNoneTicked, 1},
        {"across, reversed", 45, 3, kNoneTicked, 1},
        {"the range wins over ticks", 40, 0, kAllTicked, 3},
        {"whole Bible", 0, 0, kAllTicked, 1},
        {"Old Testament", 0, 0, "0101111100000", 2},
        {"New Testament", 0, 0, "0010000011111", 3},
        {"groups of both", 0, 0, "0000010000100", 1},
        {"Old groups only", 0, 0, "0000110000000", 2},
        {"New groups only", 0, 0, "0000000001001", 3},
    };
    for (const Case& c : cases) {
        // Works on the shared state directly, since this test needs no window.
        FindBasState& f = FindBas();
        f.FromBook = c.fromBook;
        f.ToBook = c.toBook;
        // The string counts from 0 and the scope items from 1, hence k - 1. A ticked item holds
        // -1.
        for (int k = 1; k <= kSelFindCount; ++k) f.SelFind[k].Ticked = c.ticks[k - 1] == '1' ? -1 : 0;
        EXPECT_EQ(SearchTestamentsOfConditions(), c.expected) << c.name;
    }
    // This test has no fixture to tidy up after it, so the shared state is reset here for the
    // tests that follow.
    ResetFindBasForTests();
}

}  // namespace
