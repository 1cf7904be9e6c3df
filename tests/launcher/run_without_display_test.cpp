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
// process, no screen file, nothing in the run's temporary folder. A stop in
// the first instants of the run, before or just after the program's process
// id is known, ends the whole start alike, even where the server never comes
// up; so does Ctrl+C read from the run's output a few milliseconds after its
// word that there is no display, whatever step it meets, and it is never
// lost. An earlier run's leftover process id is never sent the stop. A tee
// of the run's output that the same Ctrl+C ends changes none of that, and
// the run returns only once its X server is gone. A stamp of the packages'
// check that the run can neither read nor write is as good as none.
#include "tests/common/TestChild.h"
#include "tests/startup/Unprivileged.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace {

// How long the test waits for a step of the run (the program's start, its
// end, the server's end), and for the printed screenshot command.
constexpr int kWaitMs = 30000;
constexpr int kScreenshotMs = 60000;
// The runs stopped just after their word that there is no display: this many,
// or as many as start in this time.
constexpr int kStopsAfterTheWord = 40;
constexpr int kStopsAfterTheWordMs = 240000;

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
// (TERM ends the wait at once), and ends its pause with it: $!, which names
// the pause from the instant it is started, to a request at any moment, is
// killed outright (a TERM there could come before the pause stops taking
// the shell's own trap, and be lost).
const QByteArray kStandInProgram = R"(#!/bin/sh
trap 'echo quit >"$MARKS/quit"; kill -KILL $! 2>/dev/null; exit 0' TERM
echo "$DISPLAY" >"$MARKS/display"
xdotool getdisplaygeometry >"$MARKS/geometry" 2>&1
echo "$@" >"$MARKS/arguments"
sleep 600 &
: >"$MARKS/started"
wait $!
)";

// A system command in front of which the run can be held: `real`, the
// command, runs once $MARKS/hold-<mark> is gone; $MARKS/<mark> says the run
// came to it. Such as the cookie maker, which xvfb-run calls before it starts
// the server.
QByteArray Gate(const QString& mark, const QString& real) {
    return QString(R"(#!/bin/sh
: >"$MARKS/%1"
while [ -e "$MARKS/hold-%1" ]; do sleep 0.05; done
exec %2 "$@"
)")
        .arg(mark, real)
        .toUtf8();
}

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
    const QString mcookie = QStandardPaths::findExecutable("mcookie");
    if (mcookie.isEmpty()) return "mcookie is not installed";
    QString error = CopyFile(source + "/lumora.sh", in.tree + "/lumora.sh");
    if (error.isEmpty()) error = WriteFile(in.bin + "/mcookie", Gate("cookie", mcookie), true);
    if (error.isEmpty())
        error = CopyFile(source + "/tools/screenshot/xwd2png.py", in.tree + "/tools/screenshot/xwd2png.py");
    const QString build = in.tree + "/build/";
    if (error.isEmpty()) error = WriteFile(build + "Ketrin", kStandInProgram, true);
    if (error.isEmpty()) error = WriteFile(build + "data/vorla.idx", {});
    if (error.isEmpty()) error = WriteFile(build + "build.ninja", {});
    // Every package installed (the query is noted); building or installing
    // is a fault here.
    if (error.isEmpty())
        error = WriteFile(in.bin + "/dpkg-query",
                          "#!/bin/sh\n: >\"$MARKS/packages-asked\"\nshift 2\n"
                          "for p in \"$@\"; do echo \"$p install ok installed\"; done\n",
                          true);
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

// The command lines of `pids`, one a line.
QString CommandLines(const QList<pid_t>& pids) {
    QString lines;
    for (const pid_t pid : pids) {
        const QString id = QString::number(pid);
        lines += id + ": " + ReadText("/proc/" + id + "/cmdline").replace('\0', ' ') + "\n";
    }
    return lines;
}

// Those of `pids` that run the program or script `name` (its file name).
QList<pid_t> Running(const QList<pid_t>& pids, const QString& name) {
    QList<pid_t> found;
    for (const pid_t pid : pids) {
        const QStringList command = ReadText("/proc/" + QString::number(pid) + "/cmdline").split(QChar('\0'));
        if (std::any_of(command.begin(), command.begin() + std::min<qsizetype>(command.size(), 2),
                        [&](const QString& part) { return QFileInfo(part).fileName() == name; }))
            found.append(pid);
    }
    return found;
}

