// The first start of a reading through the real media player, which plays the
// real recording to a sound server of the test's own (a null output): the
// position the player reports right after the start is that of the unit the
// user chose, the lit unit moves on with the sound, and the first unit is lit
// while it is spoken.
#include "phonetics/SoundFind.h"
#include "platform/SoundOutput.h"
#include "tests/common/SoundServer.h"
#include "tests/readings/ReadingWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace readings {
namespace {

class RealPlayer : public RealPlayerWindow {
protected:
    // The reading's first start: the position the player reports once it has
    // played on past where it was told to start (or after 10 s without).
    qint64 FirstPlayingPosition(qint64 from) {
        EXPECT_NE(player_, nullptr) << "no player was made";
        if (!player_) return -1;
        fixture::WaitFor([&] { return player_->Failed() || player_->Position() > from + 100; }, 10000);
        EXPECT_FALSE(player_->Failed()) << "the player gave up on the recording";
        return player_->Failed() ? -1 : player_->Position();
    }

    // The player's first position lies within a second after the start of
    // `unit` (`verse` names it in the messages), and the light follows.
    void ExpectPlayFromUnit(int unit, qint64 start, const char* verse) {
        const qint64 at = FirstPlayingPosition(start);
        EXPECT_GE(at, start) << "the player reports " << at << " ms, " << verse << " starts at " << start;
        EXPECT_LT(at, start + 1000) << "the player reports " << at << " ms, " << verse << " starts at " << start;
        ExpectTheHighlightFollowsFrom(unit);
    }

