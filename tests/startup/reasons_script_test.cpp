// The system's reasons in the interface's script, through the real program on
// a copy of the built data set: no permission, a file where a folder should
// be, a full disk (for a note, and for the settings), a data folder that
// resolves to the root or lies in a current folder that was removed, a
// folder name too long, a loop of symbolic links, a home that is not there
// or is a file, a data file the database engine cannot read (read-only or
// not); each with the advice that fits it, never "make this folder
// writable" where that is not the cause, and no English words of the
// system's or the database engine's in the Chinese message. Every reason
// the system gives comes with advice of its own.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/StartupFixture.h"
#include "tests/startup/Unprivileged.h"

#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/SystemReasons.h"
#include "startup/TextTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace reasons_script_test {

QString SystemWords(int error) { return QString::fromLocal8Bit(strerror(error)); }

// What the built data set says, simplified (the English locale) and traditional.
struct Words {
    QString lcid;
    QString noPermission, permissionAdvice;
    QString notAFolder, notAFolderAdvice;
    QString diskFull, diskFullAdvice;
    QString noDataFolder, rootFolder, currentFolderGone;
    QString makeFolderWritable;  // the advice that fits none of these
    // The settings not kept: what to do on a full disk, and where the file
    // or its folder cannot be written.
    QString settingsMakeRoom, settingsMakeWritable;
};
const Words kSimplified{"1033",
                        "没有权限",
                        "请让这个位置可以写入（例如 chmod u+w），或者改用另一个文件夹。",
                        "路径中有一段不是文件夹",
                        "请移除或改名占用文件夹名称的文件，或者改用另一个文件夹。",
                        "磁盘已满",
                        "请在磁盘上留出空间，然后再试一次。",
                        "没有可以存放你的数据的文件夹：",
                        "LUMORA_DATA_DIR 指向文件系统的根目录（/）",
                        "LUMORA_DATA_DIR 是相对路径，但当前文件夹已被删除或无法命名",
                        "请让这个文件夹可以写入并留出空间",
                        "要保存设置，请在磁盘上留出空间，或者用环境变量 LUMORA_CONFIG_DIR 指定另一个磁盘上的文件夹。",
                        "请让设置文件和它所在的文件夹可以写入"};
const Words kTraditional{"1028",
                         "沒有權限",
                         "請讓這個位置可以寫入（例如 chmod u+w），或改用另一個資料夾。",
                         "路徑中有一段不是資料夾",
                         "請移除或改名佔用資料夾名稱的檔案，或改用另一個資料夾。",
                         "磁碟已滿",
                         "請在磁碟上留出空間，然後再試一次。",
                         "沒有可以存放你的資料的資料夾：",
                         "LUMORA_DATA_DIR 指向檔案系統的根目錄（/）",
                         "LUMORA_DATA_DIR 是相對路徑，但目前的資料夾已被刪除或無法命名",
                         "請讓這個資料夾可以寫入並留出空間",
                         "要儲存設定，請在磁碟上留出空間，或用環境變數 LUMORA_CONFIG_DIR 指定另一個磁碟上的資料夾。",
                         "請讓設定檔和它所在的資料夾可以寫入"};

class ReasonsInScript : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    }
    std::unique_ptr<fixture::ProgramRun> NewRun(const Words& words) {
        auto run = std::make_unique<fixture::ProgramRun>();
        EXPECT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run->Folder().Data()));
        EXPECT_TRUE(run->WriteSettingsFile(fixture::kQuietStart));
        run->SetEnvironment("LUMORA_LCID", words.lcid);
        return run;
    }
    // Runs under `wrapper` to its end; the one message it showed ("" when
    // not exactly one), `code` its exit code.
    static QString OnlyMessage(const fixture::ProgramRun& run, const QStringList& wrapper, const QString& actions,
                               int* code) {
        QFile::remove(run.MessageBoxLog());
        QProcess process;
        run.StartUnder(process, wrapper, actions, {"x"}, "offscreen");
        *code = fixture::Finish(process);
        const QStringList said = fixture::Boxes(run);
        EXPECT_EQ(said.size(), 1) << said.join('|').toStdString() << QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
        return said.size() == 1 ? said[0] : QString();
    }
};

