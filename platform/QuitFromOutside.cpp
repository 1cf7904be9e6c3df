#include "platform/QuitFromOutside.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// What the signal handler touches: plain values, set before it is installed.
struct HandlerShared {
    int readEnd = -1;
    int writeEnd = -1;
    volatile std::sig_atomic_t signalled = 0;
};

HandlerShared handlerShared;

void OnQuitSignal(int) {
    const int saved = errno;
    handlerShared.signalled = 1;
    const char byte = 1;
    // A full pipe already holds a byte that wakes the event loop.
    [[maybe_unused]] const ssize_t n = ::write(handlerShared.writeEnd, &byte, 1);
    errno = saved;
}

// Holds the application's quit while a modal box is up (an application-wide
// filter, installed only then).
class QuitEventHold : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Notes the application's quit before it closes its windows; holds nothing.
class QuitEventWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct QuitFromOutsideState {
    std::function<void()> quit;
    QPointer<QSocketNotifier> notifier;
    QPointer<QuitEventHold> hold;
    QPointer<QuitEventWatch> watch;
    bool applicationQuitAsked = false;
    int nesting = 0;                 // nested loops of the program's own now running
    std::vector<ModalLoop*> modals;  // the boxes up, innermost last
    bool applicationQuitHeld = false;
    bool waiting = false;            // the quit waits for the nested loops to return
    bool posted = false;             // and is posted to the loop below them
};

QuitFromOutsideState& Module() {
    static QuitFromOutsideState state;
    return state;
}

bool Asked() { return handlerShared.signalled || Module().applicationQuitHeld; }

// Closes the boxes that are up, then quits where no nested loop of the
// program's own runs; inside one, once the outermost has returned.
void QuitAtTheTop() {
    QuitFromOutsideState& s = Module();
    s.posted = false;
    if (!Asked()) return;
    const std::vector<ModalLoop*> up = s.modals;
    for (auto box = up.rbegin(); box != up.rend(); ++box) (*box)->CloseFromOutside();
    if (s.nesting > 0) {
        s.waiting = true;
        return;
    }
    s.waiting = false;
    if (s.quit) s.quit();
}

bool QuitEventHold::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || Module().modals.empty())
        return false;
    Module().applicationQuitHeld = true;
    QuitAtTheTop();
    return true;
}

bool QuitEventWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) Module().applicationQuitAsked = true;
    return false;
}

void DrainPipe() {
    char bytes[64];
    while (::read(handlerShared.readEnd, bytes, sizeof bytes) > 0) {
    }
}

// A write to a pipe or socket whose reader has gone (standard error piped to
// a `tee` that the same Ctrl+C ended) fails with EPIPE instead of killing the
// program. What it starts gets the default back: QProcess restores SIGPIPE's
// default in the child before the exec.
void IgnoreClosedPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace

void CatchQuitSignals() {
    if (handlerShared.writeEnd >= 0) return;
    IgnoreClosedPipes();
    // Neither end goes to a program this one starts; a handler never waits on a full pipe.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    handlerShared.readEnd = ends[0];
    handlerShared.writeEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    // A hang-up or interrupt the program was started to ignore (nohup, a
    // shell's background job) stays ignored.
    for (const int signal : {SIGHUP, SIGINT}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

bool QuitAskedFromOutside() { return Asked(); }

bool ApplicationQuitAsked() { return Module().applicationQuitAsked || Asked(); }

void TakeQuitsFromOutside(std::function<void()> quit) {
    QuitFromOutsideState& s = Module();
    s.quit = std::move(quit);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (!s.hold) s.hold = new QuitEventHold;  // deleted with the application
    if (s.hold->parent() != app) s.hold->setParent(app);
    if (!s.watch) {
        s.applicationQuitAsked = false;  // a new application
        s.watch = new QuitEventWatch;    // deleted with the application
        s.watch->setParent(app);
        app->installEventFilter(s.watch);
    }
    if (s.notifier || handlerShared.readEnd < 0) return;
    // A signal that came before has left its byte: the notifier fires as soon as a loop runs.
    s.notifier = new QSocketNotifier(handlerShared.readEnd, QSocketNotifier::Read, app);
    QObject::connect(s.notifier, &QSocketNotifier::activated, s.notifier, [] {
        DrainPipe();
        QuitAtTheTop();
    });
}

void AnswerQuitFromOutside() { QuitAtTheTop(); }

NestedLoop::NestedLoop() { ++Module().nesting; }

NestedLoop::~NestedLoop() {
    QuitFromOutsideState& s = Module();
    if (--s.nesting > 0 || !s.waiting || s.posted || !QCoreApplication::instance()) return;
    s.posted = true;
    QTimer::singleShot(0, QCoreApplication::instance(), QuitAtTheTop);
}

ModalLoop::ModalLoop(std::function<void()> close) : close_(std::move(close)) {
    QuitFromOutsideState& s = Module();
    s.modals.push_back(this);
    if (s.modals.size() == 1 && s.hold && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(s.hold);
}

ModalLoop::~ModalLoop() {
    QuitFromOutsideState& s = Module();
    s.modals.erase(std::remove(s.modals.begin(), s.modals.end(), this), s.modals.end());
    if (s.modals.empty() && s.hold && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(s.hold);
}

void ModalLoop::CloseFromOutside() {
    if (closed_) return;
    closed_ = true;
    if (close_) close_();
}

}  // namespace platform
