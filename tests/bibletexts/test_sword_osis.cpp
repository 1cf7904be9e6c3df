// The SWORD side of the Bible texts: the export format, and OSIS verse markup
// turned into plain text with its spans, paragraph starts, headings and notes.
#include "tools/databuilder/SwordModule.h"
#include "tools/databuilder/SwordOsis.h"
#include "tools/databuilder/SwordVersion.h"

#include <gtest/gtest.h>

using namespace databuilder::sword;

TEST(SwordImport, KeepsTheSixtySixBooksAndJoinsContinuedLines) {
    // Of the five "$$$" headers three are to survive. The module heading is no verse reference and
    // Tobit is outside the sixty-six books.
    const QByteArray imp =
        "$$$[ Module Heading ]\n"
        "<milestone type=\"x-importer\"/>\n"
        "$$$Genesis 0:0\n"
        "<title type=\"main\">Genesis</title>\n"
        "$$$Genesis 1:1\n"
        "In the beginning\n"
        "God created.\n"
        "$$$Tobit 1:1\n"
        "not canonical here\n"
        "$$$Revelation of John 22:21\n"
        "Amen.\r\n";
    const auto entries = ParseImport(imp);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].book, 1);
    // Chapter 0 is kept because the book's title stands there, and the version builder takes the
    // first heading from it.
    EXPECT_EQ(entries[0].chapter, 0);
    // Lines of one entry are joined by a single blank. The exact match also shows that the text
    // under the dropped Tobit header was not added to the entry before it.
    EXPECT_EQ(entries[1].osis, "In the beginning God created.");
    EXPECT_EQ(entries[2].book, 66);
    EXPECT_EQ(entries[2].chapter, 22);
    EXPECT_EQ(entries[2].verse, 21);
    // The carriage return of a Windows line end must not stay in the text.
    EXPECT_EQ(entries[2].osis, "Amen.");
}

TEST(SwordImport, BookNamesFollowTheVersification) {
    EXPECT_EQ(BookNumber("I Samuel"), 9);
    EXPECT_EQ(BookNumber("Psalms"), 19);
    EXPECT_EQ(BookNumber("III John"), 64);
    // Books count from 1, so 0 can stand for a name that is not one of the sixty-six.
    EXPECT_EQ(BookNumber("Esther (Greek)"), 0);
}

struct PlainCase {
    const char* osis;
    const char* text;
};

TEST(OsisVerse, StripsMarkupToPlainText) {
    // The cases cover nested tags, named and numeric entities, runs of white space, and a
    // backslash marker that goes together with its blank. In the last case a comma follows the
    // note, so no blank may be put in its place.
    const PlainCase cases[] = {
        {"In the <w lemma=\"strong:H7225\">beginning</w> <w lemma=\"strong:H0430\" "
         "morph=\"x\">God</w> created.",
         "In the beginning God created."},
        {"<divineName><w lemma=\"strong:H3068\">LORD</w></divineName>, how", "LORD, how"},
        {"<q marker=\"\" who=\"Jesus\">Follow me.</q>  ", "Follow me."},
        {"a &amp; b &quot;c&quot; &#8217;", "a & b \"c\" \u2019"},
        {"  spaced \n  out  ", "spaced out"},
        {"by my name \\nd JEHOVAH was I", "by my name JEHOVAH was I"},
        {"word<note placement=\"foot\"><reference type=\"annotateRef\">1:1 </reference>x</note>, next",
         "word, next"},
    };
    for (const auto& c : cases) {
        // Both sides are decoded as UTF-8, because the expected text holds characters outside
        // ASCII.
        const OsisVerse v = ConvertVerse(QString::fromUtf8(c.osis));
        EXPECT_EQ(v.text, QString::fromUtf8(c.text)) << c.osis;
        EXPECT_FALSE(v.text.contains('<')) << c.osis;
    }
}

