// ./lumora.sh run where there is no display (ssh, a container).
//
// The script is copied with the screenshot tool into a tree of the test's own,
// whose build/ is a stand-in: the stamps say the reader is built and every
// package installed (dpkg-query answers so), and build/Ketrin is a script that
// notes its display, the screen's size, its arguments and a quit request
// (TERM), then waits. The run must start it on a virtual X server of
// 1600x1000, print how to take a screenshot (the printed command must work,
// and write the picture into the user's home, never into the checkout),
// and Ctrl+C, sent to the run's process group as a terminal sends it, must end
// the program in order, the server with it, and leave nothing behind: no
// process, no screen file, nothing in the run's temporary folder.
#include "tests/common/TestChild.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

// How long the test waits for a step of the run (the program's start, its
// end, the server's end), and for the printed screenshot command.
constexpr int kWaitMs = 30000;
constexpr int kScreenshotMs = 60000;

// Polls `done` until it holds; after `ms` the failure says what it waited for.
testing::AssertionResult WaitFor(const QString& what, const std::function<bool()>& done, int ms = kWaitMs) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return testing::AssertionFailure() << "gave up after " << ms / 1000 << " s waiting for "
                                               << what.toStdString();
        QThread::msleep(100);
    }
    return testing::AssertionSuccess();
}

QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A stand-in's note, its spacing folded, as GoogleTest prints it.
std::string Note(const QString& path) { return ReadText(path).simplified().toStdString(); }

// Writes `text` to `path`, making its folder; empty when done, else why not.
QString WriteFile(const QString& path, const QByteArray& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) return "cannot write " + path;
    file.close();
    if (executable && !file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther))
        return "cannot make " + path + " executable";
    return {};
}

QString CopyFile(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    if (!QFile::copy(from, to) || !QFile::setPermissions(to, QFile::permissions(from)))
        return "cannot copy " + from + " to " + to;
    return {};
}

// The stand-in program: its notes go to $MARKS, "started" last, when the
// others are whole and its pause has begun; it waits for the quit request
// (TERM ends the wait at once), and ends its pause with it.
const QByteArray kStandInProgram = R"(#!/bin/sh
trap 'echo quit >"$MARKS/quit"; kill $pause 2>/dev/null; exit 0' TERM
echo "$DISPLAY" >"$MARKS/display"
xdotool getdisplaygeometry >"$MARKS/geometry" 2>&1
echo "$@" >"$MARKS/arguments"
sleep 600 &
pause=$!
: >"$MARKS/started"
wait $pause
)";

// The folders of the test's own tree, all under one temporary folder.
struct StandIn {
    QString tree;   // the checkout: lumora.sh, the screenshot tool, build/
    QString marks;  // what the stand-in program notes
    QString bin;    // commands found before the system's
    QString temp;   // the run's temporary folder
};

// Makes the stand-in tree from the sources in `source`; empty when done,
// else why not.
QString MakeStandIn(const QString& source, const StandIn& in) {
    QString error = CopyFile(source + "/lumora.sh", in.tree + "/lumora.sh");
    if (error.isEmpty())
        error = CopyFile(source + "/tools/screenshot/xwd2png.py", in.tree + "/tools/screenshot/xwd2png.py");
    const QString build = in.tree + "/build/";
    if (error.isEmpty()) error = WriteFile(build + "Ketrin", kStandInProgram, true);
    if (error.isEmpty()) error = WriteFile(build + "data/vorla.idx", {});
    if (error.isEmpty()) error = WriteFile(build + "build.ninja", {});
    // Every package installed; building or installing is a fault here.
    if (error.isEmpty())
        error = WriteFile(in.bin + "/dpkg-query",
                          "#!/bin/sh\nshift 2\nfor p in \"$@\"; do echo \"$p install ok installed\"; done\n", true);
    for (const char* command : {"cmake", "sudo", "apt-get"})
        if (error.isEmpty())
            error = WriteFile(in.bin + "/" + command, "#!/bin/sh\necho \"unexpected: $0 $*\" >&2\nexit 1\n", true);
    if (error.isEmpty() && !QDir().mkpath(in.marks)) error = "cannot make " + in.marks;
    if (error.isEmpty() && !QDir().mkpath(in.temp)) error = "cannot make " + in.temp;
    // Stamped last: no file of the tree is newer, so the reader is as built.
    if (error.isEmpty()) error = WriteFile(build + ".reader-built", {});
    return error;
}

// The processes whose environment holds `entry` ("NAME=value"): every
// process the run started, the X server too, inherits it.
QList<pid_t> ProcessesWith(const QByteArray& entry) {
    QList<pid_t> found;
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool number = false;
        const pid_t pid = name.toInt(&number);
        if (!number) continue;
        QFile environment("/proc/" + name + "/environ");
        if (!environment.open(QIODevice::ReadOnly)) continue;
        if (environment.readAll().split('\0').contains(entry)) found.append(pid);
    }
    return found;
}

