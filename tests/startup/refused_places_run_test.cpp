// The places the program needs (its data folder, the data file, the lock
// file, the settings folder and file) refused in the ways a user meets them:
// folders to be made under the filesystem's root, under /opt or in another
// user's home, a home that is root's, a settings folder on a read-only
// mount, what a run with sudo leaves in the user's home, the user's own data
// file of mode 000. The real program runs as an ordinary user; every command
// its boxes advise is carried out once, as written (a sudo command as root,
// any other as the user); then the next start and quit go through without a
// box. Where no command can be safe (a place outside the user's own), none is
// advised: the box says whose the place is and how to choose another.
#include "tests/common/FileBytes.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/Unprivileged.h"

#include "startup/RefusedPlace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace refused_places_run_test {

// How long a run may take on a heavily loaded machine.
constexpr int kRunMs = 120000;

// The user's change (the display mode button of the main window's left bar,
// one pane to two), then the quit by Escape: the settings are saved.
const QString kChangeAndQuit = "press:MainFrm:39,226;settle;key:Escape";

// The words of `command` as a shell splits them; empty where it cannot.
QStringList ShellWords(const QString& command) {
    QProcess sh;
    sh.start("sh", {"-c", "eval \"set -- $1\" && printf '%s\\n' \"$@\"", "sh", command});
    if (!sh.waitForFinished(30000) || sh.exitCode() != 0) return {};
    return QString::fromUtf8(sh.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

ino_t Inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

enum class Setup {
    DataFolderUnderTheRoot,      // LUMORA_DATA_DIR=/NAME/data
    DataFolderUnderOpt,          // LUMORA_DATA_DIR=/opt/NAME/data
    DataFolderInAnotherUsersHome,
    HomeIsRoots,                 // HOME=/root, no folder named
    SettingsOnAReadOnlyMount,
    SudoDataFolderAndFile600,    // root's data folder (755) and vorla.idx (600)
    SudoDataFolderAndFile644,
    SudoSettingsFolderAndFile,   // root's settings folder (700) and Lumora.ini (600)
    SudoLockFile,                // root's Lumora.lock in the user's own data folder
    SudoWholeLeftover,           // all of the above at once
    OwnDataFile000,              // the user's own vorla.idx of mode 000
};

struct Case {
    const char* what;
    Setup setup;
    bool mendable;         // the advice, carried out once, lets the next run through
    QStringList words;     // in the boxes
};

const Case kCases[] = {
    {"a data folder to be made under /", Setup::DataFolderUnderTheRoot, false, {"root", "LUMORA_DATA_DIR"}},
    {"a data folder to be made under /opt", Setup::DataFolderUnderOpt, false, {"root", "LUMORA_DATA_DIR"}},
    {"a data folder in another user's home", Setup::DataFolderInAnotherUsersHome, false, {"root", "LUMORA_DATA_DIR"}},
    {"HOME=/root", Setup::HomeIsRoots, false, {"root", "LUMORA_DATA_DIR"}},
    {"a settings folder on a read-only mount", Setup::SettingsOnAReadOnlyMount, false,
     {"文件系统是只读的（挂载点："}},
    {"root's data folder and data file of mode 600", Setup::SudoDataFolderAndFile600, true, {"root"}},
    {"root's data folder and data file of mode 644", Setup::SudoDataFolderAndFile644, true, {"root"}},
    {"root's settings folder and file", Setup::SudoSettingsFolderAndFile, true, {"root"}},
    {"root's lock file in the user's own data folder", Setup::SudoLockFile, true, {"Lumora.lock", "root"}},
    {"root's whole leftover in the user's home", Setup::SudoWholeLeftover, true, {"root"}},
    {"the user's own data file of mode 000", Setup::OwnDataFile000, true, {"chmod u+rw", "这不是文件损坏"}},
};

class RefusedPlaces : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root makes the places of root's that a run with sudo leaves";
        if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
        nobody_ = fixture::Nobody();
        asUser_ = fixture::AsNobody();
        if (!nobody_ || asUser_.isEmpty()) GTEST_SKIP() << "needs setpriv and the user \"nobody\"";
        run_ = std::make_unique<fixture::ProgramRun>();
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run_->Folder().Data()));
        ASSERT_TRUE(run_->WriteSettingsFile(fixture::kQuietStart));
        run_->SetSetting("DisplayMode", "1");
        run_->SetEnvironment("LUMORA_LCID", "1033");
        // The user's home holds the settings and data folders: they are the user's own places.
        top_ = QDir::cleanPath(run_->Folder().Config() + "..");
        if (!fixture::FoldersAboveSearchable(top_)) GTEST_SKIP() << "the test's folder is out of the user's reach";
        run_->SetEnvironment("HOME", top_);
        run_->UseUserDataFolder(top_ + "/mydata/");
        ASSERT_TRUE(fixture::GiveTree(top_, nobody_->pw_uid, nobody_->pw_gid));
        ASSERT_EQ(Run({}, "key:Escape"), 0) << "the first run, as the user: " << fixture::Boxes(*run_).join('|').toStdString();
        QFile::remove(run_->MessageBoxLog());
    }

    void TearDown() override {
        for (const QString& path : madeOutside_) QDir(path).removeRecursively();
    }

    // The program as the user, with the change and the quit; its status.
    int Run(const QStringList& wrapperBefore = {}, const QString& actions = kChangeAndQuit) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run_->StartUnder(process, wrapperBefore + asUser_ + QStringList{"--pdeathsig", "KILL"}, actions, {"nologo"},
                         "offscreen");
        return fixture::Finish(process, kRunMs);
    }

    // The display mode the settings file holds (as a new store reads it).
    int DisplayMode() const {
        static int reads = 0;
        const QString copy = top_ + QString("/settings-read-%1.ini").arg(reads++);
        QFile::remove(copy);
        if (!QFile::copy(SettingsFolder() + "/Lumora.ini", copy)) return 0;
        const int mode = QSettings(copy, QSettings::IniFormat).value("Lumora 1.0/DisplayMode").toInt();
        QFile::remove(copy);
        return mode;
    }

    QString DataFolder() const { return top_ + "/mydata"; }
    QString DataFile() const { return DataFolder() + "/vorla.idx"; }
    QString SettingsFolder() const { return QDir::cleanPath(run_->Folder().Config()); }

    bool GiveToRoot(const QString& path, mode_t mode) {
        return ::chown(QFile::encodeName(path).constData(), 0, 0) == 0 &&
               ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    }

    // A name under `folder` that nothing has, removed at the end.
    QString Outside(const QString& folder) {
        const QString path = folder + "/lumora-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
        madeOutside_ << path;
        return path;
    }

    const passwd* nobody_ = nullptr;
    QStringList asUser_;
    std::unique_ptr<fixture::ProgramRun> run_;
    QString top_;
    QStringList madeOutside_;
};

