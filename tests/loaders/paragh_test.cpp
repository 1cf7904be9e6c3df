// The paragraph chapter loader and the verse positions of a pane laid out by
// paragraph.
#include "tests/loaders/LoaderFixture.h"

#include "platform/CodePage.h"
#include "startup/BibleBas.h"
#include "startup/BibleParagh.h"
#include "startup/TextTables.h"

#include <gtest/gtest.h>

using namespace loaders_test;

namespace {

databuilder::ParagraphRow Para(int chapter, int number, const QString& title, const QString& paragh,
                               const QString& titleMarks = "") {
    return {chapter, number, title, paragh, titleMarks};
}

databuilder::VersionText ParaghEnglishText() {
    databuilder::VersionText text;
    auto& gen = text.books[1];
    // Fields are chapter, verse label, text and marks. The TX mark of verse 2 runs from 5 to 14
    // and so crosses the paragraph cut at 10. Chapter 2 has no verse 2 although its paragraph
    // names it.
    gen.verses = {
        {1, "1", "In the beginning.", "0,2,I"},
        {1, "2", "0123456789ABCDEFGHIJ", "5,10,TX|10,1,CB-7"},
        {1, "3", "Third.", ""},
        {1, "4-5", "Merged.", "0,6,B"},
        {1, "6", "short", "1,2,I"},
        {1, "7", "seven", ""},
        {2, "1", "One.", ""},
        {2, "3", "Three.", "0,5,B"},
        {3, "1", "x", ""},
        {4, "1", "0123456789ABCDEFGHIJ", "10,1,CB-7|12,6,I"},
    };
    QStringList eleven;
    for (int i = 1; i <= 11; ++i) eleven << QString("Line %1").arg(i);
    // A reference lists verses, each with an optional start and length, where length 0 means the
    // rest: "1,2:0-10" is all of verse 1 and ten characters of verse 2, and "2:10-0,3" is what
    // remains of verse 2, then verse 3.
    gen.paragraphs = {
        Para(1, 1, "", "1,2:0-10"),
        Para(1, 2, "Heading one\r\nHeading two", "2:10-0,3",
             "1)0,7,B\r\nno bracket\r\n9)0,1,I\r\n0)0,1,I\r\n2)8,3,I"),
        Para(1, 3, "", "4-5"),
        Para(1, 4, "", ""),
        Para(1, 5, "", "6:99-5,7"),
        Para(2, 1, "", "1,2,3"),
        Para(3, 1, eleven.join("\r\n"), "1", "11)0,4,B\r\n12)0,1,I"),
        Para(4, 1, "", "1:0-10"),
        Para(4, 2, "", "1:10-5"),
        Para(4, 3, "", "1:15-0"),
    };
    auto& psalms = text.books[19];
    // Both psalms get the same text, cut after the 15 characters of "Psalm of David.", so a
    // difference between their rows comes from the chapter number.
    for (int chapter : {1, 3}) {
        psalms.verses.push_back({chapter, "1", "Psalm of David.Lord, how many.", ""});
        psalms.verses.push_back({chapter, "2", "Many say.", ""});
        psalms.paragraphs.push_back(Para(chapter, 1, "", "1:0-15"));
        psalms.paragraphs.push_back(Para(chapter, 2, "", "1:15-0,2"));
    }
    text.comments.push_back({"7", "1:2", "the note", ""});
    return text;
}

databuilder::VersionText ParaghChineseText() {
    databuilder::VersionText text;
    auto& gen = text.books[1];
    gen.verses = {
        {1, "3", "神说：要有光，就有了光。", "3,3,B|0,1,D"},
        {1, "5", "神称光为昼，称暗为夜。", "2,3,I"},
    };
    // Verse 5 comes before verse 3, since rows follow the paragraphs and not the verse numbers.
    // Its part "5:3-2" is 为昼, two characters from offset 3.
    gen.paragraphs = {
        Para(1, 1, "", "5:3-2"),
        Para(1, 2, "神的话", "3:0-3", "1)0,1,D|2,1,B"),
        Para(1, 3, "", "3:3-0"),
    };
    return text;
}

class ParaghLoader : public TwoVersionSuite<ParaghEnglishText, ParaghChineseText> {
protected:
    static WindowRec& Load(const QString& path, int version, int book, int chapter, bool commentary = false) {
        ClosePane();
        PaneSpec spec;
        spec.dbPath = path;
        spec.version = version;
        spec.book = book;
        spec.chapter = chapter;
        spec.commentary = commentary;
        WindowRec& r = OpenPane(spec);
        r.LineCount = 99;
        r.LabelWidth = 30;
        r.ParaghFlag = -1;
        LoadChapterParagraphs();
        return r;
    }
    static QStringList Marks(const WindowRec& r) {
        QStringList out;
        for (int i = 1; i <= r.RowCount; ++i) out << MarkDump(r.Rows[i]);
        return out;
    }
};

TEST_P(ParaghLoader, ParagraphsHeadingsAndPartsOfVerses) {
    WindowRec& r = Load(english_->Path(), 1, 1, 1);
    // The blank second row parts the heading from the paragraph above it. A verse number is
    // printed only with the part that starts the verse, so row 5 opens with the bare rest of verse
    // 2. Paragraph 4 has no reference and still gets a row, while verse 6 yields neither number
    // nor text because its part starts past its end.
    EXPECT_EQ(RowDump(r), (QStringList{
                              "P001:001|1-2|1In the beginning.20123456789",
                              "||",
                              "T001:002:1||Heading one",
                              "T001:002:2||Heading two",
                              "P001:002|2-3|ABCDEFGHIJ3Third.",
                              "P001:003|4-5|4-5Merged.",
                              "P001:004|0-0|",
                              "P001:005|6-7|7seven",
                          }));
    // Offsets count the printed verse numbers. In row 1 the number 1 and the 17 characters of
    // verse 1 put the number 2 at 18 and its text at 19, so TX moves from 5 to 24, and the cut at
    // 10 leaves 5 of its 10 characters; the other 5 open row 5. CB-7 is dropped because commentary
    // is off. Each heading line gets an H1 mark over its whole length.
    EXPECT_EQ(Marks(r), (QStringList{
                            "0,1,VERSE 1,2,I 18,1,VERSE 24,5,TX",
                            "",
                            "0,11,H1 0,7,B",
                            "0,11,H1 8,3,I",
                            "0,5,TX 10,1,VERSE",
                            "0,3,VERSE 3,6,B",
                            "",
                            "0,1,VERSE",
                        }));
    EXPECT_EQ(MarkedText(r.Rows[1], 4), "56789") << "the reference cut to the first part";
    EXPECT_EQ(MarkedText(r.Rows[5], 1), "ABCDE") << "and to the second";
    EXPECT_EQ(r.FirstRowId, 1);
    EXPECT_EQ(r.LabelWidth, 0);
    EXPECT_TRUE(LaidOut(r));
}

TEST_P(ParaghLoader, AVerseTheVerseTableLacksIsSkippedAndTheRestShows) {
    WindowRec& r = Load(english_->Path(), 1, 1, 2);
    // Verse 2 has no text but its number still stands: "1One." fills 0 to 4, the number 2 is at 5
    // and the number 3 at 6, which moves verse 3's mark from 0 to 7.
    EXPECT_EQ(RowDump(r), QStringList{"P002:001|1-3|1One.23Three."});
    EXPECT_EQ(Marks(r), QStringList{"0,1,VERSE 5,1,VERSE 6,1,VERSE 7,5,B"});
    // The first six verse rows of the book belong to chapter 1, so chapter 2 begins with the
    // seventh.
    EXPECT_EQ(r.FirstRowId, 7);
}

TEST_P(ParaghLoader, EveryHeadingLineIsKeptAndStrayMarkLinesSkipped) {
    WindowRec& r = Load(english_->Path(), 1, 1, 3);
    // Eleven heading lines and one paragraph: no blank row goes above a heading that opens the
    // chapter.
    ASSERT_EQ(r.RowCount, 12);
    for (int k = 1; k <= 11; ++k) {
        EXPECT_EQ(r.Rows[k].RowId, QString("T003:001:%1").arg(k));
        EXPECT_EQ(codepage::ToUnicode(r.Rows[k].Text), QString("Line %1").arg(k));
    }
    EXPECT_EQ(MarkDump(r.Rows[11]), "0,7,H1 0,4,B");
    EXPECT_EQ(MarkDump(r.Rows[10]), "0,7,H1");
    EXPECT_EQ(RowDump(r).last(), "P003:001|1-1|1x");
}

TEST_P(ParaghLoader, ACommentaryMarkAtAPartsEdge) {
    // Verse 1 of chapter 4 is cut at 10 and 15; its commentary mark sits at 10.
    WindowRec& r = Load(english_->Path(), 2, 1, 4, true);
    // Offset 10 is both the end of the first part and the start of the second, so the label
    // appears in both rows and makes two comment references. The italic mark 12,6 is shared out as
    // well: 12 to 14 become 2,3 in the second part and move to 5 behind the label, and 15 to 17
    // become 0,3 in the third.
    EXPECT_EQ(RowDump(r), (QStringList{"P004:001|1-1|10123456789(b)", "P004:002|1-1|(b)ABCDE",
                                       "P004:003|1-1|FGHIJ"}));
    EXPECT_EQ(Marks(r), (QStringList{"0,1,VERSE 11,3,CB-7", "0,3,CB-7 5,3,I", "0,3,I"}));
    EXPECT_EQ(r.CommentRefCount, 2);
}

TEST_P(ParaghLoader, PsalmHeadingsOfTheCunpTexts) {
    struct Case {
        int version;
        int chapter;
        QStringList rows;
        QStringList marks;
    };
    // Versions 3 and 4 treat the first part of psalm 3 as a heading: it gets an L0 mark and no
    // number, and the number 1 goes to the part after it. That puts the number 2 at 16 instead of
    // 15. Psalm 1 in version 3 and psalm 3 in version 1 keep the number in front.
    const std::vector<Case> cases = {
        {3, 3, {"P003:001|1-1|Psalm of David.", "P003:002|1-2|1Lord, how many.2Many say."},
         {"0,2,L0", "0,1,VERSE 16,1,VERSE"}},
        {4, 3, {"P003:001|1-1|Psalm of David.", "P003:002|1-2|1Lord, how many.2Many say."},
         {"0,2,L0", "0,1,VERSE 16,1,VERSE"}},
        {3, 1, {"P001:001|1-1|1Psalm of David.", "P001:002|1-2|Lord, how many.2Many say."},
         {"0,1,VERSE", "15,1,VERSE"}},
        {1, 3, {"P003:001|1-1|1Psalm of David.", "P003:002|1-2|Lord, how many.2Many say."},
         {"0,1,VERSE", "15,1,VERSE"}},
    };
    for (const Case& c : cases) {
        WindowRec& r = Load(english_->Path(), c.version, 19, c.chapter);
        EXPECT_EQ(RowDump(r), c.rows) << c.version << " psalm " << c.chapter;
        EXPECT_EQ(Marks(r), c.marks) << c.version << " psalm " << c.chapter;
    }
}

TEST_P(ParaghLoader, ChineseCharactersCountOnceInEveryEdition) {
    WindowRec& r = Load(chinese_->Path(), 3, 1, 1);
    EXPECT_EQ(RowDump(r), (QStringList{"P001:001|5-5|为昼", "||", "T001:002:1||神的话", "P001:002|3-3|3神说：",
                                       "P001:003|3-3|要有光，就有了光。"}));
    // The mark 2,3 of verse 5 begins before its part, which starts at 3, so only its last two
    // characters are left. In verse 3 the cut falls between the marks: D goes to the first part,
    // behind the number, and B to the second, at 0.
    EXPECT_EQ(Marks(r), (QStringList{"0,2,I", "", "0,3,H1 0,1,D 2,1,B", "0,1,VERSE 1,1,D", "0,3,B"}));
}

// Version 4 replaces the character in UiStrings 162 by the name in 163. A two-character name
// shifts what follows by one, so verse 5's part has to start at 4 instead of 3 to give the same
// text, and the heading mark 2,1 moves to 3 to stay on 话. A one-character name shifts nothing.
TEST_P(ParaghLoader, CunpgodNameInHeadingsAndVersesAndThePartsStillMeet) {
    for (const QString& name : {QString("上帝"), QString("神明"), QString("主")}) {
        QStringList texts;
        for (int i = 0; i <= 163; ++i) texts << QString();
        texts[162] = P("神");
        texts[163] = P(name);
        TextTables().UiStrings = texts;
        WindowRec& r = Load(chinese_->Path(), 4, 1, 1);
        EXPECT_EQ(RowDump(r), (QStringList{"P001:001|5-5|为昼", "||", "T001:002:1||" + name + "的话",
                                           "P001:002|3-3|3" + name + "说：", "P001:003|3-3|要有光，就有了光。"}))
            << name;
        EXPECT_EQ(MarkedText(r.Rows[1], 1), "为昼") << "the part of verse 5 moves with the name before it";
        QStringList covered;
        for (int row : {3, 4, 5})
            for (int i = 1; i <= r.Rows[row].MarkCount; ++i) covered << MarkedText(r.Rows[row], i);
        EXPECT_EQ(covered, (QStringList{name + "的话", name, "话", "3", name, "要有光"})) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ParaghLoader, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "Ketrin" : "Palvo"; });

// ---- Verse positions on hand-built layouts ------------------------------------

// A row and its display lines; a word written "[n]" is a verse label.
struct HandRow {
    QString rowId;
    QString label;
    std::vector<QStringList> lines;
};

// Rows, lines and words are counted from 1, so entry 0 of each list is a placeholder that the
// counts leave out.
WindowRec& HandLaidOut(const std::vector<HandRow>& rows) {
    ResetLoaderState({});
    WindowRec& r = PaneWithRows(QStringList());
    r.Lines.assign(1, LineEntry());
    r.Words.assign(1, WordEntry());
    for (const HandRow& h : rows) {
        VerseEntry row;
        row.RowId = h.rowId;
        row.Label = h.label;
        row.FirstLine = qint32(r.Lines.size());
        for (const QStringList& line : h.lines) {
            LineEntry l;
            l.FirstWord = qint32(r.Words.size());
            for (const QString& w : line) {
                WordEntry word;
                const bool label = w.startsWith('[');
                word.Text = label ? w.mid(1, w.size() - 2) : w;
                word.Tags = label ? "VERSE" : "";
                r.Words.push_back(word);
            }
            // A line without words ends up with LastWord one below FirstWord, as on the blank row
            // of kChapter.
            l.LastWord = qint32(r.Words.size()) - 1;
            r.Lines.push_back(l);
        }
        row.LastLine = qint32(r.Lines.size()) - 1;
        r.Rows.push_back(row);
    }
    r.RowCount = qint32(rows.size());
    r.LineCount = qint32(r.Lines.size()) - 1;
    r.WordCount = qint32(r.Words.size()) - 1;
    return r;
}

// Verses 3, 8 and 11 lie in a paragraph's range but have no label word, 9 has a label in two
// paragraphs, and 13 is in a paragraph with no labels.
const std::vector<HandRow> kChapter = {
    {"T001:001:1", "", {{"The", "creation"}}},                              // line 1
    {"T001:001:2", "", {{"of", "all"}}},                                    // line 2
    {"P001:001", "1-4", {{"[1]", "a", "[2]", "b"}, {"c", "[4]", "d"}}},     // lines 3-4
    {"P001:002", "5-9", {{"[5]", "e", "[6]"}, {"f", "[7]"}, {"g", "[9]", "h"}}},  // lines 5-7
    {"", "", {{}}},                                                         // line 8
    {"T001:003:1", "", {{"Heading"}}},                                      // line 9
    {"P001:003", "9-12", {{"[9]", "i"}, {"[10]", "j", "[12]"}}},            // lines 10-11
    {"P001:004", "13-13", {{"k"}}},                                         // line 12
};

TEST(ParaghPositions, LineOfAVerse) {
    HandLaidOut(kChapter);
    struct Case {
        int verse;
        int line;
        const char* why;
    };
    for (const Case& c : {
             Case{1, 1, "a paragraph's first verse shows with its two-line heading"},
             Case{2, 1, "still on the paragraph's first line"},
             Case{3, 4, "no label of its own: the next label not smaller"},
             Case{4, 4, "its label"},
             Case{5, 5, "first line of a paragraph without a heading above"},
             Case{7, 6, "a label further down"},
             Case{8, 7, "falls to label 9"},
             Case{9, 7, "split over two paragraphs: the first that holds its label"},
             Case{10, 11, "after a single label 9 the bound moves on"},
             Case{11, 11, "falls to label 12"},
             Case{13, 12, "a paragraph without a label word: its first line"},
             Case{14, 1, "beyond the last paragraph"},
             Case{0, 1, "verse 0 lies in no paragraph"},
         })
        EXPECT_EQ(GetLineOfVerseParagh(1, c.verse), c.line) << c.verse << ": " << c.why;
}

TEST(ParaghPositions, TopVerse) {
    WindowRec& r = HandLaidOut(kChapter);
    struct Case {
        int top;
        int verse;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 1}, Case{4, 4}, Case{6, 7}, Case{8, 9}, Case{11, 10}, Case{12, 12},
                          Case{0, 1}, Case{40, 1}}) {
        r.Scroll.Value = c.top;
        EXPECT_EQ(GetTopVerseParagh(1), c.verse) << "top line " << c.top;
    }
}

TEST(ParaghPositions, TopVerseReadsTheLabelAfterItsLastColon) {
    // From "3:16-17" the number between the last colon and the hyphen is taken.
    WindowRec& r = HandLaidOut({{"P001:001", "1-1", {{"[3:16-17]", "a"}}}, {"P001:002", "2-2", {{"[0]", "b"}}}});
    r.Scroll.Value = 1;
    EXPECT_EQ(GetTopVerseParagh(1), 16);
    r.Scroll.Value = 2;
    EXPECT_EQ(GetTopVerseParagh(1), 1) << "a label of 0 gives 1";
    WindowRec& empty = HandLaidOut({{"P001:001", "1-1", {{"a", "b"}}}});
    empty.Scroll.Value = 1;
    EXPECT_EQ(GetTopVerseParagh(1), 1) << "no labels at all";
}

}  // namespace
