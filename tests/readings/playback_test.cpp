// End to end on a private copy of the built data under release "2.0": the
// play and loop buttons and a verse number clicked as a user would, the
// stand-in player moved by its clock and the follow timer fired tick by tick.
#include "panes/WindowDraw.h"
#include "phonetics/SoundFind.h"
#include "platform/Gdi.h"
#include "startup/TextTables.h"
#include "tests/common/SoundServer.h"
#include "tests/readings/ReadingWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace readings {

namespace {

int Count(const QStringList& log, const QString& prefix) {
    int n = 0;
    for (const QString& line : log) n += line.startsWith(prefix);
    return n;
}

// The player has stopped: nothing plays, the timer is off, the button offers play.
void ExpectStopped() {
    EXPECT_EQ(SoundBas().Playing, 0);
    EXPECT_FALSE(MainFrm::FollowTimerOn());
    EXPECT_EQ(MainFrm::ImgButnToolTip(20), UiString(57));
}

using Playback = ReadingWindow;

TEST_F(Playback, PlayHighlightsTheSpokenWordPausesAndResumesAfterIt) {
    StartKjv("1:1:1");
    Press(20);
    ASSERT_EQ(SoundBas().Playing, -1);
    const WindowRec& r = Pane();
    const int first = Voiced(r, 1), third = Voiced(r, 3), fourth = Voiced(r, 4);
    ASSERT_GT(fourth, 0);
    EXPECT_EQ(r.SoundUnits[size_t(first)].Word, QString("In"));
    EXPECT_EQ(Clock().log, (QStringList{"Open 01001.mp3", QString("play %1").arg(StartMs(r, first))}));
    EXPECT_EQ(SoundBas().CurSoundUnit, first);
    EXPECT_TRUE(MainFrm::FollowTimerOn());
    EXPECT_EQ(MainFrm::ImgButnToolTip(20), UiString(58));
    EXPECT_GT(LitPixels(first), 5);

    PlayTo(StartMs(r, third) + 1);
    EXPECT_EQ(SoundBas().CurSoundUnit, third);
    EXPECT_EQ(SoundBas().LastSoundUnit, third);
    EXPECT_EQ(LitPixels(first), 0) << "the word spoken before is drawn normal again";
    EXPECT_GT(LitPixels(third), 5);

    Press(20);  // pause
    ExpectStopped();
    EXPECT_EQ(Clock().log.back(), QString("pause"));
    EXPECT_EQ(SoundBas().CurSoundUnit, 0);
    EXPECT_EQ(LitPixels(third), 0);

    Press(20);  // resume: at the start of the word after the last one lit
    EXPECT_EQ(SoundBas().Playing, -1);
    EXPECT_EQ(Clock().log.back(), QString("play %1").arg(StartMs(r, fourth)));
    EXPECT_EQ(Count(Clock().log, "Open"), 1) << "the open file plays on";
    EXPECT_EQ(SoundBas().CurSoundUnit, fourth);
}

TEST_F(Playback, AVerseNumberClickedPlaysFromThatVerseInTheOpenFile) {
    StartKjv("1:1:1");
    Press(20);
    const WindowRec& r = Pane();
    std::optional<HotSpot> verse3;
    for (qint32 k = 1; k <= r.HotSpotCount; ++k) {
        const HotSpot& h = r.HotSpots[size_t(k)];
        const int word = h.Tag.section(':', 1, 1).toInt();
        if (h.Tag.startsWith("VERSE:") && word >= 1 && r.Words[size_t(word)].Text == "3") verse3 = h;
    }
    ASSERT_TRUE(verse3) << "verse numbers are hot spots under release 2.0";
    const int word = verse3->Tag.section(':', 1, 1).toInt();
    fixture::UserClick(MainFrm::Widget(), QPoint((verse3->X1 + verse3->X2) / 2, (verse3->Y1 + verse3->Y2) / 2));
    const int unit = r.Words[size_t(word)].FirstSoundUnit;
    ASSERT_GT(unit, 0);
    EXPECT_EQ(r.SoundUnits[size_t(unit)].Word, QString("And"));
    EXPECT_EQ(SoundBas().CurSoundUnit, unit);
    EXPECT_EQ(Clock().log.back(), QString("play %1").arg(StartMs(r, unit)));
    EXPECT_EQ(Count(Clock().log, "Open"), 1);
    EXPECT_EQ(Count(Clock().log, "close"), 0);
    EXPECT_EQ(SoundBas().Playing, -1);
}

TEST_F(Playback, LoopPlayGoesOnToTheNextChapterAndEndsWhereNoRecordingIs) {
    StartKjv("1:1:1");
    Press(20);
    PlayToEnd();
    const WindowRec& r = Pane();
    EXPECT_EQ(r.Chapter, 2) << "the pane shows the next chapter";
    EXPECT_EQ(SoundBas().Playing, -1);
    ASSERT_GE(Clock().log.size(), 4);
    EXPECT_EQ(Clock().log.mid(Clock().log.size() - 4, 2), (QStringList{"stop", "close"}));
    EXPECT_EQ(Clock().log[Clock().log.size() - 2], QString("Open 01002.mp3"));
    EXPECT_EQ(Clock().log.back(), QString("play %1").arg(StartMs(r, Voiced(r, 1))));
    EXPECT_TRUE(MainFrm::FollowTimerOn());

    PlayToEnd();  // Genesis 3 has no recording: the reading ends there
    EXPECT_EQ(r.Chapter, 3);
    ExpectStopped();
    EXPECT_EQ(Count(Clock().log, "Open 01003"), 0);
}

TEST_F(Playback, WithoutLoopPlayTheEndLeavesTheFileOpenAndPlayStartsAgainAtThePointer) {
    StartKjv("1:1:1", {{"LoopPlayFlag", "False"}});
    EXPECT_EQ(MainFrm::ImgButnToolTip(21), UiString(59));
    Press(20);
    PlayToEnd();
    ExpectStopped();
    EXPECT_EQ(Clock().log.back(), QString("stop"));
    EXPECT_EQ(Pane().Chapter, 1);
    Press(20);
    EXPECT_EQ(SoundBas().Playing, -1);
    EXPECT_EQ(Count(Clock().log, "Open"), 1);
    const WindowRec& r = Pane();
    EXPECT_EQ(Clock().log.back(), QString("play %1").arg(StartMs(r, SoundBas().CurSoundUnit)));
    Press(21);
    EXPECT_EQ(SoundBas().LoopPlayFlag, -1);
    EXPECT_EQ(MainFrm::ImgButnToolTip(21), UiString(60));
}

TEST_F(Playback, AChapterWithoutTimingsPlaysFromItsStartWithNothingLit) {
    StartKjv("19:23:1");
    Press(20);
    EXPECT_EQ(SoundBas().Playing, -1);
    EXPECT_EQ(Clock().log, (QStringList{"Open 19023.mp3", "play 0"}));
    PlayTo(5000);
    EXPECT_EQ(SoundBas().CurSoundUnit, 0);
    PlayToEnd();  // on to Psalm 24, which has no recording
    ExpectStopped();
}

TEST_F(Playback, AChapterWhoseTimingsRowIsMissingFailsTheStart) {
    const QString sound = AppDir() + "sound/kjv/01/";
    ASSERT_TRUE(QFile::copy(sound + "01001.mp3", sound + "01004.mp3"));
    StartKjv("1:4:1");
    Press(20);
    ExpectStopped();
    EXPECT_EQ(Clock().log, QStringList{"Open 01004.mp3"}) << "nothing plays";
}

TEST_F(Playback, AMissingRecordingStartsNothing) {
    StartKjv("1:3:1");
    Press(20);
    ExpectStopped();
    EXPECT_FALSE(HasClock()) << "no device was needed";
}

// The player's own end of the media ends the chapter also while a unit is
// lit whose end the timings put past the end of the file.
TEST_F(Playback, TheEndOfTheMediaEndsTheChapterWhileAUnitIsLit) {
    StartKjv("1:1:1", {{"LoopPlayFlag", "False"}});
    Press(20);
    WindowRec& r = Pane();
    int last = 0;
    for (int k = 1; k <= r.SoundUnitCount; ++k)
        if (r.SoundUnits[size_t(k)].StartPos > 0) last = k;
    r.SoundUnits[size_t(last)].EndPos = qint32(MsToUnits(Clock().Length()) + 3000);
    PlayTo(StartMs(r, last) + 1);
    ASSERT_EQ(SoundBas().CurSoundUnit, last);
    PlayToEnd();
    ExpectStopped();
    EXPECT_EQ(SoundBas().CurSoundUnit, 0);
}

// Every way a reading stops leaves the follow timer off.
TEST_F(Playback, TheFollowTimerStopsWheneverPlayStops) {
    struct Way { const char* name; std::function<void()> stop; };
    const Way ways[] = {
        {"pause", [] { Press(20); }},
        {"a change of the panes", [] { StopPlay(); }},
        {"the chooser's jump", [] { MainFrm::GotoThatContent(fixture::kBuiltKjv, 1, 2, 1); }},
        {"the end without loop play", [this] {
             SoundBas().LoopPlayFlag = 0;
             PlayToEnd();
             SoundBas().LoopPlayFlag = -1;
         }},
        {"undo", [] { MainFrm::UndoView(); }},
        {"the version arrow of the title strip", [] { MainFrm::TitleButnClick(1, 2); }},
        {"no recording for the next chapter", [this] {
             PaneAt(1).Chapter = 2;  // the chapter after it, Genesis 3, has no recording
             PlayToEnd();
         }},
    };
    StartKjv("1:1:1");
    for (const Way& way : ways) {
        Press(20);
        ASSERT_EQ(SoundBas().Playing, -1) << way.name;
        ASSERT_TRUE(MainFrm::FollowTimerOn()) << way.name;
        way.stop();
        EXPECT_EQ(SoundBas().Playing, 0) << way.name;
        EXPECT_FALSE(MainFrm::FollowTimerOn()) << way.name;
        EXPECT_EQ(MainFrm::ImgButnToolTip(20), UiString(57)) << way.name;
        if (PaneAt(1).Chapter != 1 || PaneAt(1).Version != fixture::kBuiltKjv)
            MainFrm::GotoThatContent(fixture::kBuiltKjv, 1, 1, 1);
    }
}

// The pointer onto a title arrow of the pane, then a user's click there.
void ClickTitleArrow(int position, int arrow) {
    WindowRec& r = PaneAt(position);
    ASSERT_GT(r.TitleArrows[arrow].W, 0) << "arrow " << arrow << " is laid out";
    const ShortRect& a = r.TitleArrows[arrow];
    const QPoint at(a.X + a.W / 2, a.Y + a.H / 2);
    fixture::SendMouse(MainFrm::Widget(), QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    r.HoverTitleArrow = arrow;  // the hover timer's part, which the click reads
    fixture::UserClick(MainFrm::Widget(), at);
    EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
}

// The chapter arrows of the pane being read stop the reading, as every other
// change of what a pane shows does; play then reads the new chapter.
TEST_F(Playback, TheChapterArrowsOfThePaneBeingReadStopTheReading) {
    StartKjv("1:1:1");
    Press(20);
    ASSERT_EQ(SoundBas().Playing, -1);
    ClickTitleArrow(1, 6);
    const WindowRec& r = Pane();
    ASSERT_EQ(r.Chapter, 2);
    ExpectStopped();
    EXPECT_EQ(SoundBas().CurSoundUnit, 0);
    EXPECT_EQ(Clock().log.back(), QString("stop"));
    EXPECT_EQ(Count(Clock().log, "Open"), 1) << "the next chapter's recording is not opened";
    const qint64 stoppedAt = Clock().Position();
    PlayTo(stoppedAt + 5000);
    EXPECT_EQ(Clock().Position(), stoppedAt) << "nothing plays on";
    EXPECT_EQ(SoundBas().CurSoundUnit, 0);

    Press(20);
    EXPECT_EQ(SoundBas().Playing, -1);
    EXPECT_EQ(Clock().log.back(), QString("play %1").arg(StartMs(r, Voiced(r, 1))));
    EXPECT_EQ(Clock().log[Clock().log.size() - 2], QString("Open 01002.mp3"));
}

// The reading follows the page when the pane being read is scrolled away
// from the word last spoken, and a pending resume there is dropped.
TEST_F(Playback, ScrollingThePaneBeingReadMovesTheReadingToThePage) {
    StartKjv("1:1:1");
    Press(20);
    const WindowRec& r = Pane();
    MainFrm::ArrowScrollValue(1, 2);  // one line down: the first line leaves the page
    ASSERT_GT(r.FirstDrawnLine, 1);
    const int unit = SoundBas().CurSoundUnit;
    ASSERT_GT(unit, 0);
    EXPECT_EQ(unit, FindVoicedUnitBible(r.FirstDrawnLine, 0));
    EXPECT_GE(GetSoundUnitLine(1, unit), r.FirstDrawnLine);
    ASSERT_GE(Clock().log.size(), 2);
    EXPECT_EQ(Clock().log.mid(Clock().log.size() - 2), (QStringList{"pause", QString("play %1").arg(StartMs(r, unit))}));
    EXPECT_EQ(SoundBas().Playing, -1);
    EXPECT_TRUE(MainFrm::FollowTimerOn());

    Press(20);  // pause, then scroll: the resume is dropped
    ASSERT_GT(SoundBas().ResumeUnit, 0);
    MainFrm::ArrowScrollValue(1, 2);
    EXPECT_EQ(SoundBas().ResumeUnit, 0);
}

// Two panes side by side; `first` and `second` are (version, code).
fixture::Settings TwoPanes(int firstVersion, const QString& firstCode, int secondVersion, const QString& secondCode) {
    // Release "2.0" opens records 1 to 3 when nothing is stored: the third is closed here.
    return {{"DisplayMode", "2"},        {"WinClosed2", "False"},
            {"WinClosed3", "True"},      {"WinClosed4", "True"},
            {"Version1", QString::number(firstVersion)}, {"Code1", firstCode},
            {"Version2", QString::number(secondVersion)}, {"Code2", secondCode},
            {"ParaghFlag3_1", "False"},  {"ParaghFlag3_2", "False"},
            {"LockFlag1", "False"},      {"LockFlag2", "False"}};
}

// The center of the verse-number hot spot of `label` in the pane at a position.
std::optional<QPoint> VerseSpot(int position, const QString& label) {
    const WindowRec& r = PaneAt(position);
    for (qint32 k = 1; k <= r.HotSpotCount; ++k) {
        const HotSpot& h = r.HotSpots[size_t(k)];
        const int word = h.Tag.section(':', 1, 1).toInt();
        if (h.Tag.startsWith("VERSE:") && word >= 1 && r.Words[size_t(word)].Text == label)
            return QPoint((h.X1 + h.X2) / 2, (h.Y1 + h.Y2) / 2);
    }
    return std::nullopt;
}

// With the active pane on a version without recordings, the play button reads
// the first pane that has one, which becomes the active pane.
TEST_F(Playback, PlayReadsTheFirstRecordedPaneAndMakesItActive) {
    StartKjv("1:1:1", TwoPanes(4, "1:1:1", fixture::kBuiltKjv, "1:2:1"));
    ASSERT_EQ(WindowBas().WinCount, 2);
    ASSERT_EQ(WindowBas().ActiveWin, 1);
    Press(20);
    EXPECT_EQ(WindowBas().ActiveWin, 2);
    EXPECT_EQ(SoundBas().SoundPane, 2);
    EXPECT_EQ(SoundBas().Playing, -1);
    EXPECT_EQ(Clock().log.front(), QString("Open 01002.mp3"));
}

// Title item 5 of a Chinese pane exchanges the reading voice: its caption
// follows, and play reads the recording of the chosen voice.
TEST_F(Playback, TheVoiceItemOfTheTitleStripChoosesTheRecording) {
    StartFirstVersion();
    WindowRec& r = Pane();
    ASSERT_EQ(r.SoundMode, 2) << "the first pane's record reads in Mandarin";
    ASSERT_EQ(r.TitleItems[5].Text, UiString(56));
    // The caption names the voice the pane reads in.
    const auto names = [](const QString& text, const char* simplified, const char* traditional) {
        return text.contains(QString::fromUtf8(simplified)) || text.contains(QString::fromUtf8(traditional));
    };
    EXPECT_TRUE(names(r.TitleItems[5].Text, "国语", "國語")) << r.TitleItems[5].Text.toStdString();
    const auto click = [&r] {
        const TitleItem& item = r.TitleItems[5];
        ASSERT_GT(item.Width, 0);
        fixture::UserClick(MainFrm::Widget(), QPoint(item.X + item.Width / 2, item.Y + item.Height / 2));
        EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
    };
    click();
    EXPECT_EQ(r.SoundMode, 1);
    EXPECT_EQ(r.TitleItems[5].Text, UiString(55));
    EXPECT_TRUE(names(r.TitleItems[5].Text, "粤语", "粵語")) << r.TitleItems[5].Text.toStdString();
    Press(20);
    EXPECT_EQ(SoundBas().Playing, -1);
    EXPECT_TRUE(Clock().FileName.contains("/cant/")) << Clock().FileName.toStdString();
    click();  // another voice stops the reading
    EXPECT_EQ(r.SoundMode, 2);
    EXPECT_EQ(r.TitleItems[5].Text, UiString(56));
    ExpectStopped();
    Press(20);
    EXPECT_TRUE(Clock().FileName.contains("/mand/")) << Clock().FileName.toStdString();
}

TEST_F(Playback, WithOnlyAPaneWithoutRecordingsPlayDoesNothing) {
    StartKjv("1:1:1", {{"Version1", "4"}});
    Press(20);
    EXPECT_EQ(SoundBas().Playing, 0);
    EXPECT_EQ(SoundBas().SoundPane, 0);
    EXPECT_FALSE(HasClock());
}

// A verse clicked in another pane stops and closes the file that plays and
// reads the clicked pane from there; where that pane has no recording the
// reading ends and the button offers play again.
TEST_F(Playback, AVerseClickedInAnotherPaneReadsThatPane) {
    StartKjv("1:1:1", TwoPanes(fixture::kBuiltKjv, "1:1:1", fixture::kBuiltKjv, "1:2:1"));
    Press(20);
    ASSERT_EQ(SoundBas().SoundPane, 1);
    const std::optional<QPoint> spot = VerseSpot(2, "4");
    ASSERT_TRUE(spot);
    fixture::UserClick(MainFrm::Widget(), *spot);
    EXPECT_EQ(SoundBas().SoundPane, 2);
    EXPECT_EQ(SoundBas().Playing, -1);
    const QStringList& log = Clock().log;
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(log.size() - 4, 3), (QStringList{"stop", "close", "Open 01002.mp3"}));
    const WindowRec& r = PaneAt(2);
    EXPECT_EQ(r.SoundUnits[size_t(SoundBas().CurSoundUnit)].Word, QString("These")) << "Genesis 2:4";
    EXPECT_EQ(log.back(), QString("play %1").arg(StartMs(r, SoundBas().CurSoundUnit)));

    PaneAt(1).Chapter = 3;  // Genesis 3 has no recording
    PaneAt(1).Code = "1:3:1";
    LoadWindowContent(1);
    DrawWindowText(1, true);
    const std::optional<QPoint> other = VerseSpot(1, "2");
    ASSERT_TRUE(other);
    fixture::UserClick(MainFrm::Widget(), *other);
    ExpectStopped();
    EXPECT_EQ(log.back(), QString("close"));
}

// A reading that opens its recording starts where the user asked: the clock
// runs from the chosen word, not from the beginning while the word stays lit.
TEST_F(Playback, AVerseClickedFirstPlaysFromThatVerse) {
    StartKjv("1:1:1");
    const std::optional<QPoint> spot = VerseSpot(1, "5");
    ASSERT_TRUE(spot);
    fixture::UserClick(MainFrm::Widget(), *spot);
    const WindowRec& r = Pane();
    const int unit = SoundBas().CurSoundUnit;
    ASSERT_GT(unit, 0);
    EXPECT_EQ(r.SoundUnits[size_t(unit)].Word, QString("And")) << "Genesis 1:5";
    EXPECT_EQ(Clock().Position(), StartMs(r, unit));
    int next = unit + 1;
    while (next <= r.SoundUnitCount && r.SoundUnits[size_t(next)].StartPos == 0) ++next;
    ASSERT_LE(next, r.SoundUnitCount);
    Clock().Advance(StartMs(r, next) + 1 - StartMs(r, unit));
    Tick();
    Tick();
    EXPECT_EQ(SoundBas().CurSoundUnit, next) << "the highlight moves on with the recording";
    EXPECT_GT(LitPixels(next), 5);
}

TEST_F(Playback, PlayFromAPointerDeepInTheChapterStartsThere) {
    StartKjv("1:2:25");
    Press(20);
    const WindowRec& r = Pane();
    const int unit = SoundBas().CurSoundUnit;
    ASSERT_GT(unit, 0);
    EXPECT_EQ(r.SoundUnits[size_t(unit)].Word, QString("And")) << "Genesis 2:25";
    EXPECT_GT(StartMs(r, unit), 60000);
    EXPECT_EQ(Clock().Position(), StartMs(r, unit));
}

// A pinyin pane opened at a verse in the middle of a paragraph: the page
// begins with a phonetic line over its characters, and every verse number on
// the page is a hot spot that reads from its verse, the top row's too.
TEST_F(Playback, APinyinPaneOpenedAtAVerseBeginsWithAWholePairWhoseVerseNumbersPlay) {
    StartKjv("43:3:10", {{"Version1", "1"}, {"Nature1_1", "PINYIN"}, {"ParaghFlag1_1", "True"}});
    const WindowRec& r = Pane();
    ASSERT_EQ(r.Nature, QString("PINYIN"));
    ASSERT_NE(r.HasScroll, 0) << "John 3 is longer than a page";
    const qint32 top = r.Scroll.Value;
    ASSERT_GT(top, 1) << "the page is not at the chapter's start";
    bool topIsPhonetic = false;
    for (qint32 k = 1; k <= r.CellCount; ++k) topIsPhonetic = topIsPhonetic || r.Cells[size_t(k)].PhoneticLine == top;
    EXPECT_TRUE(topIsPhonetic) << "line " << top << " at the top is a character line";
    std::vector<qint32> versesOnTop;  // the verse-number cells of the first character line shown
    for (qint32 k = 1; k <= r.CellCount; ++k) {
        const PinyinCellRec& cell = r.Cells[size_t(k)];
        if (cell.CellTag == "VERSE" && cell.CharLine == (topIsPhonetic ? top + 1 : top)) versesOnTop.push_back(k);
    }
    ASSERT_FALSE(versesOnTop.empty()) << "the verse opened at begins on the top row";
    for (qint32 k = 1; k <= r.CellCount; ++k) {
        const PinyinCellRec& cell = r.Cells[size_t(k)];
        if (cell.CellTag != "VERSE" || cell.CharLine < r.FirstDrawnLine || cell.CharLine > r.LastDrawnLine) continue;
        bool hot = false;
        for (qint32 h = 1; h <= r.HotSpotCount; ++h) {
            const QString& tag = r.HotSpots[size_t(h)].Tag;
            const int word = tag.section(':', 1, 1).toInt();
            hot = hot || (tag.startsWith("VERSE:") && word >= cell.CharWord && word <= cell.LastCharWord);
        }
        EXPECT_TRUE(hot) << "verse number " << cell.Chars.toStdString() << " on line " << cell.CharLine;
    }
    const PinyinCellRec& first = r.Cells[size_t(versesOnTop.front())];
    const WordEntry& number = r.Words[size_t(first.CharWord)];
    const int y = r.TextRect.Y + (first.CharLine - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing) + r.LineHeight / 2;
    fixture::UserClick(MainFrm::Widget(), QPoint(r.TextRect.X + number.X + number.Width / 2, y));
    EXPECT_EQ(SoundBas().Playing, -1) << "the top row's verse number " << first.Chars.toStdString() << " plays";
    ASSERT_TRUE(HasClock());
    ASSERT_FALSE(Clock().log.isEmpty());
    EXPECT_TRUE(Clock().log.back().startsWith("play ")) << Clock().log.join(';').toStdString();
}

// The arrow keys and the track scroll a pinyin pane by whole pairs: its top
// stays a phonetic line over its characters.
TEST_F(Playback, TheArrowKeysAndTheTrackScrollAPinyinPaneByWholePairs) {
    StartKjv("43:3:10", {{"Version1", "1"}, {"Nature1_1", "PINYIN"}, {"ParaghFlag1_1", "False"}});
    const WindowRec& r = Pane();
    ASSERT_EQ(r.Nature, QString("PINYIN"));
    const auto phonetic = [&r](qint32 line) {
        for (qint32 k = 1; k <= r.CellCount; ++k)
            if (r.Cells[size_t(k)].PhoneticLine == line) return true;
        return false;
    };
    struct Step { int key; const char* name; };
    for (const Step step : {Step{Qt::Key_Down, "down"}, Step{Qt::Key_Down, "down"}, Step{Qt::Key_Up, "up"}}) {
        const qint32 before = r.Scroll.Value;
        fixture::UserKey(MainFrm::Widget(), step.key);
        EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
        EXPECT_NE(r.Scroll.Value, before) << step.name;
        EXPECT_TRUE(phonetic(r.Scroll.Value)) << step.name << ": line " << r.Scroll.Value << " at the top";
    }
    // A click on the track below the thumb pages down: the next page begins
    // with the pair whose phonetic line ended this one, not past it.
    const qint32 before = r.Scroll.Value, lastShown = r.LastDrawnLine;
    fixture::UserClick(MainFrm::Widget(), QPoint((r.TrackRect.left + r.TrackRect.right) / 2, r.TrackRect.bottom - 3));
    EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
    EXPECT_GT(r.Scroll.Value, before);
    EXPECT_EQ(r.Scroll.Value, phonetic(lastShown) ? lastShown : lastShown + 1) << "the page ended at " << lastShown;
    EXPECT_TRUE(phonetic(r.Scroll.Value)) << "line " << r.Scroll.Value << " at the top";
}

// Closing the main window stops the player, closes its file and lets the
// player go with the window (it must not outlive the application).
TEST_F(Playback, UnloadingTheWindowStopsAndClosesTheFileAndLetsThePlayerGo) {
    // A clock that hands its commands over as it goes.
    struct WatchedClock : platform::ClockMci {
        QStringList* commandsLeft = nullptr;
        ~WatchedClock() override { *commandsLeft = log; }
    };
    QStringList commands;
    platform::SetMciFactory([&] {
        auto device = std::make_unique<WatchedClock>();
        device->commandsLeft = &commands;
        return std::unique_ptr<platform::Mci>(std::move(device));
    });
    StartKjv("1:1:1");
    Press(20);
    ASSERT_NE(SoundBas().Mci, nullptr) << "the play button made no player";
    fixture::UnloadMainWindow();
    EXPECT_EQ(SoundBas().Mci, nullptr) << "the player outlives the main window";
    ASSERT_GE(commands.size(), 2);
    EXPECT_EQ(commands.mid(commands.size() - 2), (QStringList{"stop", "close"}));
}

// Under release "1.0" the same window has no reading buttons and no verse
// hot spots, and the follow timer, switched on anyway, stops at its first tick.
TEST_F(Playback, UnderRelease10NothingOfTheReadingsRuns) {
    MainBas().ReleaseVersion = "1.0";
    StartKjv("1:1:1");
    EXPECT_FALSE(MainFrm::ImgButnRect(20).isValid());
    EXPECT_FALSE(MainFrm::ImgButnRect(21).isValid());
    const WindowRec& r = Pane();
    for (qint32 k = 1; k <= r.HotSpotCount; ++k) EXPECT_FALSE(r.HotSpots[size_t(k)].Tag.startsWith("VERSE"));
    MainFrm::State().CheckTimer.SetEnabled(true);
    Tick();
    EXPECT_FALSE(MainFrm::FollowTimerOn());
    StopPlay();
    PrepareSoundUnits();
    EXPECT_EQ(r.SoundUnitCount, 0);
    EXPECT_FALSE(HasClock()) << "no multimedia control was made";
}

// The real player, playing to the test program's own sound server.
TEST_F(Playback, TheRealPlayerPlaysARecording) {
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    std::unique_ptr<platform::Mci> player = platform::CreateMediaPlayer();
    player->FileName = AppDir() + "sound/kjv/01/01001.mp3";
    player->Command("Open");
    EXPECT_GT(player->Length(), 60000);
    player->From = 2000;
    player->Command("play");
    // The first position the player reports is where it was told to start,
    // then it moves on.
    ASSERT_TRUE(fixture::WaitFor([&] { return player->Position() > 0 || player->Failed(); }, 8000));
    ASSERT_FALSE(player->Failed());
    EXPECT_GE(player->Position(), 2000);
    EXPECT_LT(player->Position(), 3000);
    EXPECT_TRUE(fixture::WaitFor([&] { return player->Position() > 2100 || player->Failed(); }, 8000));
    EXPECT_FALSE(player->Failed());
    player->Command("pause");
    const qint64 paused = player->Position();
    EXPECT_GT(paused, 2000);
    player->Command("stop");
    player->Command("close");
}

// The real player on the first ten seconds or so of a recording (a file cut
// short): a play near its end reports the end of the media once the output
// has played the last of it, its position at the end and not beyond.
TEST_F(Playback, TheRealPlayerReportsTheEndOfAShortenedRecording) {
    const QString failure = fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    std::unique_ptr<platform::Mci> player = platform::CreateMediaPlayer();
    QFile whole(AppDir() + "sound/kjv/01/01001.mp3");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QTemporaryDir folder(QDir::tempPath() + "/lumora-XXXXXX");
    QFile cut(folder.filePath("01001.mp3"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly) && cut.write(whole.read(48000)) == 48000);
    cut.close();
    player->FileName = cut.fileName();
    player->Command("Open");
    const qint64 length = player->Length();
    ASSERT_GT(length, 5000);
    ASSERT_LT(length, 30000);
    player->From = length - 1500;
    player->Command("play");
    EXPECT_FALSE(player->EndOfMedia()) << "the end was reported before the play began";
    ASSERT_TRUE(fixture::WaitFor([&] { return player->EndOfMedia() || player->Failed(); }, 15000))
        << "no end in 15 s, the player at " << player->Position() << " ms of " << length;
    EXPECT_FALSE(player->Failed());
    EXPECT_GT(player->Position(), length - 200);
    EXPECT_LE(player->Position(), length);
    player->Command("close");
}

}  // namespace
}  // namespace readings
