// The user's main database damaged in more than one place, met by the real
// program on a copy of the built data set (Ketrin, and Palvo2, which holds
// Chinese as GBK pairs): every user row that can still be read is carried
// into the renewed file, the rows that cannot be are counted, and the file
// as it was is kept beside it under a name nothing had, never over a file
// another put there; a copy a killed renewal left is removed at start; a
// damaged file the user made read-only is said with what to do.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/StartupFixture.h"

#include "platform/Dao.h"
#include "startup/UserDatabase.h"
#include "tools/databuilder/MainSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace userfile_repair_test {

const QString kConnect = QString(";pwd=") + fixture::kMainPassword;
constexpr int kWaitMs = 60000;

QByteArray HashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// How many rows of each user table the fixture holds, and the letter that
// starts each row's marker ("N00750;") in its marked text field.
struct TableFill {
    const char* table;
    int rows;
    char letter;
    const char* markedField;
};
constexpr TableFill kFill[] = {{"NotePad", 1502, 'N', "content"},
                               {"BookMark", 59, 'B', "content"},
                               {"find", 20, 'F', "condition"},
                               {"MarkColor", 401, 'M', "MarkArea"}};

QByteArray Marker(char letter, int n) { return letter + QByteArray::number(n).rightJustified(5, '0') + ';'; }

// Rows as a user's years of notes leave them: every field set, Chinese in
// every text, each row's marker in one field.
void FillUserTables(dao::Database& db) {
    db.BeginTrans();
    for (const TableFill& fill : kFill) {
        const auto& defs = databuilder::UserTables();
        const auto def = std::find_if(defs.begin(), defs.end(), [&](const auto& t) { return t.name == fill.table; });
        ASSERT_NE(def, defs.end());
        auto rs = db.OpenRecordset(fill.table);
        for (int n = 1; n <= fill.rows; ++n) {
            rs->AddNew();
            for (const auto& field : def->fields) {
                if (field.type == dao::FieldType::AutoNumber) continue;
                if (field.type == dao::FieldType::Long)
                    rs->Fields(field.name) = n;
                else if (field.name == "id")
                    rs->Fields(field.name) = QString("%1").arg(n, 6, 10, QChar('0'));
                else if (field.name == fill.markedField)
                    rs->Fields(field.name) = QString::fromLatin1(Marker(fill.letter, n)) +
                                             QString("起初神创造天地。地是空虚混沌，渊面黑暗 %1").arg(n);
                else
                    rs->Fields(field.name) = QString("约翰福音 %1").arg(n);
            }
            rs->Update();
        }
        rs->Close();
    }
    db.CommitTrans();
}

// Every row of `table` as SQLite stores it, its values' bytes joined, in
// stored order; an empty list when the table cannot be read whole.
QList<QByteArray> StoredRows(const QString& path, const QString& table) {
    sqlite3* db = nullptr;
    QList<QByteArray> rows;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, ("select * from \"" + table + "\" order by rowid").toUtf8().constData(), -1, &stmt,
                           nullptr) == SQLITE_OK) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QByteArray row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                row += QByteArray::number(sqlite3_column_type(stmt, c)) + ':' +
                       QByteArray(bytes, sqlite3_column_bytes(stmt, c)) + '\x1f';
            }
            rows << row;
        }
        if (rc != SQLITE_DONE) rows.clear();
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

qint64 PageSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray head = file.read(18);
    if (head.size() < 18) return 0;
    const int size = (uchar(head[16]) << 8) | uchar(head[17]);
    return size == 1 ? 65536 : size;
}

// Overwrites the whole page that holds `marker` with garbage; the markers of
// the rows that were on it, or nothing when it is not found.
QSet<QByteArray> DamagePageHolding(const QString& path, const QByteArray& marker) {
    const qint64 pageSize = PageSize(path);
    QFile file(path);
    if (pageSize == 0 || !file.open(QIODevice::ReadWrite)) return {};
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(marker);
    if (at < 0 || bytes.indexOf(marker, at + 1) >= 0) return {};
    const qint64 page = at / pageSize;
    QSet<QByteArray> onPage;
    static const QRegularExpression kMarker("[NBFM][0-9]{5};");
    const QString content = QString::fromLatin1(bytes.mid(page * pageSize, pageSize));
    for (auto it = kMarker.globalMatch(content); it.hasNext();) onPage << it.next().captured().toLatin1();
    file.seek(page * pageSize);
    file.write(QByteArray(pageSize, '\xA5'));
    return onPage;
}

// The rows of `rows` whose values hold none of `lost`.
QList<QByteArray> Without(const QList<QByteArray>& rows, const QSet<QByteArray>& lost) {
    QList<QByteArray> kept;
    for (const QByteArray& row : rows) {
        bool gone = false;
        for (const QByteArray& marker : lost) gone = gone || row.contains(marker);
        if (!gone) kept << row;
    }
    return kept;
}

