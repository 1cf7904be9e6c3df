// The verse-by-verse chapter loader and the verse lookups of a pane laid out
// verse by verse.
#include "tests/loaders/LoaderFixture.h"

#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "search/FindBas.h"
#include "startup/BibleBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <gtest/gtest.h>

using namespace loaders_test;
using databuilder::VerseRow;

namespace {

// Each string of marks holds entries joined by "|", and an entry starts with a position counted
// from 0 and a length: "4,6,B" in verse 4-5 covers "verses". The table has holes on purpose: a
// joint label 4-5, no verse 6, and a chapter 12 whose number begins with a 1.
databuilder::VersionText EnglishText() {
    databuilder::VersionText text;
    text.books[1].verses = {
        {1, "1", "In the beginning.", "0,2,I"},
        {1, "2", "0123456789ABCDEFGHIJ", "5,10,T1:1:1|10,1,CB-7"},
        {1, "3", "No marks here.", ""},
        {1, "4-5", "Two verses in one.", "4,6,B"},
        {1, "7", "After a gap.", "0,5,x,y"},
        {2, "1", "Second chapter.", ""},
        {12, "1", "Chapter twelve.", ""},
    };
    // The first field, 7, is the number in the CB-7 mark of verse 1:2, which ties the note to its
    // place in that verse.
    text.comments.push_back({"7", "1:2", "the note", "1)0,3,B"});
    return text;
}

// The marks are not all stored in order of position, so the loader's sorting shows. Positions
// count characters, not bytes: "3,2,B" in verse 1 covers 创造.
databuilder::VersionText ChineseText() {
    databuilder::VersionText text;
    text.books[1].verses = {
        {1, "1", "起初神创造天地。", "2,1,D|3,2,B|0,8,I"},
        {1, "2", "神说：要有光，就有了光。神看光是好的。", "3,3,B|12,1,D|13,1,I"},
    };
    return text;
}

class VerseLoader : public TwoVersionSuite<EnglishText, ChineseText> {
protected:
    // LineCount starts at a stale 99, so a load that forgets to reset it is noticed. The record
    // returned is the pane's own, so a test reads what the loader wrote into it.
    static WindowRec& Load(const QString& path, int version, int chapter, bool commentary = false) {
        PaneSpec spec;
        spec.dbPath = path;
        spec.version = version;
        spec.chapter = chapter;
        spec.commentary = commentary;
        WindowRec& r = OpenPane(spec);
        r.LineCount = 99;
        LoadChapterVerses();
        return r;
    }
    // Replaces the whole list of UI texts. Entries 162 and 163 hold the word to be replaced and
    // its replacement, so the list must reach index 163; the others stay empty.
    static void Names(const QString& oldWord, const QString& newWord) {
        QStringList texts;
        for (int i = 0; i <= 163; ++i) texts << QString();
        texts[162] = P(oldWord);
        texts[163] = P(newWord);
        TextTables().UiStrings = texts;
    }
};

TEST_P(VerseLoader, OneRowPerVerseInTheOrderOfTheTable) {
    WindowRec& r = Load(english_->Path(), 1, 1);
    EXPECT_EQ(RowDump(r), (QStringList{"1:1|1|In the beginning.", "1:2|2|0123456789ABCDEFGHIJ",
                                       "1:3|3|No marks here.", "1:4-5|4-5|Two verses in one.",
                                       "1:7|7|After a gap."}));
    // Row ids count through the whole verse table from 1, not from the start of a chapter.
    EXPECT_EQ(r.FirstRowId, 1);
    EXPECT_EQ(MarkDump(r.Rows[1]), "0,2,I");
    EXPECT_EQ(MarkDump(r.Rows[2]), "5,10,T1:1:1") << "no commentary markers in a version without them";
    EXPECT_EQ(MarkDump(r.Rows[3]), "") << "a verse without a TagMark row has no marks";
    EXPECT_EQ(MarkDump(r.Rows[4]), "4,6,B");
    // The stored mark is "0,5,x,y"; its letters come back in upper case.
    EXPECT_EQ(MarkDump(r.Rows[5]), "0,5,X,Y");
    EXPECT_GT(r.LabelWidth, 10);
    EXPECT_TRUE(LaidOut(r));
}

TEST_P(VerseLoader, FirstRowIdIsTheIdOfTheChaptersFirstVerse) {
    // Chapter 1 fills rows 1 to 5 of the table, its joint verse 4-5 taking one row, so chapter 2
    // starts at 6 and chapter 12 at 7.
    EXPECT_EQ(Load(english_->Path(), 1, 2).FirstRowId, 6);
    ClosePane();
    WindowRec& r = Load(english_->Path(), 1, 12);
    EXPECT_EQ(RowDump(r), QStringList{"12:1|1|Chapter twelve."}) << "chapter 1 is not chapter 12's prefix";
    EXPECT_EQ(r.FirstRowId, 7);
}

TEST_P(VerseLoader, AChapterWithoutVersesHasNoRowsAndNoLines) {
    // Chapter 3 lies in the gap between 2 and 12, while 0 and -4 can't exist. All three must end
    // as an empty pane rather than an error, with the stale 99 lines cleared.
    for (int chapter : {3, 0, -4}) {
        WindowRec& r = Load(english_->Path(), 1, chapter);
        EXPECT_EQ(r.RowCount, 0) << chapter;
        EXPECT_EQ(r.LineCount, 0) << chapter;
        ClosePane();
    }
}

TEST_P(VerseLoader, CommentaryLabelsAndReferencesInACommentaryPane) {
    WindowRec& r = Load(english_->Path(), 2, 1, true);
    // The label (b) goes in at position 10, where the CB-7 mark stands, and pushes the rest of the
    // text three characters on.
    EXPECT_EQ(codepage::ToUnicode(r.Rows[2].Text), "0123456789(b)ABCDEFGHIJ");
    // CB-7 grows from length 1 to the 3 characters of its label. The T mark covered 5 to 14, so
    // the label falls inside it and its length goes from 10 to 13.
    EXPECT_EQ(MarkDump(r.Rows[2]), "5,13,T1:1:1 10,3,CB-7") << "the reference widens over the label";
    ASSERT_EQ(r.CommentRefCount, 1);
    EXPECT_EQ(r.CommentRefs[1].Key, "7");
    EXPECT_EQ(codepage::ToUnicode(r.CommentRefs[1].Content), "the note");
}

TEST_P(VerseLoader, WhileSearchResultsShowAVerseWithoutAHitKeepsItsStoredMarks) {
    // Set before the load, because the marks checked below are built while the chapter loads.
    FindBas().FindResultShown = -1;
    WindowRec& r = Load(english_->Path(), 1, 1);
    EXPECT_EQ(MarkDump(r.Rows[1]), "0,2,I");
    EXPECT_EQ(MarkDump(r.Rows[4]), "4,6,B");
}

TEST_P(VerseLoader, TheChineseTextKeepsItsMarksInCharacters) {
    WindowRec& r = Load(chinese_->Path(), 3, 1);
    EXPECT_EQ(RowDump(r), (QStringList{"1:1|1|起初神创造天地。", "1:2|2|神说：要有光，就有了光。神看光是好的。"}));
    // Stored as D, B, I, the marks come out ordered by start: 0, 2, 3. Mark numbers used below
    // refer to this order, so mark 3 is the one at 3.
    EXPECT_EQ(MarkDump(r.Rows[1]), "0,8,I 2,1,D 3,2,B");
    EXPECT_EQ(MarkedText(r.Rows[1], 3), "创造");
}

TEST_P(VerseLoader, CunpgodShowsTheNameAndTheMarksFollow) {
    struct Case {
        const char* oldWord;
        const char* newWord;
    };
    // The three names try different shifts. 上帝 is one character longer, so in verse 1 the mark at
    // 3 moves to 4 and the whole-verse mark grows from 8 to 9. 神明 contains the old word, which
    // must not be replaced a second time. 主 has the same length, so nothing moves.
    for (const Case& c : {Case{"神", "上帝"}, Case{"神", "神明"}, Case{"神", "主"}}) {
        Names(c.oldWord, c.newWord);
        WindowRec& r = Load(chinese_->Path(), 4, 1);
        const QString name = c.newWord;
        EXPECT_EQ(codepage::ToUnicode(r.Rows[1].Text), "起初" + name + "创造天地。");
        EXPECT_EQ(codepage::ToUnicode(r.Rows[2].Text), name + "说：要有光，就有了光。" + name + "看光是好的。");
        // Gathers the text under each mark, row 1 before row 2. A mark that is shifted or widened
        // wrongly shows up here as the wrong words, which bare positions would not make plain. In
        // verse 2 the second name moves from 12 to 13, since the first one has already grown by
        // one.
        QStringList covered;
        for (int i = 1; i <= r.Rows[1].MarkCount; ++i) covered << MarkedText(r.Rows[1], i);
        for (int i = 1; i <= r.Rows[2].MarkCount; ++i) covered << MarkedText(r.Rows[2], i);
        EXPECT_EQ(covered, (QStringList{"起初" + name + "创造天地。", name, "创造", "要有光", name, "看"}))
            << c.newWord;
        ClosePane();
        // The other edition of the same text is left alone.
        WindowRec& shen = Load(chinese_->Path(), 3, 1);
        EXPECT_EQ(codepage::ToUnicode(shen.Rows[1].Text), "起初神创造天地。");
        ClosePane();
    }
}

TEST_P(VerseLoader, PhoneticKindsShowTheStoredTextWithoutTheName) {
    Names("神", "上帝");
    PaneSpec spec;
    spec.dbPath = chinese_->Path();
    spec.version = 4;
    // Version 4 swaps the name in an ordinary pane, as the test above shows, and both words are
    // set here too; it is this kind that must keep the stored text.
    spec.nature = "PINYIN";
    WindowRec& r = OpenPane(spec);
    LoadChapterVerses();
    ASSERT_EQ(r.RowCount, 2);
    EXPECT_EQ(codepage::ToUnicode(r.Rows[1].Text), "起初神创造天地。");
    EXPECT_EQ(r.Rows[1].Phonetic, "") << "no phonetic database under this release";
}

TEST_P(VerseLoader, APaneWithoutItsDatabaseIsAnErrorForThePaneLoading) {
    PaneSpec spec;
    spec.dbPath = english_->Path();
    WindowRec& r = OpenPane(spec);
    // The index is spoiled only after the pane is open, so the failure comes from the load itself,
    // and it must come before a row is added.
    r.DbIndex = 5;
    EXPECT_THROW(LoadChapterVerses(), dao::DaoError);
    EXPECT_EQ(r.RowCount, 0);
}

// Runs each VerseLoader test twice, with the parameter 1 or 2; the lambda turns it into the suffix
// of the test name.
INSTANTIATE_TEST_SUITE_P(Editions, VerseLoader, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Ketrin" : "Palvo"; });

// ---- Lookups on hand-built rows, lines and words ------------------------------

struct Layout {
    QStringList labels;            // one row per label
    // Runs parallel to labels and needs an entry for each of them; line numbers count from 1.
    std::vector<std::pair<int, int>> rowLines;  // FirstLine, LastLine per row
    int lineCount = 0;
};

// Builds a pane without the loader, so the lookups meet exactly the rows and lines a test names.
// Rows, lines and words count from 1, which is why slot 0 of each list is a filler and labels are
// read at i - 1.
WindowRec& LaidOutRows(const Layout& l) {
    WindowRec& r = PaneWithRows(QStringList(l.labels));
    for (int i = 1; i <= r.RowCount; ++i) {
        r.Rows[i].Label = l.labels[i - 1];
        r.Rows[i].RowId = "1:" + l.labels[i - 1];
        r.Rows[i].FirstLine = l.rowLines[i - 1].first;
        r.Rows[i].LastLine = l.rowLines[i - 1].second;
    }
    // Two words a line: line n holds words 2n - 1 and 2n.
    r.Lines.assign(1, LineEntry());
    r.Words.assign(1, WordEntry());
    for (int n = 1; n <= l.lineCount; ++n) {
        r.Lines.push_back({2 * n - 1, 2 * n, 0});
        r.Words.push_back(WordEntry());
        r.Words.push_back(WordEntry());
    }
    r.LineCount = l.lineCount;
    r.WordCount = 2 * l.lineCount;
    return r;
}

TEST(VerseLookups, RowOfAVerseFollowsTheRangeRule) {
    ResetLoaderState({});
    LaidOutRows({{"1", "2", "4", "5-6", "8"}, {{1, 1}, {2, 3}, {4, 4}, {5, 7}, {8, 8}}, 8});
    struct Case {
        int verse;
        int line;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{4, 4}, Case{5, 5}, Case{6, 5}, Case{7, 8},
                          Case{8, 8}, Case{9, 1}, Case{0, 1}})
        EXPECT_EQ(GetVerseRowFirstLine(1, c.verse), c.line) << c.verse;
}

TEST(VerseLookups, TopVerseIsTheLabelOfTheRowAtTheFirstDrawnLine) {
    ResetLoaderState({});
    WindowRec& r = LaidOutRows({{"1", "2", "5-6", "x"}, {{1, 1}, {2, 3}, {4, 6}, {7, 7}}, 7});
    struct Case {
        int firstDrawn;
        int verse;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 2}, Case{4, 5}, Case{6, 5}, Case{7, 1}, Case{9, 1}, Case{0, 1}}) {
        r.FirstDrawnLine = c.firstDrawn;
        EXPECT_EQ(GetTopVerseOfVerses(1), c.verse) << c.firstDrawn;
    }
}

