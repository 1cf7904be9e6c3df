// The real program's lock on the user's data folder where files lock
// otherwise than on a local disk: a lock call that fails for any reason but
// "another holds it" (a network filesystem without a lock service, a
// descriptor the filesystem will not lock) is said with the system's reason,
// and the program runs on the data it reads, also where every lock request
// on the folder's files fails, the database engine's too; a lock file that a killed copy
// left, naming a process that lives now, keeps no one out. A full filesystem
// is said with the system's words, and the messages speak the interface's
// script with what to do.
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/Unprivileged.h"

#include "platform/FileLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

namespace {

using fixture::Finish;
using fixture::kWaitMs;
using fixture::Boxes;

using fixture::kQuietStart;

QString SystemWords(int error) { return QString::fromLocal8Bit(strerror(error)); }

// Runs the program until its window is idle, then Escape; the exit code,
// and in `cameUp` whether the window came up.
int RunToIdleAndQuit(const fixture::ProgramRun& run, bool* cameUp, const QStringList& wrapper = {}) {
    const QString idle = run.File("idle");
    QFile::remove(idle);
    QProcess process;
    run.StartUnder(process, wrapper, "touch:" + idle + ";key:Escape", {"nologo"}, "offscreen");
    const int code = Finish(process);
    *cameUp = QFile::exists(idle);
    return code;
}

TEST(FolderLock, OnlyALockHeldByAnotherEndsTheProgramEveryOtherLockErrorIsSaidAndItRuns) {
    struct Case {
        int error;
        bool held;  // "another copy holds it": the program ends at once, quietly
    };
    // EACCES with no holder in the way: a security policy refusing the lock.
    const Case cases[] = {{ENOLCK, false}, {EBADF, false}, {EINVAL, false},     {EIO, false},
                          {EACCES, false}, {EAGAIN, true},  {EWOULDBLOCK, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SystemWords(c.error).toStdString());
        fixture::ProgramRun run;
        ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
        run.SetEnvironment("LUMORA_TEST_LOCK_ERROR", QString::number(c.error));
        bool cameUp = false;
        EXPECT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
        const QStringList said = Boxes(run);
        if (c.held) {
            EXPECT_FALSE(cameUp);
            EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
            continue;
        }
        EXPECT_TRUE(cameUp) << "the program does not end silently";
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].contains(run.UserData())) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(SystemWords(c.error))) << said[0].toStdString();
        EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "a lock file that could not be locked stays";
        // Nothing would keep another program from making it at the same time.
        EXPECT_FALSE(QFile::exists(run.UserData() + "vorla.idx")) << "a user's file made in a folder not locked";
    }
}

bool AwaitFile(const QString& path, bool there = true) {
    QElapsedTimer clock;
    clock.start();
    while (QFile::exists(path) != there && clock.elapsed() < kWaitMs) QThread::msleep(50);
    return QFile::exists(path) == there;
}

// Whether `process` made `path` before it ended (kWaitMs at most).
bool MadeBeforeItEnded(const QString& path, QProcess& process) {
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(path) && process.state() != QProcess::NotRunning && clock.elapsed() < kWaitMs)
        process.waitForFinished(50);
    return QFile::exists(path);
}

// The lock call's EACCES stands for a holder only where the system names
// one: a second copy refused so while the first runs ends quietly.
TEST(FolderLock, ARefusedLockWithARunningCopyHoldingItEndsTheSecondQuietly) {
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
    const QString idle = run.File("idle");
    QProcess first;
    run.Start(first, "touch:" + idle);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(AwaitFile(idle)) << "the first copy came up";
    QFile::remove(idle);

    run.SetEnvironment("LUMORA_TEST_LOCK_ERROR", QString::number(EACCES));
    bool cameUp = false;
    EXPECT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
    EXPECT_FALSE(cameUp) << "a second copy ran beside the first";
    EXPECT_TRUE(Boxes(run).isEmpty()) << Boxes(run).join('|').toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_EQ(Finish(first), 0);
}

