// The real Ketrin2 (release "2.0") on a copy of the built data and its
// recordings, its play button pressed with the real player of recordings: on
// a machine where no sound server answers, or when the server stops taking
// sound, the reading ends and the program says it plays no sound, and still
// ends cleanly; with a sound server of the test's own the lit word moves on
// as the recording plays, and every fresh start's first play is heard, also
// with every core busy. In the sanitized build: without a leak or
// undefined-behaviour report of its own.
// Looking for another way to sound leaves nothing in shared memory (/dev/shm).
#include "platform/SoundOutput.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProcessState.h"
#include "tests/common/XServer.h"
#include "tests/readings/ProgramReading.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>

namespace readings {
namespace {

// What a run wrote into the file at `path` (its standard error), for a message.
std::string TextOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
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

    // Each press of play once the one before has been answered.
    const QString told = program.File("told");
    QProcess run;
    program.StartUnder(run, wrapper, "click:20;await:" + told + "1;click:20;await:" + told + "2;key:Escape",
                       {"nologo"}, "offscreen");
    for (int presses = 1; presses <= 2; ++presses) {
        const QDeadlineTimer deadline(30000);
        while (fixture::LoggedMessages(program).size() < presses && !deadline.hasExpired()) QThread::msleep(20);
        Touch(told + QString::number(presses));
    }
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

    // A grab each second of the reading heard (a grab between two words, or
    // on a short one, may show nothing lit).
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    QStringList grabs, goes;
    QString actions = "click:20";
    for (int k = 0; k < 5; ++k) {
        grabs << program.File(QString("reading%1.png").arg(k));
        goes << program.File(QString("go%1").arg(k));
        actions += ";await:" + goes.back() + ";grab:" + grabs.back();
    }
    QProcess run;
    program.Start(run, actions + ";click:20;key:Escape", {"nologo"}, screen);
    const qint64 heard = output.WaitForSoundAfter(0, 20000);
    for (int k = 0; k < 5; ++k) {
        if (heard >= 0) output.WaitForBytes(heard + output.BytesFor(800 + 1000 * k), 10000);
        Touch(goes[k]);
    }
    ASSERT_TRUE(run.waitForFinished(60000)) << "the program did not end";
    ASSERT_GE(heard, 0) << "the reading was not heard";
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

// The sound server stops taking sound while the reading plays (a sound
// output that hangs): the player's position, the time its output has
// played, stands still, and instead of keeping a word lit over silence the
// program ends the reading and says it plays no sound.
TEST(PlayProgram, AReadingWhoseOutputStopsEndsAndSaysSo) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!fixture::BuiltDataWindow::Built("pos.dll")) GTEST_SKIP() << "the data set has no recordings";
    QString screen;
    ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:2:23"), Server::Running, &screen));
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
    ASSERT_EQ(exit, 0) << TextOf(errors);
    ASSERT_TRUE(heard) << "the reading was not heard before the output stopped";
    ASSERT_TRUE(told) << "30 s after the output stopped, nothing was said";
    ExpectToldTheReadingIsSilent(program);
    EXPECT_LT(LitCentre(QImage(grab)).x(), 0) << "a word stays lit after the reading ended";
}


// A run driven step by step: each "await:" of its actions waits for a file
// the test makes once it has heard what the step before did.
class Steps {
public:
    explicit Steps(const fixture::ProgramRun& program) : program_(program) {}
    // The await action of step `name`.
    QString Await(const QString& name) const { return "await:" + program_.File("step-" + name); }
    void Go(const QString& name) const { Touch(program_.File("step-" + name)); }

private:
    const fixture::ProgramRun& program_;
};