// `text` holds `wanted` in order, and, with `known` taken out, no Latin letter.
void ExpectSaid(QString text, const QStringList& wanted, const QStringList& known) {
    qsizetype from = 0;
    for (const QString& w : wanted) {
        const qsizetype at = text.indexOf(w, from);
        EXPECT_GE(at, 0) << w.toStdString() << " in " << text.toStdString();
        if (at >= 0) from = at + w.size();
    }
    for (const QString& k : known) text.remove(k);
    EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]"))) << "no English words: " << text.toStdString();
}

// A data folder whose name resolves to the root, or that lies in a current
// folder that was removed: why, and what to do for that; nothing about
// making a folder writable.
TEST_F(ReasonsInScript, ADataFolderThatCannotBeNamedSaysWhyAndWhatToDo) {
    // Run by root, the program would write at the root if it took the root
    // for its folder: it runs as a user whom file modes bind.
    const QStringList asNobody = ::geteuid() == 0 ? fixture::AsNobody() : QStringList();
    if (::geteuid() == 0 && asNobody.isEmpty())
        GTEST_SKIP() << "needs setpriv and the user \"nobody\" to run the program as a user who cannot write at the root";
    for (const Words* words : {&kSimplified, &kTraditional}) {
        SCOPED_TRACE(words->lcid.toStdString());
        auto run = NewRun(*words);
        const QString top = QDir::cleanPath(run->Folder().Config() + "..");
        if (!asNobody.isEmpty()) {
            if (!fixture::FoldersAboveSearchable(top))
                GTEST_SKIP() << "the test's folder lies in a folder \"nobody\" cannot pass through (TMPDIR)";
            ASSERT_TRUE(fixture::GiveTree(top, fixture::Nobody()->pw_uid, fixture::Nobody()->pw_gid));
        }
        const QString gone = top + "/gone";
        struct Case {
            const char* name;
            QString dataDir;
            QStringList wrapper;
            QString why;
        };
        const Case cases[] = {
            {"a relative folder that resolves to the root", "../../../../../../../../../../../..",
             QStringList{"sh", "-c", "cd / && exec \"$@\"", "sh"} + asNobody, words->rootFolder},
            {"a relative folder in a removed current folder", "data",
             {"sh", "-c", "mkdir \"$0\" && cd \"$0\" && rmdir \"$0\" && exec \"$@\"", gone}, words->currentFolderGone},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            run->UseUserDataFolder(c.dataDir);
            int code = 0;
            const QString text = OnlyMessage(*run, c.wrapper, "key:Escape", &code);
            EXPECT_EQ(code, 1);
            ExpectSaid(text, {words->noDataFolder, c.why}, {"LUMORA_DATA_DIR"});
            EXPECT_FALSE(text.contains(words->makeFolderWritable)) << text.toStdString();
        }
    }
}

// A data folder that cannot be made: the reason in the script and the advice
// for it, the system's English words nowhere.
TEST_F(ReasonsInScript, AFolderThatCannotBeMadeSaysTheReasonAndItsAdviceInTheScript) {
    for (const Words* words : {&kSimplified, &kTraditional}) {
        SCOPED_TRACE(words->lcid.toStdString());
        auto run = NewRun(*words);
        // A file where the path needs a folder: refused to root too.
        const QString file = QDir::cleanPath(run->Folder().Config() + "../plain");
        QFile plain(file);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        run->UseUserDataFolder(file + "/data/");
        int code = 0;
        const QString text = OnlyMessage(*run, {}, "key:Escape", &code);
        EXPECT_EQ(code, 1);
        ExpectSaid(text, {words->notAFolder, words->notAFolderAdvice}, {file + "/data/", file});
        EXPECT_TRUE(text.split('\n').contains(file)) << "the file in the way on a line: " << text.toStdString();
        EXPECT_FALSE(text.contains(SystemWords(ENOTDIR))) << text.toStdString();
        EXPECT_FALSE(text.contains(words->makeFolderWritable)) << text.toStdString();
    }
}

