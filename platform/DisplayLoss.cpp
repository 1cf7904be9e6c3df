#include "platform/DisplayLoss.h"

#include "platform/PrivateFolder.h"

#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <vector>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <xcb/xcb.h>
// Last: its macros (None, Bool, KeyPress ...) would clash with names above.
#include <X11/Xlib.h>

namespace platform {
namespace {

// `end` and `connection` are used on the application's thread alone; the
// handler runs on any thread.
struct DisplayLossState {
    QtMessageHandler previous = nullptr;
    std::function<void()> end;
    xcb_connection_t* connection = nullptr;
    XIOErrorHandler previousXlibHandler = nullptr;
    QString displayName;
    std::atomic<bool> lost = false;
};

DisplayLossState& Module() {
    static DisplayLossState state;
    return state;
}

bool OnApplicationThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool ConnectionBroken() {
    const DisplayLossState& s = Module();
    return OnApplicationThread() && s.connection && xcb_connection_has_error(s.connection);
}

// The caller's end, then the process's, at once: what the run made that
// would go with its objects goes now.
[[noreturn]] void EndAfterTheLoss() {
    DisplayLossState& s = Module();
    s.lost = true;
    if (s.end) s.end();
    RemoveRunsRuntimeFolder();
    std::fflush(nullptr);
    ::_exit(1);
}

// The toolkit tells of a broken connection ("The X11 connection broke", or
// a warning of a request it could not make) before it calls exit(1);
// whatever it says then, the connection's own state is what decides. What
// it says from then on is about the lost display: the program's own line
// says that.
void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DisplayLossState& s = Module();
    if (s.lost) return;
    if (ConnectionBroken()) EndAfterTheLoss();
    if (s.previous) s.previous(type, context, text);
}

// The toolkit's exit(1) on the broken connection, whether or not its message
// got through (a user's logging rules may have turned it off): the exiting
// thread's thread-local objects go before every exit handler and static
// object, so this one finds the program's state whole.
struct EndAtTheToolkitsExit {
    ~EndAtTheToolkitsExit() {
        if (!Module().lost && ConnectionBroken()) EndAfterTheLoss();
    }
};

// The toolkit's Xlib display, the same connection, where a call of the
// toolkit's finds it broken: the toolkit's handler warns (unless the rules
// keep that back), then Xlib's own writes its lines and calls exit(1).
int OnXlibConnectionBroken(Display* display) {
    if (!Module().lost && ConnectionBroken()) EndAfterTheLoss();
    const XIOErrorHandler previous = Module().previousXlibHandler;
    return previous ? previous(display) : 0;
}

// The display the X platform would open: "-display NAME" among the
// arguments, else $DISPLAY ("" when neither names one).
QString XDisplayName(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-display") == 0 || std::strcmp(argv[i], "--display") == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    return qEnvironmentVariable("DISPLAY");
}

// The platforms the toolkit will try, in order, read as it reads them: the
// last "-platform NAME" among the arguments, else $QT_QPA_PLATFORM when not
// empty, else its default, "xcb", after "wayland" in a Wayland session.
// Entries ";"-separated (empty ones skipped), each a name, in any case,
// before its ":" options.
QStringList ToolkitPlatforms(int argc, char** argv) {
    QByteArray named = "xcb";
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        named = "wayland;xcb";
    if (const QByteArray chosen = qgetenv("QT_QPA_PLATFORM"); !chosen.isEmpty()) named = chosen;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) named = argv[++i];
    QStringList platforms;
    for (const QByteArray& entry : named.split(';'))
        if (!entry.isEmpty()) platforms << QString::fromLocal8Bit(entry.split(':').first()).toLower();
    return platforms;
}

constexpr char kXPlatform[] = "xcb";

// A connection to an X display as the toolkit makes it, or why there is none.
struct XLook {
    xcb_connection_t* connection = nullptr;  // the server answered: open
    QString refusal;                         // the server refused it: its reason
};

// What was written to standard error while `write` ran, taken from there:
// libxcb writes a server's refusal straight to the descriptor.
QByteArray StandardErrorOf(const std::function<void()>& write) {
    const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int capture = ::memfd_create("lumora-stderr", MFD_CLOEXEC);
    if (saved < 0 || capture < 0 || ::dup2(capture, STDERR_FILENO) < 0) {
        if (saved >= 0) ::close(saved);
        if (capture >= 0) ::close(capture);
        write();
        return {};
    }
    write();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QByteArray said;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(capture, buffer, sizeof buffer, at);
        if (n <= 0) break;
        said.append(buffer, n);
        at += n;
    }
    ::close(capture);
    return said;
}

