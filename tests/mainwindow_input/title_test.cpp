// The title strip's arrows and drop-down glyph, clicked with the mouse.
#include "tests/mainwindow_input/InputFixture.h"

#include "mainwindow/MainFrm.h"
#include "startup/SettingsBas.h"
#include "mainwindow/UndoBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"
#include "tests/common/DataFileHolder.h"
#include "tests/startup/StartupFixture.h"

#include <QFile>
#include <QProcess>

namespace {

using fixture::InputTest;

// Steps a pane's chapter, version and kind through the title strip and checks the passage, the
// text loaded and the undo stack. ShowAt opens the window at a passage; after that a step goes
// either through ClickTitleArrow, which clicks with the mouse, or straight to TitleButnClick with
// the arrow's number. Odd numbers step back and even ones forward: 1 and 2 for the version, 5 and
// 6 for the chapter, 7 and 8 for the kind. UndoTop is the index of the newest snapshot, so -1
// means an empty stack and 0 means one snapshot. Two tests swap or lock the version file to see
// what is reported and when the text returns.
class TitleStrip : public InputTest {
protected:
    void ShowAt(const QString& code) {
        WriteSetting("Code1", code);
        ShowAndActivate();
        UseSmallBookTable();
    }
};

// The start is a book:chapter:verse code; book and chapter give the place expected after one step
// of the arrow.
struct ChapterCase {
    const char* start;
    int arrow;
    int book, chapter;
};

TEST_F(TitleStrip, ChapterArrowsStepAcrossBooksAndWrap) {
    // The expected places rest on the small book table: book 1 ends at chapter 3, book 2 has a
    // single chapter and book 66 ends at chapter 2.
    const ChapterCase cases[] = {
        {"1:2:5", 6, 1, 3},   // within the book
        {"1:3:1", 6, 2, 1},   // past the last chapter: the next book
        {"1:1:1", 5, 66, 2},  // before Genesis 1: the last chapter of book 66
        {"66:2:1", 6, 1, 1},  // past the last chapter of book 66: book 1
        {"3:1:1", 5, 2, 1},   // back into a single-chapter book
        {"2:1:1", 5, 1, 3},   // back to the last chapter of the book before
    };
    ShowAt("1:1:1");
    for (const ChapterCase& c : cases) {
        SCOPED_TRACE(c.start);
        WindowRec& r = PaneAt(1);
        r.Code = c.start;
        // The record holds the passage both as text and as numbers. The numbers are read from the
        // code again so that the step starts from a record that agrees with itself.
        ReadPositionText(r.Code, r.Volume, r.Chapter, r.Verse);
        // The cases share one stack that keeps growing, so the push is measured against the height
        // before the step.
        const int pushes = UndoBas().UndoTop;
        MainFrm::TitleButnClick(1, c.arrow);
        EXPECT_EQ(r.Volume, c.book);
        EXPECT_EQ(r.Chapter, c.chapter);
        // The verse goes back to 1 whatever it was: 1:2:5 becomes 1:3:1.
        EXPECT_EQ(r.Code, QString("%1:%2:1").arg(c.book).arg(c.chapter));
        EXPECT_EQ(UndoBas().UndoTop, pushes + 1) << "one snapshot";
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
}

TEST_F(TitleStrip, ClickingTheChapterArrowShowsTheNextChapterAndLinkedPanesFollow) {
    WriteSetting("DisplayMode", "3");
    WriteSetting("WinClosed2", "False");
    WriteSetting("WinClosed3", "False");
    // Pane 3 alone is unlocked. Panes 1 and 2 keep the lock setting they start with, which links
    // them.
    WriteSetting("LockFlag3", "False");
    ShowAt("1:1:1");
    ASSERT_EQ(WindowBas().WinCount, 3);
    const int chapterOf3 = PaneAt(3).Chapter;
    ClickTitleArrow(1, 6);
    EXPECT_EQ(PaneAt(1).Chapter, 2);
    EXPECT_EQ(PaneAt(2).Volume, 1);
    EXPECT_EQ(PaneAt(2).Chapter, 2) << "the linked pane follows at once";
    EXPECT_GT(PaneAt(2).RowCount, 0);
    EXPECT_EQ(PaneAt(3).Chapter, chapterOf3) << "an unlinked pane stays";
    // One snapshot for the click, although two panes changed.
    EXPECT_EQ(UndoBas().UndoTop, 0);
}

// An unreadable version file is reported once in a run, not by every linked
// pane at every chapter step; once it has been opened again, a new failure
// is reported anew.
TEST_F(TitleStrip, AnUnreadableVersionFileIsReportedOnceUntilItOpensAgain) {
    const QString kjv = folder.Data() + "kjv.idx";
    // A failed ASSERT leaves just this lambda, not the test that calls it.
    auto writeGarbage = [&kjv] {
        QFile file(kjv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a version database");
    };
    const QString message = "Open " + kjv + " error!";
    // Returns how often the expected text was shown since the last call, because the list is
    // emptied at the end. The inner check fails if some other message came in between.
    auto messages = [&message] {
        int n = 0;
        for (const fixture::Message& m : fixture::Messages()) n += m.text == message ? 1 : 0;
        EXPECT_EQ(n, int(fixture::Messages().size())) << "no other message";
        fixture::Messages().clear();
        return n;
    };
    writeGarbage();
    WriteSetting("DisplayMode", "2");
    WriteSetting("WinClosed2", "False");
    // Pane 2 is put on the same version as pane 1, so both need the one broken file.
    WriteSetting("Version2", "1");
    WriteSetting("Code2", "1:1:1");
    fixture::Messages().clear();
    ShowAt("1:1:1");
    ASSERT_EQ(WindowBas().WinCount, 2);
    EXPECT_EQ(messages(), 1) << "two panes on the file, one box";
    for (const int arrow : {6, 6, 5}) ClickTitleArrow(1, arrow);  // to chapters 2, 3 and back to 2
    EXPECT_EQ(PaneAt(2).Chapter, PaneAt(1).Chapter) << "the linked pane followed";
    EXPECT_EQ(messages(), 0) << "no box at the chapter steps";

    // The step after this goes from chapter 2 to 3 and has to open the file again; that success is
    // what allows a later failure to be reported.
    fixture::WriteVersionDbWithMarks(kjv, {3, 12, 14}, "0,6,T1:2:3");
    ClickTitleArrow(1, 6);
    EXPECT_GT(PaneAt(1).RowCount, 0) << "the file opens again";
    EXPECT_EQ(messages(), 0);
    ClickTitleArrow(1, 2);  // both panes to the other version: the file is closed
    ClickTitleArrow(2, 2);
    ASSERT_EQ(PaneAt(1).Version, 2);
    ASSERT_EQ(PaneAt(2).Version, 2);
    // Neither pane shows version 1 at this point, so the next switch back has to open the file
    // afresh and meets the garbage.
    writeGarbage();
    ClickTitleArrow(1, 2);  // back to the broken file
    EXPECT_EQ(messages(), 1) << "reported again after it had opened";
}

// A version file another process holds (as a writer does) leaves the pane
// empty with one box; once that process lets go, the next chapter step opens
// the file and shows its text.
TEST_F(TitleStrip, AFileHeldByAnotherProcessShowsItsTextAtTheNextChapterStepOnceFree) {
    const QString kjv = folder.Data() + "kjv.idx";
    QProcess holder;
    fixture::StartDataFileHolder(holder, kjv);
    // The window must not open before the other process has said that it holds the file, or the
    // pane could read it first.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_TRUE(holder.readAllStandardOutput().contains("held")) << "the other process holds the file";
    fixture::Messages().clear();
    ShowAt("1:1:1");
    EXPECT_EQ(PaneAt(1).RowCount, 0) << "nothing to show while it is held";
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(fixture::Messages()[0].text, "Open " + kjv + " error!");
    ClickTitleArrow(1, 6);
    EXPECT_EQ(PaneAt(1).RowCount, 0) << "still held";

    // The end of its input is the holder's signal to finish. Waiting for its exit makes sure the
    // file is free before the next step.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    // Drops the messages from the time the file was held, so the last check speaks for this step
    // alone.
    fixture::Messages().clear();
    ClickTitleArrow(1, 6);
    const WindowRec& r = PaneAt(1);
    EXPECT_EQ(r.Chapter, 3);
    ASSERT_GT(r.RowCount, 0) << "the file opens at the step";
    QString text;
    // Rows count from 1. The texts are joined so that the check sees the start of the whole
    // chapter.
    for (int i = 1; i <= r.RowCount; ++i) text += r.Rows[size_t(i)].Text;
    EXPECT_TRUE(text.startsWith("w1x1c3 ")) << "chapter 3 from its first verse: " << text.toStdString();
    EXPECT_TRUE(fixture::Messages().empty());
}

TEST_F(TitleStrip, BookArrowsDoNothing) {
    ShowAt("1:2:1");
    for (int arrow : {3, 4}) {
        MainFrm::TitleButnClick(1, arrow);
        EXPECT_EQ(PaneAt(1).Volume, 1);
        EXPECT_EQ(PaneAt(1).Chapter, 2);
        EXPECT_EQ(UndoBas().UndoTop, -1) << "no snapshot";
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
}

TEST_F(TitleStrip, VersionArrowsCycleAndOneVersionReloadsInPlace) {
    ShowAt("1:2:1");
    ClickTitleArrow(1, 2);
    EXPECT_EQ(PaneAt(1).Version, 2);
    EXPECT_EQ(PaneAt(1).Chapter, 2) << "the passage stays";
    ClickTitleArrow(1, 2);
    EXPECT_EQ(PaneAt(1).Version, 1) << "past the last version: the first";
    MainFrm::TitleButnClick(1, 1);
    EXPECT_EQ(PaneAt(1).Version, 2) << "before the first: the last";
    // Three steps so far, so the newest snapshot has index 2.
    EXPECT_EQ(UndoBas().UndoTop, 2);

    // The count is cut down by hand to reach the case of a single version. The pane was left on
    // version 2, which would now lie past the end, so it is set back to 1.
    VersionBas().VersionCount = 1;
    PaneAt(1).Version = 1;
    MainFrm::TitleButnClick(1, 2);
    EXPECT_EQ(PaneAt(1).Version, 1);
    EXPECT_GT(PaneAt(1).RowCount, 0) << "closed and loaded again in place";
    EXPECT_EQ(UndoBas().UndoTop, 3) << "and a snapshot pushed";
}

TEST_F(TitleStrip, KindArrowsStepTheVersionsKindForThisPaneRecord) {
    // Version 2 is the one with two kinds, so a step has somewhere to go and a second step can
    // wrap.
    WriteSetting("Version1", "2");
    ShowAt("1:2:1");
    ASSERT_EQ(VersionBas().VersionTable[2].NatureCount, 2);
    MainFrm::TitleButnClick(1, 8);
    EXPECT_EQ(PaneAt(1).Nature, QString("INTRO"));
    // The version table keeps a kind for each pane record, found by the record's index and not by
    // the position on screen.
    EXPECT_EQ(VersionBas().VersionTable[2].Nature[RecordIndexAt(1)], QString("INTRO"));
    EXPECT_GT(PaneAt(1).RowCount, 0) << "the introduction is shown";
    MainFrm::TitleButnClick(1, 7);
    EXPECT_EQ(PaneAt(1).Nature, QString("BIBLE")) << "before the first kind: the last";
    EXPECT_EQ(UndoBas().UndoTop, 1);
}

TEST_F(TitleStrip, TheDropDownKeepsALastFullPage) {
    QFile::remove(folder.Data() + "kjv.idx");
    fixture::WriteVersionDbWithMarks(folder.Data() + "kjv.idx", {3, 40, 30}, "");
    ShowAt("1:1:1");
    WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.HasScroll, -1);
    // At the very end of the text a change of the page height matters most. With 80 lines and 20
    // to a page the top may be at most 61, since 61 + 20 - 1 is 80.
    r.Scroll.Value = r.Scroll.Max;
    const int flag = r.DropDownFlag;
    MainFrm::DropdownWindowTitle(1);
    EXPECT_NE(r.DropDownFlag, flag);
    EXPECT_LE(r.Scroll.Value + r.LinesPerPage - 1, r.LineCount) << "no page beyond the text";
    EXPECT_EQ(UndoBas().UndoTop, -1) << "no snapshot";
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

}  // namespace