// Run as a user whom file modes bind: a folder that user may not write in.
TEST_F(ReasonsInScript, NoPermissionIsSaidInTheScriptWithItsAdvice) {
    const QStringList asNobody = fixture::AsNobody();
    if (::geteuid() != 0 || asNobody.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run the program as \"nobody\", whom file modes bind";
    auto run = NewRun(kSimplified);
    const QString top = QDir::cleanPath(run->Folder().Config() + "..");
    if (!fixture::FoldersAboveSearchable(top))
        GTEST_SKIP() << "the test's folder lies in a folder \"nobody\" cannot pass through (TMPDIR)";
    ASSERT_TRUE(fixture::GiveTree(top, fixture::Nobody()->pw_uid, fixture::Nobody()->pw_gid));
    const QString closed = top + "/closed";  // root's, open to read only
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                  QFile::ExeGroup));
    run->UseUserDataFolder(closed + "/data/");
    int code = 0;
    const QString text = OnlyMessage(*run, asNobody, "key:Escape", &code);
    EXPECT_EQ(code, 1);
    // The folder that refuses is root's, outside the user's home: whose it
    // is, and how to choose a folder of the user's own; no chmod or chown.
    const QString user = QString::fromLocal8Bit(fixture::Nobody()->pw_name);
    ExpectSaid(text, {closed + "/data/", kSimplified.noPermission, closed, "root", "LUMORA_DATA_DIR"},
               {closed + "/data/", closed, "root", user, "LUMORA_DATA_DIR"});
    EXPECT_TRUE(text.split('\n').contains(closed)) << "the folder that refuses on a line: " << text.toStdString();
    EXPECT_FALSE(text.contains(SystemWords(EACCES))) << text.toStdString();
}

// The lock refused by a security policy: its reason in the script.
TEST_F(ReasonsInScript, TheLockMessageSaysTheSystemsReasonInTheScript) {
    auto run = NewRun(kSimplified);
    run->SetEnvironment("LUMORA_TEST_LOCK_ERROR", QString::number(EACCES));
    int code = 0;
    const QString text = OnlyMessage(*run, {}, "key:Escape", &code);
    EXPECT_EQ(code, 0);
    ExpectSaid(text, {run->UserData(), kSimplified.noPermission}, {run->UserData(), "LUMORA_DATA_DIR"});
    EXPECT_FALSE(text.contains(SystemWords(EACCES))) << text.toStdString();
}

// A note placed while the disk of the data folder is full: the message says
// the disk is full and to make room, not only that the file cannot be written.
TEST_F(ReasonsInScript, ANoteRefusedOnAFullDiskSaysTheDiskIsFull) {
    QString why;
    const QStringList unshare = fixture::UnshareForMounts(&why);
    if (unshare.isEmpty()) GTEST_SKIP() << "no memory filesystem for the run: " << why.toStdString();
    auto run = NewRun(kSimplified);
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start("unshare", unshare + QStringList{"sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$0\"",
                                                 run->Folder().Config()});
    if (fixture::Finish(probe) != 0)
        GTEST_SKIP() << "the system refuses a memory filesystem here: " << probe.readAll().trimmed().toStdString();
    run->SetSetting("DisplayMode", "1");
    run->SetSetting("Version1", QString::number(fixture::kBuiltKjv));
    run->SetSetting("Code1", "43:3:1");
    const QString idle = run->Folder().Config() + "../idle";
    QFile::remove(idle);
    ASSERT_EQ(run->Run("touch:" + idle + ";key:Escape", {"x"}), 0);
    ASSERT_TRUE(QFile::exists(idle)) << "the first start came up";
    const QString database = run->File("vorla-before.idx");
    ASSERT_TRUE(QFile::rename(run->UserData() + "vorla.idx", database));
    // The user's file in a memory filesystem filled to the brim; the lock
    // file is there from before, so that locking needs no new room.
    const QStringList wrapper = QStringList{"unshare"} + unshare + QStringList{
        "sh", "-c",
        "mount -t tmpfs -o size=2m tmpfs \"$0\" || exit 97; cp \"$1\" \"$0/vorla.idx\" || exit 98; "
        "echo 0000000000 > \"$0/Lumora.lock\"; head -c 4m /dev/zero > \"$0/fill\" 2>/dev/null; "
        "shift; exec \"$@\"",
        run->UserData(), database};
    int code = 0;
    // The notes window's button, then, once that window has come up, a click
    // in the text places a note.
    const QString text = OnlyMessage(*run, wrapper, "click:12;notbusy;mouse:MainFrm:300,200;quit", &code);
    EXPECT_EQ(code, 0);
    // Which disk, and the data file on it, each on a line of its own.
    const QString file = QDir::cleanPath(run->UserData() + "vorla.idx"), disk = QDir::cleanPath(run->UserData());
    ExpectSaid(text, {"笔记没有加入", kSimplified.diskFull, kSimplified.diskFullAdvice, "数据文件所在的磁盘（挂载点：" + disk + "）：", file},
               {file, disk});
    EXPECT_TRUE(text.split('\n').contains(file)) << text.toStdString();
}

