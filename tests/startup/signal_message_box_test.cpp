// The real program showing a real message box on an X display of the test's
// own, stopped from outside while the box is up (the start's notice that the
// user's file is only read; the shutdown's "settings not saved"): the box
// closes as its OK would, the program quits in order (exit code 0, the lock
// file gone, nothing more started), and the message's text is on standard
// error, not lost. A stop that itself ends the program shows no box that
// would wait for an answer: its text goes to standard error only.
#include "tests/common/ProgramRun.h"
#include "tests/common/XServer.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using fixture::Finish;
using fixture::kWaitMs;

// Whether `done` came true before `process` ended (kWaitMs at most).
bool BeforeItEnded(const std::function<bool()>& done, QProcess& process) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && process.state() != QProcess::NotRunning && clock.elapsed() < kWaitMs)
        process.waitForFinished(50);
    return done();
}

// What has been written into the pipe whose reading end is `fd`, without
// waiting for more.
QByteArray WrittenSoFar(int fd) {
    QByteArray written;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return written;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) written.append(buffer, n);
    return written;
}

class SignalWhileABoxShows : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
        x = std::make_unique<fixture::XServer>("1024x768x24");
        ASSERT_TRUE(x->Failure().isEmpty()) << x->Failure().toStdString();
    }

    // Starts `run` on the test's display, its boxes real; `actions` once it
    // is idle. With `output` (a descriptor of the test's), the program's
    // standard output and error go there.
    void Start(fixture::ProgramRun& run, QProcess& process, const QString& actions, int output = -1) {
        run.ShowRealMessageBoxes();
        run.SetEnvironment("DISPLAY", x->Display());
        process.setChildProcessModifier([output] {
            std::signal(SIGINT, SIG_DFL);
            std::signal(SIGHUP, SIG_DFL);
            if (output >= 0) {
                ::dup2(output, STDOUT_FILENO);
                ::dup2(output, STDERR_FILENO);
            }
        });
        run.Start(process, actions, {"nologo"}, "xcb");
        ASSERT_TRUE(process.waitForStarted());
    }

    // Whether `run` showed a box before `process` ended.
    static bool BoxUp(const fixture::ProgramRun& run, QProcess& process) {
        return BeforeItEnded([&run] { return !run.BoxesShown().isEmpty(); }, process);
    }

    // Ends `process` (killed when it did not end in time); its exit code, or
    // -1, and in `errors` what it wrote to standard error.
    static int End(QProcess& process, QString* errors) {
        const int code = Finish(process);
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
        return code;
    }

    // A folder in the place of `run`'s settings file: no setting can be kept.
    static bool SettingsCannotBeKept(const fixture::ProgramRun& run) {
        const QString file = run.Folder().Config() + "Lumora.ini";
        return (!QFile::exists(file) || QFile::remove(file)) && QDir().mkpath(file);
    }

    std::unique_ptr<fixture::XServer> x;
};

// The user's file made read-only: the start says it only reads it, in a box
// that is up when the signal comes.
TEST_F(SignalWhileABoxShows, TheStartsNoticeClosesAndTheProgramQuitsBeforeItsWindowComesUp) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        fixture::ProgramRun run;
        ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
        ASSERT_EQ(run.Run("key:Escape"), 0) << "the first start makes the user's data";
        const QString userFile = run.UserData() + "vorla.idx";
        ASSERT_EQ(::chmod(QFile::encodeName(userFile).constData(), 0444), 0);
        const QString idle = run.File("idle");
        QProcess process;
        Start(run, process, "touch:" + idle);
        ASSERT_TRUE(BoxUp(run, process)) << "no box came up";
        ASSERT_EQ(::kill(pid_t(process.processId()), signal), 0);
        QString errors;
        EXPECT_EQ(End(process, &errors), 0) << "killed, or held by the box: " << errors.toStdString();
        EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "the lock file was left";
        EXPECT_FALSE(QFile::exists(idle)) << "the main window came up after the signal";
        EXPECT_TRUE(errors.contains(userFile + " cannot be written, so the program only reads it"))
            << "the notice's text is lost: " << errors.toStdString();
        EXPECT_EQ(run.BoxesShown().size(), 1) << run.BoxesShown().join('|').toStdString();
    }
}

