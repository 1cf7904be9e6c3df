#pragma once
// A small window manager (evilwm) on a test's X server, seen to run before a
// test goes on: a window manager that ends at once (evilwm without a font it
// can load does) would leave the test running on bare X unnoticed.
//
// What callers may rely on:
//  - the constructor starts it on `display` and waits until it has taken the
//    screen: it runs and the root window names its _NET_SUPPORTING_WM_CHECK
//    window; Failure() is empty then, else it says why (what it printed, or
//    what it did not do in time); a start that fails is tried again, twice;
//  - Refused() says whether the system refused it: it is not installed, or
//    it ended by itself at every start (it cannot run here): a test skips then, with
//    Failure() as the reason; one that only did not take the screen in time
//    (a loaded machine) is a failure, not a refusal;
//  - Manages(window) says whether it lists the X window among its clients
//    (_NET_CLIENT_LIST); Running() whether it still runs;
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
    bool Refused() const { return refused_; }
    bool Manages(quint32 window) const;
    bool Running();
    qint64 ProcessId() const { return manager_.processId(); }
    // What it printed so far.
    QString Said();

private:
    QString Start();
    // One start of evilwm, waited for until it has taken the screen; empty
    // then, else why not (`endedByItself` set where it ended by itself).
    QString StartOnce(const QString& evilwm, bool* endedByItself);
    void End();
    // What xprop says of the root window's PROPERTY, or empty; then, given
    // `failure`, why xprop said nothing.
    QString RootProperty(const QString& property, QString* failure = nullptr) const;

    QString display_;
    QProcess manager_;
    QString failure_;
    bool refused_ = false;
};

}  // namespace fixture
