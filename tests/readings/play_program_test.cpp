// The real Ketrin2 (release "2.0") on a copy of the built data and its
// recordings, its play button pressed with the real player of recordings on a
// machine where no sound server answers: the reading starts, the player gives
// up on its output, and the program still ends cleanly (in the sanitized
// build: without a leak or undefined-behaviour report of its own).
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One pane of the KJV at Genesis 1, which has a recording.
QString OneKjvPane() {
    return QString(R"([Lumora%202.0]
DisplayMode=1
NotPlayLogoAviFlag=True
LoadTipsFlag=False
LoopPlayFlag=False
WinClosed1=False
WinClosed2=True
WinClosed3=True
WinClosed4=True
Version1=%1
Code1=1:1:1
Volume1=1
Chapter1=1
ParaghFlag3_1=False
)")
        .arg(fixture::kBuiltKjv);
}

TEST(PlayProgram, PlayWithoutASoundServerEndsCleanly) {
    const QString sound = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("sound");
    if (!fixture::BuiltDataWindow::Built("pos.dll") || !QDir(sound).exists())
        GTEST_SKIP() << "the data set has no recordings";
    fixture::ProgramRun program({}, "Ketrin2");
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()));
    ASSERT_TRUE(fixture::CopyTree(sound, program.Folder().App() + "sound"));
    ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane().toUtf8()));
    // No sound server to be found: an empty runtime folder, a server address
    // that leads nowhere.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    program.SetEnvironment("XDG_RUNTIME_DIR", runtime.path());
    program.SetEnvironment("PULSE_SERVER", "unix:" + runtime.path() + "/no-server");
    program.SetEnvironment("PIPEWIRE_REMOTE", runtime.path() + "/no-pipewire");

    QProcess run;
    program.Start(run, "click:20;wait:3000;click:20;wait:500;key:Escape");
    ASSERT_TRUE(run.waitForFinished(60000)) << "the program did not end";
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("runtime error")) << errors.toStdString();
    EXPECT_FALSE(program.MessageBoxShown()) << program.MessageBoxLog().toStdString();
}

}  // namespace