// A reading of Genesis 1 from its start, paused and resumed five times with
// a second's rest between: every resume is heard. (The sound output kept
// from one start to the next was given less buffer at every start, and
// played nothing from the sixth start on.)
TEST(PlayProgram, FiveResumesAreAllHeard) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:1:1"), Server::Running));
    constexpr int kResumes = 5;
    const Steps steps(program);
    QString actions = "click:20;" + steps.Await("heard0");
    for (int k = 1; k <= kResumes; ++k)
        actions += QString(";click:20;%1;click:20;%2").arg(steps.Await(QString("rested%1").arg(k)),
                                                            steps.Await(QString("heard%1").arg(k)));
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    QProcess run;
    program.Start(run, actions + ";key:Escape");
    QStringList silent;
    qint64 from = 0;  // where the recording stood when the last start was let go
    for (int k = 0; k <= kResumes; ++k) {
        if (output.WaitForSoundAfter(from, 15000) < 0) silent << QString::number(k);
        steps.Go(QString("heard%1").arg(k));
        if (k == kResumes) break;
        // The pause: the output falls quiet, and stays so for the second's rest.
        if (!output.WaitForQuiet(1000, 15000)) silent << QString("%1 (the pause was not quiet)").arg(k);
        from = output.Bytes();
        steps.Go(QString("rested%1").arg(k + 1));
    }
    EXPECT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(silent.isEmpty()) << "starts not heard (0 the first play, then the resumes): "
                                  << silent.join(", ").toStdString();
    EXPECT_FALSE(program.MessageBoxShown()) << fixture::LoggedMessages(program).join('|').toStdString();
}

// Thirty quick presses of play and pause (each starting and stopping the
// output), then a play after a rest: it is heard.
TEST(PlayProgram, APlayAfterThirtyQuickPressesIsHeard) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:1:1"), Server::Running));
    const Steps steps(program);
    QString actions;
    for (int k = 0; k < 30; ++k) actions += "click:20;";
    actions += "touch:" + program.File("pressed") + ";" + steps.Await("rested") + ";click:20;" + steps.Await("heard");
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    QProcess run;
    program.Start(run, actions + ";key:Escape");
    EXPECT_TRUE(WaitForFile(program.File("pressed"), 60000)) << "the presses were not all made";
    EXPECT_TRUE(output.WaitForQuiet(1000, 15000)) << "the output did not fall quiet after the last pause";
    const qint64 from = output.Bytes();
    steps.Go("rested");
    EXPECT_GE(output.WaitForSoundAfter(from, 15000), 0) << "the play after the presses was not heard";
    steps.Go("heard");
    EXPECT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
    EXPECT_FALSE(program.MessageBoxShown()) << fixture::LoggedMessages(program).join('|').toStdString();
}

// The sound server stops answering (held in its tracks) before a press of
// play: the window goes on taking its events (the actions after the press
// run at once, a grab of the screen is made), the reading ends saying it
// plays no sound, and once the server answers again a press of play is
// heard, and Esc ends the program. Held before the first play (the sound
// system not yet met), and after an earlier play past the sound library's
// own timeout of 30 s (the stream it asked for then never comes).
TEST(PlayProgram, AStoppedSoundServerHangsNeitherTheWindowNorLaterReadings) {
    struct Case {
        const char* what;
        bool playedBefore;
        int heldMs;  // from the press; long enough to be the point of the case
    };
    for (const Case c : {Case{"before the first play", false, 10000}, Case{"after an earlier play", true, 36000}}) {
        SCOPED_TRACE(c.what);
        fixture::ProgramRun program({}, "Ketrin2");
        if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
        QString screen;
        ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:1:1"), Server::Fresh, &screen));
        const Steps steps(program);
        const QString before = program.File("before"), after = program.File("after"), grab = program.File("held.png");
        QString actions;
        if (c.playedBefore) actions = "click:20;" + steps.Await("heard0") + ";click:20;" + steps.Await("held") + ";";
        actions += "touch:" + before + ";click:20;touch:" + after + ";grab:" + grab + ";" + steps.Await("answers") +
                   ";click:20;" + steps.Await("heard") + ";key:Escape";
        QProcess run;
        const QString errors = program.File("errors.txt");
        run.setStandardErrorFile(errors);
        if (c.playedBefore) {
            fixture::OutputRecording output;
            ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
            program.Start(run, actions, {"nologo"}, screen);
            EXPECT_GE(output.WaitForSoundAfter(0, 20000), 0) << "the earlier play was not heard";
            steps.Go("heard0");
            EXPECT_TRUE(output.WaitForQuiet(300, 15000)) << "the earlier play did not pause";
            output.End();
            ASSERT_TRUE(fixture::HoldSoundServer(true));
            steps.Go("held");
        } else {
            ASSERT_TRUE(fixture::HoldSoundServer(true));
            program.Start(run, actions, {"nologo"}, screen);
        }
        ASSERT_TRUE(WaitForFile(before, 60000)) << "the run did not come to the press";
        QElapsedTimer held;
        held.start();
        // The actions after the press run about 50 ms apart while the window takes events.
        const bool afterCame = WaitForFile(after, 3000);
        const bool grabbed = WaitForFile(grab, 3000);
        const bool told = WaitForMessage(program, 20000);
        const qint64 toldAfter = held.elapsed();
        // The server held as long as the case asks (the wait is the point).
        while (held.elapsed() < c.heldMs) QThread::msleep(50);
        EXPECT_TRUE(fixture::HoldSoundServer(false));
        fixture::OutputRecording again;
        ASSERT_TRUE(again.Started()) << "parec (of pulseaudio's utilities) did not start";
        steps.Go("answers");
        const bool heard = again.WaitForSoundAfter(0, 20000) >= 0;
        steps.Go("heard");
        const int exit = fixture::Finish(run);
        EXPECT_EQ(exit, 0) << TextOf(errors);
        EXPECT_TRUE(afterCame) << "the window took no events for 3 s after the press of play";
        EXPECT_TRUE(grabbed) << "the window was not drawn for 3 s after the press of play";
        EXPECT_TRUE(told) << "20 s after the press, nothing was said";
        EXPECT_LT(toldAfter, 20000);
        ExpectToldTheReadingIsSilent(program);
        EXPECT_TRUE(heard) << "a play after the server answered again was not heard";
    }
}

