// Making a table of one data file like another's, and dropping one: fields,
// named indexes, rows and numbering as they were there; a failure, or a
// transaction rolled back, leaves the file as it was.
#include "platform/Dao.h"
#include "tests/dao/DaoFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace daotest;

namespace dao_copytable_test {

// Every row of `table` in stored order, every field as its value and kind.
QStringList Rows(dao::Database& db, const QString& table) {
    QStringList rows;
    auto rs = db.OpenRecordset(table);
    // The names come from the table itself, so a copy with a field missing, added or moved gives
    // different rows.
    const QStringList fields = rs->FieldNames();
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList values;
        for (const QString& field : fields) {
            const QVariant v = rs->Fields(field).Value();
            // The type name is part of the text so that a number and its spelling as text do not
            // pass as equal: a QVariant holding the double 2.5 under "w" gives "w=double:2.5". An
            // invalid QVariant has no type name and is written as "null".
            values << QString("%1=%2:%3").arg(field, v.typeName() ? v.typeName() : "null", v.toString());
        }
        rows << values.join(' ');
    }
    return rows;
}

class DaoCopyTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        MakeSampleFile(dir_.filePath("source.dat"));
        source_ = dao::OpenDatabase(dir_.filePath("source.dat"), false, false, Connect());
        // Pictures, nothing at all, and numbers given by the database, one deleted.
        source_->CreateTable("Marks", {{"id", dao::FieldType::AutoNumber}, {"pic", dao::FieldType::Binary},
                                       {"w", dao::FieldType::Double}, {"t", dao::FieldType::Text}});
        source_->CreateIndex("Marks", {"Id", {"id"}, true});
        auto rs = source_->OpenRecordset("Marks");
        // The first row gets a value in each field but the id, and the other two are stored with
        // nothing assigned. The database numbers them 1, 2 and 3.
        for (int n = 0; n < 3; ++n) {
            rs->AddNew();
            if (n == 0) {
                // The length is given because the data starts with a zero byte; taken as a plain C
                // string it would be empty.
                rs->Fields("pic") = QByteArray("\x00\x01\xff", 3);
                rs->Fields("w") = 2.5;
                rs->Fields("t") = QString("创 %1").arg(n);
            }
            rs->Update();
        }
        // Removes row 3, so the highest number ever given is now above the highest one present.
        // The numbering check after the copy depends on this difference.
        rs->MoveLast();
        rs->Delete();
        rs->Close();
        target_ = dao::CreateDatabase(dir_.filePath("target.dat"), kPassword);
    }

    // Members are destroyed in reverse order, so both databases are closed before the directory
    // with their files is removed. Keep it declared first.
    QTemporaryDir dir_;
    std::unique_ptr<dao::Database> source_;
    std::unique_ptr<dao::Database> target_;
};

TEST_F(DaoCopyTableTest, MakesTheSameFieldsIndexesRowsAndNumbering) {
    // Asks for "verses" in lower case. The lookup ignores case, and the check below expects the
    // copy to bear the source's own spelling, "Verses".
    for (const char* table : {"verses", "Titles", "Marks"}) target_->CopyTable(*source_, table);
    EXPECT_EQ(target_->TableNames(), (QStringList{"Verses", "Titles", "Marks"}));
    for (const char* table : {"Verses", "Titles", "Marks"}) {
        EXPECT_EQ(Rows(*target_, table), Rows(*source_, table)) << table;
        // Two tables without rows would also compare equal, so each copy is shown to hold some.
        EXPECT_FALSE(Rows(*target_, table).isEmpty()) << table;
    }
    auto verses = target_->OpenRecordset("Verses");
    verses->SetIndex("PrimaryKey");
    // Finds a row through the copied index by name, which shows that the index covers the right
    // field and not merely that it exists.
    verses->Seek("=", "1:2");
    ASSERT_FALSE(verses->NoMatch());
    EXPECT_EQ(verses->Fields("id").Long(), 30);
    EXPECT_NO_THROW(verses->SetIndex("Id"));
    verses->Close();

    auto marks = target_->OpenRecordset("Marks");
    marks->AddNew();
    // AddNew already shows the number before anything is stored. Counting on from the highest id
    // present would give 3 again, as row 3 was deleted in the source.
    EXPECT_EQ(marks->Fields("id").Long(), 4) << "the number deleted in the source is not given again";
    marks->CancelUpdate();
    marks->Close();

    QString firstTitle;
    {
        auto rs = source_->OpenRecordset("Titles");
        firstTitle = rs->Fields("title").Text();
    }
    auto dup = target_->OpenRecordset("Titles");
    dup->AddNew();
    // Repeats a title that was copied, so Update has to fail if uniqueness was carried over with
    // the index.
    dup->Fields("title") = firstTitle;
    EXPECT_NE(ReasonOf([&] { dup->Update(); }), "<no error>") << "the unique index came along";
    dup->CancelUpdate();
}

