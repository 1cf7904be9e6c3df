/*
 * Prepares the settings and a one-entry version table before a window exists, shows the window on
 * request, and feeds it events through sendEvent, which returns after the handlers have run. A
 * test can therefore check state right after a key or mouse call. Settings passed to
 * ShowAndActivate are written before the window is shown, and TearDown unloads the window before
 * the base fixture is torn down.
 */
#include "tests/keys/WindowFixture.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/TipsBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/VersionBas.h"
#include "tests/common/MainWindowFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>

namespace keystest {

namespace {

}  // namespace

void WindowTest::SetUp() {
    PaneTest::SetUp();
    TipsBas().LoadTipsFlag = 0;
    WriteSetting("LoadTipsFlag", "False");
    folder.WriteDataFile("version.txt", "kjv,kjv,King James Version,kjv,0,1,0\n");
    ASSERT_TRUE(LoadVersionTable());
    WriteDb("kjv");
}

void WindowTest::TearDown() {
    fixture::UnloadMainWindow();
    PaneTest::TearDown();
}

void WindowTest::ShowAndActivate(const QList<QPair<QString, QString>>& settings) {
    for (const auto& s : settings) WriteSetting(s.first, s.second);
    fixture::ShowMainWindowUntilIdle();
}

QWidget* WindowTest::Window() const { return MainFrm::Widget(); }

void WindowTest::Key(int qtKey, Qt::KeyboardModifiers modifiers) {
    QString text;
    // Ctrl with a letter carries its control character, counted from 1: Ctrl+A gives 1, Ctrl+C
    // gives 3. Other keys are sent with empty text.
    if (modifiers & Qt::ControlModifier && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) text = QChar(qtKey - Qt::Key_A + 1);
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(Window(), &press);
    if (!Window()) return;  // the key closed the window
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(Window(), &release);
}

void WindowTest::Mouse(int type, int x, int y, Qt::MouseButtons held) {
    const QPointF local(x, y);
    // A move is caused by no button; the buttons still down are told by `held` alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(QEvent::Type(type), local, Window()->mapToGlobal(local), button, held, Qt::NoModifier);
    QApplication::sendEvent(Window(), &event);
}

}  // namespace keystest
