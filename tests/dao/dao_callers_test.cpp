// The query texts and keyed reads the program's modules build, run as they are
// written against tables shaped like the shipped ones: a version database
// (verse, paragraph, commentary and mark tables) and the user tables of the
// main database.
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "tests/dao/DaoFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace daotest;

namespace {

using dao::FieldType;

struct Row {
    // Entry i goes into field i of the table definition. A row may have fewer values than there
    // are fields, but never more, because FillTable uses the index on both lists.
    std::vector<QVariant> values;  // in field order
};

// Creates the table and appends the rows in the order given. Several tables below are listed out
// of order on purpose, so that a query's "order by" has something to do. Indexes are left to the
// caller.
void FillTable(dao::Database& db, const QString& table, const std::vector<dao::FieldDef>& fields,
               const std::vector<Row>& rows) {
    db.CreateTable(table, fields);
    auto rs = db.OpenRecordset(table);
    for (const Row& row : rows) {
        rs->AddNew();
        // Fields are assigned by name but picked by position, so moving a field in the definition
        // means moving the value in each row as well.
        for (size_t i = 0; i < row.values.size(); ++i) rs->Fields(fields[i].name) = row.values[i];
        rs->Update();
    }
}

// Each test gets its own file in its own temporary directory, so tests that edit, delete or append
// rows do not disturb one another.
class DaoCallersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("callers.idx"));
        // This connection serves only to build the file. It is closed at the end of SetUp, and
        // each test then opens the file anew.
        auto db = dao::CreateDatabase(path_, kPassword);
        // Verse table of one book: chapters 1, 10 and 11 share a leading "1".
        FillTable(*db, QStringLiteral("Gen"),
                  {{"id", FieldType::Long}, {"chpver", FieldType::Text}, {"content", FieldType::Memo}},
                  {{{3, "1:3", "And God said, Let there be light"}},
                   {{1, "1:1", "In the beginning God created the heaven"}},
                   {{2, "1:2", "And the earth was without form"}},
                   {{100, "10:1", "Now these are the generations"}},
                   {{110, "11:1", "And the whole earth was of one language; God"}},
                   {{4, "1:4", QString::fromUtf8("神看光是好的")}}});
        // The index called "PrimaryKey" is on chpver and not on id, so a Seek through it takes a
        // verse key such as "1:3".
        db->CreateIndex(QStringLiteral("Gen"), {QStringLiteral("PrimaryKey"), {QStringLiteral("chpver")}, true});
        // Paragraph table: keys "chapter:paragraph" with three-digit chapters.
        FillTable(*db, QStringLiteral("P_Gen"),
                  {{"chpver", FieldType::Text}, {"title", FieldType::Text}, {"paragh", FieldType::Memo}},
                  {{{"001:002", "", "1:3-1:4"}}, {{"001:001", "The Creation", "1:1-1:2"}}, {{"010:001", "", "10:1"}}});
        db->CreateIndex(QStringLiteral("P_Gen"), {QStringLiteral("PrimaryKey"), {QStringLiteral("chpver")}, true});
        // Commentary rows: "book:chapter:n" with two- and three-digit parts.
        FillTable(*db, QStringLiteral("comment"),
                  {{"id", FieldType::Text}, {"chpver", FieldType::Text}, {"content", FieldType::Memo}},
                  {{{"01:001:002", "1:2", "second"}}, {{"01:001:001", "1:3", "first"}}, {{"01:010:001", "10:1", "other"}}});
        // Style marks keyed by book ":" chapter ":" verse.
        FillTable(*db, QStringLiteral("TagMark"), {{"chpver", FieldType::Text}, {"content", FieldType::Memo}},
                  {{{"1:1:1", "0,2,I"}}, {{"1:1:3", "4,3,B"}}});
        // Keys here carry the book in front, so verse 1:3 of book 1 is stored as "1:1:3". Verses
        // 1:2 and 1:4 have no mark, which gives the lookups something to miss.
        db->CreateIndex(QStringLiteral("TagMark"), {QStringLiteral("PrimaryKey"), {QStringLiteral("chpver")}, true});
        // User tables of the main database.
        FillTable(*db, QStringLiteral("NotePad"),
                  {{"id", FieldType::Long}, {"version", FieldType::Text}, {"nature", FieldType::Text},
                   {"volume", FieldType::Long}, {"chapter", FieldType::Long}, {"status", FieldType::Long},
                   {"paraghid", FieldType::Long}, {"wordid", FieldType::Long}, {"date", FieldType::Text},
                   {"content", FieldType::Memo}, {"X", FieldType::Long}, {"Y", FieldType::Long}},
                  {{{1, "kjv", "BIBLE", 43, 3, 1, 16, 4, "2024-05-02", "love", 0, 0}},
                   {{2, "kjv", "BIBLE", 43, 3, 1, 2, 9, "2024-05-01", "night", 0, 0}},
                   {{3, "kjv", "BIBLE", 43, 3, 2, 1, 1, "2024-05-03", "para", 0, 0}},
                   {{4, "cunp", "BIBLE", 43, 3, 1, 16, 1, "2024-04-30", "other version", 0, 0}},
                   {{5, "kjv", "INTRO", 43, 3, 1, 1, 1, "2024-04-29", "intro", 0, 0}},
                   {{6, "kjv", "BIBLE", 43, 30, 1, 1, 1, "2024-06-01", "other chapter", 0, 0}}});
        // The index is named "Id" here, unlike the "PrimaryKey" of the tables above, and it is on
        // a number field, so the Seek for a note passes a number.
        db->CreateIndex(QStringLiteral("NotePad"), {QStringLiteral("Id"), {QStringLiteral("id")}, true});
        // The field markarea is text and sorts as text: "10:2-5" comes before "3:0-4". The
        // expected orders below rely on this.
        FillTable(*db, QStringLiteral("MarkColor"),
                  {{"id", FieldType::Long}, {"nature", FieldType::Text}, {"volume", FieldType::Long},
                   {"chapter", FieldType::Long}, {"version", FieldType::Text}, {"status", FieldType::Long},
                   {"markarea", FieldType::Text}, {"color", FieldType::Long}},
                  {{{1, "BIBLE", 1, 1, "kjv", 1, "3:0-4", 255}},
                   {{2, "BIBLE", 1, 1, "kjv", 1, "10:2-5", 65280}},
                   {{3, "BIBLE", 1, 1, "kjv", 2, "1:0-1", 255}},
                   {{4, "BIBLE", 1, 1, "gnt", 1, "1:0-1", 255}},
                   {{5, "BIBLE", 1, 2, "kjv", 1, "1:0-1", 255}}});
        db->Close();
    }
    // One test switches to byte pairs. The width has to be back at 1 before the next SetUp writes
    // its Chinese verse.
    void TearDown() override { codepage::SetCharsPerHanzi(1); }

    std::unique_ptr<dao::Database> Open() { return dao::OpenDatabase(path_, true, false, Connect()); }

    // One field of every row of the query, in the query's order.
    static QStringList Column(dao::Database& db, const QString& sql, const QString& field) {
        // The query has no name and is used for this one read only.
        auto query = db.CreateQueryDef(QString(), sql);
        auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
        QStringList values;
        while (!rs->Eof()) {
            // Text() also serves for number fields, so an id is compared as "110". The sorting has
            // been done by the query on the stored values before that.
            values << rs->Fields(field).Text();
            rs->MoveNext();
        }
        // The recordset is closed before the query it came from.
        rs->Close();
        query->Close();
        return values;
    }

    QTemporaryDir dir_;
    QString path_;
};