// The parent of process `pid`, or 0 where it has gone.
pid_t ParentOf(pid_t pid) {
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const QString stat = ReadText("/proc/" + QString::number(pid) + "/stat");
    const QStringList fields = stat.mid(stat.lastIndexOf(')') + 1).split(' ', Qt::SkipEmptyParts);
    return fields.size() >= 2 ? pid_t(fields[1].toInt()) : 0;
}

// The X servers among `pids`. A server forks to run its keymap compiler:
// until the child runs that, it shows the server's own command line, and is
// no server of its own.
QList<pid_t> Servers(const QList<pid_t>& pids) {
    const QList<pid_t> named = Running(pids, "Xvfb");
    QList<pid_t> servers;
    for (const pid_t pid : named)
        if (!named.contains(ParentOf(pid))) servers.append(pid);
    return servers;
}

// The X servers' lock files and sockets that no running server holds: a
// lock whose process is gone, a socket no one listens on.
QSet<QString> DeadXServerFiles() {
    QSet<QString> dead;
    const QString listened = ReadText("/proc/net/unix");
    for (const QFileInfo& socket : QDir("/tmp/.X11-unix").entryInfoList(QDir::System | QDir::Files))
        if (!listened.contains(" " + socket.filePath() + "\n")) dead.insert(socket.filePath());
    for (const QFileInfo& lock : QDir("/tmp").entryInfoList({".X*-lock"}, QDir::Hidden | QDir::Files)) {
        const pid_t server = pid_t(ReadText(lock.filePath()).trimmed().toInt());
        if (server <= 0 || (kill(server, 0) != 0 && errno == ESRCH)) dead.insert(lock.filePath());
    }
    return dead;
}

// The lock and socket files of the running X server `server`, in that
// order (empty where it has written no lock yet).
QStringList FilesOfServer(pid_t server) {
    for (const QFileInfo& lock : QDir("/tmp").entryInfoList({".X*-lock"}, QDir::Hidden | QDir::Files)) {
        if (pid_t(ReadText(lock.filePath()).trimmed().toInt()) != server) continue;
        const QString number = lock.fileName().mid(2).chopped(5);  // ".X99-lock"
        return {lock.filePath(), "/tmp/.X11-unix/X" + number};
    }
    return {};
}

// How a run is started.
struct RunWay {
    // Else in a shell without a login session's runtime folder (su, a
    // container).
    bool runtimeFolder = true;
    // Its output through a pipe (WaitToSay reads it as it comes), else
    // into a file.
    bool readAsItComes = false;
    // Its output (standard output and error) piped to `tee`, which
    // passes it on, in the run's process group: a Ctrl+C ends it too.
    bool throughTee = false;
    // The command that runs it as another user (setpriv and its
    // arguments); empty: as this test's user.
    QStringList asUser;
};

