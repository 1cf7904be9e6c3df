// End to end on the built data: the real main window with two panes (the
// Chinese sample's John 3 and KJV Psalm 23), driven only by synthetic moves,
// presses and releases at the rectangles the panes keep. A cross reference
// of the sample opens its passage, a title-strip arrow steps that pane's
// chapter, and the toolbar's undo button takes both back.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmHover.h"
#include "mainwindow/MainFrmState.h"
#include "navigation/CommentBas.h"
#include "navigation/CommentFrm.h"
#include "panes/WindowBas.h"
#include "platform/Resources.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include "tests/common/MainWindowFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The built data takes longer to open than the fixtures.
bool WaitFor(const std::function<bool()>& done) { return fixture::WaitFor(done, 5000); }

void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    fixture::SendMouse(MainFrm::Widget(), type, p, button, held);
}

// What a user does: the pointer comes to the point, then a left click.
void MoveAndClick(QPoint p) {
    Send(QEvent::MouseMove, p - QPoint(1, 0), Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}


class BuiltDataHover : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("general/cunpshen.idx")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        MainFrm::Hover() = MainFrm::HoverState();
    }
    // Starts the window with these settings besides the common ones.
    void Start(const fixture::Settings& settings) { data.Start(settings); }
    // The Chinese sample's John 3 (version 1) above KJV Psalm 23 (version 3).
    void StartTwoPanes() {
        Start({{"DisplayMode", "2"}, {"WinClosed2", "False"}, {"Version1", "1"}, {"Code1", "43:3:1"},
               {"ParaghFlag1_1", "False"}, {"Version2", "3"}, {"Code2", "19:23:1"}, {"ParaghFlag3_2", "False"},
               {"LockFlag1", "False"}, {"LockFlag2", "False"}});
    }
    void TearDown() override { fixture::UnloadMainWindow(); }
    fixture::BuiltDataWindow data;
};