// The sound server killed and started anew at the same address, as a
// desktop restarts it, while the reading is paused and while it plays:
// the reading that was playing ends saying it plays no sound (once), and the
// next press of play is heard. (The output kept its connection to the server
// that went, and every later play was silent until the program restarted.)
TEST(PlayProgram, AfterTheSoundServerIsKilledAndStartedAnewThePlayButtonIsHeard) {
    for (const bool whilePlaying : {false, true}) {
        SCOPED_TRACE(whilePlaying ? "killed while the reading plays" : "killed while the reading is paused");
        fixture::ProgramRun program({}, "Ketrin2");
        if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
        ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:1:1"), Server::Running));
        const Steps steps(program);
        const QString pressed = program.File("pressed");
        QString actions = "touch:" + pressed + ";click:20;" + steps.Await("heard") + ";";
        if (!whilePlaying) actions += "click:20;";
        actions += steps.Await("restarted") + ";click:20;" + steps.Await("heard-again") + ";key:Escape";
        QProcess run;
        const QString errors = program.File("errors.txt");
        run.setStandardErrorFile(errors);
        {
            fixture::OutputRecording output;
            ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
            program.Start(run, actions);
            // A start of the program under load (and the sanitizers) takes a while.
            ASSERT_TRUE(WaitForFile(pressed, 120000)) << "the program did not come to the press of play";
            EXPECT_GE(output.WaitForSoundAfter(0, 20000), 0) << "the reading was not heard 20 s after the press";
            steps.Go("heard");
            if (!whilePlaying) EXPECT_TRUE(output.WaitForQuiet(300, 15000)) << "the reading did not pause";
        }
        const QString failure = fixture::RestartSoundServer();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        const bool told = !whilePlaying || WaitForMessage(program, 30000);
        fixture::OutputRecording again;
        ASSERT_TRUE(again.Started()) << "parec (of pulseaudio's utilities) did not start";
        steps.Go("restarted");
        const bool heard = again.WaitForSoundAfter(0, 20000) >= 0;
        steps.Go("heard-again");
        const int exit = fixture::Finish(run);
        EXPECT_EQ(exit, 0) << TextOf(errors);
        EXPECT_TRUE(heard) << "the press of play after the restart was not heard";
        EXPECT_TRUE(told) << "the reading whose server went did not say it plays no sound";
        ExpectToldTheReadingIsSilent(program, whilePlaying ? 1 : 0);
    }
}

