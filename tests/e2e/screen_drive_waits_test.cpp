// The screen drive's waits at the program's end (tests/common/ScreenDrive.h),
// on the real Ketrin on a bare X server that quits at once (Escape): what a
// wait looks for that comes just after the program has ended (a window the X
// server drops late, a file written last) is still seen, and what never
// comes fails the wait with the program's end, not its deadline.
#include "tests/common/ProgramRun.h"
#include "tests/common/ScreenDrive.h"

#include <QDir>
#include <QFile>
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
        const QString driveScript = QString("while running; do sleep 0.1; done\n") + c.drive;
        const int exitCode = drive.Run(false, "key:Escape", driveScript);
        EXPECT_EQ(exitCode, 0) << drive.Output().toStdString();
        EXPECT_EQ(drive.DriveFailure().toStdString(), c.failure) << drive.Output().toStdString();
        EXPECT_EQ(QFile::exists(folder + "/seen"), *c.failure == '\0');
    }
}

}  // namespace