// One query text, the field to read from its rows, and the values expected. The list fixes the
// order as well as the choice of rows.
struct CallerQuery {
    const char* sql;
    const char* field;
    QStringList expected;
};

// The notes show how the sort keys work together. Over the whole table, version "cunp" puts note 4
// first. Within "kjv", nature "BIBLE" comes before "INTRO", chapter 3 before chapter 30, and then
// paraghid 1, 2, 16 gives the notes 3, 2, 1. After them come 6 and 5. Sorted by date, the "kjv"
// notes run 5, 2, 1, 3, 6.
TEST_F(DaoCallersTest, TheQueryTextsTheModulesBuildSelectAndOrderAsMeant) {
    // In "like '1:*'" the colon is what keeps chapters 10 and 11 out; '1*' would let them in.
    // Verse ids sort as numbers, giving 1, 3, 110 where text order would put 110 before 3. In the
    // search with "And" and "Or", verse 3 comes in through "light" and verse 110 through having
    // both "God" and "earth", while verse 1 lacks "earth". Table names match without regard to
    // case, as "notepad" shows.
    const CallerQuery cases[] = {
        // Verse-by-verse chapter loader: chapter 1 only, not 10 or 11.
        {"select * from Gen where chpver like '1:*' order by id", "chpver", {"1:1", "1:2", "1:3", "1:4"}},
        // Paragraph chapter loader.
        {"select * from P_Gen where chpver like '001:*' order by chpver", "chpver", {"001:001", "001:002"}},
        // Commentary loader, both orders, and the test for a chapter's commentary.
        {"select * from comment where id like '01:001:*' order by id", "content", {"first", "second"}},
        {"select * from comment where id like '01:001:*' order by chpver", "content", {"second", "first"}},
        {"select * from comment where id like '01:010:*'", "content", {"other"}},
        // Search over a whole book and over one chapter.
        {"select * from Gen where (content like '*God*') order by id", "id", {"1", "3", "110"}},
        {"select * from Gen where ((content like '*God*' And content like '*earth*') Or (content like '*light*')) "
         "order by id",
         "id", {"3", "110"}},
        {"select * from Gen where ((content like '*earth*' And content not like '*God*')) and chpver like '1:*' "
         "order by id",
         "id", {"2"}},
        {"select * from Gen where ((content like '*a*')) and chpver like '11:*' order by id", "id", {"110"}},
        // Notes of a pane and the test for a version's notes.
        {"select * from NotePad where status = 1 and nature=\"BIBLE\" and volume=43 and chapter=3 and "
         "version=\"kjv\" order by paraghid, wordid",
         "id", {"2", "1"}},
        {"select * from NotePad where version=\"kjv\" order by date", "id", {"5", "2", "1", "3", "6"}},
        {"select * from notepad  order by version,nature,volume,chapter,paraghid, wordid", "id",
         {"4", "3", "2", "1", "6", "5"}},
        // Colour marks of a pane, of a chapter, and of one colour.
        {"select * from MarkColor where nature=\"BIBLE\" and volume=1 and chapter=1 and version=\"kjv\" and "
         "status = 1 order by markarea",
         "id", {"2", "1"}},
        {"select * from MarkColor where nature=\"BIBLE\" and volume=1 and chapter=1 and version=\"kjv\"", "id",
         {"1", "2", "3"}},
        {"select * from MarkColor where color= 255 order by version,nature,volume,chapter,markarea", "id",
         {"4", "3", "1", "5"}},
        {"select content from Gen where chpver = '1:4'", "content", {QString::fromUtf8("神看光是好的")}},
    };
    auto db = Open();
    // The trace names the query in a failure message, since the comparison alone would show just
    // two lists.
    for (const CallerQuery& c : cases) {
        SCOPED_TRACE(c.sql);
        // The text is read as UTF-8 and the field name as Latin-1; the field names in the table
        // are plain ASCII.
        EXPECT_EQ(Column(*db, QString::fromUtf8(c.sql), QString::fromLatin1(c.field)), c.expected);
    }
}