// The program is closed while its sound server does not answer (held in
// its tracks), after a pause and while the reading plays: it ends, cleanly
// and within seconds; nothing it does on the way out waits on the server.
TEST(PlayProgram, AQuitWhileTheSoundServerIsHeldEndsInSeconds) {
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "held after a pause" : "held while the reading plays");
        fixture::ProgramRun program({}, "Ketrin2");
        if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
        ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:1:1"), Server::Running));
        const Steps steps(program);
        QString actions = "click:20;" + steps.Await("heard") + ";";
        if (paused) actions += "click:20;";
        actions += steps.Await("held") + ";key:Escape";
        QProcess run;
        const QString errors = program.File("errors.txt");
        run.setStandardErrorFile(errors);
        bool heard = false;
        {
            fixture::OutputRecording output;
            ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
            program.Start(run, actions);
            heard = output.WaitForSoundAfter(0, 20000) >= 0;
            steps.Go("heard");
            if (paused) EXPECT_TRUE(output.WaitForQuiet(300, 15000)) << "the reading did not pause";
        }
        ASSERT_TRUE(fixture::HoldSoundServer(true));
        QElapsedTimer held;
        held.start();
        steps.Go("held");
        // Far more than a clean end takes on a busy machine, far less than
        // the sound library's own timeouts (30 s).
        const bool ended = run.waitForFinished(20000);
        const qint64 endedAfter = held.elapsed();
        EXPECT_TRUE(fixture::HoldSoundServer(false));
        const int exit = !ended                                    ? fixture::Finish(run)
                         : run.exitStatus() == QProcess::NormalExit ? run.exitCode()
                                                                    : -1;
        EXPECT_TRUE(heard) << "the reading was not heard before the server was held";
        EXPECT_TRUE(ended) << "the program had not ended " << endedAfter << " ms after Esc with the server held";
        EXPECT_EQ(exit, 0) << TextOf(errors);
    }
}

// The milliseconds of a recording of the output (8 kHz) that carry sound,
// in pieces of 20 ms.
qint64 SoundMs(const QByteArray& recorded) {
    const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
    qint64 ms = 0;
    for (qsizetype at = 0; at + 160 <= recorded.size() / 2; at += 160) {
        int loud = 0;
        for (qsizetype k = at; k < at + 160; ++k) loud += fixture::OutputRecording::Loud(samples[k]);
        if (loud > 20) ms += 20;
    }
    return ms;
}

// The sound server stops answering mid-reading, the real box says the
// reading plays no sound, and while it is up the server answers again: the
// reading does not play on under the box (at most what the server had
// queued when it stopped, half a second). (It played on for as long as the
// box was up, nothing lit, and stopped only once the box was closed.)
TEST(PlayProgram, NothingIsHeardWhileTheBoxSaysTheReadingPlaysNoSound) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    const fixture::XServer x("1024x768x24");
    ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:1:1"), Server::Running));
    program.SetEnvironment("DISPLAY", x.Display());
    program.ShowRealMessageBoxes();
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    QProcess run;
    const QString errors = program.File("errors.txt");
    run.setStandardErrorFile(errors);
    program.Start(run, "click:20", {"nologo"}, "xcb");
    const bool heard = output.Hears(20000, 1);
    bool boxUp = false;
    qint64 soundUnderTheBox = -1;
    if (heard) {
        ASSERT_TRUE(fixture::HoldSoundServer(true));
        const QDeadlineTimer deadline(30000);
        while (!(boxUp = !program.BoxesShown().isEmpty()) && run.state() != QProcess::NotRunning &&
               !deadline.hasExpired())
            run.waitForFinished(50);
        EXPECT_TRUE(fixture::HoldSoundServer(false));
        // Ten seconds of what the output plays once the server answers again
        // (the output that played on under the box came back some seconds later).
        const qint64 answered = output.Bytes();
        if (output.WaitForBytes(answered + output.BytesFor(10000), 30000))
            soundUnderTheBox = SoundMs(output.Recorded(answered));
    }
    if (run.state() != QProcess::NotRunning) ::kill(pid_t(run.processId()), SIGTERM);  // closes the box as its OK
    const int exit = fixture::Finish(run);
    EXPECT_EQ(exit, 0) << TextOf(errors);
    ASSERT_TRUE(heard) << "the reading was not heard before the server stopped";
    ASSERT_TRUE(boxUp) << "30 s after the server stopped, no box said the reading plays no sound";
    ASSERT_GE(soundUnderTheBox, 0) << "the output's monitor recorded nothing once the server answered again";
    EXPECT_LE(soundUnderTheBox, 700) << "the reading played on under the box";
    EXPECT_EQ(program.BoxesShown().size(), 1) << program.BoxesShown().join('|').toStdString();
}

