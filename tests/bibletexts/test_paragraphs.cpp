// Paragraph records from paragraph starts, and the version database as the
// loaders read it back.
#include "platform/Dao.h"
#include "tools/databuilder/BibleTextsModel.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace databuilder;

namespace {

// A break is an offset into the content with the heading lines that stand there. An empty list is
// a paragraph start without a heading.
SourceVerse V(const QString& label, const QString& content,
              std::vector<std::pair<int, QStringList>> breaks = {}) {
    return SourceVerse{label, content, {}, std::move(breaks)};
}

// Writes each row as one string, with the heading in square brackets before the verse items. A row
// that has a heading but no verses shows as the brackets alone.
QStringList Items(const std::vector<ParagraphRow>& rows) {
    QStringList out;
    for (const auto& r : rows) out << (r.title.isEmpty() ? "" : "[" + r.title + "]") + r.paragh;
    return out;
}

}  // namespace

struct ParagraphCase {
    const char* name;
    std::vector<SourceVerse> verses;
    QStringList trailing;
    QStringList expected;
};

TEST(BuildParagraphs, CasesOfParagraphStarts) {
    // In a split verse the item is start-length, not start-end: starts at 2 and 5 give "1:0-2",
    // "1:2-3" and "1:5-0", where 0 means the rest. A start at offset 3 of "aaa" lies at the
    // verse's end, so its heading moves to the following verse. With no verse following, it
    // becomes a closing paragraph without items.
    const std::vector<ParagraphCase> cases = {
        {"no starts: one paragraph", {V("1", "aaa"), V("2", "bbb")}, {}, {"1,2"}},
        {"start at a verse", {V("1", "aaa"), V("2", "bbb", {{0, {}}}), V("3", "c")}, {}, {"1", "2,3"}},
        {"start inside a verse splits it",
         {V("1", "aaa"), V("2", "0123456789rest", {{10, {}}}), V("3", "c")}, {}, {"1,2:0-10", "2:10-0,3"}},
        {"two starts inside one verse", {V("1", "abcdefgh", {{2, {}}, {5, {}}})}, {}, {"1:0-2", "1:2-3", "1:5-0"}},
        {"start at a verse's end belongs to the next verse",
         {V("1", "aaa", {{3, {"Heading"}}}), V("2", "bbb")}, {}, {"1", "[Heading]2"}},
        {"headings at the chapter's start", {V("1", "aaa", {{0, {"Book", "Psalm"}}})}, {}, {"[Book\r\nPsalm]1"}},
        {"heading after the last verse closes the chapter",
         {V("1", "aaa", {{3, {"Written from Rome."}}})}, {}, {"1", "[Written from Rome.]"}},
        {"trailing heading given apart", {V("1", "aaa")}, {"Colophon"}, {"1", "[Colophon]"}},
    };
    for (const auto& c : cases) {
        // Chapter 7 is arbitrary and has to be passed through to each row.
        const auto rows = BuildParagraphs(7, c.verses, c.trailing);
        EXPECT_EQ(Items(rows), c.expected) << c.name;
        // Paragraph numbers start at 1 and have no gaps, closing headings included. They are part
        // of the key the paragraph is stored under.
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].chapter, 7) << c.name;
            EXPECT_EQ(rows[i].number, static_cast<int>(i) + 1) << c.name;
        }
    }
}

// Lines past the tenth are not dropped. They are joined to it with blanks, so twelve lines leave
// L1 to L9 alone and put L10, L11 and L12 together.
TEST(BuildParagraphs, HeadingLinesStopAtTen) {
    QStringList lines;
    for (int i = 1; i <= 12; ++i) lines << QString("L%1").arg(i);
    const auto rows = BuildParagraphs(1, {V("1", "a", {{0, lines}})});
    const QStringList out = rows[0].title.split("\r\n");
    ASSERT_EQ(out.size(), 10);
    EXPECT_EQ(out[9], "L10 L11 L12");
}

// Padding differs from key to key: none for verse marks, three digits each for paragraphs, two for
// the book in heading marks, and two plus three without a separator for verse sums. These are text
// keys sought by equality, so a lost zero means the row is not found.
TEST(Keys, AreWrittenAsTheLoadersSeekThem) {
    EXPECT_EQ(TagMarkKey(19, 23, "1"), "19:23:1");
    EXPECT_EQ(ParagraphKey(3, 12), "003:012");
    EXPECT_EQ(TitleTagMarkKey(1, 1, 2), "01:001:002");
    EXPECT_EQ(VerseSumKey(1, 1), "01001");
    EXPECT_EQ(VerseSumKey(19, 119), "19119");
}

