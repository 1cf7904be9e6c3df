#include "platform/DisplayLoss.h"

#include "platform/PrivateFolder.h"

#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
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

// The X platform among the toolkit's.
constexpr char kXPlatform[] = "xcb";

// What the toolkit reads from the arguments, as it reads them: first its own
// options, each taking the next argument as its value whatever it is (of
// "-platform NAME" the last; "-geometry", "-title" and "-icon" only while the
// platform named so far begins with X's); then, in what is left, the X
// platform's ("-display NAME", the last; "-name" and "-visual" take a
// value, the last argument none). Any may begin with "--".
struct ToolkitOptions {
    QByteArray platform;  // the platforms it will try, as named
    QByteArray display;   // the X display named ("" where none is: $DISPLAY)
};

bool IsOption(const char* argument, const char* name) {
    if (argument[0] == '-' && argument[1] == '-') ++argument;
    return std::strcmp(argument, name) == 0;
}

bool IsOneOf(const char* argument, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (IsOption(argument, name)) return true;
    return false;
}

ToolkitOptions ReadToolkitOptions(int argc, char** argv, const QByteArray& platform) {
    ToolkitOptions read{platform, {}};
    std::vector<const char*> left;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (!argument) continue;
        if (argument[0] != '-') {
            left.push_back(argument);
        } else if (IsOption(argument, "-platform")) {
            if (++i < argc) read.platform = argv[i];
        } else if (IsOneOf(argument, {"-platformpluginpath", "-platformtheme", "-qwindowgeometry", "-qwindowtitle",
                                      "-qwindowicon"}) ||
                   (read.platform.startsWith(kXPlatform) && IsOneOf(argument, {"-geometry", "-title", "-icon"}))) {
            ++i;
        } else {
            left.push_back(argument);
        }
    }
    for (std::size_t i = 0; i + 1 < left.size(); ++i) {
        if (IsOption(left[i], "-display")) read.display = left[i + 1];
        if (IsOneOf(left[i], {"-display", "-name", "-visual"})) ++i;
    }
    return read;
}

// The platforms the toolkit will try where the arguments name none:
// $QT_QPA_PLATFORM when not empty, else its default, "xcb", after "wayland"
// in a Wayland session.
QByteArray PlatformsOfTheEnvironment() {
    QByteArray named = kXPlatform;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland")
        named = "wayland;xcb";
    if (const QByteArray chosen = qgetenv("QT_QPA_PLATFORM"); !chosen.isEmpty()) named = chosen;
    return named;
}

// Their names, in order: entries ";"-separated (empty ones skipped), each a
// name, in any case, before its ":" options.
QStringList PlatformsNamed(const QByteArray& named) {
    QStringList platforms;
    for (const QByteArray& entry : named.split(';'))
        if (!entry.isEmpty()) platforms << QString::fromLocal8Bit(entry.split(':').first()).toLower();
    return platforms;
}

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
    int screen = 0;
    const QByteArray said = StandardErrorOf(
        [&] { connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), &screen); });
    // Xlib, whose display the toolkit opens, takes none of a screen the
    // server lacks: that display cannot be reached.
    if (xcb_connection_has_error(connection) == 0 && screen >= xcb_setup_roots_length(xcb_get_setup(connection))) {
        xcb_disconnect(connection);
        return look;
    }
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
    // The toolkit's warnings, and its criticals, yet to come up to the one
    // at which the user's QT_FATAL_WARNINGS, QT_FATAL_CRITICALS have it end
    // the process (0: none does).
    int warningsToFatal = 0;
    int criticalsToFatal = 0;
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

// The number QT_FATAL_WARNINGS or QT_FATAL_CRITICALS holds as the toolkit
// reads it: "" none, any text that is no number 1.
int FatalCount(const char* variable) {
    const QByteArray value = qgetenv(variable);
    if (value.isEmpty()) return 0;
    bool number = false;
    const int count = value.toInt(&number, 0);
    return number ? count : 1;
}

