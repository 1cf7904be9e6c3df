/*
 * Drives the bookmark window in tests by handing hand-made Qt mouse and key events straight to its
 * form, so the handlers have run by the time a helper returns. Click points come from the button
 * and hot-spot rectangles kept in BookMarkBas(), which the window must have filled first. The
 * expected order is SetUp for data and table, StartMain for the main window and its texts, then
 * Open.
 */
#include "tests/bookmarks/BookMarkWindowFixture.h"

#include "annotations/BookMarkBas.h"
#include "annotations/BookMarkContent.h"
#include "annotations/BookMarkFrm.h"
#include "mainwindow/MainFrm.h"
#include "platform/SkinForm.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "tests/bookmarks/BookMarkFixture.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

namespace bookmarks_fixture {

namespace {

// A failed assertion here leaves only this helper, not the calling test. `held` is the button
// state after the event, so a release passes NoButton.
void SendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* form = BookMarkFrm::Form();
    ASSERT_NE(form, nullptr);
    QMouseEvent event(type, QPointF(at), QPointF(form->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(form, &event);
}

void SendKey(QWidget* to, int qtKey) {
    ASSERT_NE(to, nullptr);
    QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

}  // namespace

void BookMarkWindowTest::SetUp() {
    InputTest::SetUp();
    // The old file goes first, so that the longer text is written to a new one.
    QFile::remove(folder.Data() + "kjv.idx");
    fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 40, 30}, "");
    CreateBookMarkTable(*MainBas().MainDb);
}

void BookMarkWindowTest::TearDown() {
    // A test may have closed the window itself; one still open must go before the base class takes
    // down what lies under it.
    if (BookMarkFrm::IsLoaded()) BookMarkFrm::Unload();
    InputTest::TearDown();
}

void BookMarkWindowTest::StartMain() {
    ShowAndActivate();
    // 161 entries give valid indexes 0 to 160.
    QStringList texts(161, QString("Caption"));
    texts[44] = "Add";
    texts[45] = "Delete";
    texts[46] = "Go";
    texts[47] = "Second";
    texts[50] = "Template of the title column";
    TextTables().UiStrings = texts;
}

void BookMarkWindowTest::Open() {
    BookMarkFrm::Show();
    ASSERT_TRUE(BookMarkFrm::IsLoaded());
    // Headless, the activation is sent by hand; the window's handler for it is what ends the busy
    // span.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(BookMarkFrm::Form(), &activate);
    ASSERT_EQ(MainBas().BusyFlag, 0);
}

qint32 BookMarkWindowTest::InsertView(const QString& title, const UndoSnapshot& view, const QString& date) {
    return InsertRow(*MainBas().MainDb, title, date, WriteBookMarkContent(view));
}

QPoint BookMarkWindowTest::ButtonCentre(int button) {
    const BkMkButton& b = BookMarkBas().Buttons[size_t(button)];
    return QPoint((b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2);
}

QPoint BookMarkWindowTest::RowCentre(int line) {
    const BookMarkState& s = BookMarkBas();
    // Hot spots count from 1, and both arrays share the index.
    for (int i = 1; i <= s.HotSpotCount; ++i)
        if (s.HotSpotLines[size_t(i)] == line) {
            const HotSpot& h = s.HotSpots[size_t(i)];
            return QPoint((h.X1 + h.X2) / 2, (h.Y1 + h.Y2) / 2);
        }
    return QPoint(-1, -1);
}

void BookMarkWindowTest::Move(QPoint at) { SendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
void BookMarkWindowTest::Press(QPoint at, Qt::MouseButton button) {
    SendMouse(QEvent::MouseButtonPress, at, button, button);
}
void BookMarkWindowTest::Release(QPoint at, Qt::MouseButton button) {
    SendMouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

void BookMarkWindowTest::Click(QPoint at) {
    Move(at);
    Press(at);
    Release(at);
}

void BookMarkWindowTest::DoubleClick(QPoint at, bool withClick) {
    if (withClick) Click(at);
    else Move(at);
    SendMouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    // The double click may close the window, and a release would then find no form.
    if (BookMarkFrm::IsLoaded()) Release(at);
}

void BookMarkWindowTest::Key(int qtKey) { SendKey(BookMarkFrm::Form(), qtKey); }
void BookMarkWindowTest::MainKey(int qtKey) { SendKey(MainFrm::Widget(), qtKey); }

// A deep copy, so that later drawing cannot alter a picture kept for comparison.
QImage BookMarkWindowTest::Face() { return BookMarkFrm::Form()->BackImage().copy(); }

}  // namespace bookmarks_fixture
