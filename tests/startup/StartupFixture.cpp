/*
 * Gives startup tests a program folder of their own and a clean set of global state. A
 * ProgramFolder creates the app and config folders and fills the data folder with a small main
 * database and two text files. ResetProgramState points the settings and user data at a config
 * folder, clears what earlier tests left in the modules and diverts message boxes into Messages().
 * OpenMainDb then puts a database into the shared MainBas() state, where the next reset finds and
 * closes it. Reset before opening, since a reset drops the open database.
 */
#include "tests/startup/StartupFixture.h"

#include "annotations/BookMarkBas.h"
#include "annotations/ColorBas.h"
#include "export/ExportBas.h"
#include "export/ExportFrm.h"
#include "mainwindow/HookBas.h"
#include "mainwindow/PaneKindSetup.h"
#include "mainwindow/TipsBas.h"
#include "mainwindow/UndoBas.h"
#include "navigation/CommentBas.h"
#include "navigation/OutLineBas.h"
#include "navigation/SelBibleBas.h"
#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "phonetics/SoundBas.h"
#include "phonetics/Zhuyin.h"
#include "platform/Dao.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"
#include "platform/System.h"
#include "search/FindBas.h"
#include "startup/BibleBas.h"
#include "startup/ExitBas.h"
#include "startup/MainBas.h"
#include "startup/SettingsBas.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QApplication>
#include <QDir>
#include <QFile>

using dao::FieldType;

