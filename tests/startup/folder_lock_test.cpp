// The real program's lock on the user's data folder where files lock
// otherwise than on a local disk: a lock call that fails for any reason but
// "another holds it" (a network filesystem without a lock service, a
// descriptor the filesystem will not lock) is said with the system's reason,
// and the program runs on the data it reads; a lock file that a killed copy
// left, naming a process that lives now, keeps no one out. A full filesystem
// is said with the system's words, and the messages speak the interface's
// script with what to do.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"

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

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

using fixture::Finish;
using fixture::kWaitMs;
using fixture::LoggedMessages;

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
    const Case cases[] = {{ENOLCK, false}, {EBADF, false}, {EINVAL, false}, {EIO, false},
                          {EAGAIN, true},  {EWOULDBLOCK, true}, {EACCES, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SystemWords(c.error).toStdString());
        fixture::ProgramRun run;
        ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
        run.SetEnvironment("LUMORA_TEST_LOCK_ERROR", QString::number(c.error));
        bool cameUp = false;
        EXPECT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
        const QStringList said = LoggedMessages(run);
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
        EXPECT_TRUE(QFile::exists(run.UserData() + "vorla.idx")) << "the user's data is made and read";
    }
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
    EXPECT_TRUE(LoggedMessages(run).isEmpty()) << LoggedMessages(run).join('|').toStdString();
    EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "an orderly end takes the lock file away";
}

// With the built data's texts: the framing is the interface's script (only
// the folder, the system's words and the variable's name are not), and it
// says what to do.
TEST(FolderLock, TheLockMessageSpeaksTheInterfacesScriptWithTheReasonAndWhatToDo) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    struct Case {
        QString lcid;
        QString folderWord;  // "folder" in the script
    };
    const Case cases[] = {{"2052", "文件夹"}, {"1028", "資料夾"}, {"1033", "文件夹"}};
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
        const QStringList said = LoggedMessages(run);
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        QString text = said[0].section('\t', 1);
        EXPECT_TRUE(text.contains(c.folderWord)) << text.toStdString();
        for (const QString& known : {run.UserData(), SystemWords(ENOLCK), QString("LUMORA_DATA_DIR")}) {
            EXPECT_TRUE(text.contains(known)) << known.toStdString() << " in " << text.toStdString();
            text.remove(known);
        }
        EXPECT_FALSE(text.contains(QRegularExpression("[A-Za-z]"))) << "no English framing: " << text.toStdString();
    }
}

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
    const QStringList said = LoggedMessages(run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].endsWith("Can't create " + run.UserData() + "vorla.idx.part (" + SystemWords(ENOSPC) + ")"))
        << said[0].toStdString();
    EXPECT_TRUE(QDir(run.UserData()).isEmpty()) << "the filesystem was the program's own";
}

// The user's data is there from before; the disk has no room for the lock
// file: the lock message says why, and the program runs on the data it reads.
TEST(FullFilesystem, ALockFileThatCannotBeMadeIsSaidWithTheSystemsWordsAndTheProgramRuns) {
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
    bool cameUp = false;
    ASSERT_EQ(RunToIdleAndQuit(run, &cameUp), 0);
    ASSERT_TRUE(cameUp) << "the first start makes the user's data";
    const QString database = run.File("vorla-before.idx");
    ASSERT_TRUE(QFile::rename(run.UserData() + "vorla.idx", database));
    QString why;
    const QStringList wrapper = FullFilesystemWrapper(run.UserData(), true, database, &why);
    if (wrapper.isEmpty()) GTEST_SKIP() << "no memory filesystem for the run: " << why.toStdString();
    EXPECT_EQ(RunToIdleAndQuit(run, &cameUp, wrapper), 0);
    EXPECT_TRUE(cameUp);
    const QStringList said = LoggedMessages(run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains(run.UserData())) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("the lock file cannot be made: " + SystemWords(ENOSPC))) << said[0].toStdString();
}

}  // namespace