    // The lit unit moves on from `unit` with the recording: the next lit unit
    // starts no later than where the player is, and is drawn lit.
    void ExpectTheHighlightFollowsFrom(int unit) {
        const WindowRec& r = PaneAt(SoundBas().SoundPane);
        ASSERT_TRUE(fixture::WaitFor([&] { return SoundBas().CurSoundUnit > unit; }, 8000))
            << "the lit unit stayed at " << SoundBas().CurSoundUnit << " while the player reached "
            << player_->Position();
        const int lit = SoundBas().CurSoundUnit;
        // In the timings' 1/300 s, as the reading compares them.
        EXPECT_GE(MsToUnits(player_->Position()), r.SoundUnits[size_t(lit)].StartPos);
        EXPECT_LT(player_->Position(), StartMs(r, lit) + 3000) << "the lit unit lags behind the sound";
        EXPECT_GT(LitPixels(lit), 5);
    }

};

// The KJV's play button with the pointer at Genesis 2:23, deep in the chapter.
TEST_F(RealPlayer, ThePlayButtonStartsAtThePointersVerse) {
    StartKjv("1:2:23");
    Press(20);
    ASSERT_EQ(SoundBas().Playing, -1);
    const WindowRec& r = Pane();
    const int unit = SoundBas().CurSoundUnit;
    ASSERT_GT(unit, 0);
    const qint64 start = StartMs(r, unit);
    ASSERT_GT(start, 60000) << "the verse lies deep in the recording";
    ExpectPlayFromUnit(unit, start, "the verse");
}

// A pinyin pane on John 3, its first action a click on verse number 11.
TEST_F(RealPlayer, AVerseNumberClickedInAPinyinPaneStartsAtThatVerse) {
    StartKjv("43:3:10", {{"Version1", "1"}, {"Nature1_1", "PINYIN"}, {"ParaghFlag1_1", "False"}});
    const WindowRec& r = Pane();
    ASSERT_EQ(r.Nature, QString("PINYIN"));
    std::optional<QPoint> spot;
    for (qint32 k = 1; k <= r.HotSpotCount && !spot; ++k) {
        const HotSpot& h = r.HotSpots[size_t(k)];
        const int word = h.Tag.section(':', 1, 1).toInt();
        if (h.Tag.startsWith("VERSE:") && word >= 1 && r.Words[size_t(word)].Text.contains("11"))
            spot = QPoint((h.X1 + h.X2) / 2, (h.Y1 + h.Y2) / 2);
    }
    QStringList numbers;
    for (qint32 k = 1; k <= r.HotSpotCount; ++k) numbers << r.HotSpots[size_t(k)].Tag;
    ASSERT_TRUE(spot) << "verse number 11 is not on the page: " << numbers.join(' ').toStdString();
    fixture::UserClick(MainFrm::Widget(), *spot);
    ASSERT_EQ(SoundBas().Playing, -1);
    const int unit = SoundBas().CurSoundUnit;
    ASSERT_GT(unit, 0);
    const qint64 start = StartMs(r, unit);
    ASSERT_GT(start, 30000) << "verse 11 lies deep in the recording";
    ExpectPlayFromUnit(unit, start, "verse 11");
}

// One tick of the follow timer, as the program took it: the player's
// position read just before and just after it (the tick read one between:
// a play's position never goes back), the unit lit after it and the pixels
// of that unit drawn lit.
struct FollowTick {
    qint64 beforeMs = 0, afterMs = 0;
    int lit = 0;
    int litPixels = 0;
    qint64 atMs = 0;  // since the press of play
};

// A Chinese reading from John 3:16, in a pinyin pane (Mandarin) and a pane of
// characters (Cantonese): at every tick of the follow timer whose position
// lies inside the first unit, 神, that unit is the one lit, and drawn lit.
// (A player whose first position comes only once it has played past the
// unit lights the reading from a later character; that the position is
// the sound's is judged below, against the recorded output.) It holds
// whatever holds back the program or the server; but a loaded machine may leave no tick while the server plays the
// unit (it plays in one go what it owes once it runs again), so a start whose
// ticks all lie outside the unit is tried again, and where every one did, what
// is lit inside it cannot be judged and the test says so.
constexpr int kAttempts = 3;

TEST_F(RealPlayer, TheFirstUnitOfAChineseReadingIsLitWhileItIsSpoken) {
    struct Case {
        const char* nature;
        const char* soundMode;  // 1 Cantonese, 2 Mandarin
    };
    QStringList unjudged;
    bool started = false;
    for (const Case& c : {Case{"PINYIN", "2"}, Case{"BIBLE", "1"}}) {
        SCOPED_TRACE(std::string(c.nature) + ", sound mode " + c.soundMode);
        QStringList leaps;
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            if (started) ResetForAnotherStart();
            started = true;
            StartKjv("43:3:16", {{"Version1", "1"}, {"Nature1_1", c.nature}, {"ParaghFlag1_1", "False"},
                                 {"SoundMode1", c.soundMode}});
            // Every tick of the follow timer from the start on, as it read the player.
            platform::Timer& timer = MainFrm::State().CheckTimer;
            const std::function<void()> follow = timer.onTick;
            std::vector<FollowTick> ticks;
            QElapsedTimer clock;
            const auto restore = qScopeGuard([&] { timer.onTick = follow; });
            timer.onTick = [&] {
                const bool playing = player_ && SoundBas().Playing == -1;
                const qint64 before = playing ? player_->Position() : 0;
                follow();
                if (!playing || !player_) return;
                const int lit = SoundBas().CurSoundUnit;
                ticks.push_back({before, player_->Position(), lit, lit > 0 ? LitPixels(lit) : 0, clock.elapsed()});
            };
            clock.start();
            Press(20);
            ASSERT_EQ(SoundBas().Playing, -1);
            const WindowRec& r = Pane();
            const int first = SoundBas().CurSoundUnit;
            ASSERT_GT(first, 0);
            EXPECT_TRUE(r.SoundUnits[size_t(first)].Hanzi.contains(QChar(0x795E)))
                << "the reading starts at " << r.SoundUnits[size_t(first)].Hanzi.toStdString();
            const qint64 start = StartMs(r, first), end = UnitsToMs(r.SoundUnits[size_t(first)].EndPos);
            fixture::WaitFor(
                [&] { return player_->Failed() || (!ticks.empty() && ticks.back().beforeMs >= end); },
                15000);
            ASSERT_FALSE(player_->Failed()) << "the player gave up on the recording";
            ASSERT_FALSE(ticks.empty() || ticks.back().beforeMs < end)
                << "the player's position did not pass the first unit (" << start << " to " << end << " ms) in 15 s";
            // The ticks that read a position strictly inside the unit (a few
            // ms short of its end, where the timings' rounding may close it).
            int inside = 0;
            QStringList unlit;
            for (const FollowTick& t : ticks) {
                if (t.beforeMs <= start || t.afterMs >= end - 5) continue;
                ++inside;
                if (t.lit != first || t.litPixels <= 5)
                    unlit << QString("%1 ms: unit %2 (%3 pixels lit)")
                                 .arg(t.beforeMs)
                                 .arg(t.lit)
                                 .arg(t.litPixels);
            }
            EXPECT_TRUE(unlit.isEmpty()) << "the first unit was not lit at " << unlit.join(", ").toStdString();
            Press(20);
            if (inside > 0) break;
            // The leap over the unit: the last tick before it and the first past it.
            const auto past = std::find_if(ticks.begin(), ticks.end(),
                                           [&](const FollowTick& t) { return t.afterMs >= end - 5; });
            const FollowTick& from = past == ticks.begin() ? *past : *(past - 1);
            leaps << QString("the position went from %1 ms to %2 ms between two ticks %3 ms apart")
                         .arg(from.afterMs)
                         .arg(past->beforeMs)
                         .arg(past->atMs - from.atMs);
        }
        if (leaps.size() == kAttempts)
            unjudged << QString("%1: no tick read a position inside the first unit, at any start: %2")
                            .arg(c.nature, leaps.join("; "));
    }
    if (!unjudged.isEmpty())
        GTEST_SKIP() << "no tick of the follow timer came while the sound server played the first unit (a loaded "
                        "machine holds back the program, or the server, which then plays in one go what it owes), "
                        "so what was lit there cannot be judged: "
                     << unjudged.join(". ").toStdString();
}

