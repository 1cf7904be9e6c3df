// The real Ketrin2 (release "2.0") on a copy of the built data and its
// recordings, its play button pressed with the real player of recordings: on
// a machine where no sound server answers, or when the server stops taking
// sound, the reading ends and the program says it plays no sound, and still
// ends cleanly; with a sound server of the test's own the lit word moves on
// as the recording plays, and every fresh start's first play is heard, also
// with every core busy. In the sanitized build: without a leak or
// undefined-behaviour report of its own.
// Looking for another way to sound leaves nothing in shared memory (/dev/shm).
#include "tests/common/MainWindowFixture.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/SoundServer.h"
#include "tests/common/XServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>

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

// The message that the reading plays no sound, in both scripts, from the
// interface texts the data set is built from.
QStringList SilentReadingMessages() {
    QFile table(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tools/databuilder/sources/main/string.tsv");
    if (!table.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : table.readAll().split('\n'))
        if (line.startsWith("390\t")) return QString::fromUtf8(line).split('\t').mid(1, 2);
    return {};
}

// The run logged `times` messages, each that the reading plays no sound.
void ExpectToldTheReadingIsSilent(const fixture::ProgramRun& program, int times = 1) {
    const QStringList told = fixture::LoggedMessages(program);
    const QStringList silent = SilentReadingMessages();
    ASSERT_EQ(silent.size(), 2) << "no interface text 390";
    ASSERT_EQ(told.size(), times) << told.join('|').toStdString();
    for (const QString& message : told)
        EXPECT_TRUE(message.endsWith(silent[0]) || message.endsWith(silent[1])) << message.toStdString();
}

TEST(PlayProgram, PlayWithoutASoundServerSaysSoAndEndsCleanly) {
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
    ExpectToldTheReadingIsSilent(program, 2);  // each press of play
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

// Every core kept busy by a shell loop of its own until the object goes (or
// three minutes at most, or with the test process should that die).
class BusyCores {
public:
    BusyCores() {
        for (int k = std::max(1, QThread::idealThreadCount()); k > 0; --k) {
            auto loop = std::make_unique<QProcess>();
            loop->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
            // timeout passes a SIGTERM on to the loop.
            loop->start("timeout", {"180", "sh", "-c", "while :; do :; done"});
            loops_.push_back(std::move(loop));
        }
    }
    bool Running() {
        for (auto& loop : loops_)
            if (!loop->waitForStarted(10000)) return false;
        return true;
    }
    ~BusyCores() {
        for (auto& loop : loops_) loop->terminate();
        for (auto& loop : loops_)
            if (!loop->waitForFinished(5000)) loop->kill();
    }

private:
    std::vector<std::unique_ptr<QProcess>> loops_;
};

// A Ketrin2 folder with the built data and recordings; false when the data
// set has none (the test is then skipped).
bool WithRecordings(fixture::ProgramRun& program) {
    const QString sound = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("sound");
    if (!fixture::BuiltDataWindow::Built("pos.dll") || !QDir(sound).exists()) return false;
    return fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()) &&
           fixture::CopyTree(sound, program.Folder().App() + "sound");
}

void Touch(const QString& path) { QFile(path).open(QIODevice::WriteOnly); }

// Twenty fresh starts of the real Ketrin2, one after the other with every
// core busy, each pressing play on Genesis 2:23: the first play of each is
// heard on the sound server's output (a player whose stream carries only
// silence fails it).
TEST(PlayProgram, EveryFirstPlayIsHeardWithEveryCoreBusy) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!fixture::BuiltDataWindow::Built("pos.dll")) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_TRUE(WithRecordings(program));
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    const QString heard = program.File("heard");
    constexpr int kStarts = 20;
    QStringList silent;
    BusyCores busy;
    ASSERT_TRUE(busy.Running()) << "the busy loops did not start";
    // Three silent starts settle it: the run stops there rather than wait out the rest.
    for (int start = 1; start <= kStarts && silent.size() < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        QFile::remove(heard);
        // A new user's first start each time: settings and data made anew.
        program.UseUserDataFolder(program.File(QString("user%1/").arg(start)));
        ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane("1:2:23").toUtf8()));
        fixture::OutputRecording sound;
        ASSERT_TRUE(sound.Started()) << "parec (of pulseaudio's utilities) did not start";
        QProcess run;
        program.Start(run, "wait:500;click:20;await:" + heard + ";key:Escape");
        // The program's start, the file's load and the stream's start on a
        // busy machine take a few seconds; a silent stream never comes through.
        if (!sound.Hears(15000))
            silent << QString("%1 (%2 bytes recorded)").arg(start).arg(sound.Bytes());
        Touch(heard);
        ASSERT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
        EXPECT_FALSE(program.MessageBoxShown()) << fixture::LoggedMessages(program).join('|').toStdString();
    }
    EXPECT_TRUE(silent.isEmpty()) << "silent first plays of " << kStarts << ": " << silent.join(", ").toStdString();
}