TEST_F(DaoCopyTableTest, WithoutRowsMakesAnEmptyTableOfTheSameShape) {
    // The last argument leaves the rows out. Fields and named indexes must still be made, as the
    // checks below ask.
    target_->CopyTable(*source_, "Verses", false);
    auto rs = target_->OpenRecordset("Verses");
    EXPECT_TRUE(rs->Eof());
    EXPECT_EQ(rs->FieldNames(), source_->OpenRecordset("Verses")->FieldNames());
    EXPECT_NO_THROW(rs->SetIndex("PrimaryKey"));
}

TEST_F(DaoCopyTableTest, RefusesATableThatIsThereOrMissingAndChangesNothing) {
    target_->CopyTable(*source_, "Titles");
    const QStringList before = Rows(*target_, "Titles");
    // The existing table is found without regard to case: "TITLES" clashes with "Titles".
    EXPECT_NE(ReasonOf([&] { target_->CopyTable(*source_, "TITLES"); }).indexOf("already exists"), -1);
    EXPECT_NE(ReasonOf([&] { target_->CopyTable(*source_, "Nowhere"); }).indexOf("missing table"), -1);
    EXPECT_NE(ReasonOf([&] { target_->DropTable("Nowhere"); }).indexOf("missing table"), -1);
    // Three refusals have gone by, and neither a half-made "Nowhere" nor a change to "Titles" may
    // be left behind.
    EXPECT_EQ(target_->TableNames(), QStringList{"Titles"});
    EXPECT_EQ(Rows(*target_, "Titles"), before);
}

// In SQLite, index names are shared by the whole database and not kept per table. An index name
// left behind by the drop would therefore get in the way of the second copy.
TEST_F(DaoCopyTableTest, DropTableTakesTheIndexesAlongSoTheNamesCanComeBack) {
    target_->CopyTable(*source_, "Titles");
    target_->DropTable("titles");
    EXPECT_FALSE(target_->HasTable("Titles"));
    target_->CopyTable(*source_, "Titles");
    auto rs = target_->OpenRecordset("Titles");
    EXPECT_NO_THROW(rs->SetIndex("PrimaryKey"));
    EXPECT_FALSE(rs->Eof());
}

TEST_F(DaoCopyTableTest, ARolledBackTransactionUndoesDropsAndCopies) {
    target_->CopyTable(*source_, "Titles");
    target_->CopyTable(*source_, "Marks");
    const QStringList titles = Rows(*target_, "Titles");
    // Inside the transaction "Marks" is dropped and made again without rows under the same name,
    // so the rollback has to bring back the old table's content and not just find a table of that
    // name.
    target_->BeginTrans();
    target_->DropTable("Titles");
    target_->DropTable("Marks");
    target_->CopyTable(*source_, "Verses");
    target_->CopyTable(*source_, "Marks", false);
    EXPECT_EQ(target_->TableNames(), (QStringList{"Verses", "Marks"}));
    target_->Rollback();
    // The order of the names must be the former one too, with "Titles" first, although the
    // transaction had left "Verses" and "Marks".
    EXPECT_EQ(target_->TableNames(), (QStringList{"Titles", "Marks"}));
    EXPECT_EQ(Rows(*target_, "Titles"), titles);
    EXPECT_EQ(Rows(*target_, "Marks"), Rows(*source_, "Marks"));
    auto rs = target_->OpenRecordset("Titles");
    // Goes beyond the rows: the index must be usable by name again, so what the layer knows of the
    // tables has to follow the rollback as well.
    EXPECT_NO_THROW(rs->SetIndex("PrimaryKey"));
    EXPECT_FALSE(rs->Eof());
}

