// The Chinese sample: editions, marks placed by anchor, refusal of bad rows,
// the outline text, and the real sources of the repository.
#include "tools/databuilder/BibleTextsChinese.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace databuilder;

namespace {

// The last number of each row is its line in the source file, starting at 2. The refusal test
// below compares these numbers with the reported error line, so a row added in the middle shifts
// what it must expect.
ChineseSample Fixture() {
    ChineseSample s;
    s.versesFile = "verses.tsv";
    s.paragraphsFile = "paragraphs.tsv";
    s.marksFile = "marks.tsv";
    s.commentsFile = "comments.tsv";
    s.verses = {{43, 3, "1", "有一個法利賽人，名叫尼哥底母。", 2},
                {43, 3, "2", "這人來見耶穌，說：你所行的神蹟，若沒有\u3000神同在。", 3},
                {43, 3, "3", "耶穌說：人若不重生。", 4},
                {43, 3, "4", "尼哥底母說：人如何能重生呢？", 5}};
    // An item is a verse label, optionally followed by ":start-length", where length 0 means the
    // rest of the verse. Here "3:0-4" takes the four characters 耶穌說： of verse 3 and "3:4-0" takes
    // what follows them. A "\r\n" in a title separates heading lines.
    s.paragraphs = {{43, 3, 1, "耶穌與尼哥底母\r\n論重生", "1,2", 2},
                    {43, 3, 2, "", "3:0-4", 3},
                    {43, 3, 3, "再論", "3:4-0,4", 4}};
    // A place is either chapter:verse or, with a leading T, chapter:paragraph:heading line, so
    // "T003:001:2" points at 論重生. The code of a footnote mark ends in the id of its comment row,
    // and the two must agree.
    s.marks = {{43, "3:1", "尼哥底母", 1, "A", 2},
               {43, "3:3", "重生", 1, "Ca-43:003:003:01", 3},
               {43, "3:4", "重生", 1, "T43:3:3", 4},
               {43, "T003:001:2", "重生", 1, "T43:3:3", 5}};
    s.comments = {{"43:003:003:01", "3:3", "或作從上頭生。", "1)2,3,B", 2}};
    return s;
}

// The environment variable takes precedence over the path compiled in. The compiled path is used
// only if the variable is not set at all.
QString SourcesDir() {
    return QDir(qEnvironmentVariable("LUMORA_SOURCE_DIR", BIBLETEXTS_SOURCE_DIR))
        .filePath("tools/databuilder/sources/bible");
}

}  // namespace

TEST(ChineseEdition, GodEditionReplacesOnlyTheWordForGod) {
    // The typed text sets God apart with an ideographic space; 神 in other words has none.
    const ChineseEdition god{"\u3000神", "上帝"};
    // 神蹟 has no ideographic space before it and so must survive, while the spaced 神 is replaced
    // together with its space, both inside a text and at its start.
    EXPECT_EQ(ApplyEdition(god, {"你所行的神蹟，若沒有\u3000神同在", "\u3000神愛世人"}),
              (QStringList{"你所行的神蹟，若沒有上帝同在", "上帝愛世人"}));
    // An edition without a search text has to leave the typed text as it is, space included.
    EXPECT_EQ(ApplyEdition(ChineseEdition{}, {"\u3000神愛世人"}), QStringList{"\u3000神愛世人"});
}

TEST(ChineseSampleBuild, MarksFollowTheirAnchorsInEveryEdition) {
    // The wording is changed before the build, so the anchors are looked up in the text of the
    // edition, not in the text as typed.
    const ChineseSample god = ConvertSample(Fixture(), [](const QStringList& t) {
        return ApplyEdition({"\u3000神", "上帝"}, t);
    });
    const VersionText text = BuildChineseVersion(god);
    const auto& verses = text.books[43].verses;
    ASSERT_EQ(verses.size(), 4u);
    EXPECT_EQ(verses[1].content, "這人來見耶穌，說：你所行的神蹟，若沒有上帝同在。");
    // A mark is written as offset, length, code. Ten characters stand before 尼哥底母, which is four
    // long, hence "10,4".
    EXPECT_EQ(verses[0].marks, "10,4,A");
    // The footnote label stands right after its anchor and is as long as the label.
    EXPECT_EQ(verses[2].marks, "9,1,Ca-43:003:003:01");
    EXPECT_EQ(verses[3].marks, "10,2,T43:3:3");
    EXPECT_EQ(text.books[43].paragraphs[0].titleMarks, "2)1,2,T43:3:3");
    // A mark after the word for God stands at the same place in both editions.
    const VersionText shen = BuildChineseVersion(Fixture());
    EXPECT_EQ(shen.books[43].verses[3].marks, verses[3].marks);
    EXPECT_EQ(text.comments.size(), 1u);
}

