// The real Ketrin2 reading aloud while every core is kept busy by loops of
// the test's own. These tests load the machine on purpose, so they run alone
// (RUN_SERIAL): each first play of a fresh start is heard, loop play goes
// on from the end of a chapter into the next, a play whose player's
// thread, or whose decoding, load holds back is heard late, and a sound
// server that stopped answering is told in time.
#include "tests/readings/ProgramReading.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <optional>

#include <gtest/gtest.h>

namespace readings {
namespace {

// Twenty fresh starts of the real Ketrin2, one after the other with every
// core busy, each pressing play on Genesis 2:23: the first play of each is
// heard on the sound server's output (a player whose stream carries only
// silence fails it). The loops run from before each start until the play is
// heard (or not), and end before the quit: the play is judged under load,
// and the quit (with the sanitizers' leak check) spends no loops' time.
TEST(PlayProgram, EveryFirstPlayIsHeardWithEveryCoreBusy) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_TRUE(WithRecordings(program));
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    const QString heard = program.File("heard");
    constexpr int kStarts = 20;
    QStringList silent;
    // Three silent starts settle it: the run stops there rather than wait out the rest.
    for (int start = 1; start <= kStarts && silent.size() < 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        QFile::remove(heard);
        // A new user's first start each time: settings and data made anew.
        program.UseUserDataFolder(program.File(QString("user%1/").arg(start)));
        ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane("1:2:23").toUtf8()));
        fixture::OutputRecording sound;
        ASSERT_TRUE(sound.Started()) << "parec (of pulseaudio's utilities) did not start";
        std::optional<BusyCores> busy(std::in_place);
        ASSERT_TRUE(busy->Running()) << "the busy loops did not start";
        QProcess run;
        program.Start(run, "click:20;await:" + heard + ";key:Escape");
        // The program's start, the file's load and the stream's start on a
        // busy machine take some seconds; a silent stream never comes through,
        // and a player that gives up says so.
        const QDeadlineTimer deadline(60000);
        while (!sound.Heard() && !program.MessageBoxShown() && !deadline.hasExpired())
            sound.WaitForBytes(sound.Bytes() + 1, 200);
        if (!sound.Heard()) silent << QString("%1 (%2 bytes recorded)").arg(start).arg(sound.Bytes());
        busy.reset();
        Touch(heard);
        ASSERT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
        EXPECT_FALSE(program.MessageBoxShown()) << fixture::LoggedMessages(program).join('|').toStdString();
    }
    EXPECT_TRUE(silent.isEmpty()) << "silent first plays of " << kStarts << ": " << silent.join(", ").toStdString();
}

// Loop play from the last verse of Genesis 1 with two busy loops on every
// core, four fresh starts: each reading reaches the end of the chapter and
// goes on reading Genesis 2 (the end of the recording is the end of the
// sound played, not a time the output's clock may never show). The loops
// run from just before the press of play until the reading is judged: the
// program's start and quit (other tests' subject) take no loops' time.
TEST(PlayProgram, LoopPlayGoesOnIntoTheNextChapterUnderLoad) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_TRUE(WithRecordings(program));
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    const QString done = program.File("done"), ready = program.File("ready"), go = program.File("go");
    constexpr int kRuns = 4;
    // Genesis 1:31 is read in under 10 s (the rest of the recording after
    // its first sound): 20 s after that sound the reading is well into
    // Genesis 2, whose pauses are all under a second.
    constexpr int kIntoTheNextMs = 20000;
    QStringList stopped;
    for (int k = 1; k <= kRuns; ++k) {
        SCOPED_TRACE("run " + std::to_string(k));
        for (const QString& file : {done, ready, go}) QFile::remove(file);
        program.UseUserDataFolder(program.File(QString("user%1/").arg(k)));
        ASSERT_TRUE(program.WriteSettingsFile(OnePane("1:1:31", true).toUtf8()));
        fixture::OutputRecording sound;
        ASSERT_TRUE(sound.Started()) << "parec (of pulseaudio's utilities) did not start";
        QProcess run;
        program.Start(run, "touch:" + ready + ";await:" + go + ";click:20;await:" + done + ";key:Escape");
        // A start of the program under the sanitizers beside other tests takes a while.
        const bool started = WaitForFile(ready, 60000);
        std::optional<BusyCores> busy;
        if (started) busy.emplace(2);
        const bool loaded = started && busy->Running();
        Touch(go);
        const qint64 heard = loaded ? sound.WaitForSoundAfter(0, 20000) : -1;
        bool readsOn = false;
        if (heard >= 0) {
            // Until the reading should be into the next chapter, or it said it plays no sound.
            const QDeadlineTimer deadline(kIntoTheNextMs + 30000);
            const qint64 until = heard + sound.BytesFor(kIntoTheNextMs);
            while (sound.Bytes() < until && !program.MessageBoxShown() && !deadline.hasExpired())
                sound.WaitForBytes(std::min(until, sound.Bytes() + sound.BytesFor(500)), 1000);
            readsOn = sound.WaitForSoundAfter(until - sound.BytesFor(3000), 3000) >= 0;
        }
        busy.reset();
        Touch(done);
        ASSERT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
        ASSERT_TRUE(!started || loaded) << "the busy loops did not start";
        const QString chapter = program.StoredSetting("Chapter1");
        if (heard < 0 || !readsOn || program.MessageBoxShown() || chapter != "2")
            stopped << QString("run %1: %2, chapter %3 shown at the end, messages: %4")
                           .arg(k)
                           .arg(!started ? "not started in 60 s" : heard < 0 ? "never heard" : readsOn ? "reading" : "silent")
                           .arg(chapter, fixture::LoggedMessages(program).join('|'));
    }
    EXPECT_TRUE(stopped.isEmpty()) << stopped.join("; ").toStdString();
}

