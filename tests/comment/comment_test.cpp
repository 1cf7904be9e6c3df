// The commentary pop-up: its layout at three widths, styles and hanging
// rules, the window's placement, refill, drag and click, and its menu.
#include "tests/common/FileModeMask.h"
#include "tests/comment/CommentFixture.h"
#include "tests/common/FileSizeLimit.h"
#include "tests/startup/StartupFixture.h"

#include "mainwindow/MainFrm.h"
#include "navigation/CommentBas.h"
#include "navigation/CommentFrm.h"
#include "navigation/CommentPopUp.h"
#include "navigation/MenuFrm.h"
#include "platform/PrivateFolder.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <optional>
#include <QWidget>

namespace commenttest {
namespace {

// A reference into the shared state: after the next Fill or Open it shows the new layout, so
// values to compare must be copied first.
const CommentLayoutRec& L() { return CommentBas().CommentLayout; }

QString Repeat(const QString& word, int times) {
    QStringList parts;
    for (int i = 0; i < times; ++i) parts << word;
    return parts.join(' ');
}

// ---- Layout ----------------------------------------------------------------------------

TEST_F(CommentTest, TheLineCountAtTwoHundredPixelsChoosesTheWidth) {
    struct Case {
        int paragraphs;
        int width;
    };
    // The cases sit on the boundaries: one to three lines at 200 pixels keep 200, four to six take
    // 270, seven take 350. No lines at all also ends at 350.
    for (const Case c : {Case{1, 200}, Case{3, 200}, Case{4, 270}, Case{6, 270}, Case{7, 350}, Case{0, 350}}) {
        QStringList paras;
        for (int i = 0; i < c.paragraphs; ++i) paras << "a";
        AddEntry(QString::number(c.paragraphs), paras.join("\r\n"));
        Fill(QString::number(c.paragraphs));
        EXPECT_EQ(L().WrapWidth, c.width) << c.paragraphs;
        EXPECT_EQ(L().TextLineCount, c.paragraphs) << c.paragraphs;
    }
    // Seven lines at 200 pixels: 350 stands although it needs fewer lines.
    AddEntry("long", Repeat("word", 36));
    Fill("long");
    EXPECT_EQ(L().WrapWidth, 350);
    EXPECT_LT(L().TextLineCount, 7);
}

TEST_F(CommentTest, ParagraphsFollowTheLineBreaksAndGapsFollowTheUnderlines) {
    AddEntry("k", "one\r\n\r\ntwo\r\n");
    Fill("k");
    EXPECT_EQ(Lines(), (QStringList{"one", "", "two"})) << "no empty last paragraph; an empty one in between";
    EXPECT_EQ(L().LineGap, 0);
    EXPECT_EQ(L().BlockHeight, 3 * L().CharCellHeight);
    // The mark reads paragraph, start, length and code, so it covers the three letters of "two". A
    // mark on that one paragraph widens the gaps of the whole block.
    AddEntry("p", "one\r\n\r\ntwo", "3)0,3,P");
    Fill("p");
    EXPECT_EQ(L().LineGap, 3);
    // Three lines have two gaps between them and none below the last.
    EXPECT_EQ(L().BlockHeight, 3 * L().CharCellHeight + 2 * 3);
    EXPECT_EQ(CommentFrm::PopupHeight(), 5 + L().BlockHeight + 5);
    EXPECT_EQ(CommentFrm::PopupWidth(), 10 + L().BlockWidth + 5);
}

TEST_F(CommentTest, ContentSignsShowAsBracketsAndAreCopiedAsSuch) {
    WindowBas().ContentSign[5] = QString(QChar(0x300A));
    WindowBas().ContentSign[6] = QString(QChar(0x300B));
    AddEntry("k", QString(QChar(0x300A)) + "see" + QChar(0x300B));
    Fill("k");
    EXPECT_EQ(CommentBas().CommentText, "(see)");
    // Sign 6 becomes the closing bracket, so with "(" as sign 6 the content "(a)" turns into
    // ")a)". The empty sign 5 would be found at any position, so the replacement has to pass over
    // it.
    WindowBas().ContentSign[5] = "";
    WindowBas().ContentSign[6] = "(";
    AddEntry("e", "(a)");
    Fill("e");  // an empty sign, or a sign that is the bracket itself, ends
    EXPECT_EQ(CommentBas().CommentText, ")a)");
}

TEST_F(CommentTest, AMarkerWithoutAnEntryGivesAnEmptyFrame) {
    AddEntry("k", "text", "1)0,1,P");
    Fill("other");
    EXPECT_EQ(L().TextLineCount, 0);
    // What remains is the frame alone: 10 and 5 pixels at the sides, 5 above and 5 below.
    EXPECT_EQ(CommentFrm::PopupWidth(), 15);
    EXPECT_EQ(CommentFrm::PopupHeight(), 10);
    EXPECT_TRUE(CommentBas().CommentText.isEmpty());
}

TEST_F(CommentTest, ALabelHangsTheParagraphsNextLinesUnderItsEnd) {
    AddEntry("k", "Note: " + Repeat("more", 30), "1)0,5,K1");
    Fill("k");
    ASSERT_GE(L().TextLineCount, 2);
    // The mark cuts the paragraph after "Note:", so piece 1 is the label and its right edge is the
    // indent expected of the following lines.
    const qint32 labelEnd = L().Pieces[1].X + L().Pieces[1].Width;
    for (qint32 n = 2; n <= L().TextLineCount; ++n)
        EXPECT_EQ(L().Pieces[L().TextLines[n].FirstWord].X, labelEnd) << n;
    // A heading at a line start begins at 0 even under a hanging indent.
    AddEntry("h", "Note: more\r\nHead", "1)0,5,K1\r\n2)0,4,H1");
    Fill("h");
    EXPECT_EQ(L().Pieces[L().TextLines[2].FirstWord].X, 0);
    AddEntry("l2", "List entry", "1)0,4,L2");
    Fill("l2");
    EXPECT_EQ(L().Pieces[1].X, L().CharCellWidth) << "L2 at a line start begins one cell in";
}

TEST_F(CommentTest, EnglishWordsMoveWholeAndOverlongOnesBreak) {
    AddEntry("k", Repeat("alpha", 12));
    Fill("k");
    // A word cut in two would leave a line starting with its tail, and a space carried over would
    // stand before the word.
    for (const QString& line : Lines()) EXPECT_TRUE(line.startsWith("alpha")) << line.toStdString();
    AddEntry("long", QString(60, 'x'));
    Fill("long");
    EXPECT_GT(L().TextLineCount, 1);
    EXPECT_EQ(Lines().join(""), QString(60, 'x'));
}

// A Hebrew word with its points and cantillation, moved along the line one
// letter at a time: it is never cut between lines, and where it begins a
// line the open pop-up shows it right to left with the English after it
// left to right, as its parts drawn one after another.
TEST_F(CommentTest, AHebrewWordIsNeverCutAndALineBeginningWithItReadsInOrder) {
    const QString word = QString::fromUtf8("אֱלֹהִ֑ים");
    QString opened;
    for (int k = 0; k < 40; ++k) {
        const QString key = QString("he%1").arg(k);
        const QString content = QString(k, 'x') + QString::fromUtf8(" is “") + word + QString::fromUtf8("” (Elohim).");
        AddEntry(key, content);
        Fill(key);
        const QStringList lines = Lines();
        // A space may go at a line break, so both sides are compared without spaces; other lost or
        // doubled characters still show.
        EXPECT_EQ(lines.join("").remove(' '), QString(content).remove(' ')) << k;
        // A cut word is whole in no line and gives 0, a repeated one gives 2.
        int holding = 0;
        for (const QString& line : lines) {
            holding += line.contains(word) ? 1 : 0;
            if (line.startsWith(word) && opened.isEmpty()) opened = key;
        }
        EXPECT_EQ(holding, 1) << k << ": " << lines.join(" | ").toStdString();
    }
    ASSERT_FALSE(opened.isEmpty()) << "some place puts the word at a line's start";
    Open(opened);
    const CommentLayoutRec& c = L();
    for (qint32 n = 1; n <= c.TextLineCount; ++n) {
        const WordEntry& w = c.Pieces[c.TextLines[n].FirstWord];
        if (!w.Text.startsWith(word)) continue;
        const QRect area(c.MarginLeft + w.X, c.MarginTop + (n - 1) * (c.CharCellHeight + c.LineGap), w.Width,
                         c.CharCellHeight);
        int width = 0;
        const QImage parts = PartsDrawn({word, w.Text.mid(word.size())}, area.size(), width);
        EXPECT_EQ(width, w.Width);
        EXPECT_EQ(Face().copy(area), parts) << "the word right to left, then the English";
    }
}

TEST_F(CommentTest, LayoutEndsWhateverTheMarks) {
    // More marks and runs than the shared work tables once held.
    QString text;
    QStringList marks;
    // The marks cover the first letter of each pair, at 0, 2 and so on to 2398, so 1200 marked
    // runs alternate with 1200 unmarked ones.
    for (int i = 0; i < 1200; ++i) {
        text += "ab";
        marks << QString("%1,1,B").arg(2 * i);
    }
    AddEntry("many", text, "1)" + marks.join('|'));
    Fill("many");
    EXPECT_EQ(Lines().join(""), text);
    // Damaged marks: negative, past the end, huge lengths, no code.
    AddEntry("bad", "short text", "1)-5,3,B|3,99999,I|,,|7,2|x)1,1,B|0)0,1,B|9)0,1,B");
    // The entry has one paragraph, so the marks for 0, 9 and x name none of it; the text must
    // still come out once and whole.
    Fill("bad");
    EXPECT_EQ(Lines().join(""), "short text");
}

TEST_F(CommentTest, AWideCharacterAtAHangingIndentStillFindsALine) {
    // A label that ends close to the right edge: a character wider than the
    // room left beside it fits on no line that begins under the label.
    const platform::HDC mem = MemSurface().MemDC;
    // The fonts selected below come from the layout record, and no Fill has run yet to prepare
    // them.
    InitCommentRes();
    platform::SelectObject(mem, L().SerifFont);
    // The label grows to at most 182 pixels, which leaves about 18 of the 200 at which lines are
    // first counted.
    QString label;
    while (platform::GetTextExtentPoint32(mem, label + "i").cx <= 182) label += "i";
    platform::SelectObject(mem, L().PlainFont);
    ASSERT_GT(platform::GetTextExtentPoint32(mem, "W").cx + platform::GetTextExtentPoint32(mem, label).cx, 0);
    AddEntry("w", label + QString(30, 'W'), QString("1)0,%1,K1").arg(label.size()));
    // Each new line begins at the same indent, so a layout that just moved the wide letter on
    // would never end; returning from here is part of the check.
    Fill("w");
    EXPECT_EQ(Lines().join(""), label + QString(30, 'W'));
}

TEST_F(CommentTest, StylesDrawUnderlinesAndTheDottedOneBelowASolidOne) {
    AddEntry("k", "under", "1)0,5,A|0,5,D");
    Fill("k");
    const platform::HDC mem = MemSurface().MemDC;
    // Fill opens no window, so the block is drawn on the memory surface and its pixels are read
    // back from there.
    CommentFrm::DrawCommentBlock(0);
    const QImage block = platform::DcImage(mem);
    // The bottom pixel row of the first line's cell: with a height of 18 it is row 17, and the
    // dotted line is looked for in row 18.
    const int base = L().CharCellHeight - 1;
    const QRgb black = qRgb(0, 0, 0);
    EXPECT_EQ(block.pixel(2, base), black) << "the solid underline";
    bool dotted = false;
    // A dotted pen leaves gaps, so one pixel of its colour anywhere along the piece is enough; a
    // fixed column could fall into a gap.
    for (int x = 0; x < L().Pieces[1].Width; ++x) dotted |= block.pixel(x, base + 1) == qRgb(110, 76, 4);
    EXPECT_TRUE(dotted) << "one pixel below the solid line";
}

// ---- Window -----------------------------------------------------------------------------

TEST_F(CommentTest, ThePopUpOpensBesideTheMarkerAndStaysOnTheScreen) {
    const QRect screen = platform::ScreenRect().value();
    AddEntry("k", "A short note");
    AddEntry("tall", Repeat("line\r\n", 60));
    struct Case {
        const char* why;
        const char* key;
        QPoint spot;
        bool checkLeft, checkTop;
    };
    const Case cases[] = {
        {"open space", "k", {100, 100}, true, true},
        {"right edge", "k", {screen.width() - 5, 100}, true, true},
        {"bottom edge", "k", {100, screen.height() - 5}, true, true},
        {"main window partly off the left", "k", {-300, 100}, true, false},
        {"taller than the room above and below", "tall", {100, screen.height() / 2}, false, true},
    };
    for (const Case& c : cases) {
        Open(c.key, c.spot);
        QWidget* w = CommentFrm::Widget();
        ASSERT_NE(w, nullptr) << c.why;
        const int width = w->width(), height = w->height(), line = PaneAt(1).LineHeight;
        int left = c.spot.x() + 15, top = c.spot.y() + line;
        // Running past the right edge shifts the window to end 20 pixels before it: at 1000 pixels
        // across, a width of 200 starts at 780.
        if (left + width > screen.width()) left = screen.width() - 20 - width;
        // Less than 25 pixels left below puts the window above the marker instead, its lower edge
        // one line over the spot.
        if (top + height + 25 > screen.height()) top = c.spot.y() - line - height;
        // Either shift can give a negative start, as can a marker left of the screen: -300 gives
        // -285, which becomes 0.
        EXPECT_EQ(w->x(), std::max(left, 0)) << c.why;
        EXPECT_EQ(w->y(), std::max(top, 0)) << c.why;
        EXPECT_GE(w->x(), 0) << c.why;
        EXPECT_GE(w->y(), 0) << c.why;
        CommentFrm::Unload();
        QApplication::processEvents();
    }
}

TEST_F(CommentTest, RefillingKeepsTheWindowAndShowsTheNewEntry) {
    AddEntry("a", "First");
    AddEntry("b", Repeat("second entry", 8));
    Open("a");
    QWidget* first = CommentFrm::Widget();
    const int width = first->width();
    // The prefix changes from C1 to C2 as well, while the entry is still found by the key after
    // the dash.
    CommentBas().CommentHotSpot = "C2-b";
    CommentFrm::ResetComment();
    EXPECT_EQ(CommentFrm::Widget(), first);
    EXPECT_EQ(CommentBas().CommentText, Repeat("second entry", 8));
    EXPECT_NE(first->width(), width);
    EXPECT_EQ(first->width(), CommentFrm::PopupWidth());
}

TEST_F(CommentTest, TheBusyFlagIsClearedOnceThePopUpIsShown) {
    AddEntry("k", "note");
    Open("k");
    EXPECT_TRUE(CommentFrm::IsLoaded());
    // Open sets the flag to -1 before the window is shown, so 0 means that showing it cleared the
    // flag.
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

// A window manager that withholds the focus from the new pop-up must not
// leave the program busy; nor does a later activation end another operation.
TEST_F(CommentTest, TheBusyFlagIsClearedOnceEvenWithoutAnActivation) {
    class WithheldActivation : public QObject {
    protected:
        // Returning true ends the delivery; installed on the application, the filter sees the
        // event before any widget does.
        bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
    } withheld;
    qApp->installEventFilter(&withheld);
    AddEntry("k", "note");
    Open("k");
    QApplication::processEvents();
    qApp->removeEventFilter(&withheld);
    ASSERT_TRUE(CommentFrm::IsLoaded());
    EXPECT_EQ(MainBas().BusyFlag, 0);
    MainBas().BusyFlag = -1;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(CommentFrm::Widget(), &activate);
    EXPECT_EQ(MainBas().BusyFlag, -1);
    MainBas().BusyFlag = 0;
}

// sendEvent delivers at once, so the effects can be checked on return. held is the button state
// after the event: a press includes its own button, a release does not.
void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(CommentTest, AReleaseWithinTwoPixelsClosesAndFartherMovesThePopUp) {
    AddEntry("k", "note");
    struct Case {
        int dx, dy;
        bool closes;
    };
    // Two pixels on both axes at once still make a click, in either direction, while three on one
    // axis make a drag; the last case has one axis within the limit and the other past it.
    for (const Case c : {Case{0, 0, true}, Case{2, 2, true}, Case{-2, -2, true}, Case{3, 0, false},
                         Case{0, 3, false}, Case{2, -3, false}}) {
        Open("k");
        QWidget* w = CommentFrm::Widget();
        const QPoint before = w->pos();
        const QPoint press(5, 5), release = press + QPoint(c.dx, c.dy);
        SendMouse(w, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(CommentPopUp().CommentDragging, -1);
        SendMouse(w, QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
        SendMouse(w, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_EQ(!CommentFrm::IsLoaded(), c.closes) << c.dx << "," << c.dy;
        EXPECT_EQ(MainBas().BusyFlag, 0);
        EXPECT_EQ(CommentPopUp().CommentDragging, 0);
        // w is used again just where the pop-up stayed, because closing it may have deleted the
        // widget.
        if (!c.closes) {
            EXPECT_EQ(w->pos(), before + QPoint(c.dx, c.dy));
            CommentFrm::Unload();
        }
        QApplication::processEvents();
    }
}

TEST_F(CommentTest, PressesWhileBusyAndReleasesWithoutAPressAreIgnored) {
    AddEntry("k", "note");
    Open("k");
    QWidget* w = CommentFrm::Widget();
    SendMouse(w, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(CommentFrm::IsLoaded()) << "a release without a press";
    MainBas().BusyFlag = -1;
    SendMouse(w, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(CommentPopUp().CommentDragging, 0);
    // The flag is lowered before the release, so what makes the release harmless is the refused
    // press and not a busy program.
    MainBas().BusyFlag = 0;
    SendMouse(w, QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(CommentFrm::IsLoaded());
}

TEST_F(CommentTest, ARightPressOpensTheMenuAndALeftPressClosesItAndDrags) {
    AddEntry("k", "note");
    Open("k");
    QWidget* w = CommentFrm::Widget();
    SendMouse(w, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    ASSERT_TRUE(MenuFrm::IsLoaded());
    // Kept for comparing addresses and not used otherwise, since the second press closes this
    // menu.
    QWidget* firstMenu = MenuFrm::Widget();
    SendMouse(w, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonPress, {6, 6}, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(MenuFrm::IsLoaded()) << "closed and opened again";
    EXPECT_NE(MenuFrm::Widget(), firstMenu);
    SendMouse(w, QEvent::MouseButtonRelease, {6, 6}, Qt::RightButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(MenuFrm::IsLoaded());
    EXPECT_EQ(CommentPopUp().CommentDragging, -1);
    SendMouse(w, QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(CommentFrm::IsLoaded()) << "dragged, not clicked";
}

TEST_F(CommentTest, UnloadingThePopUpUnloadsItsMenuAndForgetsTheMarker) {
    AddEntry("k", "note");
    Open("k");
    MenuFrm::Show(CommentFrm::Widget());
    CommentFrm::Unload();
    EXPECT_FALSE(MenuFrm::IsLoaded());
    EXPECT_EQ(CommentBas().CommentWin, 0);
    EXPECT_TRUE(CommentBas().CommentHotSpot.isEmpty());
    EXPECT_EQ(L().TextLineCount, 0);
}

// ---- Menu -------------------------------------------------------------------------------

class Menu : public CommentTest {
protected:
    void SetUp() override {
        CommentTest::SetUp();
        AddEntry("k", "Footnote text\r\nsecond line");
        Open("k");
        temp.emplace();
        // Copy files then land in a folder of this test's own, removed with temp after TearDown.
        platform::SetTempPathForTests(temp->path());
        // Records the command line and reports success, so no viewer is started; program and
        // arguments are joined by spaces, which lets a test look at the file name at the end.
        platform::SetProcessLauncherForTests([this](const QString& program, const QStringList& args) {
            launched << program + " " + args.join(' ');
            return true;
        });
    }
    void TearDown() override {
        // The launcher captures this, so it is taken out while the fixture still exists.
        platform::SetProcessLauncherForTests(nullptr);
        platform::SetTempPathForTests(std::nullopt);
        CommentTest::TearDown();
    }
    QWidget* OpenMenuAt(QPoint cursor) {
        QCursor::setPos(cursor);
        MenuFrm::Show(CommentFrm::Widget());
        return MenuFrm::Widget();
    }
    // The release runs the item that is hot, so a move to the item's centre comes first. A failed
    // assert returns from Choose, and the calling test goes on.
    void Choose(int item) {
        QWidget* m = MenuFrm::Widget();
        const QPoint at = MenuFrm::MenuItemRect(item).center();
        MenuFrm::FormMouseMove(0, 0, at.x(), at.y());
        ASSERT_EQ(MenuFrm::HotMenuItem(), item);
        SendMouse(m, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    std::optional<QTemporaryDir> temp;
    QStringList launched;
};

TEST_F(Menu, ItOpensAtTheMouseAndTurnsAwayFromTheRightAndBottomEdges) {
    const QRect screen = platform::ScreenRect().value();
    struct Case {
        QPoint cursor;
        bool leftOf, above;
    };
    for (const Case c : {Case{{200, 200}, false, false}, Case{{screen.width() - 3, 200}, true, false},
                         Case{{200, screen.height() - 3}, false, true}}) {
        QWidget* m = OpenMenuAt(c.cursor);
        ASSERT_NE(m, nullptr);
        // A menu turned away from an edge ends at the cursor, give or take a pixel; otherwise it
        // starts exactly there.
        if (c.leftOf) EXPECT_NEAR(m->x(), c.cursor.x() - m->width(), 1);
        else EXPECT_EQ(m->x(), c.cursor.x());
        if (c.above) EXPECT_NEAR(m->y(), c.cursor.y() - m->height(), 1);
        else EXPECT_EQ(m->y(), c.cursor.y());
        MenuFrm::Unload();
    }
}

TEST_F(Menu, TheHighlightFollowsTheItemsAndLeavesOnTheGapAndOutside) {
    OpenMenuAt({200, 200});
    const QRect one = MenuFrm::MenuItemRect(1), two = MenuFrm::MenuItemRect(2);
    MenuFrm::FormMouseMove(0, 0, one.center().x(), one.center().y());
    EXPECT_EQ(MenuFrm::HotMenuItem(), 1);
    MenuFrm::FormMouseMove(0, 0, two.center().x(), two.center().y());
    EXPECT_EQ(MenuFrm::HotMenuItem(), 2);
    // bottom() is the last row inside item 1, so two more is the second row below it, still above
    // item 2.
    MenuFrm::FormMouseMove(0, 0, two.center().x(), one.bottom() + 2);
    EXPECT_EQ(MenuFrm::HotMenuItem(), 0) << "between the items";
    // Item 1 is made hot again first, otherwise the 0 from the gap would simply remain and prove
    // nothing about leaving the menu.
    MenuFrm::FormMouseMove(0, 0, one.center().x(), one.center().y());
    MenuFrm::FormMouseMove(0, 0, -1, 5);
    EXPECT_EQ(MenuFrm::HotMenuItem(), 0) << "off the menu";
}

TEST_F(Menu, CopyPutsExactlyTheTextOnTheClipboardAndCloses) {
    platform::ClipboardSetText("before");
    // A count partly on the way to closing the pop-up; choosing an item has to set it back to 0.
    CommentPopUp().CommentLeaveCount = 2;
    OpenMenuAt({200, 200});
    Choose(1);
    EXPECT_EQ(platform::ClipboardGetText(), "Footnote text\r\nsecond line");
    EXPECT_FALSE(MenuFrm::IsLoaded());
    EXPECT_TRUE(CommentFrm::IsLoaded()) << "the pop-up stays";
    EXPECT_EQ(CommentPopUp().CommentLeaveCount, 0);
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(Menu, AReleaseWithNoItemHotRunsNothing) {
    platform::ClipboardSetText("before");
    QWidget* m = OpenMenuAt({200, 200});
    SendMouse(m, QEvent::MouseButtonRelease, {2, 2}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(platform::ClipboardGetText(), "before");
    EXPECT_FALSE(MenuFrm::IsLoaded());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(Menu, TheViewerCommandWritesNumberedCopyFilesWithOneLineEnd) {
    const QString copies = GetOwnTempFolder();
    ASSERT_TRUE(copies.startsWith(temp->path() + "/"));
    ASSERT_TRUE(platform::MakePrivateFolder(copies));
    // The first name is already taken, so the two rounds must skip to 002 and then, with that one
    // left in place, 003.
    QFile taken(copies + "txt001.txt");
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's");
    taken.close();
    for (const char* expected : {"txt002.txt", "txt003.txt"}) {
        OpenMenuAt({200, 200});
        Choose(2);
        QFile f(copies + expected);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << expected;
        EXPECT_EQ(f.readAll(), QByteArray("Footnote text\r\nsecond line\r\n"));
        EXPECT_EQ(CommentPopUp().NotepadSent, -1);
    }
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("someone else's")) << "never written through";
    ASSERT_EQ(launched.size(), 2);
    EXPECT_TRUE(launched[0].endsWith("txt002.txt")) << launched[0].toStdString();
}

// The commentary's copy for the viewer follows the copy files: the system's
// temporary folder when $TMPDIR cannot serve; a message naming the folders
// when none serves or the folder is full, and no viewer.
TEST_F(Menu, TheViewerCommandToldWhenNoCopyFileCanBeMade) {
    const fixture::FileModeMask permissive(022);  // the file's mode is the code's, not the mask's
    // SetUp gives texts up to index 170, and the message needs 237.
    TextTables().UiStrings.resize(240);
    TextTables().UiStrings[237] = "text237";
    QTemporaryDir system;
    struct Restore {
        // Menu's TearDown leaves the fallback alone; the destructor resets it even when an assert
        // returns early.
        ~Restore() { platform::SetFallbackTempPathForTests(std::nullopt); }
    } restore;
    const QString missing = temp->path() + "/missing";
    const QString systemCopies = system.path() + "/" + OwnTempFolderName() + "/";
    // This folder is never created, so the copy must go to the fallback.
    platform::SetTempPathForTests(missing);
    platform::SetFallbackTempPathForTests(system.path());
    OpenMenuAt({200, 200});
    Choose(2);
    EXPECT_TRUE(QFile::exists(systemCopies + "txt001.txt"));
    // The mask of 022 would let group and others read, so the absent bits come from how the file
    // is made.
    EXPECT_EQ(QFile::permissions(systemCopies + "txt001.txt") & (QFile::ReadOther | QFile::ReadGroup), 0);
    ASSERT_EQ(launched.size(), 1);

    platform::SetFallbackTempPathForTests(system.path() + "/missing");
    fixture::Messages().clear();
    OpenMenuAt({200, 200});
    Choose(2);
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(fixture::Messages()[0].text, "text237" + missing + "/, " + system.path() + "/missing/");

    platform::SetTempPathForTests(system.path());
    fixture::Messages().clear();
    {
        // With a limit of 0 bytes a file can be created but not written to, which the system
        // reports as EFBIG. The block ends the limit before the checks.
        fixture::FileSizeLimit full(0);
        OpenMenuAt({200, 200});
        Choose(2);
    }
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(fixture::Messages()[0].text,
              "text237" + systemCopies + "（" + QString::fromLocal8Bit(strerror(EFBIG)) + "）")
        << "with the system's reason";
    // The copy from the first round remains, while the file of the failed attempt has been
    // removed.
    EXPECT_EQ(QDir(systemCopies).entryList(QDir::Files), QStringList{"txt001.txt"}) << "no part of a file is left";
    EXPECT_EQ(launched.size(), 1) << "no viewer for a file not made";
}

}  // namespace
}  // namespace commenttest
