// The player of recordings on Qt Multimedia alone (no window), playing to a
// sound server of the test program's own (PulseAudio with a null output) and
// heard on that output's monitor: recordings of two tones made for the tests
// (lame, as the program's recordings are made), so that what is heard tells
// which part of the recording played.
#include "platform/Mci.h"
#include "platform/SoundOutput.h"
#include "tests/common/ProcessState.h"
#include "tests/common/SoundServer.h"
#include "tests/common/TestChild.h"
#include "tests/readings/QuickPress.h"
#include "tests/startup/Unprivileged.h"

#include <QAudioFormat>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <unistd.h>

namespace readings {
namespace {

// Lets this thread's events through (the player's own run on them) until
// `done` holds or `ms` have passed; whether it holds.
bool Until(const std::function<bool()>& done, int ms = 3000) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// A recording of two tones, made with lame (as the recordings are) in
// `folder`: 500 Hz for its first ten seconds, then 2,000 Hz to 30 s.
// Empty when it could not be made.
QString TwoTones(const QTemporaryDir& folder) {
    constexpr int kRate = 22050;
    QByteArray samples;
    for (int k = 0; k < 30 * kRate; ++k) {
        const double hz = k < 10 * kRate ? 500 : 2000;
        const auto sample = qint16(std::lround(8000 * std::sin(2 * M_PI * hz * k / kRate)));
        samples.append(char(sample & 0xFF)).append(char((sample >> 8) & 0xFF));
    }
    QByteArray wav("RIFF");
    auto number = [&wav](quint32 value, int bytes) {
        for (int b = 0; b < bytes; ++b) wav.append(char((value >> (8 * b)) & 0xFF));
    };
    number(36 + quint32(samples.size()), 4);
    wav += "WAVEfmt ";
    number(16, 4), number(1, 2), number(1, 2), number(kRate, 4), number(kRate * 2, 4), number(2, 2), number(16, 2);
    wav += "data";
    number(quint32(samples.size()), 4);
    wav += samples;
    QFile file(folder.filePath("tones.wav"));
    if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size()) return {};
    file.close();
    const QString mp3 = folder.filePath("tones.mp3");
    QProcess lame;
    lame.start("lame", {"--quiet", "-m", "m", "-b", "32", file.fileName(), mp3});
    if (!lame.waitForFinished(60000) || lame.exitCode() != 0) return {};
    return mp3;
}

// A sound server of the test's own answering, and the two tones made in
// `folder` (their path in `tones`); a failure of the test where either
// cannot be had.
void ReadyTwoTones(const QTemporaryDir& folder, QString* tones) {
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    *tones = TwoTones(folder);
    ASSERT_FALSE(tones->isEmpty()) << "lame did not make the recording of two tones";
}

// The real player with `file` open.
std::unique_ptr<platform::Mci> PlayerOpenOn(const QString& file) {
    std::unique_ptr<platform::Mci> player = platform::CreateMediaPlayer();
    player->FileName = file;
    player->Command("Open");
    return player;
}

// The milliseconds of the 500 Hz tone in a recording of the sound output
// (8 kHz): 20 ms pieces with sound that cross zero less often than the
// 2,000 Hz tone would.
qint64 LowToneMs(const QByteArray& recorded) {
    const auto* samples = reinterpret_cast<const qint16*>(recorded.constData());
    const qsizetype count = recorded.size() / 2;
    qint64 low = 0;
    for (qsizetype at = 0; at + 160 <= count; at += 160) {
        int crossings = 0, loud = 0;
        for (qsizetype k = at + 1; k < at + 160; ++k) {
            crossings += (samples[k - 1] < 0) != (samples[k] < 0);
            loud += fixture::OutputRecording::Loud(samples[k]);
        }
        if (loud > 40 && crossings < 50) low += 20;
    }
    return low;
}

// A pause and a play from another place, as a resume after a click or a
// scroll makes: what the output plays after it is the new place only, none
// of what was playing before (500 Hz before 10 s, 2,000 Hz after), and the
// position counts from the new place.
TEST(MediaPlayer, TheRealPlayerStartedElsewherePlaysTheNewPlaceAtOnce) {
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QString tones;
    ASSERT_NO_FATAL_FAILURE(ReadyTwoTones(folder, &tones));
    std::unique_ptr<platform::Mci> player = PlayerOpenOn(tones);
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    player->From = 2000;
    player->Command("play");
    // The player runs on this thread's events: the waits let them through.
    qint64 first = -1, resumed = -1;
    ASSERT_TRUE(Until([&] { return (first = output.SoundAfter(0)) >= 0; }, 15000))
        << "the first play was not heard";
    ASSERT_TRUE(Until([&] { return output.SoundAfter(0) >= 0 && output.Bytes() >= first + output.BytesFor(1000); }, 5000));
    player->Command("pause");
    ASSERT_TRUE(Until([&] { return output.QuietFor(300); }, 5000)) << "the pause did not stop the sound";
    const qint64 before = output.Bytes();
    player->From = 15000;
    player->Command("play");
    ASSERT_TRUE(Until([&] { return (resumed = output.SoundAfter(before)) >= 0; }, 15000))
        << "the play from 15 s was not heard";
    ASSERT_TRUE(Until([&] { return output.SoundAfter(0) >= 0 && output.Bytes() >= resumed + output.BytesFor(1000); },
                                 5000));
    const qint64 heardMs = output.MsFor(output.Bytes() - resumed), position = player->Position();
    EXPECT_EQ(LowToneMs(output.Recorded(resumed)), 0) << "the place played before the pause was heard again";
    EXPECT_LE(position, 15000 + heardMs + 100)
        << "the player reports " << position << " ms, " << heardMs << " ms of sound after starting at 15,000 ms";
    EXPECT_FALSE(player->Failed());
    player->Command("close");
}

// Plays from `from` ms and waits until the play is heard after byte `after`
// of `output` and has gone on for half a second; the byte where it was heard,
// or -1 (the player's events run meanwhile).
qint64 PlayAndHear(platform::Mci& player, fixture::OutputRecording& output, qint64 from, qint64 after) {
    player.From = from;
    player.Command("play");
    qint64 heard = -1;
    if (!Until([&] { return (heard = output.SoundAfter(after)) >= 0 || player.Failed(); }, 15000) || heard < 0)
        return -1;
    // (SoundAfter reads what has come.)
    if (!Until([&] { return output.SoundAfter(heard) >= 0 && output.Bytes() >= heard + output.BytesFor(500) &&
                            player.Position() > from + 300; },
               10000))
        return -1;
    return heard;
}

// A start at a place before the last one, within the sound decoded for the
// first (as a click on an earlier verse, or a scroll back, while a reading
// plays): it plays from there, the tone of that place. (The sound before the
// later start was let go of, and the player still took it for decoded: it
// stood silent.)
TEST(MediaPlayer, AStartBeforeTheLastOnePlaysFromThere) {
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QString tones;
    ASSERT_NO_FATAL_FAILURE(ReadyTwoTones(folder, &tones));
    struct Case {
        qint64 first, further, back;  // ms
    };
    for (const Case c : {Case{0, 20000, 5000}, Case{0, 20000, 15000}, Case{0, 6000, 2000}, Case{10000, 20000, 12000}}) {
        SCOPED_TRACE(QString("%1 s, %2 s, then %3 s").arg(c.first / 1000).arg(c.further / 1000).arg(c.back / 1000)
                         .toStdString());
        std::unique_ptr<platform::Mci> player = PlayerOpenOn(tones);
        fixture::OutputRecording output;
        ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
        ASSERT_GE(PlayAndHear(*player, output, c.first, 0), 0) << "the first play was not heard";
        ASSERT_GE(PlayAndHear(*player, output, c.further, output.Bytes()), 0) << "the play further on was not heard";
        // Back: heard again from a place the output had left behind it.
        player->Command("pause");
        ASSERT_TRUE(Until([&] { return output.QuietFor(300); }, 5000)) << "the pause did not stop the sound";
        const qint64 before = output.Bytes();
        const qint64 heard = PlayAndHear(*player, output, c.back, before);
        ASSERT_GE(heard, 0) << "the play back at " << c.back << " ms was not heard; the player "
                            << (player->Failed() ? "failed" : "did not fail") << " at " << player->Position() << " ms";
        const qint64 lowMs = LowToneMs(output.Recorded(heard));
        if (c.back < 10000)
            EXPECT_GT(lowMs, 300) << "not the first tone, which the recording holds before 10 s";
        else
            EXPECT_EQ(lowMs, 0) << "the first tone, which the recording holds before 10 s only";
        EXPECT_FALSE(player->Failed());
        player->Command("close");
    }
}

// The sound server killed and started anew at the same address (a desktop
// restarting its sound server), while a play is paused and while one plays:
// the play going on when it went says it plays nothing, and the next play
// is heard. (The output kept the connection of the server that went and
// never made a new one: every later play was silent.)
TEST(MediaPlayer, AfterTheSoundServerIsKilledAndStartedAnewTheNextPlayIsHeard) {
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QString tones;
    ASSERT_NO_FATAL_FAILURE(ReadyTwoTones(folder, &tones));
    for (const bool whilePlaying : {false, true}) {
        SCOPED_TRACE(whilePlaying ? "killed while a play goes on" : "killed while the play is paused");
        std::unique_ptr<platform::Mci> player = PlayerOpenOn(tones);
        {
            fixture::OutputRecording output;
            ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
            ASSERT_GE(PlayAndHear(*player, output, 2000, 0), 0) << "the play before the restart was not heard";
            if (!whilePlaying) player->Command("pause");
        }
        const QString failure = fixture::RestartSoundServer();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        if (whilePlaying) {
            EXPECT_TRUE(Until([&] { return player->Failed(); }, 15000))
                << "the play whose server went did not say it plays nothing";
            player->Command("stop");
        }
        fixture::OutputRecording output;
        ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
        EXPECT_GE(PlayAndHear(*player, output, 12000, 0), 0)
            << "the play after the restart was not heard; the player "
            << (player->Failed() ? "failed" : "did not fail") << " at " << player->Position() << " ms";
        EXPECT_FALSE(player->Failed());
        player->Command("close");
    }
}

// A held sound server stays held until the test lets it go, whatever this
// process's group is sent: here a continue, as the kernel sends every member
// of a group it finds orphaned with a stopped member. (The test moves this
// process into a group of its own first, so that the signal reaches no
// other test's processes.)
TEST(SoundServerFixture, AHeldServerStaysHeldWhenTheTestsProcessGroupIsContinued) {
    ASSERT_EQ(::setpgid(0, 0), 0) << "this process cannot have a process group of its own";
    const QString failure = fixture::StartFreshSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_TRUE(fixture::HoldSoundServer(true));
    ASSERT_TRUE(fixture::SoundServerStopped()) << "the server was not stopped once held";
    // A stopped process is woken as the continue is sent.
    ASSERT_EQ(::kill(0, SIGCONT), 0);
    EXPECT_TRUE(fixture::SoundServerStopped()) << "the continue sent to the test's group let the held server go on";
    EXPECT_TRUE(fixture::HoldSoundServer(false));
    EXPECT_FALSE(fixture::SoundServerStopped());
}

// The sound servers (pulseaudio) whose script lies in `folder`.
QList<qint64> SoundServersIn(const QString& folder) {
    QList<qint64> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile command("/proc/" + entry + "/cmdline");
        if (!number || !command.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> words = command.readAll().split('\0');
        const bool inFolder = std::any_of(words.begin(), words.end(), [&](const QByteArray& word) {
            return word.startsWith(QFile::encodeName(folder + "/"));
        });
        if (!words.isEmpty() && words.first().endsWith("pulseaudio") && inFolder) found << pid;
    }
    return found;
}

// A test process that dies while it holds its sound server takes the server
// with it: none is left stopped for ever.
TEST(SoundServerFixtureDeathTest, AHeldServerEndsWithATestThatDies) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildrenTemporaryFolder childrenTemporary;
    const QString children = QDir::tempPath();
    EXPECT_EXIT(
        {
            const bool held = fixture::StartFreshSoundServer().isEmpty() && fixture::HoldSoundServer(true);
            std::_Exit(held ? 0 : 2);
        },
        testing::ExitedWithCode(0), "");
    const auto ended = [&] {
        const QList<qint64> servers = SoundServersIn(children);
        return std::all_of(servers.begin(), servers.end(), [](qint64 pid) { return fixture::ProcessState(pid) == 'Z'; });
    };
    const bool gone = Until(ended, 10000);
    QStringList left;
    for (const qint64 pid : SoundServersIn(children)) {
        left << QString("%1 (%2)").arg(pid).arg(fixture::ProcessState(pid));
        ::kill(pid_t(pid), SIGKILL);
    }
    EXPECT_TRUE(gone) << "the held server of a test that died was left: " << left.join(", ").toStdString();
}

