#pragma once
// A small window manager (evilwm) on a test's X server, seen to run before a
// test goes on: a window manager that ends at once (evilwm without a font it
// can load does) would leave the test running on bare X unnoticed.
//
// What callers may rely on:
//  - the constructor starts it on `display` and waits until it has taken the
//    screen: it runs and the root window names its _NET_SUPPORTING_WM_CHECK
//    window, which exists; Failure() is empty then, else it says why (what it
//    printed, or what it did not do in time): a test skips with that reason;
//  - Manages(window) says whether it lists the X window among its clients
//    (_NET_CLIENT_LIST);
//  - it ends with the object, and with the test process should that die.
#include <QProcess>
#include <QString>

namespace fixture {

class WindowManager {
public:
    explicit WindowManager(const QString& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    QString Failure() const { return failure_; }
    bool Manages(quint32 window) const;

private:
    QString Start();
    // What xprop says of the root window's PROPERTY, or empty.
    QString RootProperty(const QString& property) const;

    QString display_;
    QProcess manager_;
    QString failure_;
};

}  // namespace fixture
