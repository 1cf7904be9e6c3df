/*
 * Builds a small two-version data set, shows the real main window over it and drives it with
 * synthetic mouse events. SetUp puts settings and databases in place, after which a test writes
 * its own settings and calls ShowAndActivate, because the window starts from what is stored by
 * then. Press, Release and Click go through SendMouse to the widget, and the tests read the
 * outcome from the shared pane records, partly as the text lines of View. TearDown unloads the
 * window before the base fixture cleans up.
 */
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/UndoBas.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/SettingsBas.h"
#include "startup/VersionBas.h"
#include "tools/databuilder/BibleTextsModel.h"
#include "tests/common/MainWindowFixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

namespace fixture {

// Fills book 1 alone, with words that name their own place: verse 2, word 1, chapter 1 gives
// "w2x1c1". With fewer than two verses per chapter the marks are dropped, as no verse takes them.
void WriteVersionDbWithMarks(const QString& path, const VersionDbContent& content, const QString& marks) {
    databuilder::VersionText text;
    for (int c = 1; c <= content.chapters; ++c) {
        for (int v = 1; v <= content.versesPerChapter; ++v) {
            QStringList words;
            for (int w = 1; w <= content.wordsPerVerse; ++w) words << QString("w%1x%2c%3").arg(v).arg(w).arg(c);
            text.books[1].verses.push_back({c, QString::number(v), words.join(' '), c == 1 && v == 2 ? marks : ""});
        }
    }
    WriteFixtureVersionDb(path, FixtureBookTable(content.chapters), text);
}

void InputTest::SetUp() {
    PaneTest::SetUp();
    // The mouse and scroll states are reached through static accessors, so a press left over from
    // one test would still be there in the next.
    MainFrm::MouseState() = MainFrm::MousePressState();
    MainFrm::ScrollState() = MainFrm::ScrollPressState();
    TipsBas().LoadTipsFlag = 0;
    WriteSetting("LoadTipsFlag", "False");
    folder.WriteDataFile("version.txt",
                         "kjv,KJV,King James Version,kjv,0,0,0\ngnt,GNT,World English Bible,web,0,0,0\n");
    // A failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(LoadVersionTable());
    // "T1:2:3" on the first word of Genesis 1:2 ("w2x1c1", 6 characters).
    WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 12, 14}, "0,6,T1:2:3");
    WriteDb("web");
}

void InputTest::TearDown() {
    UnloadMainWindow();
    PaneTest::TearDown();
}

void InputTest::ShowAndActivate() {
    ShowMainWindowUntilIdle();
}

void InputTest::UseSmallBookTable() {
    auto& sum = BibleBas().VolChapterSum;
    for (int b = 1; b <= 66; ++b) sum[b] = 1;
    sum[1] = 3;
    sum[66] = 2;
}

namespace {
// Delivery is synchronous, so a caller can check the outcome on its next line. The point is in
// client coordinates and is mapped to the screen for the global position.
void SendMouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget* w = MainFrm::Widget();
    ASSERT_NE(w, nullptr);
    // `held` is the button state after the event: a press includes its own button, a release of
    // the single button leaves none.
    QMouseEvent event(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
}  // namespace

void InputTest::Press(QPoint p, Qt::MouseButton button) { SendMouse(QEvent::MouseButtonPress, p, button, button); }

void InputTest::Release(QPoint p, Qt::MouseButton button) {
    SendMouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton);
}

void InputTest::Click(QPoint p, Qt::MouseButton button) {
    Press(p, button);
    Release(p, button);
}

QPoint InputTest::Centre(const platform::RECT& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
// Division rounds down: X 10 with W 5 gives 12. A width of 0 gives the left edge, which is why
// ClickTitleArrow checks the width first.
QPoint InputTest::Centre(const ShortRect& r) { return QPoint(r.X + r.W / 2, r.Y + r.H / 2); }

void InputTest::ClickTitleArrow(int position, int arrow) {
    WindowRec& r = PaneAt(position);
    ASSERT_GT(r.TitleArrows[arrow].W, 0) << "arrow " << arrow << " is laid out";
    const QPoint p = Centre(r.TitleArrows[arrow]);
    r.HoverTitleArrow = arrow;
    Click(p);
    // The pane is looked up again because a click may change which record stands at a position.
    PaneAt(position).HoverTitleArrow = 0;
}

QStringList InputTest::View() {
    QStringList view;
    const WindowBasState& w = WindowBas();
    for (int k = w.FirstWin; k <= w.WinCount; ++k) {
        const WindowRec& r = PaneAt(k);
        view << QString("%1:%2 %3 %4:%5 top %6").arg(k).arg(RecordIndexAt(k)).arg(r.Version).arg(r.Volume)
                    .arg(r.Chapter).arg(r.Scroll.Value);
    }
    return view;
}

void InputTest::Pump() { QApplication::processEvents(); }

}  // namespace fixture