// How far the player's position may lie past the sound the server played:
// the player's and the recording's whole milliseconds, the null output's
// latency (which varies with its blocks), and the player's run by the clock
// past the server's last word.
constexpr qint64 kAheadMs = 5 + 30 + platform::kPlayedReachMs;
// How old the server's last word may be when the server is held on a loaded
// machine: the position stands at it, behind the sound by that much.
constexpr qint64 kStaleMs = 700;

// What the test saw at one hold of the sound server, once nothing more came
// of it: the player's position, and how much of the reading its recorded
// output carried from the first sound on.
struct AtHold {
    qint64 positionMs = 0;
    qint64 recordedMs = 0;
};

// What the test sees with the sound server held, once nothing more comes:
// the player's position, and the sound the recording carries from `onset`.
AtHold LookWhileHeld(fixture::OutputRecording& output, const platform::Mci& player, qint64 onset) {
    AtHold seen;
    const auto recorded = [&] {
        output.SoundAfter(output.Bytes());  // reads what has come
        return output.Bytes();
    };
    seen.recordedMs = fixture::OutputRecording::MsFor(fixture::Settled(recorded, 300) - onset);
    seen.positionMs = fixture::Settled([&] { return player.Position(); }, 300);
    return seen;
}

// A reading of Genesis 1 from its start, its sound server held in its
// tracks three times, a second of the reading apart: at every hold the
// player's position is what the server played by the test's own record of
// its output. Between two holds the position moved on as far as the
// recorded sound did (never further: a light that follows it is never
// ahead of the sound; and no less than the sound, but for how old the
// server's last word was at each hold), and at the first it lies within the sound recorded
// since the reading's first sound (give or take the quiet before that
// sound, and the output's latency).
TEST_F(RealPlayer, ThePositionIsWhatTheServerPlayed) {
    StartKjv("1:1:1");
    fixture::OutputRecording output;
    ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
    const auto restore = qScopeGuard([] { fixture::HoldSoundServer(false); });
    Press(20);
    ASSERT_EQ(SoundBas().Playing, -1);
    const qint64 from = player_ ? player_->Position() : -1;
    ASSERT_GE(from, 0) << "no player was made";
    qint64 onset = -1;
    fixture::WaitFor([&] { return player_->Failed() || (onset = output.SoundAfter(0)) >= 0; }, 20000);
    ASSERT_GE(onset, 0) << "the reading was not heard in 20 s";
    constexpr qint64 kLeadMs = 300;  // the quiet at most before the first sound, and the latency
    std::vector<AtHold> holds;
    for (int hold = 1; hold <= 3; ++hold) {
        SCOPED_TRACE("hold " + std::to_string(hold));
        // A second more of the reading heard, then the server held.
        const qint64 until = output.Bytes() + fixture::OutputRecording::BytesFor(1000);
        ASSERT_TRUE(fixture::WaitFor(
            [&] { return player_->Failed() || (output.SoundAfter(output.Bytes()), output.Bytes() >= until); }, 15000))
            << "the reading did not go on";
        ASSERT_FALSE(player_->Failed());
        ASSERT_TRUE(fixture::HoldSoundServer(true));
        const AtHold seen = LookWhileHeld(output, *player_, onset);
        ASSERT_FALSE(player_->Failed());
        holds.push_back(seen);
        ASSERT_TRUE(fixture::HoldSoundServer(false));
    }
    Press(20);
    const AtHold& first = holds.front();
    EXPECT_GE(first.positionMs, from);
    EXPECT_LE(first.positionMs - from, first.recordedMs + kLeadMs)
        << "at the first hold the player reported " << first.positionMs - from << " ms played, the output carried "
        << first.recordedMs << " ms from its first sound";
    for (size_t k = 1; k < holds.size(); ++k) {
        const qint64 moved = holds[k].positionMs - first.positionMs, heard = holds[k].recordedMs - first.recordedMs;
        EXPECT_LE(moved, heard + kAheadMs)
            << "from the first hold to hold " << k + 1 << " the position moved " << moved << " ms, the sound "
            << heard << " ms";
        EXPECT_GE(moved, heard - kLeadMs - kStaleMs) << "from the first hold to hold " << k + 1 << " the position moved "
                                         << moved << " ms, the sound " << heard << " ms";
    }
}

