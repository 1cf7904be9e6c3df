// The real program stopped by a signal from outside: Ctrl+C in its terminal
// (SIGINT), the session's end (SIGHUP) or a service manager (SIGTERM) end it
// as the user's own quit does, in every edition and release: exit code 0,
// the session's settings written, the data folder's lock file gone; at every
// moment of the start, held there by a test hook, it quits as soon as it can.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

namespace signal_quit_test {

using fixture::Finish;

bool AwaitFile(const QString& path) {
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path) && clock.elapsed() < fixture::kWaitMs) QThread::msleep(50);
    return QFile::exists(path);
}

// Whether `process` made `path` before it ended (kWaitMs at most).
bool MadeBeforeItEnded(const QString& path, QProcess& process) {
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path) && process.state() != QProcess::NotRunning && clock.elapsed() < fixture::kWaitMs)
        process.waitForFinished(50);
    return QFile::exists(path);
}

struct Stop {
    const char* edition;
    int signal;
};

void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.edition << " " << sigabbrev_np(stop.signal); }

class SignalQuit : public ::testing::TestWithParam<Stop> {};

TEST_P(SignalQuit, EndsAsTheUsersQuitDoesSettingsKeptAndTheLockGone) {
    const Stop stop = GetParam();
    fixture::ProgramRun run({}, stop.edition);
    // Release 2.0 reads the phonetic data of the built data set.
    if (QString(stop.edition).endsWith('2')) {
        if (!fixture::BuiltDataWindow::Built("gb/version.txt")) GTEST_SKIP() << "the data set is not built";
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
    }
    ASSERT_TRUE(run.WriteSettingsFile(
        "[Lumora%201.0]\nNotPlayLogoAviFlag=True\nLoadTipsFlag=False\n"
        "[Lumora%202.0]\nNotPlayLogoAviFlag=True\nLoadTipsFlag=False\n"));
    const QString idle = run.File("idle");
    QProcess process;
    // The test's own dispositions (a shell may ignore SIGINT for it) are not the program's.
    process.setChildProcessModifier([] {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    });
    run.Start(process, "touch:" + idle);
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(AwaitFile(idle)) << "the program did not come up: "
                                  << fixture::LoggedMessages(run).join('|').toStdString();
    ASSERT_TRUE(QFile::exists(run.UserData() + "Lumora.lock")) << "the running program holds its lock file";

    ASSERT_EQ(::kill(pid_t(process.processId()), stop.signal), 0);
    EXPECT_EQ(Finish(process), 0) << "killed by the signal instead of quitting";
    EXPECT_FALSE(run.StoredSetting("DisplayMode").isEmpty()) << "the session's settings were not written";
    EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "the lock file was left";
    EXPECT_FALSE(run.MessageBoxShown());
}

// A moment of the start, held by a test hook of the program until the test
// lets it go on, and the signal that meets it there.
struct StartMoment {
    const char* name;
    const char* pause;   // the hook's variable: LUMORA_TEST_START_PAUSE (MOMENT:FILE) or LUMORA_TEST_LOCK_PAUSE (FILE)
    const char* moment;  // for LUMORA_TEST_START_PAUSE
    bool logo;           // a start with the logo
    bool tips;           // the built data set's tips, shown at the start
    bool windowLoaded;   // the main window was loaded: the quit saves the settings as the user's own quit does
    bool dataRead;       // the user's main database was made by then
    int signal;
    const char* edition = "Ketrin";
};

void PrintTo(const StartMoment& m, std::ostream* out) {
    *out << m.edition << " " << m.name << " " << sigabbrev_np(m.signal);
}

QByteArray FileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SignalQuitAtAMoment : public ::testing::TestWithParam<StartMoment> {};

// A stop from outside at every moment of the start quits in order as soon
// as it can: exit code 0, no lock file left, nothing made after the signal
// (no main window, the settings file as it was, no user data made where the
// start had not come to them), and the settings saved where the window was
// loaded.
TEST_P(SignalQuitAtAMoment, QuitsInOrderAsSoonAsItCanWithTheLockGone) {
    const StartMoment m = GetParam();
    fixture::ProgramRun run({}, m.edition);
    if (m.tips) {
        if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
    }
    const QByteArray settings = m.tips ? "[Lumora%201.0]\nLoadTipsFlag=True\n[Lumora%202.0]\nLoadTipsFlag=True\n"
                                       : "[Lumora%201.0]\nLoadTipsFlag=False\n[Lumora%202.0]\nLoadTipsFlag=False\n";
    ASSERT_TRUE(run.WriteSettingsFile(settings));
    const QString held = run.File("held"), idle = run.File("idle");
    run.SetEnvironment(m.pause, QString(m.pause) == "LUMORA_TEST_START_PAUSE" ? QString(m.moment) + ":" + held : held);
    QProcess process;
    process.setChildProcessModifier([] {
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    });
    run.Start(process, "touch:" + idle, m.logo ? QStringList() : QStringList{"nologo"});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(MadeBeforeItEnded(held, process)) << "the start never came to the moment";
    // To the main thread, which the hook holds: it takes the signal there,
    // before the start goes on.
    const pid_t pid = pid_t(process.processId());
    ASSERT_EQ(::syscall(SYS_tgkill, pid, pid, m.signal), 0);
    QFile::remove(held);
    const int code = Finish(process);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "killed by the signal";
    EXPECT_EQ(code, 0) << "killed by the signal, or it did not end";
    EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "the lock file was left";
    EXPECT_FALSE(run.MessageBoxShown()) << fixture::LoggedMessages(run).join('|').toStdString();
    if (m.windowLoaded) {
        EXPECT_FALSE(run.StoredSetting("DisplayMode").isEmpty()) << "the session's settings were not written";
    } else {
        EXPECT_FALSE(QFile::exists(idle)) << "the main window came up after the signal";
        EXPECT_TRUE(run.StoredSetting("DisplayMode").isEmpty()) << "settings written by a window that was never up";
        EXPECT_EQ(FileContent(run.Folder().Config() + "Lumora.ini"), settings) << "the settings file changed";
    }
    if (!m.dataRead)
        EXPECT_FALSE(QFile::exists(run.UserData() + "vorla.idx")) << "the user's data was made after the signal";
}