TEST(VerseLookups, MarkedVerseInRowsIsTheWholeRow) {
    ResetLoaderState({});
    WindowRec& r = LaidOutRows({{"1", "2", "4"}, {{1, 1}, {2, 3}, {4, 4}}, 4});
    r.ParaghFlag = 0;
    struct Case {
        const char* marked;
        int firstWord, lastWord;
    };
    for (const Case& c : {Case{"2", 3, 6}, Case{"3", 7, 8}, Case{"4-5", 7, 8}, Case{"9", 1, 2}}) {
        r.MarkedPos = c.marked;
        for (int w = 1; w <= 8; ++w)
            EXPECT_EQ(IsMarkedVerseWord(1, w), w >= c.firstWord && w <= c.lastWord) << c.marked << " word " << w;
    }
}

TEST(VerseLookups, MarkedVerseInAParagraphRunsFromItsLabelToTheNextOutsideIt) {
    ResetLoaderState({});
    // Row 1 a heading, row 2 the paragraph 5-9 on lines 1..2:
    // [5] a [6] b | c [7] d [9] e
    WindowRec& r = PaneWithRows({"", ""});
    r.Rows[1].RowId = "T001:001:1";
    r.Rows[1].Label = "";
    r.Rows[2].RowId = "P001:001";
    r.Rows[2].Label = "5-9";
    r.Rows[1].FirstLine = r.Rows[1].LastLine = 0;
    r.Rows[2].FirstLine = 1;
    r.Rows[2].LastLine = 2;
    const QStringList words = {"5", "a", "6", "b", "c", "7", "d", "9", "e"};
    r.Words.assign(1, WordEntry());
    for (const QString& w : words) {
        WordEntry e;
        e.Text = w;
        // The tag is what sets a verse label apart from running text; the lookup needs it to find
        // where a verse begins and ends.
        e.Tags = w.at(0).isDigit() ? "VERSE" : "";
        r.Words.push_back(e);
    }
    r.WordCount = 9;
    r.Lines = {LineEntry(), {1, 4, 0}, {5, 9, 0}};
    r.LineCount = 2;
    r.ParaghFlag = -1;
    struct Case {
        const char* marked;
        QList<int> words;
    };
    // A verse runs from the word after its label up to the next label outside it, across line
    // ends: 6 takes words 4 and 5. Verse 8 has no label and goes on to 9. Labels themselves stay
    // unmarked. Verses 4 and 12 lie outside 5-9 and mark nothing, unlike the row layout with its
    // fallback to row 1.
    for (const Case& c : {Case{"5", {2}}, Case{"6", {4, 5}}, Case{"7", {7}}, Case{"8", {9}}, Case{"9-10", {9}},
                          Case{"4", {}}, Case{"12", {}}}) {
        r.MarkedPos = c.marked;
        QList<int> marked;
        for (int w = 1; w <= 9; ++w)
            if (IsMarkedVerseWord(1, w)) marked << w;
        EXPECT_EQ(marked, c.words) << c.marked;
    }
}

