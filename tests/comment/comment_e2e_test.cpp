// End to end on the built data: the real main window shows Genesis 1 of the
// World English Bible with its footnote markers; the pop-up opened at a
// marker's hot spot shows that footnote's text, and the main window's leave
// check closes it once the pointer has stayed away from it. Resting the
// pointer on a marker opens it through the main window's hover delay; resting
// on another refills it in place, on the same one again changes nothing.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"
#include "navigation/CommentBas.h"
#include "navigation/CommentFrm.h"
#include "navigation/CommentPopUp.h"
#include "panes/WindowBas.h"
#include "platform/Dao.h"
#include "platform/Gdi.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "tests/startup/StartupFixture.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/comment/CommentFixture.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

namespace {

using fixture::WaitFor;

// The text of the footnote `key` as the data file holds it.
QString FootnoteInData(const QString& key) {
    auto db = dao::OpenDatabase(fixture::BuiltDataDir() + "/web.idx", false, true, BibleDbConnect());
    auto query = db->CreateQueryDef("", "select * from comment");
    auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
    QString content;
    for (; !rs->Eof(); rs->MoveNext())
        if (rs->Fields("id").Text() == key) content = rs->Fields("content").Text();
    rs->Close();
    return content;
}

// The commentary markers drawn in the pane at `position`.
std::vector<int> MarkersOf(int position) {
    std::vector<int> spots;
    const WindowRec& pane = PaneAt(position);
    for (int i = 1; i <= pane.HotSpotCount; ++i)
        if (pane.HotSpots[i].Tag.startsWith('C')) spots.push_back(i);
    return spots;
}

QPoint CentreOf(const HotSpot& spot) { return QPoint((spot.X1 + spot.X2) / 2, (spot.Y1 + spot.Y2) / 2); }

QString KeyOf(const HotSpot& spot) { return spot.Tag.mid(spot.Tag.indexOf('-') + 1); }

void MoveOver(QWidget* w, QPoint p) {
    QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class WebFootnote : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("web.idx")) GTEST_SKIP() << "the data set was not built";
        ASSERT_TRUE(data.Install());
        // Version 4 is gnt, the World English Bible.
        data.Start({{"DisplayMode", "1"}, {"Version1", "4"}, {"Code1", Code()}, {"CommentFlag1", "True"}});
    }
    void TearDown() override {
        if (CommentFrm::IsLoaded()) CommentFrm::Unload();
        fixture::UnloadMainWindow();
    }
    // The passage the pane opens at.
    virtual QString Code() const { return "1:1:1"; }
    fixture::BuiltDataWindow data;
};

// Genesis 4 has two footnotes on its first verse.
class TwoWebFootnotes : public WebFootnote {
protected:
    QString Code() const override { return "1:4:1"; }
};

TEST_F(WebFootnote, RestingOnAMarkerShowsItsFootnoteAndLeavingClosesIt) {
    const WindowRec& pane = PaneAt(1);
    ASSERT_GT(pane.CommentRefCount, 0) << "Genesis 1 carries footnotes";
    int spot = 0;
    for (int i = 1; i <= pane.HotSpotCount && !spot; ++i)
        if (pane.HotSpots[i].Tag.startsWith('C')) spot = i;
    ASSERT_GT(spot, 0) << "a footnote marker is drawn";
    const HotSpot& marker = pane.HotSpots[spot];
    const QString key = marker.Tag.mid(marker.Tag.indexOf('-') + 1);
    const QString expected = FootnoteInData(key);
    ASSERT_FALSE(expected.isEmpty()) << key.toStdString();

    // What the main window's hover does after resting on the marker.
    CommentBasState& s = CommentBas();
    s.CommentSpot = QPoint((marker.X1 + marker.X2) / 2, (marker.Y1 + marker.Y2) / 2);
    MainBas().BusyFlag = -1;
    s.CommentWin = 1;
    s.CommentHotSpot = marker.Tag;
    CommentFrm::Show();
    CommentPopUp().CommentLeaveCount = 0;
    MainFrm::State().CheckCommentTimer.SetInterval(100);
    MainFrm::State().CheckCommentTimer.SetEnabled(true);
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }, 5000));

    EXPECT_EQ(s.CommentText, expected);
    QWidget* popup = CommentFrm::Widget();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    const QPoint main = MainFrm::Widget()->pos();
    EXPECT_EQ(popup->x(), std::min(main.x() + s.CommentSpot.x() + 15,
                                   platform::ScreenRect()->width() - 20 - popup->width()));
    const QImage face = popup->grab().toImage();
    bool textDrawn = false;
    for (int y = 5; y < face.height() - 5 && !textDrawn; ++y)
        for (int x = 10; x < face.width() - 5 && !textDrawn; ++x) textDrawn = face.pixel(x, y) != qRgb(255, 255, 223);
    EXPECT_TRUE(textDrawn);

    // The pointer over the pop-up keeps it; four ticks away close it.
    platform::Timer& leave = MainFrm::State().CheckCommentTimer;
    QCursor::setPos(popup->geometry().center());
    for (int tick = 0; tick < 6; ++tick) leave.FireForTests();
    EXPECT_TRUE(CommentFrm::IsLoaded());
    EXPECT_EQ(CommentPopUp().CommentLeaveCount, 0);
    QCursor::setPos(popup->geometry().bottomRight() + QPoint(200, 200));
    for (int tick = 0; tick < 3; ++tick) leave.FireForTests();
    EXPECT_TRUE(CommentFrm::IsLoaded());
    leave.FireForTests();
    EXPECT_FALSE(CommentFrm::IsLoaded());
}

