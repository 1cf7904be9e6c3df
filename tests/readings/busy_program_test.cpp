// The real Ketrin2 reading aloud while every core is kept busy by loops of
// the test's own. These tests load the machine on purpose, so they run alone
// (RUN_SERIAL): each first play of a fresh start is heard, loop play goes
// on from the end of a chapter into the next, and a play whose player's
// thread, or whose decoding, load holds back is heard late.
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
// silence fails it).
TEST(PlayProgram, EveryFirstPlayIsHeardWithEveryCoreBusy) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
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
        program.Start(run, "click:20;await:" + heard + ";key:Escape");
        // The program's start, the file's load and the stream's start on a
        // busy machine take some seconds; a silent stream never comes through,
        // and a player that gives up says so.
        const QDeadlineTimer deadline(60000);
        while (!sound.Heard() && !program.MessageBoxShown() && !deadline.hasExpired())
            sound.WaitForBytes(sound.Bytes() + 1, 200);
        if (!sound.Heard()) silent << QString("%1 (%2 bytes recorded)").arg(start).arg(sound.Bytes());
        Touch(heard);
        ASSERT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
        EXPECT_FALSE(program.MessageBoxShown()) << fixture::LoggedMessages(program).join('|').toStdString();
    }
    EXPECT_TRUE(silent.isEmpty()) << "silent first plays of " << kStarts << ": " << silent.join(", ").toStdString();
}

