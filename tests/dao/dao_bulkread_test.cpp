// Reading many rows cheaply: queries opened forward-only, and lookups that
// answer many keys at once. Both must give exactly what the plain ways give
// (a snapshot of the same query, one Seek per key).
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/DaoInternal.h"
#include "tests/dao/DaoFixture.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

#include <sqlite3.h>

using namespace daotest;

namespace {

// One row as read through the public fields.
struct ReadRow {
    qint64 id;
    QString chpver;
    QString content;
    // Holds the same column as content, read through Bytes() instead of Text(), so that a
    // comparison of rows covers both ways of reading it.
    QByteArray bytes;
    bool operator==(const ReadRow&) const = default;
};

// Reads from the current row to the end using nothing but Eof and MoveNext, so it serves a
// forward-only recordset as well as a snapshot. The recordset is left at its end, and one without
// rows gives an empty list.
std::vector<ReadRow> ReadAll(dao::Recordset& rs) {
    std::vector<ReadRow> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        rows.push_back({rs.Fields(QStringLiteral("id")).Long(), rs.Fields(QStringLiteral("chpver")).Text(),
                        rs.Fields(QStringLiteral("content")).Text(), rs.Fields(QStringLiteral("content")).Bytes()});
    }
    return rows;
}

class DaoBulkReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("sample.dat"));
        MakeSampleFile(path_);
    }
    // The width is set through a free function and not on a database, so it would carry over into
    // the next test if it were not put back to 1.
    void TearDown() override { codepage::SetCharsPerHanzi(1); }

    // The third argument is the read-only flag. It is false here because one of the tests appends
    // a row to "Titles".
    std::unique_ptr<dao::Database> Open() { return dao::OpenDatabase(path_, true, false, Connect()); }

    // Runs the query under the given recordset type and copies the rows out, so the result does
    // not depend on the query or the recordset, which both end with this call.
    std::vector<ReadRow> Rows(dao::Database& db, const QString& sql, int type) {
        auto query = db.CreateQueryDef(QString(), sql);
        auto rs = query->OpenRecordset(type);
        return ReadAll(*rs);
    }

    QTemporaryDir dir_;
    QString path_;
};

// ------------------------------------------------------------ forward-only queries

TEST_F(DaoBulkReadTest, ForwardOnlyReadsTheRowsOfTheSnapshot) {
    // The first text has no "order by", so there the two types must also agree on the order in
    // which unsorted rows come. The others cover sorting by number and by text, "like", "not like"
    // beside "or", and bracketed conditions.
    const char* queries[] = {
        "select * from Verses",
        "select * from Verses order by id",
        "select * from Verses order by chpver",
        "select * from Verses where content like '*the*' order by id",
        "select * from Verses where content not like '*e*' or chpver = '1:10'",
        "select id, chpver, content from Verses where (chpver like '1:*' and content like '*sure*') order by id",
        "select * from Verses where content like '*nowhere*'",
    };
    auto db = Open();
    for (const char* sql : queries) {
        SCOPED_TRACE(sql);
        const std::vector<ReadRow> snapshot = Rows(*db, QString::fromLatin1(sql), dao::dbOpenSnapshot);
        // The lists compare equal only with the same number of rows in the same order and with the
        // same values in each field.
        EXPECT_EQ(Rows(*db, QString::fromLatin1(sql), dao::dbOpenForwardOnly), snapshot);
    }
    // Two empty lists would also compare equal in the loop above, so this shows that the sample
    // file has rows to compare.
    EXPECT_FALSE(Rows(*db, QStringLiteral("select * from Verses order by id"), dao::dbOpenSnapshot).empty());
}