// The sound server held in its tracks before the press of play, with four
// busy loops on every core (32 on eight cores): the real Ketrin2 says that the reading plays no
// sound within 20 s of the press, as on an idle machine. (The waits of its
// other threads, which such a machine makes long, were taken for a play
// held back, and the watch's ticks, cut short when the window's thread
// came late, counted the seconds slowly: with eight loops a core the
// server was told 26 to 36 s late.) A server held so long never plays what it was handed: the run
// lets it go only once the program has said so.
TEST(PlayProgram, AStoppedSoundServerIsToldInTimeWithEveryCoreBusy) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_NO_FATAL_FAILURE(ReadyToRead(program, OneKjvPane("1:1:1"), Server::Running));
    const QString pressed = program.File("pressed"), done = program.File("done");
    // Its loops alone: another test run's beside them would double the load.
    const fixture::QuietMachine quiet;
    ASSERT_TRUE(quiet.Held()) << "other tests' busy loops ran on the machine for 10 minutes";
    BusyCores busy(4, quiet);
    ASSERT_TRUE(busy.Running()) << "the busy loops did not start";
    ASSERT_TRUE(fixture::HoldSoundServer(true));
    QProcess run;
    program.Start(run, "click:20;touch:" + pressed + ";await:" + done + ";key:Escape");
    // A start of the program under load (and the sanitizers) takes a while.
    const bool cameToThePress = WaitForFile(pressed, 120000);
    QElapsedTimer sincePress;
    sincePress.start();
    const bool told = cameToThePress && WaitForMessage(program, 60000);
    const qint64 toldAfter = sincePress.elapsed();
    EXPECT_TRUE(fixture::HoldSoundServer(false));
    Touch(done);
    ASSERT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
    ASSERT_TRUE(cameToThePress) << "the program did not come to the press of play";
    ASSERT_TRUE(told) << "60 s after the press, nothing was said";
    EXPECT_LT(toldAfter, 20000) << "the program said that the reading plays no sound " << toldAfter
                                << " ms after the press";
    ExpectToldTheReadingIsSilent(program);
}

// A fresh Ketrin2 on Genesis 2:23 with `perCore` busy loops on the last
// core, that presses play; a test holds part of it back there for 10 s
// and then lets go. Run() starts it and waits for the player's thread (made
// by the press, and named once it runs); HeardLate() waits for the sound,
// or the message that it plays none, and ends the run.
class HeldPlay {
public:
    explicit HeldPlay(int perCore) : busy_(std::in_place, perCore, core) {}