// What one start of a reading showed: the centre of the light at the press
// and when the reading was first heard, how long the first unit sounds, and
// how much of the reading the server had played when that second look was
// taken.
struct FirstHearing {
    QPointF atPress, whenHeard;
    qint64 unitMs = 0, heardMs = 0;
    QString said;  // the messages the run logged
    // Looked at while the first unit was still heard, with room for the
    // player's place to run on by the clock past the server's last word.
    bool InTime() const { return heardMs + platform::kPlayedReachMs < unitMs; }
};

// The first byte at or after `onset` that begins `quietMs` without sound
// (the gap after a unit), or -1 where the recording has none yet.
qint64 FirstQuietAfter(const fixture::OutputRecording& output, qint64 onset, int quietMs) {
    const QByteArray recorded = output.Recorded(onset);
    const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
    const qsizetype count = recorded.size() / 2, needed = fixture::OutputRecording::BytesFor(quietMs) / 2;
    qsizetype quiet = 0;
    for (qsizetype k = 0; k < count; ++k) {
        quiet = fixture::OutputRecording::Loud(samples[k]) ? 0 : quiet + 1;
        if (quiet == needed) return onset - onset % 2 + (k + 1 - needed) * 2;
    }
    return -1;
}

// Starts Ketrin2 on a fresh sound server at John 3:16 in a pane of
// characters, the server held for `heldMs` from just after the press, and
// looks at the window at the press and as soon as the reading is heard: the
// server is held in its tracks then, so what it played by the look is what
// its recorded output carries once nothing more comes (a clock, or what the
// recording had carried when the look came, is stretched by a loaded
// machine: the recorder may be the one held back).
void HearFirstPlay(int heldMs, FirstHearing* seen) {
    fixture::ProgramRun program({}, "Ketrin2");
    ASSERT_TRUE(WithRecordings(program));
    ASSERT_TRUE(program.WriteSettingsFile(OnePane("43:3:16", false, true).toUtf8()));
    const QString screen = program.OffscreenScreen(1200, 800);
    ASSERT_FALSE(screen.isEmpty());
    const QString pressed = program.File("pressed.png"), heard = program.File("heard.png");
    const Steps steps(program);
    const QString failure = fixture::StartFreshSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    QProcess run;
    // Held once the program is up and idle, just before the press.
    const QString ready = program.File("ready");
    const QString hold = heldMs > 0 ? "touch:" + ready + ";" + steps.Await("held") + ";" : QString();
    program.Start(run,
                  hold + "click:20;grab:" + pressed + ";" + steps.Await("heard") + ";grab:" + heard + ";" +
                      steps.Await("measured") + ";click:20;key:Escape",
                  {"nologo"}, screen);
    if (heldMs > 0) {
        ASSERT_TRUE(WaitForFile(ready, 60000)) << "the program did not come to the press";
        ASSERT_TRUE(fixture::HoldSoundServer(true));
        steps.Go("held");
        QElapsedTimer since;
        since.start();
        ASSERT_TRUE(WaitForFile(pressed, 60000)) << "the press was not made";
        // The server held as long as the case asks (the wait is the point).
        while (since.elapsed() < heldMs) QThread::msleep(20);
        EXPECT_TRUE(fixture::HoldSoundServer(false));
    }
    const qint64 onset = output.WaitForSoundAfter(0, 20000);
    const bool heldAtOnset = onset >= 0 && fixture::HoldSoundServer(true);
    // All that the server played before it was held: once the recording
    // has grown no more for half a second.
    const auto recorded = [&] {
        output.SoundAfter(output.Bytes());  // reads what has come
        return output.Bytes();
    };
    const qint64 playedByThen = heldAtOnset ? fixture::Settled(recorded, 500) : output.Bytes();
    steps.Go("heard");
    const bool looked = onset >= 0 && WaitForFile(heard, 30000);
    // The server goes on with what it was handed: the rest of the first
    // unit, and the pause after it (the reading plays on until the next step).
    if (heldAtOnset) EXPECT_TRUE(fixture::HoldSoundServer(false));
    qint64 unitEnd = onset < 0 ? -1 : FirstQuietAfter(output, onset, 30);
    if (onset >= 0 && unitEnd < 0 && output.WaitForQuiet(30, 10000)) unitEnd = FirstQuietAfter(output, onset, 30);
    steps.Go("measured");
    EXPECT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
    ASSERT_TRUE(onset < 0 || heldAtOnset) << "the sound server could not be held once the reading was heard";
    ASSERT_GE(onset, 0) << "the reading was not heard";
    ASSERT_TRUE(looked) << "the window was not looked at once the reading was heard";
    ASSERT_GE(unitEnd, 0) << "the first unit did not end in a pause";
    seen->said = fixture::LoggedMessages(program).join('|');
    seen->atPress = LitCentre(QImage(pressed));
    seen->whenHeard = LitCentre(QImage(heard));
    seen->unitMs = fixture::OutputRecording::MsFor(unitEnd - onset);
    seen->heardMs = fixture::OutputRecording::MsFor(playedByThen - onset);
}

