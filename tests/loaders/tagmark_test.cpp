// Reading mark texts into a row's marks: plain mode, the commentary labels,
// malformed mark texts, and the order the layout sees.
#include "tests/loaders/LoaderFixture.h"

#include "platform/CodePage.h"
#include "startup/BibleBas.h"

#include <gtest/gtest.h>

using namespace loaders_test;

namespace {

databuilder::VersionText CommentText() {
    databuilder::VersionText text;
    text.comments.push_back({"7", "1:1", "seven\r\nsecond line", "1)0,5,B"});
    text.comments.push_back({"8", "1:1", "eight", ""});
    text.comments.push_back({"01:001:002:01", "1:2", "a key with dashes", ""});
    return text;
}

class TagMarks : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { db_ = std::make_unique<VersionDb>(CommentText()); }
    static void TearDownTestSuite() { db_.reset(); }
    void SetUp() override {
        ResetLoaderState({"gnt"});
        SetEdition(GetParam());
    }
    void TearDown() override { ResetLoaderState({}); }

    // OpenPane comes first: it brings the database and the commentary setting the labels depend
    // on, and PaneWithRows then puts the given texts in.
    WindowRec& CommentaryPane(const QStringList& texts) {
        PaneSpec spec;
        spec.dbPath = db_->Path();
        spec.commentary = true;
        OpenPane(spec);
        QStringList program;
        for (const QString& t : texts) program << P(t);
        return PaneWithRows(program);
    }
    WindowRec& PlainPane(const QStringList& texts) {
        QStringList program;
        for (const QString& t : texts) program << P(t);
        return PaneWithRows(program);
    }
    // ParseTagMark empties the string it is given, so it gets a local copy and callers can pass
    // literals. The check also runs for rows outside the pane.
    static void Parse(qint32 row, const QString& marks) {
        QString text = P(marks);
        ParseTagMark(row, text);
        EXPECT_TRUE(text.isEmpty()) << "the mark text is consumed";
    }

    static std::unique_ptr<VersionDb> db_;
};
std::unique_ptr<VersionDb> TagMarks::db_;

struct MarkCase {
    const char* marks;
    const char* expected;
};

// In plain mode a commentary code such as Cx or cx-12 is dropped and the text stays as it was. The
// code is all that follows the second comma, so "T1:2:3,4" keeps its own comma.
TEST_P(TagMarks, PlainModeItemsWellFormedAndMalformed) {
    // Halves round to the even side (2.5 and 1.5 both give 2), and the span is then cut to the 8
    // characters: "-2,4" ends at 2 and becomes 0,2; "6,100" becomes 6,2; a start beyond the end
    // becomes 8 with length 0. In "5,B" the 5 replaces the start, and the length 3 stays from the
    // item before.
    const std::vector<MarkCase> cases = {
        {"", ""},
        {"3,2,b", "3,2,B"},
        {"4,1,Cx-12", ""},
        {"4,1,cx-12", ""},
        {"1,2,I|4,1,Cx|5,1,B", "1,2,I 5,1,B"},
        {"6,1,B|2,2,I", "2,2,I 6,1,B"},
        {"1,2,T1:2:3,4", "1,2,T1:2:3,4"},
        // An item short of its commas keeps the numbers of the one before.
        {"2,3,I|B", "2,3,I 2,3,B"},
        {"B", "0,0,B"},
        {"2,3,I|5,B", "2,3,I 5,3,B"},
        {"x,y,I", "0,0,I"},
        {" 3, 2,I", "3,2,I"},
        {"2.5,1.5,I", "2,2,I"},
        {"1,1,I||2,1,B|", "1,1,I 2,1,B"},
        // Nothing reaches outside the text, however absurd the numbers.
        {"99999999999999999999,5,I", "8,0,I"},
        {"6,100,I", "6,2,I"},
        {"-2,4,I", "0,2,I"},
        {"-2147483649,2147483647,I", "0,0,I"},
        {"-5,2000000000000,I", "0,8,I"},
        {"2,-3,I", "2,0,I"},
        {"3,99999999999,I|1,1,B", "1,1,B 3,5,I"},
    };
    for (const MarkCase& c : cases) {
        WindowRec& r = PlainPane({"abcdefgh"});
        Parse(1, c.marks);
        EXPECT_EQ(MarkDump(r.Rows[1]), c.expected) << c.marks;
        EXPECT_EQ(r.Rows[1].Text, P("abcdefgh")) << c.marks;
        EXPECT_EQ(r.CommentRefCount, 0);
    }
}