TEST(VerseLookups, LabelWidthIsTheWidestLabelAndTen) {
    ResetLoaderState({});
    WindowRec& r = PaneWithRows({"", "", ""});
    platform::LOGFONT lf;
    lf.lfHeight = 14;
    // The labels are measured in this font, so it must exist before the first call.
    r.FontSmall = platform::CreateFontIndirect(lf);
    EXPECT_EQ(GetVerseLabelWidth(), 10) << "rows without labels";
    r.Rows[1].Label = "9";
    const int one = GetVerseLabelWidth();
    r.Rows[2].Label = "16-17";
    // A narrow label after the widest one: the width has to keep the maximum, not the last value.
    r.Rows[3].Label = "3";
    const int wide = GetVerseLabelWidth();
    EXPECT_GT(one, 10);
    EXPECT_GT(wide, one);
    // The row records with their labels are still there; only the count says that the pane is
    // empty.
    r.RowCount = 0;
    EXPECT_EQ(GetVerseLabelWidth(), 10) << "a pane without rows";
}

TEST(VerseLookups, LastColonPartAndLeadingNumber) {
    // Takes what follows the last colon: the whole text when there is none, nothing when the colon
    // ends it.
    for (const auto& [text, part] : std::vector<std::pair<QString, QString>>{
             {"3:16", "16"}, {"1:3:16-17", "16-17"}, {"16", "16"}, {"3:", ""}, {"", ""}})
        EXPECT_EQ(GetLastColonPart(text), part) << text;
    // Leading spaces are skipped and reading stops at the first character that is not a digit, so
    // a minus sign gives 0. A number too large for an int stops at the largest int instead of
    // wrapping.
    for (const auto& [text, n] : std::vector<std::pair<QString, int>>{
             {"16-17", 16}, {"  7a", 7}, {"x1", 0}, {"", 0}, {"-3", 0}, {"99999999999999", 2147483647}})
        EXPECT_EQ(LeadingNumber(text), n) << text;
}

}  // namespace
