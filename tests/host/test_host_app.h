#pragma once
// One QApplication for the whole test binary (offscreen), made on first use.
#include <QApplication>

inline QApplication* HostApp() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        static int argc = 1;
        static char arg0[] = "host_tests";
        static char* argv[] = {arg0, nullptr};
        return new QApplication(argc, argv);  // lives until the process ends
    }();
    return app;
}