// On a sound server that has just started, the output plays the first
// stream it is given late; a server that stops answering for a while just
// after the press (held in its tracks for 2 s) plays it later still: a
// Chinese reading from John 3:16 shows the same lit character (神) when its
// first sound is heard as when play was pressed; the light waits for the
// sound instead of running on meanwhile. Judged where the server was held
// (and the look taken) while the first character was still being played: a
// loaded machine may let the test hold it only later, when the light has
// rightly moved on; such a start is tried again, and where every one was
// held late, the test cannot judge.
TEST(PlayProgram, OnAFreshSoundServerTheFirstCharacterIsLitWhenItIsHeard) {
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    struct Case {
        const char* what;
        int heldMs;  // the server held from just after the press
    };
    constexpr int kAttempts = 3;
    QStringList unjudged;
    for (const Case c : {Case{"as it starts", 0}, Case{"held for 2 s after the press", 2000}}) {
        SCOPED_TRACE(c.what);
        FirstHearing seen;
        QStringList late;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            seen = {};
            ASSERT_NO_FATAL_FAILURE(HearFirstPlay(c.heldMs, &seen));
            if (seen.InTime()) break;
            late << QString("%1 of %2 ms").arg(seen.heardMs).arg(seen.unitMs);
        }
        if (!seen.InTime()) {
            unjudged << QString("%1 (held after %2)").arg(c.what, late.join(", "));
            continue;
        }
        ASSERT_GE(seen.atPress.x(), 0) << "no character was lit at the press";
        ASSERT_GE(seen.whenHeard.x(), 0) << "no character was lit when the reading was first heard (" << seen.heardMs
                                         << " ms into the first character's " << seen.unitMs
                                         << " ms; messages: " << seen.said.toStdString() << ")";
        EXPECT_LT(QLineF(seen.atPress, seen.whenHeard).length(), 3)
            << "with the server held as the reading was first heard (" << seen.heardMs
            << " ms into the first character's " << seen.unitMs << " ms), the light was at (" << seen.whenHeard.x() << ", " << seen.whenHeard.y()
            << ") instead of on the first character at (" << seen.atPress.x() << ", " << seen.atPress.y() << ")";
    }
    if (!unjudged.isEmpty())
        GTEST_SKIP() << "the machine was too loaded to hold the server while the first character was heard: "
                     << unjudged.join("; ").toStdString();
}