// A copy that ends removes its lock file, then lets go of the lock. A copy
// that opened the file just before and is refused the lock just after finds
// the file gone, and starts on a lock file of its own instead of ending as if
// another ran. The ending copy is the test, holding the lock on the file.
TEST(FolderLock, ACopyStartedWhileAnotherEndsStartsInsteadOfEndingSilently) {
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
    bool cameUp = false;
    ASSERT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
    ASSERT_TRUE(cameUp) << "the first start makes the user's data";
    const QString lockFile = run.UserData() + "Lumora.lock";
    const int ending = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(ending, 0);
    ASSERT_EQ(platform::TryLockByte(ending, platform::LockByte::Folder, true), 0);

    const QString opened = run.File("lock-opened"), idle = run.File("came-up");
    run.SetEnvironment("LUMORA_TEST_LOCK_PAUSE", opened);
    QProcess starting;
    run.Start(starting, "touch:" + idle + ";key:Escape");
    EXPECT_TRUE(AwaitFile(opened)) << "the starting copy opened the lock file";
    ::unlink(QFile::encodeName(lockFile).constData());  // the ending copy's last steps
    QFile::remove(opened);
    EXPECT_TRUE(MadeBeforeItEnded(idle, starting)) << "the starting copy ended as if another ran";
    ::close(ending);
    if (starting.state() != QProcess::NotRunning) Finish(starting);
    EXPECT_EQ(starting.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(starting.exitCode(), 0);
    EXPECT_TRUE(Boxes(run).isEmpty()) << Boxes(run).join('|').toStdString();
    EXPECT_FALSE(QFile::exists(lockFile)) << "an orderly end takes the lock file away";
}

// The lock file names the holder as the earlier lock files did (process id,
// program, host), here a process that lives: the test itself.
TEST(FolderLock, ALockFileLeftByAKilledCopyNamingALiveProcessKeepsNoOneOut) {
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
    bool cameUp = false;
    ASSERT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
    ASSERT_TRUE(cameUp) << "the first start makes the user's data";
    {
        QFile lock(run.UserData() + "Lumora.lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(qint64(::getpid())) + '\n' +
                   QFile::encodeName(QFile::symLinkTarget("/proc/self/exe")) + '\n' +
                   QSysInfo::machineHostName().toUtf8() + '\n');
    }
    EXPECT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
    EXPECT_TRUE(cameUp) << "the program does not end silently";
    EXPECT_TRUE(Boxes(run).isEmpty()) << Boxes(run).join('|').toStdString();
    EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "an orderly end takes the lock file away";
}

// With the built data's texts: the message is in the interface's script,
// the system's reason too (only the folder and the variable's name are not),
// and it says what to do.
TEST(FolderLock, TheLockMessageSpeaksTheInterfacesScriptWithTheReasonAndWhatToDo) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    struct Case {
        QString lcid;
        QString folderWord;  // "folder" in the script
        QString noLocks;     // the system's reason in the script
    };
    const Case cases[] = {{"2052", "文件夹", "文件系统不支持锁定"},
                          {"1028", "資料夾", "檔案系統不支援鎖定"},
                          {"1033", "文件夹", "文件系统不支持锁定"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcid.toStdString());
        fixture::ProgramRun run;
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
        ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
        run.SetEnvironment("LUMORA_LCID", c.lcid);
        run.SetEnvironment("LUMORA_TEST_LOCK_ERROR", QString::number(ENOLCK));
        bool cameUp = false;
        EXPECT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
        EXPECT_TRUE(cameUp);
        const QStringList said = Boxes(run);
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        QString text = said[0];
        EXPECT_TRUE(text.contains(c.folderWord)) << text.toStdString();
        for (const QString& known : {run.UserData(), c.noLocks, QString("LUMORA_DATA_DIR")}) {
            EXPECT_TRUE(text.contains(known)) << known.toStdString() << " in " << text.toStdString();
            text.remove(known);
        }
        EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]"))) << "no English framing: " << text.toStdString();
    }
}