TEST(OsisVerse, NoteBecomesFootnoteAtItsPlaceAndKeepsTheBlankTheModuleDropped) {
    // No blank stands between "God", the note and "created". Taking the note out would run the two
    // words together, so the converter has to supply one.
    const OsisVerse v = ConvertVerse(
        "<w>In</w> <w>the</w> <w>beginning</w>, <w>God</w><note placement=\"foot\"><reference "
        "type=\"annotateRef\">1:1 </reference>The Hebrew word <rdg type=\"alternate\">Elohim</rdg>.</note>"
        "<w>created</w> the earth.");
    EXPECT_EQ(v.text, "In the beginning, God created the earth.");
    ASSERT_EQ(v.notes.size(), 1u);
    // The offset is 21, right behind "God" and before the supplied blank, so that the label
    // attaches to the word.
    EXPECT_EQ(v.notes[0].offset, QString("In the beginning, God").size());
    // The reference is taken out of the note, loses its trailing blank and does not appear again
    // in the note's text.
    EXPECT_EQ(v.notes[0].reference, "1:1");
    EXPECT_EQ(v.notes[0].text, "The Hebrew word Elohim.");
    EXPECT_FALSE(v.notes[0].crossReference);
}

TEST(OsisVerse, SuppliedWordsBecomeItalicSpans) {
    const OsisVerse v = ConvertVerse(
        "and darkness <transChange type=\"added\">was</transChange> upon the face");
    EXPECT_EQ(v.text, "and darkness was upon the face");
    ASSERT_EQ(v.spans.size(), 1u);
    // The span counts in the finished text, not in the markup: "was" starts at 13 and is 3 long.
    EXPECT_EQ(v.text.mid(v.spans[0].start, v.spans[0].length), "was");
    EXPECT_EQ(v.spans[0].code, "INOTB");
}

TEST(OsisVerse, ParagraphStartsAndHeadingsArePlacedByOffset) {
    // The title and the first paragraph milestone both stand before the text, so they merge into
    // one break at offset 0. An eID milestone ends a paragraph and starts none, which leaves two
    // breaks.
    const OsisVerse v = ConvertVerse(
        "<div type=\"x-milestone\" subType=\"x-preverse\" sID=\"pv1\"/><title canonical=\"true\" "
        "type=\"psalm\">A Psalm of <w>David</w>.</title> <lg sID=\"g1\"/><div sID=\"p1\" type=\"x-p\"/>"
        "Yahweh, how many. <div eID=\"p1\" type=\"x-p\"/> <div sID=\"p2\" type=\"x-p\"/>Second part.");
    EXPECT_EQ(v.text, "Yahweh, how many. Second part.");
    ASSERT_EQ(v.breaks.size(), 2u);
    EXPECT_EQ(v.breaks[0].offset, 0);
    EXPECT_EQ(v.breaks[0].titleLines, QStringList{"A Psalm of David."});
    // The second start is at 18, after the blank that follows "many.", so the new paragraph does
    // not begin with a blank.
    EXPECT_EQ(v.text.mid(v.breaks[1].offset), "Second part.");
    EXPECT_TRUE(v.breaks[1].titleLines.isEmpty());
}

TEST(OsisVerse, PilcrowIsAParagraphStartNotText) {
    // The first pilcrow follows a paragraph milestone with only a blank between them. The two
    // count as one start, and the second pilcrow makes the other, at offset 14.
    const OsisVerse v = ConvertVerse(
        QString::fromUtf8("<div sID=\"p\" type=\"x-p\"/> \u00B6 And God said. \u00B6 And it was so."));
    EXPECT_EQ(v.text, "And God said. And it was so.");
    ASSERT_EQ(v.breaks.size(), 2u);
    EXPECT_EQ(v.breaks[0].offset, 0);
    EXPECT_EQ(v.text.mid(v.breaks[1].offset), "And it was so.");
}

TEST(OsisVerse, NoteInsideAHeadingStaysAsAFootnoteWhereTheHeadingStands) {
    const OsisVerse v = ConvertVerse(
        "<title type=\"psalm\">For the Chief Musician<note placement=\"foot\">Or, director</note>.</title>"
        "Hear me.");
    EXPECT_EQ(v.text, "Hear me.");
    ASSERT_EQ(v.breaks.size(), 1u);
    // The note leaves no gap in the heading: the full stop closes up to "Musician".
    EXPECT_EQ(v.breaks[0].titleLines, QStringList{"For the Chief Musician."});
    ASSERT_EQ(v.notes.size(), 1u);
    // Heading text is not part of the verse text, so the note can only be placed where the heading
    // stands, at offset 0.
    EXPECT_EQ(v.notes[0].offset, 0);
    EXPECT_EQ(v.notes[0].text, "Or, director");
}