TEST_F(TwoWebFootnotes, RestingThePointerOnMarkersOpensAndRefillsThePopUp) {
    const std::vector<int> markers = MarkersOf(1);
    ASSERT_GE(markers.size(), 2u) << "Genesis 4 carries two footnotes on its first verse";
    const HotSpot first = PaneAt(1).HotSpots[markers[0]];
    const HotSpot second = PaneAt(1).HotSpots[markers[1]];
    ASSERT_NE(KeyOf(first), KeyOf(second));
    CommentBasState& s = CommentBas();

    // The pointer comes to rest on the first marker: after the delay the
    // pop-up shows that footnote, and the program is idle again.
    MoveOver(MainFrm::Widget(), CentreOf(first));
    EXPECT_FALSE(CommentFrm::IsLoaded()) << "not before the delay";
    ASSERT_TRUE(WaitFor([] { return CommentFrm::IsShown() && MainBas().BusyFlag == 0; }, 5000));
    EXPECT_EQ(s.CommentText, FootnoteInData(KeyOf(first)));
    EXPECT_EQ(s.CommentHotSpot, first.Tag);
    EXPECT_EQ(s.CommentWin, 1);
    EXPECT_EQ(s.CommentSpot, CentreOf(first));
    EXPECT_TRUE(MainFrm::State().CheckCommentTimer.Enabled()) << "the leave check runs";
    EXPECT_EQ(MainFrm::State().CheckCommentTimer.Interval(), 100);
    EXPECT_EQ(CommentPopUp().CommentLeaveCount, 0);
    QWidget* popup = CommentFrm::Widget();

    // On another marker the open pop-up is refilled in place for it.
    MoveOver(MainFrm::Widget(), CentreOf(second));
    ASSERT_TRUE(WaitFor([&] { return s.CommentHotSpot == second.Tag; }, 5000));
    EXPECT_EQ(CommentFrm::Widget(), popup) << "the same window";
    EXPECT_EQ(s.CommentText, FootnoteInData(KeyOf(second)));
    EXPECT_EQ(MainBas().BusyFlag, 0);

    // The same marker again refills nothing: a pop-up moved away stays where it is.
    const QPoint moved = popup->pos() + QPoint(40, 60);
    popup->move(moved);
    MoveOver(MainFrm::Widget(), CentreOf(second) + QPoint(1, 0));
    ASSERT_TRUE(MainFrm::State().ScrollTimer.FireForTests());
    EXPECT_EQ(popup->pos(), moved);
    EXPECT_EQ(s.CommentHotSpot, second.Tag);

    // A move over the pop-up is passed to the main window, which lets go of the marker.
    ASSERT_FALSE(MainFrm::State().HoverTag.isEmpty());
    MoveOver(popup, QPoint(5, 5));
    EXPECT_TRUE(MainFrm::State().HoverTag.isEmpty());
    EXPECT_EQ(PaneAt(1).HotSpotIndex, 0);
}

// The first word of Hebrew letters and marks in `text`; empty when none.
QString FirstHebrewWord(const QString& text) {
    const QRegularExpressionMatch m = QRegularExpression(QString::fromUtf8("[\u0591-\u05F4]+")).match(text);
    return m.hasMatch() ? m.captured() : QString();
}

// Genesis 1:1's note on "God" gives the Hebrew word with its points and
// cantillation. Resting on its marker shows the word whole on one line of the
// pop-up, between its quotation marks, right to left, and the English after it
// left to right: the line's piece looks as its parts drawn one after another
// from the left.
TEST_F(WebFootnote, AHebrewWordInANoteIsDrawnWholeAndInReadingOrder) {
    QString word;
    HotSpot marker{};
    for (int i : MarkersOf(1)) {
        word = FirstHebrewWord(FootnoteInData(KeyOf(PaneAt(1).HotSpots[i])));
        if (!word.isEmpty()) {
            marker = PaneAt(1).HotSpots[i];
            break;
        }
    }
    ASSERT_FALSE(word.isEmpty()) << "a note of Genesis 1 holds Hebrew";
    MoveOver(MainFrm::Widget(), CentreOf(marker));
    ASSERT_TRUE(WaitFor([] { return CommentFrm::IsShown() && MainBas().BusyFlag == 0; }, 5000));
    ASSERT_EQ(CommentBas().CommentHotSpot, marker.Tag);

    const CommentLayoutRec& c = CommentBas().CommentLayout;
    int line = 0, piece = 0;
    for (int n = 1; n <= c.TextLineCount && !piece; ++n)
        for (int k = std::max(1, int(c.TextLines[n].FirstWord)); k <= c.TextLines[n].LastWord; ++k)
            if (c.Pieces[k].Text.contains(word)) {
                line = n;
                piece = k;
                break;
            }
    ASSERT_GT(piece, 0) << "the word stands whole in one piece of one line";
    const WordEntry& w = c.Pieces[piece];
    ASSERT_TRUE(w.Tags.isEmpty()) << "a piece in the plain look";

    // The piece's parts from the left, each drawn on its own in the plain look.
    const qsizetype at = w.Text.indexOf(word);
    const QImage face = CommentFrm::Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area(c.MarginLeft + w.X, c.MarginTop + (line - 1) * (c.CharCellHeight + c.LineGap), w.Width,
                     c.CharCellHeight);
    int width = 0;
    const QImage parts = commenttest::PartsDrawn(
        {w.Text.left(at), word, w.Text.mid(at + word.size())}, area.size(), width);
    EXPECT_EQ(width, w.Width) << "the piece measures as its parts";
    EXPECT_EQ(face.copy(area), parts) << "the pop-up draws the parts in reading order";
}

}  // namespace
