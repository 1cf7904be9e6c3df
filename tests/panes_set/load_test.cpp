// Loading a pane by its kind: which kind and layout a version shows, the
// font height that follows the language, the position text, and what each
// kind calls.
#include "tests/panes_set/PaneFixture.h"

#include "panes/WindowBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

namespace {

// The version list and the databases are written first, then each test stores a kind, layout and
// position and loads pane 1. The result is read from the pane record, from the list of open
// databases, or from the recorded steps for work that other modules would do.
class Load : public fixture::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        // The tests name versions by their row, counted from 1: 3 is gnt and 5 the Chinese one.
        // The database is named by the fourth column, which is why version 3 reads the one called
        // web.
        Start("kjv,kjv,King James Version,kjv,0,1,0\n"
              "nrsv,nrsv,New Revised Standard,nrsv,0,1,0\n"
              "gnt,gnt,World English Bible,web,0,1,0\n"
              "abc,abc,Another Version,abc,0,1,0\n"
              "cunpshen,cunp,CUNP,cunp,1,1,1\n");
        WriteDb("kjv");
        WriteDb("nrsv");
        WriteDb("web");
        WriteDb("abc");
        WriteDb("cunp", true);
        ShowPanes(2);
    }
    // Stores a kind and a layout for `version` in pane record 1 and loads pane 1.
    WindowRec& LoadWith(int version, const QString& kind, int paragraph, const QString& code = "1:2:3") {
        return LoadPaneOne(version, kind, paragraph, code);
    }
    // Paragraph layout: paragraph rows ("P...") with their headings ("T..."),
    // and no row keyed by chapter and verse.
    static bool ParagraphRows(const WindowRec& r) {
        // At least one paragraph row is required, so an empty pane or one with headings alone does
        // not pass. Headings are let through before the colon is looked for.
        bool paragraph = false;
        for (int i = 1; i <= r.RowCount; ++i) {
            const QString& id = r.Rows[i].RowId;
            if (id.startsWith('P')) paragraph = true;
            else if (!id.startsWith('T') && id.contains(':')) return false;
        }
        return paragraph;
    }
    static bool VerseRows(const WindowRec& r) {
        for (int i = 1; i <= r.RowCount; ++i) {
            if (r.Rows[i].RowId.startsWith('P') || r.Rows[i].RowId.startsWith('T')) return false;
        }
        // A pane without rows has no paragraph rows either, so the count keeps a failed load from
        // passing as verse layout.
        return r.RowCount > 0;
    }
};

TEST_F(Load, KjvAndNrsvAlwaysShowTheBibleWithTheirStoredLayout) {
    for (int version : {1, 2}) {
        // The stored introduction must be overruled while the stored layout is kept, so the two
        // settings are not handled as one.
        WindowRec& r = LoadWith(version, "INTRO", -1);
        EXPECT_EQ(r.Nature, "BIBLE") << version;
        EXPECT_TRUE(r.ParaghFlag) << version;
        EXPECT_TRUE(ParagraphRows(r)) << version;
        EXPECT_FALSE(r.HasIntro);
        EXPECT_FALSE(r.HasComment);
        EXPECT_FALSE(r.CommentFlag);
        EXPECT_EQ(r.TagRsState, "OPEN");
        // The reference is to the pane's record itself, so it shows the result of this second
        // load.
        LoadWith(version, "BIBLE", 0);
        EXPECT_TRUE(VerseRows(r)) << version;
    }
}

TEST_F(Load, AVersionOfNoNamedKindShowsVerseByVerseOnly) {
    WindowRec& r = LoadWith(4, "BIBLE", -1);
    EXPECT_EQ(r.Nature, "BIBLE");
    // Having paragraphs and showing them are separate: the version keeps the ability while the
    // layout is refused. Its row has the same 0,1,0 as version 3, so the difference below does not
    // come from those columns.
    EXPECT_TRUE(r.HasParagh);
    EXPECT_FALSE(r.ParaghFlag);
    EXPECT_TRUE(VerseRows(r));
    // A version with commentary and introductions keeps the paragraph layout.
    LoadWith(3, "BIBLE", -1);
    EXPECT_TRUE(r.ParaghFlag);
    EXPECT_TRUE(r.HasIntro);
    EXPECT_TRUE(r.HasComment);
    EXPECT_TRUE(ParagraphRows(r));
}

