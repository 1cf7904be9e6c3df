// Real programs sharing one program folder: two copies with two users' data
// folders both show the bundled text, and lumora-find reads it meanwhile.
// The program's lock on the user's data folder: a copy that finds another
// running ends quietly, also in a read-only folder; a lock left by a killed
// copy in a read-only folder is said, with the folder and the reason, and the
// program runs on the data it can read. Without a home in the environment the
// data folder lies in the home the user database names, never at the root.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/Unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using fixture::Ink;
using fixture::InkIn;

using fixture::Finish;
using fixture::kWaitMs;
using fixture::Boxes;

// The text area of the one pane shown, clear of its title strip.
Ink PaneInk(const QString& shot) {
    const QImage face = QImage(shot).convertToFormat(QImage::Format_RGB32);
    if (face.isNull()) return {};
    return InkIn(face, QRect(QPoint(120, 70), QPoint(face.width() - 60, face.height() - 60)));
}

using fixture::kQuietStart;

// One pane on KJV John 3 (the third version of the built data's list).
const QByteArray kKjvPane = "[Lumora%201.0]\nNotPlayLogoAviFlag=True\nLoadTipsFlag=False\nDisplayMode=1\n"
                            "WinClosed1=False\nVersion1=3\nCode1=43:3:1\nVolume1=43\nChapter1=3\n";

TEST(SharedProgramData, TwoProgramsWithTwoDataFoldersBothShowTheTextAndTheFindToolReadsItMeanwhile) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    fixture::ProgramRun run;
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
    ASSERT_TRUE(run.WriteSettingsFile(kKjvPane));
    const QString screen = run.OffscreenScreen(1024, 768);
    ASSERT_FALSE(screen.isEmpty());
    QTemporaryDir secondUser;
    ASSERT_TRUE(secondUser.isValid());

    const QString firstShot = run.File("first.png"), idle = run.File("first-idle");
    QProcess first;
    first.setProcessChannelMode(QProcess::MergedChannels);
    // The grab once the pane is drawn; then the program stays up, idle.
    run.Start(first, "settle;grab:" + firstShot + ";touch:" + idle, {"nologo"}, screen);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(fixture::WaitForFile(idle)) << "the first program shows its pane";

    run.UseUserDataFolder(secondUser.path() + "/");
    const QString secondShot = run.File("second.png");
    QProcess second;
    run.Start(second, "settle;grab:" + secondShot + ";key:Escape", {"nologo"}, screen);
    EXPECT_EQ(Finish(second), 0);

    QProcess find;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMORA_APP_DIR", run.Folder().App());
    env.insert("LUMORA_DATA_DIR", secondUser.path());
    find.setProcessEnvironment(env);
    find.start(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/lumora-find", {"--version", "kjv", "begotten"});
    EXPECT_EQ(Finish(find), 0) << find.readAllStandardError().toStdString();
    const QString hits = QString::fromUtf8(find.readAllStandardOutput());
    EXPECT_TRUE(hits.contains("43:3:16 1")) << hits.toStdString();

    EXPECT_FALSE(first.waitForFinished(0)) << "the first program still runs: " << first.readAll().toStdString();
    first.kill();
    first.waitForFinished(5000);

    EXPECT_TRUE(Boxes(run).isEmpty()) << Boxes(run).join('|').toStdString();
    for (const QString& shot : {firstShot, secondShot}) {
        SCOPED_TRACE(shot.toStdString());
        const Ink ink = PaneInk(shot);
        EXPECT_GE(ink.bands, 8) << "lines of text";
        EXPECT_GT(ink.pixels, 3000);
    }
}

using fixture::FoldersAboveSearchable;
using fixture::GiveTree;

// ---- The lock on a read-only data folder ------------------------------------------

