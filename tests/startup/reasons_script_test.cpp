// The system's reasons in the interface's script, through the real program on
// a copy of the built data set: no permission, a file where a folder should
// be, a full disk, a data folder that resolves to the root or lies in a
// current folder that was removed; each with the advice that fits it, never
// "make this folder writable" where that is not the cause, and no English
// words of the system's in the Chinese message.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/StartupFixture.h"
#include "tests/startup/Unprivileged.h"

#include "platform/Dao.h"
#include "startup/Passwords.h"

#include <QDir>
#include <QFile>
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
                        "请让这个文件夹可以写入并留出空间"};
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
                         "請讓這個資料夾可以寫入並留出空間"};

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
        const QStringList said = fixture::LoggedMessages(run);
        EXPECT_EQ(said.size(), 1) << said.join('|').toStdString() << QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
        return said.size() == 1 ? said[0].section('\t', 1) : QString();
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
        ExpectSaid(text, {words->notAFolder, words->notAFolderAdvice}, {file + "/data/"});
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
    ExpectSaid(text, {closed + "/data/", kSimplified.noPermission, kSimplified.permissionAdvice},
               {closed + "/data/", "chmod u+w"});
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
    ExpectSaid(text, {"笔记没有加入", kSimplified.diskFull, kSimplified.diskFullAdvice}, {});
}

}  // namespace reasons_script_test
