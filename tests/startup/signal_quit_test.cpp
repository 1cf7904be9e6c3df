// The real program stopped by a signal from outside: Ctrl+C in its terminal
// (SIGINT), the session's end (SIGHUP) or a service manager (SIGTERM) end it
// as the user's own quit does, in every edition and release: exit code 0,
// the session's settings written, the data folder's lock file gone.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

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

// A stop from outside at any moment of the start, from the moment the lock
// is taken (during the start-up logo, or while the data is read), quits as
// well: exit code 0 and no lock file left.
TEST(SignalQuitAtTheStart, AnInterruptFromTheMomentTheLockIsTakenQuitsWithoutLeavingIt) {
    for (const bool logo : {true, false}) {
        SCOPED_TRACE(logo ? "during the logo" : "while the data is read");
        fixture::ProgramRun run;
        ASSERT_TRUE(run.WriteSettingsFile("[Lumora%201.0]\nLoadTipsFlag=False\n"));
        QProcess process;
        process.setChildProcessModifier([] { std::signal(SIGINT, SIG_DFL); });
        run.Start(process, "", logo ? QStringList() : QStringList{"nologo"});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(MadeBeforeItEnded(run.UserData() + "Lumora.lock", process)) << "the lock was never taken";
        ASSERT_EQ(::kill(pid_t(process.processId()), SIGINT), 0);
        EXPECT_EQ(Finish(process), 0) << "killed by the signal, or it did not end";
        EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "the lock file was left";
    }
}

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

INSTANTIATE_TEST_SUITE_P(Programs, SignalQuit,
                         ::testing::Values(Stop{"Ketrin", SIGINT}, Stop{"Palvo", SIGINT}, Stop{"Ketrin2", SIGINT},
                                           Stop{"Palvo2", SIGINT}, Stop{"Ketrin", SIGTERM}, Stop{"Ketrin", SIGHUP}),
                         [](const ::testing::TestParamInfo<Stop>& info) {
                             return std::string(info.param.edition) + "_" + sigabbrev_np(info.param.signal);
                         });

}  // namespace signal_quit_test