// Bytes and values read from a row are the caller's own: they stay as read
// when the recordset moves on and when it is closed.
TEST_F(DaoBulkReadTest, ValuesReadFromAForwardOnlyRowOutliveTheRow) {
    auto db = Open();
    auto query = db->CreateQueryDef(QString(), QStringLiteral("select * from Verses order by id"));
    auto rs = query->OpenRecordset(dao::dbOpenForwardOnly);
    // One list for each way of reading a field. They are filled while the recordset moves and
    // checked after it is closed. SQLite's own pointer to a column's bytes is good only until the
    // statement steps on or ends, so a value that merely pointed there would no longer hold its
    // row's content.
    std::vector<QByteArray> bytes;
    std::vector<QVariant> values;
    std::vector<QString> texts;
    for (; !rs.get()->Eof(); rs->MoveNext()) {
        bytes.push_back(rs->Fields(QStringLiteral("content")).Bytes());
        values.push_back(rs->Fields(QStringLiteral("chpver")).Value());
        texts.push_back(rs->Fields(QStringLiteral("content")).Text());
    }
    // Closing comes before the checks on purpose: checked earlier, the last row's values would not
    // have been tested against the close.
    rs->Close();
    std::vector<VerseRow> expected = SampleVerses();
    // Brings the expected rows into the order of the query, so that index i means the same verse
    // in all four lists.
    std::sort(expected.begin(), expected.end(), [](const VerseRow& a, const VerseRow& b) { return a.id < b.id; });
    // Has to stop the test on a mismatch, because the loop below indexes the three lists by the
    // size of expected.
    ASSERT_EQ(bytes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Bytes() is held against the UTF-8 form of the content, while Text() below is held
        // against the string itself.
        EXPECT_EQ(bytes[i], expected[i].content.toUtf8()) << i;
        EXPECT_EQ(values[i].toString(), expected[i].chpver) << i;
        EXPECT_EQ(texts[i], expected[i].content.isNull() ? QString() : expected[i].content) << i;
    }
}

// Takes a query of exactly one row through its whole life: standing on the row, refusing to go
// back, passing the end, and then failing on both a further move and a read.
TEST_F(DaoBulkReadTest, ForwardOnlyOnlyMovesOn) {
    auto db = Open();
    auto query = db->CreateQueryDef(QString(), QStringLiteral("select * from Verses where id = 10"));
    auto rs = query->OpenRecordset(dao::dbOpenForwardOnly);
    EXPECT_FALSE(rs->Bof());
    EXPECT_FALSE(rs->Eof());
    // Each action is wrapped in a lambda so that ReasonOf can run it and hand back the reason of
    // the error as text. The lambdas hold rs by reference and so work one after another on the
    // same recordset.
    const struct {
        const char* what;
        std::function<void()> action;
    } refused[] = {
        {"MoveFirst", [&] { rs->MoveFirst(); }},
        {"MovePrevious", [&] { rs->MovePrevious(); }},
        {"MoveLast", [&] { rs->MoveLast(); }},
        {"RecordCount", [&] { rs->RecordCount(); }},
        {"AddNew", [&] { rs->AddNew(); }},
    };
    // Asks just that some error is raised; the wording is left open. The text "<no error>" is what
    // ReasonOf gives when the action went through.
    for (const auto& r : refused) EXPECT_NE(ReasonOf(r.action), QStringLiteral("<no error>")) << r.what;
    // The five refused calls must not have moved the recordset or lost its row: verse 1:10 can
    // still be read.
    EXPECT_EQ(rs->Fields(QStringLiteral("chpver")).Text(), QStringLiteral("1:10"));
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    // Moving on from the end is an error and not a silent no-op, so a loop has to test Eof before
    // each MoveNext.
    EXPECT_EQ(ReasonOf([&] { rs->MoveNext(); }), QStringLiteral("no current row"));
    EXPECT_EQ(ReasonOf([&] { rs->Fields(QStringLiteral("chpver")).Text(); }), QStringLiteral("no current row"));

    // No verse has the id 11, so the recordset is at its beginning and its end at once. The query
    // object is a temporary that is gone after this statement, which means that the recordset has
    // to work without it.
    auto none = db->CreateQueryDef(QString(), QStringLiteral("select * from Verses where id = 11"))->OpenRecordset(dao::dbOpenForwardOnly);
    EXPECT_TRUE(none->Bof());
    EXPECT_TRUE(none->Eof());
    // A query cannot be opened as a table. The reason has to contain "type 1"; indexOf gives -1
    // when the text is not in it.
    EXPECT_NE(ReasonOf([&] { query->OpenRecordset(dao::dbOpenTable); }).indexOf(QStringLiteral("type 1")), -1);
}