// No settings file can be written: the shutdown the user asked for (Escape)
// says so in a box, and the signal comes while that box is up.
TEST_F(SignalWhileABoxShows, TheShutdownsSettingsNotSavedBoxClosesAndTheProgramEnds) {
    fixture::ProgramRun run;
    ASSERT_TRUE(SettingsCannotBeKept(run));
    const QString settingsFile = run.Folder().Config() + "Lumora.ini";
    QProcess process;
    Start(run, process, "key:Escape");
    ASSERT_TRUE(BoxUp(run, process)) << "no box came up";
    EXPECT_TRUE(run.BoxesShown()[0].contains(settingsFile)) << run.BoxesShown()[0].toStdString();
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    QString errors;
    EXPECT_EQ(End(process, &errors), 0) << "killed, or held by a box: " << errors.toStdString();
    EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "the lock file was left";
    EXPECT_TRUE(errors.contains(settingsFile)) << "the message's text is lost: " << errors.toStdString();
    EXPECT_EQ(run.BoxesShown().size(), 1) << "a box came up after the signal: "
                                          << run.BoxesShown().join('|').toStdString();
}

// The same, and the signal itself ends the program: no box waits for an
// answer, the text is on standard error.
TEST_F(SignalWhileABoxShows, AShutdownBySignalThatCannotKeepTheSettingsSaysSoOnStandardErrorOnly) {
    fixture::ProgramRun run;
    ASSERT_TRUE(SettingsCannotBeKept(run));
    const QString settingsFile = run.Folder().Config() + "Lumora.ini";
    const QString idle = run.File("idle");
    QProcess process;
    Start(run, process, "touch:" + idle);
    ASSERT_TRUE(BeforeItEnded([&idle] { return QFile::exists(idle); }, process)) << "the program did not come up";
    ASSERT_EQ(::kill(pid_t(process.processId()), SIGTERM), 0);
    QString errors;
    EXPECT_EQ(End(process, &errors), 0) << "killed, or held by a box: " << errors.toStdString();
    EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "the lock file was left";
    EXPECT_TRUE(run.BoxesShown().isEmpty()) << run.BoxesShown().join('|').toStdString();
    EXPECT_TRUE(errors.contains(settingsFile)) << "the message's text is lost: " << errors.toStdString();
}

// Its standard output and error a pipe whose reader has gone (`Ketrin nologo
// 2>&1 | tee log`, and Ctrl+C has ended tee), a box up: the data folder cannot
// be made. The stop writes the box's text to that pipe; the write fails, and
// the program ends as the box's OK would end it, never killed by the closed
// pipe, and the private runtime folder it made (the session names none) goes.
TEST_F(SignalWhileABoxShows, AStandardErrorWhoseReaderHasGoneNeverEndsTheProgram) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sigabbrev_np(signal));
        fixture::ProgramRun run;
        // A file where the data folder's path needs a folder.
        const QString plain = run.File("plain");
        ASSERT_TRUE(QFile(plain).open(QIODevice::WriteOnly));
        run.UseUserDataFolder(plain + "/data/");
        const QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid()) << temp.errorString().toStdString();
        run.SetEnvironment("TMPDIR", temp.path());
        run.SetEnvironment("XDG_RUNTIME_DIR", QString());
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        QProcess process;
        Start(run, process, "key:Escape", ends[1]);
        ::close(ends[1]);
        const bool boxUp = BoxUp(run, process);
        // Where no box came up, what the program has said tells why.
        const QByteArray said = boxUp ? QByteArray() : WrittenSoFar(ends[0]);
        ::close(ends[0]);  // the reader is gone
        const std::string how = process.state() != QProcess::NotRunning        ? "still runs"
                                : process.exitStatus() == QProcess::CrashExit ? "was killed"
                                                                              : "ended with status " +
                                                                                    std::to_string(process.exitCode());
        ASSERT_TRUE(boxUp) << "no box came up; the program " << how << ", having said: " << said.toStdString();
        ASSERT_TRUE(run.BoxesShown()[0].contains(plain + "/data/")) << run.BoxesShown()[0].toStdString();
        EXPECT_FALSE(QDir(temp.path()).entryList({"lumora-runtime-*"}, QDir::Dirs | QDir::Hidden).isEmpty())
            << "the program made no runtime folder of its own";
        ASSERT_EQ(::kill(pid_t(process.processId()), signal), 0);
        ASSERT_TRUE(process.waitForFinished(kWaitMs)) << "gave up waiting for the program to end";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit)
            << "killed by signal " << process.exitCode() << " (SIGPIPE is " << SIGPIPE << ")";
        EXPECT_EQ(process.exitCode(), 1) << "the start's end when the data folder cannot be made";
        const QStringList left = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << "left in the temporary folder: " << left.join(' ').toStdString();
        EXPECT_EQ(run.BoxesShown().size(), 1) << run.BoxesShown().join('|').toStdString();
    }
}

}  // namespace
