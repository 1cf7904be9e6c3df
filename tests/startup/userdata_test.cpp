// The user's main database in the user's data folder: made from the bundled
// one at the first start (an older bundled file's user rows taken over once),
// its program tables replaced when a new data set is installed while every
// user row stays, a failed or killed update leaving the file as it was, a
// read-only program folder left untouched, and one program per data folder.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/StartupFixture.h"

#include "platform/Dao.h"
#include "platform/MsgBox.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/UserDatabase.h"
#include "tools/databuilder/MainSchema.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace userdata_test {

const QString kConnect = QString(";pwd=") + fixture::kMainPassword;

QByteArray HashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every file under `folder` with the hash of its bytes.
QMap<QString, QByteArray> Snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(folder).relativeFilePath(file), HashOf(file));
    }
    return files;
}

// What a data set ships: the fixture's program tables, UI text 77 reading
// `text77`, one program table of its own (`ownTable`), the empty user
// tables and, unless it is "", the stamp (older data sets have none).
struct DataSet {
    QString stamp;
    QString text77;
    QString ownTable;
    int bulkRows = 0;  // rows of a large program table "bulk", written last
    bool updateTexts = false;  // the texts of a failed update (311, 312, 313, 363) in both scripts
};

void AddText77(dao::Database& db, const QString& text) {
    auto rs = db.OpenRecordset("string");
    rs->AddNew();
    rs->Fields("code") = 77;
    rs->Fields("big5string") = text;
    rs->Fields("gbstring") = text;
    rs->Update();
    rs->Close();
}

void AddUiText(dao::Database& db, int code, const QString& big5, const QString& gb) {
    auto rs = db.OpenRecordset("string");
    rs->AddNew();
    rs->Fields("code") = code;
    rs->Fields("big5string") = big5;
    rs->Fields("gbstring") = gb;
    rs->Update();
    rs->Close();
}

// The caption of the OK button of a real message box, shown and closed here;
// the boxes go to fixture::Messages() again afterwards.
QString ShownOkCaption() {
    // A start that failed asked the application to quit, after which a modal
    // box returns at once: one turn of the main loop clears that request.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    platform::SetMsgBoxSink(nullptr);
    QString caption;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&caption] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(top);
            if (!box || !box->isVisible()) continue;
            caption = box->button(QMessageBox::Ok)->text();
            box->accept();
        }
    });
    closer.start(20);
    platform::MsgBox("text", "title");
    platform::SetMsgBoxSink([](const QString& text, const QString& title) { fixture::Messages().push_back({text, title}); });
    return caption;
}

void AddBulk(dao::Database& db, int rows) {
    db.CreateTable("bulk", {{"n", dao::FieldType::Long}, {"text", dao::FieldType::Memo}});
    auto rs = db.OpenRecordset("bulk");
    for (int n = 0; n < rows; ++n) {
        rs->AddNew();
        rs->Fields("n") = n;
        rs->Fields("text") = QString(300, QChar('a' + n % 26));
        rs->Update();
    }
    rs->Close();
}

void WriteDataSet(const QString& path, const DataSet& set) {
    QFile::remove(path);
    fixture::BuildMainDb(path);
    auto db = dao::OpenDatabase(path, true, false, kConnect);
    AddText77(*db, set.text77);
    db->CreateTable(set.ownTable, {{"x", dao::FieldType::Text}});
    for (const auto& table : databuilder::UserTables()) databuilder::CreateTableFromDef(*db, table);
    if (!set.stamp.isEmpty()) {
        db->CreateTable(kStampTable, {{kStampField, dao::FieldType::Text}});
        auto rs = db->OpenRecordset(kStampTable);
        rs->AddNew();
        rs->Fields(kStampField) = set.stamp;
        rs->Update();
        rs->Close();
    }
    if (set.updateTexts) {
        AddUiText(*db, 311, "無法更新程式的資料表：", "无法更新程序的数据表：");
        AddUiText(*db, 312, "資料檔沒有改動，程式照原樣繼續使用它。", "数据文件没有改动，程序照原样继续使用它。");
        AddUiText(*db, 313, "B313", "G313");
        AddUiText(*db, 363, "B363", "G363");
    }
    if (set.bulkRows > 0) AddBulk(*db, set.bulkRows);
    db->Close();
}

// A new data set (stamp "B") whose last program table, "bulk", is damaged on
// disk: an update has replaced the other tables when it fails there.
void WriteDamagedDataSet(const QString& path, bool updateTexts = false) {
    WriteDataSet(path, {"B", "new", "own_b", 3000, updateTexts});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 40 * 4096);
    file.seek(file.size() - 24 * 4096);
    file.write(QByteArray(20 * 4096, '\xA5'));
}

// `count` rows in every user table, every field set (text with Chinese).
void AddUserRows(dao::Database& db, int count) {
    for (const auto& table : databuilder::UserTables()) {
        auto rs = db.OpenRecordset(table.name);
        for (int n = 1; n <= count; ++n) {
            rs->AddNew();
            for (const auto& field : table.fields) {
                if (field.type == dao::FieldType::AutoNumber) continue;
                if (field.type == dao::FieldType::Long)
                    rs->Fields(field.name) = n * 7;
                else
                    rs->Fields(field.name) = QString("%1 %2 创 %3").arg(table.name, field.name).arg(n);
            }
            rs->Update();
        }
        rs->Close();
    }
}

// Every row of every user table, field by field, in stored order.
QStringList UserRows(dao::Database& db) {
    QStringList rows;
    for (const QString& table : UserTables()) {
        auto rs = db.OpenRecordset(table);
        const QStringList fields = rs->FieldNames();
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList values;
            for (const QString& field : fields) values << rs->Fields(field).Text();
            rows << table + ": " + values.join(" | ");
        }
        rs->Close();
    }
    return rows;
}

