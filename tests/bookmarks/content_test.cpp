// The stored text of a bookmark: what is written reads back as the same view,
// in every locale; a text that cannot be read gives nothing.
#include "annotations/BookMarkContent.h"
#include "tests/bookmarks/BookMarkFixture.h"

#include <QLocale>

#include <array>

#include <gtest/gtest.h>

namespace {

using bookmarks_fixture::SampleView;
using bookmarks_fixture::ShownFields;

// One view to write and read back. `name` becomes part of the test's name, so it must be unique
// and hold only letters and digits.
struct RoundTrip {
    const char* name;
    int panes;
    const char* kind;
    QLocale::Language locale;
};

// GoogleTest finds this by argument type and shows the case's name instead of its raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class ContentRoundTrip : public ::testing::TestWithParam<RoundTrip> {
protected:
    // The default locale is process-wide; without the reset, a German or French case would leak
    // into the tests that follow.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(ContentRoundTrip, ReadsBackTheViewWritten) {
    const RoundTrip& c = GetParam();
    QLocale::setDefault(QLocale(c.locale));
    const UndoSnapshot view = SampleView(c.panes, c.kind);
    const QString text = WriteBookMarkContent(view);
    // Bars stand between groups, so there is one fewer than groups: two panes make 6 + 2 = 8
    // groups and 7 bars.
    EXPECT_EQ(text.count('|'), 5 + c.panes) << "six header groups and one group a pane";
    // Groups 1 and 2, counted from 0, are the two ratios; a locale-aware conversion would write
    // 0.5 as "0,5" under German.
    EXPECT_FALSE(text.section('|', 1, 2).contains(',')) << "the ratios use a decimal point";
    const auto back = ParseBookMarkContent(text);
    ASSERT_TRUE(back.has_value()) << text.toStdString();
    EXPECT_EQ(ShownFields(*back), ShownFields(view));
    EXPECT_EQ(back->WinRate1, view.WinRate1) << "the fewest digits that give the same double";
    EXPECT_EQ(back->WinRate2, view.WinRate2);
    // Writing the parsed view again also catches differences in written values that ShownFields
    // does not list.
    EXPECT_EQ(WriteBookMarkContent(*back), text);
}

