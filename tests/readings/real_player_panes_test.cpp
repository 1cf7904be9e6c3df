// A reading through the real media player (to the test's own sound server)
// while the user changes the playing pane: another voice, another display
// mode. The lit unit must be the one the sound is at, by the timings of the
// recording that plays, read straight from the timing database.
#include "mainwindow/MainFrm.h"
#include "panes/WindowDraw.h"
#include "phonetics/SoundUnits.h"
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tests/common/SoundServer.h"
#include "tests/readings/ReadingWindow.h"

#include <QDir>

#include <optional>

namespace readings {
namespace {

class PlayingPaneChanges : public RealPlayerWindow {
protected:
    // The start and end (1/300 s) of every voiced unit of a chapter in `table`
    // (read before a reading starts: the program then holds the file).
    static QList<qint64> Timings(const QString& table, int book, int chapter) {
        auto db = dao::OpenDatabase(AppDir() + "data/pos.dll", false, true, BibleDbConnect());
        auto rs = db->OpenRecordset(table, dao::dbOpenTable);
        rs->SetIndex("primarykey");
        rs->Seek("=", ChapterKey(book, chapter));
        QList<qint64> numbers;
        if (!rs->NoMatch())
            for (const QString& n : rs->Fields("position").Text().split(',', Qt::SkipEmptyParts))
                numbers << n.toLongLong();
        rs->Close();
        db->Close();
        return numbers;
    }

    // The place of a unit among the voiced units of the playing pane (1-based),
    // which is its pair in the chapter's timing list.
    static int VoicedIndex(const WindowRec& r, int unit) {
        int n = 0;
        for (int k = 1; k <= unit && k <= r.SoundUnitCount; ++k) {
            const SoundUnit& u = r.SoundUnits[size_t(k)];
            n += u.Punct == 0 && u.Word != " ";
        }
        return n;
    }

    // The player has played on past `ms`.
    void PlayPast(qint64 ms) {
        ASSERT_NE(player_, nullptr) << "no player was made";
        ASSERT_TRUE(fixture::WaitFor([&] { return player_->Failed() || player_->Position() > ms; }, 15000))
            << "the player stayed at " << player_->Position() << " ms, short of " << ms;
        ASSERT_FALSE(player_->Failed()) << "the player gave up on the recording";
    }

    // The lit unit of the playing pane moves on with the sound, each lit unit
    // starting, by `timings`, no later than the player's position and less than
    // three seconds before it, and drawn lit; `what` names the case.
    void ExpectTheLightFollowsTheSound(const QList<qint64>& timings, const std::string& what) {
        ASSERT_NE(player_, nullptr) << "no player was made";
        for (int step = 0; step < 3; ++step) {
            const int before = SoundBas().CurSoundUnit;
            ASSERT_TRUE(fixture::WaitFor([&] { return SoundBas().CurSoundUnit > before; }, 8000))
                << what << ": the lit unit stayed at " << before << " while the player reached "
                << player_->Position() << " ms";
            const WindowRec& r = PaneAt(SoundBas().SoundPane);
            const int lit = SoundBas().CurSoundUnit;
            const int pair = VoicedIndex(r, lit);
            ASSERT_GE(pair, 1) << what;
            ASSERT_LE(2 * pair, timings.size()) << what;
            const qint64 start = UnitsToMs(timings[2 * (pair - 1)]), at = player_->Position();
            EXPECT_GE(at, start - 100) << what << ": unit " << lit << " is lit before its sound";
            EXPECT_LT(at, start + 3000) << what << ": unit " << lit << " (at " << start
                                        << " ms) is lit while the sound is at " << at << " ms";
            EXPECT_GT(LitPixels(lit), 5) << what << ": unit " << lit << " is not drawn lit";
        }
    }