QString Text77(dao::Database& db) {
    auto rs = db.OpenRecordset("string");
    rs->SetIndex("code");
    rs->Seek("=", 77);
    const QString text = rs->NoMatch() ? QString() : rs->Fields("gbstring").Text();
    rs->Close();
    return text;
}

// The file opened on its own, read-write (a hot journal is rolled back).
std::unique_ptr<dao::Database> OpenFile(const QString& path) { return dao::OpenDatabase(path, true, false, kConnect); }

// ---- In the program's own process ------------------------------------------------------

class UserDataStart : public ::testing::Test {
protected:
    void SetUp() override {
        Restart();
        qputenv("LUMORA_APP_DIR", folder.App().toUtf8());
    }
    void TearDown() override {
        qunsetenv("LUMORA_APP_DIR");
        EndProgram();
    }
    // The state of a new process, with the same folders.
    void Restart() {
        EndProgram();
        fixture::ResetProgramState(folder.Config());
    }
    dao::Database& Main() { return *MainBas().MainDb; }
    QString Bundled() const { return folder.Data() + "vorla.idx"; }

    fixture::ProgramFolder folder;
};

TEST_F(UserDataStart, AFreshHomeGetsTheBundledDatabaseAndTheProgramFolderStaysAsItWas) {
    WriteDataSet(Bundled(), {"A", "old", "own_a"});
    const auto before = Snapshot(folder.App());
    ASSERT_FALSE(QFile::exists(folder.UserData()));
    ASSERT_TRUE(InitData());
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_EQ(Main().Path(), folder.UserMainDb());
    EXPECT_EQ(MainBas().UserPath, folder.UserData());
    EXPECT_EQ(ReadStamp(Main()), "A");
    EXPECT_EQ(Text77(Main()), "old");
    EXPECT_TRUE(UserRows(Main()).isEmpty());
    EndProgram();
    EXPECT_EQ(Snapshot(folder.App()), before);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    EXPECT_EQ(QFile::permissions(folder.UserData()) & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              ownerOnly) << "the user's data is the user's alone";
    EXPECT_EQ(QFile::permissions(folder.UserMainDb()) & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(UserDataStart, ANewDataSetReplacesTheProgramTablesAndKeepsEveryUserRow) {
    WriteDataSet(Bundled(), {"A", "old", "own_a"});
    ASSERT_TRUE(InitData());
    AddUserRows(Main(), 3);
    {  // a deleted bookmark's number is never given again, also after the update
        auto rs = Main().OpenRecordset("BookMark");
        rs->MoveLast();
        rs->Delete();
        rs->Close();
    }
    const QStringList rows = UserRows(Main());
    ASSERT_EQ(rows.size(), 11);

    Restart();
    WriteDataSet(Bundled(), {"B", "new", "own_b"});
    ASSERT_TRUE(InitData());
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_EQ(ReadStamp(Main()), "B");
    EXPECT_EQ(Text77(Main()), "new");
    EXPECT_TRUE(Main().HasTable("own_b"));
    EXPECT_FALSE(Main().HasTable("own_a")) << "a program table the new data set lacks goes";
    EXPECT_EQ(UserRows(Main()), rows);
    auto rs = Main().OpenRecordset("BookMark");
    rs->AddNew();
    EXPECT_EQ(rs->Fields("id").Long(), 4);
    rs->CancelUpdate();
    rs->Close();
}

TEST_F(UserDataStart, TheSameDataSetLeavesTheUsersFileAsItIs) {
    WriteDataSet(Bundled(), {"A", "old", "own_a"});
    ASSERT_TRUE(InitData());
    AddUserRows(Main(), 1);
    Restart();
    const QByteArray before = HashOf(folder.UserMainDb());
    ASSERT_TRUE(InitData());
    Restart();
    EXPECT_EQ(HashOf(folder.UserMainDb()), before);
}

TEST_F(UserDataStart, AFailedUpdateLeavesTheFileAsItWasSaysSoAndGoesOn) {
    WriteDataSet(Bundled(), {"A", "old", "own_a"});
    ASSERT_TRUE(InitData());
    AddUserRows(Main(), 2);
    const QStringList rows = UserRows(Main());
    Restart();
    const QByteArray before = HashOf(folder.UserMainDb());

    WriteDamagedDataSet(Bundled());
    ASSERT_TRUE(InitData());
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_TRUE(fixture::Messages()[0].text.startsWith("Can't update the program's tables of " + folder.UserMainDb() +
                                                       " from " + Bundled()))
        << fixture::Messages()[0].text.toStdString();
    EXPECT_TRUE(fixture::Messages()[0].text.contains("The file is unchanged"));
    EXPECT_EQ(ReadStamp(Main()), "A");
    EXPECT_EQ(Text77(Main()), "old");
    EXPECT_TRUE(Main().HasTable("own_a"));
    EXPECT_EQ(UserRows(Main()), rows);
    Restart();
    EXPECT_EQ(HashOf(folder.UserMainDb()), before);
}

TEST_F(UserDataStart, AFailedUpdateIsToldInTheInterfacesScript) {
    struct Case {
        int lcid;
        QString lead;
        QString tail;
    };
    const Case cases[] = {{1028, "無法更新程式的資料表：", "資料檔沒有改動，程式照原樣繼續使用它。"},
                          {2052, "无法更新程序的数据表：", "数据文件没有改动，程序照原样继续使用它。"}};
    for (const Case& c : cases) {
        Restart();
        QFile::remove(folder.UserMainDb());
        WriteDataSet(Bundled(), {"A", "old", "own_a"});
        ASSERT_TRUE(InitData());
        Restart();
        WriteDamagedDataSet(Bundled(), true);
        platform::SetSystemLcidForTests(c.lcid);
        ASSERT_TRUE(InitData());
        ASSERT_EQ(fixture::Messages().size(), 1u) << c.lcid;
        const QString text = fixture::Messages()[0].text;
        EXPECT_TRUE(text.startsWith(c.lead + folder.UserMainDb() + "（")) << text.toStdString();
        EXPECT_TRUE(text.endsWith("）" + c.tail)) << text.toStdString();
        EXPECT_EQ(ReadStamp(Main()), "A") << "the file is unchanged";
    }
}

// The program tables can be neither updated nor renewed (the new data set
// is damaged) and the user's file lacks one the program reads at start: the
// program ends with one message that says the file is unchanged and what to
// do (install the data again), in the interface's script (in English without
// the texts), instead of promising to go on and then failing to open the file.
TEST_F(UserDataStart, AFileThatCanBeNeitherUpdatedNorUsedAsItIsEndsTheProgramSayingWhatToDo) {
    struct Case {
        int lcid;
        bool texts;
        QString lead;
        QString tail;
    };
    const Case cases[] = {{2052, false, "Can't update the program's tables of ", "then start the program again."},
                          {1028, true, "無法更新程式的資料表：", "）B363"},
                          {2052, true, "无法更新程序的数据表：", "）G363"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid);
        Restart();
        QFile::remove(folder.UserMainDb());
        WriteDataSet(Bundled(), {"A", "old", "own_a"});
        ASSERT_TRUE(InitData());
        AddUserRows(Main(), 2);
        const QStringList rows = UserRows(Main());
        Main().DropTable("string");
        Restart();
        const QByteArray before = HashOf(folder.UserMainDb());

        WriteDamagedDataSet(Bundled(), c.texts);
        platform::SetSystemLcidForTests(c.lcid);
        EXPECT_FALSE(InitData());
        ASSERT_EQ(fixture::Messages().size(), 1u);
        const QString text = fixture::Messages()[0].text;
        EXPECT_TRUE(text.startsWith(c.lead + folder.UserMainDb())) << text.toStdString();
        EXPECT_TRUE(text.endsWith(c.tail)) << text.toStdString();
        EndProgram();
        EXPECT_EQ(HashOf(folder.UserMainDb()), before) << "the file is unchanged";
        EXPECT_EQ(UserRows(*OpenFile(folder.UserMainDb())), rows);
    }
}

// What start-up says of the user's file, in the interface's script where
// the data set has the texts: a file SQLite cannot read, moved aside for a
// new one, and a file another program of the folder holds.
TEST_F(UserDataStart, WhatIsSaidOfTheUsersFileSpeaksTheInterfacesScript) {
    struct Case {
        int lcid;
        QString movedLead;
        QString inUse;
    };
    const Case cases[] = {{1028, "B364", "B361"}, {2052, "G364", "G361"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid);
        Restart();
        QDir(folder.UserData()).removeRecursively();
        WriteDataSet(Bundled(), {"A", "old", "own_a"});
        {
            auto db = OpenFile(Bundled());
            AddUiText(*db, 361, "B361", "G361");
            AddUiText(*db, 364, "B364 %1 %2 %3", "G364 %1 %2 %3");
        }
        ASSERT_TRUE(InitData());
        Restart();
        {
            QFile file(folder.UserMainDb());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.write(QByteArray(file.size(), '\0')) > 0);
        }
        platform::SetSystemLcidForTests(c.lcid);
        ASSERT_TRUE(InitData());
        ASSERT_EQ(fixture::Messages().size(), 1u);
        EXPECT_EQ(fixture::Messages()[0].text, c.movedLead + " " + folder.UserMainDb() + " not a database " +
                                                   folder.UserMainDb() + ".unreadable");
        EXPECT_EQ(ReadStamp(Main()), "A") << "a new file";

        Restart();
        auto held = OpenFile(folder.UserMainDb());
        platform::SetSystemLcidForTests(c.lcid);
        EXPECT_FALSE(InitData());
        ASSERT_EQ(fixture::Messages().size(), 1u);
        EXPECT_EQ(fixture::Messages()[0].text, "Can't open " + folder.UserMainDb() + "（" + c.inUse + "）");
    }
}

// Makes a file immutable (not even the superuser writes it) for one test.
class ImmutableFile {
public:
    explicit ImmutableFile(const QString& path) : path_(path) { made_ = QProcess::execute("chattr", {"+i", path}) == 0; }
    ~ImmutableFile() {
        if (made_) QProcess::execute("chattr", {"-i", path_});
    }
    bool Made() const { return made_; }

private:
    QString path_;
    bool made_ = false;
};

// A user's file that cannot be written (immutable, even to the superuser):
// nothing is updated in it, and the program says that it only reads it, in
// the interface's script.
TEST_F(UserDataStart, AFileThatCannotBeWrittenIsOnlyReadAndToldInTheInterfacesScript) {
    WriteDataSet(Bundled(), {"A", "old", "own_a"});
    ASSERT_TRUE(InitData());
    Restart();
    WriteDataSet(Bundled(), {"B", "new", "own_b", 0, true});
    AddUiText(*OpenFile(Bundled()), 360, "B360 %1", "G360 %1");
    const QByteArray before = HashOf(folder.UserMainDb());
    ImmutableFile immutable(folder.UserMainDb());
    if (!immutable.Made()) GTEST_SKIP() << "chattr +i does not serve here (needs root on a filesystem with the flag)";
    platform::SetSystemLcidForTests(2052);
    ASSERT_TRUE(InitData());
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(fixture::Messages()[0].text, "G360 " + folder.UserMainDb());
    EXPECT_EQ(ReadStamp(Main()), "A");
    EndProgram();
    EXPECT_EQ(HashOf(folder.UserMainDb()), before);
}

TEST_F(UserDataStart, AnOldDataFolderDatabaseWithUserRowsIsTakenOverOnce) {
    // The layout until now: no stamp, the user's rows in the bundled file.
    WriteDataSet(Bundled(), {"", "old", "own_a"});
    {
        auto db = OpenFile(Bundled());
        AddUserRows(*db, 2);
    }
    const QStringList oldRows = UserRows(*OpenFile(Bundled()));
    const QByteArray oldFile = HashOf(Bundled());

    ASSERT_TRUE(InitData());
    EXPECT_TRUE(fixture::Messages().empty());
    EXPECT_EQ(UserRows(Main()), oldRows);
    EXPECT_EQ(HashOf(Bundled()), oldFile) << "the old file stays where it is, as it was";

    // Deleted since: the old rows do not come back at the next start.
    for (const QString& table : UserTables()) {
        auto rs = Main().OpenRecordset(table);
        while (!rs->Eof()) {
            rs->Delete();
            rs->MoveNext();
        }
        rs->Close();
    }
    Restart();
    ASSERT_TRUE(InitData());
    EXPECT_TRUE(UserRows(Main()).isEmpty());
}

TEST_F(UserDataStart, AUserDataFolderThatCannotBeMadeEndsTheProgramWithAMessage) {
    // Beneath a plain file: no one can make it, not even the superuser.
    const QString folderPath = folder.Data() + "version.txt/Lumora/";
    platform::SetUserDataFolderForTests(folderPath);
    EXPECT_FALSE(InitData());
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(fixture::Messages()[0].text,
              "Can't create " + folderPath + " (" + QString::fromLocal8Bit(strerror(ENOTDIR)) + ")");
    EXPECT_EQ(fixture::Messages()[0].title, "Lumora 1.0");
    EXPECT_EQ(MainBas().ProgramEnded, -1);
}

// Before the user's database exists the message comes from the bundled
// one's texts, in the interface's script, with the system's reason and what
// to do, and so does the boxes' OK.
TEST_F(UserDataStart, AFolderThatCannotBeMadeIsToldInTheInterfacesScript) {
    struct Case {
        int lcid;
        QString lead;
        QString ok;
    };
    const Case cases[] = {{1028, "無法建立：", "確定"}, {2052, "无法创建：", "确定"}, {1033, "无法创建：", "确定"}};
    const QString folderPath = folder.Data() + "version.txt/Lumora/";
    for (const Case& c : cases) {
        Restart();
        WriteDataSet(Bundled(), {"A", "old", "own_a"});
        {
            auto db = OpenFile(Bundled());
            AddUiText(*db, 300, "確定", "确定");
            AddUiText(*db, 310, "無法建立：", "无法创建：");
        }
        platform::SetUserDataFolderForTests(folderPath);
        platform::SetSystemLcidForTests(c.lcid);
        EXPECT_FALSE(InitData());
        ASSERT_EQ(fixture::Messages().size(), 1u) << c.lcid;
        // The file in the way named on a line of its own, with what to do about it.
        const QString text = fixture::Messages()[0].text;
        EXPECT_TRUE(text.startsWith(c.lead + folderPath + "（" + QString::fromLocal8Bit(strerror(ENOTDIR)) + "）\n"))
            << c.lcid << ": " << text.toStdString();
        EXPECT_TRUE(text.split('\n').contains(folder.Data() + "version.txt")) << text.toStdString();
        EXPECT_EQ(ShownOkCaption(), c.ok) << c.lcid;
    }
    // Without a text, the toolkit's own, in the interface's language (the
    // last case's simplified Chinese) where its translations are installed.
    QTranslator toolkit;
    const QString own = toolkit.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                            ? toolkit.translate("QPlatformTheme", "OK")
                            : QString("OK");
    platform::SetMsgBoxOkText(QString());
    EXPECT_EQ(ShownOkCaption().remove(QChar('&')), own) << "the toolkit's own without a text";
}

// A data folder whose database path is longer than the database engine
// opens: "Can't open" and the path say why and what to do, in the
// interface's script where the data set has the text.
TEST_F(UserDataStart, ADatabasePathTooLongForTheEngineIsToldWithWhy) {
    QString longFolder = folder.Data();
    while (QFile::encodeName(longFolder).size() <= dao::MaxPathBytes()) longFolder += QString(200, 'd') + '/';
    const QString limit = QString::number(dao::MaxPathBytes());
    struct Case {
        bool withText;
        QString why;
    };
    const Case cases[] = {
        {false, " (the path is longer than the " + limit +
                    " bytes the database engine opens: set LUMORA_DATA_DIR to a shorter folder)"},
        {true, "（G325 " + limit + "）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withText);
        Restart();
        WriteDataSet(Bundled(), {"A", "old", "own_a"});
        if (c.withText) AddUiText(*OpenFile(Bundled()), 325, "B325 %1", "G325 %1");
        platform::SetUserDataFolderForTests(longFolder);
        platform::SetSystemLcidForTests(2052);
        EXPECT_FALSE(InitData());
        ASSERT_EQ(fixture::Messages().size(), 1u);
        EXPECT_EQ(fixture::Messages()[0].text, "Can't open " + longFolder + "vorla.idx" + c.why);
    }
}

TEST(UserDataFolder, ComesFromTheEnvironmentAndHoldsTheProgramLock) {
    platform::SetUserDataFolderForTests(std::nullopt);
    const QByteArray saved = qgetenv("LUMORA_DATA_DIR");
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    qputenv("LUMORA_DATA_DIR", "/some/where");
    EXPECT_EQ(platform::UserDataFolder(), "/some/where/");
    EXPECT_EQ(platform::InstanceLock::DefaultPath(), "/some/where/Lumora.lock");
    EXPECT_EQ(UserMainDbPath(), "/some/where/vorla.idx");
    qunsetenv("LUMORA_DATA_DIR");
    qputenv("XDG_DATA_HOME", "/xdg/data");
    EXPECT_EQ(platform::UserDataFolder(), "/xdg/data/Lumora/");
    qputenv("LUMORA_DATA_DIR", saved);
    if (xdg.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", xdg);
}

TEST(UserDataTables, TheBuilderMakesTheTablesTheProgramKeepsForTheUser) {
    QStringList built;
    for (const auto& table : databuilder::UserTables()) built << table.name;
    EXPECT_EQ(built, UserTables());
    EXPECT_TRUE(IsUserTable("bookmark"));
    EXPECT_FALSE(IsUserTable("string"));
    EXPECT_FALSE(IsUserTable(kStampTable));
}

// With the built data's texts, in both scripts: a file that cannot be read
// moved aside, and a file made read-only, are said in the interface's
// script, the database engine's reason too (only the paths are not).
TEST(UserDataBuilt, TheUsersFileIsSpokenOfInTheInterfacesScript) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    struct Case {
        QString lcid;
        QString unreadable;  // "cannot be read" in the script
        QString readOnly;    // "cannot be written"
        QString damaged;     // the engine's "not a database"
    };
    const Case cases[] = {{"2052", "无法读取", "无法写入", "数据文件已损坏"},
                          {"1028", "無法讀取", "無法寫入", "資料檔已損壞"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid.toStdString());
        fixture::ProgramRun run;
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
        ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
        run.SetEnvironment("LUMORA_LCID", c.lcid);
        const QString userDb = run.UserData() + "vorla.idx";
        ASSERT_TRUE(QDir().mkpath(run.UserData()));
        {
            QFile file(userDb);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, '\0'));
        }
        EXPECT_EQ(run.Run("key:Escape"), 0);
        QStringList said = fixture::Boxes(run);
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        QString text = said[0];
        EXPECT_TRUE(text.startsWith(userDb + " " + c.unreadable)) << text.toStdString();
        for (const QString& known : {userDb + ".unreadable", userDb, c.damaged}) {
            EXPECT_TRUE(text.contains(known)) << known.toStdString() << " in " << text.toStdString();
            text.remove(known);
        }
        EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z%]"))) << "no English framing: " << text.toStdString();

        ASSERT_EQ(::chmod(QFile::encodeName(userDb).constData(), 0444), 0);
        QFile::remove(run.MessageBoxLog());
        EXPECT_EQ(run.Run("key:Escape"), 0);
        said = fixture::Boxes(run);
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        text = said[0];
        EXPECT_TRUE(text.startsWith(userDb + " " + c.readOnly)) << text.toStdString();
        // The command that mends it is the one thing in Latin letters besides the path.
        EXPECT_TRUE(text.split('\n').contains("chmod u+w " + userDb)) << text.toStdString();
        text.remove("chmod u+w ").remove(userDb);
        EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z%]"))) << "no English framing: " << text.toStdString();
        ::chmod(QFile::encodeName(userDb).constData(), 0600);
    }
}