// A read left half-way neither blocks a write on the same connection nor
// survives the database.
TEST_F(DaoBulkReadTest, AHalfReadQueryLetsWritesThroughAndEndsWithTheDatabase) {
    auto db = Open();
    // The recordset stands on its first row and is never moved before the write, so its read is
    // still open while "Titles" is changed.
    auto rows = db->CreateQueryDef(QString(), QStringLiteral("select * from Verses order by id"))->OpenRecordset(dao::dbOpenForwardOnly);
    ASSERT_FALSE(rows->Eof());
    auto table = db->OpenRecordset(QStringLiteral("Titles"), dao::dbOpenTable);
    table->AddNew();
    table->Fields(QStringLiteral("chpver")) = QStringLiteral("9:9");
    table->Fields(QStringLiteral("title")) = QStringLiteral("Omega");
    EXPECT_NO_THROW(table->Update());
    // Closes the database while the recordset object is still alive. The two calls after it must
    // end in an error instead of reaching into a closed connection.
    db->Close();
    EXPECT_NE(ReasonOf([&] { rows->MoveNext(); }), QStringLiteral("<no error>"));
    EXPECT_NE(ReasonOf([&] { rows->Fields(QStringLiteral("id")).Long(); }), QStringLiteral("<no error>"));
}

// A column of no declared type keeps each value as stored: text, whole and
// real numbers, no value, bytes, text that spells a number. The fast reads
// of a forward-only row (and the shared text of a field read over many rows)
// must give what a snapshot gives, row by row, whatever the value's kind.
TEST_F(DaoBulkReadTest, ForwardOnlyReadsEveryKindOfValueAsTheSnapshot) {
    {
        // The table is made through SQLite itself because CreateTable takes a field type for each
        // field, and this column must have none. SQLite converts nothing on the way into such a
        // column: '12' stays text and 3.0 stays a real number.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.toUtf8().constData(), &raw), SQLITE_OK);
        // The text 'kjv' comes twice in a row and then returns after a number and after a null. A
        // shared text therefore has to be reused on a repeat, yet must not survive a change of
        // value or of kind.
        const char* sql =
            "create table Mixed (id integer, v);"
            "insert into Mixed values (1, 'kjv'), (2, 'kjv'), (3, 7), (4, 'kjv'), (5, 7.5), (6, null), (7, 'kjv'),"
            " (8, x'6b6a76'), (9, '12'), (10, 'web'), (11, 'web'), (12, 3.0), (13, 'k\xc3\xa9');";
        ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
        // The raw connection is closed before the file is opened through the layer, so the new
        // table is complete on disk by then.
        sqlite3_close(raw);
    }
    auto db = Open();
    const QString sql = QStringLiteral("select id, v from Mixed order by id");
    auto snapshot = db->CreateQueryDef(QString(), sql)->OpenRecordset(dao::dbOpenSnapshot);
    auto forward = db->CreateQueryDef(QString(), sql)->OpenRecordset(dao::dbOpenForwardOnly);
    // One cache serves the whole run of rows; with a new one for each row there would never be an
    // earlier text to mix up with the present one.
    dao::TextCache cache;
    // Taken once before the loop and used on each row, so the reference has to follow the
    // recordset to its current row and not stay with the first.
    const dao::FieldRef v = forward->Fields(QStringLiteral("v"));
    int rows = 0;
    // Both recordsets step together, and the assertion inside stops the test if the forward-only
    // one runs out of rows first.
    for (; !snapshot->Eof(); snapshot->MoveNext(), forward->MoveNext(), ++rows) {
        ASSERT_FALSE(forward->Eof());
        const QString expected = snapshot->Fields(QStringLiteral("v")).Text();
        SCOPED_TRACE(expected.toStdString());
        EXPECT_EQ(forward->Fields(QStringLiteral("id")).Long(), snapshot->Fields(QStringLiteral("id")).Long());
        EXPECT_EQ(v.Text(cache), expected);
        EXPECT_EQ(v.Text(), expected);
        EXPECT_EQ(v.Text(cache), expected);  // read twice on one row
        // Long() may refuse some kinds of value. The reason of the snapshot's refusal, or "<no
        // error>", is what the forward-only read has to give too.
        const QString wholeNumber = ReasonOf([&] { snapshot->Fields(QStringLiteral("v")).Long(); });
        EXPECT_EQ(ReasonOf([&] { v.Long(); }), wholeNumber);
        // The numbers are compared only where reading them raised no error, since otherwise the
        // call itself would throw out of the test.
        if (wholeNumber == QStringLiteral("<no error>")) EXPECT_EQ(v.Long(), snapshot->Fields(QStringLiteral("v")).Long());
    }
    // Thirteen rows were inserted. The count also shows that the loop ran at all.
    EXPECT_EQ(rows, 13);
    EXPECT_TRUE(forward->Eof());
    // The cache still holds text from the last row, but at the end of the recordset a read must
    // fail and not answer from it.
    EXPECT_EQ(ReasonOf([&] { v.Text(cache); }), QStringLiteral("no current row"));
}

