// End to end on a private copy of the built data, over two runs of the real
// windows driven by synthetic presses, releases and keys: a bookmark of two
// or three panes added in one run, the view back to one pane, quit; in the
// next run the bookmark is gone to, and every pane it restores is set up and
// drawn as a fresh start with that view draws it.
#include "annotations/BookMarkBas.h"
#include "annotations/BookMarkFrm.h"
#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "platform/SkinForm.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {

void SendTo(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
    QApplication::processEvents();
}

void ClickOn(QWidget* to, QPoint at) {
    SendTo(to, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    SendTo(to, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendTo(to, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// A click on toolbar button `butn` of the main window, then the events until
// the program is idle again (a tool window ends the busy span when it is
// first activated).
void PressToolbar(int butn) {
    QWidget* window = MainFrm::Widget();
    const QPoint p = MainFrm::ImgButnRect(butn).center();
    QWidget* control = window->childAt(p);
    ASSERT_NE(control, nullptr) << "button " << butn;
    ClickOn(control, control->mapFrom(window, p));
    if (BookMarkFrm::IsLoaded() && MainBas().BusyFlag == -1) {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(BookMarkFrm::Form(), &activate);
    }
    ASSERT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; })) << "button " << butn;
}

void PressBookMarkButton(int button) {
    const BkMkButton& b = BookMarkBas().Buttons[size_t(button)];
    ClickOn(BookMarkFrm::Form(), QPoint((b.X1 + b.X2) / 2, (b.Y1 + b.Y2) / 2));
}

void Escape() {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(MainFrm::Widget(), &event);
    QApplication::processEvents();
}

constexpr int kDisplayModeButn = 9;
constexpr int kBookMarkButn = 10;

// What the screen shows of a pane: its whole rectangle.
QImage PaneFace(int position) {
    const WindowRec& r = PaneAt(position);
    return MainFrm::Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(r.Left, r.Top, r.Width,
                                                                                           r.Height);
}

class BuiltDataBookMarks : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("kjv.idx")) GTEST_SKIP() << "the data set was not built";
    }
    void TearDown() override {
        if (BookMarkFrm::IsLoaded()) BookMarkFrm::Unload();
        fixture::UnloadMainWindow();
    }
    // Quits with Esc in the main window (the bookmark window, when shown,
    // hides at the first Esc) and starts again on the settings written.
    void QuitAndStartAgain() {
        for (int presses = 0; presses < 3 && MainFrm::IsLoaded(); ++presses) Escape();
        ASSERT_FALSE(MainFrm::IsLoaded()) << "Esc with nothing open quits";
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture::ResetProgramState(data->Config());
        data->Start({});
    }
    std::optional<fixture::BuiltDataWindow> data;
};

TEST_F(BuiltDataBookMarks, ABookmarkOfAnEarlierRunRestoresEveryPaneSetUpAndDrawn) {
    for (int panes : {2, 3}) {
        SCOPED_TRACE(QString("%1 panes").arg(panes).toStdString());
        data.reset();
        data.emplace();
        ASSERT_TRUE(data->Install());
        data->Start({});  // fresh settings: one pane
        ASSERT_EQ(WindowBas().WinCount, 1);
        for (int n = 1; n < panes; ++n) PressToolbar(kDisplayModeButn);
        ASSERT_EQ(WindowBas().WinCount, panes);
        PressToolbar(kBookMarkButn);
        ASSERT_TRUE(BookMarkFrm::IsShown());
        PressBookMarkButton(1);
        ASSERT_EQ(BookMarkBas().LineCount, 1) << "the view was added";
        while (WindowBas().WinCount != 1) PressToolbar(kDisplayModeButn);
        QuitAndStartAgain();
        ASSERT_EQ(WindowBas().WinCount, 1);

        PressToolbar(kBookMarkButn);
        ASSERT_EQ(BookMarkBas().LineCount, 1);
        const BookMarkState& s = BookMarkBas();
        ClickOn(BookMarkFrm::Form(), QPoint((s.HotSpots[1].X1 + s.HotSpots[1].X2) / 2,
                                            (s.HotSpots[1].Y1 + s.HotSpots[1].Y2) / 2));
        ASSERT_EQ(s.SelLine, 1);
        PressBookMarkButton(3);
        ASSERT_EQ(WindowBas().WinCount, panes) << "the bookmark's view";
        std::vector<QImage> restored(size_t(panes) + 1);
        for (int k = 2; k <= panes; ++k) {
            const WindowRec& r = PaneAt(k);
            EXPECT_TRUE(r.Inited && r.FontNormal != 0 && r.FontTitle != 0 && r.Brush != 0) << "pane " << k;
            for (int item = 1; item <= 3; ++item)
                EXPECT_GT(r.TitleItems[size_t(item)].Width, 0) << "pane " << k << " title item " << item;
            EXPECT_GT(r.LineCount, 0) << "pane " << k;
            restored[size_t(k)] = PaneFace(k);
        }

        // A fresh start with that view (the settings written at the quit)
        // draws the same panes.
        QuitAndStartAgain();
        ASSERT_EQ(WindowBas().WinCount, panes);
        for (int k = 2; k <= panes; ++k) EXPECT_TRUE(PaneFace(k) == restored[size_t(k)]) << "pane " << k;
        TearDown();
    }
}

// The interface texts that say a bookmark was not added, not deleted.
constexpr int kBookMarkNotAddedText = 185;
constexpr int kBookMarkNotDeletedText = 186;

int StoredBookMarks() {
    auto rs = MainBas().MainDb->OpenRecordset("BookMark");
    int rows = 0;
    for (; !rs->Eof(); rs->MoveNext()) ++rows;
    rs->Close();
    return rows;
}

TEST_F(BuiltDataBookMarks, ABookmarkTheDatabaseRefusesIsNeitherAddedNorDeletedAndTheUserIsToldEachTime) {
    data.emplace();
    ASSERT_TRUE(data->Install());
    data->Start({});
    PressToolbar(kBookMarkButn);
    ASSERT_TRUE(BookMarkFrm::IsShown());
    PressBookMarkButton(1);
    ASSERT_EQ(BookMarkBas().LineCount, 1);
    fixture::Messages().clear();

    fixture::ReadOnlyMainDb();
    PressBookMarkButton(1);
    EXPECT_EQ(BookMarkBas().LineCount, 1) << "no line for a bookmark that is not stored";
    ASSERT_EQ(fixture::Messages().size(), 1u) << "one box";
    EXPECT_FALSE(UiString(kBookMarkNotAddedText).isEmpty());
    EXPECT_EQ(fixture::Messages()[0].text, UiString(kBookMarkNotAddedText));
    EXPECT_EQ(MainBas().BusyFlag, 0);

    ASSERT_EQ(BookMarkBas().SelLine, 1);
    PressBookMarkButton(2);
    EXPECT_EQ(BookMarkBas().LineCount, 1) << "the bookmark stays listed, as it stays stored";
    ASSERT_EQ(fixture::Messages().size(), 2u);
    EXPECT_FALSE(UiString(kBookMarkNotDeletedText).isEmpty());
    EXPECT_EQ(fixture::Messages()[1].text, UiString(kBookMarkNotDeletedText));
    EXPECT_EQ(MainBas().BusyFlag, 0);

    fixture::WritableMainDb();
    EXPECT_EQ(StoredBookMarks(), 1);
    PressBookMarkButton(2);
    EXPECT_EQ(BookMarkBas().LineCount, 0) << "writable again: deleted";
    EXPECT_EQ(StoredBookMarks(), 0);
    EXPECT_EQ(fixture::Messages().size(), 2u);
}

}  // namespace
