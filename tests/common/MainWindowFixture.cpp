#include "tests/common/MainWindowFixture.h"

#include "mainwindow/MainFrm.h"
#include "startup/MainBas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace fixture {

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

void ShowMainWindowUntilIdle(Activation activation, int ms) {
    MainFrm::Show();
    QWidget* window = MainFrm::Widget();
    ASSERT_NE(window, nullptr);
    if (activation == Activation::Request) {
        window->activateWindow();
    } else {
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activate);
    }
    ASSERT_TRUE(WaitFor([] { return MainBas().BusyFlag == 0; }, ms));
}

void UnloadMainWindow() {
    if (MainFrm::IsLoaded()) MainFrm::Unload();
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace fixture