// ---- The real program, both editions ---------------------------------------------------

constexpr int kWaitMs = 30000;

// Read-only for everyone, or writable by the owner again, the whole tree.
void SetTreeWritable(const QString& folder, bool writable) {
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths{folder};
    while (it.hasNext()) paths << it.next();
    for (const QString& path : paths) {
        QFile::Permissions p = QFile::permissions(path);
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
        QFile::setPermissions(path, writable ? (p | QFile::WriteOwner | QFile::WriteUser) : (p & ~write));
    }
}

class UserDataProgram : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { run = std::make_unique<fixture::ProgramRun>(fixture::VersionDbContent{}, GetParam()); }
    void TearDown() override { SetTreeWritable(run->Folder().App(), true); }

    QString Bundled() const { return run->Folder().Data() + "vorla.idx"; }
    QString UserDb() const { return run->UserData() + "vorla.idx"; }
    QString Idle() const { return run->Folder().Config() + "../idle"; }
    // Starts, reaches idle and quits with Esc; the exit code.
    int RunToIdleAndQuit() const {
        QFile::remove(Idle());
        const int code = run->Run("touch:" + Idle() + ";key:Escape", {"x"});
        EXPECT_TRUE(QFile::exists(Idle()));
        return code;
    }

    std::unique_ptr<fixture::ProgramRun> run;
};