// Root passes every permission check: there the program runs under the id of
// "nobody", owner of the test's folders, so that a folder made read-only is
// read-only to it. Elsewhere it runs as the user who runs the test.
class ReadOnlyDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
        if (::geteuid() != 0) return;
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        const passwd* nobody = getpwnam("nobody");
        if (setpriv.isEmpty() || !nobody)
            GTEST_SKIP() << "run by root without setpriv or a \"nobody\" user: no folder is read-only to the program";
        if (!FoldersAboveSearchable(QDir::cleanPath(run.Folder().Config() + "..")))
            GTEST_SKIP() << "the test's folder lies in a folder \"nobody\" cannot pass through (TMPDIR)";
        ASSERT_TRUE(GiveTree(QDir::cleanPath(run.Folder().Config() + ".."), nobody->pw_uid, nobody->pw_gid));
        wrapper = {setpriv, QString("--reuid=%1").arg(nobody->pw_uid), QString("--regid=%1").arg(nobody->pw_gid),
                   "--clear-groups"};
    }
    void TearDown() override {
        for (QProcess* p : {&first, &second}) {
            p->kill();
            p->waitForFinished(5000);
        }
        SetDataFolderMode(0700);
    }

    void SetDataFolderMode(mode_t mode) const { ::chmod(QFile::encodeName(run.UserData()).constData(), mode); }
    QString Lock() const { return run.UserData() + "Lumora.lock"; }

    void Start(QProcess& process, const QString& actions) const {
        run.StartUnder(process, wrapper, actions, {"nologo"}, "offscreen");
    }
    // Starts a copy that stays until killed (no action after the touch);
    // false when it did not come up.
    bool StartStaying(QProcess& process, const QString& name) const {
        const QString idle = run.File(name);
        Start(process, "touch:" + idle);
        return fixture::WaitForFile(idle);
    }
    int RunToIdleAndQuit(const QString& name) const {
        QProcess process;
        Start(process, "touch:" + run.File(name) + ";key:Escape");
        const int code = Finish(process);
        EXPECT_TRUE(QFile::exists(run.File(name))) << "the window came up";
        return code;
    }

    fixture::ProgramRun run;
    QStringList wrapper;
    QProcess first, second;
};

TEST_F(ReadOnlyDataFolder, AStaleLockThatCannotBeClearedIsSaidAndTheProgramRunsOnTheDataItReads) {
    ASSERT_EQ(RunToIdleAndQuit("made"), 0) << "the first start makes the user's data";
    ASSERT_TRUE(StartStaying(first, "killed-idle"));
    first.kill();  // SIGKILL: the lock file stays
    ASSERT_TRUE(first.waitForFinished(60000)) << "waited 60 s for the killed copy to end";
    ASSERT_TRUE(QFile::exists(Lock()));
    SetDataFolderMode(0500);
    const QStringList before = Boxes(run);

    ASSERT_TRUE(StartStaying(first, "read-only-idle")) << "the program does not end silently";
    const QStringList said = Boxes(run).mid(before.size());
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains(run.UserData())) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains("cannot be removed")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromLocal8Bit(strerror(EACCES)))) << said[0].toStdString();

    // Another copy meanwhile: the first one runs, so it ends at once, quietly.
    Start(second, "touch:" + run.File("second-idle") + ";key:Escape");
    EXPECT_EQ(Finish(second), 0);
    EXPECT_FALSE(QFile::exists(run.File("second-idle")));
    EXPECT_EQ(Boxes(run).size(), before.size() + 1) << "no word from the second copy";
}

// The process the left file names lives (its id reused, here by the test
// itself): once the program holds the folder's lock no other copy runs on it,
// so the file is stale all the same.
TEST_F(ReadOnlyDataFolder, ALockFileNamingALiveProcessIsStaleOnceTheFolderIsLocked) {
    ASSERT_EQ(RunToIdleAndQuit("made"), 0) << "the first start makes the user's data";
    {
        QFile lock(Lock());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(qint64(::getpid())) + '\n' +
                   QFile::encodeName(QFile::symLinkTarget("/proc/self/exe")) + '\n' +
                   QSysInfo::machineHostName().toUtf8() + '\n');
    }
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(run.UserData()).constData(), &folder), 0);
    ASSERT_EQ(::chown(QFile::encodeName(Lock()).constData(), folder.st_uid, folder.st_gid), 0) << "the killed copy's own";
    SetDataFolderMode(0500);

    ASSERT_TRUE(StartStaying(first, "read-only-idle")) << "the program does not end silently";
    const QStringList said = Boxes(run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains(run.UserData())) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QString::fromLocal8Bit(strerror(EACCES)))) << said[0].toStdString();

    Start(second, "touch:" + run.File("second-idle") + ";key:Escape");
    EXPECT_EQ(Finish(second), 0);
    EXPECT_FALSE(QFile::exists(run.File("second-idle"))) << "the first copy holds the folder";
}

