#include "platform/DisplayLoss.h"

#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <xcb/xcb.h>

namespace platform {
namespace {

// `end` and `connection` are used on the application's thread alone; the
// handler runs on any thread.
struct DisplayLossState {
    QtMessageHandler previous = nullptr;
    std::function<void()> end;
    xcb_connection_t* connection = nullptr;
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

// The toolkit tells of a broken connection ("The X11 connection broke", or
// a warning of a request it could not make) before it calls exit(1);
// whatever it says then, the connection's own state is what decides. What
// it says from then on is about the lost display: the program's own line
// says that.
void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    DisplayLossState& s = Module();
    if (s.lost) return;
    if (OnApplicationThread() && s.connection && xcb_connection_has_error(s.connection)) {
        s.lost = true;
        if (s.end) s.end();
        std::fflush(nullptr);
        ::_exit(1);
    }
    if (s.previous) s.previous(type, context, text);
}

}  // namespace

EndWhenDisplayLost::EndWhenDisplayLost(std::function<void()> end) {
    DisplayLossState& s = Module();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || s.connection) return;
    s.end = std::move(end);
    s.connection = x11->connection();
    s.previous = qInstallMessageHandler(OnToolkitMessage);
}

// The connection goes with the application: no message may look at it then.
EndWhenDisplayLost::~EndWhenDisplayLost() {
    DisplayLossState& s = Module();
    if (!s.connection) return;
    qInstallMessageHandler(s.previous);
    s.connection = nullptr;
    s.end = nullptr;
}

bool DisplayLost() { return Module().lost; }

}  // namespace platform
