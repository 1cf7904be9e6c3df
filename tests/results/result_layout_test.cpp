// The result tree laid out into the results pane: the head, node captions with
// their marks, verse blocks under open books, the line map that keeps every
// line made, the scroll range and the head of the pane.
#include "tests/results/ResultsFixture.h"

#include "mainwindow/UndoBas.h"
#include "panes/CopyBas.h"
#include "panes/ParseBas.h"
#include "search/FindReport.h"
#include "search/FindLayout.h"
#include "search/FindResults.h"
#include "search/FindTree.h"
#include "search/FindView.h"
#include "startup/SettingsBas.h"
#include "startup/TextTables.h"

namespace fixture {
namespace {

class ResultLayout : public ResultsTest {
protected:
    int Width(platform::HFONT face, const QString& unicode) {
        // The font is selected first because the measuring call takes no font of its own. The text
        // goes through P so that the width is that of the edition under test.
        SelectLayoutFont(face);
        return MeasureLayoutText(P(unicode));
    }
    // The shown line that begins node n's caption.
    static qint32 LineOfNode(int n) {
        const WindowRec& r = PaneAt(1);
        for (qint32 l = 1; l <= r.LineCount; ++l)
            if (r.Lines[size_t(l)].Node == n) return l;
        return 0;
    }
    static void Click(int node) { ClickResultNode(1, "RESULTHEAD," + QString::number(node)); }
};

TEST_P(ResultLayout, AHeadAloneIsOneBoldLineWithoutMark) {
    Keep(kKjv, {{40, "1:1", "a", 1}});
    // The only hit is in book 40, which filter 2 leaves out. It is set before BuildResultTree so
    // that the tree is built without that hit: the count is 0 and no group or book follows the
    // head.
    FindView().TestamentFilter = 2;
    BuildResultTree();
    WindowRec& r = ShowResultsPane();
    ASSERT_EQ(r.LineCount, 1);
    EXPECT_EQ(LineWords(1), QStringList{"0:Count: 0 :B"});
    EXPECT_FALSE(r.HasScroll);
}

TEST_P(ResultLayout, MarksCaptionsAndVerseBlocksStandWhereTheirLevelsPutThem) {
    // The tag "7,9,SEARCH" starts at character 7, counted from 0, and covers 9 characters: "In the
    // " takes 0 to 6, so exactly "beginning" is marked.
    Keep(kKjv, {{1, "1:1", "In the beginning", 1, "7,9,SEARCH"}, {1, "1:2", "And the earth", 1}});
    BuildResultTree();
    WindowRec& r = ShowResultsPane();
    ASSERT_EQ(ShownLines(), (QStringList{"Count: 2 ", UiString(100) + "(2)", "Book1(2)"}));
    // A mark is a word without text, tagged with its state, level and node number. Level 1 has its
    // mark at 0 and level 2 at 15, and each caption starts 13 after its mark, at 13 and 28.
    EXPECT_EQ(LineWords(2), (QStringList{"0::-,1,2", "13:" + UiString(100) + "(2):B,RESULTHEAD,2"}));
    EXPECT_EQ(LineWords(3), (QStringList{"15::+,2,3", "28:Book1(2):RESULTHEAD,3"}));
    const qint32 mapBefore = FindView().LineMapCount;

    Click(3);
    EXPECT_TRUE(r.Words[size_t(r.Lines[3].FirstWord)].Tags.startsWith("-,")) << "the book shows itself open";
    // The column is as wide as the widest reference plus a gap of 5, so the verse texts line up at
    // 28 + ref whatever the length of their own reference.
    const int ref = FindView().RefColumnWidth;
    EXPECT_EQ(ref, std::max(Width(r.FontNormal, "Bk1 1:1"), Width(r.FontNormal, "Bk1 1:2")) + 5);
    ASSERT_EQ(r.LineCount, 5);
    EXPECT_EQ(LineWords(4), (QStringList{"20::RADIOFIND", "28:Bk1 1:1:FIND,1", QString("%1:In the :").arg(28 + ref),
                                         QString("%1:beginning:SEARCH").arg(28 + ref + Width(r.FontNormal, "In the "))}));
    // A verse line carries its hit number negated, while a caption line carries its positive node
    // number, so one field tells both kinds apart: -2 is the second hit, 2 would be the group.
    EXPECT_EQ(r.Lines[4].Node, -1);
    EXPECT_EQ(r.Lines[5].Node, -2);
    EXPECT_EQ(FindTree().FindNodes[3].FirstVerseLine, mapBefore + 1) << "verse lines go to the end of the map";
    // FirstWord is the verse's mark, so the reference is the word after it.
    EXPECT_EQ(r.Words[size_t(r.Lines[4].FirstWord + 1)].Width, Width(r.FontNormal, "Bk1 1:1"))
        << "the reference is clickable over its full width";

    // These counts are taken with the book open. Closing and opening it again must only choose
    // among lines already made; if it laid them out anew, the words and the map would grow with
    // every click.
    const qint32 words = r.WordCount;
    const qint32 map = FindView().LineMapCount;
    const QStringList open = ShownLines();
    Click(3);
    EXPECT_EQ(ShownLines().size(), 3);
    EXPECT_TRUE(r.Words[size_t(r.Lines[3].FirstWord)].Tags.startsWith("+,"));
    Click(3);
    EXPECT_EQ(ShownLines(), open);
    EXPECT_EQ(r.WordCount, words) << "reopening lays nothing out";
    EXPECT_EQ(FindView().LineMapCount, map);
}

TEST_P(ResultLayout, ACaptionWiderThanThePaneWrapsUnderItself) {
    // The captions are changed before the tree is built, because the nodes take their texts then.
    // The first can break at its blanks; the second has none and must break inside the word.
    TextTables().UiStrings[100] = "Books of the law of Moses written down in the wilderness";
    TextTables().UiStrings[101] = "Historybooksofthekingdomsandtheexilewithoutanyblank";
    Keep(kKjv, {{1, "1:1", "a", 1}, {6, "1:1", "b", 1}});
    BuildResultTree();
    WindowRec& r = ShowResultsPane(160, 400);
    // Node 1 is the head, 2 the group of book 1, 3 that book, and 4 the group of book 6, so 2 and
    // 4 are the two long captions.
    for (const int node : {2, 4}) {
        const TreeNode& group = FindTree().FindNodes[size_t(node)];
        ASSERT_GT(group.LastLine, group.FirstLine) << "node " << node << " takes more than one line";
        const LineEntry& head = FindView().LineMap[size_t(group.FirstLine)];
        EXPECT_EQ(r.Words[size_t(head.FirstWord)].Tags, QString("-,1,%1").arg(node)) << "the mark keeps its place";
        EXPECT_EQ(r.Words[size_t(head.FirstWord)].X, 0);
        QString caption;
        for (qint32 l = group.FirstLine; l <= group.LastLine; ++l) {
            const LineEntry& line = FindView().LineMap[size_t(l)];
            const qint32 first = l == group.FirstLine ? line.FirstWord + 1 : line.FirstWord;  // after the mark
            EXPECT_EQ(r.Words[size_t(first)].X, 13) << "node " << node << " line " << l;
            EXPECT_EQ(line.Node, node);
            EXPECT_GE(line.LastWord, first) << "no line of the caption is left empty";
            for (qint32 w = first; w <= line.LastWord; ++w) {
                caption += r.Words[size_t(w)].Text;
                // The right edge is checked for each word, which also catches a piece of the
                // unbroken caption that was cut too long.
                EXPECT_LE(r.Words[size_t(w)].X + r.Words[size_t(w)].Width, r.TextRect.W + r.LeftMargin + 1);
            }
        }
        // The joined words must give back the whole caption, so a wrap may neither drop a blank
        // nor repeat a character.
        EXPECT_EQ(caption, group.Caption);
    }
}

TEST_P(ResultLayout, OpeningABookPutsItsCaptionOnTopAsFarAsTheRangeAllows) {
    std::vector<KeptHit> hits;
    for (int book : {1, 2, 3, 4}) {
        for (int v = 1; v <= 30; ++v) hits.push_back({book, QString("1:%1").arg(v), "word", 1});
    }
    // Book 5 gets a single verse so that too little follows its caption to fill a page.
    hits.push_back({5, "1:1", "word", 1});
    Keep(kKjv, hits);
    BuildResultTree();
    WindowRec& r = ShowResultsPane(500, 300);
    ASSERT_GT(r.LinesPerPage, 3);
    Click(4);  // book 2
    ASSERT_TRUE(r.HasScroll);
    EXPECT_EQ(r.Scroll.Value, LineOfNode(4));
    EXPECT_EQ(r.Scroll.Max, r.LineCount - r.LinesPerPage + 1);
    EXPECT_EQ(ResultNodeAtTopLine(1), 4);
    // Three lines below the caption is a verse line, whose Node is negative, so the book has to be
    // found from the hit and not read off the line.
    r.Scroll.Value = LineOfNode(4) + 3;
    EXPECT_EQ(ResultNodeAtTopLine(1), 4) << "a verse line names its book";
    Click(7);  // book 5, the last: fewer than a page follow it
    // Only the caption and one verse remain, so the caption is at LineCount - 1. With at least 4
    // lines a page, Max is at most LineCount - 3, and the scroll value stops there.
    EXPECT_LT(r.Scroll.Max, LineOfNode(7));
    EXPECT_EQ(r.Scroll.Value, r.Scroll.Max);
}

TEST_P(ResultLayout, ToggleAllOpensEveryBookAndThenClosesThem) {
    Keep(kKjv, {{1, "1:1", "a", 1}, {2, "1:1", "b", 1}, {40, "1:1", "c", 1}});
    BuildResultTree();
    WindowRec& r = ShowResultsPane();
    EXPECT_EQ(r.DropDownFlag, 0) << "every load starts with the books closed";
    ToggleAllResultNodes(1);
    EXPECT_EQ(r.DropDownFlag, -1);
    EXPECT_EQ(ShownLines().size(), 6 + 3) << "head, two groups, three books and their verses";
    ToggleAllResultNodes(1);
    EXPECT_EQ(ShownLines().size(), 6);
    // Nodes with Fixed at -1 must stay expanded when everything is closed. If a group closed too,
    // its books would vanish and fewer than 6 lines would show.
    for (qint32 n = 1; n <= FindTree().FindNodeCount; ++n)
        if (FindTree().FindNodes[size_t(n)].Fixed == -1) EXPECT_EQ(FindTree().FindNodes[size_t(n)].Expanded, -1);
}

TEST_P(ResultLayout, BadNodeTagsAreIgnored) {
    Keep(kKjv, {{1, "1:1", "a", 1}});
    BuildResultTree();
    ShowResultsPane();
    const QStringList before = Nodes();
    // The tree has three nodes. The tags cover a missing number, the unused slot 0, a number past
    // the end, a text that is no number and a negative one.
    for (const QString& tag : {"RESULTHEAD", "RESULTHEAD,0", "RESULTHEAD,99", "RESULTHEAD,x", "RESULTHEAD,-3"}) {
        ClickResultNode(1, tag);
        EXPECT_EQ(Nodes(), before) << qPrintable(tag);
    }
}

TEST_P(ResultLayout, ThePaneNarrowerThanACellShowsNothing) {
    Keep(kKjv, {{1, "1:1", "a", 1}});
    BuildResultTree();
    ShowPanes(1, 500, 300);
    WindowRec& r = PaneAt(1);
    r.Nature = "SEARCH";
    LayoutResultWindowHead(1);
    // The width is narrowed after the head is laid out, because that step places TextRect, and the
    // tree is then laid out directly.
    r.TextRect.W = r.CellWidth + 2;
    LayoutResultTree(1, 0, 1);
    EXPECT_EQ(r.LineCount, 0);
    EXPECT_FALSE(r.HasScroll);
}

TEST_P(ResultLayout, GodNameIsShownAndItsHitStaysCovered) {
    // The hit is the character after the name; the shown name is one character longer.
    Keep(kCunpGod, {{1, "1:1", QString::fromUtf8("神爱世人"), 1, "1,1,SEARCH"}});
    // The tag "1,1" means 爱 at index 1 of the kept text. Once 神 is shown as 上帝 that character is
    // at index 2, so the tag has to move along by 1; left in place it would light 帝.
    BuildResultTree();
    WindowRec& r = ShowResultsPane();
    Click(3);
    ASSERT_GE(r.LineCount, 4);
    // Index 3 is the pane's fourth line, the first verse. Its reference is 书1 followed directly by
    // 1:1, and mid drops those 2 + 3 characters.
    EXPECT_EQ(ShownLines().at(3).mid(QString::fromUtf8("书1").size() + 3), QString::fromUtf8("上帝爱世人"));
    QStringList highlighted;
    for (qint32 w = 1; w <= r.WordCount; ++w)
        if (r.Words[size_t(w)].Tags == "SEARCH") highlighted << U(r.Words[size_t(w)].Text);
    EXPECT_EQ(highlighted, QStringList{QString::fromUtf8("爱")});
}

TEST_P(ResultLayout, MoreThanThirtyTwoThousandVerseLinesKeepTheirNodes) {
    std::vector<KeptHit> hits;
    // Every hit gets its own reference, 200 verses to a chapter: hit 199 is 1:200, hit 200 is 2:1
    // and hit 33000 is 166:1.
    for (int i = 1; i <= 33000; ++i) hits.push_back({19, QString("%1:%2").arg(1 + i / 200).arg(1 + i % 200), "v", 1});
    Keep(kKjv, hits);
    BuildResultTree();
    WindowRec& r = ShowResultsPane();
    Click(3);
    ASSERT_EQ(r.LineCount, 3 + 33000);
    // 33000 is beyond the 32767 a signed 16-bit number can hold, so a line or hit number kept in
    // one would come back wrong here.
    EXPECT_EQ(r.Lines[size_t(r.LineCount)].Node, -33000);
    r.Scroll.Value = r.Scroll.Max;
    EXPECT_EQ(ResultNodeAtTopLine(1), 3);
}

// Each TEST_P above runs twice, the value reaching SetUp through Edition as CharsPerHanzi.
INSTANTIATE_TEST_SUITE_P(Editions, ResultLayout, ::testing::Values(1, 2));

// ---- The head ----------------------------------------------------------------------

class ResultHead : public ResultsTest {};

TEST_F(ResultHead, ItemsSelectorsAndTheQueryLine) {
    Keep(kKjv, {{1, "1:1", "a", 1}});
    BuildResultTree();
    WindowRec& r = ShowResultsPane(700, 400);
    EXPECT_EQ(r.TitleItems[1].Text, UiString(19));
    EXPECT_EQ(r.TitleItems[2].Text, "KJV");
    EXPECT_EQ(r.TitleItems[3].Width, 0);
    EXPECT_EQ(r.TitleItems[4].Text, UiString(43));
    EXPECT_EQ(r.TitleItems[5].Text, UiString(115)) << "the fixture's query is not one term";
    EXPECT_EQ((std::vector<int>{r.TitleItems[1].Clickable, r.TitleItems[2].Clickable, r.TitleItems[3].Clickable,
                                r.TitleItems[4].Clickable, r.TitleItems[5].Clickable}),
              (std::vector<int>{-1, 0, 0, -1, -1}));
    for (int arrow : {1, 2, 3, 4, 5, 6}) EXPECT_EQ(r.TitleArrows[arrow].W, 0) << arrow;
    EXPECT_EQ(r.TitleArrows[7].X, r.Left + r.TitleCells[4].left);
    EXPECT_EQ(r.TitleArrows[8].Y, r.TitleArrows[7].Y + 8);
    EXPECT_EQ(r.TitleTextX, r.TitleCells[5].right + 2 + 5) << "the query stands after the items";
    EXPECT_EQ(r.TitleText, UiString(68) + "query");
    EXPECT_EQ(r.TitleHeight, 27);
    // These are copied because r refers to the live pane record, which the next layout overwrites.
    const int withTestaments = r.TitleTextX;
    const int testamentCell = r.TitleCells[4].right - r.TitleCells[4].left + 2;

    FindView().SearchTestaments = 2;
    LayoutResultWindowHead(1);
    EXPECT_EQ(r.TitleItems[4].Width, 0);
    EXPECT_EQ(r.TitleArrows[7].W, 0);
    EXPECT_EQ(r.TitleItems[4].Clickable, 0);
    // The removed cell takes its gap of 2 with it, so the query moves by the cell's width plus 2.
    EXPECT_EQ(r.TitleTextX, withTestaments - testamentCell) << "the query moves left by the selector";

    // 200 letters do not fit beside the items in a pane 700 wide, so the query moves to a line of
    // its own and the text area starts lower.
    FindBas().KeptFindCondition = QString(200, 'q');
    LayoutResultWindowHead(1);
    EXPECT_EQ(r.TitleTextX, 20);
    EXPECT_EQ(r.TitleTextY, 29);
    EXPECT_GT(r.TitleHeight, 27 + 10) << "a second line for the query";
    EXPECT_EQ(r.TextRect.Y, r.Top + r.TitleHeight + 15);
}

TEST_F(ResultHead, TooltipsNameWhatAClickWouldShow) {
    Keep(kKjv, {{1, "1:1", "a", 1}});
    struct Case {
        int item, arrow, filter, mode;
        QString tip;
    };
    // The filters form a ring: 1 is named by text 43, 2 by 41 and 3 by 42. Arrow 7 steps back and
    // arrow 8 forward, both wrapping: from 1, arrow 7 gives 3 and so 42; from 3, arrow 8 gives 1
    // and so 43. Item 4 steps forward like arrow 8. There are only two modes, so arrows 9 and 10
    // and item 5 name the other one.
    const std::vector<Case> cases = {
        {0, 7, 1, 1, UiString(42)}, {0, 8, 1, 1, UiString(41)}, {0, 8, 3, 1, UiString(43)},
        {0, 7, 2, 1, UiString(43)}, {0, 9, 1, 1, UiString(115)}, {0, 10, 1, 2, UiString(114)},
        {0, 1, 1, 1, ""},           {4, 0, 3, 1, UiString(43)},  {5, 0, 1, 1, UiString(115)},
        {2, 0, 1, 1, "KJV"},        {1, 0, 1, 1, ""},
    };
    ShowPanes(1);
    for (const Case& c : cases) {
        PaneAt(1).HoverTitleItem = c.item;
        PaneAt(1).HoverTitleArrow = c.arrow;
        FindView().TestamentFilter = c.filter;
        FindView().ResultMode = c.mode;
        EXPECT_EQ(GetResultSelectorText(1), c.tip) << "item " << c.item << " arrow " << c.arrow;
    }
}

// ---- The copy of the results pane and the arrangement given back at exit ------------

class AfterResults : public ResultsTest {};

TEST_F(AfterResults, TheCopyListsTheVersesOfOpenBooksOnly) {
    Keep(kKjv, {{1, "1:1", "In the beginning", 1}, {1, "1:2", "And the earth", 1}});
    BuildResultTree();
    ShowResultsPane();
    const QString closed = BuildSearchReport(KeptFindReport());
    EXPECT_TRUE(closed.contains("Book1(2)"));
    EXPECT_FALSE(closed.contains("Bk1 1:1"));
    ClickResultNode(1, "RESULTHEAD,3");
    const FindReport report = KeptFindReport();
    EXPECT_EQ(report.VersionIndex, kKjv);
    EXPECT_EQ(report.Condition, "query");
    // Slot 0 of Nodes is unused, hence the one taken off.
    EXPECT_EQ(int(report.Nodes.size()) - 1, FindTree().FindNodeCount);
    const QString open = BuildSearchReport(report);
    EXPECT_TRUE(open.contains("Bk1 1:1  In the beginning"));
    EXPECT_TRUE(open.contains("Bk1 1:2  And the earth"));
    ReleaseFindResult();
    // Versions count from 1, so a VersionIndex of 0 stands for no result.
    EXPECT_EQ(KeptFindReport().VersionIndex, 0) << "nothing kept, nothing to copy";
}

TEST_F(AfterResults, TheSavedArrangementGoesBackIntoThePaneRecordsWithoutLoading) {
    ShowPanes(3);
    PaneAt(3).Nature = "SEARCH";
    UndoSnapshot snap;
    snap.WinCount = 1;
    // Index 0 is unused; each of the four places maps to the record of its own number.
    snap.WinSlot = {0, 1, 2, 3, 4};
    snap.WinRecIdx = {0, 1, 2, 3, 4};
    snap.WinRate1 = 0.3;
    snap.WinRate2 = 0.6;
    WinSnapshot one;
    one.Code = "1:2:3";
    one.Nature = "INTRO";
    one.Version = 1;
    one.Volume = 1;
    one.Chapter = 2;
    one.Verse = 3;
    one.Inited = -1;
    one.LockFlag = -1;
    one.WinId = 1;
    one.FontName = PaneAt(1).FontName;
    one.FontSize = PaneAt(1).FontSize;
    snap.Wins[1] = one;
    UndoBas().CurSnapshot = snap;
    // This empties the record of steps, so the check at the end sees only what the restore did.
    TakeSteps();
    RestoreWindowsAfterFind();
    const WindowBasState& w = WindowBas();
    EXPECT_EQ(w.WinCount, 1);
    EXPECT_EQ(SettingsBas().WinRate1, 0.3);
    const WindowRec& r = w.WinRec[1];
    EXPECT_EQ((QStringList{r.Code, r.Nature, QString::number(r.Chapter), QString::number(r.Verse)}),
              (QStringList{"1:2:3", "INTRO", "2", "3"}));
    EXPECT_EQ(r.WinClosed, 0);
    // The snapshot has one pane, so the records of the other two must be marked closed, with -1 as
    // true.
    EXPECT_EQ(w.WinRec[2].WinClosed, -1);
    EXPECT_EQ(w.WinRec[3].WinClosed, -1);
    EXPECT_EQ(r.RowCount, 0) << "nothing is loaded";
    EXPECT_TRUE(TakeSteps().contains("CloseWindow 3")) << "the panes shown were closed first";
}

TEST_F(AfterResults, AnArrangementThatNamesNoPanesIsNotApplied) {
    ShowPanes(3);
    // Count 0 names no pane, 3 is in range but its slots are all 0, and 5 is more than the four
    // places there are.
    for (const int count : {0, 3, 5}) {
        UndoSnapshot snap;
        snap.WinCount = count;  // slots and records all 0
        UndoBas().CurSnapshot = snap;
        TakeSteps();
        RestoreWindowsAfterFind();
        EXPECT_EQ(WindowBas().WinCount, 3) << count;
        // The call itself is the only step recorded, so the arrangement was refused before any
        // pane was closed.
        EXPECT_EQ(TakeSteps(), QStringList{"RestoreWindowsAfterFind"}) << count;
    }
}

}  // namespace
}  // namespace fixture