// The advice fits the cause: a filesystem without a lock service, a disk
// error, a security policy refusing the lock, a folder or a link under the
// lock file's name; never "make this folder writable and leave room" there.
// The message says what is kept: the settings are saved, and they are.
TEST(FolderLock, TheLockMessagesAdviceFitsItsCauseAndItSaysTheSettingsAreKept) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    enum Setup { kLockError, kFolderInItsPlace, kLinkInItsPlace };
    const struct {
        const char* what;
        Setup setup;
        int error;
        QString advice;
        QString reason;  // the system's reason in the interface's script
    } cases[] = {
        {"no lock service", kLockError, ENOLCK, "请启动它的锁定服务，或设置 LUMORA_DATA_DIR 改用本机磁盘上的文件夹",
         "文件系统不支持锁定"},
        {"a disk error", kLockError, EIO, "磁盘报告了读写错误：请检查磁盘", "磁盘读写出错"},
        {"a security policy", kLockError, EACCES, "请让系统的安全策略允许本程序锁定这个文件夹中的文件", "没有权限"},
        {"a folder named Lumora.lock", kFolderInItsPlace, EISDIR, "请移除这个文件夹中的 Lumora.lock",
         "是文件夹，不是文件"},
        // Opened without following links: the link itself is the reason, not a loop of links.
        {"a link named Lumora.lock", kLinkInItsPlace, ELOOP, "请移除这个文件夹中的 Lumora.lock", "它是符号链接"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ProgramRun run;
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
        ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
        run.SetEnvironment("LUMORA_LCID", "2052");
        ASSERT_TRUE(QDir().mkpath(run.UserData()));
        const QString lockFile = run.UserData() + "Lumora.lock", target = run.File("elsewhere.txt");
        if (c.setup == kLockError) run.SetEnvironment("LUMORA_TEST_LOCK_ERROR", QString::number(c.error));
        if (c.setup == kFolderInItsPlace) ASSERT_TRUE(QDir().mkpath(lockFile));
        if (c.setup == kLinkInItsPlace) {
            QFile elsewhere(target);
            ASSERT_TRUE(elsewhere.open(QIODevice::WriteOnly) && elsewhere.write("mine") == 4);
            elsewhere.close();
            ASSERT_TRUE(QFile::link(target, lockFile));
        }
        bool cameUp = false;
        EXPECT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
        EXPECT_TRUE(cameUp);
        const QStringList said = Boxes(run);
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        const QString text = said[0];
        EXPECT_TRUE(text.contains(c.advice)) << text.toStdString();
        // The system's reason, in the interface's script.
        EXPECT_TRUE(text.contains(c.reason)) << text.toStdString();
        EXPECT_FALSE(text.contains(SystemWords(c.error))) << "the system's English words: " << text.toStdString();
        EXPECT_FALSE(text.contains("留出空间")) << "advice for another cause: " << text.toStdString();
        EXPECT_FALSE(text.contains("层数太多")) << "no loop of links here: " << text.toStdString();
        EXPECT_TRUE(text.contains("设置照常保存")) << "what is kept: " << text.toStdString();
        EXPECT_FALSE(run.StoredSetting("DisplayMode").isEmpty()) << "the settings were saved, as said";
        if (c.setup == kFolderInItsPlace) EXPECT_TRUE(QFileInfo(lockFile).isDir());
        if (c.setup == kLinkInItsPlace) {
            EXPECT_TRUE(QFileInfo(lockFile).isSymLink()) << "the user's link is left alone";
            QFile elsewhere(target);
            EXPECT_TRUE(elsewhere.open(QIODevice::ReadOnly) && elsewhere.readAll() == "mine");
        }
    }
}

// ---- A filesystem without locks ---------------------------------------------------------