TEST_F(ReadOnlyDataFolder, WithoutALockFileASecondCopyStillEndsQuietly) {
    ASSERT_EQ(RunToIdleAndQuit("made"), 0);
    ASSERT_FALSE(QFile::exists(Lock())) << "an orderly end takes the lock file away";
    SetDataFolderMode(0500);
    ASSERT_TRUE(StartStaying(first, "first-idle"));
    const QStringList said = Boxes(run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains(run.UserData())) << "the lock file cannot be made there";

    Start(second, "touch:" + run.File("second-idle") + ";key:Escape");
    EXPECT_EQ(Finish(second), 0);
    EXPECT_FALSE(QFile::exists(run.File("second-idle")));
    EXPECT_EQ(Boxes(run), said) << "no \"Can't open\" from the second copy";
}

// Without HOME (nor LUMORA_DATA_DIR, nor XDG_DATA_HOME) the program takes the
// home the user database names for its user. Run as "nobody", whose home
// cannot be made: the message names the folder the program wanted, and
// nothing is written at the filesystem root. Where nobody's home is the root
// itself (as on some systems), there is no data folder at all, and the
// message says to set one.
TEST(HomeUnset, TheDataFolderLiesInTheUserDatabasesHomeAndNeverAtTheRoot) {
    const QStringList asNobody = fixture::AsNobody();
    if (::geteuid() != 0 || asNobody.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run as \"nobody\": as the test's own user the program "
                        "would make its data in that user's real home";
    const QString home = QFile::decodeName(fixture::Nobody()->pw_dir);
    const bool homeIsRoot = QDir::cleanPath(home) == "/";
    if (!homeIsRoot && QFileInfo::exists(home + "/.local/share/Lumora"))
        GTEST_SKIP() << "nobody's home holds data already";
    fixture::ProgramRun run;
    if (!FoldersAboveSearchable(QDir::cleanPath(run.Folder().Config() + "..")))
        GTEST_SKIP() << "the test's folder lies in a folder \"nobody\" cannot pass through (TMPDIR)";
    ASSERT_TRUE(run.WriteSettingsFile(kQuietStart));
    ASSERT_TRUE(GiveTree(QDir::cleanPath(run.Folder().Config() + ".."), fixture::Nobody()->pw_uid,
                         fixture::Nobody()->pw_gid));
    const bool rootHadLocal = QFileInfo::exists("/.local");

    QProcess process;
    run.StartUnder(process, QStringList{"env", "-u", "HOME", "-u", "XDG_DATA_HOME", "-u", "LUMORA_DATA_DIR"} + asNobody,
                   "key:Escape", {"nologo"}, "offscreen");
    EXPECT_EQ(Finish(process), 1);
    const QStringList said = Boxes(run);
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    const QString wanted = homeIsRoot
        ? "Can't create the user's data folder (no home folder: set HOME or LUMORA_DATA_DIR)"
        : "Can't create " + QDir::cleanPath(home + "/.local/share/Lumora") + "/ (";
    EXPECT_TRUE(said[0].contains(wanted)) << said[0].toStdString();
    EXPECT_TRUE(said[0].endsWith(")")) << "with the reason: " << said[0].toStdString();
    EXPECT_EQ(QFileInfo::exists("/.local"), rootHadLocal) << "nothing at the root";
}

}  // namespace