// Settings on a full disk, filled to the brim or with a page or two left.
// Where the save does not fit (a settings file larger than the room left),
// the box gives the reason and advises making room, not making the file and
// its folder writable, and the file stays as it was; where it fits, the
// settings are kept without a word.
TEST_F(ReasonsInScript, SettingsNotKeptOnAFullDiskAdviseMakingRoom) {
    QString why;
    const QStringList unshare = fixture::UnshareForMounts(&why);
    if (unshare.isEmpty()) GTEST_SKIP() << "no memory filesystem for the run: " << why.toStdString();
    const struct {
        const char* what;
        QString room;  // the shell commands that leave room after the fill
        int padding;   // the characters of a long entry of the user's in the file
        bool kept;
    } disks[] = {{"filled to the brim", "", 0, false},
                 {"4 KB left, a file of 12 KB", "truncate -s -4k \"$0/fill\" || exit 96; ", 10000, false},
                 // Room for the file, and for the sound player's entry the start writes beside it.
                 {"8 KB left, a file of 2 KB", "truncate -s -8k \"$0/fill\" || exit 96; ", 0, true}};
    for (const auto& disk : disks)
    for (const Words* words : {&kSimplified, &kTraditional}) {
        SCOPED_TRACE(disk.what);
        SCOPED_TRACE(words->lcid.toStdString());
        auto run = NewRun(*words);
        // The user's data elsewhere: only the settings folder is full.
        run->UseUserDataFolder(QDir::cleanPath(run->Folder().Config() + "../data") + "/");
        const QString settings = run->File("Lumora-before.ini"), after = run->File("Lumora-after.ini");
        {
            QFile file(settings);
            const QByteArray text = fixture::kQuietStart + "[notes]\nmine=" + QByteArray(disk.padding, 'x') + "\n";
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        }
        // The settings folder a memory filesystem with the settings file in
        // it, filled; the file copied out once the program has ended.
        run->SetEnvironment("AFTER", after);
        const QStringList wrapper = QStringList{"unshare"} + unshare + QStringList{
            "sh", "-c",
            "mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 97; cp \"$1\" \"$0/Lumora.ini\" || exit 98; "
            "head -c 1m /dev/zero > \"$0/fill\" 2>/dev/null; " + disk.room +
                "shift; \"$@\"; rc=$?; cp \"$0/Lumora.ini\" \"$AFTER\"; exit $rc",
            run->Folder().Config(), settings};
        QProcess process;
        run->StartUnder(process, wrapper, "key:Escape", {"x"}, "offscreen");
        EXPECT_EQ(fixture::Finish(process), 0);
        // One box of several lines: a logged line without a tab goes on with the box before it.
        const QStringList boxes = fixture::Boxes(*run);
        QFile before(settings), kept(after);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
        const QByteArray was = before.readAll(), is = kept.readAll();
        if (disk.kept) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
            EXPECT_TRUE(is.contains("DisplayMode=") && is.contains("mine=")) << "the settings kept, the user's entry too";
            continue;
        }
        EXPECT_EQ(is, was) << "the file stays as it was";
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        const QString text = boxes[0];
        ExpectSaid(text, {words->settingsMakeRoom, run->Folder().Config() + "Lumora.ini", words->diskFull},
                   {run->Folder().Config() + "Lumora.ini", "LUMORA_CONFIG_DIR"});
        EXPECT_FALSE(text.contains(words->settingsMakeWritable)) << "advice for another cause: " << text.toStdString();
    }
}