TEST(VersionDatabase, WritesEveryTableWithItsKeys) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    BookTable books;
    // All 66 books get a table name, though only book 43 has text. The checks on Book1 and
    // P_Book66 further down rely on this, since tables are expected for books without verses too.
    for (int b = 1; b <= 66; ++b) {
        books.tableName[b] = QString("Book%1").arg(b);
        books.chapters[b] = 1;
    }
    VersionText text;
    text.books[43].verses = {{3, "16", "For God so loved", "0,3,B"}, {3, "17", "For God sent", ""}};
    text.books[43].paragraphs = {{3, 1, "Heading", "16,17", "1)0,7,I"}};
    text.intros[43] = {"John\r\nLine two", "1)0,4,H1"};
    text.comments = {{"43:003:016:01", "3:16", "A note", ""}};
    // The "sub" folder does not exist yet, so the writer has to create it.
    const QString path = dir.filePath("sub/ver.idx");
    WriteVersionDatabase(path, "secret12", books, text);
    // Writing again replaces the file instead of failing on it.
    WriteVersionDatabase(path, "secret12", books, text);

    auto db = dao::OpenDatabase(path, true, true, ";pwd=secret12");
    auto verses = db->OpenRecordset("Book43");
    // Seek searches the index that is set at the time, so the index has to be chosen first.
    verses->SetIndex("PrimaryKey");
    verses->Seek("=", "3:17");
    ASSERT_FALSE(verses->NoMatch());
    // Verse 17 is the second row of the book, and ids count from 1 in the order of the rows.
    EXPECT_EQ(verses->Fields("id").Long(), 2);
    EXPECT_EQ(verses->Fields("content").Text(), "For God sent");

    auto paragraphs = db->OpenRecordset("P_Book43");
    paragraphs->SetIndex("PrimaryKey");
    paragraphs->Seek("=", "003:001");
    ASSERT_FALSE(paragraphs->NoMatch());
    EXPECT_EQ(paragraphs->Fields("paragh").Text(), "16,17");

    // These rows come from the marks of verse 16, the heading marks of paragraph 1, the
    // introduction and the comment. The introduction is keyed by the book number alone, and the
    // comment by its own id.
    const std::pair<const char*, const char*> keyed[] = {
        {"TagMark", "43:3:16"}, {"Title_TagMark", "43:003:001"}, {"Intro", "43"}, {"comment", "43:003:016:01"}};
    for (const auto& [table, key] : keyed) {
        auto rs = db->OpenRecordset(table);
        rs->SetIndex("PrimaryKey");
        rs->Seek("=", key);
        EXPECT_FALSE(rs->NoMatch()) << table << " " << key;
    }
    EXPECT_TRUE(db->HasTable("Book1"));
    EXPECT_TRUE(db->HasTable("P_Book66"));
    auto backup = db->OpenRecordset("zTemp");  // the paragraph maintenance copy
    EXPECT_EQ(backup->FieldNames(), (QStringList{"chpver", "title", "paragh"}));
    EXPECT_EQ(backup->RecordCount(), 0);
    // The password must really protect the file: opening it with another one has to throw.
    EXPECT_THROW(dao::OpenDatabase(path, true, true, ";pwd=wrong"), dao::DaoError);
}

TEST(VersionDatabase, VerseSumsCountTheVersesOfEachChapter) {
    // A row of combined verses counts to its last verse: the chooser and the
    // export list verses 1 to the count.
    VersionText text;
    // The label's last number decides, not the number of rows. "1-2" and "3" are two rows but give
    // 3, and "1" with "4-6" gives 6 although verses 2 and 3 have no row.
    text.books[1].verses = {{1, "1", "a", ""}, {1, "2", "b", ""}, {2, "1", "c", ""}};
    text.books[65].verses = {{1, "1-2", "d", ""}, {1, "3", "e", ""}};
    text.books[66].verses = {{1, "1", "f", ""}, {1, "4-6", "g", ""}};
    const auto counts = CountVerses(text);
    const std::map<QString, int> expected = {{"01001", 2}, {"01002", 1}, {"65001", 3}, {"66001", 6}};
    // Comparing whole maps also catches entries for chapters that have no verses.
    EXPECT_EQ(counts, expected);
}