TEST_F(DaoCopyTableTest, AReadOnlyFileRefusesBoth) {
    auto readOnly = dao::OpenDatabase(dir_.filePath("source.dat"), false, true, Connect());
    EXPECT_NE(ReasonOf([&] { readOnly->DropTable("Titles"); }).indexOf("read-only"), -1);
    // "Titles" is already in this file and is missing from target_, yet the reason must be the
    // read-only file. That check therefore has to come before the ones on the tables.
    EXPECT_NE(ReasonOf([&] { readOnly->CopyTable(*target_, "Titles"); }).indexOf("read-only"), -1);
}

// The index list is the layer's own record of a file whose schema other
// SQLite programs may change; the schema is the truth. List rows it
// contradicts (left by a table dropped, renamed or made again from outside,
// or naming fields the table lacks) neither block making the table again nor
// hide a real index.
struct OutsideChange {
    // Becomes part of the test's name, where GoogleTest accepts no blanks or punctuation.
    const char* name;
    const char* sql;  // run on the file after "Titles" was copied into it
    bool indexed;     // a table "Titles" is left with its index "PrimaryKey"
};

// GoogleTest finds this function by the type of its argument and uses it to print the parameter;
// otherwise it would show the struct as raw bytes.
void PrintTo(const OutsideChange& c, std::ostream* os) { *os << c.name; }

class DaoStaleIndexList : public DaoCopyTableTest, public ::testing::WithParamInterface<OutsideChange> {};

TEST_P(DaoStaleIndexList, TheTableCanBeMadeAgainWithItsIndexes) {
    target_->CopyTable(*source_, "Titles");
    // The layer lets go of the file before it is changed from outside, and the later open has to
    // read the schema and the index list anew.
    target_->Close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir_.filePath("target.dat").toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, GetParam().sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    target_ = dao::OpenDatabase(dir_.filePath("target.dat"), true, false, Connect());
    if (GetParam().indexed) {
        auto rs = target_->OpenRecordset("Titles");
        rs->SetIndex("PrimaryKey");
        rs->MoveFirst();
        EXPECT_FALSE(rs->Eof());
        rs->Close();
    } else if (target_->HasTable("Titles")) {
        auto rs = target_->OpenRecordset("Titles");
        EXPECT_NE(ReasonOf([&] { rs->SetIndex("PrimaryKey"); }), "") << "no index the table lacks";
        rs->Close();
    }
    // Drops whatever the change left, including "Former". SQLite keeps a renamed table's indexes
    // under their old names, so that table must go, index and all, before "Titles" can be copied
    // with its index.
    for (const QString& table : target_->TableNames()) target_->DropTable(table);
    target_->CopyTable(*source_, "Titles");
    EXPECT_EQ(Rows(*target_, "Titles"), Rows(*source_, "Titles"));
    auto rs = target_->OpenRecordset("Titles");
    rs->SetIndex("PrimaryKey");
    rs->MoveFirst();
    ASSERT_FALSE(rs->Eof());
    // With the index set, MoveFirst gives a title known to be in the table, and seeking it shows
    // that the new index finds rows.
    const QVariant first = rs->Fields("title").Value();
    rs->Seek("=", first);
    EXPECT_FALSE(rs->NoMatch());
}

// The first three changes leave no index for "Titles", either because the table is gone or because
// a new one has none. In the last two the index must still work by name: once the list names a
// field the table lacks, once the list has the index but the schema does not. Names in the raw SQL
// are lower case, the way the layer stores them.
INSTANTIATE_TEST_SUITE_P(
    Changes, DaoStaleIndexList,
    ::testing::Values(
        OutsideChange{"TableDropped", "DROP TABLE Titles", false},
        OutsideChange{"TableRenamed", "ALTER TABLE Titles RENAME TO Former", false},
        OutsideChange{"TableMadeAgain", "DROP TABLE Titles; CREATE TABLE Titles (x TEXT)", false},
        OutsideChange{"ListRowNamesAFieldTheTableLacks",
                      "UPDATE __dao_index SET fields = 'gone' WHERE table_key = 'titles'", true},
        OutsideChange{"ListRowForAnIndexDropped", "DROP INDEX titles__primarykey", true}),
    [](const ::testing::TestParamInfo<OutsideChange>& info) { return std::string(info.param.name); });

}  // namespace dao_copytable_test