TEST_F(BuiltDataHover, FollowAReferenceStepAChapterAndUndoBothWithTheMouseOnly) {
    StartTwoPanes();
    ASSERT_EQ(fixture::PanePlaces(), QStringList({"1 v1 43:3 top 1", "2 v3 19:23 top 1"}));
    const WindowRec& chinese = PaneAt(1);
    int spot = 0;
    for (int i = 1; i <= chinese.HotSpotCount && !spot; ++i)
        if (chinese.HotSpots[i].Tag.startsWith('T')) spot = i;
    ASSERT_GT(spot, 0) << "John 3 of the sample carries cross references";
    const HotSpot reference = chinese.HotSpots[spot];
    const QStringList target = reference.Tag.mid(1).split(':');
    ASSERT_GE(target.size(), 2) << reference.Tag.toStdString();
    const int book = target[0].toInt();
    const int chapter = target[1].toInt();
    const QStringList start = fixture::PanePlaces();

    MoveAndClick(QPoint((reference.X1 + reference.X2) / 2, (reference.Y1 + reference.Y2) / 2));
    const QStringList afterReference = fixture::PanePlaces();
    ASSERT_NE(afterReference, start) << "the reference " << reference.Tag.toStdString() << " moved a pane";
    int shown = 0;
    for (int k = 1; k <= WindowBas().WinCount && !shown; ++k)
        if (PaneAt(k).Volume == book && PaneAt(k).Chapter == chapter) shown = k;
    ASSERT_GT(shown, 0) << reference.Tag.toStdString() << " is shown";
    // The sample's reference goes to a passage no pane shows: a third pane of
    // the same version opens for it; the other two keep their passages.
    ASSERT_EQ(WindowBas().WinCount, 3);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(PaneAt(3).Version, 1);
    EXPECT_TRUE(afterReference[0].startsWith("1 v1 43:3 ")) << afterReference[0].toStdString();
    EXPECT_EQ(afterReference[1], start[1]);

    const ShortRect arrow = PaneAt(shown).TitleArrows[6];
    ASSERT_GT(arrow.W, 0);
    MoveAndClick(QPoint(arrow.X + arrow.W / 2, arrow.Y + arrow.H / 2));
    const int chapters = BibleBas().VolChapterSum[book];
    EXPECT_EQ(PaneAt(shown).Volume, book);
    EXPECT_EQ(PaneAt(shown).Chapter, chapter >= chapters ? 1 : chapter + 1);
    EXPECT_EQ(PaneAt(shown).Scroll.Value, 1) << "a stepped chapter starts at its top";

    MainFrm::ImgButnClick(5);  // the toolbar's undo button
    EXPECT_EQ(fixture::PanePlaces(), afterReference);
    MainFrm::ImgButnClick(5);
    EXPECT_EQ(fixture::PanePlaces(), start);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// A footnote marker of the WEB: no hand, no highlight, and the pop-up's delay
// armed again on every move over it.
TEST_F(BuiltDataHover, ACommentaryMarkerKeepsTheDefaultPointerAndRearmsItsDelay) {
    Start({{"DisplayMode", "1"}, {"Version1", "4"}, {"Code1", "1:1:1"}, {"CommentFlag1", "True"}});
    const WindowRec& pane = PaneAt(1);
    int spot = 0;
    for (int i = 1; i <= pane.HotSpotCount && !spot; ++i)
        if (pane.HotSpots[i].Tag.startsWith('C')) spot = i;
    ASSERT_GT(spot, 0) << "Genesis 1 of the WEB carries footnote markers";
    const HotSpot marker = pane.HotSpots[spot];
    const QPoint at((marker.X1 + marker.X2) / 2, (marker.Y1 + marker.Y2) / 2);
    for (int move = 1; move <= 3; ++move) {
        const int armings = MainFrm::Hover().ScrollTimerArmings;
        Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(MainFrm::Hover().ScrollTimerArmings, armings + 1) << "move " << move;
    }
    EXPECT_EQ(MainFrm::Hover().ScrollTimerState, 10);
    EXPECT_EQ(MainFrm::State().ScrollTimer.Interval(), 500);
    EXPECT_EQ(MainFrm::Hover().HoverCommentSpot, spot);
    EXPECT_EQ(MainFrm::State().HoverTag, marker.Tag);
    EXPECT_EQ(CommentBas().CommentSpot, at);
    EXPECT_EQ(PaneAt(1).HotSpotIndex, 0) << "no highlight";
    EXPECT_TRUE(PaneAt(1).HotTag.isEmpty()) << "a click on a marker does nothing";
    EXPECT_EQ(MainFrm::State().form->FormCursor(), 0) << "the default pointer, not the hand";
    Send(QEvent::MouseMove, QPoint(marker.X2 + 200, marker.Y1 - 200), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(MainFrm::Hover().HoverCommentSpot, 0);
    EXPECT_TRUE(MainFrm::State().HoverTag.isEmpty());
}

// Resting on a title item: after its delay the tooltip shows below the pane's
// title strip, in the help box's colours, with the item's text: "Select
// Bible" over an English pane, the chooser's UI text over a Chinese one.
TEST_F(BuiltDataHover, RestingOnATitleItemShowsItsTooltip) {
    StartTwoPanes();
    struct Case {
        int position;
        QString caption;
    };
    const Case cases[] = {{2, "Select Bible"}, {1, UiString(7)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const WindowRec& r = PaneAt(c.position);
        int item = 0;
        for (int i = 1; i <= r.TitleItemCount && !item; ++i)
            if (r.TitleItems[i].Clickable == -1 && r.TitleItems[i].Width > 0) item = i;
        ASSERT_GT(item, 0);
        const auto& h = r.TitleItems[item].HitRect;
        MainFrm::PassedMouseMove();
        Send(QEvent::MouseMove, QPoint((h[0] + h[2]) / 2, (h[1] + h[3]) / 2), Qt::NoButton, Qt::NoButton);
        ASSERT_FALSE(MainFrm::PictHelpVisible()) << "not before its delay";
        ASSERT_TRUE(WaitFor([] { return MainFrm::PictHelpVisible(); }));
        EXPECT_FALSE(c.caption.isEmpty());
        EXPECT_EQ(MainFrm::HelpCaption(), c.caption);
        const QPoint place = MainFrm::HelpBoxPlace();
        QWidget* box = MainFrm::Widget()->childAt(place + QPoint(1, 1));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(place.y(), r.Top + r.TitleHeight);
        EXPECT_GE(place.x(), 0);
        EXPECT_LE(place.x() + box->width(), MainFrm::FormWidth()) << "4 pixels inside the right edge at most";
        const QImage face = MainFrm::Widget()->grab(QRect(place, box->size())).toImage();
        EXPECT_EQ(face.pixel(face.width() - 3, face.height() - 3) | 0xFF000000u, qRgb(255, 255, 223));
        EXPECT_NE(face.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 223)) << "a border around it";
    }
}

// A selection dragged from a commentary marker leaves the marker: the
// pop-up's leave check counts again and closes the pop-up after four ticks
// away from it, as it does for any other move away.
TEST_F(BuiltDataHover, ASelectionDraggedOffAMarkerLetsThePopUpClose) {
    Start({{"DisplayMode", "1"}, {"Version1", "4"}, {"Code1", "1:1:1"}, {"CommentFlag1", "True"}});
    const WindowRec& pane = PaneAt(1);
    int spot = 0;
    for (int i = 1; i <= pane.HotSpotCount && !spot; ++i)
        if (pane.HotSpots[i].Tag.startsWith('C')) spot = i;
    ASSERT_GT(spot, 0) << "Genesis 1 of the WEB carries footnote markers";
    const HotSpot marker = pane.HotSpots[spot];
    const QPoint at((marker.X1 + marker.X2) / 2, (marker.Y1 + marker.Y2) / 2);
    QWidget* form = MainFrm::Widget();
    QCursor::setPos(form->mapToGlobal(at));
    Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(WaitFor([] { return CommentFrm::IsLoaded() && MainBas().BusyFlag == 0; }));
    ASSERT_TRUE(MainFrm::State().HoverTag.startsWith('C'));

    // The text's lower left corner: in the pane, away from the pop-up.
    const QPoint away(pane.TextRect.X + 5, pane.TextRect.Y + pane.TextRect.H - 5);
    ASSERT_FALSE(CommentFrm::Widget()->frameGeometry().contains(form->mapToGlobal(away)));
    // A move on the marker drops the mark that opening the pop-up set, so
    // that the press starts a selection there.
    Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(MainFrm::State().SelectDragging);
    // The screen pointer stays where the press was (the platform would report
    // a move of its own without the held button): off the pop-up as well.
    ASSERT_FALSE(CommentFrm::Widget()->frameGeometry().contains(form->mapToGlobal(at)));
    Send(QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(MainFrm::State().HoverTag.isEmpty());
    for (int tick = 1; tick <= 4 && CommentFrm::IsLoaded(); ++tick)
        ASSERT_TRUE(MainFrm::State().CheckCommentTimer.FireForTests()) << "tick " << tick;
    EXPECT_FALSE(CommentFrm::IsLoaded());
    Send(QEvent::MouseButtonRelease, away, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// Four panes, the first so narrow that its title items wrap under the
// drop-down glyph. The glyph's tooltip shown by resting on it goes with the
// click that drops the items down: a move into the text finds it gone.
TEST_F(BuiltDataHover, TheDropDownGlyphsTooltipGoesWithTheClickOnIt) {
    Start({{"DisplayMode", "4"}, {"WinClosed2", "False"}, {"WinClosed3", "False"}, {"WinClosed4", "False"},
           {"WinRate1", "0.12"}, {"Version1", "3"}, {"Code1", "43:3:1"}, {"ParaghFlag3_1", "False"},
           {"DropDownFlag1", "False"}});
    const WindowRec& r = PaneAt(1);
    ASSERT_EQ(WindowBas().WinCount, 4);
    ASSERT_GT(r.DropDownRect.W, 0) << "pane 1's title items wrap (width " << r.Width << ")";
    const int dropped = r.DropDownFlag;
    const QPoint glyph(r.DropDownRect.X + r.DropDownRect.W / 2, r.DropDownRect.Y + r.DropDownRect.H / 2);
    Send(QEvent::MouseMove, glyph - QPoint(1, 0), Qt::NoButton, Qt::NoButton);
    Send(QEvent::MouseMove, glyph, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(r.HoverDropDown, 1);
    ASSERT_TRUE(MainFrm::State().ScrollTimer.FireForTests()) << "the tooltip's delay was armed";
    ASSERT_TRUE(MainFrm::PictHelpVisible());
    EXPECT_EQ(MainFrm::HelpCaption(), UiString(dropped == -1 ? 98 : 97));

    Send(QEvent::MouseButtonPress, glyph, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, glyph, Qt::LeftButton, Qt::NoButton);
    ASSERT_NE(PaneAt(1).DropDownFlag, dropped) << "the click dropped the items down";
    EXPECT_FALSE(MainFrm::PictHelpVisible()) << "its text no longer says what a click does";
    const WindowRec& after = PaneAt(1);
    Send(QEvent::MouseMove, QPoint(after.TextRect.X + after.TextRect.W / 2, after.TextRect.Y + after.TextRect.H / 2),
         Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(MainFrm::PictHelpVisible());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// A title arrow takes its hover picture under the pointer and its normal one
// back when the pointer leaves, and the two look different.
TEST_F(BuiltDataHover, ATitleArrowShowsItsHoverLookWhileThePointerRestsOnIt) {
    StartTwoPanes();
    auto face = [] { return MainFrm::Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    auto block = [](const QImage& image, const ShortRect& a) { return image.copy(a.X, a.Y, a.W, a.H); };
    auto picture = [](int number, const ShortRect& a) {
        return platform::LoadResPicture(number).convertToFormat(QImage::Format_RGB32).copy(0, 0, a.W, a.H);
    };
    for (int arrow : {5, 6}) {
        SCOPED_TRACE(arrow);
        const ShortRect a = PaneAt(2).TitleArrows[arrow];
        ASSERT_EQ(a.W, 11);
        ASSERT_EQ(a.H, 6);
        const int hot = arrow % 2 == 1 ? 319 : 321;
        const int normal = hot + 1;
        ASSERT_FALSE(picture(hot, a) == picture(normal, a)) << "the skin has a hover look of its own";
        MainFrm::PassedMouseMove();
        const QImage before = block(face(), a);
        EXPECT_TRUE(before == picture(normal, a)) << "the normal look before the pointer comes";
        Send(QEvent::MouseMove, QPoint(a.X + a.W / 2, a.Y + a.H / 2), Qt::NoButton, Qt::NoButton);
        ASSERT_EQ(PaneAt(2).HoverTitleArrow, arrow);
        EXPECT_TRUE(block(face(), a) == picture(hot, a)) << "the hover look under the pointer";
        const WindowRec& r = PaneAt(2);
        Send(QEvent::MouseMove, QPoint(r.TextRect.X + 20, r.TextRect.Y + 20), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(PaneAt(2).HoverTitleArrow, 0);
        EXPECT_TRUE(block(face(), a) == before) << "the normal look back once the pointer left";
    }
}

}  // namespace