// An exchange sort on X4, Y4, Z2 leaves X and Y alone, then swaps X with Z, which puts X behind Y.
// A stable sort would give Z, X, Y and so change which of two marks at one start comes first.
TEST_P(TagMarks, EqualStartsComeOutInTheExchangeSortsOrder) {
    WindowRec& r = PlainPane({"abcdefgh"});
    Parse(1, "4,1,X|4,1,Y|2,1,Z");
    EXPECT_EQ(MarkDump(r.Rows[1]), "2,1,Z 4,1,Y 4,1,X");
}

TEST_P(TagMarks, TwoCallsAddUpAndSortTheWholeList) {
    WindowRec& r = PlainPane({"abcdefgh", "xyz"});
    Parse(1, "5,1,A");
    // The second call adds an earlier mark, so sorting just the new items would leave 5 before 2.
    Parse(1, "2,1,B");
    Parse(2, "0,1,C1-7|1,1,I");
    EXPECT_EQ(MarkDump(r.Rows[1]), "2,1,B 5,1,A");
    EXPECT_EQ(MarkDump(r.Rows[2]), "1,1,I");
}

TEST_P(TagMarks, RowsOutsideThePaneAreIgnored) {
    WindowRec& r = PlainPane({"abc"});
    for (qint32 row : {0, -1, 2, 1 << 30}) Parse(row, "0,1,B");
    EXPECT_EQ(r.Rows[1].MarkCount, 0);
    EXPECT_EQ(r.RowCount, 1);
}

struct CommentCase {
    const char* name;
    const char* marks;
    const char* text;
    const char* expected;
    QStringList covered;  // what each mark covers, in the marks' order
    QStringList refs;     // keys of the CommentRefs made
};

TEST_P(TagMarks, CommentaryLabelsGoInAndEveryMarkKeepsItsCharacters) {
    const std::vector<CommentCase> cases = {
        {"one label", "5,1,CA-7", "abcde(a)fgh", "5,3,CA-7", {"(a)"}, {"7"}},
        {"a mark after the label", "5,1,CA-7|7,1,B", "abcde(a)fgh", "5,3,CA-7 10,1,B", {"(a)", "h"}, {"7"}},
        {"several labels", "1,1,CA-7|3,1,CB-8|5,1,I", "a(a)bc(b)defgh", "1,3,CA-7 6,3,CB-8 11,1,I",
         {"(a)", "(b)", "f"}, {"7", "8"}},
        {"descending items land at their own starts", "5,1,CA-7|2,1,CB-8", "ab(b)cde(a)fgh", "2,3,CB-8 8,3,CA-7",
         {"(b)", "(a)"}, {"8", "7"}},
        {"a start past the end puts the label at the end", "20,1,CZ-9", "abcdefgh(z)", "8,3,CZ-9", {"(z)"}, {}},
        {"no dash: the code is label and key", "3,1,C7", "abc(7)defgh", "3,3,C7", {"(7)"}, {"7"}},
        {"a key with dashes", "1,1,CB-01:001:002:01", "a(b)bcdefgh", "1,3,CB-01:001:002:01", {"(b)"},
         {"01:001:002:01"}},
        {"a span over a label widens", "0,8,I|4,1,CA-7", "abcd(a)efgh", "0,11,I 4,3,CA-7", {"abcd(a)efgh", "(a)"},
         {"7"}},
        {"a mark at the label's start stays on its text", "5,2,B|5,1,CA-7", "abcde(a)fgh", "5,3,CA-7 8,2,B",
         {"(a)", "fg"}, {"7"}},
        {"the label in lower case, the mark over what went in", "2,5,CAB-7", "ab(ab)cdefgh", "2,4,CAB-7", {"(ab)"},
         {"7"}},
        {"a negative start puts the label first", "-4,1,CA-7", "(a)abcdefgh", "0,3,CA-7", {"(a)"}, {"7"}},
        {"an unknown key still shows its label", "0,1,CQ-404", "(q)abcdefgh", "0,3,CQ-404", {"(q)"}, {}},
    };
    for (const CommentCase& c : cases) {
        WindowRec& r = CommentaryPane({"abcdefgh"});
        Parse(1, c.marks);
        EXPECT_EQ(codepage::ToUnicode(r.Rows[1].Text), c.text) << c.name;
        EXPECT_EQ(MarkDump(r.Rows[1]), c.expected) << c.name;
        QStringList covered, refs;
        for (int i = 1; i <= r.Rows[1].MarkCount; ++i) covered << MarkedText(r.Rows[1], i);
        for (int i = 1; i <= r.CommentRefCount; ++i) refs << r.CommentRefs[i].Key;
        EXPECT_EQ(covered, c.covered) << c.name;
        EXPECT_EQ(refs, c.refs) << c.name;
        // Clears the refs by hand so that the next case lists only its own; entry 0 stays, since
        // the list counts from 1.
        r.CommentRefCount = 0;
        r.CommentRefs.resize(1);
    }
}

