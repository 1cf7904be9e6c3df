// The build of the main database as a whole: a bad source stops it with its
// file and line, the build is stamped, and the user's rows are never lost to
// a rebuild.
#include "startup/UserDatabase.h"
#include "tests/databuilder/DataBuildFixture.h"
#include "tools/databuilder/MainDatabase.h"
#include "tools/databuilder/TsvSource.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace databuilder;
using namespace databuilder_test;

namespace {

// Builds the main database in a temporary directory and checks what each build leaves behind. A
// test runs Build() once or more, compares the returned outcome with what stood at MainPath()
// before, then reopens the file with this connect string to look at tables, user rows and stamp.
// The build context is shared state: once a test has switched it to an altered copy of the
// sources, its later builds read that copy. Handles on the file are closed before the next build
// replaces it.
const QString kConnect = QString(";pwd=") + kTestPassword;

class MainDatabaseBuild : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApp();
        ASSERT_TRUE(dir_.isValid());
        ctx_ = ContextFor(dir_.path());
    }

    // Passes nullptr, so no extra step runs. The log is kept in log_ only when the build returns;
    // after a build that throws, log_ still holds the text of the one before.
    MainDbOutcome Build() {
        QString log;
        QTextStream out(&log);
        const auto outcome = BuildMainDatabase(ctx_, kTestPassword, nullptr, out);
        out.flush();
        log_ = log;
        return outcome;
    }

    QString MainPath() const { return QDir(dir_.path()).filePath(kMainDbName); }

    // Adds one row the way the program would, leaving "id" unset. The third argument of
    // OpenDatabase is false here because the row is written; the openings that only read pass
    // true.
    void AddBookmark(const QString& title) {
        auto db = dao::OpenDatabase(MainPath(), true, false, kConnect);
        auto rs = db->OpenRecordset("BookMark");
        rs->AddNew();  // "id" is the database's to give, as the bookmark store expects
        rs->Fields("title") = title;
        rs->Fields("date") = "12/12/2026 18:00";
        rs->Fields("content") = "1|1|1|0.5|0.5|1";
        // A row begun with AddNew is stored by Update; without this call it would be dropped.
        rs->Update();
        rs->Close();
        db->Close();
    }

    // Sets no index, so the titles come in the table's own order, which the callers expect to be
    // the order of adding.
    QStringList BookmarkTitles(const QString& path) {
        auto db = dao::OpenDatabase(path, true, true, kConnect);
        auto rs = db->OpenRecordset("BookMark");
        QStringList titles;
        for (; !rs->Eof(); rs->MoveNext()) titles << rs->Fields("title").Text();
        rs->Close();
        return titles;
    }

    // A copy of the repository's sources whose `file` has `line` appended.
    void UseSourcesWithExtraLine(const QString& file, const QByteArray& line) {
        // The copy lies in the test's own directory and goes away with it. QFile::copy does not
        // overwrite, so a second call within one test would fail at the assertion below.
        const QString copy = QDir(dir_.path()).filePath("sources");
        QDirIterator it(SourcesDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            // Cuts the source root off and keeps the rest with its slash: with the root "/r",
            // "/r/main/string.tsv" becomes "/main/string.tsv" under the copy.
            const QString to = copy + from.mid(SourcesDir().size());
            QDir().mkpath(QFileInfo(to).path());
            ASSERT_TRUE(QFile::copy(from, to));
        }
        // Only files in "main" can be extended. The line is appended as it is, so the caller
        // supplies the closing newline, and the file must already end in one or the text would
        // join its last row.
        QFile f(copy + "/main/" + file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(line);
        f.close();
        ctx_.sourceDir = copy;
    }

    // Declared first and so destroyed last, after the members that refer to paths inside it.
    QTemporaryDir dir_;
    BuildContext ctx_;
    QString log_;
};

TEST_F(MainDatabaseBuild, FirstBuildCreatesTheMainDatabase) {
    EXPECT_EQ(Build(), MainDbOutcome::Created);
    EXPECT_TRUE(QFile::exists(MainPath()));
    // The file used while building must be gone once the build has succeeded.
    EXPECT_FALSE(QFile::exists(QDir(dir_.path()).filePath(kBuildingName)));
    auto db = dao::OpenDatabase(MainPath(), true, true, kConnect);
    EXPECT_TRUE(db->HasTable("string"));
    EXPECT_TRUE(db->HasTable("BookMark"));
}