// ./lumora.sh run without a display, in the stand-in tree of a temporary
// folder of its own; whatever of the run is left when a test stops early is
// ended: the run's process group, and the processes of the session it made
// for the server (asked to end first, so that the server removes its files).
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "xdotool", "setsid", "python3"})
            if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(top_.isValid()) << top_.errorString().toStdString();
        in_ = {top_.filePath("tree"), top_.filePath("marks"), top_.filePath("bin"), top_.filePath("tmp")};
        const QString madeError = MakeStandIn(qEnvironmentVariable("LUMORA_SOURCE_DIR"), in_);
        ASSERT_TRUE(madeError.isEmpty()) << madeError.toStdString();
        runMark_ = "MARKS=" + QFile::encodeName(in_.marks);
        deadBefore_ = DeadXServerFiles();
    }

    void TearDown() override {
        if (runMark_.isEmpty()) return;  // skipped before the run was made
        if (run_.state() != QProcess::NotRunning) {
            killpg(pid_t(run_.processId()), SIGKILL);
            run_.waitForFinished(5000);
        }
        for (const pid_t pid : ProcessesWith(runMark_)) kill(pid, SIGTERM);
        (void)WaitFor("the run's processes to end", [&] { return ProcessesWith(runMark_).isEmpty(); }, 5000);
        for (const pid_t pid : ProcessesWith(runMark_)) kill(pid, SIGKILL);
    }

    QString Mark(const char* name) const { return in_.marks + "/" + name; }
    // What the run has said so far: its file, or what came through its pipe.
    QString Said() {
        if (!readAsItComes_) return ReadText(top_.filePath("said"));
        if (run_.state() == QProcess::Running) run_.waitForReadyRead(0);
        said_ += run_.readAll();
        return QString::fromLocal8Bit(said_);
    }

    // Waits until the run says `text`, reading its pipe as the words come;
    // false when it ended or the deadline passed first.
    bool WaitToSay(const QString& text) {
        const QDeadlineTimer deadline(kWaitMs);
        while (!Said().contains(text)) {
            if (deadline.hasExpired() || run_.state() != QProcess::Running) return false;
            run_.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 100)));
        }
        return true;
    }


    // Starts the run, its output (standard output and error) into Said().
    void Start(const RunWay& way = {}) {
        const bool runtimeFolder = way.runtimeFolder, readAsItComes = way.readAsItComes;
        // A session without a display; what the run makes in its temporary
        // folder goes with the test's folder.
        QProcessEnvironment env = TestChildEnvironment(in_.temp);
        for (const char* key : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"}) env.remove(key);
        env.insert("PATH", in_.bin + ":" + env.value("PATH", "/usr/bin:/bin"));
        env.insert("MARKS", in_.marks);
        if (runtimeFolder)
            env.insert("XDG_RUNTIME_DIR", top_.path());
        else
            env.remove("XDG_RUNTIME_DIR");
        // The user's home, where the screenshot goes: never into the checkout,
        // where git would show it and the next run would see the tree changed.
        QDir().mkpath(Home());
        env.insert("HOME", Home());
        run_.setProcessEnvironment(env);
        run_.setWorkingDirectory(top_.path());
        run_.setStandardInputFile(QProcess::nullDevice());
        run_.setProcessChannelMode(QProcess::MergedChannels);
        readAsItComes_ = readAsItComes;
        said_.clear();
        run_.setStandardOutputFile(readAsItComes ? QString() : top_.filePath("said"));
        // A session of its own, as a terminal's foreground job: Ctrl+C goes to
        // its group, and is heard there even when this test was started with
        // SIGINT ignored (a background job of a shell), which a shell started so
        // could not trap.
        run_.setChildProcessModifier([] {
            setsid();
            signal(SIGINT, SIG_DFL);
            sigset_t interrupt;
            sigemptyset(&interrupt);
            sigaddset(&interrupt, SIGINT);
            sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
        });
        // As `./lumora.sh run 2>&1 | tee` in a terminal: the script is the
        // process the test follows, its tee a process of its group.
        QStringList command = way.throughTee ? QStringList{"bash", "-c",
                                                           R"(exec bash "$0" run nologo > >(exec tee) 2>&1)",
                                                           in_.tree + "/lumora.sh"}
                                             : QStringList{"bash", in_.tree + "/lumora.sh", "run", "nologo"};
        command = way.asUser + command;
        run_.start(command.first(), command.mid(1));
    }

    QString Home() const { return top_.filePath("home"); }

    // Nothing of the run left: no process, the screen's folder (and the
    // program's id in it) removed, the run's temporary folder empty, no lock
    // file or socket of an X server that no longer runs.
    // Starts a run `way` and waits until its program runs on the virtual server.
    void StartTheProgram(const RunWay& way = {}) {
        Start(way);
        ASSERT_TRUE(run_.waitForStarted(kWaitMs)) << "gave up waiting for bash to start: "
                                                  << run_.errorString().toStdString();
        ASSERT_TRUE(WaitFor("the program on the virtual server, or the run's end",
                            [&] { return QFile::exists(Mark("started")) || run_.waitForFinished(100); }));
        ASSERT_TRUE(QFile::exists(Mark("started")))
            << "the run ended (status " << run_.exitCode() << ") without starting the program:\n"
            << Said().toStdString();
    }

    // Starts a run `way`, waits for its word that there is no display, lets
    // `pause` pass, then Ctrl+C to the run's process group. Checks that the
    // stop ended the run and with what status; true when the program had come
    // up and quit in order. `stopped` tells whether the run ended at all.
    bool CtrlCAfterTheNoDisplayWord(const RunWay& way, const std::function<void()>& pause, bool& stopped) {
        stopped = false;
        for (const QString& mark : QDir(in_.marks).entryList(QDir::Files)) QFile::remove(in_.marks + "/" + mark);
        Start(way);
        if (!run_.waitForStarted(kWaitMs)) {
            ADD_FAILURE() << "gave up waiting for bash to start: " << run_.errorString().toStdString();
            return false;
        }
        if (!WaitToSay("No display found")) {
            ADD_FAILURE() << "the run's word that there is no display:\n" << Said().toStdString();
            return false;
        }
        pause();
        EXPECT_EQ(killpg(pid_t(run_.processId()), SIGINT), 0);
        if (!run_.waitForFinished(kWaitMs)) {
            ADD_FAILURE() << "the stop was lost: the run went on:\n"
                          << Said().toStdString() << "its processes:\n"
                          << CommandLines(ProcessesWith(runMark_)).toStdString() << "the program's notes: "
                          << QDir(in_.marks).entryList(QDir::Files).join(' ').toStdString();
            return false;
        }
        stopped = true;
        // As the run returns, not after. Its server removes its lock and
        // socket before it ends; ExpectNothingLeft looks at those, with time
        // to go: other tests' servers, ending as this one returns, may leave
        // theirs in /tmp for a moment.
        const QList<pid_t> servers = Servers(ProcessesWith(runMark_));
        EXPECT_TRUE(servers.isEmpty()) << "the run returned while its X server ran:\n"
                                       << CommandLines(servers).toStdString();
        EXPECT_EQ(run_.exitStatus(), QProcess::NormalExit) << "the script was killed by the stop";
        const int status = run_.exitCode();
        if (QFile::exists(Mark("quit"))) {
            EXPECT_EQ(status, 0) << "the program quit in order:\n" << Said().toStdString();
            return true;
        }
        EXPECT_TRUE(status == 128 + SIGINT || status == 128 + SIGTERM)
            << "the start ended before the program ran, status " << status << ":\n" << Said().toStdString();
        return false;
    }

    void ExpectNothingLeft() {
        EXPECT_TRUE(WaitFor("the program, the virtual server and every process of the run to end",
                            [&] { return ProcessesWith(runMark_).isEmpty(); }))
            << CommandLines(ProcessesWith(runMark_)).toStdString();
        EXPECT_TRUE(WaitFor("the files of the run's X server to go",
                            [&] { return (DeadXServerFiles() - deadBefore_).isEmpty(); }))
            << QStringList((DeadXServerFiles() - deadBefore_).values()).join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(in_.tree + "/build/screen")) << "the screen's file removed";
        EXPECT_TRUE(QDir(in_.temp).isEmpty())
            << "the run left files in its temporary folder: "
            << QDir(in_.temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
        EXPECT_FALSE(Said().contains("unexpected")) << Said().toStdString();
    }

    const QTemporaryDir top_;
    StandIn in_;
    QByteArray runMark_;
    QSet<QString> deadBefore_;
    QProcess run_;
    bool readAsItComes_ = false;
    QByteArray said_;  // what came through the pipe
};