// Each case spoils one field of a good sample and names the file and line the error must carry.
struct BadSample {
    const char* what;
    std::function<void(ChineseSample&)> spoil;
    const char* file;
    int line;
};

TEST(ChineseSampleBuild, RefusesBadRowsNamingFileAndLine) {
    const std::vector<BadSample> cases = {
        {"anchor not in the verse", [](ChineseSample& s) { s.marks[0].anchor = "摩西"; }, "marks.tsv", 2},
        {"mark on a verse the sample lacks", [](ChineseSample& s) { s.marks[1].place = "3:9"; }, "marks.tsv", 3},
        {"footnote without its comment row",
         [](ChineseSample& s) { s.marks[1].code = "Ca-43:003:003:09"; }, "marks.tsv", 3},
        {"heading line that does not exist", [](ChineseSample& s) { s.marks[3].place = "T003:001:3"; },
         "marks.tsv", 5},
        {"paragraph item of a missing verse", [](ChineseSample& s) { s.paragraphs[1].paragh = "5"; },
         "paragraphs.tsv", 3},
        {"footnote mark past its line", [](ChineseSample& s) { s.comments[0].tagmark = "1)5,3,B"; },
         "comments.tsv", 2},
        {"verse given twice", [](ChineseSample& s) { s.verses[1].label = "1"; }, "verses.tsv", 3},
    };
    for (const auto& c : cases) {
        // A fresh fixture for each case keeps one spoiled field from causing the error of the next
        // case.
        ChineseSample s = Fixture();
        c.spoil(s);
        try {
            BuildChineseVersion(s);
            // This failure does not end the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SourceError& e) {
            EXPECT_EQ(e.File(), c.file) << c.what;
            EXPECT_EQ(e.Line(), c.line) << c.what;
        }
    }
}

TEST(ChineseSampleBuild, OutlineListsChaptersAndSectionsWithTheirVerses) {
    // The second heading line is put in full-width brackets after the first. The untitled second
    // paragraph gets no line of its own, and the first section still ends at verse 2.
    EXPECT_EQ(BuildOutlineText(Fixture(), 43),
              "<chp>3</chp>\r\n耶穌與尼哥底母（論重生）<fr>1-2</fr>\r\n再論<fr>3-4</fr>");
    // A book the sample has no rows for gives an empty outline, not an error.
    EXPECT_EQ(BuildOutlineText(Fixture(), 1), "");
}

TEST(ChineseSampleSources, BuildInBothScriptsAndBothEditions) {
    const ChineseSample sample = ReadChineseSample(SourcesDir());
    const auto editions = ReadChineseEditions(SourcesDir());
    // The loop below runs over whatever editions were read, so a missing one would go unnoticed
    // without these two checks.
    ASSERT_TRUE(editions.count("cunpshen"));
    ASSERT_TRUE(editions.count("cunpgod"));
    EXPECT_EQ(sample.verses.size(), 31u + 6u + 36u + 13u);
    for (const auto& [id, edition] : editions) {
        // Captured through an init-capture: clang before 16 cannot capture a structured binding.
        const ChineseSample traditional = ConvertSample(sample, [&edition = edition](const QStringList& t) {
            return ApplyEdition(edition, t);
        });
        const VersionText general = BuildChineseVersion(traditional);
        // The build refuses an anchor that is not in its verse, so getting through here also shows
        // that the script conversion kept anchors and verse texts in step.
        const VersionText simplified = BuildChineseVersion(ConvertSample(traditional, ToSimplified));
        EXPECT_EQ(CountVerses(general), CountVerses(simplified)) << id.toStdString();
        // Both editions store the word for God as "　神"; cunpgod shows it as 上帝.
        EXPECT_EQ(simplified.books[43].verses[15].content,
                  "\u3000神爱世人，甚至将他的独生子赐给他们，叫一切信他的，不至灭亡，反得永生。")
            << id.toStdString();
    }
}