TEST_P(UserDataProgram, RunsFromAReadOnlyProgramFolderAndWritesNothingThere) {
    WriteDataSet(Bundled(), {"A", "old", "own_a"});
    SetTreeWritable(run->Folder().App(), false);
    const auto before = Snapshot(run->Folder().App());

    EXPECT_EQ(RunToIdleAndQuit(), 0);
    EXPECT_FALSE(run->MessageBoxShown());
    EXPECT_EQ(Snapshot(run->Folder().App()), before);
    EXPECT_EQ(run->StoredSetting("DisplayMode"), "1") << "the settings are written in their own folder";
    EXPECT_EQ(ReadStamp(*OpenFile(UserDb())), "A");

    // A new data set installed into the read-only folder: the update writes
    // only the user's file.
    SetTreeWritable(run->Folder().App(), true);
    WriteDataSet(Bundled(), {"B", "new", "own_b"});
    SetTreeWritable(run->Folder().App(), false);
    const auto installed = Snapshot(run->Folder().App());
    EXPECT_EQ(RunToIdleAndQuit(), 0);
    EXPECT_FALSE(run->MessageBoxShown());
    EXPECT_EQ(Snapshot(run->Folder().App()), installed);
    auto db = OpenFile(UserDb());
    EXPECT_EQ(ReadStamp(*db), "B");
    EXPECT_EQ(Text77(*db), "new");
}