namespace fixture {
namespace {

// Value i of a row goes into fields[i], so every row needs at least as many values as there are
// fields. The table must already exist.
void AddTextRows(dao::Database& db, const QString& table, const QList<QStringList>& rows,
                 const QStringList& fields) {
    auto rs = db.OpenRecordset(table);
    for (const QStringList& row : rows) {
        rs->AddNew();
        for (int i = 0; i < fields.size(); ++i) rs->Fields(fields[i]) = row[i];
        rs->Update();
    }
    rs->Close();
}

// The texts are built from column, prefix and code, so a test can tell which table and column a
// string came from: prefix "c" with code 10 gives "Bc10" and "Gc10", an empty prefix with code 5
// gives "B5" and "G5".
void AddCodedTexts(dao::Database& db, const QString& table, const QList<int>& codes, const QString& prefix) {
    db.CreateTable(table, {{"code", FieldType::Long}, {"big5string", FieldType::Text},
                           {"gbstring", FieldType::Text}});
    db.CreateIndex(table, {"code", {"code"}, true});
    auto rs = db.OpenRecordset(table);
    for (int code : codes) {
        rs->AddNew();
        rs->Fields("code") = code;
        rs->Fields("big5string") = QString("B%1%2").arg(prefix).arg(code);
        rs->Fields("gbstring") = QString("G%1%2").arg(prefix).arg(code);
        rs->Update();
    }
    rs->Close();
}

// Every value is derived from the id: book 3 gets table "book3", 13 chapters and the name "Book
// 3". With rows 0 the table exists but stays empty.
void AddVolumes(dao::Database& db, int rows) {
    db.CreateTable("volume", {{"id", FieldType::Long}, {"tablename", FieldType::Text},
                              {"chaptersum", FieldType::Long}, {"gbname", FieldType::Text},
                              {"gbsimname", FieldType::Text}, {"ename", FieldType::Text},
                              {"esimname", FieldType::Text}});
    db.CreateIndex("volume", {"Primarykey", {"id"}, true});
    auto rs = db.OpenRecordset("volume");
    // Written in reverse: the book number comes from the index order.
    for (int id = rows; id >= 1; --id) {
        rs->AddNew();
        rs->Fields("id") = id;
        rs->Fields("tablename") = QString("book%1").arg(id);
        rs->Fields("chaptersum") = 10 + id;
        rs->Fields("gbname") = QString("gb%1").arg(id);
        rs->Fields("gbsimname") = QString("gs%1").arg(id);
        rs->Fields("ename") = QString("Book %1").arg(id);
        rs->Fields("esimname") = QString("B%1").arg(id);
        rs->Update();
    }
    rs->Close();
}

// Writes a single row, so a lookup of any key but "01001" finds nothing. The key is text, which
// keeps its leading zero.
void AddVerseSums(dao::Database& db, const QString& table, int verses) {
    db.CreateTable(table, {{"chpkey", FieldType::Text}, {"versesum", FieldType::Long}});
    db.CreateIndex(table, {"primarykey", {"chpkey"}, true});
    auto rs = db.OpenRecordset(table);
    rs->AddNew();
    rs->Fields("chpkey") = QString("01001");
    rs->Fields("versesum") = verses;
    rs->Update();
    rs->Close();
}

// Accepts the folder with or without a final slash: "/t/config" and "/t/config/" both give
// "/t/config/userdata/". The reset and UserData() share it, so they agree on the path.
QString UserDataFolderOf(const QString& configFolder) {
    return (configFolder.endsWith('/') ? configFolder : configFolder + '/') + "userdata/";
}

}  // namespace

// QApplication keeps references to argc and argv for its whole life, hence the statics. The object
// is never deleted and serves all tests of the process; an application that already exists is
// kept.
void EnsureApp() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "startup_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

std::vector<Message>& Messages() {
    static std::vector<Message> messages;
    return messages;
}

// Can be called at any time, also before anything was opened. The folders are set before the
// modules are reset, so nothing that runs later in here sees the folders of the previous test.
void ResetProgramState(const QString& configFolder) {
    EnsureApp();
    settings::SetConfigFolderForTests(configFolder);
    platform::SetUserDataFolderForTests(UserDataFolderOf(configFolder));
    Messages().clear();
    platform::SetMsgBoxSink([](const QString& text, const QString& title) {
        Messages().push_back({text, title});
    });
    SetStepSink(nullptr);
    MainBasState& m = MainBas();
    // Has to come before ResetMainBasForTests, while the database can still be reached through the
    // state.
    if (m.MainDb) m.MainDb->Close();
    ResetMainBasForTests();
    ResetSettingsBasForTests();
    ResetTextTablesForTests();
    ResetVersionBasForTests();
    ResetBibleBasForTests();
    ResetWindowBasForTests();
    ResetPinyinBasForTests();
    ResetZhuyinForTests();
    ResetSoundBasForTests();
    ResetSelBibleBasForTests();
    ResetOutLineBasForTests();
    ResetCommentBasForTests();
    ResetFindBasForTests();
    ResetColorBasForTests();
    ResetBookMarkBasForTests();
    ResetExportBasForTests();
    ExportFrm::ResetForTests();
    ResetTipsBasForTests();
    ResetUndoBasForTests();
    ResetHookBasForTests();
    ResetExitBasForTests();
    // As every entry of the program does before it shows a pane.
    RegisterPaneKinds();
    // A fixed value keeps results independent of the machine's locale. A test that wants another
    // one must set it after this call.
    platform::SetSystemLcidForTests(1033);
}

// A flag that is off leaves its table out altogether, which differs from an empty table as
// volumeRows 0 gives. The two VerseSum tables are made in every case.
void BuildMainDb(const QString& path, const MainDbContent& content, const QString& password) {
    auto db = dao::CreateDatabase(path, password);
    if (content.stringTable) AddCodedTexts(*db, "string", {1, 2, 5, 31}, "");
    if (content.contentSignTable) AddCodedTexts(*db, "contentsign", {0, 10}, "c");
    if (content.volumeTable) AddVolumes(*db, content.volumeRows);
    if (content.hzSignTables) {
        // The table name is part of each text, as in "hzsign-b1" and "rhzsign-b1", so rows of the
        // two tables cannot be confused.
        for (const char* table : {"hzsign", "rhzsign"}) {
            db->CreateTable(table, {{"big5string", FieldType::Text}, {"gbstring", FieldType::Text}});
            AddTextRows(*db, table, {{QString("%1-b1").arg(table), QString("%1-g1").arg(table)},
                                     {QString("%1-b2").arg(table), QString("%1-g2").arg(table)}},
                        {"big5string", "gbstring"});
        }
    }
    AddVerseSums(*db, "VerseSum_cunp", 18);
    AddVerseSums(*db, "VerseSum_kjv", 31);
    db->Close();
}

// The body of a destructor runs before the members are destroyed, so settings are flushed while
// dir_ still exists.
ProgramFolder::~ProgramFolder() { settings::FlushSettings(); }

// The folders come first because the database and text files are written into them. The userdata
// folder and the database in it are not created here.
ProgramFolder::ProgramFolder() {
    QDir(dir_.path()).mkpath("app/data");
    QDir(dir_.path()).mkpath("config");
    BuildMainDb(Data() + "vorla.idx");
    // The names kjv and cunp match the endings of the VerseSum tables that BuildMainDb makes, so
    // keep them in step.
    WriteDataFile("version.txt", "kjv,kjv,King James Version,kjv,0,0,0\ncunpshen,cunp,CUNP,cunp,1,1,1\n");
    WriteDataFile("pysign.txt", "'\n-\n");
}

QString ProgramFolder::App() const { return dir_.path() + "/app/"; }
QString ProgramFolder::Data() const { return App() + "data/"; }
QString ProgramFolder::Config() const { return dir_.path() + "/config/"; }
QString ProgramFolder::UserData() const { return UserDataFolderOf(Config()); }
QString ProgramFolder::UserMainDb() const { return UserData() + "vorla.idx"; }

// Replaces a file of the same name completely. The bytes go out unchanged, without newline
// translation, and the file is closed when the function returns.
void ProgramFolder::WriteDataFile(const QString& name, const QByteArray& content) const {
    QFile file(Data() + name);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

void ProgramFolder::RemoveDataFile(const QString& name) const { QFile::remove(Data() + name); }

// Works only on a database built with kMainPassword.
void OpenMainDb(const QString& path) {
    MainBas().MainDb = dao::OpenDatabase(path, true, false, QString(";pwd=") + kMainPassword);
}

}  // namespace fixture