class DamagedUserFile : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
        run = std::make_unique<fixture::ProgramRun>(fixture::VersionDbContent{}, GetParam());
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run->Folder().Data()));
        // No logo, no tips window, in the settings of either release.
        ASSERT_TRUE(run->WriteSettingsFile(fixture::kQuietStart +
                                           "[Lumora%202.0]\nNotPlayLogoAviFlag=True\nLoadTipsFlag=False\n"));
    }
    void TearDown() override {
        if (run) ::chmod(QFile::encodeName(UserDb()).constData(), 0600);
    }

    QString UserDb() const { return run->UserData() + "vorla.idx"; }
    QString Idle() const { return run->Folder().Config() + "../idle"; }
    // Starts, reaches idle and quits with Esc; the exit code, `cameUp` whether it was idle.
    int RunToIdleAndQuit(bool* cameUp = nullptr) const {
        QFile::remove(Idle());
        QFile::remove(run->MessageBoxLog());
        const int code = run->Run("touch:" + Idle() + ";key:Escape", {"x"});
        if (cameUp) *cameUp = QFile::exists(Idle());
        return code;
    }
    // A new data folder whose user file the first start made, filled.
    void FilledUserFile() {
        QDir(run->UserData()).removeRecursively();
        bool cameUp = false;
        ASSERT_EQ(RunToIdleAndQuit(&cameUp), 0);
        ASSERT_TRUE(cameUp);
        auto db = dao::OpenDatabase(UserDb(), true, false, kConnect);
        FillUserTables(*db);
    }

    std::unique_ptr<fixture::ProgramRun> run;
};

// A program table gone and one page of a user table damaged: the renewed
// file holds every other row, byte for byte; the message says how many
// could not be read and where the file as it was is kept, unchanged.
TEST_P(DamagedUserFile, EveryReadableRowIsCarriedIntoTheRenewedFileAndTheOldFileKept) {
    struct Case {
        const char* name;
        const char* drop;
        char letter;  // the table whose page is damaged
        int row;      // a row on that page
    };
    const Case cases[] = {{"string gone, a page of notes damaged", "drop table string;", 'N', 750},
                          {"string gone, a page of marks damaged", "drop table string;", 'M', 200},
                          {"volume gone, a page of notes damaged", "drop table volume;", 'N', 1100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilledUserFile();
        QMap<QString, QList<QByteArray>> before;
        for (const TableFill& fill : kFill) before[fill.table] = StoredRows(UserDb(), fill.table);
        ASSERT_EQ(before["NotePad"].size(), 1502);
        ASSERT_EQ(fixture::RunSql(UserDb(), c.drop), "");
        const QSet<QByteArray> lost = DamagePageHolding(UserDb(), Marker(c.letter, c.row));
        ASSERT_GT(lost.size(), 1) << "a page of rows";
        const QByteArray damaged = HashOf(UserDb());

        bool cameUp = false;
        EXPECT_EQ(RunToIdleAndQuit(&cameUp), 0);
        EXPECT_TRUE(cameUp);
        const QString aside = UserDb() + ".unreadable";
        const QStringList said = fixture::Boxes(*run);
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        const QString text = said[0];
        // The built data set's words, simplified under the English locale.
        const QString count = QString("也有 %1 条无法读取").arg(lost.size());
        for (const QString& named : {UserDb(), aside, count})
            EXPECT_TRUE(text.contains(named)) << named.toStdString() << " in " << text.toStdString();
        EXPECT_EQ(HashOf(aside), damaged) << "the file as it was is kept";

        auto db = dao::OpenDatabase(UserDb(), true, false, kConnect);
        EXPECT_EQ(db->IntegrityProblem(), "");
        EXPECT_TRUE(db->HasTable("string"));
        EXPECT_TRUE(db->HasTable("volume"));
        db->Close();
        for (const TableFill& fill : kFill) {
            SCOPED_TRACE(fill.table);
            const QList<QByteArray> carried = StoredRows(UserDb(), fill.table);
            EXPECT_EQ(carried, Without(before[fill.table], lost));
            EXPECT_EQ(carried.size(), before[fill.table].size() - (fill.letter == c.letter ? lost.size() : 0));
        }
        QFile::remove(aside);
    }
}

// A damaged file that is read-only: what is wrong and what to do, in the
// interface's script, the file left as it was.
TEST_P(DamagedUserFile, AReadOnlyFileWhoseProgramTablesAreGoneSaysToMakeItWritableOrRestore) {
    FilledUserFile();
    ASSERT_EQ(fixture::RunSql(UserDb(), "drop table string;"), "");
    ASSERT_EQ(::chmod(QFile::encodeName(UserDb()).constData(), 0444), 0);
    const QByteArray damaged = HashOf(UserDb());
    bool cameUp = true;
    EXPECT_EQ(RunToIdleAndQuit(&cameUp), 1);
    EXPECT_FALSE(cameUp);
    const QStringList said = fixture::Boxes(*run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    QString text = said[0];
    EXPECT_TRUE(text.contains("无法写入")) << "cannot be written: " << text.toStdString();
    EXPECT_TRUE(text.contains("chmod u+w")) << text.toStdString();
    EXPECT_TRUE(text.contains("备份")) << "or restore the backup: " << text.toStdString();
    text.remove(UserDb()).remove("chmod u+w").remove("missing table \"string\"");
    EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]"))) << "no English: " << text.toStdString();
    EXPECT_EQ(HashOf(UserDb()), damaged);
}

// A renewal killed half way left its copy and the copy's journal beside a
// healthy file: the next start, which holds the folder's lock, removes both;
// a start that cannot lock the folder leaves them, as another program's
// renewal may be writing them.
TEST_P(DamagedUserFile, ACopyAKilledRenewalLeftIsRemovedAtStartUnderTheLock) {
    FilledUserFile();
    const QList<QByteArray> notes = StoredRows(UserDb(), "NotePad");
    struct Case {
        const char* name;
        const char* lockError;  // LUMORA_TEST_LOCK_ERROR
        bool removed;
    };
    for (const Case& c : {Case{"locked", "", true}, Case{"the folder cannot be locked", "37", false}}) {
        SCOPED_TRACE(c.name);
        const QString part = UserDb() + ".part";
        QFile::remove(part);
        QFile::remove(part + "-journal");
        ASSERT_TRUE(QFile::copy(fixture::BuiltDataDir() + "/vorla.idx", part));
        QFile journal(part + "-journal");
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(4096, '\x11'));
        journal.close();
        run->SetEnvironment("LUMORA_TEST_LOCK_ERROR", c.lockError);
        bool cameUp = false;
        EXPECT_EQ(RunToIdleAndQuit(&cameUp), 0);
        EXPECT_TRUE(cameUp);
        EXPECT_EQ(!QFile::exists(part), c.removed);
        EXPECT_EQ(!QFile::exists(part + "-journal"), c.removed);
        EXPECT_EQ(StoredRows(UserDb(), "NotePad"), notes);
    }
}

