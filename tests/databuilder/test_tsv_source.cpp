// Reading tab-separated sources: what is accepted, and that every malformed
// row is refused with its file and line.
#include "tools/databuilder/TsvSource.h"

#include <gtest/gtest.h>

using databuilder::ParseTsv;
using databuilder::SourceError;
using dao::FieldDef;
using dao::FieldType;

namespace {

// The schema the cases below are read against: one whole-number field and one free text field, so
// a bad number and a missing column can each be provoked.
const std::vector<FieldDef> kFields{{"code", FieldType::Long}, {"text", FieldType::Text}};

TEST(TsvSource, SkipsCommentsAndBlankLinesAndKeepsLineNumbers) {
    const QByteArray content =
        "\xEF\xBB\xBF# a comment\r\n"
        "code\ttext\r\n"
        "\r\n"
        "1\tone\r\n"
        "# another comment\n"
        "   \n"
        "-2\t\xE4\xB8\x8A\xE5\xB8\x9D\n";
    const auto table = ParseTsv("t.tsv", content, kFields);
    ASSERT_EQ(table.Rows().size(), 2u);
    EXPECT_EQ(table.Rows()[0].line, 4);
    EXPECT_EQ(table.Long(table.Rows()[0], "code"), 1);
    EXPECT_EQ(table.Text(table.Rows()[0], "text"), "one");  // no stray CR
    EXPECT_EQ(table.Rows()[1].line, 7);
    EXPECT_EQ(table.Long(table.Rows()[1], "CODE"), -2);     // field names in any case
    EXPECT_EQ(table.Text(table.Rows()[1], "text"), QString::fromUtf8("上帝"));
}

// The C++ literal doubles its backslashes, so the source holds two-character escapes. The last
// one, \x, is not a known escape and keeps its backslash.
TEST(TsvSource, UnescapesTabsLineBreaksAndBackslashes) {
    const auto table = ParseTsv("t.tsv", "code\ttext\n1\ta\\tb\\nc\\\\d\\x\n", kFields);
    EXPECT_EQ(table.Text(table.Rows()[0], "text"), "a\tb\nc\\d\\x");
}

// Trimming a row would break both values: the first row ends in the tab that makes its second
// field empty, and the second starts with U+3000, which Unicode trimming counts as a space.
TEST(TsvSource, KeepsEmptyTextValuesAndLeadingSpaces) {
    const auto table = ParseTsv("t.tsv", "code\ttext\n5\t\n6\t\xE3\x80\x80x\n", kFields);
    EXPECT_EQ(table.Text(table.Rows()[0], "text"), "");
    EXPECT_EQ(table.Text(table.Rows()[1], "text"), QString::fromUtf8("\u3000x"));
}

// Values are found by header name, not by position. The extra column passes because it is named in
// the last argument; the UnknownField case below shows an unnamed one refused.
TEST(TsvSource, AcceptsNoteColumnsInAnyOrder) {
    const auto table = ParseTsv("t.tsv", "text\trole\tcode\nabc\tcomment\t3\n", kFields, {"role"});
    EXPECT_EQ(table.Long(table.Rows()[0], "code"), 3);
    EXPECT_EQ(table.Text(table.Rows()[0], "role"), "comment");
}

struct MalformedCase {
    const char* name;
    QByteArray content;
    int line;
    // Only a part of the reason is compared, so the rest of the wording may change freely.
    const char* reasonPart;
};

class TsvSourceMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(TsvSourceMalformed, IsRefusedWithFileAndLine) {
    const MalformedCase& c = GetParam();
    try {
        ParseTsv("sources/main/x.tsv", c.content, kFields);
        FAIL() << "accepted a malformed source";
    } catch (const SourceError& e) {
        EXPECT_EQ(e.File(), "sources/main/x.tsv");
        EXPECT_EQ(e.Line(), c.line);
        EXPECT_TRUE(e.Reason().contains(c.reasonPart)) << e.Reason().toStdString();
        const std::string what = e.what();
        if (c.line > 0) EXPECT_NE(what.find("x.tsv:" + std::to_string(c.line) + ":"), std::string::npos) << what;
    }
}

// EmptyNumber is the counterpart of the empty text accepted above: a Long field needs digits. Each
// name becomes part of a test name, so it must be unique and hold no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, TsvSourceMalformed,
    ::testing::Values(
        MalformedCase{"TooFewFields", "code\ttext\n1\tone\n2\n", 3, "1 fields"},
        MalformedCase{"TooManyFields", "# c\ncode\ttext\n1\tone\textra\n", 3, "3 fields"},
        MalformedCase{"NotANumber", "code\ttext\n\n1x\tone\n", 3, "whole number"},
        MalformedCase{"EmptyNumber", "code\ttext\n\tone\n", 2, "whole number"},
        MalformedCase{"FractionInWholeNumber", "code\ttext\n1.5\tone\n", 2, "whole number"},
        MalformedCase{"MissingField", "code\n1\n", 1, "\"text\""},
        MalformedCase{"UnknownField", "code\ttext\tcolour\n1\ta\tred\n", 1, "unknown field"},
        MalformedCase{"FieldTwice", "code\ttext\tcode\n", 1, "once"},
        MalformedCase{"NoHeader", "# only comments\n\n", 0, "no header"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TsvSource, MissingFileNamesThePath) {
    try {
        databuilder::ReadTsv("/nonexistent/volume.tsv");
        FAIL();
    } catch (const SourceError& e) {
        EXPECT_EQ(e.File(), "/nonexistent/volume.tsv");
    }
}

}  // namespace