// The user's data folder, or the whole program folder (the program's data,
// the settings and the user's data), on a filesystem without locks: the
// program says so with the system's reason and what to do, in the
// interface's script, and runs on the user's data read-only: a note the user
// places is refused and said with why and what to do, the user's file is
// left as it was, bookmark and all, a first start makes none, and the
// settings are saved; nothing of the toolkit's about locks on standard error.
TEST(NoLockService, TheReasonAndWhatToDoAreSaidAndTheProgramRunsOnTheUsersDataReadOnly) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    struct Words {
        QString readOnly, settingsKept, noLocks, advice, noteRefused, onlyRead, whatToDo;
    };
    const Words simplified{"只读取你的笔记、标记、书签和搜索记录", "设置照常保存", "文件系统不支持锁定",
                           "请启动它的锁定服务，或设置 LUMORA_DATA_DIR 改用本机磁盘上的文件夹",
                           "笔记没有加入：数据文件无法写入。",
                           "文件夹无法锁定（文件系统不接受锁定文件的锁定：文件系统不支持锁定），这次运行只读取数据文件。",
                           "这个文件夹所在的文件系统无法锁定文件（例如没有锁定服务的网络文件夹）：请启动它的锁定服务，"
                           "或设置 LUMORA_DATA_DIR 改用本机磁盘上的文件夹。"};
    const Words traditional{"只讀取你的筆記、標記、書籤和搜尋記錄", "設定照常儲存", "檔案系統不支援鎖定",
                            "請啟動它的鎖定服務，或設定 LUMORA_DATA_DIR 改用本機磁碟上的資料夾",
                            "筆記沒有加入：資料檔無法寫入。",
                            "資料夾無法鎖定（檔案系統不接受鎖定檔的鎖定：檔案系統不支援鎖定），這次執行只讀取資料檔。",
                            "這個資料夾所在的檔案系統無法鎖定檔案（例如沒有鎖定服務的網路資料夾）：請啟動它的鎖定服務，"
                            "或設定 LUMORA_DATA_DIR 改用本機磁碟上的資料夾。"};
    const struct {
        const char* what;
        QString lcid;
        const Words& words;
        bool laterStart;  // the user's file is there, with a bookmark of the user's
        bool wholeFolder;
    } cases[] = {
        {"a first start", "2052", simplified, false, false},
        {"a later start", "1028", traditional, true, false},
        {"the program's data and the settings there too", "1033", simplified, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ProgramRun run;
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
        run.SetEnvironment("LUMORA_LCID", c.lcid);
        ASSERT_TRUE(QDir().mkpath(run.UserData()));
        const QString userFile = run.UserData() + "vorla.idx";
        if (c.laterStart) {
            bool cameUp = false;
            ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
            ASSERT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
            ASSERT_TRUE(cameUp) << "the first start makes the user's data";
            ASSERT_EQ(fixture::RunSql(userFile, "insert into BookMark (title, date, content) "
                                                "values ('mine', '2026-12-01', '43:3:16')"),
                      "");
        }
        // John 3 of the KJV in the one pane, where the click places a note.
        ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
        run.SetSetting("DisplayMode", "1");
        run.SetSetting("Version1", QString::number(fixture::kBuiltKjv));
        run.SetSetting("Code1", "43:3:1");
        const QByteArray before = fixture::FileDigest(userFile);
        run.LockNothingUnder(c.wholeFolder ? QDir::cleanPath(run.Folder().App() + "..") : run.UserData());
        // The temporary folder there too: nothing the program writes may take a lock the toolkit's way.
        const QString temporary = QDir::cleanPath(run.Folder().App() + "../tmp");
        if (c.wholeFolder) {
            ASSERT_TRUE(QDir().mkpath(temporary));
            run.SetEnvironment("TMPDIR", temporary);
        }
        QFile::remove(run.MessageBoxLog());
        QProcess process;
        run.Start(process, "click:12;notbusy;mouse:MainFrm:300,200;notbusy;quit");
        EXPECT_EQ(Finish(process), 0);
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_FALSE(errors.contains("setNativeLocks")) << "the toolkit's own words: " << errors.toStdString();
        const QStringList said = Boxes(run);
        ASSERT_EQ(said.size(), 2) << said.join('|').toStdString();
        QString text = said[0];
        qsizetype from = 0;
        for (const QString& wanted : {c.words.readOnly, c.words.settingsKept, run.UserData(), c.words.noLocks,
                                      c.words.advice}) {
            const qsizetype at = text.indexOf(wanted, from);
            EXPECT_GE(at, 0) << wanted.toStdString() << " in " << text.toStdString();
            from = at < 0 ? from : at + wanted.size();
        }
        for (const QString& known : {run.UserData(), QString("LUMORA_DATA_DIR")}) text.remove(known);
        EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]"))) << "no English words: " << text.toStdString();
        // The program runs on, read-only, and the refusal says why and what to do.
        const QString refused = said[1];
        EXPECT_EQ(refused.toStdString(), (c.words.noteRefused + c.words.onlyRead + c.words.whatToDo).toStdString());
        // None made where none was: nothing would keep another program from making it at the same time.
        EXPECT_EQ(QFileInfo::exists(userFile), c.laterStart);
        EXPECT_FALSE(QFileInfo::exists(userFile + ".part"));
        if (c.laterStart) EXPECT_EQ(fixture::FileDigest(userFile), before) << "the user's file was changed";
        EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "a lock file that could not be locked stays";
        EXPECT_FALSE(run.StoredSetting("CurMarkColor").isEmpty()) << "the settings were saved, as said";
        if (c.wholeFolder) EXPECT_TRUE(QDir(temporary).isEmpty()) << "the program left its temporary files";
    }
}