// A reading of Genesis 1 whose sound server stops answering for 2 s while
// it plays (held in its tracks: nothing is heard meanwhile): the light
// stays where it was when the sound stopped, and the reading goes on once
// the server answers again.
TEST(PlayProgram, WhileTheSoundServerStallsTheLightWaits) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    QString screen;
    ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:1:1"), Server::Running, &screen));
    const Steps steps(program);
    const QString stalled = program.File("stalled.png"), later = program.File("later.png");
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    QProcess run;
    program.Start(run,
                  "click:20;" + steps.Await("held") + ";grab:" + stalled + ";" + steps.Await("later") + ";grab:" +
                      later + ";" + steps.Await("answers") + ";click:20;key:Escape",
                  {"nologo"}, screen);
    const qint64 heard = output.WaitForSoundAfter(0, 20000);
    // A second of the reading heard, then the server held.
    const bool playedOn = heard >= 0 && output.WaitForBytes(heard + output.BytesFor(1000), 10000);
    if (playedOn) ASSERT_TRUE(fixture::HoldSoundServer(true));
    steps.Go("held");
    const bool grabbed = WaitForFile(stalled, 20000);
    QElapsedTimer held;
    held.start();
    // The server held for 2 s after the first look (the wait is the point).
    while (grabbed && held.elapsed() < 2000) QThread::msleep(20);
    steps.Go("later");
    const bool grabbedLater = WaitForFile(later, 20000);
    EXPECT_TRUE(fixture::HoldSoundServer(false));
    const qint64 quietAt = output.Bytes();
    const bool goesOn = output.WaitForSoundAfter(quietAt, 10000) >= 0;
    steps.Go("answers");
    EXPECT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
    ASSERT_TRUE(playedOn) << "the reading was not heard for a second";
    ASSERT_TRUE(grabbed && grabbedLater) << "the window was not drawn while the server was held";
    const QPointF atStall = LitCentre(QImage(stalled)), afterIt = LitCentre(QImage(later));
    ASSERT_GE(atStall.x(), 0) << "no word was lit when the server was held";
    ASSERT_GE(afterIt.x(), 0) << "no word was lit 2 s later";
    EXPECT_LT(QLineF(atStall, afterIt).length(), 3)
        << "with nothing heard for 2 s the light moved from (" << atStall.x() << ", " << atStall.y() << ") to ("
        << afterIt.x() << ", " << afterIt.y() << ")";
    EXPECT_TRUE(goesOn) << "the reading did not go on once the server answered again";
    EXPECT_FALSE(program.MessageBoxShown()) << fixture::LoggedMessages(program).join('|').toStdString();
}

// A reading of Genesis 1 whose program gets no CPU for 10 s, as an
// overloaded machine does to it (stopped with SIGSTOP, then let go on):
// alone, and with its sound server, which loses the CPU half a second
// before the program and gets it back 2 s after it. The reading goes on,
// heard late, with no message that it plays no sound (the watch for a play
// that stands still counted the time the program was stopped as time the
// server left it silent), and the program's standard error carries none of
// the media framework's chatter.
TEST(PlayProgram, AReadingWhoseProgramGetsNoCpuForAWhileGoesOnHeardLate) {
    struct Case {
        const char* what;
        bool serverToo;
        int serverBeforeMs, serverAfterMs;  // the server's stop before and after the program's
    };
    for (const Case c :
         {Case{"the program stopped", false, 0, 0}, Case{"the program and its sound server stopped", true, 500, 2000}}) {
        SCOPED_TRACE(c.what);
        fixture::ProgramRun program({}, "Ketrin2");
        if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
        ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:1:1"), Server::Running));
        const QString done = program.File("done");
        fixture::OutputRecording output;
        ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
        QProcess run;
        const QString errors = program.File("errors.txt");
        run.setStandardErrorFile(errors);
        program.Start(run, "click:20;await:" + done + ";key:Escape");
        const auto pid = pid_t(run.processId());
        // A second of the reading heard, then the program stopped.
        const bool heard = output.Hears(20000, 1);
        bool stopped = false;
        if (heard) {
            // The stops as long as the case asks, the program's for 10 s, more
            // than the watch allows a play to stand still (the waits are the point).
            QElapsedTimer since;
            if (c.serverToo) ASSERT_TRUE(fixture::HoldSoundServer(true));
            since.start();
            while (since.elapsed() < c.serverBeforeMs) QThread::msleep(20);
            ASSERT_EQ(::kill(pid, SIGSTOP), 0);
            const QDeadlineTimer deadline(5000);
            while (!(stopped = fixture::ProcessState(pid) == 'T') && !deadline.hasExpired()) QThread::msleep(10);
            since.start();
            while (since.elapsed() < 10000) QThread::msleep(50);
            ::kill(pid, SIGCONT);
            since.start();
            while (since.elapsed() < c.serverAfterMs) QThread::msleep(20);
            if (c.serverToo) EXPECT_TRUE(fixture::HoldSoundServer(false));
        }
        // The reading goes on: sound 3 s after all runs again.
        const qint64 resumed = output.Bytes();
        const bool goesOn = heard && output.WaitForSoundAfter(resumed + output.BytesFor(3000), 20000) >= 0;
        Touch(done);
        EXPECT_EQ(fixture::Finish(run), 0) << TextOf(errors);
        ASSERT_TRUE(heard) << "the reading was not heard before the program was stopped";
        ASSERT_TRUE(stopped) << "the program was not seen stopped";
        EXPECT_TRUE(goesOn) << "the reading did not go on once the program ran again";
        EXPECT_FALSE(program.MessageBoxShown()) << fixture::LoggedMessages(program).join('|').toStdString();
        const QString said = QString::fromStdString(TextOf(errors));
        EXPECT_FALSE(said.contains(">>>>") || said.contains(QRegularExpression(R"(\[\w+ @ 0x)")))
            << "the media framework's lines on the program's standard error:\n" << said.toStdString();
    }
}