XLook LookAt(const QString& display) {
    XLook look;
    const QByteArray name = display.toLocal8Bit();
    xcb_connection_t* connection = nullptr;
    const QByteArray said = StandardErrorOf(
        [&] { connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr); });
    if (xcb_connection_has_error(connection) == 0) {
        look.connection = connection;
        // Not the server's refusal: another thread's words, said as they were.
        if (!said.isEmpty()) (void)!::write(STDERR_FILENO, said.constData(), size_t(said.size()));
        return look;
    }
    xcb_disconnect(connection);
    // The server's words end in a line break and padding.
    QByteArray reason = said;
    reason.replace('\0', ' ');
    look.refusal = QString::fromLocal8Bit(reason).simplified();
    return look;
}

// The making of the application object, while an EndWhenToolkitCannotStart
// lives: what the toolkit says is kept here (from any thread) until then.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct StartState {
    bool watching = false;
    QtMessageHandler previous = nullptr;
    XIOErrorHandler previousXlibHandler = nullptr;
    QStringList platforms;
    QString display;
    // The look's connection, open until the toolkit has its own; guarded by
    // `lock`, as the messages are.
    xcb_connection_t* look = nullptr;
    std::function<void(const StartFailure&)> tell;
    std::mutex lock;
    std::vector<HeldMessage> held;
};

StartState& Starting() {
    static StartState state;
    return state;
}

// Whether the look's connection finds its server gone (the caller holds the lock).
bool LookFindsServerGone(StartState& s) {
    if (!s.look) return false;
    if (xcb_connection_has_error(s.look) == 0) std::free(xcb_poll_for_event(s.look));
    return xcb_connection_has_error(s.look) != 0;
}

// Why the toolkit's platform was not made, once it says it cannot be: where
// it tried X, a display it cannot reach or whose server refuses it comes
// first (the look at it now races no connection of the toolkit's); else the
// toolkit's own words (the caller holds the lock).
StartFailure WhyTheToolkitFailed(StartState& s, const QString& fatalText) {
    if (s.platforms.contains(kXPlatform)) {
        if (s.look) {
            if (LookFindsServerGone(s)) return {StartFailure::DisplayUnreachable, s.display, {}};
        } else {
            const XLook now = LookAt(s.display);
            if (now.connection) xcb_disconnect(now.connection);
            else if (!now.refusal.isEmpty()) return {StartFailure::ServerRefused, s.display, now.refusal};
            else return {StartFailure::DisplayUnreachable, s.display, {}};
        }
    }
    QStringList words;
    for (const HeldMessage& m : s.held)
        if (m.type != QtDebugMsg && m.type != QtInfoMsg && m.category.startsWith("qt.qpa")) words << m.text;
    words << fatalText;
    return {StartFailure::ToolkitFailed, s.display, words.join("; ").simplified()};
}

// Says a held message again through `handler` (the toolkit's default where none).
void SayAgain(QtMessageHandler handler, const HeldMessage& m) {
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
    if (handler) {
        handler(m.type, context, m.text);
        return;
    }
    const QByteArray line = qFormatLogMessage(m.type, context, m.text).toLocal8Bit() + '\n';
    (void)!::write(STDERR_FILENO, line.constData(), size_t(line.size()));
}

// The start ends here: what the toolkit said that is not part of why is
// said as it would have been, then the caller's line, and the process ends
// at once (the caller holds the lock).
[[noreturn]] void EndTheStart(StartState& s, const StartFailure& why) {
    if (why.kind == StartFailure::ToolkitFailed)
        for (const HeldMessage& m : s.held)
            if (m.type == QtDebugMsg || m.type == QtInfoMsg || !m.category.startsWith("qt.qpa")) SayAgain(s.previous, m);
    if (s.tell) s.tell(why);
    RemoveRunsRuntimeFolder();
    std::fflush(nullptr);
    ::_exit(1);
}

bool XOnly(const StartState& s) { return s.platforms == QStringList{kXPlatform}; }

// The toolkit's fatal message while it makes its platform: it could make
// none. Its warning of a broken connection where X is its only platform:
// Xlib's end follows (its I/O error handler). Its other words wait until
// the object is made.
void OnMessageWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    StartState& s = Starting();
    const std::lock_guard<std::mutex> hold(s.lock);
    if (type == QtFatalMsg) EndTheStart(s, WhyTheToolkitFailed(s, text));
    if (XOnly(s) && LookFindsServerGone(s)) EndTheStart(s, {StartFailure::DisplayUnreachable, s.display, {}});
    s.held.push_back({type, QByteArray(context.category ? context.category : "default"), text});
}

// Xlib's end on the toolkit's display, met before the toolkit has put its
// own handler in place (its display's first requests, as it opens it).
int OnXlibBrokenWhileStarting(Display*) {
    StartState& s = Starting();
    const std::lock_guard<std::mutex> hold(s.lock);
    EndTheStart(s, {StartFailure::DisplayUnreachable, s.display, {}});
}