// ---- A damaged file in a folder whose lock cannot serve ------------------------------------

// How the data folder's lock cannot serve, and how the user's file is damaged.
struct UnlockedDamage {
    const char* name;
    bool readOnlyFolder;  // else a filesystem without locks
    bool headerZeroed;    // else a program table gone
};
void PrintTo(const UnlockedDamage& c, std::ostream* out) { *out << c.name; }

class DamagedFileUnlocked : public ::testing::TestWithParam<UnlockedDamage> {
protected:
    // A folder the test made read-only, writable again whatever failed, and
    // before the run's folder is removed (which a user other than root
    // cannot do inside a read-only folder): declared after the run.
    struct WritableAgain {
        QByteArray folder;
        ~WritableAgain() {
            if (!folder.isEmpty()) ::chmod(folder.constData(), 0700);
        }
    };
};

// The user's vorla.idx does not serve (the database engine cannot read it,
// or a program table is gone) in a data folder whose lock cannot serve: the
// file is only read, so it is neither kept aside nor renewed. The one box
// says "Can't open " and its path, why, that the file is unchanged, why the
// folder cannot be locked and what to do, in the interface's script; the
// program ends with status 1, the file as it was.
TEST_P(DamagedFileUnlocked, TheOneBoxSaysWhyTheFileIsLeftAndWhatToDo) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    const UnlockedDamage& c = GetParam();
    fixture::ProgramRun run;
    WritableAgain readOnly;
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
    ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
    run.SetEnvironment("LUMORA_LCID", "2052");
    const QString db = run.UserData() + "vorla.idx";
    ASSERT_TRUE(QDir().mkpath(run.UserData()));
    ASSERT_TRUE(QFile::copy(fixture::BuiltDataDir() + "/vorla.idx", db));
    ASSERT_TRUE(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner));
    if (c.headerZeroed) {
        QFile file(db);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.write(QByteArray(100, '\0')) == 100);
    } else {
        ASSERT_EQ(fixture::RunSql(db, "drop table string;"), "");
    }
    QStringList wrapper;
    QString lockWhy, advice;
    if (c.readOnlyFolder) {
        QString refused;
        wrapper = fixture::AsAUserModesBind(QDir::cleanPath(run.Folder().App() + ".."), &refused);
        if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        readOnly.folder = QFile::encodeName(run.UserData());
        ASSERT_EQ(::chmod(readOnly.folder.constData(), 0555), 0);
        lockWhy = "无法创建锁定文件：没有权限";
        // The folder the lock file cannot be made in, and the command that mends it.
        advice = "chmod u+w " + QDir::cleanPath(run.UserData());
    } else {
        run.LockNothingUnder(run.UserData());
        lockWhy = "文件系统不接受锁定文件的锁定：文件系统不支持锁定";
        advice = "请启动它的锁定服务，或设置 LUMORA_DATA_DIR 改用本机磁盘上的文件夹。";
    }
    const QByteArray before = fixture::FileDigest(db);
    bool cameUp = true;
    EXPECT_EQ(RunToIdleAndQuit(run, &cameUp, wrapper), 1);
    EXPECT_FALSE(cameUp);
    const QStringList said = fixture::Boxes(run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    QString text = said[0];
    EXPECT_TRUE(text.startsWith("Can't open " + db)) << text.toStdString();
    qsizetype from = 0;
    for (const QString& wanted : {lockWhy, QString("文件没有改动"), advice}) {
        const qsizetype at = text.indexOf(wanted, from);
        EXPECT_GE(at, 0) << wanted.toStdString() << " in " << text.toStdString();
        from = at < 0 ? from : at + wanted.size();
    }
    text.remove("Can't open ").remove(db).remove(advice).remove(QDir::cleanPath(run.UserData()));
    text.remove("LUMORA_DATA_DIR").remove("missing table \"string\"");
    EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]"))) << "no English: " << text.toStdString();
    EXPECT_EQ(fixture::FileDigest(db), before) << "the file as it was";
    EXPECT_FALSE(QFileInfo::exists(db + ".unreadable")) << "not kept aside";
}