// A session that names no runtime folder (XDG_RUNTIME_DIR unset), whose user
// started a sound server as such a user does (pulseaudio -D): the server's
// socket lies where the sound library's own fallback finds it, in the
// temporary folder through a link in the home's configuration folder, and
// the reading is heard there, not in the run's own runtime folder.
TEST(PlayProgram, WithoutARuntimeFolderTheUsersOwnSoundServerHearsTheReading) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_TRUE(WithRecordings(program));
    ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane("1:1:1").toUtf8()));
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid()) << temp.errorString().toStdString();
    const QString home = temp.filePath("home"), tmp = temp.filePath("tmp");
    const fixture::UsersSoundServer server(home, tmp);
    ASSERT_TRUE(server.Failure().isEmpty()) << server.Failure().toStdString();
    fixture::OutputRecording output(server.Address(), server.Cookie());
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    program.SetEnvironment("HOME", home);
    program.SetEnvironment("TMPDIR", tmp);
    for (const char* key : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_SERVER", "PULSE_COOKIE"})
        program.SetEnvironment(key, QString());

    const QString heardFile = program.File("heard");
    QProcess run;
    program.Start(run, "click:20;await:" + heardFile + ";key:Escape");
    const bool heard = output.WaitForSoundAfter(0, 30000) >= 0;
    Touch(heardFile);
    EXPECT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(heard) << "the reading was not heard; the run said: "
                       << fixture::LoggedMessages(program).join('|').toStdString();
}

// The programs the reader starts (here the desktop's opener, for the help
// page) get the environment it was started with: nothing the player of
// recordings set for itself.
TEST(PlayProgram, TheProgramsItStartsGetItsEnvironmentAsItWasGiven) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_TRUE(WithRecordings(program));
    ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane("1:1:1").toUtf8()));
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString seen = program.File("opener-environment");
    QFile opener(bin.filePath("xdg-open"));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\n/usr/bin/env > '" + QFile::encodeName(seen) + "'\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    program.SetEnvironment("PATH", bin.path() + ":" + qEnvironmentVariable("PATH"));
    QProcess run;
    ASSERT_FALSE(qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) << "the test's own environment names a backend";
    program.Start(run, "key:F1;await:" + seen + ";key:Escape");
    EXPECT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
    QFile environment(seen);
    ASSERT_TRUE(environment.open(QIODevice::ReadOnly)) << "the opener was not started";
    const QString text = QString::fromLocal8Bit(environment.readAll());
    EXPECT_FALSE(text.contains("QT_MEDIA_BACKEND")) << text.toStdString();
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
}  // namespace readings