TEST_P(UserDataProgram, AKillDuringTheUpdateLeavesTheOldFileAndTheNextStartUpdatesIt) {
    WriteDataSet(Bundled(), {"A", "old", "own_a"});
    ASSERT_EQ(RunToIdleAndQuit(), 0);
    QStringList rows;
    {
        auto db = OpenFile(UserDb());
        AddUserRows(*db, 2);
        rows = UserRows(*db);
    }
    WriteDataSet(Bundled(), {"B", "new", "own_b", 500});

    const QString paused = run->Folder().Config() + "../paused";
    run->SetEnvironment("LUMORA_TEST_UPDATE_PAUSE", paused);
    QProcess process;
    run->Start(process, "", {"x"});
    ASSERT_TRUE(fixture::WaitForFile(paused)) << "the update began";
    process.kill();  // SIGKILL inside the transaction
    ASSERT_TRUE(process.waitForFinished(60000)) << "waited 60 s for the killed program to end";
    {
        auto db = OpenFile(UserDb());
        EXPECT_EQ(ReadStamp(*db), "A");
        EXPECT_EQ(Text77(*db), "old");
        EXPECT_TRUE(db->HasTable("own_a"));
        EXPECT_FALSE(db->HasTable("own_b"));
        EXPECT_FALSE(db->HasTable("bulk"));
        EXPECT_EQ(UserRows(*db), rows);
    }

    run->SetEnvironment("LUMORA_TEST_UPDATE_PAUSE", "");
    EXPECT_EQ(RunToIdleAndQuit(), 0);
    EXPECT_FALSE(run->MessageBoxShown());
    auto db = OpenFile(UserDb());
    EXPECT_EQ(ReadStamp(*db), "B");
    EXPECT_EQ(Text77(*db), "new");
    EXPECT_TRUE(db->HasTable("bulk"));
    EXPECT_EQ(UserRows(*db), rows);
}