INSTANTIATE_TEST_SUITE_P(
    LocksAndDamage, DamagedFileUnlocked,
    ::testing::Values(UnlockedDamage{"NoLocks_HeaderZeroed", false, true},
                      UnlockedDamage{"NoLocks_ProgramTableGone", false, false},
                      UnlockedDamage{"ReadOnlyFolder_HeaderZeroed", true, true},
                      UnlockedDamage{"ReadOnlyFolder_ProgramTableGone", true, false}),
    [](const ::testing::TestParamInfo<UnlockedDamage>& info) { return std::string(info.param.name); });

// ---- A full filesystem ------------------------------------------------------------------

// Runs the program in a mount namespace of its own where the user's data
// folder is a small memory filesystem, filled up before the program starts.
// `inodesFull`: no room for a new file at all (the user's database, copied
// from `database` first, is there); else room for files but for a few bytes
// of data only, so a copy into it is written in part, then refused. Empty,
// with `why` set, where the system refuses such a mount.
QStringList FullFilesystemWrapper(const QString& dataFolder, bool inodesFull, const QString& database,
                                  QString* why) {
    const QStringList unshare = QStringList{"unshare"} + fixture::UnshareForMounts(why);
    if (unshare.size() == 1) return {};
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(unshare[0], unshare.mid(1) + QStringList{"sh", "-c", "mount -t tmpfs -o size=64k tmpfs \"$0\"", dataFolder});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        *why = "the system refuses a memory filesystem here: " + QString::fromLocal8Bit(probe.readAll()).trimmed();
        return {};
    }
    const QString fill = inodesFull ? "mount -t tmpfs -o size=4m,nr_inodes=8 tmpfs \"$0\" || exit 97; "
                                      "cp \"$1\" \"$0/vorla.idx\" || exit 98; "
                                      "i=0; while touch \"$0/f$i\" 2>/dev/null; do i=$((i+1)); done; "
                                    : "mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 97; "
                                      "head -c 53248 /dev/zero > \"$0/fill\"; ";
    return unshare + QStringList{"sh", "-c", fill + "shift; exec \"$@\"", dataFolder, database.isEmpty() ? "-" : database};
}

// The user's file as the first start made it, taken out of the data folder
// to be put into a filesystem of the test's making; its path, or "".
QString UserFileMadeAndTakenOut(const fixture::ProgramRun& run) {
    bool cameUp = false;
    if (!run.WriteSettingsFile(kQuietStart) || RunToIdleAndQuit(run, &cameUp) != 0 || !cameUp) return {};
    const QString database = run.File("vorla-before.idx");
    return QFile::rename(run.UserData() + "vorla.idx", database) ? database : QString();
}