INSTANTIATE_TEST_SUITE_P(
    Start, SignalQuitAtAMoment,
    ::testing::Values(
        StartMoment{"BeforeTheApplication", "LUMORA_TEST_START_PAUSE", "application", false, false, false, false, SIGINT},
        StartMoment{"WhileTheLockIsTaken", "LUMORA_TEST_LOCK_PAUSE", "", false, false, false, false, SIGHUP},
        StartMoment{"WhileTheDataIsRead", "LUMORA_TEST_START_PAUSE", "data", false, false, false, true, SIGTERM},
        StartMoment{"WhileTheLogoShows", "LUMORA_TEST_START_PAUSE", "logo", true, false, false, true, SIGINT},
        StartMoment{"BeforeTheFirstDrawing", "LUMORA_TEST_START_PAUSE", "drawing", false, false, true, true, SIGTERM},
        StartMoment{"WhileTheTipsWindowShows", "LUMORA_TEST_START_PAUSE", "tips", false, true, true, true, SIGHUP},
        // The editions that read aloud set up their media player first.
        StartMoment{"WhileThePlayerIsSetUp", "LUMORA_TEST_START_PAUSE", "player", false, false, false, false, SIGTERM,
                    "Ketrin2"},
        StartMoment{"WhileThePlayerIsSetUp", "LUMORA_TEST_START_PAUSE", "player", false, false, false, false, SIGINT,
                    "Palvo2"}),
    [](const ::testing::TestParamInfo<StartMoment>& info) {
        const std::string edition = info.param.edition;
        return (edition == "Ketrin" ? "" : edition + "_") + info.param.name;
    });

// A program started to ignore the hang-up and the interrupt (nohup, a
// shell's background job) keeps ignoring them; a termination still ends it
// as a quit.
TEST(SignalQuitIgnored, AHangUpOrInterruptTheProgramWasStartedToIgnoreStaysIgnored) {
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
    const QString idle = run.File("idle");
    QProcess process;
    process.setChildProcessModifier([] {
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGHUP, SIG_IGN);
    });
    const QString go = run.File("go"), after = run.File("after");
    run.Start(process, "touch:" + idle + ";await:" + go + ";touch:" + after);
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(AwaitFile(idle)) << "the program did not come up";
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGINT), 0);
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGHUP), 0);
    // The program goes on to its next action only when the signals did not end it.
    QFile(go).open(QIODevice::WriteOnly);
    EXPECT_TRUE(MadeBeforeItEnded(after, process)) << "ended by a signal it was started to ignore";
    if (process.state() != QProcess::NotRunning) {
        ::kill(pid_t(process.processId()), SIGTERM);
        EXPECT_EQ(Finish(process), 0);
    }
    EXPECT_FALSE(run.StoredSetting("DisplayMode").isEmpty());
}

// The text viewer of `run`'s exports: a script that writes what `command`
// prints (it runs in the viewer's shell) whole into the file it gives.
QString WriteViewer(const fixture::ProgramRun& run, const QByteArray& command, const char* suffix) {
    const QString viewer = run.File("viewer");
    QFile script(viewer);
    if (!script.open(QIODevice::WriteOnly)) return {};
    script.write("#!/bin/sh\n" + command + " > \"$0.part\"\nmv \"$0.part\" \"$0" + suffix + "\"\n");
    script.close();
    if (!script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) return {};
    return viewer + suffix;
}

