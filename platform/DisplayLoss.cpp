#include "platform/DisplayLoss.h"

#include "platform/PrivateFolder.h"

#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>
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

// Whether the toolkit will try the X platform first: "-platform NAME" among
// the arguments, else $QT_QPA_PLATFORM, its first entry ("xcb", "xcb:..."
// or a list "xcb;wayland"); with none named, where no Wayland session is
// signalled (there the toolkit may take its Wayland platform).
bool XPlatformFirst(int argc, char** argv) {
    QByteArray named = qgetenv("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) named = argv[i + 1];
    if (named.isEmpty())
        return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qgetenv("XDG_SESSION_TYPE") != "wayland";
    return named.split(';').first().split(':').first().trimmed() == "xcb";
}

// The making of the application object, while an EndWhenDisplayUnreachable
// lives: what the toolkit says is kept here (from any thread) until then.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

struct ConnectingState {
    bool watching = false;
    QtMessageHandler previous = nullptr;
    QString display;
    std::function<void(const QString&)> unreachable;
    std::mutex heldLock;
    std::vector<HeldMessage> held;
};

ConnectingState& Connecting() {
    static ConnectingState state;
    return state;
}

// The toolkit's fatal message while it makes its platform: the X server it
// was to connect to is gone. Its other words wait until the object is made.
void OnMessageWhileConnecting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    ConnectingState& s = Connecting();
    if (type == QtFatalMsg) {
        if (s.unreachable) s.unreachable(s.display);
        RemoveRunsRuntimeFolder();
        std::fflush(nullptr);
        ::_exit(1);
    }
    const std::lock_guard<std::mutex> hold(s.heldLock);
    s.held.push_back({type, QByteArray(context.category ? context.category : "default"), text});
}

// Says a held message again, through whatever handler is in place now.
void SayAgain(const HeldMessage& m) {
    const QMessageLogger logger(nullptr, 0, nullptr, m.category.constData());
    switch (m.type) {
        case QtDebugMsg: logger.debug("%s", qUtf8Printable(m.text)); break;
        case QtInfoMsg: logger.info("%s", qUtf8Printable(m.text)); break;
        case QtCriticalMsg: logger.critical("%s", qUtf8Printable(m.text)); break;
        default: logger.warning("%s", qUtf8Printable(m.text)); break;
    }
}

}  // namespace

EndWhenDisplayUnreachable::EndWhenDisplayUnreachable(int argc, char** argv,
                                                     std::function<void(const QString&)> unreachable) {
    ConnectingState& s = Connecting();
    if (!XPlatformFirst(argc, argv) || s.watching) return;
    s.watching = true;
    s.display = XDisplayName(argc, argv);
    s.unreachable = std::move(unreachable);
    s.previous = qInstallMessageHandler(OnMessageWhileConnecting);
}

EndWhenDisplayUnreachable::~EndWhenDisplayUnreachable() {
    ConnectingState& s = Connecting();
    if (!s.watching) return;
    qInstallMessageHandler(s.previous);
    std::vector<HeldMessage> held;
    {
        const std::lock_guard<std::mutex> hold(s.heldLock);
        held.swap(s.held);
    }
    s.watching = false;
    s.unreachable = nullptr;
    for (const HeldMessage& m : held) SayAgain(m);
}

EndWhenDisplayLost::EndWhenDisplayLost(std::function<void()> end) {
    DisplayLossState& s = Module();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || s.connection) return;
    s.end = std::move(end);
    s.connection = x11->connection();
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

std::optional<QString> UnreachableXDisplay(int argc, char** argv) {
    if (!XPlatformFirst(argc, argv)) return std::nullopt;
    const QString name = XDisplayName(argc, argv);
    xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.toLocal8Bit().constData(), nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reached) return std::nullopt;
    return name;
}

}  // namespace platform