TEST_P(RefusedPlaces, OneRoundOfTheAdviceLetsTheNextRunThroughAndNoneNamesAPlaceNotTheUsersOwn) {
    const Case& c = GetParam();
    QStringList wrapper;
    QString outside;
    switch (c.setup) {
    case Setup::DataFolderUnderTheRoot:
        outside = Outside("");
        run_->UseUserDataFolder(outside + "/data/");
        break;
    case Setup::DataFolderUnderOpt:
        if (!QFileInfo("/opt").isDir()) GTEST_SKIP() << "this system has no /opt";
        outside = Outside("/opt");
        run_->UseUserDataFolder(outside + "/data/");
        break;
    case Setup::DataFolderInAnotherUsersHome: {
        const QString other = Outside(QFileInfo(top_).path());
        ASSERT_TRUE(QDir().mkpath(other));
        ASSERT_TRUE(GiveToRoot(other, 0755));
        run_->UseUserDataFolder(other + "/lumora/data/");
        break;
    }
    case Setup::HomeIsRoots:
        if (!QFileInfo("/root").isDir()) GTEST_SKIP() << "this system has no /root";
        run_->SetEnvironment("HOME", "/root");
        run_->SetEnvironment("LUMORA_DATA_DIR", QString());
        run_->SetEnvironment("XDG_DATA_HOME", QString());
        break;
    case Setup::SettingsOnAReadOnlyMount: {
        // A mount namespace of root's: the user it starts is bound by the mount.
        if (QProcess::execute("unshare", {"-m", "true"}) != 0)
            GTEST_SKIP() << "the system refuses root a mount namespace of its own (unshare -m)";
        const QString folder = SettingsFolder();
        wrapper = {"unshare", "-m", "sh", "-c",
                   "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"", "sh",
                   folder};
        break;
    }
    case Setup::SudoDataFolderAndFile600:
    case Setup::SudoDataFolderAndFile644:
        ASSERT_TRUE(GiveToRoot(DataFile(), c.setup == Setup::SudoDataFolderAndFile600 ? 0600 : 0644));
        ASSERT_TRUE(GiveToRoot(DataFolder(), 0755));
        break;
    case Setup::SudoSettingsFolderAndFile:
        ASSERT_TRUE(GiveToRoot(SettingsFolder() + "/Lumora.ini", 0600));
        ASSERT_TRUE(GiveToRoot(SettingsFolder(), 0700));
        break;
    case Setup::SudoLockFile:
        ASSERT_TRUE(fixture::WriteFileBytes(DataFolder() + "/Lumora.lock", ""));
        ASSERT_TRUE(GiveToRoot(DataFolder() + "/Lumora.lock", 0644));
        break;
    case Setup::SudoWholeLeftover:
        ASSERT_TRUE(fixture::WriteFileBytes(DataFolder() + "/Lumora.lock", ""));
        ASSERT_TRUE(GiveToRoot(DataFolder() + "/Lumora.lock", 0644));
        ASSERT_TRUE(GiveToRoot(DataFile(), 0600));
        ASSERT_TRUE(GiveToRoot(DataFolder(), 0755));
        ASSERT_TRUE(GiveToRoot(SettingsFolder() + "/Lumora.ini", 0600));
        ASSERT_TRUE(GiveToRoot(SettingsFolder() + "/system.ini", 0644));
        ASSERT_TRUE(GiveToRoot(SettingsFolder(), 0700));
        break;
    case Setup::OwnDataFile000:
        ASSERT_EQ(::chmod(QFile::encodeName(DataFile()).constData(), 0), 0);
        break;
    }
    const ino_t dataFileBefore = Inode(DataFile());

    const int refusedRun = Run(wrapper);
    const QStringList boxes = fixture::Boxes(*run_);
    ASSERT_FALSE(boxes.isEmpty()) << "the refusal is said; the run ended with " << refusedRun;
    const QString all = boxes.join('\n');
    for (const QString& words : c.words) EXPECT_TRUE(all.contains(words)) << words.toStdString() << " in " << all.toStdString();
    if (!outside.isEmpty()) EXPECT_FALSE(QFileInfo::exists(outside)) << "made outside the user's home";

    // Every command names the user and places within the user's own home.
    QStringList commands;
    for (const QString& box : boxes) commands += fixture::AdvisedCommands(box);
    if (!c.mendable)
        EXPECT_FALSE(all.contains("chmod") || all.contains("chown")) << "no change advised: " << all.toStdString();
    for (const QString& command : commands) {
        const QStringList words = ShellWords(command);
        ASSERT_GE(words.size(), 3) << command.toStdString();
        const bool chown = words[0] == "sudo";
        if (chown) EXPECT_EQ(words[2] == "-R" ? words[3] : words[2], QString::fromLocal8Bit(nobody_->pw_name));
        EXPECT_TRUE(words.last().startsWith(top_ + "/")) << "outside the user's home: " << command.toStdString();
    }
    if (!c.mendable) return;
    ASSERT_FALSE(commands.isEmpty()) << "something to do: " << all.toStdString();

    // Once, as written: a sudo command as root, any other as the user.
    QString why;
    EXPECT_TRUE(fixture::DoAsAdvised(commands, asUser_, &why)) << why.toStdString();
    QFile::remove(run_->MessageBoxLog());
    const int modeBefore = DisplayMode();
    EXPECT_EQ(Run(wrapper), 0);
    EXPECT_FALSE(run_->MessageBoxShown()) << "after one round: " << fixture::Boxes(*run_).join('|').toStdString();
    EXPECT_EQ(DisplayMode(), modeBefore + 1) << "the quit kept the change";
    // Refused only for its permissions, the data file was opened as it was: not set aside, not replaced.
    EXPECT_TRUE(QDir(DataFolder()).entryList({"vorla.idx.*"}, QDir::Files).isEmpty());
    EXPECT_EQ(Inode(DataFile()), dataFileBefore) << "the data file replaced";
}