TEST_P(UserDataProgram, TakesOverTheUserRowsOfAnOldDataFolderDatabase) {
    WriteDataSet(Bundled(), {"", "old", "own_a"});
    QStringList rows;
    {
        auto db = OpenFile(Bundled());
        AddUserRows(*db, 2);
        rows = UserRows(*db);
    }
    const QByteArray old = HashOf(Bundled());
    EXPECT_EQ(RunToIdleAndQuit(), 0);
    EXPECT_FALSE(run->MessageBoxShown());
    EXPECT_EQ(UserRows(*OpenFile(UserDb())), rows);
    EXPECT_EQ(HashOf(Bundled()), old);
}

TEST_P(UserDataProgram, AFailedUpdateIsSaidAndTheProgramGoesOnWithTheFileAsItWas) {
    WriteDataSet(Bundled(), {"A", "old", "own_a"});
    ASSERT_EQ(RunToIdleAndQuit(), 0);
    {
        auto db = OpenFile(UserDb());
        AddUserRows(*db, 2);
    }
    const QByteArray before = HashOf(UserDb());
    WriteDamagedDataSet(Bundled());
    EXPECT_EQ(RunToIdleAndQuit(), 0);
    QFile log(run->MessageBoxLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList messages = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
    EXPECT_TRUE(messages[0].startsWith("Lumora 1.0\tCan't update the program's tables of " + UserDb()))
        << messages[0].toStdString();
    EXPECT_EQ(HashOf(UserDb()), before);
}

TEST_P(UserDataProgram, ASecondProgramOnTheSameUserDataEndsAtOnce) {
    // Another program folder and settings folder, the same user's data.
    fixture::ProgramRun other({}, GetParam());
    other.UseUserDataFolder(run->UserData());
    QProcess first;
    const QString done = run->Folder().Config() + "../done";
    run->Start(first, "touch:" + Idle() + ";await:" + done, {"x"});
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(fixture::WaitForFile(Idle()));

    EXPECT_EQ(other.Run(""), 0);
    EXPECT_FALSE(other.MessageBoxShown());
    EXPECT_TRUE(other.StoredSetting("DisplayMode").isEmpty()) << "the second copy wrote nothing";
    EXPECT_EQ(first.state(), QProcess::Running);
    QFile(done).open(QIODevice::WriteOnly);
    first.terminate();
    first.waitForFinished(kWaitMs);
    EXPECT_EQ(first.exitCode(), 0);
}

// ---- Damaged user files: the program tables renewed, the user's rows kept ---------------

using fixture::RunSql;

// One number that `sql` reads from the file; -1 when it cannot.
qint64 ReadNumber(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    qint64 value = -1;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Writes `bytes` of `fill` over the file from `offset` on (to its end when
// `bytes` is -1); false when it cannot.
bool Overwrite(const QString& path, qint64 offset, qint64 bytes, char fill) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    if (bytes < 0) bytes = file.size() - offset;
    return file.seek(offset) && file.write(QByteArray(bytes, fill)) == bytes;
}

struct Damage {
    const char* name;
    const char* sql;            // run on the user's file, or
    bool overRootOfString;      // garbage over the root page of the program table "string"
};

// The user's file of the data set on hand, holding `rows` rows in each user
// table, made by the program's first start; its user rows.
QStringList UserFileWithRows(fixture::ProgramRun& run, const QString& userDb, int rows) {
    QFile::remove(userDb);
    const QString idle = run.Folder().Config() + "../idle";
    QFile::remove(idle);
    EXPECT_EQ(run.Run("touch:" + idle + ";key:Escape", {"x"}), 0);
    auto db = OpenFile(userDb);
    AddUserRows(*db, rows);
    return UserRows(*db);
}

// The data set on hand's program tables damaged in the user's file, or the
// data layer's own records in it (password check, index list): the same
// program tables as the bundled file (its stamp) no longer serve. The
// program renews them from the bundled file, as for an older data set,
// quietly, and every user row is there.
TEST_P(UserDataProgram, DamagedProgramTablesOfTheCurrentDataSetAreRenewedAndEveryUserRowKept) {
    WriteDataSet(Bundled(), {"A", "text A", "own_a"});
    const Damage shapes[] = {{"drop string", "drop table string;", false},
                             {"drop volume", "drop table volume;", false},
                             {"drop password check", "drop table __dao_meta;", false},
                             {"drop index list", "drop table __dao_index;", false},
                             {"garbage over the root page of string", "", true}};
    for (const Damage& damage : shapes) {
        SCOPED_TRACE(damage.name);
        const QStringList rows = UserFileWithRows(*run, UserDb(), 3);
        ASSERT_EQ(rows.size(), 12);
        if (damage.overRootOfString) {
            const qint64 page = ReadNumber(UserDb(), "pragma page_size");
            const qint64 root = ReadNumber(UserDb(), "select rootpage from sqlite_master where name = 'string'");
            ASSERT_GT(root, 1);
            ASSERT_TRUE(Overwrite(UserDb(), (root - 1) * page, page, '\xA5'));
        } else {
            ASSERT_EQ(RunSql(UserDb(), damage.sql), "");
        }

        QFile::remove(run->MessageBoxLog());
        EXPECT_EQ(RunToIdleAndQuit(), 0);
        EXPECT_TRUE(fixture::Boxes(*run).isEmpty()) << fixture::Boxes(*run).join('|').toStdString();
        auto db = OpenFile(UserDb());
        EXPECT_EQ(ReadStamp(*db), "A");
        EXPECT_EQ(Text77(*db), "text A");
        EXPECT_TRUE(db->HasTable("volume"));
        EXPECT_EQ(db->IntegrityProblem(), "");
        EXPECT_EQ(UserRows(*db), rows);
        auto notes = db->OpenRecordset("NotePad");
        EXPECT_NO_THROW(notes->SetIndex("Id")) << "the notes keep their index";
        notes->Close();
    }
}

// A file SQLite cannot read at all (zero-filled), or cut short: nothing of
// it is lost. What can be renewed is, with every user row; what cannot is
// moved aside whole, said, and the program starts with a new file.
TEST_P(UserDataProgram, AnUnreadableFileIsKeptWholeBesideANewOneAndSaid) {
    WriteDataSet(Bundled(), {"A", "text A", "own_a"});
    struct Case {
        const char* name;
        bool zeroFilled;  // else cut to its first half
    };
    for (const Case& c : {Case{"zero-filled", true}, Case{"cut short", false}}) {
        SCOPED_TRACE(c.name);
        QDir(run->UserData()).removeRecursively();
        const QStringList rows = UserFileWithRows(*run, UserDb(), 40);
        if (c.zeroFilled) {
            ASSERT_TRUE(Overwrite(UserDb(), 0, -1, '\0'));
        } else {
            QFile file(UserDb());
            ASSERT_TRUE(file.resize(file.size() / 2));
        }
        const QByteArray damaged = HashOf(UserDb());

        QFile::remove(run->MessageBoxLog());
        EXPECT_EQ(RunToIdleAndQuit(), 0) << "the program starts";
        const QStringList said = fixture::Boxes(*run);
        const QString aside = UserDb() + ".unreadable";
        if (QFile::exists(aside)) {
            ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
            EXPECT_TRUE(said[0].contains(UserDb() + " cannot be read")) << said[0].toStdString();
            EXPECT_TRUE(said[0].contains("kept unchanged as " + aside)) << said[0].toStdString();
            EXPECT_EQ(HashOf(aside), damaged) << "the unreadable file is kept as it was";
            EXPECT_TRUE(UserRows(*OpenFile(UserDb())).isEmpty()) << "a new file";
        } else {
            EXPECT_FALSE(c.zeroFilled) << "a zero-filled file cannot be renewed";
            EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
            EXPECT_EQ(UserRows(*OpenFile(UserDb())), rows);
        }
        EXPECT_EQ(ReadStamp(*OpenFile(UserDb())), "A");
    }
}

// The user made the file read-only: an older data set renews nothing; the
// program only reads the file and says so.
TEST_P(UserDataProgram, AFileTheUserMadeReadOnlyIsOnlyReadAndSaid) {
    WriteDataSet(Bundled(), {"A", "text A", "own_a"});
    const QStringList rows = UserFileWithRows(*run, UserDb(), 2);
    ASSERT_EQ(::chmod(QFile::encodeName(UserDb()).constData(), 0444), 0);
    const QByteArray before = HashOf(UserDb());
    WriteDataSet(Bundled(), {"B", "text B", "own_b"});

    QFile::remove(run->MessageBoxLog());
    EXPECT_EQ(RunToIdleAndQuit(), 0);
    const QStringList said = fixture::Boxes(*run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains(UserDb() + " cannot be written, so the program only reads it")) << said[0].toStdString();
    EXPECT_EQ(HashOf(UserDb()), before) << "the file is not renewed";
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(UserDb()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u) << "the user's own file, as the user left it";
    ::chmod(QFile::encodeName(UserDb()).constData(), 0600);
    EXPECT_EQ(UserRows(*OpenFile(UserDb())), rows);

    // Its program tables damaged too: the program cannot go on, and says
    // why it did not renew them and what to do.
    ASSERT_EQ(RunSql(UserDb(), "drop table string;"), "");
    ASSERT_EQ(::chmod(QFile::encodeName(UserDb()).constData(), 0444), 0);
    const QByteArray damaged = HashOf(UserDb());
    QFile::remove(run->MessageBoxLog());
    EXPECT_EQ(run->Run("", {"x"}), 1);
    const QStringList told = fixture::Boxes(*run);
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    for (const QString& said : {"Can't update the program's tables of " + UserDb(), QString("(missing table \"string\")"),
                                QString("the file cannot be written, so they cannot be renewed"),
                                QString("Make the file writable (chmod u+w) so that the program can renew it, or "
                                        "restore your backup of the data folder")})
        EXPECT_TRUE(told[0].contains(said)) << said.toStdString() << " in " << told[0].toStdString();
    EXPECT_EQ(HashOf(UserDb()), damaged);
    ::chmod(QFile::encodeName(UserDb()).constData(), 0600);
}

// A journal left beside the renewal's copy by a renewal that was killed:
// SQLite would play it back into the next copy of that name. The next
// renewal removes it first, and the renewed file holds the new data set.
TEST_P(UserDataProgram, AJournalLeftByAKilledRenewalIsNotPlayedIntoTheNextOne) {
    WriteDataSet(Bundled(), {"A", "text A", "own_a"});
    const QStringList rows = UserFileWithRows(*run, UserDb(), 2);
    // Needs a renewal: a program index's name taken on the notes table.
    ASSERT_EQ(RunSql(UserDb(), "drop table string; create index string__code on NotePad (id);"), "");
    WriteDataSet(Bundled(), {"B", "text B", "own_b", 300});

    // A hot journal of a copy of the new data set whose texts were changed:
    // the journal holds the changed pages.
    const QString copy = run->Folder().Config() + "../copy.idx";
    QFile::remove(copy);
    ASSERT_TRUE(QFile::copy(Bundled(), copy));
    ASSERT_EQ(RunSql(copy, "update string set gbstring = 'left over', big5string = 'left over';"), "");
    // Taken while the transaction is open, as a killed program leaves it;
    // closing then rolls the copy back.
    sqlite3* spilling = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(copy).constData(), &spilling), SQLITE_OK);
    // The texts' pages go into the journal; then many more changed pages
    // than a small cache holds spill into the file, which syncs the journal
    // with them (a journal never synced would play back nothing).
    const int changed = sqlite3_exec(spilling,
                                     "pragma cache_size = 1; begin; update string set gbstring = gbstring || 'x'; "
                                     "update bulk set text = text || 'x';",
                                     nullptr, nullptr, nullptr);
    const bool hot = QFile::exists(copy + "-journal") && QFile::copy(copy + "-journal", UserDb() + ".part-journal");
    sqlite3_close(spilling);
    ASSERT_EQ(changed, SQLITE_OK);
    ASSERT_TRUE(hot) << "a journal of the open transaction";
    QFile::remove(copy);

    QFile::remove(run->MessageBoxLog());
    EXPECT_EQ(RunToIdleAndQuit(), 0);
    EXPECT_TRUE(fixture::Boxes(*run).isEmpty()) << fixture::Boxes(*run).join('|').toStdString();
    EXPECT_FALSE(QFile::exists(UserDb() + ".part-journal"));
    EXPECT_FALSE(QFile::exists(UserDb() + ".part"));
    auto db = OpenFile(UserDb());
    EXPECT_EQ(ReadStamp(*db), "B");
    EXPECT_EQ(Text77(*db), "text B");
    EXPECT_EQ(db->IntegrityProblem(), "");
    EXPECT_EQ(UserRows(*db), rows);
}