// The settings folder, or a folder above it, replaced by a file (the
// user's own) while the program runs: the box at the quit says that a file
// stands where a folder should be, names that file on a line of its own,
// with what to do about that, not to make the file and its folder writable.
TEST_F(ReasonsInScript, SettingsFolderReplacedByAFileIsSaid) {
    const struct {
        const char* what;
        const char* below;  // the settings folder below the file
    } shapes[] = {{"the settings folder itself", ""}, {"the folder above it", "sub/"}};
    for (const auto& shape : shapes) {
        for (const Words* words : {&kSimplified, &kTraditional}) {
            SCOPED_TRACE(shape.what);
            SCOPED_TRACE(words->lcid.toStdString());
            auto run = NewRun(*words);
            // A settings folder of its own beside the run's (whose parent keeps
            // the message log), the user's data elsewhere: only it goes.
            const QString drive = run->File("drive"), blocker = QDir::cleanPath(run->Folder().Config() + "../settings");
            const QString folder = blocker + "/" + shape.below;
            ASSERT_TRUE(QDir().mkpath(drive));
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::copy(run->Folder().Config() + "Lumora.ini", folder + "Lumora.ini"));
            run->SetEnvironment("LUMORA_CONFIG_DIR", folder);
            run->UseUserDataFolder(QDir::cleanPath(run->Folder().Config() + "../data") + "/");
            QProcess process;
            run->StartUnder(process, {}, "settle;touch:" + drive + "/idle;await:" + drive + "/replaced;key:Escape", {"x"},
                            "offscreen");
            ASSERT_TRUE(fixture::WaitForFile(drive + "/idle"));
            ASSERT_TRUE(QDir(blocker).removeRecursively());
            QFile file(blocker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("mine\n") == 5);
            file.close();
            QFile(drive + "/replaced").open(QIODevice::WriteOnly);
            EXPECT_EQ(fixture::Finish(process), 0);
            const QStringList boxes = fixture::Boxes(*run);
            ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
            const QString text = boxes[0];
            ExpectSaid(text, {folder + "Lumora.ini", words->notAFolder, words->notAFolderAdvice},
                       {folder + "Lumora.ini", blocker, "LUMORA_CONFIG_DIR"});
            EXPECT_TRUE(text.split('\n').contains(blocker)) << "the file in the way on a line: " << text.toStdString();
            EXPECT_FALSE(text.contains(words->settingsMakeWritable)) << "advice for another cause: " << text.toStdString();
            QFile mine(blocker);
            EXPECT_TRUE(mine.open(QIODevice::ReadOnly) && mine.readAll() == "mine\n") << "the user's file is left as it was";
        }
    }
}