// What pactl lists of a kind ("clients", "sink-inputs") that belongs to this
// process: each entry's block of properties; `failure` tells why pactl gave
// no list.
struct Listed {
    QStringList mine;
    QString failure;
};
Listed OfThisProcess(const QString& kind) {
    QProcess pactl;
    pactl.start("pactl", {"list", kind});
    if (!pactl.waitForFinished(30000)) return {{}, "pactl list " + kind + " did not end: " + pactl.errorString()};
    if (pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
        return {{}, QString("pactl list %1 failed (exit %2): %3")
                        .arg(kind)
                        .arg(pactl.exitCode())
                        .arg(QString::fromLocal8Bit(pactl.readAllStandardError()).trimmed())};
    // Each entry begins "Client #7", "Sink Input #12" on a line of its own.
    const QString heading = kind == "clients" ? "Client #" : "Sink Input #";
    Listed listed;
    const QString pid = QString("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    for (const QString& block : QString::fromUtf8(pactl.readAllStandardOutput()).split(heading))
        if (block.contains(pid)) listed.mine << block.simplified();
    return listed;
}

// pactl, of pulseaudio's utilities, as the tests that read the server's lists need it.
bool HasPactl() { return !QStandardPaths::findExecutable("pactl").isEmpty(); }

// The player's sound output is a connection to the server of its own,
// which only the player's thread makes, uses and lets go of: the process
// opens none of the toolkit's (Qt's one audio engine, whose single
// connection the players' threads shared with the engine's own thread;
// the sound library aborted the process where one thread used that
// connection while another tore it down or its server failed), also after
// the server was killed and started anew.
TEST(MediaPlayer, ThePlayersConnectionIsItsOwnAndTheToolkitOpensNone) {
    if (!HasPactl()) GTEST_SKIP() << "pactl (of pulseaudio's utilities) is not installed";
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QString tones;
    ASSERT_NO_FATAL_FAILURE(ReadyTwoTones(folder, &tones));
    std::unique_ptr<platform::Mci> player = PlayerOpenOn(tones);
    for (const char* when : {"before the server restarts", "after it restarted"}) {
        SCOPED_TRACE(when);
        fixture::OutputRecording output;
        ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
        ASSERT_GE(PlayAndHear(*player, output, 2000, 0), 0) << "the play was not heard";
        const Listed listed = OfThisProcess("clients");
        ASSERT_TRUE(listed.failure.isEmpty()) << listed.failure.toStdString();
        const QStringList& clients = listed.mine;
        ASSERT_EQ(clients.size(), 1) << clients.join("\n").toStdString();
        EXPECT_FALSE(clients[0].contains("QtPulseAudio")) << "the toolkit's audio engine is connected: "
                                                          << clients[0].toStdString();
        player->Command("pause");
        if (std::string(when) == "before the server restarts") {
            const QString failure = fixture::RestartSoundServer();
            ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        }
    }
    player->Command("close");
}

// Quick plays, pauses and opens all over a recording while the sound server
// is killed and started anew three times among them: the process goes on
// (the sound library never aborts it), and a play after it all is heard.
TEST(MediaPlayer, QuickPressesWhileTheSoundServerIsKilledAndStartedAnew) {
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QString tones;
    ASSERT_NO_FATAL_FAILURE(ReadyTwoTones(folder, &tones));
    std::unique_ptr<platform::Mci> player = PlayerOpenOn(tones);
    std::mt19937 random(75);
    for (int step = 1; step <= 40; ++step) {
        QuickPress(*player, random);
        // A user's quick presses, some tens of milliseconds apart: the pace is the point.
        const qint64 pace = 10 + qint64(random() % 150);
        Until([] { return false; }, int(pace));
        if (step % 10 == 0) {
            const QString failure = fixture::RestartSoundServer();
            ASSERT_TRUE(failure.isEmpty()) << "at step " << step << ": " << failure.toStdString();
        }
    }
    player->Command("pause");
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    EXPECT_GE(PlayAndHear(*player, output, 5000, 0), 0)
        << "the play after it all was not heard; the player " << (player->Failed() ? "failed" : "did not fail")
        << " at " << player->Position() << " ms";
    player->Command("close");
}

// A file the decoder gives up on (one frame's header, nothing else): the
// player says so; closed, it keeps nothing of that file, no failure either.
TEST(MediaPlayer, AClosedRealPlayerKeepsNothingOfTheFileItClosed) {
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QFile whole(TwoTones(folder));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly)) << "lame did not make the recording of two tones";
    QFile header(folder.filePath("header.mp3"));
    ASSERT_TRUE(header.open(QIODevice::WriteOnly) && header.write(whole.read(4)) == 4);
    header.close();
    std::unique_ptr<platform::Mci> player = PlayerOpenOn(header.fileName());
    player->Command("play");
    ASSERT_TRUE(Until([&] { return player->Failed(); }, 15000)) << "a file with no sound played";
    player->Command("close");
    EXPECT_FALSE(player->Failed()) << "the closed player still fails";
    EXPECT_EQ(player->Length(), 0);
    EXPECT_EQ(player->Position(), 0);
    EXPECT_FALSE(player->EndOfMedia());
}

