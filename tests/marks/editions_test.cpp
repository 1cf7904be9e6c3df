// Chinese text in both editions: a GBK byte pair counts as one character in
// every range, so marks carried between the layouts cover the same characters.
#include "tests/marks/MarksFixture.h"

#include "annotations/ColorBas.h"
#include "platform/CodePage.h"

namespace {

using fixture::CharColours;

class ChineseMarks : public fixture::MarksTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        MarksTest::SetUp();
        // The data files are written; from here on text is read in the edition's form.
        codepage::SetCharsPerHanzi(GetParam());
    }
    void TearDown() override {
        MarksTest::TearDown();
        codepage::SetCharsPerHanzi(1);
    }
};

TEST_P(ChineseMarks, VerseToParagraphToVerseGivesBackTheSameCharacters) {
    WindowRec& r = Load(kCunp, 0);
    ASSERT_EQ(r.RowCount, 12);
    EXPECT_EQ(RowChars(1), 31) << "the verse number and thirty characters";
    EXPECT_EQ(r.Rows[1].Text.size() > RowChars(1), GetParam() == 2) << "GBK pairs in Palvo only";
    Apply({1, 3, 1, 20}, 4);
    Apply({5, 10, 8, 6}, 6);  // across the paragraph break before verse 7
    Apply({11, 0, 12, 31}, 2);
    const CharColours verses = MarkedChars();

    Load(kCunp, -1);
    EXPECT_EQ(ParaghMarksInVerses(), verses);
    SaveWindowMarkColor(1);
    Load(kCunp, 0);
    EXPECT_EQ(MarkedChars(), verses);
}

TEST_P(ChineseMarks, ParagraphMarksShowOnTheirVerses) {
    WindowRec& r = Load(kCunp, -1);
    ASSERT_EQ(r.RowCount, 5);
    Apply({2, 40, 2, 70}, 3);
    Apply({2, 150, 5, 12}, 5);
    const CharColours paragraphs = ParaghMarksInVerses();
    Load(kCunp, 0);
    EXPECT_EQ(MarkedChars(), paragraphs);
}

INSTANTIATE_TEST_SUITE_P(Editions, ChineseMarks, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Ketrin" : "Palvo"; });

}  // namespace
