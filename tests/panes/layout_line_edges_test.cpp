// Line starts and ends a reader expects, at widths chosen so that each row
// breaks right at the case: no continuation line begins with a blank or with
// closing punctuation, no line ends with an opening bracket or quote or with a
// verse number whose text goes on below, and English keeps a typographic quote,
// an apostrophe or a reference's colon with its word. Every case runs in both
// editions (Unicode; GBK byte pairs).
#include "tests/panes/LayoutFixture.h"

#include <gtest/gtest.h>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

struct EdgeCase {
    const char* name;
    QString text;
    std::vector<MarkEntry> marks;
    QStringList lines;  // pieces joined by "|"
};

class LineEdges : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { pane_.SetEdition(GetParam()); }
    // A section-title row: it starts at x 0.
    QStringList LayOut(const EdgeCase& c) {
        pane_.ClearRows();
        pane_.AddRow(c.text, "", "T001:001:1", c.marks);
        pane_.Layout();
        EXPECT_EQ(pane_.Faults(), QStringList()) << c.name;
        return pane_.Lines();
    }
    // Every Unicode character of `chars` measures `width` in the normal face.
    void ExpectWidths(const QString& chars, int width) {
        for (const QString& ch : chars.split("", Qt::SkipEmptyParts)) {
            ASSERT_EQ(pane_.Measure(ch, pane_.Rec().FontNormal), width) << ch.toStdString();
        }
    }
    LayoutPane pane_;
};

// English in a monospace face of 10-pixel characters: ten fill a line.
class EnglishLineEdges : public LineEdges {
protected:
    void SetUp() override {
        LineEdges::SetUp();
        pane_.SetFonts("DejaVu Sans Mono", 20);
        ExpectWidths(U("ab12 ,.:)“”’("), 10);
        pane_.SetTextWidth(100);
    }
};

TEST_P(EnglishLineEdges, EachRuleHoldsAtTheBreak) {
    const int digit = pane_.Measure("2", pane_.Rec().FontSmall);
    ASSERT_LE(digit, 10) << "a verse number \"2\" fits after nine characters";
    const EdgeCase cases[] = {
        // A continuation line never begins with a blank.
        {"the space after a hanging comma hangs too", "aaaaaaaaaa, bbb", {}, {"aaaaaaaaaa, ", "bbb"}},
        {"the space after a hanging closing quote hangs too", U("aaaaaaaaa.” bb"), {}, {U("aaaaaaaaa.” "), "bb"}},
        // No line begins with closing punctuation.
        {"a colon after a word hangs", "aaa bbbbbb: cc", {}, {"aaa bbbbbb: ", "cc"}},
        {"a typographic closing quote after a full stop hangs", U("aaa bbbbb.” cc"), {}, {U("aaa bbbbb.” "), "cc"}},
        {"a closing bracket after a hanging full stop hangs with it", "aaa bbbbbb.) cc", {}, {"aaa bbbbbb.) ", "cc"}},
        {"a closing quote after a hanging comma hangs with it", U("aaa bbbbbb,’ cc"), {}, {U("aaa bbbbbb,’ "), "cc"}},
        // A verse number never ends a line while its text goes on below.
        {"a verse number goes down with its text", "aaaa bbb 2cc dd", {{9, 1, "VERSE"}}, {"aaaa bbb ", "2|cc dd"}},
        {"a verse number and the space after it go down", "aaaa bbb 2 cc dd", {{9, 1, "VERSE"}},
         {"aaaa bbb ", "2| |cc dd"}},
        // No line ends with an opening bracket or quote.
        {"an opening quote goes down with its word", U("aaa bbbb “cc dd"), {}, {"aaa bbbb ", U("“|cc dd")}},
        {"an opening bracket goes down with its word", "aaa bbbb (cc dd", {}, {"aaa bbbb ", "(|cc dd"}},
        {"an opening quote after a letter goes down with its word", U("aaaaaaaaa“cc dd"), {},
         {"aaaaaaaaa", U("“|cc dd")}},
        // A typographic quote stays with its word; a reference is not split after a colon.
        {"an apostrophe keeps its word whole", U("aa bbbbbb’s c"), {}, {"aa ", U("bbbbbb’s c")}},
        {"a reference goes down whole when the line is full after its colon", "aaaaaa 13:1 bb", {},
         {"aaaaaa ", "13:1 bb"}},
        {"a reference goes down whole when its colon does not fit", "aaaaaaa 13:1 bb", {}, {"aaaaaaa ", "13:1 bb"}},
    };
    for (const EdgeCase& c : cases) EXPECT_EQ(LayOut(c), c.lines) << c.name;
}

