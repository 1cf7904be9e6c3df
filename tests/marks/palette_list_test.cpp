// The list of one colour's marks behind the mark palette: which rows it
// takes and in what order, and the visit of a mark: the pane it uses, the
// line the pointer goes to in either layout, and stored ranges that name rows
// the pane lacks.
#include "tests/marks/MarksFixture.h"

#include "annotations/ColorBas.h"
#include "annotations/MarkList.h"
#include "mainwindow/UndoBas.h"
#include "panes/TextSelection.h"
#include "panes/WindowDraw.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <QStringList>

namespace {

using fixture::CharSpan;

class MarkListTest : public fixture::MarksTest {
protected:
    void SetUp() override {
        MarksTest::SetUp();
        ResetMarkListForTests();
        ColorBas().CurMarkColor = kColour;
    }
    void TearDown() override {
        ResetMarkListForTests();
        MarksTest::TearDown();
    }
    static constexpr int kColour = 4;

    struct Row {
        const char* version;
        const char* nature;
        int volume, chapter;
        const char* range;
        int status;
    };
    // A row of table "MarkColor" with every key field given.
    static void Insert(const Row& row, platform::COLORREF colour = Palette(kColour)) {
        auto table = MainBas().MainDb->OpenRecordset("MarkColor", dao::dbOpenTable);
        table->AddNew();
        table->Fields("Nature") = QString(row.nature);
        table->Fields("Volume") = row.volume;
        table->Fields("Chapter") = row.chapter;
        table->Fields("Version") = QString(row.version);
        table->Fields("MarkArea") = QString(row.range);
        table->Fields("Color") = qint64(colour);
        table->Fields("status") = row.status;
        table->Update();
        table->Close();
    }
    static void DeleteAllRows() {
        std::vector<qint64> ids;
        auto query = MainBas().MainDb->CreateQueryDef("", "select * from MarkColor");
        auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
        for (; !rs->Eof(); rs->MoveNext()) ids.push_back(rs->Fields("id").Long());
        rs->Close();
        auto table = MainBas().MainDb->OpenRecordset("MarkColor", dao::dbOpenTable);
        table->SetIndex("Id");
        for (const qint64 id : ids) {
            table->Seek("=", id);
            if (!table->NoMatch()) table->Delete();
        }
        table->Close();
    }
    static int StoredRowCount() {
        auto query = MainBas().MainDb->CreateQueryDef("", "select * from MarkColor");
        auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
        int n = 0;
        for (; !rs->Eof(); rs->MoveNext()) ++n;
        return n;
    }
    // The list as "version nature book:chapter range status".
    static QStringList Listed() {
        QStringList out;
        const MarkListState& s = MarkListBas();
        for (int i = 1; i <= s.PaletteMarkCount; ++i) {
            const MarkListRec& m = s.PaletteMarks[size_t(i)];
            out << QString("%1 %2 %3:%4 %5 %6")
                       .arg(m.VersionId, m.Nature)
                       .arg(m.Volume)
                       .arg(m.Chapter)
                       .arg(m.MarkArea)
                       .arg(m.Status);
        }
        return out;
    }
    static int& NavPos(int colour = kColour) { return ColorBas().MarkNavPos[size_t(colour)]; }
    // Visits mark n of the current colour.
    static void Visit(int n) {
        NavPos() = n;
        GotoThatMarkColor();
    }
    // The display line of a character of pane `position`, as a selection of it places it.
    static qint32 LineOfChar(int position, int row, int offset) {
        return RangeToSelection(position, QString("%1:%2-1").arg(row).arg(offset)).AnchorLine;
    }
    // The verse-layout row that shows verse `verse` in pane `position`.
    static int VerseRow(int position, int verse) {
        const WindowRec& r = PaneAt(position);
        for (int row = 1; row <= r.RowCount; ++row)
            if (r.Rows[row].Label == QString::number(verse)) return row;
        return 0;
    }
    // Where paragraph layout (pane 1, loaded by paragraph) shows character
    // `offset` of verse `verse`.
    std::pair<int, int> ParaghPlaceOf(int verse, int offset) const {
        for (const auto& [at, place] : ParaghToVerse())
            if (place == std::make_pair(verse, offset)) return at;
        ADD_FAILURE() << "verse " << verse << " is not shown";
        return {0, 0};
    }
};

// ---- The list ------------------------------------------------------------------------

// The version table is kjv (1), abc (2, no paragraph data), gnt (3), nrsv (4),
// cunpshen (5): its order rules, not the identifiers' alphabetical one. One
// title piece (status 3) of the colour anywhere switches the Bible versions
// with paragraph data to their paragraph-layout rows.
TEST_F(MarkListTest, TheListRunsInReadingOrderAndATitlePieceSwitchesToTheParagraphRows) {
    const Row rows[] = {
        {"cunpshen", "BIBLE", 1, 1, "2:0-3", 1}, {"cunpshen", "BIBLE", 1, 1, "3:0-3", 2},
        {"gnt", "INTRO", 1, 0, "1:0-2", 2},      {"gnt", "BIBLE", 1, 1, "1:0-2", 1},
        {"gnt", "BIBLE", 1, 1, "1:4-2", 2},      {"abc", "BIBLE", 2, 1, "1:0-2", 1},
        {"abc", "BIBLE", 1, 2, "1:0-2", 1},      {"abc", "BIBLE", 1, 1, "10:0-2", 1},
        {"abc", "BIBLE", 1, 1, "9:5-2", 1},      {"abc", "BIBLE", 1, 1, "9:3-2", 1},
        {"abc", "BIBLE", 1, 1, "1:0-1", 2},      {"kjv", "BIBLE", 1, 1, "3:0-1", 1},
        {"kjv", "BIBLE", 1, 1, "2:0-1", 2},      {"gone", "BIBLE", 1, 1, "1:0-1", 1},
        {"gone", "BIBLE", 1, 1, "1:0-1", 2},
    };
    for (const Row& row : rows) Insert(row);
    Insert({"kjv", "BIBLE", 1, 1, "1:0-1", 1}, Palette(kColour + 1));  // another colour
    struct Case {
        bool titlePiece;
        QStringList expected;
    };
    const Case cases[] = {
        {false,
         {"kjv BIBLE 1:1 3:0-1 1", "abc BIBLE 1:1 9:3-2 1", "abc BIBLE 1:1 9:5-2 1", "abc BIBLE 1:1 10:0-2 1",
          "abc BIBLE 1:2 1:0-2 1", "abc BIBLE 2:1 1:0-2 1", "gnt BIBLE 1:1 1:0-2 1", "gnt INTRO 1:0 1:0-2 2",
          "cunpshen BIBLE 1:1 2:0-3 1"}},
        {true,
         {"kjv BIBLE 1:1 2:0-1 2", "abc BIBLE 1:1 9:3-2 1", "abc BIBLE 1:1 9:5-2 1", "abc BIBLE 1:1 10:0-2 1",
          "abc BIBLE 1:2 1:0-2 1", "abc BIBLE 2:1 1:0-2 1", "gnt BIBLE 1:1 1:4-2 2", "gnt INTRO 1:0 1:0-2 2",
          "cunpshen BIBLE 1:1 3:0-3 2"}},
    };
    for (const Case& c : cases) {
        if (c.titlePiece) Insert({"nrsv", "BIBLE", 1, 7, "1:0-2", kTitlePieceStatus});
        const int stored = StoredRowCount();
        NavPos() = 70;
        ReadColorMark();
        EXPECT_EQ(Listed(), c.expected) << "title piece " << c.titlePiece;
        EXPECT_EQ(NavPos(), 9) << "lowered to the count";
        EXPECT_EQ(StoredRowCount(), stored) << "rows of versions not installed stay stored";
    }
}

TEST_F(MarkListTest, WhiteHasNoListAndKeepsItsNumberAnEmptyColourGivesNumberOne) {
    Insert({"kjv", "BIBLE", 1, 1, "3:0-1", 1}, Palette(1));
    ColorBas().CurMarkColor = 1;
    NavPos(1) = 5;
    ReadColorMark();
    EXPECT_EQ(MarkListBas().PaletteMarkCount, 0);
    EXPECT_EQ(NavPos(1), 5);
    ColorBas().CurMarkColor = kColour;
    NavPos() = 0;
    ReadColorMark();
    EXPECT_EQ(MarkListBas().PaletteMarkCount, 0);
    EXPECT_EQ(NavPos(), 1);
    const QString code = PaneAt(1).Code;
    GotoThatMarkColor();
    EXPECT_EQ(PaneAt(1).Code, code) << "nothing to visit";
    EXPECT_EQ(CurMark().PointerLine, 0);
}

// ---- Visiting -------------------------------------------------------------------------

// Which pane shows the mark: among the panes on its version and kind the
// first on its chapter and layout, else on its chapter, else on its book,
// else any; none such: a new pane.
struct PaneCase {
    const char* what;
    int chapter;
    int status;           // of the listed row (2: a title piece makes the list take it)
    int expectedPane;
    int expectedCount;    // panes shown afterwards
    bool reloaded;        // the view changed: one undo step
};

class MarkVisit : public MarkListTest, public ::testing::WithParamInterface<PaneCase> {};

TEST_P(MarkVisit, ThePaneNearestToTheMarkShowsItWithThePointerAtItsFirstLine) {
    const PaneCase& c = GetParam();
    ShowPanes(3, 300, 400);
    // Pane 1 abc 1:1, pane 2 kjv 1:2 verse by verse, pane 3 kjv 1:1 by paragraph.
    const struct {
        int version, paragraph;
        const char* code;
    } panes[] = {{kAbc, 0, "1:1:1"}, {kKjv, 0, "1:2:1"}, {kKjv, -1, "1:1:1"}};
    for (int k = 1; k <= 3; ++k) {
        VersionRec& v = VersionBas().VersionTable[size_t(panes[k - 1].version)];
        v.Nature[size_t(k)] = "BIBLE";
        v.ParaghFlag[size_t(k)] = panes[k - 1].paragraph;
        PaneAt(k).Version = panes[k - 1].version;
        PaneAt(k).Code = panes[k - 1].code;
        PaneAt(k).LockFlag = 0;
        LoadWindowContent(k);
        DrawWindowText(k, false);
    }
    VersionBas().VersionTable[kKjv].ParaghFlag[4] = 0;  // a new pane's layout
    if (c.status == kParaghLayoutStatus) Insert({"kjv", "BIBLE", 1, 9, "1:0-2", kTitlePieceStatus});
    Insert({"kjv", "BIBLE", 1, c.chapter, "2:4-5", c.status});
    ReadColorMark();
    ASSERT_EQ(MarkListBas().PaletteMarkCount, 1);
    const size_t undo = UndoBas().UndoStack.size();
    Visit(1);
    EXPECT_EQ(WindowBas().WinCount, c.expectedCount);
    const WindowRec& r = PaneAt(c.expectedPane);
    EXPECT_EQ(r.Version, kKjv);
    EXPECT_EQ(r.Chapter, c.chapter);
    EXPECT_EQ(UndoBas().UndoStack.size(), undo + (c.reloaded ? 1 : 0));
    EXPECT_EQ(CurMark().PointerWin, c.expectedPane);
    // A pane in the mark's own layout places its range as it stands (the
    // other layout is the subject of the tests below).
    const bool byParagraph = MarkLayoutStatus(r) == kParaghLayoutStatus;
    const qint32 expected = byParagraph == (c.status == kParaghLayoutStatus) ? LineOfChar(c.expectedPane, 2, 4) : 0;
    if (expected > 0) EXPECT_EQ(MarkListBas().VisitedLine, expected);
    else EXPECT_GT(MarkListBas().VisitedLine, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Panes, MarkVisit,
    ::testing::Values(PaneCase{"ChapterAndLayout", 2, 1, 2, 3, false},
                      PaneCase{"ChapterInTheOtherLayout", 1, 1, 3, 3, true},
                      PaneCase{"ChapterAndParagraphLayout", 1, 2, 3, 3, false},
                      PaneCase{"BookOnly", 3, 1, 2, 3, true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MarkListTest, AMarkOfAVersionNoPaneShowsOpensANewPane) {
    Load(kKjv, 0);
    Insert({"abc", "BIBLE", 1, 2, "3:0-4", 1});
    ReadColorMark();
    Visit(1);
    ASSERT_EQ(WindowBas().WinCount, 2);
    EXPECT_EQ(PaneAt(2).Version, kAbc);
    EXPECT_EQ(PaneAt(2).Chapter, 2);
    EXPECT_EQ(CurMark().PointerWin, 2);
    EXPECT_EQ(MarkListBas().VisitedLine, LineOfChar(2, 3, 0));
}

// A mark made verse by verse, visited in a pane that shows its chapter by
// paragraph: the pointer goes to the line that shows its first character.
TEST_F(MarkListTest, AVerseMarkVisitedByParagraphPointsAtItsOwnFirstCharacter) {
    Load(kKjv, 0);
    Apply({8, 6, 9, 4}, kColour);
    Load(kKjv, -1);
    const auto [row, offset] = ParaghPlaceOf(8, 6);
    ReadColorMark();
    ASSERT_EQ(MarkListBas().PaletteMarkCount, 1);
    ASSERT_EQ(MarkListBas().PaletteMarks[1].Status, kVerseLayoutStatus);
    Visit(1);
    EXPECT_EQ(PaneAt(1).ParaghFlag, -1) << "the pane keeps its layout";
    EXPECT_EQ(CurMark().PointerWin, 1);
    EXPECT_EQ(CurMark().PointerShown, -1) << "painted";
    ASSERT_GT(MarkListBas().VisitedLine, 0);
    EXPECT_EQ(MarkListBas().VisitedLine, LineOfChar(1, row, offset));
    EXPECT_NE(MarkListBas().VisitedLine, LineOfChar(1, 8, 6)) << "not the verse-layout row taken as a paragraph row";
}

// A mark made by paragraph from a heading into the verses after it, visited
// verse by verse: the heading has no verse row; the pointer goes to the line
// of the first verse character it covers.
TEST_F(MarkListTest, AParagraphMarkVisitedVerseByVersePointsAtItsFirstVerseCharacter) {
    Load(kKjv, -1);
    int headingRow = 0;
    for (int row = 2; row <= PaneAt(1).RowCount && !headingRow; ++row)
        if (PaneAt(1).Rows[row].RowId.startsWith('T')) headingRow = row;
    ASSERT_GT(headingRow, 0) << "a heading inside the chapter";
    const int textRow = headingRow + 1;
    const auto toVerse = ParaghToVerse();
    ASSERT_TRUE(toVerse.count({textRow, 4}));
    const auto [verse, offset] = toVerse.at({textRow, 4});
    Apply({headingRow, 0, textRow, 10}, kColour);
    ReadColorMark();
    ASSERT_EQ(MarkListBas().PaletteMarkCount, 1) << "the heading's piece makes the list take the paragraph rows";
    ASSERT_EQ(MarkListBas().PaletteMarks[1].Status, kParaghLayoutStatus);

    Load(kKjv, 0);
    Visit(1);
    EXPECT_EQ(PaneAt(1).ParaghFlag, 0);
    const int verseRow = VerseRow(1, verse);
    ASSERT_GT(verseRow, 0);
    EXPECT_EQ(MarkListBas().VisitedLine, LineOfChar(1, verseRow, offset - 4));
}

// Two panes on one chapter, one in each layout, hold the same mark: the list
// has it once, and the visit goes to the pane of the listed row's layout,
// without a reload, the pointer at the same characters in either.
TEST_F(MarkListTest, TwoPanesOnOneChapterSeeTheSameMarkAndTheVisitTakesThePaneOfItsLayout) {
    ShowPanes(2, 400, 600);
    for (int k = 1; k <= 2; ++k) {
        VersionRec& v = VersionBas().VersionTable[kKjv];
        v.Nature[size_t(k)] = "BIBLE";
        v.ParaghFlag[size_t(k)] = k == 1 ? 0 : -1;
        PaneAt(k).Version = kKjv;
        PaneAt(k).Code = "1:1:1";
        LoadWindowContent(k);
        DrawWindowText(k, false);
    }
    Apply({5, 3, 5, 12}, kColour);
    ReadWindowMarkColor(2);
    ASSERT_EQ(PaneAt(2).ColorMarkCount, 1) << "the other pane holds the mark too";
    const QString paraghArea = PaneAt(2).ColorMarks[1].MarkArea;
    const qint32 verseLine = LineOfChar(1, 5, 3);
    const int paraghRow = paraghArea.section(':', 0, 0).toInt();
    const int paraghOffset = paraghArea.section(':', 1).section('-', 0, 0).toInt();
    const qint32 paraghLine = LineOfChar(2, paraghRow, paraghOffset);
    struct Step {
        bool titlePiece;
        int pane;
        qint32 line;
    };
    for (const Step& s : {Step{false, 1, verseLine}, Step{true, 2, paraghLine}}) {
        if (s.titlePiece) Insert({"kjv", "BIBLE", 1, 9, "1:0-2", kTitlePieceStatus});
        ReadColorMark();
        ASSERT_EQ(MarkListBas().PaletteMarkCount, 1);
        const size_t undo = UndoBas().UndoStack.size();
        Visit(1);
        EXPECT_EQ(CurMark().PointerWin, s.pane);
        EXPECT_EQ(MarkListBas().VisitedLine, s.line);
        EXPECT_EQ(CurMark().PointerLine, 0) << "painted by the visit's drawing, once";
        EXPECT_EQ(CurMark().PointerShown, -1);
        EXPECT_EQ(UndoBas().UndoStack.size(), undo) << "no reload, no undo step";
        // The pane's own placing of the mark starts on the pointer's line.
        EXPECT_EQ(PaneAt(s.pane).ColorMarks[1].StartLine, s.line);
    }
    // What the pointer would be for either pane, computed for both.
    const MarkListRec listed = MarkListBas().PaletteMarks[1];
    EXPECT_EQ(RangeToSelection(1, MarkAreaInPane(1, listed)).AnchorLine, verseLine);
    EXPECT_EQ(RangeToSelection(2, MarkAreaInPane(2, listed)).AnchorLine, paraghLine);
}

// An introduction's marks belong to its book (stored with chapter 0): the
// pane showing the introduction shows the mark without a reload, whatever
// chapter its record holds.
TEST_F(MarkListTest, AnIntroductionsMarkIsShownInThePaneOnItsBookWithoutAReload) {
    Load(kGnt, 0, "INTRO", "1:2:1");
    Apply({2, 2, 2, 8}, kColour);
    ReadColorMark();
    ASSERT_EQ(Listed(), QStringList({QString("gnt INTRO 1:0 %1 2").arg(RangeOf({2, 2, 2, 8}))}));
    const int chapter = PaneAt(1).Chapter;
    const size_t undo = UndoBas().UndoStack.size();
    Visit(1);
    EXPECT_EQ(WindowBas().WinCount, 1);
    EXPECT_EQ(PaneAt(1).Nature, "INTRO");
    EXPECT_EQ(PaneAt(1).Chapter, chapter);
    EXPECT_EQ(UndoBas().UndoStack.size(), undo) << "no reload, no undo step";
    EXPECT_EQ(MarkListBas().VisitedLine, LineOfChar(1, 2, 2));
}

// ---- Stored ranges the pane cannot place --------------------------------------------------

// A range naming rows or characters the chapter lacks gets no pointer, and
// the pane stays where it was instead of going to line 0.
TEST_F(MarkListTest, ARangeNamingRowsThePaneLacksShowsNoPointerAndDoesNotScroll) {
    ShowPanes(1, 300, 150);
    const struct {
        const char* range;
        int status;
        int paragraph;  // the pane's layout: the mark's own, or the other (the pane is loaded again)
    } cases[] = {
        {"1:0-1,30000000:0-1", 1, 0},  {"2147483647:0-1", 1, 0},       {"5:2147483647-2147483647", 1, 0},
        {"1:0-1,30000000:0-1", 1, -1}, {"1:0-1,2147483647:0-1", 2, 0}, {"2:0-1,1:0-1", 2, 0},
        {"1:0-1,2147483647:0-1", 2, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 status %2 layout %3").arg(c.range).arg(c.status).arg(c.paragraph).toStdString());
        DeleteAllRows();
        if (c.status == kParaghLayoutStatus) Insert({"kjv", "BIBLE", 1, 9, "1:0-2", kTitlePieceStatus});
        Insert({"kjv", "BIBLE", 1, 1, c.range, c.status});
        WindowRec& r = Load(kKjv, c.paragraph);
        ASSERT_EQ(r.HasScroll, -1);
        r.Scroll.Value = 3;
        ReadColorMark();
        ASSERT_EQ(MarkListBas().PaletteMarkCount, 1);
        Visit(1);
        EXPECT_EQ(CurMark().PointerWin, 1);
        EXPECT_EQ(MarkListBas().VisitedLine, 0);
        EXPECT_EQ(CurMark().PointerLine, 0);
        EXPECT_EQ(CurMark().PointerShown, 0) << "no pointer painted";
        const bool ownLayout = (c.status == kParaghLayoutStatus) == (c.paragraph != 0);
        if (ownLayout) EXPECT_EQ(r.Scroll.Value, 3) << "the pane did not scroll";
        else EXPECT_EQ(r.Scroll.Value, 1) << "loaded again at the chapter's start, and left there";
    }
}

// ---- The pointer ----------------------------------------------------------------------

TEST_F(MarkListTest, ThePointerIsRemovedByTheNextVisitAndOnlyWhileNoOtherDrawingCame) {
    ShowPanes(2, 400, 600);
    for (int k = 1; k <= 2; ++k) {
        VersionRec& v = VersionBas().VersionTable[kKjv];
        v.Nature[size_t(k)] = "BIBLE";
        v.ParaghFlag[size_t(k)] = 0;
        PaneAt(k).Version = kKjv;
        PaneAt(k).Code = k == 1 ? "1:1:1" : "1:2:1";
        PaneAt(k).LockFlag = 0;
        LoadWindowContent(k);
        DrawWindowText(k, false);
    }
    Insert({"kjv", "BIBLE", 1, 1, "2:0-3", 1});
    Insert({"kjv", "BIBLE", 1, 2, "2:0-3", 1});
    ReadColorMark();
    Visit(1);
    ASSERT_EQ(CurMark().PointerWin, 1);
    ASSERT_EQ(CurMark().PointerShown, -1);
    Visit(2);
    EXPECT_EQ(CurMark().PointerWin, 2);
    EXPECT_EQ(CurMark().PointerShown, -1);
    DrawWindowText(1, false);  // any drawing forgets that a pointer shows
    EXPECT_EQ(CurMark().PointerShown, 0);
    ClearFingerMark(false);
    EXPECT_EQ(CurMark().PointerShown, 0);
}

}  // namespace