// The reader and a developer command on one data folder: the one that
// comes second says that the other holds the file, not only "Can't open".
TEST_P(UserDataProgram, AProgramThatFindsTheFileInUseSaysSo) {
    WriteDataSet(Bundled(), {"A", "text A", "own_a"});
    UserFileWithRows(*run, UserDb(), 1);
    QProcess reader;
    QFile::remove(Idle());
    const QString done = run->Folder().Config() + "../done";
    run->Start(reader, "touch:" + Idle() + ";await:" + done, {"x"});
    ASSERT_TRUE(fixture::WaitForFile(Idle())) << "the reader came up";

    const std::pair<QString, QStringList> commands[] = {{"lumora-find", {"--version", "kjv", "word"}},
                                                        {"lumora-export", {"kjv,verse,43:3:16"}}};
    for (const auto& [command, args] : commands) {
        SCOPED_TRACE(command.toStdString());
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUMORA_APP_DIR", run->Folder().App());
        env.insert("LUMORA_DATA_DIR", run->UserData());
        env.insert("LUMORA_CONFIG_DIR", run->Folder().Config());
        tool.setProcessEnvironment(env);
        tool.start(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/" + command, args);
        EXPECT_EQ(fixture::Finish(tool), 1);
        const QString error = QString::fromUtf8(tool.readAllStandardError());
        EXPECT_TRUE(error.contains("Can't open " + UserDb() + " (in use by another program")) << error.toStdString();
    }
    QFile(done).open(QIODevice::WriteOnly);
    reader.terminate();
    EXPECT_EQ(fixture::Finish(reader), 0);

    // The other way round: the file held while the reader starts.
    auto held = OpenFile(UserDb());
    QFile::remove(run->MessageBoxLog());
    EXPECT_EQ(run->Run("", {"x"}), 1);
    const QStringList said = fixture::Boxes(*run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains("Can't open " + UserDb() + " (in use by another program")) << said[0].toStdString();
}

// A data folder whose path is longer than the database engine opens is
// found before the main database is copied there.
TEST_P(UserDataProgram, ADataPathTooLongIsToldBeforeTheDatabaseIsCopiedThere) {
    WriteDataSet(Bundled(), {"A", "text A", "own_a"});
    QString longFolder = QDir::cleanPath(run->Folder().Config() + "/..") + '/';
    while (QFile::encodeName(longFolder).size() <= dao::MaxPathBytes()) longFolder += QString(200, 'd') + '/';
    run->UseUserDataFolder(longFolder);
    EXPECT_EQ(run->Run("", {"x"}), 1);
    const QStringList said = fixture::Boxes(*run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains("Can't open " + longFolder + "vorla.idx (the path is longer than")) << said[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(longFolder + "vorla.idx")) << "no copy made where it cannot be opened";
    EXPECT_FALSE(QFileInfo::exists(longFolder + "vorla.idx.part"));
}

INSTANTIATE_TEST_SUITE_P(Editions, UserDataProgram, ::testing::Values("Ketrin", "Palvo"));

}  // namespace userdata_test