// What a start showed once `output` first carried its sound: the sound
// server is held in its tracks as soon as the test sees that sound, so what
// the server had played by then is what the recording carries from its first
// sound once nothing more comes, however late a loaded machine let the test
// look; the player's position and the lit unit are taken while it is held.
struct LitWhenHeard {
    int unit = -1;
    qint64 reported = -1;  // the player's position
    qint64 playedMs = -1;  // the sound the output carried from its first sound
};
LitWhenHeard HoldWhenHeard(fixture::OutputRecording& output, const platform::Mci* player) {
    LitWhenHeard seen;
    qint64 onset = -1;
    fixture::WaitFor([&] { return (player && player->Failed()) || (onset = output.SoundAfter(0)) >= 0; }, 15000);
    if (onset < 0 || !fixture::HoldSoundServer(true)) return seen;
    const AtHold held = LookWhileHeld(output, *player, onset);
    seen.reported = held.positionMs;
    seen.playedMs = held.recordedMs;
    seen.unit = SoundBas().CurSoundUnit;
    fixture::HoldSoundServer(false);
    return seen;
}

// A start of a Chinese reading, and its resume after a pause: when the
// output first carries the reading, the unit it starts at is the one lit,
// and the player's position has moved from the start no further than the
// server has played. The sound server's null output starts a stream that comes after it
// was idle about two seconds late: the light must wait for the sound, not
// run on by the clock meanwhile.
TEST_F(RealPlayer, TheFirstUnitIsLitWhenTheReadingIsFirstHeard) {
    StartKjv("43:3:16", {{"Version1", "1"}, {"Nature1_1", "BIBLE"}, {"ParaghFlag1_1", "False"}, {"SoundMode1", "2"}});
    const WindowRec& r = Pane();
    int first = -1;  // the unit the last start began at
    auto expectLitWhenHeard = [&](const char* start) {
        fixture::OutputRecording output;
        ASSERT_TRUE(output.Started()) << "parec (of pulseaudio's utilities) did not start";
        Press(20);
        ASSERT_EQ(SoundBas().Playing, -1);
        first = SoundBas().CurSoundUnit;
        ASSERT_GT(first, 0);
        const LitWhenHeard seen = HoldWhenHeard(output, player_);
        ASSERT_GE(seen.unit, 0) << "the " << start << " was not heard within 15 s";
        const qint64 unitMs = UnitsToMs(r.SoundUnits[size_t(first)].EndPos) - StartMs(r, first);
        // While the first unit is still heard (the player may run on by the
        // clock a little past the server's last word), it is the one lit.
        if (seen.playedMs + platform::kPlayedReachMs < unitMs)
            EXPECT_EQ(seen.unit, first) << "when the " << start << " first sounded (" << seen.playedMs
                                        << " ms of it heard, the player reporting " << seen.reported << " ms; "
                                        << r.SoundUnits[size_t(first)].Hanzi.toStdString() << " lies from "
                                        << StartMs(r, first) << " to " << UnitsToMs(r.SoundUnits[size_t(first)].EndPos)
                                        << " ms), unit " << seen.unit << " was lit";
        // The player has played no more than the server: it did not run on
        // by the clock while the output started the stream late.
        EXPECT_GE(seen.reported, StartMs(r, first));
        EXPECT_LE(seen.reported - StartMs(r, first), seen.playedMs + kAheadMs)
            << "when the " << start << " first sounded, the player reported " << seen.reported - StartMs(r, first)
            << " ms played, the server " << seen.playedMs << " ms";
    };
    expectLitWhenHeard("reading");
    ASSERT_TRUE(first > 0 && r.SoundUnits[size_t(first)].Hanzi.contains(QChar(0x795E)))
        << "the reading did not start at 神";
    // Some words on, a pause long enough for the output to fall idle, a resume.
    ASSERT_TRUE(fixture::WaitFor([&] { return player_->Failed() || player_->Position() > StartMs(r, first) + 1500; },
                                 10000))
        << "the reading did not go on";
    ASSERT_FALSE(player_->Failed());
    Press(20);
    ASSERT_NE(SoundBas().Playing, -1) << "the reading did not pause";
    QElapsedTimer idle;
    idle.start();
    fixture::WaitFor([&] { return idle.hasExpired(12000); }, 15000);
    expectLitWhenHeard("resumed reading");
    Press(20);
}

}  // namespace
}  // namespace readings