TEST_F(Load, AnIntroductionLoadsTheBooksIntroductionAndKeepsItsPlace) {
    // These values differ from the position text 40:1:1, so a load that read the text would change
    // the book, the chapter and the verse.
    PaneAt(1).Volume = 1;
    PaneAt(1).Chapter = 2;
    PaneAt(1).Verse = 5;
    WindowRec& r = LoadWith(3, "INTRO", 0, "40:1:1");
    EXPECT_EQ(r.Nature, "INTRO");
    // The stored layout was verse by verse, but an introduction is shown in paragraph layout
    // regardless.
    EXPECT_TRUE(r.ParaghFlag);
    EXPECT_FALSE(r.HasIntro) << "the pane menu offers no introduction from one";
    EXPECT_EQ(r.TagRsState, "OPEN");
    EXPECT_GT(r.RowCount, 0);
    EXPECT_EQ(r.Volume, 1) << "the position text is not read for an introduction";
    EXPECT_EQ(r.Chapter, 2);
    EXPECT_EQ(r.Verse, 5);
    // The top verse is 1 although the record still holds verse 5, so it is not taken from the
    // stored verse.
    EXPECT_EQ(GetTopVerse(1), 1);
}

TEST_F(Load, ThePositionTextChoosesBookChapterAndVerse) {
    // Of a list with a range, the first reference and the start of its range count. A missing
    // verse becomes 1, and book 70, beyond the 66, falls back to the first.
    const struct { const char* code; int volume, chapter, verse; } cases[] = {
        {"40:5:3-12,41:1:1", 40, 5, 3}, {"19:23", 19, 23, 1}, {"70:1:1", 1, 1, 1}, {"1:2:7", 1, 2, 7}};
    for (const auto& c : cases) {
        WindowRec& r = LoadWith(1, "BIBLE", 0, c.code);
        EXPECT_EQ(r.Volume, c.volume) << c.code;
        EXPECT_EQ(r.Chapter, c.chapter) << c.code;
        EXPECT_EQ(r.Verse, c.verse) << c.code;
        EXPECT_EQ(r.Code, c.code) << "the stored text is left as it was";
    }
    // A chapter the book lacks loads no rows.
    WindowRec& r = LoadWith(1, "BIBLE", 0, "1:9:1");
    // Rows from the load before must be gone too, since the same record held a full chapter a
    // moment ago.
    EXPECT_EQ(r.RowCount, 0);
}

TEST_F(Load, AnOutOfRangeVersionLoadsTheFirst) {
    WindowRec& r = PaneAt(1);
    r.Version = 99;
    LoadWindowContent(1);
    // The record itself is corrected, so later code can use the number as an index.
    EXPECT_EQ(r.Version, 1);
    EXPECT_GT(r.RowCount, 0);
}

TEST_F(Load, TheFontHeightFollowsTheLanguageUnlessTheFontDialogRuns) {
    WindowRec& r = PaneAt(1);
    r.FontSize = 18;
    LoadWith(5, "BIBLE", 0);
    EXPECT_EQ(r.FontSize, 22) << "a Chinese pane at 18";
    EXPECT_TRUE(r.Chinese);
    // The height is copied because the record changes with the next load.
    const int chineseLine = r.LineHeight;
    LoadWith(1, "BIBLE", 0);
    EXPECT_EQ(r.FontSize, 18) << "back for a Latin version";
    EXPECT_FALSE(r.Chinese);
    EXPECT_LT(r.LineHeight, chineseLine) << "the fonts are made again";

    // The size 20 is neither of the two that are exchanged, 18 and 22, so it stays as chosen in
    // both directions.
    r.FontSize = 20;
    LoadWith(5, "BIBLE", 0);
    EXPECT_EQ(r.FontSize, 20);
    LoadWith(1, "BIBLE", 0);
    EXPECT_EQ(r.FontSize, 20);

    r.FontSize = 18;
    MainBas().SelectingFont = -1;
    LoadWith(5, "BIBLE", 0);
    EXPECT_EQ(r.FontSize, 18);
    // The flag is shared state and is put back, or later loads would leave the size alone as well.
    MainBas().SelectingFont = 0;
}