TEST_P(TagMarks, CommentRefsCarryTheEntryAndGrowOverRows) {
    WindowRec& r = CommentaryPane({"abc", "def"});
    Parse(1, "1,1,CA-7");
    Parse(2, "0,1,CA-7|2,1,CB-8");
    ASSERT_EQ(r.CommentRefCount, 3);
    EXPECT_EQ(r.CommentRefs[1].Key, "7");
    EXPECT_EQ(codepage::ToUnicode(r.CommentRefs[1].Content), "seven\r\nsecond line");
    EXPECT_EQ(r.CommentRefs[1].TagMark, "1)0,5,B");
    EXPECT_EQ(r.CommentRefs[2].Key, "7") << "repeated keys are not merged";
    EXPECT_EQ(r.CommentRefs[3].Key, "8");
}

TEST_P(TagMarks, ASecondCallInCommentaryModeMovesTheFirstCallsMarks) {
    // After the first call (a) stands at 5 and B has moved from 6 to 9. The second call's label
    // goes in at 2 and moves both by 3 more, to 8 and 12.
    WindowRec& r = CommentaryPane({"abcdefgh"});
    Parse(1, "5,1,CA-7|6,1,B");
    Parse(1, "2,1,CB-8");
    EXPECT_EQ(codepage::ToUnicode(r.Rows[1].Text), "ab(b)cde(a)fgh");
    EXPECT_EQ(MarkDump(r.Rows[1]), "2,3,CB-8 8,3,CA-7 12,1,B");
    EXPECT_EQ(MarkedText(r.Rows[1], 3), "g");
}

TEST_P(TagMarks, CommentaryModeOnlyInABiblePaneWithMarkersShown) {
    struct ModeCase {
        const char* nature;
        int hasComment;
        int commentFlag;
        bool labels;
    };
    // All three conditions have to hold: each later case breaks one of them, and the pane then
    // acts as in plain mode, with CA-7 dropped and B left at 2. The fields are set after the pane
    // is built, so they override what it opened with.
    for (const ModeCase& c : {ModeCase{"BIBLE", -1, -1, true}, ModeCase{"INTRO", -1, -1, false},
                              ModeCase{"BIBLE", 0, -1, false}, ModeCase{"BIBLE", -1, 0, false}}) {
        WindowRec& r = CommentaryPane({"abc"});
        r.Nature = c.nature;
        r.HasComment = c.hasComment;
        r.CommentFlag = c.commentFlag;
        Parse(1, "1,1,CA-7|2,1,B");
        EXPECT_EQ(codepage::ToUnicode(r.Rows[1].Text), c.labels ? "a(a)bc" : "abc") << c.nature;
        EXPECT_EQ(MarkDump(r.Rows[1]), c.labels ? "1,3,CA-7 5,1,B" : "2,1,B") << c.nature;
    }
}

TEST_P(TagMarks, ChineseTextCountsCharactersNotBytes) {
    WindowRec& r = CommentaryPane({"起初神创造天地。"});
    // The label at 3 moves the mark at 4 to 7. The start 99 is cut to the text's 8 characters and
    // moves by the label's 3, to 11 with length 0.
    Parse(1, "3,1,CA-7|4,2,B|99,1,I");
    const VerseEntry& row = r.Rows[1];
    EXPECT_EQ(codepage::ToUnicode(row.Text), "起初神(a)创造天地。");
    EXPECT_EQ(MarkDump(row), "3,3,CA-7 7,2,B 11,0,I");
    EXPECT_EQ(MarkedText(row, 2), "造天");
}

INSTANTIATE_TEST_SUITE_P(Editions, TagMarks, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Ketrin" : "Palvo"; });

}  // namespace