    void Run() {
        if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
        ASSERT_TRUE(WithRecordings(program));
        const QString failure = fixture::StartSoundServer();
        ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
        ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane("1:2:23").toUtf8()));
        sound.emplace();  // once the server is there
        ASSERT_TRUE(sound->Started()) << "parec (of pulseaudio's utilities) did not start";
        ASSERT_TRUE(busy_->Running()) << "the busy loops did not start";
        program.Start(run, "touch:" + program.File("ready") + ";click:20;await:" + program.File("done") + ";key:Escape");
        const bool cameToThePress = WaitForFile(program.File("ready"), 60000);
        const QDeadlineTimer deadline(30000);
        while (cameToThePress && !(found = !ThreadsNamed(run.processId(), "lumora-player").isEmpty()) &&
               !deadline.hasExpired())
            QThread::usleep(200);
        if (!cameToThePress || !found) End();
        ASSERT_TRUE(cameToThePress) << "the program did not come to the press";
        ASSERT_TRUE(found) << "no thread named lumora-player in 30 s after the press";
    }

    // Held for 10 s from now (the wait is the point), or until told;
    // `hold` is called again and again meanwhile.
    template <typename Hold>
    void HoldFor10s(Hold hold) {
        QElapsedTimer held;
        held.start();
        while (refused.isEmpty() && held.elapsed() < 10000 && !program.MessageBoxShown()) refused = hold();
    }

    // Every thread let go, the loops ended: heard, late, or told that it
    // plays no sound. False where the system refused the hold (`refused`
    // says why) or the run did not end well.
    bool HeardLate() {
        if (refused.isEmpty()) refused = HoldBack(run.processId(), -1);
        busy_.reset();
        const QDeadlineTimer late(60000);
        while (refused.isEmpty() && !(heard = sound->Heard()) && !program.MessageBoxShown() && !late.hasExpired())
            sound->WaitForBytes(sound->Bytes() + 1, 200);
        return End() && refused.isEmpty();
    }

    const int core = LastCore();
    fixture::ProgramRun program{{}, "Ketrin2"};
    std::optional<fixture::OutputRecording> sound;
    QProcess run;
    bool found = false;
    bool heard = false;
    QString refused;  // why the system would not hold a thread back

private:
    bool End() {
        Touch(program.File("done"));
        const int exit = fixture::Finish(run);
        EXPECT_EQ(exit, 0) << run.readAllStandardError().toStdString();
        return exit == 0;
    }

    std::optional<BusyCores> busy_;
};

// The player's own thread held back by a busy machine for the first 10 s
// of a play: on one core at the lowest priority a user may give, beside a
// busy loop there, so that it runs, but late (the media framework's start,
// which loads its libraries, takes it longer than that). The press of play
// is heard late; the reading is not stopped with the message that it plays
// no sound (a server that stops answering is told: see
// play_program_test.cpp). The thread is caught as soon as the press makes
// it, before the play can be heard: a run where it was not is a failure
// (it did not hold back what it claims to), and only the system's refusal
// to move or lower a thread skips the test.
TEST(PlayProgram, APlayWhosePlayerIsHeldBackIsHeardLate) {
    HeldPlay play(1);
    ASSERT_NO_FATAL_FAILURE(play.Run());
    if (IsSkipped()) return;
    play.refused = HoldBack(play.run.processId(), play.core, "lumora-player");
    const bool heardBeforeHeld = play.sound->Heard();
    play.HoldFor10s([] { QThread::msleep(20); return QString(); });
    const bool ended = play.HeardLate();
    if (!play.refused.isEmpty()) GTEST_SKIP() << play.refused.toStdString();
    ASSERT_TRUE(ended);
    ASSERT_FALSE(heardBeforeHeld) << "the play was heard before its player's thread was held back";
    EXPECT_TRUE(play.heard) << "the reading was not heard";
    EXPECT_FALSE(play.program.MessageBoxShown()) << fixture::LoggedMessages(play.program).join('|').toStdString();
}

// The decoding of a play held back by a busy machine for the first 10 s
// after the press: every thread of the program but the window's and the
// player's own (so the media framework's, which decode) on one core at the
// lowest priority a user may give, beside busy loops there, each caught as
// it is made. The player's thread has its turns all along, the decoding
// next to none: the press is heard late, and the reading is not stopped
// with the message that it plays no sound (the player's turns were once
// taken for a decoding that had its chance, and 6 s of them ended it).
TEST(PlayProgram, APlayWhoseDecodingIsHeldBackIsHeardLate) {
    HeldPlay play(32);
    ASSERT_NO_FATAL_FAILURE(play.Run());
    if (IsSkipped()) return;
    QMap<QString, QByteArray> held;
    play.HoldFor10s([&] {
        QThread::usleep(200);
        return HoldBackAllBut(play.run.processId(), play.core, "lumora-player", held);
    });
    const bool heardWhileHeld = play.sound->Heard();
    const bool ended = play.HeardLate();
    if (!play.refused.isEmpty()) GTEST_SKIP() << play.refused.toStdString();
    ASSERT_TRUE(ended);
    QStringList names;
    for (const QByteArray& name : held) names << QString::fromUtf8(name);
    RecordProperty("held", names.join(',').toStdString());
    RecordProperty("heard_while_held", heardWhileHeld ? "yes" : "no");
    EXPECT_TRUE(play.heard) << "the reading was not heard";
    EXPECT_FALSE(play.program.MessageBoxShown()) << fixture::LoggedMessages(play.program).join('|').toStdString()
                                                 << " (threads held: " << names.join(", ").toStdString() << ")";
}

}  // namespace
}  // namespace readings
