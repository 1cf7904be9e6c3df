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
//  - given Outlives(group), the server ends after every process of that
//    process group: at the object's end and should the test process die,
//    the group's processes still running are killed and gone before the
//    server is asked to end, so none of them ever finds it gone first;
//  - `options` go to the server as they are (such as "-auth FILE");
//  - it ends with the object, and with the test process should that die:
//    then only once that process has gone, so that a program the test
//    started itself, with a death signal tied to the test (ProgramRun),
//    never finds the server gone first.
//
// A DisplayClaim is a high display number (":N") of the test's own among
// this project's tests while it lives, whether or not a server runs there:
// servers picking their own number never reach it, and no other test takes
// it (held as an abstract socket's name, which one process alone can bind
// and which goes with it). A test that needs a display whose server has
// ended, or where none runs, takes one.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace fixture {

class XServer {
public:
    explicit XServer(const QString& screen, const QString& display = {}, const QStringList& options = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    QString Display() const { return display_; }
    QString Failure() const { return failure_; }
    qint64 ProcessId() const { return serverId_; }
    // Ends the server only after process group `processGroup` (see above).
    void Outlives(qint64 processGroup);

private:
    QString Start(const QString& screen, const QString& display, const QStringList& options);

    QProcess server_;  // the server's keeper, whose child the server is
    qint64 serverId_ = 0;
    QString display_;
    QString failure_;
};

class DisplayClaim {
public:
    DisplayClaim();
    ~DisplayClaim();
    DisplayClaim(const DisplayClaim&) = delete;
    DisplayClaim& operator=(const DisplayClaim&) = delete;
    // ":N", or empty (with Failure() saying why) when none could be had.
    QString Display() const { return display_; }
    QString Failure() const { return failure_; }

private:
    int socket_ = -1;
    QString display_;
    QString failure_;
};

}  // namespace fixture