// The player let go while it plays (as the main window's unload does) runs
// none of the program's events meanwhile: they come after, in order.
TEST(MediaPlayer, TheRealPlayerLetGoRunsNoEventsOfTheProgram) {
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QString tones;
    ASSERT_NO_FATAL_FAILURE(ReadyTwoTones(folder, &tones));
    std::unique_ptr<platform::Mci> player = PlayerOpenOn(tones);
    player->From = 2000;
    player->Command("play");
    ASSERT_TRUE(Until([&] { return player->Position() > 2100 || player->Failed(); }, 15000));
    ASSERT_FALSE(player->Failed());
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    player.reset();
    EXPECT_FALSE(ran) << "an event of the program ran while the player was let go";
    EXPECT_TRUE(Until([&ran] { return ran; }));
}


// Plays, pauses and plays again at places all over a recording while it is
// decoded, and opens it anew, quickly, for some seconds, in a program of its
// own (readings_quick_starts): the player never fails, and the play after it
// all is heard. That program starts no other: built with ThreadSanitizer
// (see docs/DEVELOPING.md), it reports any data race among the player's
// threads, and the test fails on it.
TEST(MediaPlayer, QuickStartsAllOverARecordingWhileItIsDecoded) {
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QString tones;
    ASSERT_NO_FATAL_FAILURE(ReadyTwoTones(folder, &tones));
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    QProcess starts;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TSAN_OPTIONS", "suppressions=" + qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tests/tsan.supp");
    starts.setProcessEnvironment(environment);
    starts.start(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/tests/readings_quick_starts", {tones});
    ASSERT_TRUE(starts.waitForStarted(10000)) << starts.errorString().toStdString();
    // Its last play goes on until it is heard (it reads "heard" then).
    const QString said = [&] {
        QString text;
        const QDeadlineTimer deadline(120000);
        while (!text.contains("last play") && starts.state() == QProcess::Running && !deadline.hasExpired()) {
            starts.waitForReadyRead(100);
            text += QString::fromLocal8Bit(starts.readAllStandardOutput());
        }
        return text;
    }();
    const qint64 before = output.Bytes();
    const bool heard = output.WaitForSoundAfter(before, 15000) >= 0;
    starts.write("heard\n");
    starts.closeWriteChannel();
    ASSERT_TRUE(starts.waitForFinished(60000)) << "the program did not end";
    const QString errors = QString::fromLocal8Bit(starts.readAllStandardError());
    const QString out = said + QString::fromLocal8Bit(starts.readAllStandardOutput());
    EXPECT_TRUE(said.contains("last play")) << out.toStdString();
    EXPECT_EQ(starts.exitCode(), 0) << out.toStdString() << errors.toStdString();
    EXPECT_FALSE(errors.contains("ThreadSanitizer")) << errors.toStdString();
    EXPECT_TRUE(heard) << "the play after it all was not heard";
}

