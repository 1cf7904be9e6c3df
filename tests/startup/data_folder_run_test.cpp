// The user's data folder taken away while the real program runs (`rm -rf` of
// the folder holding vorla.idx): a note typed into the editor, or a new note
// placed, after that is refused and said, naming the data file, that the
// change was not kept and what to do; the typed text stays in the editor.
// The program then quits by a termination or by the main window's close, in
// order, and its settings are kept; the termination keeps the text the data
// file refused in a file it names, and its status says so.
//
// The data folder made read-only while it runs: at the quit (Esc, the main
// window's close) the lock file cannot be removed, which is said with its
// path, why and what the next start does with it; and the next start does
// that.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/NoteRun.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace data_folder_gone {

// The words of the box in the simplified script (the English locale's).
const QString kFileGone = "数据文件在程序运行时被删除或移走了";
const QString kNotKept = "这次的更改没有保存";

class DataFolderGone : public ::testing::Test {
protected:
    void SetUp() override {
        // The built data set: its interface texts are the box's words.
        if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
        ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
        run.SetSetting("DisplayMode", "1");
        run.SetSetting("Version1", QString::number(fixture::kBuiltKjv));
        run.SetSetting("Code1", "43:3:1");
        drive = run.File("drive");
        ASSERT_TRUE(QDir().mkpath(drive));
    }

    // Runs `actions` ($dir: the folder the run and the test tell each other
    // through); once the run says "typed", the data folder is removed and
    // "removed" made; once it says "told", it is ended by `signal` (none: it
    // ends by itself). Its exit code.
    int RunAndRemoveTheDataFolder(QString actions, int signal) {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        run.Start(process, actions.replace("$dir", drive), {"x"});
        if (!fixture::WaitForFile(drive + "/typed")) return -2;
        if (!QDir(run.UserData()).removeRecursively()) return -3;
        QFile(drive + "/removed").open(QIODevice::WriteOnly);
        if (signal) {
            if (!fixture::WaitForFile(drive + "/told")) return -4;
            ::kill(pid_t(process.processId()), signal);
        }
        const int status = fixture::Finish(process, 60000);
        errors = QString::fromLocal8Bit(process.readAllStandardError());
        return status;
    }

    QString Said(const QString& name) const { return fixture::ActionFile(drive, name); }

    fixture::ProgramRun run;
    QString drive;
    QString errors;  // what the last run wrote to its standard error
};

// The notes window opened, a click in the text places a note and opens its editor.
const QString kPlaceANote = "settle;" + fixture::kPlaceANote;

TEST_F(DataFolderGone, AChangeAfterTheDataFolderIsRemovedIsSaidAndTheTypedTextStays) {
    const struct {
        const char* what;
        QString actions;
        int signal;        // how the run ends: a termination, else its own action
        QString notKept;   // what the box says was not stored
        QString kept;      // what the editor holds after the box ("" when it is not open)
        int status;        // 1: the end could not wait for the refused text, kept in a file it names
    } cases[] = {
        {"a note typed, the editor closed by Esc, then a termination",
         kPlaceANote + "keys:NotePadFrm:H i;touch:$dir/typed;await:$dir/removed;keys:NotePadFrm:Escape;settle;"
                       "text:NotePadFrm:$dir/kept;touch:$dir/told",
         SIGTERM, "笔记内容没有保存", "Hi", 1},
        {"a new note placed, then the main window's close",
         "settle;click:12;shown:SelNotePadFrm;touch:$dir/typed;await:$dir/removed;mouse:MainFrm:300,200;settle;"
         "close",
         0, "笔记没有加入", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(run.MessageBoxLog());
        for (const QString& name : QDir(drive).entryList(QDir::Files)) QFile::remove(drive + "/" + name);
        run.SetSetting("CurMarkColor", "");  // written at every orderly exit
        EXPECT_EQ(RunAndRemoveTheDataFolder(c.actions, c.signal), c.status) << "the program quit in order\n"
                                                                             << errors.toStdString();
        const QStringList said = fixture::Boxes(run);
        ASSERT_GE(said.size(), 1);
        // What was not stored, why, that the change was not kept and what
        // to do, and the data file on a line of its own.
        const QString box = said[0];
        for (const QString& words : {c.notKept, kFileGone, kNotKept, "\n" + run.UserData() + "vorla.idx"})
            EXPECT_TRUE(box.contains(words)) << words.toStdString() << " in " << box.toStdString();
        if (!c.kept.isEmpty()) EXPECT_EQ(Said("kept"), c.kept) << "the typed text stays in the editor";
        if (c.status == 1) {
            const QString file = fixture::KeptInFile(errors);
            ASSERT_FALSE(file.isEmpty()) << "a line names the file the text was kept in: " << errors.toStdString();
            QFile kept(file);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << file.toStdString();
            EXPECT_EQ(QString::fromUtf8(kept.readAll()), c.kept) << "the file holds the text typed";
            kept.close();
            EXPECT_TRUE(QFile::remove(file));
        }
        EXPECT_FALSE(QFileInfo::exists(run.UserData() + "vorla.idx")) << "no new data file made behind the user's back";
        EXPECT_FALSE(run.StoredSetting("CurMarkColor").isEmpty()) << "the settings were kept";
    }
}

// Root passes every permission check: run by root, the program runs as
// "nobody", owner of the test's folders, whom a folder's mode binds.
class DataFolderMadeReadOnly : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() == 0) {
            asUser = fixture::AsNobody();
            if (asUser.isEmpty()) GTEST_SKIP() << "needs setpriv and the user \"nobody\" to run as a user modes bind";
            if (!fixture::FoldersAboveSearchable(Top()))
                GTEST_SKIP() << "the test's folder lies in a folder \"nobody\" cannot pass through (TMPDIR)";
        }
        if (!asUser.isEmpty()) {
            // The runtime and temporary folders of the user's own.
            ASSERT_TRUE(QDir().mkpath(Top() + "/tmp"));
            run.SetEnvironment("TMPDIR", Top() + "/tmp");
            run.SetEnvironment("XDG_RUNTIME_DIR", QString());
        }
        if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
        ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
        drive = run.File("drive");
        ASSERT_TRUE(QDir().mkpath(drive));
        ASSERT_TRUE(QDir().mkpath(run.UserData()));
    }
    void TearDown() override { SetMode(0700); }

    QString Top() const { return QDir::cleanPath(run.Folder().Config() + ".."); }
    void SetMode(mode_t mode) const { ::chmod(QFile::encodeName(run.UserData()).constData(), mode); }

    // Starts the program with `actions` ($dir: where it and the test tell
    // each other) as the user, the test's folders that user's.
    void Start(QProcess& process, QString actions) const {
        if (::geteuid() == 0) {
            const passwd* nobody = fixture::Nobody();
            EXPECT_TRUE(fixture::GiveTree(Top(), nobody->pw_uid, nobody->pw_gid));
        }
        actions.replace("$dir", drive);
        if (asUser.isEmpty()) run.Start(process, actions, {"x"});
        else run.StartUnder(process, asUser, actions, {"x"}, "offscreen");
    }

    fixture::ProgramRun run;
    QStringList asUser;
    QString drive;
};

