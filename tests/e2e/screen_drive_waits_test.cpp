// The screen drive's waits at the program's end (tests/common/ScreenDrive.h),
// on the real Ketrin on a bare X server that quits at once (Escape): what a
// wait looks for that comes just after the program has ended (a window the X
// server drops late, a file written last) is still seen, and what never
// comes fails the wait with the program's end, not its deadline. And the
// pause between a wait's looks: its time, with no process started for it.
#include "tests/common/ProgramRun.h"
#include "tests/common/ScreenDrive.h"
#include "tests/common/ShellRuns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

struct EndCase {
    const char* name;
    const char* drive;    // runs once the program has quit
    const char* failure;  // what the drive says it waited for in vain, or ""
};

const EndCase kEndCases[] = {
    {"a file that comes a second after the end",
     "( sleep 1; : > \"$dir/after-the-end\" ) &\nwait_for after-the-end\n: > \"$dir/seen\"\n", ""},
    {"a file that never comes", "wait_for never\n: > \"$dir/seen\"\n",
     "the file never (the program ended meanwhile)"},
};

TEST(ScreenDriveWaits, WhatComesJustAfterTheProgramEndsIsSeenAndWhatNeverComesFailsWithTheEnd) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.name);
        fixture::ProgramRun program;
        ASSERT_TRUE(program.WriteSettingsFile(fixture::kQuietStart));
        const QString folder = program.File("drive");
        ASSERT_TRUE(QDir().mkpath(folder));
        fixture::ScreenDrive drive(program, folder);
        // The drive begins once the program has gone: each wait starts after the end.
        const QString driveScript = QString("while running; do nap; done\n") + c.drive;
        const int exitCode = drive.Run(false, "key:Escape", driveScript);
        EXPECT_EQ(exitCode, 0) << drive.Output().toStdString();
        EXPECT_EQ(drive.DriveFailure().toStdString(), c.failure) << drive.Output().toStdString();
        EXPECT_EQ(QFile::exists(folder + "/seen"), *c.failure == '\0');
    }
}

// Five of the drive's pauses (`nap`, tests/common/ShellRuns.h) take their
// half second, and start no process where their pipe is there: a `sleep`
// first on the PATH tells whether one ran. Without the pipe they sleep.
TEST(DrivePauses, TakeTheirTimeAndStartASleepOnlyWithoutTheirPipe) {
    const QString sleep = QStandardPaths::findExecutable("sleep");
    ASSERT_FALSE(sleep.isEmpty()) << "sleep (coreutils) is not installed";
    fixture::ProgramRun run;
    for (const bool withPipe : {true, false}) {
        SCOPED_TRACE(withPipe ? "with the pipe" : "without it");
        const QString folder = run.File(withPipe ? "with" : "without");
        ASSERT_TRUE(QDir().mkpath(folder + "/bin"));
        QFile fake(folder + "/bin/sleep");
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\n: > \"$0.ran\"\nexec '" + QFile::encodeName(sleep) + "' \"$@\"\n");
        fake.close();
        ASSERT_TRUE(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        if (withPipe) ASSERT_TRUE(fixture::MakeNapPipe(folder + "/nap"));
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", folder + "/bin:" + environment.value("PATH"));
        shell.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        shell.start("bash", {"-c", QString(fixture::kShellNap) + "naps=$1\nfor i in 1 2 3 4 5; do nap; done", "naps",
                             folder + "/nap"});
        ASSERT_TRUE(shell.waitForFinished(60000)) << "five pauses of 0.1 s did not end in 60 s";
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
        EXPECT_GE(clock.elapsed(), 500);
        EXPECT_EQ(QFile::exists(folder + "/bin/sleep.ran"), !withPipe);
    }
}

}  // namespace