TEST_F(Launcher, RunWithoutADisplayUsesAVirtualServerAndCtrlCQuitsInOrder) {
    const QString home = Home();
    ASSERT_NO_FATAL_FAILURE(StartTheProgram());
    // Else the check below that none is left would hold whatever happened.
    ASSERT_FALSE(ProcessesWith(runMark_).isEmpty()) << "the run's processes found by their environment";
    EXPECT_EQ(Note(Mark("geometry")), "1600 1000") << "the virtual screen's size";
    const QString display = ReadText(Mark("display")).trimmed();
    ASSERT_TRUE(display.startsWith(':')) << "a display: " << display.toStdString();
    EXPECT_EQ(Note(Mark("arguments")), "nologo") << "the run's arguments reach the program";

    const QString message = Said();
    EXPECT_TRUE(message.contains("No display found")) << message.toStdString();
    QStringList commands;
    for (const QString& line : message.split('\n'))
        if (line.contains("xwd2png.py")) commands.append(line.trimmed());
    ASSERT_EQ(commands.size(), 1) << "one screenshot command in:\n" << message.toStdString();
    // The printed command, run as the user would, in the tree.
    QProcess shot;
    shot.setWorkingDirectory(in_.tree);
    shot.setProcessChannelMode(QProcess::MergedChannels);
    shot.start("sh", {"-c", commands.first()});
    ASSERT_TRUE(shot.waitForFinished(kScreenshotMs)) << "gave up waiting for the screenshot command";
    EXPECT_EQ(shot.exitCode(), 0) << commands.first().toStdString() << ":\n" << shot.readAll().toStdString();
    EXPECT_GT(QFileInfo(home + "/lumora.png").size(), 0) << "a screenshot in the home from "
                                                         << commands.first().toStdString();
    EXPECT_TRUE(message.contains(home + "/lumora.png")) << "the run says where the screenshot goes:\n"
                                                        << message.toStdString();
    EXPECT_FALSE(QFile::exists(in_.tree + "/lumora.png")) << "a screenshot in the checkout";

    // Ctrl+C: the terminal sends SIGINT to the whole foreground group.
    ASSERT_EQ(killpg(pid_t(run_.processId()), SIGINT), 0);
    ASSERT_TRUE(run_.waitForFinished(kWaitMs)) << "gave up waiting for the run to end after Ctrl+C:\n"
                                             << Said().toStdString();
    EXPECT_TRUE(QFile::exists(Mark("quit"))) << "the program was asked to quit (TERM)";
    EXPECT_EQ(run_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run_.exitCode(), 0) << Said().toStdString();

    // Nothing left behind: no process of the run, the server's socket and
    // lock gone, the screen's file removed, the run's temporary folder empty.
    const QString number = display.mid(1).section('.', 0, 0);
    const QString socket = "/tmp/.X11-unix/X" + number, lock = "/tmp/.X" + number + "-lock";
    EXPECT_TRUE(WaitFor("the virtual server's socket " + socket + " and lock " + lock + " to go",
                        [&] { return !QFile::exists(socket) && !QFile::exists(lock); }));
    ExpectNothingLeft();
}