// The system's reasons that no other message gives advice for: a folder where
// a file should be, a loop of symbolic links, a filesystem without locks. Each
// in the script with advice of its own (that a message such as "can't create"
// gives in place of making the folder writable).
TEST_F(ReasonsInScript, EveryReasonOfTheSystemComesWithAdviceThatFitsIt) {
    auto bundled = dao::OpenDatabase(fixture::BuiltDataDir() + "/vorla.idx", true, true, MainDbConnect());
    const int kindBefore = MainBas().LocaleKind;
    const struct {
        int kind;  // 1 traditional, 2 simplified
        int error;
        QString reason, advice;
    } cases[] = {
        {2, EISDIR, "是文件夹，不是文件", "请移除或改名占用这个名称的文件夹，或者改用另一个文件夹。"},
        {1, EISDIR, "是資料夾，不是檔案", "請移除或改名佔用這個名稱的資料夾，或改用另一個資料夾。"},
        {2, ELOOP, "符号链接层数太多", "请检查路径中的符号链接（可能互相指向），或者改用另一个文件夹。"},
        {1, ELOOP, "符號連結層數太多", "請檢查路徑中的符號連結（可能互相指向），或改用另一個資料夾。"},
        {2, ENOLCK, "文件系统不支持锁定", "请启动文件系统的锁定服务，或者改用本机磁盘上的文件夹。"},
        {1, ENOLCK, "檔案系統不支援鎖定", "請啟動檔案系統的鎖定服務，或改用本機磁碟上的資料夾。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind == 1 ? "traditional: " : "simplified: ") + strerror(c.error));
        MainBas().LocaleKind = c.kind;
        const SaidReason said =
            SayReason(c.error, [&](int code) { return codepage::ToUnicode(UiStringOf(*bundled, code)); });
        EXPECT_EQ(said.reason.toStdString(), c.reason.toStdString());
        EXPECT_EQ(said.advice.toStdString(), c.advice.toStdString());
        // The system's words lead to the same.
        const SaidReason fromWords = SayReason(
            "cannot open: " + SystemWords(c.error), [&](int code) { return codepage::ToUnicode(UiStringOf(*bundled, code)); });
        EXPECT_EQ(fromWords.advice.toStdString(), c.advice.toStdString());
    }
    MainBas().LocaleKind = kindBefore;
    bundled->Close();
}

// The scripts as the locale picks them, the texts each message is checked for.
struct Script {
    const char* locale;
    QString cantCreate, nameTooLong, nameTooLongAdvice, tooManyLinks, linksAdvice;
    QString noDataFolder, homeMissing, homeNotAFolder, homeAdvice;
    QString damaged, keptAside, makeFileWritable, restore;
    QString makeFolderWritable;
    QString isAFolder, isAFolderAdvice;
};
const Script kSimplifiedScript{"zh_CN.UTF-8",
                               "无法创建：",
                               "文件夹或文件的名称太长",
                               "请缩短文件夹的名称，或者改用路径较短的文件夹。",
                               "符号链接层数太多",
                               "请检查路径中的符号链接（可能互相指向），或者改用另一个文件夹。",
                               "没有可以存放你的数据的文件夹：",
                               "主文件夹 %1 不存在",
                               "主文件夹的路径 %1 指向的不是文件夹",
                               "把 HOME 设置为一个存在的文件夹",
                               "数据文件已损坏",
                               "这个文件原样保存为",
                               "请让这个文件可以写入",
                               "从备份还原",
                               "请让这个文件夹可以写入并留出空间",
                               "是文件夹，不是文件",
                               "请移除或改名占用这个名称的文件夹，或者改用另一个文件夹。"};
const Script kTraditionalScript{"zh_TW.UTF-8",
                                "無法建立：",
                                "資料夾或檔案的名稱太長",
                                "請縮短資料夾的名稱，或改用路徑較短的資料夾。",
                                "符號連結層數太多",
                                "請檢查路徑中的符號連結（可能互相指向），或改用另一個資料夾。",
                                "沒有可以存放你的資料的資料夾：",
                                "主資料夾 %1 不存在",
                                "主資料夾的路徑 %1 指向的不是資料夾",
                                "把 HOME 設定為一個存在的資料夾",
                                "資料檔已損壞",
                                "這個檔案原樣保存為",
                                "請讓這個檔案可以寫入",
                                "從備份還原",
                                "請讓這個資料夾可以寫入並留出空間",
                                "是資料夾，不是檔案",
                                "請移除或改名佔用這個名稱的資料夾，或改用另一個資料夾。"};

// Runs started in the locale of `script` as a user's environment sets it.
class ReasonsInLocaleScript : public ReasonsInScript {
protected:
    std::unique_ptr<fixture::ProgramRun> NewRunIn(const Script& script) {
        auto run = NewRun(kSimplified);
        run->SetEnvironment("LUMORA_LCID", QString());
        run->SetEnvironment("LC_ALL", QString());
        run->SetEnvironment("LC_MESSAGES", QString());
        run->SetEnvironment("LANG", script.locale);
        return run;
    }
};

// Cuts the second half of `path` off, or zeroes its first 100 bytes (the
// database engine's header).
bool Damage(const QString& path, bool cutInHalf) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return false;
    if (cutInHalf) return file.resize(file.size() / 2);
    return file.write(QByteArray(100, '\0')) == 100;
}