namespace dao_salvage_test {

using dao_copytable_test::Rows;

// Row 200 gives "R0200;". The fixed width and the closing sign keep one marker from being found
// inside another.
QString Marker(int n) { return QString("R%1;").arg(n, 4, 10, QChar('0')); }

// A file of one table "Notes" of `count` rows, each row's text starting
// with its marker, indexed on "id".
void MakeNotes(const QString& path, int count) {
    auto db = dao::CreateDatabase(path, kPassword);
    db->CreateTable("Notes", {{"id", dao::FieldType::Text}, {"text", dao::FieldType::Memo}});
    db->CreateIndex("Notes", {"Id", {"id"}, true});
    // One transaction around all the rows, so SQLite commits once and not for each row.
    db->BeginTrans();
    auto rs = db->OpenRecordset("Notes");
    for (int n = 1; n <= count; ++n) {
        rs->AddNew();
        rs->Fields("id") = QString::number(n);
        // The filler letter changes with n, so neighbouring rows differ in more than the marker. A
        // row's text is 89 bytes of UTF-8: 6 for the marker, 80 letters and 3 for the last
        // character.
        rs->Fields("text") = Marker(n) + QString(80, QChar('a' + n % 26)) + "创";
        rs->Update();
    }
    rs->Close();
    db->CommitTrans();
    // The file is closed because the damage is done on its bytes directly, and all rows must be in
    // it by then.
    db->Close();
}

// Overwrites the page holding `marker` with garbage; the markers on it.
QStringList DamagePageHolding(const QString& path, const QString& marker) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return {};
    const QByteArray bytes = file.readAll();
    // A SQLite file keeps its page size in bytes 16 and 17 of the header, high byte first: 0x10
    // 0x00 means 4096.
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    const qsizetype at = bytes.indexOf(marker.toLatin1());
    // An empty list stands for a marker not found or a page size not usable. The caller notices by
    // the number of rows lost.
    if (at < 0 || pageSize < 512) return {};
    const qint64 page = at / pageSize;
    QStringList onPage;
    const QByteArray content = bytes.mid(page * pageSize, pageSize);
    // Collects the markers before the page is overwritten. Up to 9999 covers each number that four
    // digits can write.
    for (int n = 1; n <= 9999; ++n)
        if (content.contains(Marker(n).toLatin1())) onPage << Marker(n);
    file.seek(page * pageSize);
    // Covers the whole page including its own header, so nothing on it can be read as rows any
    // more, while the file's length and the other pages stay as they were.
    file.write(QByteArray(pageSize, '\xA5'));
    return onPage;
}

// Two pages of the table damaged, with readable pages between and around
// them: every row off those pages is carried, value for value, the rows on
// them counted; a sound table is carried whole, as CopyTable carries it.
TEST(DaoSalvageTable, CarriesEveryRowOffTheDamagedPagesAndCountsTheRowsOnThem) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.dat");
    MakeNotes(source, 900);
    QStringList before;
    {
        // The block ends both connections before the file is damaged below. Its rows are kept in
        // before, since they could not be read in full afterwards.
        auto sound = dao::OpenToSalvage(source);
        auto copy = dao::CreateDatabase(dir.filePath("sound.dat"), kPassword);
        const dao::SalvagedRows salvaged = copy->SalvageTable(*sound, "Notes");
        EXPECT_FALSE(salvaged.passedOver);
        EXPECT_EQ(salvaged.unreadable, 0);
        before = Rows(*sound, "Notes");
        EXPECT_EQ(Rows(*copy, "Notes"), before);
    }
    QStringList lost = DamagePageHolding(source, Marker(200));
    lost += DamagePageHolding(source, Marker(600));
    // Guards the counts that follow: if no page had been damaged, there would be nothing to pass
    // over.
    ASSERT_GT(lost.size(), 4);

    auto damaged = dao::OpenToSalvage(source);
    auto renewed = dao::CreateDatabase(dir.filePath("renewed.dat"), kPassword);
    const dao::SalvagedRows salvaged = renewed->SalvageTable(*damaged, "Notes");
    EXPECT_TRUE(salvaged.passedOver);
    // The count has to match the markers found on the two pages, although the rows themselves can
    // no longer be read.
    EXPECT_EQ(salvaged.unreadable, lost.size());
    QStringList expected;
    for (const QString& row : before) {
        bool gone = false;
        // A row is taken as lost if it contains any marker from the damaged pages. The rest keep
        // the source's order, so the salvage must carry them in that order as well.
        for (const QString& marker : lost) gone = gone || row.contains(marker);
        if (!gone) expected << row;
    }
    EXPECT_EQ(Rows(*renewed, "Notes"), expected);
    EXPECT_EQ(renewed->IntegrityProblem(), "");
}

}  // namespace dao_salvage_test