// `ms` of a tone, 16-bit mono at 22,050 Hz, as a decoder gives it.
QByteArray Tone(int ms, double hz = 500) {
    QByteArray samples;
    for (int k = 0; k < 22050 * ms / 1000; ++k) {
        const auto sample = qint16(std::lround(8000 * std::sin(2 * M_PI * hz * k / 22050)));
        samples.append(char(sample & 0xFF)).append(char((sample >> 8) & 0xFF));
    }
    return samples;
}

// A decoded sound holding `ms` of a tone (not finished: it may grow).
std::shared_ptr<platform::DecodedSound> DecodedTone(int ms) {
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    auto sound = std::make_shared<platform::DecodedSound>(format, 0);
    const QByteArray tone = Tone(ms);
    sound->Append(tone.constData(), tone.size());
    return sound;
}

// The sound output starved on purpose: given half a second of decoded
// sound, it plays it and then waits; once more is decoded it plays on, and
// once the decoding has finished and all is played it reports the end. (The
// output hands the server its sound when pumped: the waits poll it, as the
// player does every few milliseconds.)
TEST(MediaPlayer, AStarvedOutputPlaysOnOnceMoreIsDecoded) {
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the output needs a sound server: " << failure.toStdString();
    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    auto sound = std::make_shared<platform::DecodedSound>(format, 0);
    const QByteArray half = Tone(500), more = Tone(1000);
    sound->Append(half.constData(), half.size());
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    platform::SoundOutput out;
    ASSERT_TRUE(out.Start(sound, 0)) << "no sound server to ask";
    platform::SoundOutput::Progress progress;
    auto polled = [&](const std::function<bool()>& done) {
        return [&out, &progress, done] {
            progress = out.Poll();
            return done();
        };
    };
    ASSERT_TRUE(Until(polled([&] { return output.SoundAfter(0) >= 0; }), 15000))
        << "the first half second was not heard";
    ASSERT_TRUE(Until(polled([&] { return progress.playedBytes == half.size() && output.QuietFor(300); }), 5000))
        << "the output did not play the half second and fall quiet; played " << progress.playedBytes;
    EXPECT_FALSE(progress.ended) << "the end came before the decoding finished";
    const qint64 quiet = output.Bytes();
    sound->Append(more.constData(), more.size());
    EXPECT_TRUE(Until(polled([&] { return output.SoundAfter(quiet) >= 0; }), 5000)) << "the output did not play on";
    EXPECT_TRUE(Until(polled([&] { return progress.playedBytes > half.size() + more.size() / 2; }), 5000))
        << "played " << progress.playedBytes << " bytes of " << half.size() + more.size();
    EXPECT_FALSE(progress.ended) << "the end came before the decoding finished";
    sound->Finish();
    EXPECT_TRUE(Until(polled([&] { return progress.ended; }), 5000)) << "no end once all was played";
    EXPECT_EQ(progress.playedBytes, half.size() + more.size());
    EXPECT_FALSE(progress.failed);
}