// Ends whatever of the run is left when the test stops early: the run's
// process group, and the processes of the session it made for the server.
class RunGuard {
public:
    RunGuard(QProcess& run, QByteArray mark) : run_(run), mark_(std::move(mark)) {}
    ~RunGuard() {
        if (run_.state() != QProcess::NotRunning) {
            killpg(pid_t(run_.processId()), SIGKILL);
            run_.waitForFinished(5000);
        }
        for (const pid_t pid : ProcessesWith(mark_)) kill(pid, SIGKILL);
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

private:
    QProcess& run_;
    QByteArray mark_;
};

TEST(Launcher, RunWithoutADisplayUsesAVirtualServerAndCtrlCQuitsInOrder) {
    for (const char* tool : {"xvfb-run", "xdotool", "setsid", "python3"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";

    const QTemporaryDir top;
    ASSERT_TRUE(top.isValid()) << top.errorString().toStdString();
    const StandIn in{top.filePath("tree"), top.filePath("marks"), top.filePath("bin"), top.filePath("tmp")};
    const QString madeError = MakeStandIn(qEnvironmentVariable("LUMORA_SOURCE_DIR"), in);
    ASSERT_TRUE(madeError.isEmpty()) << madeError.toStdString();
    const auto mark = [&](const char* name) { return in.marks + "/" + name; };

    // A session without a display; what the run makes in its temporary
    // folder goes with the test's folder.
    QProcessEnvironment env = TestChildEnvironment(in.temp);
    for (const char* key : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"}) env.remove(key);
    env.insert("PATH", in.bin + ":" + env.value("PATH", "/usr/bin:/bin"));
    env.insert("MARKS", in.marks);
    env.insert("XDG_RUNTIME_DIR", top.path());
    // The user's home, where the screenshot goes: never into the checkout,
    // where git would show it and the next run would see the tree changed.
    const QString home = top.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    env.insert("HOME", home);
    const QString said = top.filePath("said");

    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(top.path());
    run.setStandardInputFile(QProcess::nullDevice());
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.setStandardOutputFile(said);
    // A session of its own, as a terminal's foreground job: Ctrl+C goes to
    // its group, and is heard there even when this test was started with
    // SIGINT ignored (a background job of a shell), which a shell started so
    // could not trap.
    run.setChildProcessModifier([] {
        setsid();
        signal(SIGINT, SIG_DFL);
        sigset_t interrupt;
        sigemptyset(&interrupt);
        sigaddset(&interrupt, SIGINT);
        sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
    });
    const QByteArray runMark = "MARKS=" + QFile::encodeName(in.marks);
    const RunGuard guard(run, runMark);
    run.start("bash", {in.tree + "/lumora.sh", "run", "nologo"});
    ASSERT_TRUE(run.waitForStarted(kWaitMs)) << "gave up waiting for bash to start: " << run.errorString().toStdString();

    ASSERT_TRUE(WaitFor("the program on the virtual server, or the run's end",
                        [&] { return QFile::exists(mark("started")) || run.waitForFinished(100); }));
    ASSERT_TRUE(QFile::exists(mark("started")))
        << "the run ended (status " << run.exitCode() << ") without starting the program:\n"
        << ReadText(said).toStdString();
    // Else the check below that none is left would hold whatever happened.
    ASSERT_FALSE(ProcessesWith(runMark).isEmpty()) << "the run's processes found by their environment";
    EXPECT_EQ(Note(mark("geometry")), "1600 1000") << "the virtual screen's size";
    const QString display = ReadText(mark("display")).trimmed();
    ASSERT_TRUE(display.startsWith(':')) << "a display: " << display.toStdString();
    EXPECT_EQ(Note(mark("arguments")), "nologo") << "the run's arguments reach the program";

    const QString message = ReadText(said);
    EXPECT_TRUE(message.contains("No display found")) << message.toStdString();
    QStringList commands;
    for (const QString& line : message.split('\n'))
        if (line.contains("xwd2png.py")) commands.append(line.trimmed());
    ASSERT_EQ(commands.size(), 1) << "one screenshot command in:\n" << message.toStdString();
    // The printed command, run as the user would, in the tree.
    QProcess shot;
    shot.setWorkingDirectory(in.tree);
    shot.setProcessChannelMode(QProcess::MergedChannels);
    shot.start("sh", {"-c", commands.first()});
    ASSERT_TRUE(shot.waitForFinished(kScreenshotMs)) << "gave up waiting for the screenshot command";
    EXPECT_EQ(shot.exitCode(), 0) << commands.first().toStdString() << ":\n" << shot.readAll().toStdString();
    EXPECT_GT(QFileInfo(home + "/lumora.png").size(), 0) << "a screenshot in the home from "
                                                         << commands.first().toStdString();
    EXPECT_TRUE(message.contains(home + "/lumora.png")) << "the run says where the screenshot goes:\n"
                                                        << message.toStdString();
    EXPECT_FALSE(QFile::exists(in.tree + "/lumora.png")) << "a screenshot in the checkout";

    // Ctrl+C: the terminal sends SIGINT to the whole foreground group.
    ASSERT_EQ(killpg(pid_t(run.processId()), SIGINT), 0);
    ASSERT_TRUE(run.waitForFinished(kWaitMs)) << "gave up waiting for the run to end after Ctrl+C:\n"
                                             << ReadText(said).toStdString();
    EXPECT_TRUE(QFile::exists(mark("quit"))) << "the program was asked to quit (TERM)";
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << ReadText(said).toStdString();

    // Nothing left behind: no process of the run, the server's socket and
    // lock gone, the screen's file removed, the run's temporary folder empty.
    EXPECT_TRUE(WaitFor("the program, the virtual server and every process of the run to end",
                        [&] { return ProcessesWith(runMark).isEmpty(); }));
    const QString number = display.mid(1).section('.', 0, 0);
    const QString socket = "/tmp/.X11-unix/X" + number, lock = "/tmp/.X" + number + "-lock";
    EXPECT_TRUE(WaitFor("the virtual server's socket " + socket + " and lock " + lock + " to go",
                        [&] { return !QFile::exists(socket) && !QFile::exists(lock); }));
    EXPECT_FALSE(QFile::exists(in.tree + "/build/screen")) << "the screen's file removed";
    EXPECT_TRUE(QDir(in.temp).isEmpty()) << "the run left files in its temporary folder";
    EXPECT_FALSE(ReadText(said).contains("unexpected")) << ReadText(said).toStdString();
}

}  // namespace
