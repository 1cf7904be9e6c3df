// The outline pane over a small main database: reading and parsing the
// outline text, the frame, the layout, collapsing and the clicks that move
// the text pane beside it.
#include "tests/panes_set/PaneFixture.h"

#include "mainwindow/MainFrm.h"
#include "navigation/OutLineBas.h"
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <gtest/gtest.h>

namespace {

// Version 1 "en" (English, verse by verse only), 2 "cunpshen", 3 "cunpgod".
constexpr int kEnglish = 1;
constexpr int kShen = 2;
constexpr int kGod = 3;
// Version 4, "nt", for which SetUp creates no outline table, so loading it takes the missing-table
// path.
constexpr int kNoTable = 4;

// Gives six nodes that the tests refer to by number: 1 Chapter 1, 2 Creation, 3 Rest, 4 Chapter 2,
// 5 Chapter 3, 6 The garden. The blank line adds no node, and Chapter 2 is there to have no
// sections.
const QString kEnglishOutline =
    "<chp>1</chp>\r\n"
    "Creation (the first days)<fr>1-5</fr>\r\n"
    "Rest<fr>6-12</fr>\r\n"
    "\r\n"
    "<chp>2</chp>\r\n"
    "<chp>3</chp>\r\n"
    "The garden<fr>16-21</fr>";

// The outline sits in pane record 0 and the text it steers in pane 1. A test sets the size or the
// outline text first if it needs its own, then calls Load, then Click, and reads the results from
// the pane records and from Tree().
class Outline : public fixture::PaneTest {
protected:
    void SetUp() override {
        PaneTest::SetUp();
        Start("en,en,English,en,0,0,1\n"
              "cunpshen,shen,CUNP shen,cunpshen,1,1,1\n"
              "cunpgod,god,CUNP god,cunpgod,1,1,1\n"
              "nt,nt,No outline table,en,0,0,1\n");
        fixture::VersionDbContent verses;
        // Must reach at least verse 21, the highest verse kEnglishOutline names, so that a jump to
        // 3:16 finds its verse.
        verses.versesPerChapter = 24;
        WriteDb("en", false, verses);
        QStringList texts;
        // Each string carries its own index, so an expected "U127" tells which string was used.
        // The ones replaced below make up the Chinese captions, such as "di 1 zhang"; English
        // captions read "Chapter 1" whatever these hold.
        for (int i = 0; i <= 170; ++i) texts << QString("U%1").arg(i);
        texts[34] = "zhang";
        texts[35] = "pian";
        texts[88] = "di";
        // The new name contains the old one, so replacing twice would show as "LORD LORD GOD".
        texts[162] = "GOD";
        texts[163] = "LORD GOD";
        TextTables().UiStrings = texts;
        MainBas().MainDb->CreateTable("outline_en", {{"id", dao::FieldType::Text}, {"content", dao::FieldType::Memo}});
        MainBas().MainDb->CreateTable("outline_cunp",
                                      {{"id", dao::FieldType::Text}, {"content", dao::FieldType::Memo}});
        AddOutline("outline_en", 1, kEnglishOutline);
        AddOutline("outline_cunp", 1, "<chp>1</chp>\r\nGOD made light<fr>1-5</fr>");
        // Book 19 is there because its captions end in string 35, "pian", where book 1 has string
        // 34, "zhang".
        AddOutline("outline_cunp", 19, "<chp>23</chp>\r\nshepherd<fr>1-6</fr>");
        // ReplaceOutline seeks its row through this index by name.
        MainBas().MainDb->CreateIndex("outline_en", dao::IndexDef{"PrimaryKey", {"id"}, true});
        MainBas().MainDb->CreateIndex("outline_cunp", dao::IndexDef{"PrimaryKey", {"id"}, true});
        ShowPanes(1, 400, 300);
        WindowBasState& w = WindowBas();
        w.FirstWin = 0;
        WindowRec& o = w.WinRec[0];
        o.Nature = "OUTLINE";
        InitWindow(0);
        SetRect(240, 400);
    }
    void TearDown() override {
        // The outline state is shared by the whole program, so a tree or a rate left by one test
        // would otherwise reach the next.
        ResetOutLineBasForTests();
        PaneTest::TearDown();
    }
    static void AddOutline(const QString& table, int book, const QString& content) {
        auto rs = MainBas().MainDb->OpenRecordset(table);
        rs->AddNew();
        // Two digits with a leading zero: book 1 is stored as "01", the key ReplaceOutline seeks,
        // and book 19 as "19".
        rs->Fields("id") = QString("%1").arg(book, 2, 10, QChar('0'));
        rs->Fields("content") = content;
        rs->Update();
        rs->Close();
    }
    // Rewrites book 1 of the English table only. The shown tree stays as it was until the next
    // Load.
    static void ReplaceOutline(const QString& content) {
        auto rs = MainBas().MainDb->OpenRecordset("outline_en");
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", QString("01"));
        rs->Edit();
        rs->Fields("content") = content;
        rs->Update();
        rs->Close();
        OutLineBas().OutLine.VersionIndex = 0;  // read again at the next load
    }
    // The corner is fixed and only the size varies. Tests that depend on line breaks or on the
    // page size call this before Load, so that the lines are laid out for the new frame.
    static void SetRect(int width, int height) {
        WindowRec& o = WindowBas().WinRec[0];
        o.Left = 75;
        o.Top = 4;
        o.Width = width;
        o.Height = height;
        InitOutLineWindow(0);
    }
    // The reference is to the shared record of pane 0, so it also shows the effect of later clicks
    // and loads; a test need not fetch it again.
    static WindowRec& Load(int version, int book = 1) {
        WindowRec& o = WindowBas().WinRec[0];
        o.Version = version;
        o.Volume = book;
        LoadOutLine(0);
        return o;
    }
    static const OutLineState& Tree() { return OutLineBas().OutLine; }
    // The node captions in order.
    static QStringList Captions() {
        QStringList out;
        for (int a = 1; a <= Tree().OutLineItemCount; ++a) out << Tree().OutLineItems[a].Caption;
        return out;
    }
    // The text of pane line n, its words joined.
    static QString LineText(const WindowRec& r, qint32 n) {
        QString text;
        for (qint32 w = r.Lines[n].FirstWord; w <= r.Lines[n].LastWord; ++w) text += r.Words[w].Text;
        return text;
    }
    // Gives 0 for an unknown caption. Click then sends "OUTLINE,0", which is ignored, so a
    // mistyped caption shows up as a click that does nothing.
    static qint32 FindNode(const QString& caption) {
        for (int a = 1; a <= Tree().OutLineItemCount; ++a)
            if (Tree().OutLineItems[a].Caption == caption) return a;
        return 0;
    }
    // Sends the tag that a drawn hot spot carries, so no drawing or mouse position is needed.
    static void Click(const QString& caption) { ClickOutLineItem(0, "OUTLINE," + QString::number(FindNode(caption))); }
    // Loads the English text in pane 1 at a book:chapter:verse code. The height decides whether
    // the chapter scrolls: 200 is too short for it, 3000 holds it all.
    static WindowRec& TextPane(const QString& code, int height = 300) {
        WindowRec& t = PaneAt(1);
        t.Height = height;
        t.Version = kEnglish;
        t.Code = code;
        LoadWindowContent(1);
        return t;
    }
};

TEST_F(Outline, TheMarginFollowsThePaneWidth) {
    struct Case {
        int width;
        int margin;
    };
    // The widths stand on both sides of each limit: above 100 the margin is 10, from 51 to 100 it
    // is 5, and from 50 down it is 3.
    for (const Case c : {Case{101, 10}, Case{100, 5}, Case{51, 5}, Case{50, 3}, Case{20, 3}}) {
        SetRect(c.width, 400);
        const WindowRec& o = WindowBas().WinRec[0];
        EXPECT_EQ(o.LeftMargin, c.margin) << c.width;
        EXPECT_EQ(o.TextRect.X, o.Left + c.margin) << c.width;
        // This comes to the width less two margins and 11 pixels: 101 - 20 - 11 = 70 for the first
        // case, 20 - 6 - 11 = 3 for the last.
        EXPECT_EQ(o.TextRect.W, (o.Left + c.width - 10) - c.margin - o.TextRect.X - 1) << c.width;
    }
}

TEST_F(Outline, TheFrameHasOneTitleNoLockNoArrowsAndAlwaysFollows) {
    SetRect(240, 400);
    const WindowRec& o = WindowBas().WinRec[0];
    EXPECT_EQ(o.TitleHeight, 27);
    EXPECT_EQ(o.TitleItems[1].Text, "U127");
    EXPECT_EQ(o.TitleItems[1].X, o.Left + 25);
    EXPECT_FALSE(o.TitleItems[1].Clickable);
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(o.TitleItems[k].Width, 0) << k;
    for (int a = 1; a <= 10; ++a) EXPECT_EQ(o.TitleArrows[a].W, 0) << a;
    EXPECT_FALSE(o.LockShown);
    EXPECT_EQ(o.LockFlag, -1);
    EXPECT_EQ(o.TextRect.Y, o.Top + 42);
    EXPECT_EQ(o.TextRect.H, 400 - 57);
    EXPECT_EQ(o.ArrowRects[1].top, o.Top + 28);
    EXPECT_EQ(o.ArrowRects[2].top, o.Top + 400 - 10);
    const qint32 n = o.LinesPerPage;
    // The two checks pin the page size from both sides: n lines with n - 1 spacings fit in the
    // text area, and one more line with its spacing does not.
    EXPECT_LE((n - 1) * (o.LineHeight + o.LineSpacing) + o.LineHeight, o.TextRect.H);
    EXPECT_GT(n * (o.LineHeight + o.LineSpacing) + o.LineHeight, o.TextRect.H);
}

TEST_F(Outline, ChaptersAndSectionsBecomeATwoLevelTree) {
    Load(kEnglish);
    ASSERT_EQ(Captions(), (QStringList{"Chapter 1", "Creation (the first days)", "Rest", "Chapter 2", "Chapter 3",
                                       "The garden"}));
    const TreeNode& ch1 = Tree().OutLineItems[1];
    EXPECT_EQ(ch1.Fixed, -1);
    EXPECT_EQ(ch1.Expanded, -1);
    EXPECT_EQ(ch1.FirstChild, 2);
    EXPECT_EQ(ch1.LastChild, 3);
    // A chapter with no sections names itself as its last child, so first to last still makes a
    // valid range.
    EXPECT_EQ(Tree().OutLineItems[4].LastChild, 4) << "a chapter without sections";
    // The chapter number comes from the chapter line above the section, the verses from the
    // section's own range.
    EXPECT_EQ(Tree().OutLineItems[6].Reference, "3:16-21");
    EXPECT_EQ(Tree().OutLineItems[6].Parent, 5);
    // The bracketed end of a section title is its own italic word.
    const WindowRec& o = WindowBas().WinRec[0];
    QStringList tags;
    for (qint32 w = 1; w <= o.WordCount; ++w)
        if (o.Words[w].ItemNo == 2) tags << o.Words[w].Tags + "=" + o.Words[w].Text;
    // A section starts with an empty word that holds the place of its marker, ahead of the words
    // of its title.
    EXPECT_EQ(tags.first(), "RADIO=");
    EXPECT_TRUE(tags.contains("OUTLINE=Creation ")) << tags.join('|').toStdString();
    EXPECT_TRUE(tags.contains("OUTLINE,INOTB=(the first days)")) << tags.join('|').toStdString();
    // An open chapter's marker is tagged EXPAND and a collapsed one's EXTRACT: the tag names the
    // state shown, not what a click will do.
    EXPECT_EQ(o.Words[1].Tags, "EXPAND");
    EXPECT_EQ(o.Scroll.Value, 1);
}

TEST_F(Outline, MalformedLinesAreSkippedAndTheRestShows) {
    struct Case {
        const char* why;
        const char* line;
    };
    const Case cases[] = {
        {"section without its closing tag", "Open<fr>1-2"},
        {"section without a range", "Bare title"},
        {"range that is not a number", "Words<fr>a-b</fr>"},
        {"range with a second part that is not a number", "Half<fr>3-x</fr>"},
        {"range of three parts", "Three<fr>1-2-3</fr>"},
        {"chapter number that is not a number", "<chp>x</chp>"},
        {"chapter without its closing tag", "<chp>4"},
        {"chapter 0", "<chp>0</chp>"},
        {"closing tag before the opening one", "</fr>9<fr>"},
    };
    for (const Case& c : cases) {
        // The bad line stands once between the chapter and a good section and once at the very end
        // with no line break after it, so it must neither stop the reading nor add a node in
        // either place.
        ReplaceOutline("<chp>2</chp>\r\n" + QString(c.line) + "\r\nKept<fr>4-5</fr>\r\n" + c.line);
        Load(kEnglish);
        EXPECT_EQ(Captions(), (QStringList{"Chapter 2", "Kept"})) << c.why;
        EXPECT_EQ(WindowBas().WinRec[0].LineCount, 2) << c.why;
    }
    // With no chapter read yet the section has no parent and no chapter for its reference, so it
    // is dropped.
    ReplaceOutline("Early<fr>1</fr>\r\n<chp>2</chp>\r\nKept<fr>4-5</fr>");
    Load(kEnglish);
    EXPECT_EQ(Captions(), (QStringList{"Chapter 2", "Kept"})) << "a section before any chapter";
}

TEST_F(Outline, AMissingTableOrRowGivesAnEmptyOutline) {
    // The table exists but has a row for book 1 only.
    WindowRec& o = Load(kEnglish, 2);
    EXPECT_EQ(o.LineCount, 0);
    EXPECT_EQ(o.HasScroll, 0);
    Load(kNoTable, 1);
    EXPECT_EQ(o.LineCount, 0);
}

TEST_F(Outline, BothChineseEditionsReadTheSharedTableAndOnlyTheGodEditionSwapsTheName) {
    Load(kShen);
    EXPECT_EQ(Captions(), (QStringList{"di 1 zhang", "GOD made light"}));
    Load(kGod);
    EXPECT_EQ(Captions(), (QStringList{"di 1 zhang", "LORD GOD made light"}))
        << "one pass: the new name holds the old one";
    Load(kShen, 19);
    EXPECT_EQ(Captions().first(), "di 23 pian") << "the Psalms count psalms";
}

TEST_F(Outline, CollapsingHidesTheSectionsAndExpandingBringsThemBack) {
    SetRect(240, 120);  // a page of a few lines, so the outline scrolls
    WindowRec& o = Load(kEnglish);
    const qint32 all = o.LineCount;
    ASSERT_GT(all, o.LinesPerPage);
    const qint32 chapterLines = Tree().OutLineItems[1].LastLine - Tree().OutLineItems[1].FirstLine + 1;
    // Nodes 2 and 3 are all of Chapter 1's sections and their lines follow one another, so this is
    // the number of lines a collapse takes away.
    const qint32 sectionLines = Tree().OutLineItems[3].LastLine - Tree().OutLineItems[2].FirstLine + 1;
    EXPECT_EQ(o.Scroll.Max, GetOutLineLastTop(o.LineCount)) << "after a load";
    Click("Chapter 1");
    EXPECT_EQ(o.LineCount, all - sectionLines);
    EXPECT_EQ(o.Words[o.Lines[1].FirstWord].Tags, "EXTRACT");
    EXPECT_TRUE(LineText(o, chapterLines + 1).startsWith("Chapter 2")) << LineText(o, chapterLines + 1).toStdString();
    if (o.HasScroll) EXPECT_EQ(o.Scroll.Max, o.LineCount - o.LinesPerPage + 1) << "after a collapse";
    Click("Chapter 1");
    EXPECT_EQ(o.LineCount, all);
    EXPECT_EQ(o.Words[o.Lines[1].FirstWord].Tags, "EXPAND");
}

TEST_F(Outline, GapsFollowTheNodesOfTheShownLinesWhileAChapterIsCollapsed) {
    WindowRec& o = Load(kEnglish);
    Click("Chapter 1");
    // Shown: chapter 1, chapter 2, chapter 3, its section: every line its own node.
    ASSERT_EQ(o.LineCount, 4);
    for (qint32 n = 1; n < 4; ++n) EXPECT_FALSE(IsInSameOutLineItem(n, n + 1)) << n;
    // A line number outside the outline counts as the same node, so no gap is called for before
    // the first line or after the last.
    EXPECT_TRUE(IsInSameOutLineItem(4, 5)) << "past the last line";
    EXPECT_TRUE(IsInSameOutLineItem(1, 0));
}

TEST_F(Outline, ScrolledToItsLastTopTheOutlineDrawsItsLastLine) {
    for (int height : {110, 150, 190, 230}) {
        SetRect(240, height);
        WindowRec& o = Load(kEnglish);
        // A pane that holds the whole outline has no last top to scroll to.
        if (!o.HasScroll) continue;
        o.Scroll.Value = o.Scroll.Max;
        DrawWindowText(0, false);
        EXPECT_EQ(o.LastDrawnLine, o.LineCount) << height;
        EXPECT_GT(o.Scroll.Max, 1) << height;
    }
}

TEST_F(Outline, AChapterWithoutSectionsJumpsToItsFirstVerse) {
    // Starting at verse 7 shows that the jump sets the verse to 1 and does not carry the old one
    // over.
    WindowRec& t = TextPane("1:1:7");
    Load(kEnglish);
    Click("Chapter 2");
    EXPECT_EQ(t.Chapter, 2);
    EXPECT_EQ(t.Code, "1:2:1");
    EXPECT_GT(t.RowCount, 0);
}

TEST_F(Outline, ASectionOfAnotherChapterReloadsTheTextPaneAtItsFirstVerse) {
    // The low pane leaves the chapter longer than a page, so verse 16 can be brought to the top.
    WindowRec& t = TextPane("1:1:1", 200);
    Load(kEnglish);
    Click("The garden");
    EXPECT_EQ(t.Chapter, 3);
    EXPECT_EQ(t.Code, "1:3:16");
    EXPECT_EQ(GetTopVerse(1), 16);
}

TEST_F(Outline, ASectionOfTheShownChapterOnlyScrollsTheTextPane) {
    WindowRec& t = TextPane("1:1:1", 200);
    ASSERT_EQ(t.HasScroll, -1);
    // Loading the pane again would build its rows anew and lose this mark.
    t.Rows[1].Text += " (still the same load)";
    Load(kEnglish);
    Click("Rest");
    EXPECT_TRUE(t.Rows[1].Text.endsWith("(still the same load)")) << "not reloaded";
    EXPECT_EQ(t.Verse, 6);
    // Verse 6 goes to the top unless that lies past the last scroll position, where the pane
    // stops.
    EXPECT_EQ(t.Scroll.Value, std::min<qint32>(GetLineOfVerse(1, 6), t.Scroll.Max));

    // The same pane 1 as above, loaded again at a greater height; the outline keeps its tree, so
    // Click still finds "Rest".
    WindowRec& tall = TextPane("1:1:1", 3000);
    ASSERT_EQ(tall.HasScroll, 0);
    Click("Rest");
    EXPECT_EQ(tall.Scroll.Value, 1) << "without a scroll bar nothing moves";
}

TEST_F(Outline, TagsWithoutANodeAreIgnored) {
    WindowRec& t = TextPane("1:1:1");
    WindowRec& o = Load(kEnglish);
    const qint32 lines = o.LineCount;
    // No comma, no number, not a number, and numbers below and above the six nodes. An unchanged
    // line count shows that no chapter collapsed, an unchanged code that the text pane did not
    // move.
    for (const char* tag : {"OUTLINE", "OUTLINE,", "OUTLINE,x", "OUTLINE,0", "OUTLINE,99", "OUTLINE,-1"}) {
        ClickOutLineItem(0, tag);
        EXPECT_EQ(o.LineCount, lines) << tag;
        EXPECT_EQ(t.Code, "1:1:1") << tag;
    }
}

TEST_F(Outline, EnglishBreakingKeepsACommaAndMovesAnOpeningBracket) {
    WindowRec& o = WindowBas().WinRec[0];
    SetRect(400, 400);
    MemSurface().MemDCFont = 0;
    // Measured in the pane's own font, so the test holds whatever font the machine provides.
    platform::SelectObject(MemSurface().MemDC, o.FontNormal);
    const int word = platform::GetTextExtentPoint32(MemSurface().MemDC, "Extraordinary").cx;
    // The 31 is two margins of 10 plus 11, which is right only while the pane is wider than 100
    // pixels. A word of 80 pixels gives a pane of 130 and a text width of 99: the indent of 18,
    // the word and 1 pixel to spare.
    ASSERT_GT(18 + word + 1 + 31, 100) << "wide enough for the 10-pixel margin";
    // A text width that ends just after "Word" on a section line (indent 18).
    SetRect(18 + word + 1 + 31, 400);
    ReplaceOutline("<chp>1</chp>\r\nExtraordinary, more<fr>1</fr>\r\nExtraordinary(x)<fr>2</fr>");
    Load(kEnglish);
    const qint32 comma = Tree().OutLineItems[2].FirstLine;
    EXPECT_EQ(LineText(o, comma), "Extraordinary, ") << "a narrow comma (and the space) stay past the edge";
    const qint32 bracket = Tree().OutLineItems[3].FirstLine;
    EXPECT_EQ(LineText(o, bracket), "Extraordinary");
    EXPECT_TRUE(LineText(o, bracket + 1).startsWith("(")) << LineText(o, bracket + 1).toStdString();
}

TEST_F(Outline, LayoutEndsInAPaneTooNarrowForAnyCharacter) {
    // By the width rule checked above, the text widths come to 13, -5 and -16 pixels, so the
    // layout must put something on each line even when nothing fits, or it would not end.
    for (int width : {30, 12, 1}) {
        SetRect(width, 400);
        WindowRec& o = Load(kEnglish);
        // Six nodes need six lines at least, so more than six shows that captions were broken.
        EXPECT_GT(o.LineCount, 6) << width;
        QString all;
        for (qint32 n = 1; n <= o.LineCount; ++n) all += LineText(o, n);
        // Joining the lines gives the caption back whole: breaking it loses no characters.
        EXPECT_TRUE(all.contains("Chapter 1")) << width << " " << all.toStdString();
    }
}

TEST_F(Outline, TheSplitterSetsTheRateFromTheOutlineWidth) {
    struct Case {
        int width, usable;
        double rate;
    };
    // The rate is the width over the usable width less 7, kept between 0 and 1: 250 / (1007 - 7) =
    // 0.25, while 2000 stops at 1 and -5 at 0.
    for (const Case c : {Case{250, 1007, 0.25}, Case{500, 1007, 0.5}, Case{2000, 1007, 1.0}, Case{-5, 1007, 0.0}}) {
        SetOutLineRateBySplitter(c.width, c.usable);
        EXPECT_DOUBLE_EQ(OutLineBas().OutLineRate, c.rate) << c.width;
    }
    OutLineBas().OutLineRate = 0.3;
    // Here 7 - 7 leaves 0 to divide by, so the rate set before must stay.
    SetOutLineRateBySplitter(100, 7);
    EXPECT_DOUBLE_EQ(OutLineBas().OutLineRate, 0.3) << "no usable width: nothing to divide by";
}

TEST_F(Outline, TheDrawnOutlineHasOneHotSpotPerShownNodeLine) {
    WindowRec& o = Load(kEnglish);
    DrawWindowText(0, false);
    ASSERT_GT(o.HotSpotCount, 0);
    // The number after the comma is the node's index in the tree, the form ClickOutLineItem reads
    // back.
    EXPECT_EQ(o.HotSpots[1].Tag, "OUTLINE,1");
}

}  // namespace
