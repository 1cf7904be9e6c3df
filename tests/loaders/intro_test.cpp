// Book introductions and commentary rows: lines, numbered mark lines, and the
// search for a chapter with commentary.
#include "tests/loaders/LoaderFixture.h"

#include "platform/CodePage.h"
#include "search/FindBas.h"
#include "startup/BibleBas.h"
#include "startup/IntroCommentBas.h"

#include <gtest/gtest.h>

using namespace loaders_test;

namespace {

databuilder::VersionText IntroText() {
    databuilder::VersionText text;
    // The number before ")" counts rows, empty ones included: the blank second line is row 2, so
    // "3)" lands on the line that starts with 第三行. The mark lines stand out of order, and the
    // numbers 9 and 0 name no row.
    text.intros[1] = {"First line\r\n\r\n第三行 Third\r\nFourth line\r\n",
                      "3)0,3,B|4,5,I\r\n1)0,5,I\r\nno bracket\r\n9)0,1,B\r\n0)0,1,B\r\n4)7,4,B|0,1,Cx-1"};
    text.intros[3] = {"Only line", ""};
    // In chapter 4 of book 1 the two orders differ: ids put 4:9 first, while chpver compared as
    // text puts "4:10" first, because '1' sorts before '9'. Book 1 has entries in chapters 1 and
    // 4, book 2 in chapter 2.
    text.comments = {
        {"01:001:001:01", "1:1", "Entry one\r\nline two", "2)0,4,B"},
        {"01:001:003:01", "1:3", "a\r\nb\r\nc", "1)0,1,I\r\n3)0,1,B\r\n4)0,1,B\r\nx"},
        {"01:004:001:01", "4:9", "nine", ""},
        {"01:004:002:01", "4:10", "ten", ""},
        {"02:002:001:01", "2:1", "only chapter two", ""},
    };
    return text;
}

class IntroComment : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { db_ = std::make_unique<VersionDb>(IntroText()); }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        ResetLoaderState({"gnt", "tcv"});
        SetEdition(GetParam());
    }
    void TearDown() override { ResetLoaderState({}); }

    // The line count of 99 and the label width of 30 are planted, so that a loader which leaves
    // them alone fails the checks for 0. The pane before is closed first, so finish checking one
    // pane before asking for the next.
    static WindowRec& Pane(const QString& nature, int version, int book, int chapter) {
        ClosePane();
        PaneSpec spec;
        spec.dbPath = db_->Path();
        spec.nature = nature;
        spec.version = version;
        spec.book = book;
        spec.chapter = chapter;
        spec.tagTable = nature == "INTRO" ? "Intro" : "TagMark";
        WindowRec& r = OpenPane(spec);
        r.LineCount = 99;
        r.LabelWidth = 30;
        return r;
    }
    static QStringList Marks(const WindowRec& r) {
        QStringList out;
        for (int i = 1; i <= r.RowCount; ++i) out << MarkDump(r.Rows[i]);
        return out;
    }

    static std::unique_ptr<VersionDb> db_;
};
std::unique_ptr<VersionDb> IntroComment::db_;

TEST_P(IntroComment, IntroductionLinesAndTheirMarkLines) {
    WindowRec& r = Pane("INTRO", 1, 1, 1);
    LoadIntroRows();
    EXPECT_EQ(RowDump(r), (QStringList{"||First line", "||", "||第三行 Third", "||Fourth line"}))
        << "two line breaks in a row give an empty row; one at the end none";
    EXPECT_EQ(Marks(r), (QStringList{"0,5,I", "", "0,3,B 4,5,I", "7,4,B"}))
        << "lines without \")\" or numbered outside the rows are skipped; no commentary in an introduction";
    EXPECT_EQ(MarkedText(r.Rows[3], 1), "第三行");
    EXPECT_EQ(r.LabelWidth, 0);
    EXPECT_TRUE(LaidOut(r));
}

TEST_P(IntroComment, ABookWithoutIntroductionHasNoRows) {
    WindowRec& r = Pane("INTRO", 1, 2, 1);
    LoadIntroRows();
    EXPECT_EQ(r.RowCount, 0);
    EXPECT_EQ(r.LineCount, 0);
    WindowRec& plain = Pane("INTRO", 1, 3, 1);
    LoadIntroRows();
    EXPECT_EQ(RowDump(plain), QStringList{"||Only line"});
    EXPECT_EQ(Marks(plain), QStringList{""});
}

