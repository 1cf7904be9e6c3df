#pragma once
// A virtual X server (Xvfb) of the test's own, on a display it picks itself
// (-displayfd): never a fixed number that another program may hold.
//
// What callers may rely on:
//  - the constructor starts it with one screen `screen` ("1600x1000x24") and
//    waits until it answers; Display() is then its display (":N"), else
//    empty, and Failure() says why (a test fails with that reason);
//  - given a `display` (":N"), it takes that one, which servers picking
//    their own never reach when it is high: a test that needs a display
//    whose server has ended, and that no other test's server takes over
//    meanwhile, names one (that server keeps a lock file while it runs);
//  - it listens on no socket file and no network port (only Linux's abstract
//    socket), and keeps no lock file, so it leaves nothing in /tmp;
//  - ProcessId() is the server's process (a test may end it itself, as a
//    session that ends ends its X server);
//  - it ends with the object, and with the test process should that die.
#include <QProcess>
#include <QString>

namespace fixture {

class XServer {
public:
    explicit XServer(const QString& screen, const QString& display = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    QString Display() const { return display_; }
    QString Failure() const { return failure_; }
    qint64 ProcessId() const { return server_.processId(); }

private:
    QString Start(const QString& screen, const QString& display);

    QProcess server_;
    QString display_;
    QString failure_;
};

}  // namespace fixture