// The toolkit's own setup of its connection (its screens, their colour
// spaces) reads replies it never checks: a server gone meanwhile makes it
// fault there. Where the look finds the server gone, that is a display that
// cannot be reached; any other fault goes on to the handler there was.
constexpr int kFaults[] = {SIGSEGV, SIGBUS};
struct sigaction previousFaultActions[std::size(kFaults)];

void OnFaultWhileStarting(int signal) {
    StartState& s = Starting();
    if (s.watching && s.lock.try_lock()) {
        if (LookFindsServerGone(s)) EndTheStart(s, {StartFailure::DisplayUnreachable, s.display, {}});
        s.lock.unlock();
    }
    // Back to the handler there was: the faulting instruction runs again.
    for (std::size_t i = 0; i < std::size(kFaults); ++i)
        if (kFaults[i] == signal) ::sigaction(signal, &previousFaultActions[i], nullptr);
}

void TakeFaults(bool take) {
    for (std::size_t i = 0; i < std::size(kFaults); ++i) {
        if (!take) {
            ::sigaction(kFaults[i], &previousFaultActions[i], nullptr);
            continue;
        }
        struct sigaction action {};
        action.sa_handler = OnFaultWhileStarting;
        sigemptyset(&action.sa_mask);
        ::sigaction(kFaults[i], &action, &previousFaultActions[i]);
    }
}

// Xlib's exit(1) on the toolkit's display, its handler in place and its
// warning kept back by the user's logging rules: the thread's objects go
// before the exit handlers, this one with the run's own runtime folder.
struct RemoveTheRuntimeFolderAtAnExitWhileStarting {
    ~RemoveTheRuntimeFolderAtAnExitWhileStarting() {
        if (Starting().watching) RemoveRunsRuntimeFolder();
    }
};

}  // namespace

EndWhenToolkitCannotStart::EndWhenToolkitCannotStart(int argc, char** argv, std::function<void(const StartFailure&)> tell) {
    StartState& s = Starting();
    if (s.watching) return;
    s.platforms = ToolkitPlatforms(argc, argv);
    s.display = XDisplayName(argc, argv);
    if (!s.platforms.isEmpty() && s.platforms.first() == kXPlatform) {
        const XLook look = LookAt(s.display);
        s.look = look.connection;
        if (!s.look && XOnly(s)) {
            failedAlready_ = look.refusal.isEmpty()
                                 ? StartFailure{StartFailure::DisplayUnreachable, s.display, {}}
                                 : StartFailure{StartFailure::ServerRefused, s.display, look.refusal};
            return;
        }
    }
    s.watching = true;
    s.tell = std::move(tell);
    s.previous = qInstallMessageHandler(OnMessageWhileStarting);
    s.previousXlibHandler = XSetIOErrorHandler(OnXlibBrokenWhileStarting);
    if (s.look) TakeFaults(true);
    static thread_local RemoveTheRuntimeFolderAtAnExitWhileStarting atExit;
    (void)atExit;
}

EndWhenToolkitCannotStart::~EndWhenToolkitCannotStart() {
    StartState& s = Starting();
    if (!s.watching) return;
    qInstallMessageHandler(s.previous);
    // The toolkit's own handler, once it has opened its display, stays.
    const XIOErrorHandler current = XSetIOErrorHandler(s.previousXlibHandler);
    if (current != OnXlibBrokenWhileStarting) XSetIOErrorHandler(current);
    if (s.look) TakeFaults(false);
    std::vector<HeldMessage> held;
    {
        const std::lock_guard<std::mutex> hold(s.lock);
        held.swap(s.held);
        // The toolkit has its own connection now: the server sees a client stay.
        if (s.look) xcb_disconnect(s.look);
        s.look = nullptr;
        s.watching = false;
        s.tell = nullptr;
    }
    for (const HeldMessage& m : held) SayAgain(s.previous, m);
}

EndWhenDisplayLost::EndWhenDisplayLost(std::function<void()> end) {
    DisplayLossState& s = Module();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || s.connection) return;
    s.end = std::move(end);
    s.connection = x11->connection();
    if (Display* display = x11->display()) s.displayName = QString::fromLocal8Bit(DisplayString(display));
    s.previous = qInstallMessageHandler(OnToolkitMessage);
    s.previousXlibHandler = XSetIOErrorHandler(OnXlibConnectionBroken);
    static thread_local EndAtTheToolkitsExit atExit;
    (void)atExit;
}

// The connection goes with the application: no message may look at it then.
EndWhenDisplayLost::~EndWhenDisplayLost() {
    DisplayLossState& s = Module();
    if (!s.connection) return;
    qInstallMessageHandler(s.previous);
    XSetIOErrorHandler(s.previousXlibHandler);
    s.connection = nullptr;
    s.end = nullptr;
}

bool DisplayLost() { return Module().lost; }

QString XDisplayOpened() { return Module().displayName; }

}  // namespace platform