TEST(OsisVerse, BookTitleIsTheMainTitlesOfTheLastBookDivision) {
    const QString front =
        "<div type=\"front\"/><title level=\"1\" type=\"main\">Preface</title>"
        "<div canonical=\"true\" osisID=\"Gen\" sID=\"g\" type=\"book\"/>"
        "<title level=\"2\" type=\"main\">The First Book of Moses,</title>"
        "<title level=\"1\" type=\"main\">Genesis</title>";
    // "Preface" stands before the book division and is left out. The lines keep the order of the
    // markup, not that of the level numbers.
    EXPECT_EQ(BookTitleLines(front), (QStringList{"The First Book of Moses,", "Genesis"}));
    EXPECT_EQ(ChapterTitles("<chapter n=\"1\"/> <title>BOOK 1</title> <lg sID=\"x\"/>"),
              QStringList{"BOOK 1"});
}

// The labels have no zero digit: 26 is still "z", 27 is 1 × 26 + 1 and gives "aa", and 53 is 2 ×
// 26 + 1 and gives "ba".
TEST(SwordVersion, FootnoteLabelsRunThroughTheAlphabet) {
    EXPECT_EQ(FootnoteLabel(1), "a");
    EXPECT_EQ(FootnoteLabel(26), "z");
    EXPECT_EQ(FootnoteLabel(27), "aa");
    EXPECT_EQ(FootnoteLabel(53), "ba");
}

namespace {

// Book 1 is given a single chapter and the others none. The chapter count test depends on this,
// because its second chapter is then one too many.
databuilder::BookTable TwoChapterGenesis() {
    databuilder::BookTable books;
    for (int b = 1; b <= 66; ++b) {
        books.tableName[b] = QString("B%1").arg(b);
        books.chapters[b] = 0;
    }
    books.chapters[1] = 1;
    return books;
}

// The entries are all for book 1. Chapter 0 or verse 0 makes the entry for the front matter of the
// book or chapter.
Entry Verse(int chapter, int verse, const QString& osis) { return Entry{1, chapter, verse, osis}; }

}  // namespace

TEST(SwordVersion, NotesBecomeCommentRowsWithMarkersInTheVerseMarks) {
    const std::vector<Entry> entries = {
        Verse(0, 0, "<div type=\"book\"/><title type=\"main\">Genesis</title>"),
        Verse(1, 0, "<chapter n=\"1\"/>"),
        Verse(1, 1, "God<note placement=\"foot\"><reference type=\"annotateRef\">1:1 </reference>Elohim"
                    "</note> created <transChange type=\"added\">all</transChange>."),
        Verse(1, 2, ""),
    };
    const auto text = BuildVersion(entries, TwoChapterGenesis(), {true, true});
    const auto& verses = text.books[1].verses;
    ASSERT_EQ(verses.size(), 1u) << "a verse without text is left out";
    EXPECT_EQ(verses[0].content, "God created all.");
    // The label "a" is the letter after the C, and the rest of the code is the comment id. Offsets
    // count in the text without the label: "all" is at 12 in "God created all.", not at 13.
    EXPECT_EQ(verses[0].marks, "3,1,Ca-01:001:001:01|12,3,INOTB");
    ASSERT_EQ(text.comments.size(), 1u);
    EXPECT_EQ(text.comments[0].id, "01:001:001:01");
    EXPECT_EQ(text.comments[0].chpver, "1:1");
    EXPECT_EQ(text.comments[0].content, "1:1 Elohim");
    EXPECT_EQ(text.comments[0].tagmark, "1)0,3,B");
    ASSERT_EQ(text.books[1].paragraphs.size(), 1u);
    EXPECT_EQ(text.books[1].paragraphs[0].title, "Genesis");
    // Verse 2 was left out as empty, so the paragraph must not list it either.
    EXPECT_EQ(text.books[1].paragraphs[0].paragh, "1");
}

TEST(SwordVersion, ChapterCountsMustMatchTheBookTable) {
    const std::vector<Entry> entries = {Verse(1, 1, "a"), Verse(2, 1, "b")};
    EXPECT_THROW(BuildVersion(entries, TwoChapterGenesis(), {}), SwordError);
}