// A data file the database engine cannot read at all: the reason in the
// script, never the engine's English words. A read-only one keeps the
// literal "Can't open " and its path first, then says to make the file
// writable or to restore a backup; a writable one is kept aside.
TEST_F(ReasonsInLocaleScript, ADataFileTheEngineCannotReadIsSaidInTheScriptWithWhatToDo) {
    struct Case {
        const char* name;
        bool cutInHalf;
        bool readOnly;
    };
    const Case cases[] = {{"half cut off, read-only", true, true},
                          {"header zeroed, read-only", false, true},
                          {"half cut off, writable", true, false},
                          {"header zeroed, writable", false, false}};
    for (const Script* script : {&kSimplifiedScript, &kTraditionalScript}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(script->locale) + ": " + c.name);
            auto run = NewRunIn(*script);
            const QString db = run->UserData() + "vorla.idx";
            ASSERT_TRUE(QDir().mkpath(run->UserData()));
            ASSERT_TRUE(QFile::copy(fixture::BuiltDataDir() + "/vorla.idx", db));
            ASSERT_TRUE(Damage(db, c.cutInHalf));
            ASSERT_TRUE(QFile::setPermissions(db, c.readOnly ? QFile::ReadOwner
                                                             : QFile::ReadOwner | QFile::WriteOwner));
            int code = 0;
            const QString text = OnlyMessage(*run, {}, "key:Escape", &code);
            if (c.readOnly) {
                EXPECT_EQ(code, 1);
                EXPECT_TRUE(text.startsWith("Can't open " + db)) << text.toStdString();
                ExpectSaid(text.mid(QString("Can't open ").size()),
                           {db, script->damaged, script->makeFileWritable, script->restore}, {db, "chmod u+w"});
            } else {
                EXPECT_EQ(code, 0);
                ExpectSaid(text, {db, script->damaged, script->keptAside}, {db + ".unreadable", db});
            }
        }
    }
}

// A data folder that cannot be made for a cause the user can name: a name
// too long, a loop of symbolic links in its path, a home that is not there,
// a home that is a file. The reason and the advice for that cause, in the
// script; not the system's English words, not "make this folder writable".
TEST_F(ReasonsInLocaleScript, AFolderThatCannotBeMadeSaysItsCauseAndFittingAdviceInTheScript) {
    // A missing home above an unwritable folder binds only a user whom file
    // modes bind: run by root, the program runs as "nobody".
    const QStringList asNobody = ::geteuid() == 0 ? fixture::AsNobody() : QStringList();
    bool skipped = false;
    for (const Script* script : {&kSimplifiedScript, &kTraditionalScript}) {
        auto run = NewRunIn(*script);
        const QString top = QDir::cleanPath(run->Folder().Config() + "..");
        const QString longName = top + "/" + QString(300, 'a') + "/";
        const QString closed = top + "/closed";  // the user may not write in it
        ASSERT_TRUE(QDir().mkdir(closed));
        const QString home = closed + "/home";
        const QString loop = top + "/loop", homeFile = top + "/home-file";
        ASSERT_TRUE(QFile::link(loop, loop));  // a link to itself
        const QString loop1 = top + "/loop1", loop2 = top + "/loop2";  // two links to each other
        ASSERT_TRUE(QFile::link(loop2, loop1) && QFile::link(loop1, loop2));
        QFile plain(homeFile);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        const bool asUser = ::geteuid() != 0 || (!asNobody.isEmpty() && fixture::FoldersAboveSearchable(top));
        if (::geteuid() == 0 && asUser)
            ASSERT_TRUE(fixture::GiveTree(top, fixture::Nobody()->pw_uid, fixture::Nobody()->pw_gid));
        ASSERT_EQ(::chown(QFile::encodeName(closed).constData(), ::geteuid(), ::getegid()), 0);
        ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
        struct Case {
            const char* name;
            QString dataDir, home;  // a null data folder: the one under the home
            QStringList wrapper;
            QStringList wanted, known;
            bool asUserOnly;  // binds only a user whom file modes bind
        };
        const Case cases[] = {
            {"a folder name too long", longName, top, {},
             {script->cantCreate, longName, script->nameTooLong, script->nameTooLongAdvice}, {longName}, false},
            {"a loop of symbolic links", loop + "/data/", top, {},
             {script->cantCreate, loop + "/data/", script->tooManyLinks, script->linksAdvice}, {loop + "/data/"},
             false},
            {"a loop of symbolic links as the data folder", loop1, top, {},
             {script->cantCreate, loop1 + "/", script->tooManyLinks, script->linksAdvice}, {loop1 + "/"}, false},
            {"a home that is not there", QString(), home, ::geteuid() == 0 ? asNobody : QStringList(),
             {script->noDataFolder, script->homeMissing.arg(home), script->homeAdvice},
             {home, "HOME", "LUMORA_DATA_DIR"}, true},
            {"a home that is a file", QString(), homeFile, {},
             {script->noDataFolder, script->homeNotAFolder.arg(homeFile), script->homeAdvice},
             {homeFile, "HOME", "LUMORA_DATA_DIR"}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(script->locale) + ": " + c.name);
            if (c.asUserOnly && !asUser) {
                skipped = true;
                continue;
            }
            run->UseUserDataFolder(c.dataDir);
            run->SetEnvironment("HOME", c.home);
            run->SetEnvironment("XDG_DATA_HOME", QString());
            int code = 0;
            const QString text = OnlyMessage(*run, c.wrapper, "key:Escape", &code);
            EXPECT_EQ(code, 1);
            ExpectSaid(text, c.wanted, c.known);
            EXPECT_FALSE(text.contains(script->makeFolderWritable)) << text.toStdString();
            EXPECT_FALSE(text.contains("chmod")) << text.toStdString();
        }
    }
    if (skipped)
        GTEST_SKIP() << "the missing home was not tried: it needs setpriv, the user \"nobody\" and a test folder "
                        "\"nobody\" can pass through (TMPDIR), to run as a user whom file modes bind";
}