// Whether the toolkit ends the process at this message of its own, as the
// user's settings have it. The toolkit counts from the process's start: the
// program says nothing through it before the watch (the caller holds the lock).
bool MadeFatal(StartState& s, QtMsgType type) {
    int* count = type == QtWarningMsg ? &s.warningsToFatal : type == QtCriticalMsg ? &s.criticalsToFatal : nullptr;
    return count && *count > 0 && (*count)-- == 1;
}

// Whether `m` is among the toolkit's words on its X platform: its platform
// words, but for those on another platform it tried (the plugin loader's
// naming it, that platform's own).
bool OfTheXAttempt(const StartState& s, const HeldMessage& m) {
    if (!m.category.startsWith("qt.qpa")) return false;
    for (const QString& platform : s.platforms) {
        if (platform == kXPlatform) continue;
        if (m.category.startsWith("qt.qpa." + platform.toLocal8Bit())) return false;
        if (m.category == "qt.qpa.plugin" && m.text.contains('"' + platform + '"')) return false;
    }
    return true;
}

// Whether `m` is part of why the start ends (said in the caller's line).
bool PartOfWhy(const StartState& s, const StartFailure& why, const HeldMessage& m) {
    if (why.kind != StartFailure::ToolkitFailed) return OfTheXAttempt(s, m);
    return m.type != QtDebugMsg && m.type != QtInfoMsg && m.category.startsWith("qt.qpa");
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
    StartFailure why{StartFailure::ToolkitFailed, s.display, {}};
    QStringList words;
    for (const HeldMessage& m : s.held)
        if (PartOfWhy(s, why, m)) words << m.text;
    words << fatalText;
    why.reason = words.join("; ").simplified();
    return why;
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
// said as it would have been (`ending` too, a message the user's settings
// made fatal, where it is not in the line), then the caller's line, and the
// process ends at once (the caller holds the lock).
[[noreturn]] void EndTheStart(StartState& s, const StartFailure& why, const HeldMessage* ending = nullptr) {
    for (const HeldMessage& m : s.held)
        if (!PartOfWhy(s, why, m)) SayAgain(s.previous, m);
    if (ending && why.kind != StartFailure::ToolkitFailed && !PartOfWhy(s, why, *ending)) SayAgain(s.previous, *ending);
    if (s.tell) s.tell(why);
    RemoveRunsRuntimeFolder();
    std::fflush(nullptr);
    ::_exit(1);
}

bool XOnly(const StartState& s) { return s.platforms == QStringList{kXPlatform}; }

// The toolkit's fatal message while it makes its platform: it could make
// none; a message the user's settings make fatal ends it as well. Its
// warning of a broken connection where X is its only platform: Xlib's end
// follows (its I/O error handler). Its other words wait until the object is
// made.
void OnMessageWhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    StartState& s = Starting();
    const std::lock_guard<std::mutex> hold(s.lock);
    const HeldMessage message{type, QByteArray(context.category ? context.category : "default"), text};
    if (type == QtFatalMsg) EndTheStart(s, WhyTheToolkitFailed(s, text));
    if (MadeFatal(s, type)) EndTheStart(s, WhyTheToolkitFailed(s, text), &message);
    if (XOnly(s) && LookFindsServerGone(s)) EndTheStart(s, {StartFailure::DisplayUnreachable, s.display, {}});
    s.held.push_back(message);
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
    const ToolkitOptions options = ReadToolkitOptions(argc, argv, PlatformsOfTheEnvironment());
    s.platforms = PlatformsNamed(options.platform);
    s.display = options.display.isEmpty() ? qEnvironmentVariable("DISPLAY") : QString::fromLocal8Bit(options.display);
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
    s.warningsToFatal = FatalCount("QT_FATAL_WARNINGS");
    s.criticalsToFatal = FatalCount("QT_FATAL_CRITICALS");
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