// The reader with a text viewer of the test's (see WriteViewer), started on
// an export that it shows in that viewer: `process` runs once the viewer
// has written `made`.
class SignalQuitPipe : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart)); }

    void ViewAnExport(const QString& made) {
        ASSERT_FALSE(made.isEmpty()) << "cannot write the viewer";
        run.SetEnvironment("LUMORA_TEXT_VIEWER", run.File("viewer"));
        run.Start(process, "export:kjv,verse,1:1:1");
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(MadeBeforeItEnded(made, process)) << "the viewer did not run";
    }

    fixture::ProgramRun run{fixture::VersionDbContent{1, 2, 2}};
    QProcess process;
};

// The programs the reader starts (here the text viewer of an export; the
// desktop's opener and the browser it starts alike) get no descriptor of the
// reader's own: no end of the pipe its signals are handled through, which
// would keep that pipe open beyond the reader.
TEST_F(SignalQuitPipe, AProgramTheReaderStartsGetsNoEndOfItsPipes) {
    // Its descriptors as ls finds them (ls inherits them all).
    const QString listing = WriteViewer(run, "ls -l /proc/self/fd", ".fds");
    ASSERT_NO_FATAL_FAILURE(ViewAnExport(listing));
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    EXPECT_EQ(Finish(process), 0) << process.readAllStandardError().toStdString();
    QFile fds(listing);
    ASSERT_TRUE(fds.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(fds.readAll()).split('\n', Qt::SkipEmptyParts);
    // What the test itself passed down the line (the run's own standard
    // streams, a descriptor the test's caller left open) is not the reader's.
    QStringList passedDown;
    for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        passedDown << fd.symLinkTarget().section('/', -1);
    int beyondTheStandardThree = 0;
    for (const QString& line : lines) {
        const QStringList parts = line.split(" -> ");
        if (parts.size() != 2 || parts[0].section(' ', -1).toInt() <= 2) continue;
        ++beyondTheStandardThree;
        const bool pipeOrSocket = parts[1].startsWith("pipe:") || parts[1].startsWith("socket:");
        EXPECT_FALSE(pipeOrSocket && !passedDown.contains(parts[1])) << "the reader's own: " << line.toStdString();
    }
    EXPECT_GE(beyondTheStandardThree, 1) << "ls's own listing of the folder: " << lines.join('|').toStdString();
}

// The signals a process ignores, from its status in /proc (0 when unread).
qulonglong IgnoredSignals(const QByteArray& status) {
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith("SigIgn:")) return line.mid(7).trimmed().toULongLong(nullptr, 16);
    return 0;
}

// A write to a closed pipe never ends the reader: it ignores SIGPIPE. The
// programs it starts (here the text viewer of an export) get the default
// back, as they would from any other program.
TEST_F(SignalQuitPipe, TheReaderIgnoresAClosedPipeAndTheProgramsItStartsDoNot) {
    const QString viewerStatus = WriteViewer(run, "cat /proc/$$/status", ".status");
    ASSERT_NO_FATAL_FAILURE(ViewAnExport(viewerStatus));
    QFile readers("/proc/" + QString::number(process.processId()) + "/status");
    ASSERT_TRUE(readers.open(QIODevice::ReadOnly)) << "the reader ended before its export was viewed";
    const qulonglong pipe = 1ULL << (SIGPIPE - 1);
    EXPECT_NE(IgnoredSignals(readers.readAll()) & pipe, 0u) << "the reader does not ignore SIGPIPE";
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    EXPECT_EQ(Finish(process), 0) << process.readAllStandardError().toStdString();
    QFile viewers(viewerStatus);
    ASSERT_TRUE(viewers.open(QIODevice::ReadOnly));
    EXPECT_EQ(IgnoredSignals(viewers.readAll()) & pipe, 0u) << "the viewer was started with SIGPIPE ignored";
}

// A viewer still open when the reader quits goes on after it (the reader
// never kills what it started), and the reader still ends in order: its
// record of the viewer is no loss the sanitized build's leak check reports.
TEST_F(SignalQuitPipe, AViewerStillOpenWhenTheReaderQuitsGoesOnAfterIt) {
    // It says it is up, then waits for the test's word (a minute at most).
    const QString released = WriteViewer(run,
                                         "touch \"$0.up\"; i=0; while [ ! -e \"$0.go\" ] && [ $i -lt 600 ]; "
                                         "do sleep 0.1; i=$((i + 1)); done; echo released",
                                         ".released");
    ASSERT_NO_FATAL_FAILURE(ViewAnExport(run.File("viewer.up")));
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    const int code = Finish(process);
    QFile(run.File("viewer.go")).open(QIODevice::WriteOnly);
    EXPECT_EQ(code, 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(AwaitFile(released)) << "the viewer did not outlive the reader";
}

INSTANTIATE_TEST_SUITE_P(Programs, SignalQuit,
                         ::testing::Values(Stop{"Ketrin", SIGINT}, Stop{"Palvo", SIGINT}, Stop{"Ketrin2", SIGINT},
                                           Stop{"Palvo2", SIGINT}, Stop{"Ketrin", SIGTERM}, Stop{"Ketrin", SIGHUP}),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                             return std::string(info.param.edition) + "_" + sigabbrev_np(info.param.signal);
                         });

}  // namespace signal_quit_test