// Each word a command names comes back from a shell byte for byte, whatever
// it holds: a user's name with a "$", quotes, blanks, a backtick, a newline,
// Chinese, bytes that are no UTF-8.
TEST(ShellWordOf, EveryNameComesBackFromTheShellAsItIs) {
    const QByteArray names[] = {
        "nobody", "lu$x", "/home/u/.config/Lumora", "/home/u/my data/Lumora", "/home/u/it's",
        "/home/u/`id`", "/home/u/a\nb", "/home/u/\xe4\xb8\xad\xe6\x96\x87", "/home/u/\xff\xfe-latin1",
        "-rf", "/home/u/$(touch x)", "/home/u/a\\b", "/home/u/*"};
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString word = ShellWordOf(name);
        QProcess sh;
        sh.start("sh", {"-c", "printf '%s' " + word});
        ASSERT_TRUE(sh.waitForFinished(30000));
        EXPECT_EQ(sh.readAllStandardOutput().toHex().toStdString(), name.toHex().toStdString()) << word.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Places, RefusedPlaces, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             QString name = QString::fromLatin1(info.param.what);
                             QString id;
                             bool upper = true;
                             for (const QChar ch : name) {
                                 if (!ch.isLetterOrNumber()) {
                                     upper = true;
                                     continue;
                                 }
                                 id += upper ? ch.toUpper() : ch;
                                 upper = false;
                             }
                             return id.toStdString();
                         });

}  // namespace refused_places_run_test