// This test program started again for the running test alone, in a child
// process: `InChild` there. Its temporary folder is `temp`; `set` goes into
// its environment and `unset` out of it; `wrapper` is a command that runs it
// (or none).
constexpr char kChildMark[] = "LUMORA_MEDIA_TEST_CHILD";
bool InChild() { return qEnvironmentVariableIsSet(kChildMark); }

struct ChildRun {
    bool ended = false;  // within the deadline
    int exitCode = -1;
    QString output;
};
ChildRun RunThisTestInAChild(const QTemporaryDir& temp, const QMap<QString, QString>& set, const QStringList& unset,
                             const QStringList& wrapper, int ms, const QString& tests = {}) {
    QProcessEnvironment env = TestChildEnvironment(temp.path());
    for (const QString& name : unset) env.remove(name);
    for (auto it = set.begin(); it != set.end(); ++it) env.insert(it.key(), it.value());
    env.insert(kChildMark, "1");
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QStringList command = wrapper;
    command << QFile::symLinkTarget("/proc/self/exe")
            << "--gtest_filter=" + (tests.isEmpty() ? QString("%1.%2").arg(test->test_suite_name(), test->name()) : tests);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(command.takeFirst(), command);
    ChildRun run;
    run.ended = child.waitForFinished(ms);
    if (!run.ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

// A test that fails while it holds the server (an assertion between its
// hold and its let-go) leaves the tests after it a server that answers. In
// a child, where the first test holds the server and fails on purpose.
TEST(SoundServerFixture, AServerHeldByATestThatFailsIsLetGoForTheNext) {
    if (InChild()) {
        const QString failure = fixture::StartSoundServer();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        ASSERT_TRUE(fixture::HoldSoundServer(true));
        FAIL() << "failed on purpose while the server is held";
    }
    QTemporaryDir temp(QDir::tempPath() + "/lumora-XXXXXX");
    ASSERT_TRUE(temp.isValid());
    const ChildRun run = RunThisTestInAChild(temp, {}, {}, {}, 120000,
                                             "SoundServerFixture.AServerHeldByATestThatFailsIsLetGoForTheNext:"
                                             "SoundServerFixture.ATestBeginsWithTheServerNotHeld");
    ASSERT_TRUE(run.ended) << "the child did not end in 120 s: " << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("failed on purpose while the server is held")) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[       OK ] SoundServerFixture.ATestBeginsWithTheServerNotHeld"))
        << run.output.toStdString();
}

// (Also the second test of the child above.)
TEST(SoundServerFixture, ATestBeginsWithTheServerNotHeld) {
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_FALSE(fixture::SoundServerStopped()) << "the test began with the sound server held";
}

// Where the user's client.conf has the sound library start a server when
// none answers (autospawn), the output's start waits for no such server: it
// starts none and returns at once, without a connection. (It waited under
// the library's lock for the server it had spawned: 4 s with a slow one.)
// Run in a child with a client.conf of the test's own and no server to
// find; as root, for whom the library spawns none, the child runs as "nobody".
TEST(MediaPlayer, AStartWhereTheLibraryWouldSpawnAServerWaitsForNone) {
    if (InChild()) {
        const auto sound = DecodedTone(500);
        platform::SoundOutput out;
        QElapsedTimer took;
        took.start();
        const bool started = out.Start(sound, 0);
        std::printf("start: %s after %lld ms\n", started ? "connecting" : "none", took.elapsed());
        std::fflush(stdout);
        return;
    }
    const bool root = ::geteuid() == 0;
    if (root && fixture::AsNobody().isEmpty())
        GTEST_SKIP() << "the sound library spawns no server for root, and setpriv or the user \"nobody\" is missing";
    QTemporaryDir temp(QDir::tempPath() + "/lumora-XXXXXX");
    ASSERT_TRUE(temp.isValid());
    if (root && !fixture::FoldersAboveSearchable(temp.path()))
        GTEST_SKIP() << "the test's folder lies in a folder \"nobody\" cannot pass through (TMPDIR)";
    // A server that takes 20 s to start (and then has started none).
    const QString spawned = temp.filePath("spawned");
    QFile server(temp.filePath("slow-server"));
    ASSERT_TRUE(server.open(QIODevice::WriteOnly));
    server.write("#!/bin/sh\n: > '" + QFile::encodeName(spawned) + "'\nsleep 20\nexit 1\n");
    server.close();
    ASSERT_TRUE(server.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther));
    QFile conf(temp.filePath("client.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("autospawn = yes\ndaemon-binary = " + QFile::encodeName(server.fileName()) +
               "\nauto-connect-localhost = no\nauto-connect-display = no\n");
    conf.close();
    if (root) {
        const passwd* nobody = fixture::Nobody();
        ASSERT_TRUE(fixture::GiveTree(temp.path(), nobody->pw_uid, nobody->pw_gid));
    }
    // No server named, none at the user's own place: the library would spawn one.
    const ChildRun run = RunThisTestInAChild(
        temp,
        {{"PULSE_CLIENTCONFIG", conf.fileName()}, {"PULSE_RUNTIME_PATH", temp.filePath("runtime")},
         {"HOME", temp.path()}},
        {"PULSE_SERVER", "PULSE_COOKIE", "DISPLAY", "XDG_RUNTIME_DIR", "GST_REGISTRY", "LUMORA_DATA_DIR"},
        root ? fixture::AsNobody() : QStringList(), 60000);
    ASSERT_TRUE(run.ended) << "the child did not end in 60 s: " << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    const QRegularExpressionMatch said = QRegularExpression("start: (\\w+) after (\\d+) ms").match(run.output);
    ASSERT_TRUE(said.hasMatch()) << run.output.toStdString();
    EXPECT_LT(said.captured(2).toLongLong(), 5000) << "the start waited for the server the sound library spawned";
    EXPECT_EQ(said.captured(1), "none") << "no server answers: no connection can be begun";
    EXPECT_FALSE(QFileInfo::exists(spawned)) << "a sound server was spawned";
}

// A stream the output asked for while the sound server was stopped in its
// tracks, and ended by a Stop before the server made it: once the server
// answers again the stream goes from it, with no later start. (It stayed on
// the server, empty, until the next Start.)
TEST(MediaPlayer, AStreamEndedWhileTheServerWasStoppedLeavesItOnceItAnswers) {
    if (!HasPactl()) GTEST_SKIP() << "pactl (of pulseaudio's utilities) is not installed";
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the output needs a sound server: " << failure.toStdString();
    const auto sound = DecodedTone(3000);
    platform::SoundOutput out;
    // A first play, so that the connection is up when the server stops.
    ASSERT_TRUE(out.Start(sound, 0)) << "no sound server to ask";
    platform::SoundOutput::Progress progress;
    ASSERT_TRUE(Until([&] { return (progress = out.Poll()).playedBytes > 0 || progress.failed; }, 15000))
        << "the first play did not begin";
    ASSERT_FALSE(progress.failed);
    out.Stop();
    ASSERT_TRUE(fixture::HoldSoundServer(true));
    const bool started = out.Start(sound, 0);  // asks for a stream the stopped server cannot make yet
    out.Stop();
    ASSERT_TRUE(fixture::HoldSoundServer(false));
    ASSERT_TRUE(started);
    // The server reads the ask for the stream, and then its end, before pactl's first word.
    Listed listed;
    EXPECT_TRUE(Until([&] { return !(listed = OfThisProcess("sink-inputs")).failure.isEmpty() || listed.mine.isEmpty(); },
                      10000))
        << "the stream stays on the server: " << listed.mine.join("\n").toStdString();
    EXPECT_TRUE(listed.failure.isEmpty()) << listed.failure.toStdString();
}

// Two players, the first's thread held by a stopped sound server as the
// media framework starts (with GStreamer's backend it asks the server for
// its devices) until the second, made meanwhile, is given a thread of its
// own and the first's is left to end: once the server answers again, the
// second plays, and then the first too. (It posted its commands to the thread that had been
// left, or to none once that had gone: it never played again, and only said
// it plays nothing.) In a child, whose media framework is GStreamer's.
TEST(MediaPlayer, APlayerWhoseThreadWasLeftForAnotherPlaysAgain) {
    if (!InChild()) {
        QTemporaryDir temp(QDir::tempPath() + "/lumora-XXXXXX");
        ASSERT_TRUE(temp.isValid());
        const ChildRun run = RunThisTestInAChild(temp, {{"QT_MEDIA_BACKEND", "gstreamer"}}, {}, {}, 180000);
        ASSERT_TRUE(run.ended) << "the child did not end in 180 s: " << run.output.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
        return;
    }
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QString tones;
    ASSERT_NO_FATAL_FAILURE(ReadyTwoTones(folder, &tones));
    ASSERT_TRUE(fixture::HoldSoundServer(true));
    std::unique_ptr<platform::Mci> first = PlayerOpenOn(tones);
    first->From = 2000;
    first->Command("play");
    // Its position stands while the framework's start waits: a play is
    // taken for silent after 6 s, the thread for stuck after 3.
    const bool silent = Until([&] { return first->Failed(); }, 30000);
    std::unique_ptr<platform::Mci> second = PlayerOpenOn(tones);
    EXPECT_TRUE(fixture::HoldSoundServer(false));
    ASSERT_TRUE(silent) << "the play did not say it plays nothing while the server was stopped";
    first->Command("pause");
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    // Heard once the framework has started: the first's thread is back from
    // its wait then, and ends.
    ASSERT_GE(PlayAndHear(*second, output, 12000, 0), 0) << "the second player's play was not heard";
    second->Command("pause");
    ASSERT_TRUE(Until([&] { return output.QuietFor(300); }, 5000)) << "the pause did not stop the sound";
    EXPECT_GE(PlayAndHear(*first, output, 12000, output.Bytes()), 0)
        << "the first player's play was not heard; the player " << (first->Failed() ? "failed" : "did not fail")
        << " at " << first->Position() << " ms";
    first->Command("close");
    second->Command("close");
}

}  // namespace
}  // namespace readings