TEST_F(DaoCallersTest, ASearchTermWithAQuoteFailsAsAnErrorTheCallerCanCatch) {
    auto db = Open();
    // The quote in "it's" ends the string early and leaves "s*'" behind it. Creating the query
    // stands outside the try block, so it has to accept the text; the error is expected when the
    // recordset is opened.
    auto query = db->CreateQueryDef(QString(), QStringLiteral("select * from Gen where (content like '*it's*') order by id"));
    try {
        query->OpenRecordset(dao::dbOpenSnapshot);
        // Reached only if the open raised nothing, in which case the test must not pass quietly.
        FAIL() << "the statement is not valid";
    } catch (const dao::DaoError& e) {
        // The error names the file as well as the reason, so a caller can tell which database
        // refused the query.
        EXPECT_EQ(e.Path(), path_);
        EXPECT_TRUE(e.Reason().startsWith(QLatin1String("unsupported SQL"))) << e.Reason().toStdString();
    }
}

// Each row of a search takes its marks from "TagMark" by book and key.
TEST_F(DaoCallersTest, SearchRowsSeekTheirMarks) {
    auto db = Open();
    auto marks = db->OpenRecordset(QStringLiteral("TagMark"), dao::dbOpenTable);
    // Seek works through the chosen index, so the index is set once before the loop and holds for
    // all the lookups in it.
    marks->SetIndex(QStringLiteral("PrimaryKey"));
    QStringList found;
    // Column has read and closed its query before the first Seek, so the two recordsets are not
    // open together. The field is asked for as "ChpVer" although the table calls it "chpver":
    // field names match without regard to case.
    for (const QString& chpver : Column(*db, QStringLiteral("select * from Gen where chpver like '1:*' order by id"),
                                        QStringLiteral("ChpVer"))) {
        // Puts the book in front of the verse key: "1:" and "1:3" make "1:1:3", which is the key
        // of the mark "4,3,B".
        marks->Seek(QStringLiteral("="), QStringLiteral("1:") + chpver);
        // A verse without a mark adds an empty entry and is not skipped, so the marks stay in step
        // with the verses: 1:1 and 1:3 have one, 1:2 and 1:4 do not.
        found << (marks->NoMatch() ? QString() : marks->Fields(QStringLiteral("content")).Text());
    }
    EXPECT_EQ(found, (QStringList{"0,2,I", "", "4,3,B", ""}));
}

