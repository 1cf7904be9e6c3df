// The real program's start on its window system as users meet it: as the
// first client of an X server just started (a kiosk's xinit, xvfb-run, a
// test run), many times in a row on one core shared with a busy program; an
// X server that ends while the toolkit sets up its connection; and where the
// toolkit cannot start: its platform plugin missing (a broken install), a
// Wayland session without an X display, an X server that refuses the
// connection for want of its cookie, a screen the server lacks, the
// toolkit's warnings made fatal by the user; a list of platforms whose first
// cannot start and whose second can; the display named twice. The program
// starts where the toolkit can; where it cannot, the program says why on one
// line of its own under its title (the toolkit's own words where the display
// is not the reason; its words on another platform it tried said before),
// ends with a plain failure status (1), never a crash or a core file, and
// leaves nothing (no lock, no runtime folder of its own).
#include "tests/common/ProgramRun.h"
#include "tests/common/XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <ostream>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace toolkit_start {

// The last processor this process may run on; -1 when the system says none.
int OneProcessor() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &allowed)) return cpu;
    return -1;
}

// Puts process `pid` on processor `cpu` alone; the system's reason when it refuses.
QString PinTo(qint64 pid, int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (::sched_setaffinity(pid_t(pid), sizeof one, &one) == 0) return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Gives process `pid` (started by this one) a priority below this process's
// own and the busy program's, 15 steps of niceness lower where there is
// room; the reason where there is none or the system refuses.
QString LowerThanThis(qint64 pid) {
    errno = 0;
    const int own = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return QString::fromLocal8Bit(std::strerror(errno));
    if (own >= 19) return QString("this test runs at the lowest priority already (nice %1)").arg(own);
    if (::setpriority(PRIO_PROCESS, id_t(pid), std::min(own + 15, 19)) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

// The name process `pid` runs as now ("" once it has gone).
QString CommandOf(qint64 pid) {
    QFile comm(QString("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(comm.readAll()).trimmed() : QString();
}

// The exit code of a started run, once it has ended (within 240 s, else it
// is killed); -1 when it crashed or did not end.
int StatusOf(QProcess& program) {
    if (program.state() != QProcess::NotRunning) return fixture::Finish(program, 240000);
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

// A busy loop on processor `cpu`, as another program keeping that core busy.
class BusyCore {
public:
    explicit BusyCore(int cpu) {
        loop_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        loop_.start("taskset", {"-c", QString::number(cpu), "sh", "-c", "while :; do :; done"});
        if (!loop_.waitForStarted(30000)) {
            failure_ = "taskset did not start: " + loop_.errorString();
            return;
        }
        // taskset hands over to the loop once the processor is set.
        const QDeadlineTimer deadline(30000);
        while (CommandOf(loop_.processId()) == "taskset" && !deadline.hasExpired()) QThread::msleep(10);
        if (CommandOf(loop_.processId()) != "sh")
            failure_ = "the busy loop did not run: " + QString::fromLocal8Bit(loop_.readAllStandardError());
    }
    ~BusyCore() {
        loop_.kill();
        loop_.waitForFinished(30000);
    }
    QString Failure() const { return failure_; }
    // Held, the core is free for the others on it; and going again.
    void Hold() { ::kill(pid_t(loop_.processId()), SIGSTOP); }
    void GoOn() { ::kill(pid_t(loop_.processId()), SIGCONT); }

private:
    QProcess loop_;
    QString failure_;
};

// Started as an X server's first client, the program comes up every time:
// the toolkit's connection never meets the reset of a server whose only
// client has just left. The server shares its core with a busy program that
// has the larger share of it, as on a loaded machine, while the program
// starts up to its toolkit's connection (the start held once its data file is
// open); each start quits once the program is idle, with its main window up.
TEST(AFreshXServer, TakesTheProgramAsItsFirstClientEveryTime) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    if (QStandardPaths::findExecutable("taskset").isEmpty()) GTEST_SKIP() << "taskset is not installed";
    const int cpu = OneProcessor();
    if (cpu < 0) GTEST_SKIP() << "the system tells no processor this test may run on";
    BusyCore busy(cpu);
    ASSERT_TRUE(busy.Failure().isEmpty()) << busy.Failure().toStdString();
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
    QTemporaryDir meeting;  // where the held start says so
    ASSERT_TRUE(meeting.isValid());
    const QString held = meeting.filePath("held");
    run.SetEnvironment("LUMORA_TEST_START_PAUSE", "data:" + held);
    constexpr int kStarts = 8;
    QStringList refused;
    for (int i = 1; i <= kStarts; ++i) {
        const fixture::XServer x("640x480x24");
        ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
        if (const QString pinned = PinTo(x.ProcessId(), cpu); !pinned.isEmpty())
            GTEST_SKIP() << "the system refuses to put the X server on one processor: " << pinned.toStdString();
        if (const QString lowered = LowerThanThis(x.ProcessId()); !lowered.isEmpty())
            GTEST_SKIP() << "the X server cannot be given a lower priority than the busy program: "
                         << lowered.toStdString();
        busy.GoOn();
        run.SetEnvironment("DISPLAY", x.Display());
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        run.Start(program, "quit", {"nologo"}, "xcb");
        const QDeadlineTimer deadline(240000);
        while (!QFile::exists(held) && program.state() != QProcess::NotRunning && !deadline.hasExpired())
            program.waitForFinished(20);
        busy.Hold();
        QFile::remove(held);
        const int status = StatusOf(program);
        if (status != 0)
            refused << QString("start %1 of %2, status %3: %4")
                           .arg(i)
                           .arg(kStarts)
                           .arg(status)
                           .arg(QString::fromLocal8Bit(program.readAll()).trimmed());
    }
    EXPECT_EQ(refused.join('\n').toStdString(), "") << "starts that did not come up";
}

// The inodes of the connections X server `display` (":N") has accepted and
// that are open now, as the system lists them (its abstract socket's name);
// nullopt when the list cannot be read.
std::optional<QStringList> ServerConnections(const QString& display) {
    QFile list("/proc/net/unix");
    if (!list.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray name = "@/tmp/.X11-unix/X" + display.mid(1).toLatin1();
    QStringList inodes;
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Num RefCount Protocol Flags Type St Inode Path; St 03: connected.
        if (fields.size() == 8 && fields[7] == name && fields[5] == "03") inodes << QString::fromLatin1(fields[6]);
    }
    return inodes;
}

// The X server ends while the toolkit sets up its connection, the program
// having found it there: at a spread of moments from the toolkit's
// connection on (the server slowed by a busy program on its core, so that
// the setup spans them). The program says on its one line that the display
// cannot be reached (or was lost, where the toolkit had finished its setup),
// ends with status 1 and leaves no runtime folder and no lock;
// neither Xlib's line nor the toolkit's warning shows, nor its fault in
// setting up its screens. A start that a loaded machine lets through before
// the moment came (the program up, and ended by its own quit with status 0,
// nothing said, nothing left) did not meet the end: it is counted, not
// judged; a run whose every moment was outrun met no end and fails.
TEST(AnXServerEndingAsTheToolkitSetsUp, IsSaidOnOneLineAndLeavesNothing) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    if (QStandardPaths::findExecutable("taskset").isEmpty()) GTEST_SKIP() << "taskset is not installed";
    if (!ServerConnections(":0")) GTEST_SKIP() << "the system's list of local sockets cannot be read";
    const int cpu = OneProcessor();
    if (cpu < 0) GTEST_SKIP() << "the system tells no processor this test may run on";
    const BusyCore busy(cpu);
    ASSERT_TRUE(busy.Failure().isEmpty()) << busy.Failure().toStdString();
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
    run.SetEnvironment("XDG_RUNTIME_DIR", QString());
    // Moments: how many looks at the server's connections pass after the
    // toolkit's connection came before the server ends.
    const int kMoments[] = {0, 15, 30, 60, 120, 240, 0, 15, 30, 60, 120, 240};
    const QString up = run.File("up");  // made once the program is up, before its quit
    QStringList wrong;
    int outrun = 0;
    for (const int moment : kMoments) {
        QFile::remove(up);
        QTemporaryDir work;  // the program's working and temporary folder
        ASSERT_TRUE(work.isValid());
        run.SetEnvironment("TMPDIR", work.path());
        std::optional<fixture::XServer> x(std::in_place, "640x480x24");
        ASSERT_TRUE(x->Failure().isEmpty()) << x->Failure().toStdString();
        const QString display = x->Display();
        if (const QString pinned = PinTo(x->ProcessId(), cpu); !pinned.isEmpty())
            GTEST_SKIP() << "the system refuses to put the X server on one processor: " << pinned.toStdString();
        if (const QString lowered = LowerThanThis(x->ProcessId()); !lowered.isEmpty())
            GTEST_SKIP() << "the X server cannot be given a lower priority than the busy program: "
                         << lowered.toStdString();
        run.SetEnvironment("DISPLAY", display);
        QProcess program;
        program.setWorkingDirectory(work.path());
        run.Start(program, "touch:" + up + ";quit", {"nologo"}, "xcb");
        // The first connection is the program's look at the display; the
        // next one, the toolkit's.
        QStringList seen;
        int after = -1;
        const QDeadlineTimer deadline(240000);
        while (after < moment && program.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            for (const QString& inode : ServerConnections(display).value_or(QStringList()))
                if (!seen.contains(inode)) seen << inode;
            if (seen.size() >= 2) ++after;
        }
        x.reset();  // ended, and waited for
        const int status = StatusOf(program);
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        const QString left = fixture::EntriesIn(work.path());
        const QStringList said = errors.split('\n', Qt::SkipEmptyParts);
        if (status == 0 && QFile::exists(up) && said.isEmpty() && left.isEmpty() &&
            !QFile::exists(run.UserData() + "Lumora.lock")) {
            ++outrun;  // up and quit before the server ended
            continue;
        }
        // The line that the display cannot be reached, or, where the toolkit
        // had made its platform before it met the end, that it was lost.
        if (status != 1 || said.size() != 1 || !said[0].startsWith("Lumora 1.0: ") || !said[0].contains(display) ||
            !left.isEmpty() || QFile::exists(run.UserData() + "Lumora.lock"))
            wrong << QString("at moment %1: status %2, left \"%3\", said: %4").arg(moment).arg(status).arg(left, errors);
    }
    EXPECT_EQ(wrong.join('\n').toStdString(), "")
        << "ends not said on the program's one line (status -1: a crash), or leaving something";
    RecordProperty("outrun", outrun);
    EXPECT_LT(outrun, int(std::size(kMoments))) << "every start was through before its moment: no end was met";
}

// A start where the toolkit cannot start as named, or can only on a later platform.
struct Start {
    const char* name;  // of the test case
    enum Server { NoServer, Answering, WithCookie } server;
    const char* platform;     // QT_QPA_PLATFORM; nullptr: unset, the toolkit's own choice
    const char* environment;  // more variables, "NAME=VALUE" separated by ";"
    enum Setup { Plain, PluginsMissing, WrongCookie, NoCookieFile } setup;
    int status;              // 0: the program came up (its actions quit it)
    const char* said;        // in the program's line (its last); "DISPLAY" the display it names
    const char* saidFirst;   // nullptr: that line alone; else in the toolkit's words said before it
    const char* form = "%1";  // of DISPLAY, from the server's ":N" (%1)
};
void PrintTo(const Start& s, std::ostream* out) { *out << s.name; }

const Start kStarts[] = {
    // A broken install: the toolkit finds no platform plugin where its
    // qt.conf beside the program points, with an X server answering.
    {"ThePlatformPluginMissing", Start::Answering, "xcb", "", Start::PluginsMissing, 1,
     "Could not find the Qt platform plugin \"xcb\"", nullptr},
    {"ThePlatformPluginMissingWithPluginDebugging", Start::Answering, "xcb", "QT_DEBUG_PLUGINS=1",
     Start::PluginsMissing, 1, "Could not find the Qt platform plugin \"xcb\"", ""},
    // The toolkit tries each in turn: without a display it starts offscreen.
    {"AListOfPlatformsWithoutADisplay", Start::NoServer, "xcb;offscreen", "", Start::Plain, 0, "", nullptr},
    // The toolkit tries Wayland first (no plugin for it here), then X: its
    // word on Wayland is said before the program's line on the display.
    {"AWaylandSessionWithoutADisplay", Start::NoServer, nullptr, "XDG_SESSION_TYPE=wayland", Start::Plain, 1,
     "DISPLAY", "\"wayland\""},
    {"AWaylandDisplayWithoutAnXDisplay", Start::NoServer, nullptr, "WAYLAND_DISPLAY=wayland-0", Start::Plain, 1,
     "DISPLAY", "\"wayland\""},
    {"AWaylandAttemptThenNoXDisplay", Start::NoServer, "wayland;xcb", "", Start::Plain, 1, "DISPLAY", "\"wayland\""},
    // The server started with a cookie: the program's is another, or it has none.
    {"AWrongCookie", Start::WithCookie, "xcb", "", Start::WrongCookie, 1, "Invalid MIT-MAGIC-COOKIE-1 key", nullptr},
    {"NoCookie", Start::WithCookie, "xcb", "", Start::NoCookieFile, 1, "Authorization required", nullptr},
    // The user makes the toolkit's warnings end it: its warning of the
    // display it cannot reach ends the start (at Wayland's word, where that
    // comes first). Its criticals made fatal leave its warnings be.
    {"FatalWarningsWithoutADisplay", Start::NoServer, "xcb;offscreen", "QT_FATAL_WARNINGS=1", Start::Plain, 1,
     "DISPLAY", nullptr},
    {"FatalWarningsAtAWaylandAttempt", Start::NoServer, "wayland;xcb", "QT_FATAL_WARNINGS=1", Start::Plain, 1,
     "DISPLAY", "\"wayland\""},
    {"FatalCriticalsWithoutADisplay", Start::NoServer, "xcb;offscreen", "QT_FATAL_CRITICALS=1", Start::Plain, 0, "",
     nullptr},
    // A screen the server lacks (it has screen 0 alone), in each form of the name.
    {"AScreenTheServerLacks", Start::Answering, "xcb", "", Start::Plain, 1, "DISPLAY", nullptr, "%1.5"},
    {"AScreenTheServerLacksOverItsSocket", Start::Answering, "xcb", "", Start::Plain, 1, "DISPLAY", nullptr,
     "unix%1.1"},
    {"AScreenTheServerLacksAmongPlatforms", Start::Answering, "xcb;offscreen", "", Start::Plain, 0, "", nullptr,
     "%1.5"},
    {"AScreenTheServerHas", Start::Answering, "xcb", "", Start::Plain, 0, "", nullptr, "%1.0"},
};

// An X authority file whose one entry gives `cookie` (16 bytes) for display
// `number` on any host.
bool WriteAuthority(const QString& path, const QString& number, const QByteArray& cookie) {
    const auto field = [](const QByteArray& bytes) {
        return QByteArray(1, char(bytes.size() >> 8)) + char(bytes.size() & 0xff) + bytes;
    };
    const QByteArray entry = QByteArray("\xff\xff", 2) + field({}) + field(number.toLatin1()) +
                             field("MIT-MAGIC-COOKIE-1") + field(cookie);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(entry) == entry.size();
}

class ToolkitStart : public ::testing::TestWithParam<Start> {};

TEST_P(ToolkitStart, StartsOrSaysWhyOnOneLineAndLeavesNothing) {
    const Start& c = GetParam();
    if (c.server != Start::NoServer && QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    QTemporaryDir work;  // the program's working and temporary folder: a core file would land here
    ASSERT_TRUE(work.isValid());
    QTemporaryDir keys;  // the X authority files
    ASSERT_TRUE(keys.isValid());
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
    const fixture::DisplayClaim claim;  // a display where no server runs
    ASSERT_TRUE(claim.Failure().isEmpty()) << claim.Failure().toStdString();
    QString display;
    std::optional<fixture::XServer> x;
    if (c.server == Start::Answering) {
        x.emplace("640x480x24");
    } else if (c.server == Start::WithCookie) {
        const QString serverKeys = keys.filePath("server");
        // The server's number is its claim's: the cookie's entry names it.
        ASSERT_TRUE(WriteAuthority(serverKeys, claim.Display().mid(1), QByteArray(16, '\x5a')));
        x.emplace("640x480x24", claim.Display(), QStringList{"-auth", serverKeys});
    }
    if (x) {
        ASSERT_TRUE(x->Failure().isEmpty()) << x->Failure().toStdString();
        display = QString(c.form).arg(x->Display());
    }
    if (c.setup == Start::WrongCookie) {
        ASSERT_TRUE(WriteAuthority(keys.filePath("user"), display.mid(1), QByteArray(16, '\x3c')));
        run.SetEnvironment("XAUTHORITY", keys.filePath("user"));
    } else if (c.setup == Start::NoCookieFile) {
        run.SetEnvironment("XAUTHORITY", keys.filePath("none"));
    } else if (c.setup == Start::PluginsMissing) {
        QFile conf(run.Folder().App() + "qt.conf");
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(("[Paths]\nPlugins=" + work.filePath("no-plugins") + "\n").toUtf8());
    }
    run.SetEnvironment("DISPLAY", display);  // null: none
    run.SetEnvironment("WAYLAND_DISPLAY", QString());
    run.SetEnvironment("XDG_SESSION_TYPE", QString());
    for (const QString& variable : QString(c.environment).split(';', Qt::SkipEmptyParts))
        run.SetEnvironment(variable.section('=', 0, 0), variable.section('=', 1));
    run.SetEnvironment("XDG_RUNTIME_DIR", QString());
    run.SetEnvironment("TMPDIR", work.path());
    QProcess process;
    process.setWorkingDirectory(work.path());
    if (!c.platform) run.SetEnvironment("QT_QPA_PLATFORM", QString());  // ahead of the platform Start names
    run.Start(process, "quit", {"nologo"}, c.platform);
    const int status = fixture::Finish(process, 120000);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "crashed: " << errors.toStdString();
    ASSERT_EQ(status, c.status) << errors.toStdString();
    EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "the lock file was left";
    EXPECT_EQ(fixture::EntriesIn(work.path()).toStdString(), "")
        << "left in its working and temporary folder (a core file, its runtime folder)";
    if (c.status == 0) return;
    const QStringList said = errors.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(said.isEmpty());
    if (c.saidFirst) {
        const QString before = said.mid(0, said.size() - 1).join('\n');
        EXPECT_TRUE(said.size() > 1 && before.contains(c.saidFirst))
            << "the toolkit's words before the program's line: " << errors.toStdString();
        if (QString(c.said) == "DISPLAY")
            EXPECT_FALSE(before.contains("qt.qpa.xcb") || before.contains("\"xcb\""))
                << "the program's line is what it says of X: " << errors.toStdString();
    } else {
        ASSERT_EQ(said.size(), 1) << "one line of the program's own: " << errors.toStdString();
    }
    const QString line = said.last();
    EXPECT_TRUE(line.startsWith("Lumora 1.0: ")) << line.toStdString();
    const QString expected = QString(c.said) == "DISPLAY" ? (display.isEmpty() ? QString("DISPLAY") : display)
                                                           : QString(c.said);
    EXPECT_TRUE(line.contains(expected)) << "the line says " << expected.toStdString() << ": " << line.toStdString();
    if (c.server == Start::WithCookie)
        EXPECT_TRUE(line.contains(display)) << "the line names the display: " << line.toStdString();
    if (c.setup == Start::PluginsMissing)
        EXPECT_FALSE(line.contains("cannot be reached")) << "the display answers: " << line.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Starts, ToolkitStart, ::testing::ValuesIn(kStarts),
                         [](const ::testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

// The display named more than once on the command line ("-display", or
// "--display" as the toolkit also takes it): the toolkit opens the last one
// named, once its own options have taken their values ("-qwindowtitle
// -display" is a title), with a server there or not, and the program goes
// by that one too.
struct Named {
    const char* name;  // of the test case
    const char* args;  // after "nologo": SERVER the display with a server, NONE the one without
    bool opensServer;  // the toolkit opens SERVER, else NONE
};
void PrintTo(const Named& n, std::ostream* out) { *out << n.name; }

const Named kNamed[] = {
    {"TheServerNamedFirst", "-display SERVER -display NONE", false},
    {"TheServerNamedLast", "-display NONE -display SERVER", true},
    {"TheServerNamedFirstThenTheLongOption", "-display SERVER --display NONE", false},
    {"TheServerNamedLastByTheLongOption", "-display NONE --display SERVER", true},
    {"AnOptionOfTheToolkitsTakingTheFirst", "-qwindowtitle -display -display SERVER", true},
};

class DisplayNamedTwice : public ::testing::TestWithParam<Named> {};

TEST_P(DisplayNamedTwice, TheLastOneNamedIsTheOneOpened) {
    const Named& n = GetParam();
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    QTemporaryDir work;  // the program's working and temporary folder
    ASSERT_TRUE(work.isValid());
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
    const fixture::DisplayClaim claim;  // a display where no server runs
    ASSERT_TRUE(claim.Failure().isEmpty()) << claim.Failure().toStdString();
    const fixture::XServer x("640x480x24");
    ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
    QStringList args = {"nologo"};
    for (const QString& arg : QString(n.args).split(' '))
        args << (arg == "SERVER" ? x.Display() : arg == "NONE" ? claim.Display() : arg);
    run.SetEnvironment("DISPLAY", QString());
    run.SetEnvironment("XDG_RUNTIME_DIR", QString());
    run.SetEnvironment("TMPDIR", work.path());
    QProcess process;
    process.setWorkingDirectory(work.path());
    run.Start(process, "quit", args, "xcb");
    const int status = fixture::Finish(process, 120000);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "crashed: " << errors.toStdString();
    EXPECT_EQ(fixture::EntriesIn(work.path()).toStdString(), "") << "left in its working and temporary folder";
    if (n.opensServer) {
        EXPECT_EQ(status, 0) << "the program came up on " << x.Display().toStdString() << ": " << errors.toStdString();
        return;
    }
    EXPECT_EQ(status, 1) << errors.toStdString();
    const QStringList said = errors.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(said.size(), 1) << "one line of the program's own: " << errors.toStdString();
    EXPECT_TRUE(said[0].startsWith("Lumora 1.0: ") && said[0].contains(claim.Display() + " cannot be reached"))
        << "the line says the display opened cannot be reached: " << said[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Options, DisplayNamedTwice, ::testing::ValuesIn(kNamed),
                         [](const ::testing::TestParamInfo<Named>& info) { return std::string(info.param.name); });

}  // namespace toolkit_start