// A file made under the chosen name between the look and the move stays as
// it is: the unreadable file takes the next free name.
TEST_P(DamagedUserFile, AFileMadeUnderTheChosenNameMeanwhileIsNeverReplaced) {
    struct Case {
        const char* name;
        bool zeroFilled;  // else a program table gone and a page of notes damaged
    };
    for (const Case& c : {Case{"not a database", true}, Case{"rows that cannot be read", false}}) {
        SCOPED_TRACE(c.name);
        FilledUserFile();
        if (c.zeroFilled) {
            QFile file(UserDb());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(QByteArray(file.size(), '\0')), file.size());
        } else {
            ASSERT_EQ(fixture::RunSql(UserDb(), "drop table string;"), "");
            ASSERT_FALSE(DamagePageHolding(UserDb(), Marker('N', 600)).isEmpty());
        }
        const QByteArray damaged = HashOf(UserDb());
        const QString paused = run->Folder().Config() + "../aside-paused";
        QFile::remove(paused);
        run->SetEnvironment("LUMORA_TEST_ASIDE_PAUSE", paused);
        QFile::remove(Idle());
        QFile::remove(run->MessageBoxLog());
        QProcess process;
        run->Start(process, "touch:" + Idle() + ";key:Escape", {"x"});
        ASSERT_TRUE(process.waitForStarted());
        ASSERT_TRUE(fixture::WaitForFile(paused, kWaitMs)) << "the program chose a name to keep the file under";
        const QString aside = UserDb() + ".unreadable";
        {
            QFile mine(aside);
            ASSERT_TRUE(mine.open(QIODevice::NewOnly));
            mine.write("mine");
        }
        ASSERT_TRUE(QFile::remove(paused));
        EXPECT_EQ(fixture::Finish(process), 0);
        EXPECT_TRUE(QFile::exists(Idle()));
        QFile mine(aside);
        ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
        EXPECT_EQ(mine.readAll(), "mine") << "what another made stays";
        EXPECT_EQ(HashOf(aside + "-2"), damaged) << "the file is kept under the next name";
        const QStringList said = fixture::Boxes(*run);
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].contains(aside + "-2")) << said[0].toStdString();
        QFile::remove(aside);
        QFile::remove(aside + "-2");
        run->SetEnvironment("LUMORA_TEST_ASIDE_PAUSE", "");
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, DamagedUserFile, ::testing::Values("Ketrin", "Palvo2"));

}  // namespace userfile_repair_test