    // A click on a title-strip arrow of the pane at `position`, as a user's.
    static void ClickTitleArrow(int position, int arrow) {
        const ShortRect& a = PaneAt(position).TitleArrows[size_t(arrow)];
        ASSERT_GT(a.W, 0) << "arrow " << arrow << " is laid out";
        fixture::UserClick(MainFrm::Widget(), QPoint(a.X + a.W / 2, a.Y + a.H / 2));
        EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
    }

};

// A pinyin pane at John 3:16 reads in Mandarin; after three seconds the voice
// arrow takes Cantonese and play reads again from verse 16, then back to
// Mandarin: each time the sound starts at verse 16's first character in the
// voice that plays and the light runs on that voice's timings.
TEST_F(PlayingPaneChanges, AfterAVoiceSwitchTheLightRunsOnTheTimingsOfTheVoiceThatPlays) {
    StartKjv("43:3:16", {{"Version1", "1"}, {"Nature1_1", "PINYIN"}, {"ParaghFlag1_1", "False"}});
    WindowRec& r = Pane();
    ASSERT_EQ(r.Nature, QString("PINYIN"));
    ASSERT_EQ(r.SoundMode, 2) << "the pane reads in Mandarin";
    const QList<qint64> mandarin = Timings("mandpos", 43, 3), cantonese = Timings("cantpos", 43, 3);
    ASSERT_FALSE(mandarin.isEmpty());
    ASSERT_FALSE(cantonese.isEmpty());
    struct Leg { int soundMode; const QList<qint64>* timings; const char* voice; };
    const Leg legs[] = {{2, &mandarin, "Mandarin"}, {1, &cantonese, "Cantonese"}, {2, &mandarin, "Mandarin again"}};
    int verse16 = 0;
    for (const Leg& leg : legs) {
        if (leg.soundMode != r.SoundMode) {
            ClickTitleArrow(1, 10);
            ASSERT_EQ(r.SoundMode, leg.soundMode) << "the voice arrow switches the voice";
            ASSERT_EQ(SoundBas().Playing, 0) << "a voice switch stops the reading";
        }
        Press(20);
        ASSERT_EQ(SoundBas().Playing, -1) << leg.voice;
        const int unit = SoundBas().CurSoundUnit;
        if (verse16 == 0) verse16 = unit;
        EXPECT_EQ(unit, verse16) << leg.voice << ": the reading starts at verse 16's first character";
        const int pair = VoicedIndex(r, unit);
        ASSERT_GE(pair, 1);
        const qint64 start = UnitsToMs((*leg.timings)[2 * (pair - 1)]);
        PlayPast(start + 100);
        EXPECT_LT(player_->Position(), start + 1500)
            << leg.voice << ": the sound starts away from verse 16, which begins at " << start << " ms";
        ExpectTheLightFollowsTheSound(*leg.timings, leg.voice);
        if (HasFatalFailure()) return;
        PlayPast(start + 3000);  // the user listens a while before the next switch
    }
}

// The display-mode button while a reading plays: the reading goes on in the
// pane that plays and its light goes on with it.
TEST_F(PlayingPaneChanges, ADisplayModeChangeKeepsTheReadingLit) {
    StartKjv("1:2:4");
    const QList<qint64> timings = Timings("kjvpos", 1, 2);  // read before the program holds the file
    Press(20);
    ASSERT_EQ(SoundBas().Playing, -1);
    ExpectTheLightFollowsTheSound(timings, "before the change");
    if (HasFatalFailure()) return;
    Press(9);
    ASSERT_EQ(WindowBas().WinCount, 2) << "one pane became two";
    EXPECT_EQ(SoundBas().Playing, -1) << "the reading goes on";
    EXPECT_EQ(SoundBas().SoundPane, 1);
    ExpectTheLightFollowsTheSound(timings, "after one pane became two");
}

// The reading of a pane that the next display mode no longer shows ends.
TEST_F(PlayingPaneChanges, ADisplayModeThatHidesThePlayingPaneEndsTheReading) {
    StartKjv("1:1:1", {{"DisplayMode", "4"}, {"Version4", QString::number(fixture::kBuiltKjv)}, {"Code4", "1:2:4"},
                       {"ParaghFlag3_4", "False"}, {"WinClosed2", "False"}, {"WinClosed3", "False"},
                       {"WinClosed4", "False"}, {"Version1", "4"}, {"Version2", "4"}, {"Version3", "4"}});
    ASSERT_EQ(WindowBas().WinCount, 4);
    const QList<qint64> timings = Timings("kjvpos", 1, 2);
    Press(20);
    ASSERT_EQ(SoundBas().Playing, -1);
    ASSERT_EQ(SoundBas().SoundPane, 4) << "the one recorded pane reads";
    ExpectTheLightFollowsTheSound(timings, "in four panes");
    if (HasFatalFailure()) return;
    Press(9);
    ASSERT_EQ(WindowBas().WinCount, 1);
    EXPECT_EQ(SoundBas().Playing, 0) << "the playing pane is gone: its reading ends";
    EXPECT_FALSE(MainFrm::FollowTimerOn());
    const qint64 at = player_->Position();
    EXPECT_FALSE(fixture::WaitFor([&] { return player_->Position() > at + 100; }, 800))
        << "the sound went on after its pane went, from " << at << " to " << player_->Position() << " ms";
}

// A verse number clicked to start the reading, and the pointer moved off it
// before the first word is heard: the number's hover look goes, and the
// first word, lit at the click, stays drawn lit until it has been heard.
TEST_F(PlayingPaneChanges, TheFirstWordOfAClickedVerseIsDrawnLitWhenHeardAfterThePointerLeftTheNumber) {
    StartKjv("1:1:1");
    const WindowRec& r = Pane();
    std::optional<QPoint> number;
    for (qint32 k = 1; k <= r.HotSpotCount && !number; ++k) {
        const HotSpot& h = r.HotSpots[size_t(k)];
        const int word = h.Tag.section(':', 1, 1).toInt();
        if (h.Tag.startsWith("VERSE:") && word >= 1 && r.Words[size_t(word)].Text == "3")
            number = QPoint((h.X1 + h.X2) / 2, (h.Y1 + h.Y2) / 2);
    }
    ASSERT_TRUE(number) << "verse number 3 is a hot spot on the page";
    // Off the number, onto the verse's own words, which are no hot spot.
    const QPoint off = *number + QPoint(3 * r.LineHeight, 0);
    ASSERT_EQ(HotSpotAt(1, off.x(), off.y()), 0) << "the words after the number are no hot spot";

    fixture::UserClick(MainFrm::Widget(), *number);
    ASSERT_EQ(SoundBas().Playing, -1);
    const int first = SoundBas().CurSoundUnit;
    ASSERT_GT(first, 0);
    EXPECT_EQ(r.SoundUnits[size_t(first)].Word, QString("And")) << "the reading starts at verse 3";
    ASSERT_GT(r.HotSpotIndex, 0) << "the number under the pointer has its hover look";
    fixture::UserMouse(MainFrm::Widget(), QEvent::MouseMove, off, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(r.HotSpotIndex, 0) << "the number lost its hover look";

    // While the first word is the lit unit, it is drawn lit at every look,
    // and some of those looks come while it is heard (the player has played
    // past its start).
    const qint64 start = StartMs(r, first);
    int looks = 0, heard = 0;
    QStringList unlit;
    fixture::WaitFor(
        [&] {
            if (player_->Failed() || SoundBas().CurSoundUnit != first) return true;
            const qint64 at = player_->Position();
            ++looks;
            heard += at > start;
            if (LitPixels(first) <= 5) unlit << QString("%1 ms").arg(at);
            return false;
        },
        15000);
    ASSERT_FALSE(player_->Failed()) << "the player gave up on the recording";
    EXPECT_NE(SoundBas().CurSoundUnit, first) << "the reading stayed on its first word for 15 s";
    EXPECT_GT(heard, 0) << "no look while the first word (from " << start << " ms) was heard; the player is at "
                        << player_->Position() << " ms";
    EXPECT_TRUE(unlit.isEmpty()) << "the first word, \"And\" (from " << start << " ms), was not drawn lit at "
                                 << unlit.size() << " of " << looks << " looks, the player at "
                                 << unlit.mid(0, 5).join(", ").toStdString();
}

}  // namespace
}  // namespace readings