// ------------------------------------------------------------ many keys at once

// A table whose key field holds duplicates (index "ByKey" not unique), with
// `filler` further rows, and a number-keyed index.
void MakeMarksFile(const QString& path, int filler) {
    auto db = dao::CreateDatabase(path, kPassword);
    db->CreateTable(QStringLiteral("Marks"), {{QStringLiteral("tagkey"), dao::FieldType::Text},
                                              {QStringLiteral("num"), dao::FieldType::Long},
                                              {QStringLiteral("content"), dao::FieldType::Memo}});
    db->CreateIndex(QStringLiteral("Marks"), {QStringLiteral("ByKey"), {QStringLiteral("tagkey")}, false});
    db->CreateIndex(QStringLiteral("Marks"), {QStringLiteral("ByNum"), {QStringLiteral("num")}, false});
    db->BeginBulk();
    auto rs = db->OpenRecordset(QStringLiteral("Marks"), dao::dbOpenTable);
    // A null key or content leaves that field unassigned in the new row. The test is isNull and
    // not isEmpty, so an empty string would still be stored.
    const auto add = [&](const QString& key, qint64 num, const QString& content) {
        rs->AddNew();
        if (!key.isNull()) rs->Fields(QStringLiteral("tagkey")) = key;
        rs->Fields(QStringLiteral("num")) = num;
        if (!content.isNull()) rs->Fields(QStringLiteral("content")) = content;
        rs->Update();
    };
    add(QStringLiteral("1:1:2"), 7, QStringLiteral("55,3,INOTB"));
    // The two rows with key 1:1:1 differ only in content, so a lookup shows which one it took. The
    // one stored first is the one expected.
    add(QStringLiteral("1:1:1"), 3, QStringLiteral("first of two"));
    add(QStringLiteral("1:1:1"), 3, QStringLiteral("second of two"));
    add(QStringLiteral("A:1"), 5, QStringLiteral("upper case"));
    add(QStringLiteral("a:1"), 5, QStringLiteral("lower case"));
    add(QStringLiteral("2:3:4"), 9, QString());  // a row without content
    add(QString::fromUtf8("神:1"), 11, QString::fromUtf8("太初"));
    add(QStringLiteral("7"), 12, QStringLiteral("a key like a number"));
    // Thirty keys to a chapter: i = 0 gives 9:1:1, i = 29 gives 9:1:30 and i = 30 gives 9:2:1. The
    // numbers start at 100 and so stay clear of the 3 to 12 used by the rows above.
    for (int i = 0; i < filler; ++i) add(QStringLiteral("9:%1:%2").arg(i / 30 + 1).arg(i % 30 + 1), 100 + i, QStringLiteral("filler %1").arg(i));
    rs->Close();
    db->EndBulk();
    db->Close();
}