// The words of the exit's box in the simplified script (the English locale's),
// and of the reason: no permission, and its advice.
const QString kLockFileLeft = "程序结束时无法删除文件夹中的锁定文件";
const QString kNextStart = "下次启动的程序会接手使用它";
const QString kNoPermission = "没有权限";
const QString kMakeWritable = "请让这个位置可以写入";
// The start's box about a folder whose lock file left behind cannot be removed.
const QString kLeftOverNotRemovable = "上次运行留下的锁定文件无法删除";

TEST_F(DataFolderMadeReadOnly, TheLockFileLeftAtTheQuitIsSaidAndTheNextStartTakesItOver) {
    const QString lockFile = run.UserData() + "Lumora.lock";
    for (const char* way : {"key:Escape", "close"}) {
        SCOPED_TRACE(way);
        SetMode(0700);
        QFile::remove(lockFile);
        QFile::remove(run.MessageBoxLog());
        QFile::remove(drive + "/idle");
        QFile::remove(drive + "/readonly");
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        Start(process, QString("settle;touch:$dir/idle;await:$dir/readonly;") + way);
        ASSERT_TRUE(fixture::WaitForFile(drive + "/idle"));
        ASSERT_TRUE(QFileInfo::exists(lockFile));
        SetMode(0500);
        QFile(drive + "/readonly").open(QIODevice::WriteOnly);
        EXPECT_EQ(fixture::Finish(process, 60000), 0) << "the program quit in order";
        const QStringList boxes = fixture::Boxes(run);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        for (const QString& words : {kLockFileLeft, kNextStart, "\n" + lockFile, kNoPermission, kMakeWritable})
            EXPECT_TRUE(boxes[0].contains(words)) << words.toStdString() << " in " << boxes[0].toStdString();
        EXPECT_TRUE(QFileInfo::exists(lockFile)) << "left behind, as said";
    }

    // The next start in the folder still read-only says why the folder
    // cannot be locked; once it is writable, it takes the file over silently
    // and removes it at its end.
    const struct {
        mode_t mode;
        QString said;  // "" for nothing
    } starts[] = {{0500, kLeftOverNotRemovable}, {0700, ""}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.mode);
        SetMode(start.mode);
        QFile::remove(run.MessageBoxLog());
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        Start(process, "settle;key:Escape");
        EXPECT_EQ(fixture::Finish(process, 60000), 0);
        const QStringList boxes = fixture::Boxes(run);
        if (start.said.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
            EXPECT_FALSE(QFileInfo::exists(lockFile)) << "taken over and removed at the end";
        } else {
            ASSERT_GE(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].contains(start.said)) << boxes[0].toStdString();
        }
    }
}

}  // namespace data_folder_gone