// German and French write a decimal comma, which would clash with the comma that separates values
// within a group.
INSTANTIATE_TEST_SUITE_P(
    Views, ContentRoundTrip,
    ::testing::Values(RoundTrip{"OnePaneBible", 1, "BIBLE", QLocale::English},
                      RoundTrip{"TwoPanesIntro", 2, "INTRO", QLocale::English},
                      RoundTrip{"ThreePanesComment", 3, "COMMENT", QLocale::English},
                      RoundTrip{"FourPanesPinyin", 4, "PINYIN", QLocale::English},
                      RoundTrip{"FourPanesZhuyin", 4, "ZHUYIN", QLocale::Chinese},
                      RoundTrip{"FourPanesCommaLocale", 4, "BIBLE", QLocale::German},
                      RoundTrip{"OnePaneCommaLocale", 1, "INTRO", QLocale::French}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(Content, OnePaneIsSevenGroupsWithTheCountAfterABlank) {
    UndoSnapshot view;
    view.WinCount = 1;
    view.WinRate1 = view.WinRate2 = 0.5;
    view.ActiveWin = 1;
    // Both maps are used from index 1; entry 0 is a filler and is not written, hence four numbers
    // in groups 4 and 5.
    view.WinSlot = {0, 1, 2, 3, 4};
    view.WinRecIdx = {0, 1, 2, 3, 4};
    WinSnapshot& w = view.Wins[1];
    w = WinSnapshot{0, 1, "1:1:1", "BIBLE", 3, 1, 1, 1, -1, -1, "verdana", 22, 0, 0, "1:0"};
    const QStringList groups = WriteBookMarkContent(view).split('|');
    ASSERT_EQ(groups.size(), 7);
    EXPECT_EQ(groups[0], " 1");
    EXPECT_EQ(groups[1], "0.5");
    EXPECT_EQ(groups[4], "1,2,3,4");
    // The fifteen values stand in an order of their own, not that of WinSnapshot: the kind is the
    // fourth member but the tenth value. Flags of -1 are written as True and 0 as False.
    EXPECT_EQ(groups[6], "1,False,1:1:1,False,verdana,22,1,True,True,BIBLE,False,1,3,1,1:0");
}

TEST(Content, AFaceHoldingASeparatorIsWrittenWithoutIt) {
    UndoSnapshot view = SampleView(2);
    // A pane is reached in two steps, display position to window, then window to record. In the
    // sample, position 1 shows window 4, which uses record 1.
    view.Wins[size_t(view.WinRecIdx[size_t(view.WinSlot[1])])].FontName = "Odd|Face, Bold";
    const auto back = ParseBookMarkContent(WriteBookMarkContent(view));
    ASSERT_TRUE(back.has_value());
    // Both the bar and the comma are dropped while the blank stays. The next check looks at
    // position 2, because a bar left in the first face would also shift the groups behind it.
    EXPECT_EQ(back->Wins[size_t(back->WinRecIdx[size_t(back->WinSlot[1])])].FontName, "OddFace Bold");
    EXPECT_EQ(back->Wins[size_t(back->WinRecIdx[size_t(back->WinSlot[2])])].FontSize, 20)
        << "the values after the face keep their places";
}

// A good one-pane text with one group or value changed.
QString Damaged(int group, const QString& replacement) {
    // Groups count from 0: pane count, two ratios, active pane, window map, record map, and the
    // single pane's values as group 6.
    QStringList groups = QString(" 1|0.5|0.5|1|1,2,3,4|1,2,3,4|1,False,1:1:1,False,verdana,22,1,True,True,"
                                 "BIBLE,False,1,3,1,1:0")
                             .split('|');
    // An index past the last group appends one extra group, whatever the index, and leaves the
    // good seven as they are.
    if (group < groups.size()) groups[group] = replacement;
    else groups << replacement;
    return groups.join('|');
}

// A good two-pane text with the window map given.
QString TwoPanes(const QString& windowMap) {
    // Index 9 only appends an empty group, so group 6 is still the undamaged pane text.
    const QString pane = Damaged(9, "").section('|', 6, 6);
    // Both panes get the same text, so a refusal can come only from the window map. The
    // two-argument arg() fills every marker in one pass and does not search the inserted text for
    // markers.
    return QString(" 2|0.5|0.5|1|%1|1,2,3,4|%2|%2").arg(windowMap, pane);
}

struct Unreadable {
    const char* name;
    QString text;
};

void PrintTo(const Unreadable& c, std::ostream* os) { *os << c.name; }

class ContentRefused : public ::testing::TestWithParam<Unreadable> {};

TEST_P(ContentRefused, GivesNothing) {
    EXPECT_FALSE(ParseBookMarkContent(GetParam().text).has_value()) << GetParam().text.toStdString();
}

// The record map must hold 1 to 4 without repeats even for one pane, so "1,1,3,4" is refused. In
// the window map, shown entries must be distinct and from 1 to 4, while those beyond the pane
// count still have a range: the 9 in "1,2,9,4" is refused though only one pane is shown. A comma
// in a face moves later values along: with "Times, New" the sixth value, the font height, becomes
// " New".
INSTANTIATE_TEST_SUITE_P(
    Damage, ContentRefused,
    ::testing::Values(
        Unreadable{"Empty", ""},
        Unreadable{"HeaderOnly", " 1|0.5|0.5|1|1,2,3,4|1,2,3,4"},
        Unreadable{"TwoPanesOneGroup", Damaged(0, " 2")},
        Unreadable{"NoPanes", Damaged(0, " 0")},
        Unreadable{"FivePanes", Damaged(0, " 5")},
        Unreadable{"FifthMapValue", Damaged(4, "1,2,3,4,5")},
        Unreadable{"ThreeMapValues", Damaged(5, "1,2,3")},
        Unreadable{"RecordOutOfRange", Damaged(5, "7,2,3,4")},
        Unreadable{"RecordZero", Damaged(5, "0,2,3,4")},
        Unreadable{"RecordTwice", Damaged(5, "1,1,3,4")},
        Unreadable{"ShownWindowTwice", TwoPanes("3,3,1,4")},
        Unreadable{"ShownWindowZero", Damaged(4, "0,2,3,4")},
        Unreadable{"UnshownWindowOutOfRange", Damaged(4, "1,2,9,4")},
        Unreadable{"FourteenValues", Damaged(6, "1,False,1:1:1,False,verdana,22,1,True,True,BIBLE,False,1,3,1")},
        Unreadable{"FaceWithComma", Damaged(6, "1,False,1:1:1,False,Times, New,22,1,True,True,BIBLE,False,1,3,1,1:0")},
        Unreadable{"FontHeightWithFraction", Damaged(6, "1,False,1:1:1,False,verdana,22.5,1,True,True,BIBLE,False,1,3,1,1:0")},
        Unreadable{"VersionNotANumber", Damaged(6, "1,False,1:1:1,False,verdana,22,1,True,True,BIBLE,False,1,x,1,1:0")},
        Unreadable{"FlagNotAWord", Damaged(6, "1,Maybe,1:1:1,False,verdana,22,1,True,True,BIBLE,False,1,3,1,1:0")},
        Unreadable{"EmptyBook", Damaged(6, "1,False,1:1:1,False,verdana,22,1,True,True,BIBLE,False,1,3,,1:0")}),
    [](const ::testing::TestParamInfo<Unreadable>& info) { return std::string(info.param.name); });

// Closing a pane renumbers the shown positions only: the entries of the
// window map beyond the pane count keep what they held and may repeat one.
struct CompactedMap {
    const char* name;
    int panes;
    // Indexed by display position, entry 0 unused. Closing the second of three panes turns 1,2,3,4
    // into 1,3,3,4: window 3 moves to position 2, and position 3 keeps its old 3.
    std::array<int, 5> windowMap;
};

void PrintTo(const CompactedMap& c, std::ostream* os) { *os << c.name; }

class ContentAfterAPaneClosed : public ::testing::TestWithParam<CompactedMap> {};

TEST_P(ContentAfterAPaneClosed, ReadsBackTheViewWritten) {
    const CompactedMap& c = GetParam();
    // Starting from four panes fills all four records, so each window a map names leads to a
    // usable one; only then is the count lowered.
    UndoSnapshot view = SampleView(4);
    view.WinCount = c.panes;
    // Position 1 is shown whatever the pane count, so the active pane stays in range.
    view.ActiveWin = 1;
    view.WinSlot = c.windowMap;
    const QString text = WriteBookMarkContent(view);
    const auto back = ParseBookMarkContent(text);
    ASSERT_TRUE(back.has_value()) << text.toStdString();
    EXPECT_EQ(ShownFields(*back), ShownFields(view));
    // Compares the entries beyond the pane count as well, which ShownFields passes over.
    EXPECT_EQ(back->WinSlot, view.WinSlot) << "the map is restored as the main window left it";
}

// With the first of four closed, 2,3,4 move down and the last entry keeps its 4, giving 2,3,4,4.
// Zeros are accepted here because they lie beyond the one shown pane; a zero in a shown position
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Maps, ContentAfterAPaneClosed,
    ::testing::Values(CompactedMap{"SecondOfThreeClosed", 2, {0, 1, 3, 3, 4}},
                      CompactedMap{"FirstOfFourClosed", 3, {0, 2, 3, 4, 4}},
                      CompactedMap{"TwoOfThreeClosed", 1, {0, 3, 2, 3, 4}},
                      CompactedMap{"NeverShownEntriesZero", 1, {0, 2, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<CompactedMap>& info) { return std::string(info.param.name); });

// The counterpart of ShownWindowTwice: with two panes only 3 and 1 are shown, and the second 1
// sits at position 3, outside the check for repeats.
TEST(Content, ARepeatedWindowBeyondThePaneCountIsRead) {
    EXPECT_TRUE(ParseBookMarkContent(TwoPanes("3,1,1,4")).has_value());
}

TEST(Content, LenientHeaderNumbersAndExtraGroups) {
    // Leading numbers: blanks skipped, text after the number ignored.
    const auto view = ParseBookMarkContent(Damaged(1, " 0.25abc") + "|ignored|groups");
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->WinRate1, 0.25);
    const auto noNumber = ParseBookMarkContent(Damaged(2, "x"));
    ASSERT_TRUE(noNumber.has_value()) << "a ratio without a number reads as 0";
    EXPECT_EQ(noNumber->WinRate2, 0.0);
    // Flags may be words in any case or the numbers -1 and 0, and blanks around the font height
    // are ignored. Extra commas do no harm after the fourteenth, unlike one in the face, since the
    // fifteenth value takes all that is left.
    const auto flags = ParseBookMarkContent(
        Damaged(6, "1,false,1:1:1,TRUE,verdana, 22 ,1,-1,0,BIBLE,False,1,3,1,1:0,with,commas"));
    ASSERT_TRUE(flags.has_value());
    EXPECT_EQ(flags->Wins[1].CommentFlag, -1);
    EXPECT_EQ(flags->Wins[1].Inited, -1);
    EXPECT_EQ(flags->Wins[1].LockFlag, 0);
    EXPECT_EQ(flags->Wins[1].FontSize, 22);
    EXPECT_EQ(flags->Wins[1].TopPosition, "1:0,with,commas") << "the last value runs to the group's end";
}

struct Leading {
    const char* text;
    double value;
};

// The quotes make leading blanks and the empty text visible in a failure message.
void PrintTo(const Leading& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class LeadingDecimalOf : public ::testing::TestWithParam<Leading> {};

TEST_P(LeadingDecimalOf, ReadsTheLongestLeadingNumber) {
    EXPECT_DOUBLE_EQ(LeadingDecimal(GetParam().text), GetParam().value) << GetParam().text;
}

// Reading stops at the first character that cannot continue the number: "0,5" gives 0, and "1e"
// gives 1 because an exponent without digits is left out. With no digits the result is 0, and
// "1e999", too large for a double, also gives 0 rather than infinity.
INSTANTIATE_TEST_SUITE_P(Texts, LeadingDecimalOf,
                         ::testing::Values(Leading{"0.5", 0.5}, Leading{"  12", 12}, Leading{"-3.25x", -3.25},
                                           Leading{".75", 0.75}, Leading{"1e2", 100}, Leading{"1e", 1},
                                           Leading{"0,5", 0}, Leading{"abc", 0}, Leading{"", 0},
                                           Leading{"-", 0}, Leading{"1e999", 0}));

}  // namespace