// The sound server stops taking sound while the reading plays (a sound
// output that hangs): the player's position, the time its output has
// played, stands still, and instead of keeping a word lit over silence the
// program ends the reading and says it plays no sound.
TEST(PlayProgram, AReadingWhoseOutputStopsEndsAndSaysSo) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!fixture::BuiltDataWindow::Built("pos.dll")) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_TRUE(WithRecordings(program));
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane("1:2:23").toUtf8()));
    const QString screen = program.OffscreenScreen(1200, 800);
    ASSERT_FALSE(screen.isEmpty());
    const QString held = program.File("held"), grab = program.File("after.png");
    fixture::OutputRecording sound;
    ASSERT_TRUE(sound.Started()) << "parec (of pulseaudio's utilities) did not start";
    QProcess run;
    // Into a file: the player's complaints while the output hangs would fill a pipe read only at the end.
    const QString errors = program.File("errors.txt");
    run.setStandardErrorFile(errors);
    program.Start(run, "click:20;await:" + held + ";grab:" + grab + ";key:Escape", {"nologo"}, screen);
    // Held once the start has settled (the player seeks just after it starts).
    const bool heard = sound.Hears(20000, 2);
    sound.End();
    bool told = false;
    if (heard) {
        ASSERT_TRUE(fixture::HoldSoundServer(true));
        const QDeadlineTimer deadline(30000);
        while (!(told = program.MessageBoxShown()) && !deadline.hasExpired()) QThread::msleep(100);
        EXPECT_TRUE(fixture::HoldSoundServer(false));
    }
    Touch(held);
    const int exit = fixture::Finish(run);
    QFile errorText(errors);
    errorText.open(QIODevice::ReadOnly);
    ASSERT_EQ(exit, 0) << errorText.readAll().toStdString();
    ASSERT_TRUE(heard) << "the reading was not heard before the output stopped";
    ASSERT_TRUE(told) << "30 s after the output stopped, nothing was said";
    ExpectToldTheReadingIsSilent(program);
    EXPECT_LT(LitCentre(QImage(grab)).x(), 0) << "a word stays lit after the reading ended";
}

// No sound server answers, so the reading's "plays no sound" shows in a real
// box on an X display of the test's own; while it is up the program is told
// to quit (a termination; the application quitting, as at the session's
// end). It ends cleanly: the box closes as its OK would, nothing the reading
// holds across the box is freed under it (the sanitized build reports any
// touch of freed memory), the lock file goes, and the text is on standard
// error, not lost.
TEST(PlayProgram, AQuitWhileTheSilentReadingIsSaidEndsCleanly) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    const fixture::XServer x("1024x768x24");
    ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "a termination" : "the application quitting");
        fixture::ProgramRun program({}, "Ketrin2");
        if (!WithRecordings(program)) GTEST_SKIP() << "the data set has no recordings";
        ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane().toUtf8()));
        QTemporaryDir runtime;
        ASSERT_TRUE(runtime.isValid());
        program.SetEnvironment("XDG_RUNTIME_DIR", runtime.path());
        program.SetEnvironment("PULSE_SERVER", "unix:" + runtime.path() + "/no-server");
        program.SetEnvironment("PIPEWIRE_REMOTE", runtime.path() + "/no-pipewire");
        program.SetEnvironment("DISPLAY", x.Display());
        program.ShowRealMessageBoxes();
        const QString quit = program.File("quit"), errors = program.File("errors.txt");
        QProcess run;
        run.setStandardErrorFile(errors);
        program.Start(run, bySignal ? "click:20" : "click:20;await:" + quit + ";quit", {"nologo"}, "xcb");
        ASSERT_TRUE(run.waitForStarted());
        const QDeadlineTimer deadline(60000);
        while (program.BoxesShown().isEmpty() && run.state() != QProcess::NotRunning && !deadline.hasExpired())
            run.waitForFinished(50);
        ASSERT_FALSE(program.BoxesShown().isEmpty()) << "no box said the reading plays no sound";
        if (bySignal)
            ASSERT_EQ(::kill(pid_t(run.processId()), SIGTERM), 0);
        else
            Touch(quit);
        const int exit = fixture::Finish(run);
        QFile errorFile(errors);
        errorFile.open(QIODevice::ReadOnly);
        const QString said = QString::fromLocal8Bit(errorFile.readAll());
        EXPECT_EQ(exit, 0) << said.toStdString();
        EXPECT_FALSE(said.contains("Sanitizer")) << said.toStdString();
        EXPECT_FALSE(said.contains("runtime error")) << said.toStdString();
        EXPECT_FALSE(QFile::exists(program.UserData() + "Lumora.lock")) << "the lock file was left";
        const QStringList silent = SilentReadingMessages();
        ASSERT_EQ(silent.size(), 2) << "no interface text 390";
        EXPECT_TRUE(said.contains(silent[0]) || said.contains(silent[1])) << "the message's text is lost";
        EXPECT_EQ(program.BoxesShown().size(), 1) << program.BoxesShown().join('|').toStdString();
    }
}

}  // namespace
