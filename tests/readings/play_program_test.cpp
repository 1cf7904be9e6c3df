// The real Ketrin2 (release "2.0") on a copy of the built data and its
// recordings, its play button pressed with the real player of recordings: on
// a machine where no sound server answers the reading starts, the player
// gives up on its output, and the program still ends cleanly; with a sound
// server of the test's own the lit word moves on as the recording plays. In
// the sanitized build: without a leak or undefined-behaviour report of its own.
// Looking for another way to sound leaves nothing in shared memory (/dev/shm).
#include "tests/common/MainWindowFixture.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/SoundServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One pane of the KJV at a verse of Genesis 1 or 2, which have recordings.
QString OneKjvPane(const QString& code = "1:1:1") {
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
Code1=%2
Volume1=1
Chapter1=%3
ParaghFlag3_1=False
)")
        .arg(fixture::kBuiltKjv)
        .arg(code, code.section(':', 1, 1));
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

    // Where the system allows, the run gets a shared memory folder of its own,
    // listed after the run.
    QString refusal;
    const QStringList unshare = fixture::UnshareForMounts(&refusal);
    const QString shm = runtime.path() + "/shm-left";
    const QStringList wrapper =
        unshare.isEmpty() ? QStringList()
                          : QStringList{"unshare"} + unshare +
                                QStringList{"sh", "-c",
                                            "mount -t tmpfs -o size=64m lumora-shm /dev/shm || exit 93\n"
                                            "\"$@\"; rc=$?\nls -A /dev/shm > \"$0\"\nexit $rc",
                                            shm};

    QProcess run;
    program.StartUnder(run, wrapper, "click:20;wait:3000;click:20;wait:500;key:Escape", {"nologo"}, "offscreen");
    ASSERT_TRUE(run.waitForFinished(60000)) << "the program did not end";
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
    EXPECT_FALSE(errors.contains("runtime error")) << errors.toStdString();
    EXPECT_FALSE(program.MessageBoxShown()) << program.MessageBoxLog().toStdString();
    if (unshare.isEmpty()) GTEST_SKIP() << "shared memory was not checked: " << refusal.toStdString();
    QFile left(shm);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly)) << "no listing of the run's /dev/shm";
    EXPECT_EQ(QString::fromLocal8Bit(left.readAll()).toStdString(), "") << "left in shared memory";
}

// The centre of the pixels in the highlight colour of the reading, or an
// invalid point when the face shows none.
QPointF LitCentre(const QImage& face) {
    double x = 0, y = 0;
    int n = 0;
    for (int row = 0; row < face.height(); ++row)
        for (int column = 0; column < face.width(); ++column) {
            const QRgb p = face.pixel(column, row);
            if (qRed(p) > 220 && qGreen(p) > 100 && qGreen(p) < 190 && qBlue(p) < 140) x += column, y += row, ++n;
        }
    return n < 5 ? QPointF(-1, -1) : QPointF(x / n, y / n);
}

// With a sound server to play to, the real Ketrin2's play button on Genesis
// 2:23 reads from there: the lit word moves on as the recording plays, and
// the program still ends cleanly.
TEST(PlayProgram, PlayWithASoundServerMovesTheLitWordOn) {
    const QString sound = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("sound");
    if (!fixture::BuiltDataWindow::Built("pos.dll") || !QDir(sound).exists())
        GTEST_SKIP() << "the data set has no recordings";
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    fixture::ProgramRun program({}, "Ketrin2");
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()));
    ASSERT_TRUE(fixture::CopyTree(sound, program.Folder().App() + "sound"));
    ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane("1:2:23").toUtf8()));
    const QString screen = program.OffscreenScreen(1200, 800);
    ASSERT_FALSE(screen.isEmpty());

    // A grab every second while it reads (a grab between two words, or on a
    // short one, may show nothing lit).
    QStringList grabs;
    QString actions = "wait:500;click:20";
    for (int k = 0; k < 5; ++k) {
        grabs << program.File(QString("reading%1.png").arg(k));
        actions += ";wait:" + QString::number(k == 0 ? 800 : 1000) + ";grab:" + grabs.back();
    }
    QProcess run;
    program.Start(run, actions + ";click:20;wait:300;key:Escape", {"nologo"}, screen);
    ASSERT_TRUE(run.waitForFinished(60000)) << "the program did not end";
    const QString errors = QString::fromLocal8Bit(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Sanitizer")) << errors.toStdString();
    EXPECT_FALSE(program.MessageBoxShown()) << program.MessageBoxLog().toStdString();
    std::vector<QPointF> lit;
    for (const QString& grab : grabs)
        if (const QPointF centre = LitCentre(QImage(grab)); centre.x() >= 0) lit.push_back(centre);
    ASSERT_GE(lit.size(), 2u) << "hardly a word was lit while the reading played";
    double moved = 0;
    for (const QPointF& centre : lit) moved = std::max(moved, QLineF(lit.front(), centre).length());
    EXPECT_GT(moved, 10) << "the lit word stayed where it was";
}

}  // namespace