// A folder, or a loop of symbolic links, under the name of the user's data
// file: the reason (a folder where a file should be, too many links) and its
// advice in the script; never a data file called damaged or holding the
// user's notes, nor advice to make room, to make the folder writable or to
// install the data again. What stands under the name stays.
TEST_F(ReasonsInLocaleScript, AFolderOrALoopOfLinksUnderTheDataFilesNameSaysSoWithItsAdvice) {
    for (const Script* script : {&kSimplifiedScript, &kTraditionalScript}) {
        for (const bool folder : {true, false}) {
            SCOPED_TRACE(std::string(script->locale) + (folder ? ": a folder" : ": a link to itself"));
            auto run = NewRunIn(*script);
            const QString db = run->UserData() + "vorla.idx";
            ASSERT_TRUE(QDir().mkpath(folder ? db : run->UserData()));
            QFile inside(db + "/mine.txt");
            if (folder) {
                ASSERT_TRUE(inside.open(QIODevice::WriteOnly) && inside.write("mine") == 4);
                inside.close();
            } else {
                ASSERT_TRUE(QFile::link("vorla.idx", db));
            }
            int code = 0;
            const QString text = OnlyMessage(*run, {}, "key:Escape", &code);
            EXPECT_EQ(code, 1);
            ExpectSaid(text,
                       {script->cantCreate, db, folder ? script->isAFolder : script->tooManyLinks,
                        folder ? script->isAFolderAdvice : script->linksAdvice},
                       {db});
            EXPECT_FALSE(text.contains(script->makeFolderWritable)) << text.toStdString();
            for (const QString& unfit : {"重新安", "笔记", "筆記"})
                EXPECT_FALSE(text.contains(unfit)) << unfit.toStdString() << " in " << text.toStdString();
            if (folder) {
                EXPECT_TRUE(QFileInfo(db).isDir());
                EXPECT_TRUE(inside.open(QIODevice::ReadOnly) && inside.readAll() == "mine") << "the folder's file stays";
            } else {
                EXPECT_EQ(QFileInfo(db).symLinkTarget(), db) << "the user's link stays";
            }
        }
    }
}

}  // namespace reasons_script_test