TEST_P(IntroComment, WhileSearchResultsShowAnIntroductionWithoutAHitKeepsItsMarks) {
    // Set before loading, with no hit arranged for any row: the row must still get its own marks.
    FindBas().FindResultShown = -1;
    WindowRec& r = Pane("INTRO", 1, 1, 1);
    LoadIntroRows();
    EXPECT_EQ(Marks(r).first(), "0,5,I");
}

// Mark numbers start again at 1 in each entry, so they are added to the rows already filled. The
// second entry follows two rows: its "3)" goes to row 5, and its "4)" would be row 6, which does
// not exist.
TEST_P(IntroComment, CommentaryEntriesAsRowsWithMarkLinesPerEntry) {
    WindowRec& r = Pane("COMMENT", 1, 1, 1);
    LoadCommentRows();
    EXPECT_EQ(RowDump(r), (QStringList{"1:1||Entry one", "1:1||line two", "1:3||a", "1:3||b", "1:3||c"}));
    EXPECT_EQ(Marks(r), (QStringList{"", "0,4,B", "0,1,I", "", "0,1,B"}))
        << "the second entry's line 1 is row 3; its line 4 lies outside it";
}

TEST_P(IntroComment, CommentaryRowsOrderByIdOrForTcvByChpver) {
    WindowRec& r = Pane("COMMENT", 1, 1, 4);
    LoadCommentRows();
    EXPECT_EQ(RowDump(r), (QStringList{"4:9||nine", "4:10||ten"}));
    WindowRec& tcv = Pane("COMMENT", 2, 1, 4);
    LoadCommentRows();
    EXPECT_EQ(RowDump(tcv), (QStringList{"4:10||ten", "4:9||nine"}));
    WindowRec& none = Pane("COMMENT", 1, 1, 2);
    LoadCommentRows();
    EXPECT_EQ(none.RowCount, 0);
    EXPECT_EQ(none.LineCount, 0);
}

// The book is not passed to FindCommentChapter, so the search takes it from the pane opened for
// each case. It tests the given chapter before moving: from chapter 2 of book 1 it passes 2 and 3
// and stops at 4. When nothing is found the given chapter comes back, even one beyond the book.
TEST_P(IntroComment, NearestChapterWithCommentary) {
    struct Case {
        int book, chapter, step, expected;
        const char* why;
    };
    for (const Case& c : {
             Case{2, 5, 1, 2, "forward from the last chapter wraps to 1, then 2"},
             Case{2, 5, -1, 2, "backward"},
             Case{2, 1, -1, 2, "backward from 1 wraps to the last chapter"},
             Case{2, 2, 1, 2, "the given chapter first"},
             Case{2, 3, 0, 3, "step 0 tests only the given chapter"},
             Case{3, 2, 1, 2, "none has commentary: the given chapter"},
             Case{3, 2, -1, 2, "none has commentary, backward"},
             Case{2, 9, 1, 2, "a chapter beyond the book"},
             Case{3, 9, -1, 9, "beyond the book and nothing found"},
             Case{1, 2, 1, 4, "book 1 has chapters 1 and 4"},
         }) {
        Pane("COMMENT", 1, c.book, c.chapter);
        EXPECT_EQ(FindCommentChapter(1, c.chapter, c.step), c.expected) << c.why;
    }
}

// Each test runs once per edition against the same expected values, so both editions must load
// alike.
INSTANTIATE_TEST_SUITE_P(Editions, IntroComment, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Ketrin" : "Palvo"; });

// A break is recognised by its carriage return, and the character after it is dropped unread:
// "a\rxb" loses the x. A break at the end closes a line and opens none, so "\r\n" is one empty
// line and empty text is no line.
TEST(CrLfLines, CutAtEachBreak) {
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\rxb", {"a", "b"}},
        {"a\r", {"a"}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(SplitCrLfLines(text), lines) << text.toStdString();
}

}  // namespace