TEST_F(MainDatabaseBuild, BookmarkAndColourMarkRowsAreNumberedByTheDatabase) {
    // The bookmark store keeps the id the database gave a new row; the colour
    // mark store appends rows without an id and deletes them by index "Id".
    ASSERT_EQ(Build(), MainDbOutcome::Created);
    auto db = dao::OpenDatabase(MainPath(), true, false, kConnect);
    for (const auto& [table, index] : {std::pair{"BookMark", "PrimaryKey"}, std::pair{"MarkColor", "Id"}}) {
        auto rs = db->OpenRecordset(table);
        rs->SetIndex(index);
        std::vector<qint64> ids;
        for (int i = 0; i < 3; ++i) {
            rs->AddNew();
            rs->Fields(QString(table) == "BookMark" ? "title" : "MarkArea") = QString("row %1").arg(i);
            // The id is read between AddNew and Update: the number is already given while the row
            // is still pending.
            ids.push_back(rs->Fields("id").Long());
            rs->Update();
        }
        EXPECT_EQ(ids, (std::vector<qint64>{1, 2, 3})) << table;
        for (qint64 id : ids) {
            rs->Seek("=", id);
            EXPECT_FALSE(rs->NoMatch()) << table << ": no stored row has the id " << id;
        }
        rs->Seek("=", 2);
        ASSERT_FALSE(rs->NoMatch()) << table;
        rs->Delete();
        rs->AddNew();
        // Rows 1 and 3 are left at this point, and the new row gets 4, so the gap at 2 is not
        // filled.
        EXPECT_EQ(rs->Fields("id").Long(), 4) << table << ": a deleted row's number is not given again";
        // Drops the pending row, so the table is left with the two stored ones.
        rs->CancelUpdate();
        rs->Close();
    }
}

TEST_F(MainDatabaseBuild, RebuildCarriesTheUserRowsOfTheOldMainDatabase) {
    // The layout until now kept the user's rows here; the program takes them
    // over from the new file at its first start, so the new file holds them.
    ASSERT_EQ(Build(), MainDbOutcome::Created);
    AddBookmark("创1:1");
    AddBookmark("second");
    {
        // The inner block closes this handle before the rebuild. Unlike the bookmark's, the id of
        // a "find" row is set by hand.
        auto db = dao::OpenDatabase(MainPath(), true, false, kConnect);
        auto rs = db->OpenRecordset("find");
        rs->AddNew();
        rs->Fields("id") = 1;
        rs->Fields("condition") = "love";
        rs->Update();
        rs->Close();
    }
    EXPECT_EQ(Build(), MainDbOutcome::CarriedUser);
    EXPECT_EQ(BookmarkTitles(MainPath()), (QStringList{"创1:1", "second"}));
    // Two bookmarks and one search make 3: the count runs over all the user tables, not just
    // "BookMark".
    EXPECT_EQ(CountUserRows(MainPath(), kTestPassword), 3);
    EXPECT_TRUE(log_.contains("carrying its 3 rows")) << log_.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(dir_.path()).filePath("vorla.idx.new"))) << "no build is left beside it";
    auto db = dao::OpenDatabase(MainPath(), true, true, kConnect);
    EXPECT_TRUE(db->HasTable("string"));
    EXPECT_EQ(ReadStamp(*db).size(), 64);
}

TEST_F(MainDatabaseBuild, RebuildReplacesAMainDatabaseWithoutUserRows) {
    ASSERT_EQ(Build(), MainDbOutcome::Created);
    // An empty leftover must neither stop the rebuild nor survive it. With no user rows in the old
    // database, the outcome is Replaced and not CarriedUser.
    QFile leftover(QDir(dir_.path()).filePath("vorla.idx.new"));  // what earlier builders left
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    EXPECT_EQ(Build(), MainDbOutcome::Replaced);
    EXPECT_FALSE(QFile::exists(QDir(dir_.path()).filePath("vorla.idx.new")));
}