// Entry i of both lists belongs to key i. The flag is needed because a missing key and a row
// without content both read as empty text.
struct SeekResult {
    QStringList texts;
    std::vector<bool> found;
};

// What one Seek per key reads.
SeekResult SeekOneByOne(dao::Database& db, const QString& table, const QString& index, const QStringList& keys,
                        const QString& field) {
    auto rs = db.OpenLookup(table, index);
    SeekResult result;
    for (const QString& key : keys) {
        rs->Seek(QStringLiteral("="), key);
        result.found.push_back(!rs->NoMatch());
        // A field is read only after a match, since a Seek that failed has no row to read from.
        result.texts << (rs->NoMatch() ? QString() : rs->Fields(field).Text());
    }
    return result;
}

// The parameter is the number of filler rows added to the eight fixed ones, so each test runs
// against files of different size.
class DaoSeekEachTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("marks.dat"));
        MakeMarksFile(path_, GetParam());
    }
    void TearDown() override { codepage::SetCharsPerHanzi(1); }

    QTemporaryDir dir_;
    QString path_;
};

// Key lists short and long against tables small and large, so that both the
// seeks and the single pass are taken; each must read what Seek reads.
TEST_P(DaoSeekEachTest, ReadsWhatOneSeekPerKeyReads) {
    QStringList many;
    // Built by the same rule as the filler keys. Of these 400 keys none is found with no filler,
    // 40 with a filler of 40, ending at 9:2:10, and all of them with 2000.
    for (int i = 0; i < 400; ++i) many << QStringLiteral("9:%1:%2").arg(i / 30 + 1).arg(i % 30 + 1);
    const struct {
        const char* what;
        const char* index;
        const char* field;
        QStringList keys;
    } cases[] = {
        {"one key", "ByKey", "content", {QStringLiteral("1:1:2")}},
        {"a miss", "ByKey", "content", {QStringLiteral("1:1:3")}},
        {"the first of equal keys", "ByKey", "content", {QStringLiteral("1:1:1")}},
        {"case and blanks count", "ByKey", "content",
         {QStringLiteral("a:1"), QStringLiteral("A:1"), QStringLiteral("A:1 "), QStringLiteral(" a:1"), QString()}},
        {"repeated keys", "ByKey", "content",
         {QStringLiteral("1:1:1"), QStringLiteral("x"), QStringLiteral("1:1:1"), QStringLiteral("1:1:2"), QStringLiteral("x")}},
        {"a row without content", "ByKey", "content", {QStringLiteral("2:3:4"), QStringLiteral("1:1:2")}},
        {"another field", "ByKey", "num", {QStringLiteral("1:1:1"), QStringLiteral("2:3:4"), QStringLiteral("7")}},
        {"text keys on a number index", "ByNum", "tagkey",
         {QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("x"), QStringLiteral("5")}},
        {"no keys", "ByKey", "content", {}},
        {"many keys, some missing", "ByKey", "content", many + QStringList{QStringLiteral("1:1:1"), QStringLiteral("0:0")}},
    };
    auto db = dao::OpenDatabase(path_, true, true, Connect());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString field = QString::fromLatin1(c.field);
        // The expected result comes from a lookup of its own, so SeekEach starts on one that no
        // Seek has moved.
        const SeekResult expected = SeekOneByOne(*db, QStringLiteral("Marks"), QString::fromLatin1(c.index), c.keys, field);
        auto lookup = db->OpenLookup(QStringLiteral("Marks"), QString::fromLatin1(c.index));
        std::vector<bool> found;
        const QStringList texts = lookup->SeekEach(c.keys, field, &found);
        EXPECT_EQ(texts, expected.texts);
        EXPECT_EQ(found, expected.found);
        // SeekEach leaves the lookup without a current row, so a caller cannot go on reading
        // fields from it afterwards.
        EXPECT_TRUE(lookup->Eof());
        // This needs its own check because Qt treats a null and an empty QString as equal, and the
        // comparison of the lists would let either pass.
        for (const QString& text : texts) EXPECT_FALSE(text.isNull());  // a miss reads "" as a field without value does
    }
    // The cases are not all misses: the comparison above has something to compare.
    const SeekResult sample = SeekOneByOne(*db, QStringLiteral("Marks"), QStringLiteral("ByKey"), {QStringLiteral("1:1:1")},
                                           QStringLiteral("content"));
    EXPECT_EQ(sample.texts, QStringList{QStringLiteral("first of two")});
}