// A stop of the run in its first instants, and where it meets the start.
struct EarlyStop {
    const char* name;
    bool idWritten;         // once the program's process id is written, else before
    bool serverComesUp;     // the start held before its server comes up is let go on
    int signal;
    bool toTheWholeGroup;   // as a terminal sends Ctrl+C, else to the script alone (kill)
    bool runtimeFolder = true;  // the session has one, else the program makes its own
};

void PrintTo(const EarlyStop& stop, std::ostream* out) { *out << stop.name << " " << sigabbrev_np(stop.signal); }

class LauncherStoppedEarly : public Launcher, public ::testing::WithParamInterface<EarlyStop> {};

// The whole start ends, with nothing left: where the program took the quit
// request it quit in order (status 0); where the request met the start before
// the program could take it, it ended the start (status 143, ended by TERM).
TEST_P(LauncherStoppedEarly, EndsTheWholeStartAndLeavesNothing) {
    const EarlyStop stop = GetParam();
    const QString pidFile = in_.tree + "/build/screen/program.pid";
    if (!stop.idWritten) ASSERT_TRUE(WriteFile(Mark("hold-cookie"), {}).isEmpty());
    Start({.runtimeFolder = stop.runtimeFolder});
    ASSERT_TRUE(run_.waitForStarted(kWaitMs)) << "gave up waiting for bash to start: "
                                              << run_.errorString().toStdString();
    const auto runEnded = [&] { return run_.state() == QProcess::NotRunning || run_.waitForFinished(100); };
    if (stop.idWritten)
        ASSERT_TRUE(WaitFor("the program's process id, or the run's end",
                            [&] { return !ReadText(pidFile).trimmed().isEmpty() || runEnded(); }));
    else
        ASSERT_TRUE(WaitFor("the run's word that there is no display and the server's start, or the run's end",
                            [&] { return (Said().contains("No display found") && QFile::exists(Mark("cookie"))) ||
                                         runEnded(); }));
    ASSERT_EQ(run_.state(), QProcess::Running) << "the run ended before the stop:\n" << Said().toStdString();
    if (!stop.idWritten) ASSERT_TRUE(ReadText(pidFile).isEmpty()) << "the program's id was written before the stop";

    const pid_t script = pid_t(run_.processId());
    ASSERT_EQ(stop.toTheWholeGroup ? killpg(script, stop.signal) : kill(script, stop.signal), 0);
    if (stop.serverComesUp) QFile::remove(Mark("hold-cookie"));
    ASSERT_TRUE(run_.waitForFinished(kWaitMs)) << "gave up waiting for the run to end after the stop:\n"
                                               << Said().toStdString();
    EXPECT_EQ(run_.exitStatus(), QProcess::NormalExit) << "the script was killed by the stop";
    const bool quitInOrder = QFile::exists(Mark("quit"));
    EXPECT_EQ(run_.exitCode(), quitInOrder ? 0 : 128 + SIGTERM)
        << (quitInOrder ? "the program quit in order" : "the start ended before the program ran") << ":\n"
        << Said().toStdString();
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(
    Run, LauncherStoppedEarly,
    ::testing::Values(EarlyStop{"BeforeTheProgramsIdIsWritten", false, true, SIGINT, true},
                      EarlyStop{"OnceTheProgramsIdIsWritten", true, true, SIGTERM, false},
                      EarlyStop{"OnceTheIdIsWrittenWithoutARuntimeFolder", true, true, SIGINT, true, false},
                      EarlyStop{"WhileTheServerNeverComesUp", false, false, SIGINT, true}),
    [](const ::testing::TestParamInfo<EarlyStop>& info) { return std::string(info.param.name); });

// An earlier run's screen folder is left (that run was killed): its
// program.pid names a process of that run, or by now another's. A stop while
// the run removes that folder (held there) never reaches that process.
TEST_F(Launcher, AStopWhileAnEarlierRunsScreenIsRemovedNeverReachesTheProcessItsIdNames) {
    const QString rm = QStandardPaths::findExecutable("rm");
    ASSERT_FALSE(rm.isEmpty()) << "rm is not installed";
    ASSERT_TRUE(WriteFile(in_.bin + "/rm", Gate("rm", rm), true).isEmpty());
    // The process the stale id names, with TERM blocked: one sent to it stays
    // pending, to be seen in its status.
    QProcess named;
    named.setChildProcessModifier([] {
        sigset_t termination;
        sigemptyset(&termination);
        sigaddset(&termination, SIGTERM);
        sigprocmask(SIG_BLOCK, &termination, nullptr);
    });
    named.start("sleep", {"600"});
    ASSERT_TRUE(named.waitForStarted(kWaitMs)) << named.errorString().toStdString();
    const QString id = QString::number(named.processId());
    ASSERT_TRUE(WriteFile(in_.tree + "/build/screen/program.pid", id.toUtf8() + "\n").isEmpty());
    ASSERT_TRUE(WriteFile(Mark("hold-rm"), {}).isEmpty());

    Start();
    ASSERT_TRUE(run_.waitForStarted(kWaitMs)) << "gave up waiting for bash to start: "
                                              << run_.errorString().toStdString();
    ASSERT_TRUE(WaitFor("the run to remove the earlier screen folder, or the run's end",
                        [&] { return QFile::exists(Mark("rm")) || run_.waitForFinished(100); }));
    ASSERT_EQ(run_.state(), QProcess::Running) << "the run ended before the stop:\n" << Said().toStdString();
    ASSERT_EQ(killpg(pid_t(run_.processId()), SIGINT), 0);
    QFile::remove(Mark("hold-rm"));
    ASSERT_TRUE(run_.waitForFinished(kWaitMs)) << "gave up waiting for the run to end after the stop:\n"
                                               << Said().toStdString();

    // Sent or not, the signal is known once the run has ended.
    const QString pending = ReadText("/proc/" + id + "/status");
    const qulonglong termination = 1ULL << (SIGTERM - 1);
    for (const char* field : {"SigPnd:", "ShdPnd:"}) {
        const QString mask = pending.section(field, 1).section('\n', 0, 0).trimmed();
        ASSERT_FALSE(mask.isEmpty()) << field << " in " << pending.toStdString();
        EXPECT_EQ(mask.toULongLong(nullptr, 16) & termination, 0u)
            << "the stop was passed to the process the earlier run's id names (" << field << " " << mask.toStdString()
            << ")";
    }
    named.kill();
    named.waitForFinished(kWaitMs);
    EXPECT_EQ(run_.exitStatus(), QProcess::NormalExit) << "the script was killed by the stop";
    EXPECT_EQ(run_.exitCode(), 128 + SIGINT) << "the start ended at the stop:\n" << Said().toStdString();
    ExpectNothingLeft();
}

// Ctrl+C within 10 ms of the run's word that there is no display, read as
// it comes: the stop meets the start wherever it happens to be (its screen
// folder made, the server's cookie being made, the server being started),
// and each time the whole start ends, nothing of it is left, and the stop is
// never lost: the run ends. Whether the program had come up (and quit in
// order) or not, each run's status must say which (CtrlCAfterTheNoDisplayWord).
TEST_F(Launcher, CtrlCJustAfterTheNoDisplayWordEndsTheWholeStartAndLeavesNothing) {
    const QDeadlineTimer deadline(kStopsAfterTheWordMs);
    for (int runs = 0; runs < kStopsAfterTheWord && !deadline.hasExpired() && !HasFailure(); ++runs) {
        // Spread over the 10 ms by the run's number; every other run in a
        // shell without a runtime folder, where the program makes its own.
        const int afterUs = (runs * 1009) % 10001;
        const bool runtimeFolder = runs % 2 == 0;
        SCOPED_TRACE("run " + std::to_string(runs + 1) + ", Ctrl+C " + std::to_string(afterUs) +
                     " us after the word" + (runtimeFolder ? "" : ", without a runtime folder"));
        bool stopped = false;
        CtrlCAfterTheNoDisplayWord({.runtimeFolder = runtimeFolder, .readAsItComes = true},
                                   [afterUs] { QThread::usleep(afterUs); }, stopped);
        if (!stopped) return;
        ExpectNothingLeft();
    }
}

// Ctrl+C at moments from the run's word that there is no display to well
// after the program is up, the run's output piped to a tee that the same
// Ctrl+C ends (`./lumora.sh run 2>&1 | tee log`): what the run and its
// programs say after it is lost, and nothing else is. Whatever the stop meets
// (the server's start, the program's, the program running), the whole start
// ends, nothing of it is left, and the run returns only once its X server is
// gone: its process, its lock and its socket. A stop that comes once the
// program runs quits it in order: the tee's end loses no quit request. (What
// a stop a given time after the word meets depends on the machine's load.)
struct TeeStop {
    int afterMs;     // after the word
    bool programUp;  // and, before that, the program runs
};
constexpr TeeStop kStopsThroughATee[] = {{0, false},   {100, false},  {300, false}, {700, false},
                                         {1200, false}, {2000, false}, {0, true}};

TEST_F(Launcher, CtrlCThatAlsoEndsTheTeeOfItsOutputLeavesNothingAndTheRunReturnsOnceTheServerIsGone) {
    for (const TeeStop& stop : kStopsThroughATee) {
        SCOPED_TRACE("Ctrl+C " + std::to_string(stop.afterMs) + " ms after the word" +
                     (stop.programUp ? " once the program runs" : ""));
        bool stopped = false;
        const bool quitInOrder = CtrlCAfterTheNoDisplayWord(
            {.readAsItComes = true, .throughTee = true},
            [&] {
                if (stop.programUp)
                    EXPECT_TRUE(WaitFor("the program on the virtual server, or the run's end", [&] {
                        return QFile::exists(Mark("started")) || run_.waitForFinished(100);
                    }));
                QThread::msleep(stop.afterMs);
            },
            stopped);
        if (!stopped) return;
        if (stop.programUp) EXPECT_TRUE(quitInOrder) << "the program ran at the stop, and did not quit in order";
        ExpectNothingLeft();
        if (HasFailure()) break;
    }
}

// The run returns only once its X server is gone, however long the server
// takes to end after xvfb-run asked it to (here it is held stopped until the
// run has had a second to return without it): at the return the server's
// process, lock and socket are gone.
TEST_F(Launcher, TheRunReturnsOnlyOnceItsServerHasEnded) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram());
    const QList<pid_t> servers = Servers(ProcessesWith(runMark_));
    ASSERT_EQ(servers.size(), 1) << "one X server among:\n" << CommandLines(ProcessesWith(runMark_)).toStdString();
    const pid_t server = servers.first();
    QStringList serverFiles;
    ASSERT_TRUE(WaitFor("the X server's lock", [&] { return !(serverFiles = FilesOfServer(server)).isEmpty(); }));
    ASSERT_EQ(kill(server, SIGSTOP), 0);
    const auto goOn = qScopeGuard([server] { kill(server, SIGCONT); });

    ASSERT_EQ(killpg(pid_t(run_.processId()), SIGINT), 0);
    ASSERT_TRUE(WaitFor("xvfb-run to end, or the run", [&] {
        return Running(ProcessesWith(runMark_), "xvfb-run").isEmpty() || run_.state() == QProcess::NotRunning;
    }));
    if (run_.state() != QProcess::NotRunning) run_.waitForFinished(1000);
    EXPECT_NE(run_.state(), QProcess::NotRunning) << "the run returned while its X server had not ended:\n"
                                                  << CommandLines(ProcessesWith(runMark_)).toStdString();
    ASSERT_EQ(kill(server, SIGCONT), 0);
    ASSERT_TRUE(run_.state() == QProcess::NotRunning || run_.waitForFinished(kWaitMs))
        << "gave up waiting for the run to end after its server:\n"
        << Said().toStdString();
    EXPECT_TRUE(Servers(ProcessesWith(runMark_)).isEmpty()) << "the run returned while its X server ran";
    // Its display may be another test's by now: only a lock still naming
    // the server, or a socket no one listens on, is its own.
    const QString lock = serverFiles[0], socket = serverFiles[1];
    EXPECT_NE(pid_t(ReadText(lock).trimmed().toInt()), server) << "the run returned with its server's lock " << lock.toStdString();
    EXPECT_FALSE(QFileInfo::exists(socket) && !ReadText("/proc/net/unix").contains(" " + socket + "\n"))
        << "the run returned with its server's socket " << socket.toStdString();
    EXPECT_TRUE(QFile::exists(Mark("quit"))) << "the program was asked to quit (TERM)";
    EXPECT_EQ(run_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run_.exitCode(), 0) << Said().toStdString();
    ExpectNothingLeft();
}