TEST_F(MainDatabaseBuild, RebuildMovesAsideAMainDatabaseItCannotRead) {
    // Plain text stands where the database should be before any build has run, so the builder
    // cannot tell whether it holds user rows.
    QFile f(MainPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database, but maybe the user's");
    f.close();
    EXPECT_EQ(Build(), MainDbOutcome::KeptAside);
    QFile aside(QDir(dir_.path()).filePath(kUnreadableName));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The unreadable file is moved with its bytes unchanged, so nothing in it is lost.
    EXPECT_EQ(aside.readAll(), QByteArray("not a database, but maybe the user's"));
    EXPECT_TRUE(log_.contains("cannot be opened")) << log_.toStdString();
    EXPECT_EQ(CountUserRows(MainPath(), kTestPassword), 0) << "a fresh build is in place";
}

TEST_F(MainDatabaseBuild, TheStampNamesTheProgramTablesNotTheUserRows) {
    // Opens the file anew for each reading, because every build puts another file in its place,
    // and closes it on return so that the next build can do so.
    auto stamp = [&] {
        auto db = dao::OpenDatabase(MainPath(), true, true, kConnect);
        return ReadStamp(*db);
    };
    ASSERT_EQ(Build(), MainDbOutcome::Created);
    const QString first = stamp();
    EXPECT_EQ(first.size(), 64);
    AddBookmark("kept");
    ASSERT_EQ(Build(), MainDbOutcome::CarriedUser);
    EXPECT_EQ(stamp(), first) << "the same sources give the same stamp, user rows or not";

    // A well-formed row, so this build succeeds; only the content of a program table differs from
    // the first build.
    UseSourcesWithExtraLine("string.tsv", "9999\tx\ty\tm\n");
    ASSERT_EQ(Build(), MainDbOutcome::CarriedUser);
    EXPECT_NE(stamp(), first) << "another interface text, another stamp";
    EXPECT_EQ(BookmarkTitles(MainPath()), QStringList{"kept"});
}

TEST_F(MainDatabaseBuild, MalformedRowStopsTheBuildAndLeavesTheOldDatabase) {
    ASSERT_EQ(Build(), MainDbOutcome::Created);
    AddBookmark("kept");
    // string.tsv has a header and rows; a row with a word for its code is wrong.
    UseSourcesWithExtraLine("string.tsv", "abc\tx\ty\tz\n");
    // Reads the altered copy, since the context now points there.
    QFile src(ctx_.sourceDir + "/main/string.tsv");
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    // The added row ends with the last newline, so the number of newlines is its line number:
    // after three earlier lines it is the fourth, and there are four newlines.
    const int badLine = src.readAll().count('\n');
    try {
        Build();
        FAIL() << "built from a malformed source";
    } catch (const SourceError& e) {
        EXPECT_TRUE(e.File().endsWith("main/string.tsv")) << e.File().toStdString();
        EXPECT_EQ(e.Line(), badLine);
    }
    // The failed build came after the bookmark was added, so finding it shows that the old file
    // was left in place.
    EXPECT_EQ(BookmarkTitles(MainPath()), QStringList{"kept"});
}

TEST_F(MainDatabaseBuild, RowWithMissingFieldStopsTheBuild) {
    // Three fields only, where the table's rows also carry the book names.
    UseSourcesWithExtraLine("volume.tsv", "67\tExtra\t1\n");
    try {
        Build();
        FAIL();
    } catch (const SourceError& e) {
        EXPECT_TRUE(e.File().endsWith("main/volume.tsv"));
        // The header and the 66 books stand before the added row, so its line number must be above
        // 66.
        EXPECT_GT(e.Line(), 66);
    }
    // There was no database before this build, so a failure must leave neither a finished file nor
    // a partly built one.
    EXPECT_FALSE(QFile::exists(MainPath()));
    EXPECT_FALSE(QFile::exists(QDir(dir_.path()).filePath(kBuildingName)));
}

TEST_F(MainDatabaseBuild, KeyGivenTwiceNamesBothLines) {
    UseSourcesWithExtraLine("string.tsv", "007\tx\ty\tz\n");  // code 7 is there already
    try {
        Build();
        FAIL();
    } catch (const SourceError& e) {
        EXPECT_TRUE(e.File().endsWith("main/string.tsv"));
        // Keys are compared as numbers: "007" and "7" are the same code, and the message gives it
        // as "7".
        EXPECT_TRUE(e.Reason().contains("\"7\"")) << e.Reason().toStdString();
        EXPECT_TRUE(e.Reason().contains("already on line")) << e.Reason().toStdString();
    }
}

TEST_F(MainDatabaseBuild, RunsTheExtraStepOnTheFreshFile) {
    QString log;
    QTextStream out(&log);
    bool ran = false;
    // Calls the builder directly, because Build() passes no extra step.
    BuildMainDatabase(ctx_, kTestPassword, [&](dao::Database& db) {
        ran = true;
        EXPECT_TRUE(db.HasTable("volume"));  // the main tables are there first
        db.CreateTable("VerseSum_test", {{"primarykey", dao::FieldType::Text}});
    }, out);
    EXPECT_TRUE(ran);
    auto db = dao::OpenDatabase(MainPath(), true, true, kConnect);
    // The table made in the step is found in the finished file, so the step worked on the database
    // that was put in place and not on a side copy.
    EXPECT_TRUE(db->HasTable("VerseSum_test"));
}

TEST_F(MainDatabaseBuild, RebuildGivesTheSameTablesAndRows) {
    ASSERT_EQ(Build(), MainDbOutcome::Created);
    // The first dump is kept as text and its database closed by the block, since the second build
    // replaces the file.
    QString first;
    {
        auto db = dao::OpenDatabase(MainPath(), true, true, kConnect);
        first = DumpTables(*db);
    }
    ASSERT_EQ(Build(), MainDbOutcome::Replaced);
    auto db = dao::OpenDatabase(MainPath(), true, true, kConnect);
    EXPECT_EQ(DumpTables(*db), first);
    // Two empty dumps would be equal as well, so the size shows that real content was compared.
    EXPECT_GT(first.size(), 10000);
}

}  // namespace