TEST_P(DaoSeekEachTest, KeysInBytePairTextFindTheirRows) {
    // Set after SetUp wrote the file with a width of 1. The key therefore reaches the lookup in
    // another form than the one it was stored from, and the content comes back converted as well.
    codepage::SetCharsPerHanzi(2);
    auto db = dao::OpenDatabase(path_, true, true, Connect());
    auto lookup = db->OpenLookup(QStringLiteral("Marks"), QStringLiteral("ByKey"));
    const QStringList keys{codepage::ToProgramText(QString::fromUtf8("神:1")), QStringLiteral("1:1:2")};
    std::vector<bool> found;
    EXPECT_EQ(lookup->SeekEach(keys, QStringLiteral("content"), &found),
              (QStringList{codepage::ToProgramText(QString::fromUtf8("太初")), QStringLiteral("55,3,INOTB")}));
    EXPECT_EQ(found, (std::vector<bool>{true, true}));
}

// Gives tables of 8, 48 and 2008 rows.
INSTANTIATE_TEST_SUITE_P(TableSizes, DaoSeekEachTest, ::testing::Values(0, 40, 2000));

// LIKE folds letters the same way whether a value is all ASCII or not.
TEST(DaoLikeFolding, AsciiAndOtherValuesFoldAlike) {
    // Upper and lower case ASCII letters differ by 32, and so do the signs "[" and "{" or "@" and
    // "`". A fold that shifted these signs too would make them equal, which the false cases rule
    // out. A pattern without a star must cover the whole value, so "the" does not match "THE "
    // with its blank. In the long values the deciding text lies beyond the first sixteen
    // characters: "[@" starts at index 16.
    const struct {
        const char* pattern;
        const char* value;  // UTF-8
        bool match;
    } cases[] = {
        {"*THE*", "in the end", true},
        {"the", "THE", true},
        {"the", "THE ", false},
        {"*king*", "the \u212Aing", true},  // the Kelvin sign folds to k
        {"*s*", "\u017F", true},            // and the long s to s
        {"*\u00e9*", "\u00c9COLE", true},
        {"*the*", "th\u00e9", false},
        {"*[*", "a[b", true},               // signs beside the letters stay themselves
        {"*[*", "a{b", false},
        {"*@*", "`", false},
        {"*z*", "Z\u00e9", true},
        // The same in values long enough to be folded sixteen bytes at a time.
        {"*the end", "AT THE VERY LAST, THE END", true},
        {"*[@*", "0123456789abcdef[@ and more text", true},
        {"*{`*", "0123456789abcdef[@ and more text", false},
        {"*\u00e9cole*", "0123456789ABCDEF \u00c9COLE", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dao::LikeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.value)), c.match) << c.pattern << " ~ " << c.value;
    }
}

TEST_F(DaoBulkReadTest, SeekEachIsForLookupsAndNamedFields) {
    auto db = Open();
    auto table = db->OpenRecordset(QStringLiteral("Verses"), dao::dbOpenTable);
    // The index is set so that the refusal below comes from the kind of recordset and not from a
    // missing index.
    table->SetIndex(QStringLiteral("PrimaryKey"));
    EXPECT_NE(ReasonOf([&] { table->SeekEach({QStringLiteral("1:1")}, QStringLiteral("content")); }).indexOf(QStringLiteral("lookup")), -1);
    auto lookup = db->OpenLookup(QStringLiteral("Verses"), QStringLiteral("PrimaryKey"));
    EXPECT_EQ(ReasonOf([&] { lookup->SeekEach({QStringLiteral("1:1")}, QStringLiteral("nofield")); }),
              QStringLiteral("missing field \"nofield\""));
}

}  // namespace