TEST_F(Load, TheChineseVersionsShowOnlyBibleKinds) {
    WindowRec& r = LoadWith(5, "INTRO", -1);
    EXPECT_EQ(r.Nature, "BIBLE");
    EXPECT_FALSE(r.HasIntro);
    EXPECT_FALSE(r.CommentFlag);
    EXPECT_EQ(r.DbPath, folder.Data() + "general/cunp.idx");
}

TEST_F(Load, ResultAndOutlinePanesGoToTheirOwnLayoutsAndOpenNoDatabase) {
    WindowRec& r = PaneAt(1);
    // The kind is stored in small letters on purpose: the load must bring it to capitals before it
    // chooses a layout.
    r.Nature = "search";
    TakeSteps();
    LoadWindowContent(1);
    EXPECT_EQ(r.Nature, "SEARCH");
    EXPECT_EQ(TakeSteps(), (QStringList{"LayoutResultWindowHead 1", "LayoutResultTree 1 0 1"}));
    EXPECT_EQ(WindowBas().OpenDbCount, 0);
    EXPECT_FALSE(r.NeedReload);

    r.Nature = "OUTLINE";
    LoadWindowContent(1);
    EXPECT_EQ(TakeSteps(), (QStringList{"InitOutLineWindow 1", "LoadOutLine 1"}));
    EXPECT_EQ(WindowBas().OpenDbCount, 0);
}

TEST_F(Load, ATextPaneReadsItsMarksAndNotesAfterItsRows) {
    TakeSteps();
    WindowRec& r = LoadWith(1, "BIBLE", 0);
    const QStringList steps = TakeSteps();
    EXPECT_EQ(steps.filter("WindowMarkColor"), QStringList{"ReadWindowMarkColor 1"});
    EXPECT_EQ(steps.filter("WindowNotes"), QStringList{"LoadWindowNotes 1"});
    // Both steps are known to be present from the two checks before. Without them a missing first
    // step would give index -1 and pass this comparison.
    EXPECT_LT(steps.indexOf("ReadWindowMarkColor 1"), steps.indexOf("LoadWindowNotes 1"));
    EXPECT_FALSE(r.NeedReload);
    EXPECT_FALSE(r.WinClosed);
    EXPECT_EQ(WindowBas().CurDrawWin, 1);
}

TEST_F(Load, LoadingDropsASelectionInThePaneUnlessPanesAreLaidOutAnew) {
    WindowBasState& s = WindowBas();
    s.CurSelection.Win = 1;
    LoadWith(1, "BIBLE", 0);
    // No selection is stored as the number just below the first window. That is 0 with plain panes
    // and -1 when the outline holds window 0, so it never equals a shown window.
    EXPECT_EQ(s.CurSelection.Win, s.FirstWin - 1);

    s.CurSelection.Win = 2;
    LoadWith(1, "BIBLE", 0);
    EXPECT_EQ(s.CurSelection.Win, 2) << "another pane's selection stays";

    s.CurSelection.Win = 1;
    s.KeepSelection = -1;
    LoadWith(1, "BIBLE", 0);
    EXPECT_EQ(s.CurSelection.Win, 1);
    s.KeepSelection = 0;
}

TEST_F(Load, TwoPanesOfOneVersionShareItsDatabaseUntilBothAreClosed) {
    PaneAt(1).Version = 1;
    PaneAt(2).Version = 1;
    LoadWindowContent(1);
    LoadWindowContent(2);
    EXPECT_EQ(PaneAt(1).DbIndex, 1);
    EXPECT_EQ(PaneAt(2).DbIndex, 1);
    EXPECT_EQ(WindowBas().OpenDbCount, 1);
    CloseWindow(1);
    // Pane 2 still reads from the entry, so closing pane 1 must not close the database under it.
    EXPECT_EQ(WindowBas().OpenDbList[1].State, "OPEN");
    EXPECT_EQ(PaneAt(1).TagRsState, "");
    CloseWindow(2);
    // The closed entry stays in the list. That keeps the indexes held by other panes valid and
    // lets the next load of this version open it again under the same number.
    EXPECT_EQ(WindowBas().OpenDbList[1].State, "CLOSE");
    // Reopened, the pane gets the old entry back.
    LoadWindowContent(1);
    EXPECT_EQ(PaneAt(1).DbIndex, 1);
    EXPECT_EQ(WindowBas().OpenDbList[1].State, "OPEN");
    EXPECT_GT(PaneAt(1).RowCount, 0);
}

}  // namespace