// Loop play from the last verse of Genesis 1 with two busy loops on every
// core, four fresh starts: each reading reaches the end of the chapter and
// goes on reading Genesis 2 (the end of the recording is the end of the
// sound played, not a time the output's clock may never show).
TEST(PlayProgram, LoopPlayGoesOnIntoTheNextChapterUnderLoad) {
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_TRUE(WithRecordings(program));
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    const QString done = program.File("done"), pressed = program.File("pressed");
    BusyCores busy(2);
    ASSERT_TRUE(busy.Running()) << "the busy loops did not start";
    constexpr int kRuns = 4;
    // Genesis 1:31 is read in under 15 s: 30 s after its first sound the
    // reading is well into Genesis 2.
    constexpr int kIntoTheNextMs = 30000;
    QStringList stopped;
    for (int k = 1; k <= kRuns; ++k) {
        SCOPED_TRACE("run " + std::to_string(k));
        QFile::remove(done);
        QFile::remove(pressed);
        program.UseUserDataFolder(program.File(QString("user%1/").arg(k)));
        ASSERT_TRUE(program.WriteSettingsFile(OnePane("1:1:31", true).toUtf8()));
        fixture::OutputRecording sound;
        ASSERT_TRUE(sound.Started()) << "parec (of pulseaudio's utilities) did not start";
        QProcess run;
        program.Start(run, "touch:" + pressed + ";click:20;await:" + done + ";key:Escape");
        // A start of the program under load (and the sanitizers) takes a while.
        const bool started = WaitForFile(pressed, 60000);
        const qint64 heard = started ? sound.WaitForSoundAfter(0, 20000) : -1;
        bool readsOn = false;
        if (heard >= 0) {
            // Until the reading should be into the next chapter, or it said it plays no sound.
            const QDeadlineTimer deadline(kIntoTheNextMs + 30000);
            const qint64 until = heard + sound.BytesFor(kIntoTheNextMs);
            while (sound.Bytes() < until && !program.MessageBoxShown() && !deadline.hasExpired())
                sound.WaitForBytes(std::min(until, sound.Bytes() + sound.BytesFor(500)), 1000);
            readsOn = sound.WaitForSoundAfter(until - sound.BytesFor(3000), 3000) >= 0;
        }
        Touch(done);
        ASSERT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
        const QString chapter = program.StoredSetting("Chapter1");
        if (heard < 0 || !readsOn || program.MessageBoxShown() || chapter != "2")
            stopped << QString("run %1: %2, chapter %3 shown at the end, messages: %4")
                           .arg(k)
                           .arg(!started ? "no press of play in 60 s" : heard < 0 ? "never heard" : readsOn ? "reading" : "silent")
                           .arg(chapter, fixture::LoggedMessages(program).join('|'));
    }
    EXPECT_TRUE(stopped.isEmpty()) << stopped.join("; ").toStdString();
}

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
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_TRUE(WithRecordings(program));
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane("1:2:23").toUtf8()));
    const QString ready = program.File("ready"), done = program.File("done");
    fixture::OutputRecording sound;
    ASSERT_TRUE(sound.Started()) << "parec (of pulseaudio's utilities) did not start";
    const int core = LastCore();
    BusyCores busy(1, core);
    ASSERT_TRUE(busy.Running()) << "the busy loop did not start";
    QProcess run;
    program.Start(run, "touch:" + ready + ";click:20;await:" + done + ";key:Escape");
    // The player's thread is made by the press: held back once it is there.
    const bool cameToThePress = WaitForFile(ready, 60000);
    const QDeadlineTimer deadline(30000);
    bool found = false;
    while (cameToThePress && !(found = !ThreadsNamed(run.processId(), "lumora-player").isEmpty()) &&
           !deadline.hasExpired())
        QThread::usleep(200);
    QString refused = found ? HoldBack(run.processId(), core, "lumora-player") : QString();
    const bool heardBeforeHeld = sound.Heard();
    QElapsedTimer held;
    held.start();
    // Held back for 10 s (the wait is the point), or until told.
    const bool holding = found && refused.isEmpty();
    while (holding && held.elapsed() < 10000 && !program.MessageBoxShown()) QThread::msleep(20);
    if (holding) refused = HoldBack(run.processId(), -1);
    // Heard, late, or told that it plays no sound.
    bool heard = false;
    const QDeadlineTimer late(60000);
    while (holding && !(heard = sound.Heard()) && !program.MessageBoxShown() && !late.hasExpired())
        sound.WaitForBytes(sound.Bytes() + 1, 200);
    Touch(done);
    ASSERT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
    ASSERT_TRUE(cameToThePress) << "the program did not come to the press";
    ASSERT_TRUE(found) << "no thread named lumora-player in 30 s after the press";
    if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    ASSERT_FALSE(heardBeforeHeld) << "the play was heard before its player's thread was held back";
    EXPECT_TRUE(heard) << "the reading was not heard";
    EXPECT_FALSE(program.MessageBoxShown()) << fixture::LoggedMessages(program).join('|').toStdString();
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
    fixture::ProgramRun program({}, "Ketrin2");
    if (!HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
    ASSERT_TRUE(WithRecordings(program));
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    ASSERT_TRUE(program.WriteSettingsFile(OneKjvPane("1:2:23").toUtf8()));
    const QString ready = program.File("ready"), done = program.File("done");
    fixture::OutputRecording sound;
    ASSERT_TRUE(sound.Started()) << "parec (of pulseaudio's utilities) did not start";
    const int core = LastCore();
    std::optional<BusyCores> busy(std::in_place, 32, core);
    ASSERT_TRUE(busy->Running()) << "the busy loops did not start";
    QProcess run;
    program.Start(run, "touch:" + ready + ";click:20;await:" + done + ";key:Escape");
    const bool cameToThePress = WaitForFile(ready, 60000);
    // The player's thread is made by the press, and named once it runs:
    // until then it is not told from the others.
    const QDeadlineTimer named(30000);
    bool found = false;
    while (cameToThePress && !(found = !ThreadsNamed(run.processId(), "lumora-player").isEmpty()) &&
           !named.hasExpired())
        QThread::usleep(200);
    // Held for 10 s (the wait is the point), or until told; threads made
    // meanwhile are caught as they come.
    QMap<QString, QByteArray> held;
    QString refused;
    QElapsedTimer holding;
    holding.start();
    while (found && refused.isEmpty() && holding.elapsed() < 10000 && !program.MessageBoxShown()) {
        refused = HoldBackAllBut(run.processId(), core, "lumora-player", held);
        QThread::usleep(200);
    }
    const bool heardWhileHeld = sound.Heard();
    if (found && refused.isEmpty()) refused = HoldBack(run.processId(), -1);
    busy.reset();
    bool heard = heardWhileHeld;
    const QDeadlineTimer late(60000);
    while (found && refused.isEmpty() && !(heard = sound.Heard()) && !program.MessageBoxShown() &&
           !late.hasExpired())
        sound.WaitForBytes(sound.Bytes() + 1, 200);
    Touch(done);
    ASSERT_EQ(fixture::Finish(run), 0) << run.readAllStandardError().toStdString();
    ASSERT_TRUE(cameToThePress) << "the program did not come to the press";
    ASSERT_TRUE(found) << "no thread named lumora-player in 30 s after the press";
    if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    QStringList names;
    for (const QByteArray& name : held) names << QString::fromUtf8(name);
    ::testing::Test::RecordProperty("held", names.join(',').toStdString());
    ::testing::Test::RecordProperty("heard_while_held", heardWhileHeld ? "yes" : "no");
    EXPECT_TRUE(heard) << "the reading was not heard";
    EXPECT_FALSE(program.MessageBoxShown()) << fixture::LoggedMessages(program).join('|').toStdString()
                                            << " (threads held: " << names.join(", ").toStdString() << ")";
}

}  // namespace
}  // namespace readings