// The stamp of the packages' check where the run can neither read nor write
// it: one a run as root left, only root's to read and write, or a folder in
// its place.
struct UnusableStamp {
    const char* name;
    bool rootsAndTheRunAsNobody;  // else a folder, the run as this test's user
};

void PrintTo(const UnusableStamp& stamp, std::ostream* out) { *out << stamp.name; }

class LauncherWithAnUnusableStamp : public Launcher, public ::testing::WithParamInterface<UnusableStamp> {};

// Such a stamp is as good as none: the run asks dpkg again, starts the
// program and quits in order at Ctrl+C, whether or not it could write the
// stamp anew.
TEST_P(LauncherWithAnUnusableStamp, ChecksThePackagesAnewAndStartsTheProgram) {
    const QString stamp = in_.tree + "/build/.packages-checked";
    QStringList asUser;
    if (GetParam().rootsAndTheRunAsNobody) {
        asUser = fixture::AsNobody();
        if (::geteuid() != 0 || asUser.isEmpty())
            GTEST_SKIP() << "needs root and setpriv to run the script as \"nobody\", whom file modes bind";
        if (!fixture::FoldersAboveSearchable(top_.path()))
            GTEST_SKIP() << "the test's folder lies in a folder \"nobody\" cannot pass through (TMPDIR)";
        ASSERT_TRUE(WriteFile(stamp, "the check of a run as root").isEmpty());
        ASSERT_TRUE(QDir().mkpath(Home()));
        ASSERT_TRUE(fixture::GiveTree(top_.path(), fixture::Nobody()->pw_uid, fixture::Nobody()->pw_gid));
        ASSERT_EQ(::chown(QFile::encodeName(stamp).constData(), 0, 0), 0);
        ASSERT_TRUE(QFile::setPermissions(stamp, QFile::ReadOwner | QFile::WriteOwner));
    } else {
        ASSERT_TRUE(QDir().mkpath(stamp));
    }
    ASSERT_NO_FATAL_FAILURE(StartTheProgram({.asUser = asUser}));
    EXPECT_TRUE(QFile::exists(Mark("packages-asked"))) << "the packages were checked anew";

    ASSERT_EQ(killpg(pid_t(run_.processId()), SIGINT), 0);
    ASSERT_TRUE(run_.waitForFinished(kWaitMs)) << "gave up waiting for the run to end after Ctrl+C:\n"
                                               << Said().toStdString();
    EXPECT_TRUE(QFile::exists(Mark("quit"))) << "the program was asked to quit (TERM)";
    EXPECT_EQ(run_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run_.exitCode(), 0) << Said().toStdString();
    EXPECT_FALSE(Said().contains(".packages-checked")) << "a word about the stamp:\n" << Said().toStdString();
    ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Run, LauncherWithAnUnusableStamp,
                         ::testing::Values(UnusableStamp{"AFolderInItsPlace", false},
                                           UnusableStamp{"RootsOnlyTheRunAsAnotherUser", true}),
                         [](const ::testing::TestParamInfo<UnusableStamp>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