TEST_P(EnglishLineEdges, PunctuationThatCannotHangTakesItsWordDown) {
    pane_.SetFonts("DejaVu Sans Mono", 22);
    const int cw = pane_.Measure(",", pane_.Rec().FontNormal);
    ASSERT_GT(cw, 10) << "punctuation wider than 10 pixels does not hang";
    ExpectWidths(U("ab ,”"), cw);
    pane_.SetTextWidth(10 * cw);
    const EdgeCase cases[] = {
        {"a comma", "aaa bbbbbb, cc", {}, {"aaa ", "bbbbbb|, cc"}},
        {"a closing quote", U("aaa bbbbbb” cc"), {}, {"aaa ", U("bbbbbb|” cc")}},
        {"a line of one word keeps it: the comma begins the next line", "aaaaaaaaaa,b", {}, {"aaaaaaaaaa", ",b"}},
    };
    for (const EdgeCase& c : cases) EXPECT_EQ(LayOut(c), c.lines) << c.name;
}

// Chinese in a face whose characters, signs and the ideographic space all
// measure one cell: ten fill a line; the margin decides what may hang.
class ChineseLineEdges : public LineEdges {
protected:
    void SetUp() override {
        LineEdges::SetUp();
        pane_.SetFonts("DejaVu Sans Mono", 20);
        pane_.Rec().Chinese = -1;
        cw_ = pane_.Rec().CellWidth;
        ExpectWidths(U("一二三四五六七八九十甲乙，。「」］\u3000"), cw_);
        pane_.SetTextWidth(10 * cw_);
    }
    QStringList LayOut(const EdgeCase& c, int margin) {
        pane_.Rec().LeftMargin = margin;
        return LineEdges::LayOut(c);
    }
    int cw_ = 0;
};

TEST_P(ChineseLineEdges, EachRuleHoldsAtTheBreak) {
    const QString ten = U("一二三四五六七八九十");
    const QString nine = U("一二三四五六七八九");
    const int digit = pane_.Measure("1", pane_.Rec().FontSmall);
    ASSERT_LE(digit, cw_) << "a verse number \"1\" fits after nine characters";
    struct ChineseCase {
        EdgeCase c;
        int margin;
    };
    const ChineseCase cases[] = {
        // A continuation line never begins with a blank.
        {{"an ideographic space that fits the margin hangs", ten + U("\u3000甲乙"), {}, {ten + U("\u3000"), U("甲乙")}},
         cw_},
        {{"an ideographic space that does not fit takes the character before it down", ten + U("\u3000甲乙"), {},
          {nine, U("十|\u3000甲乙")}},
         3},
        // No line begins with closing punctuation, the full-width closers included.
        {{"a full-width bracket outside the sign list takes the character before it down", ten + U("］甲"), {},
          {nine, U("十|］甲")}},
         3},
        {{"a sign hanging alone in its piece: the character before it comes from the piece before", nine + U("甲」，乙"),
          {{9, 1, "B"}}, {nine, U("甲|」|，乙")}},
         cw_},
        // A verse number never ends a line while its text goes on below.
        {{"a verse number goes down with its text", nine + U("1甲乙"), {{9, 1, "VERSE"}}, {nine, U("1|甲乙")}}, 3},
        // No line ends with an opening quote.
        {{"an opening quote goes down with the character after it", nine + U("「甲」乙"), {}, {nine, U("「|甲」乙")}},
         3},
        {{"an opening quote and a verse number before it go down together", U("一二三四五六七八1「甲」"),
          {{8, 1, "VERSE"}}, {U("一二三四五六七八"), U("1|「|甲」")}},
         3},
    };
    for (const ChineseCase& c : cases) EXPECT_EQ(LayOut(c.c, c.margin), c.c.lines) << c.c.name;
}

const auto kEditionName = [](const ::testing::TestParamInfo<int>& info) {
    return std::string(info.param == 2 ? "Palvo" : "Ketrin");
};
INSTANTIATE_TEST_SUITE_P(Editions, EnglishLineEdges, ::testing::Values(1, 2), kEditionName);
INSTANTIATE_TEST_SUITE_P(Editions, ChineseLineEdges, ::testing::Values(1, 2), kEditionName);

}  // namespace