// Storing an edited note: Seek by "Id", Edit, set "content", Update.
TEST_F(DaoCallersTest, StoringANoteSeeksItsIdAndChangesOnlyThatRow) {
    auto db = Open();
    auto notes = db->OpenRecordset(QStringLiteral("NotePad"), dao::dbOpenTable);
    notes->SetIndex(QStringLiteral("Id"));
    notes->Seek(QStringLiteral("="), 2);
    ASSERT_FALSE(notes->NoMatch());
    // Edit must come between the Seek and the assignment. It opens the row the Seek found for
    // changes, and nothing is stored before Update.
    notes->Edit();
    notes->Fields(QStringLiteral("content")) = QStringLiteral("night, edited");
    notes->Update();
    // A Seek that fails after one that succeeded must set NoMatch again and not keep the earlier
    // answer.
    notes->Seek(QStringLiteral("="), 99);
    EXPECT_TRUE(notes->NoMatch());
    notes->Close();
    // Reads the notes back in date order. Just the second entry, note 2, has new text; the others
    // stand as SetUp wrote them.
    EXPECT_EQ(Column(*db, QStringLiteral("select * from NotePad where version=\"kjv\" order by date"),
                     QStringLiteral("content")),
              (QStringList{"intro", "night, edited", "love", "para", "other chapter"}));
}

// Rewriting a chapter's colour marks: delete the chapter's rows through a
// table recordset, append the new ones, read them back in order.
TEST_F(DaoCallersTest, RewritingAChaptersMarksLeavesTheOtherRows) {
    auto db = Open();
    auto table = db->OpenRecordset(QStringLiteral("MarkColor"), dao::dbOpenTable);
    // Walks the whole table and picks the rows by their fields. Rows 1, 2 and 3 belong to chapter
    // 1 of "kjv" and go; row 4 has another version and row 5 another chapter, so they stay.
    while (!table->Eof()) {
        const bool ours = table->Fields(QStringLiteral("version")).Text() == QLatin1String("kjv") &&
                          table->Fields(QStringLiteral("volume")).Long() == 1 &&
                          table->Fields(QStringLiteral("chapter")).Long() == 1;
        if (ours) table->Delete();
        // Runs after a deletion too: Delete does not move on by itself, and MoveNext must then
        // reach the row after the deleted one without skipping any.
        table->MoveNext();
    }
    // The loop has left the recordset at its end. AddNew needs no current row, so the same
    // recordset can go on to append.
    table->AddNew();
    // The field is a plain Long and not an AutoNumber, so the new row has to bring its own id.
    table->Fields(QStringLiteral("id")) = 9;
    table->Fields(QStringLiteral("nature")) = QStringLiteral("BIBLE");
    table->Fields(QStringLiteral("volume")) = 1;
    table->Fields(QStringLiteral("chapter")) = 1;
    table->Fields(QStringLiteral("version")) = QStringLiteral("kjv");
    table->Fields(QStringLiteral("status")) = 1;
    table->Fields(QStringLiteral("markarea")) = QStringLiteral("2:0-3");
    table->Fields(QStringLiteral("color")) = 255;
    table->Update();
    table->Close();
    // Version "gnt" sorts before "kjv", which puts row 4 first. The new row 9 of chapter 1 then
    // comes before row 5 of chapter 2.
    EXPECT_EQ(Column(*db, QStringLiteral("select * from MarkColor where color= 255 order by version,nature,volume,chapter,markarea"),
                     QStringLiteral("id")),
              (QStringList{"4", "9", "5"}));
}

// In the edition that holds Chinese as byte pairs, a search term arrives as
// pairs inside the query text and the rows come back as pairs.
TEST_F(DaoCallersTest, BytePairSearchTermsMatchUnicodeRows) {
    // SetUp has already stored the verses with a width of 1, so the file holds them as Unicode and
    // just this test's reads and query texts use pairs.
    codepage::SetCharsPerHanzi(2);
    auto db = Open();
    const QString term = codepage::ToProgramText(QString::fromUtf8("光"));
    // One Chinese character must have become two units. If it were still one, the search below
    // would pass without testing byte pairs.
    ASSERT_EQ(term.size(), 2);
    const QStringList rows = Column(
        *db, QStringLiteral("select * from Gen where (content like '*") + term + QStringLiteral("*') order by id"),
        QStringLiteral("content"));
    // Verse 1:4 is the one row containing the term. Its whole text comes back as pairs, not just
    // the part that matched.
    EXPECT_EQ(rows, QStringList{codepage::ToProgramText(QString::fromUtf8("神看光是好的"))});
}

}  // namespace