TEST(FullFilesystem, ACopyCutShortByAFullDiskIsSaidWithTheSystemsWords) {
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
    ASSERT_TRUE(QDir().mkpath(run.UserData()));
    QString why;
    const QStringList wrapper = FullFilesystemWrapper(run.UserData(), false, {}, &why);
    if (wrapper.isEmpty()) GTEST_SKIP() << "no memory filesystem for the run: " << why.toStdString();
    bool cameUp = false;
    EXPECT_EQ(RunToIdleAndQuit(run, &cameUp, wrapper), 1);
    EXPECT_FALSE(cameUp);
    const QStringList said = Boxes(run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    // The user never sees the copy's own name: the message names the file it becomes.
    EXPECT_TRUE(said[0].endsWith("Can't create " + run.UserData() + "vorla.idx (" + SystemWords(ENOSPC) + ")"))
        << said[0].toStdString();
    EXPECT_TRUE(QDir(run.UserData()).isEmpty()) << "the filesystem was the program's own";
}

// The user's data is there from before; the disk has no room for the lock
// file: the lock message says why, and the program runs on the data it reads.
TEST(FullFilesystem, ALockFileThatCannotBeMadeIsSaidWithTheSystemsWordsAndTheProgramRuns) {
    fixture::ProgramRun run;
    const QString database = UserFileMadeAndTakenOut(run);
    ASSERT_FALSE(database.isEmpty());
    bool cameUp = false;
    QString why;
    const QStringList wrapper = FullFilesystemWrapper(run.UserData(), true, database, &why);
    if (wrapper.isEmpty()) GTEST_SKIP() << "no memory filesystem for the run: " << why.toStdString();
    EXPECT_EQ(RunToIdleAndQuit(run, &cameUp, wrapper), 0);
    EXPECT_TRUE(cameUp);
    const QStringList said = Boxes(run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains(run.UserData())) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("the lock file cannot be made: " + SystemWords(ENOSPC))) << said[0].toStdString();
}

// The user's file whose program tables cannot be read needs a renewed copy,
// and the disk has no room for one: the message says the file is unchanged,
// the system's reason, and the advice that fits (room on the disk, a
// writable folder), naming vorla.idx; the file stays as it was.
TEST(FullFilesystem, ARenewalWithoutRoomForTheCopyLeavesTheFileAndSaysToMakeRoom) {
    fixture::ProgramRun run;
    const QString database = UserFileMadeAndTakenOut(run);
    ASSERT_FALSE(database.isEmpty());
    bool cameUp = false;
    dao::OpenDatabase(database, true, false, MainDbConnect())->DropTable("string");
    const QString after = run.File("vorla-after.idx");
    QString why;
    const QStringList unshareOptions = fixture::UnshareForMounts(&why);
    if (unshareOptions.isEmpty() || FullFilesystemWrapper(run.UserData(), false, {}, &why).isEmpty())
        GTEST_SKIP() << "no memory filesystem for the run: " << why.toStdString();
    // The user's file in a filesystem filled up but for room for the lock
    // file; copied out again once the program has ended.
    const QStringList wrapper = QStringList{"unshare"} + unshareOptions + QStringList{
        "sh", "-c",
        "mount -t tmpfs -o size=2m tmpfs \"$0\" || exit 97; cp \"$1\" \"$0/vorla.idx\" || exit 98; "
        "head -c 4m /dev/zero > \"$0/fill\" 2>/dev/null; truncate -s -16k \"$0/fill\" || exit 96; "
        "shift 2; \"$@\"; rc=$?; cp \"$0/vorla.idx\" \"$AFTER\"; exit $rc",
        run.UserData(), database, "-"};
    run.SetEnvironment("AFTER", after);
    EXPECT_EQ(RunToIdleAndQuit(run, &cameUp, wrapper), 1);
    EXPECT_FALSE(cameUp);
    const QStringList said = Boxes(run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    const QString text = said[0];
    EXPECT_TRUE(text.contains("Can't update the program's tables of " + run.UserData() + "vorla.idx ")) << text.toStdString();
    EXPECT_TRUE(text.contains(SystemWords(ENOSPC))) << text.toStdString();
    EXPECT_TRUE(text.contains("The file is unchanged")) << text.toStdString();
    EXPECT_TRUE(text.contains("Make the data folder writable and leave room on the disk")) << text.toStdString();
    EXPECT_FALSE(text.contains("vorla.idx.part")) << "a name the user never sees";
    ASSERT_TRUE(QFile::exists(after));
    EXPECT_EQ(fixture::FileDigest(after), fixture::FileDigest(database)) << "the file is unchanged";
}

}  // namespace
