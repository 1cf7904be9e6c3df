// The settings file as real runs write it at their quit, after the user
// changed a setting: on a small /tmp (a one-disk machine's, TMPDIR unset),
// nearly full or full, with the settings on a roomy disk, on a nearly full
// one of their own, or in /tmp itself; through symbolic links (a dotfiles
// folder); with the settings folder renamed under the running program; and
// killed in the middle of the save. The file is replaced only by the whole
// new file (every key it held, the user's own too) or left as it was, with
// the system's reason and what to do said in the box; links stay links;
// nothing is left beside the file, nor any folder made anew.
#include "tests/common/FileBytes.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProcessState.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <utility>

#include <cstdio>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings_file_run_test {

// The words of the box in the simplified script (the English locale's).
const QString kNotKept = "这次更改的设置没有保存";
const QString kMakeRoom = "要保存设置，请在磁盘上留出空间，或者用环境变量 LUMORA_CONFIG_DIR 指定另一个磁盘上的文件夹。";
const QString kDiskFull = "磁盘已满";
const QString kMakeWritable = "请让设置文件和它所在的文件夹可以写入";
const QString kFolderMissing = "文件夹不存在";
const QString kFolderMissingAdvice = "请创建这个文件夹，或者改用一个存在的文件夹。";
const QString kNoWritePermission = "没有写入权限";
const QString kNoReadPermission = "没有读取权限";
const QString kMakeReadable = "chmod u+r";
const QString kNoReadOrWritePermission = "没有读取、写入权限";
const QString kMakeReadableAndWritable = "chmod u+rw";
const QString kChmodWritable = "chmod u+w";
const QString kNewFileRemoved = "保存时写好的新文件每次都在改名之前就不见了";
const QString kNewFileRemovedAdvice = "不要同时运行共用设置文件夹的程序";

// How long a run may take on a heavily loaded machine.
constexpr int kRunMs = 120000;

// The user's change: the display mode button of the main window's left bar
// pressed (one pane to two), then the quit by Escape.
const QString kChangeAndQuit = "press:MainFrm:39,226;settle;key:Escape";

// The user's own entries, which the program does not know: a long note, a
// list, a comment.
const QByteArray kUsersOwn = "; mine\n[mine]\nnote=" + QByteArray(10000, 'x') + "\nfonts=a, b, c\n";

// What the settings store reads in the file `path`, key by key (each file
// read under a name of its own: the store keeps what it read of a name for
// the whole process).
QMap<QString, QVariant> StoreRead(const QString& path) {
    static int copies = 0;
    QTemporaryDir dir;
    const QString copy = dir.filePath(QString("read%1.ini").arg(copies++));
    QMap<QString, QVariant> values;
    if (!fixture::WriteFileBytes(copy, fixture::FileBytes(path))) return values;
    const QSettings store(copy, QSettings::IniFormat);
    for (const QString& key : store.allKeys()) values.insert(key, store.value(key));
    return values;
}

// What the symbolic link `path` holds; "" for no link.
std::string LinkText(const QString& path) {
    char text[4096];
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return size > 0 ? std::string(text, size_t(size)) : std::string();
}

class SettingsFileRun : public ::testing::Test {
protected:
    // A run on a copy of the built data (its texts say the boxes), or on the
    // small fixture data, its settings file made by a first run that quit
    // (every key the program keeps), one pane shown, the user's own entries
    // added; the user's data apart from the settings folder.
    std::unique_ptr<fixture::ProgramRun> NewRun(bool builtData) {
        auto run = std::make_unique<fixture::ProgramRun>();
        if (builtData) EXPECT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run->Folder().Data()));
        EXPECT_TRUE(run->WriteSettingsFile(fixture::kQuietStart));
        run->SetSetting("DisplayMode", "1");
        run->SetEnvironment("LUMORA_LCID", "1033");
        run->UseUserDataFolder(Top(*run) + "/data/");
        EXPECT_EQ(run->Run("key:Escape"), 0) << "the first run";
        const QString file = run->Folder().Config() + "Lumora.ini";
        EXPECT_TRUE(fixture::WriteFileBytes(file, fixture::FileBytes(file) + kUsersOwn));
        EXPECT_GT(StoreRead(file).size(), 100) << "the first run wrote the settings";
        QFile::remove(run->MessageBoxLog());
        return run;
    }
    static QString Top(const fixture::ProgramRun& run) { return QDir::cleanPath(run.Folder().Config() + ".."); }

    // `after` holds every key of `before` (the program's own may hold new
    // values: the run changed its layout), the user's own as they were, and
    // `changed` as given.
    static void ExpectWhole(const QMap<QString, QVariant>& before, const QMap<QString, QVariant>& after,
                            const QMap<QString, QString>& changed) {
        EXPECT_GE(after.size(), before.size()) << "keys lost";
        for (auto value = before.cbegin(); value != before.cend(); ++value) {
            EXPECT_TRUE(after.contains(value.key())) << "lost: " << value.key().toStdString();
            if (!value.key().startsWith("Lumora 1.0/"))
                EXPECT_TRUE(after.value(value.key()) == *value) << "the user's own: " << value.key().toStdString();
        }
        for (auto value = changed.cbegin(); value != changed.cend(); ++value)
            EXPECT_EQ(after.value(value.key()).toString().toStdString(), value->toStdString())
                << value.key().toStdString();
    }
};

// A small /tmp (a one-disk machine's, TMPDIR unset), and the settings on a
// roomy disk, on a nearly full one, or in /tmp itself. Where the new file
// fits beside the old one, it replaces it whole without a word (the start's
// entry in system.ini too); where it does not, the file stays as it was and
// the box says the disk is full and to make room.
TEST_F(SettingsFileRun, ASmallTmpLeavesTheSettingsWholeAndAFullDiskIsSaidAsSuch) {
    const QString refusal = fixture::PrivateTmpRefusal();
    if (!refusal.isEmpty()) GTEST_SKIP() << "no private /tmp for the run: " << refusal.toStdString();
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    enum Where { kRoomyDisk, kNearlyFullDisk, kInTmp };
    const struct {
        const char* what;
        int tmpRoom;  // KB left in /tmp
        Where where;
        bool kept;
    } cases[] = {
        {"/tmp with 4 KB left, the settings on a roomy disk", 4, kRoomyDisk, true},
        {"/tmp full, the settings on a disk of their own with 4 KB left", 0, kNearlyFullDisk, false},
        {"the settings in /tmp, full (the usual one-disk layout)", 0, kInTmp, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = NewRun(true);
        if (HasFatalFailure()) return;
        const QString top = Top(*run), before = top + "/before.ini", after = top + "/after.ini";
        ASSERT_TRUE(QFile::copy(run->Folder().Config() + "Lumora.ini", before));
        const QByteArray system = "[MCI]\nwavaudio=mciwave.drv\n";
        ASSERT_TRUE(fixture::WriteFileBytes(top + "/system-before.ini", system));
        const QString folder = c.where == kRoomyDisk       ? top + "/roomy"
                               : c.where == kNearlyFullDisk ? top + "/small"
                                                            : "/tmp/lumora-settings";
        ASSERT_TRUE(c.where == kInTmp || QDir().mkpath(folder));
        // The settings copied in; /tmp and the settings' own disk filled,
        // then the room asked for made; the files copied out at the end.
        const QString script =
            "where=$1 folder=$2 top=$3 tmproom=$4; shift 4\n"
            "case $where in small) mount -t tmpfs -o size=64k lumora \"$folder\" || exit 93;; "
            "intmp) mkdir -p \"$folder\" || exit 93;; esac\n"
            "cp \"$top/before.ini\" \"$folder/Lumora.ini\" && cp \"$top/system-before.ini\" \"$folder/system.ini\" || "
            "exit 94\n"
            "head -c 1m /dev/zero > /tmp/fill 2>/dev/null\n"
            "[ \"$tmproom\" = 0 ] || truncate -s -${tmproom}k /tmp/fill || exit 95\n"
            "if [ $where = small ]; then head -c 1m /dev/zero > \"$folder/fill\" 2>/dev/null; "
            "truncate -s -4k \"$folder/fill\" || exit 96; fi\n"
            "\"$@\"; rc=$?\n"
            "cp \"$folder/Lumora.ini\" \"$top/after.ini\"; cp \"$folder/system.ini\" \"$top/system-after.ini\"\n"
            "ls -a \"$folder\" > \"$top/beside\"\n"
            "exit $rc\n";
        const QString where[] = {"roomy", "small", "intmp"};
        QTemporaryDir privateTmp;
        ASSERT_TRUE(privateTmp.isValid());
        const QStringList wrapper = fixture::WithPrivateTmp(
            privateTmp.path(), script, {where[c.where], folder, top, QString::number(c.tmpRoom)}, "256k");
        run->SetEnvironment("TMPDIR", QString());
        run->SetEnvironment("LUMORA_CONFIG_DIR", folder);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->StartUnder(process, wrapper, kChangeAndQuit, {"x"}, "offscreen");
        ASSERT_EQ(fixture::Finish(process, kRunMs), 0);

        const QMap<QString, QVariant> was = StoreRead(before);
        const QStringList boxes = fixture::Boxes(*run);
        const QStringList beside = QString::fromUtf8(fixture::FileBytes(top + "/beside")).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(beside.filter("Lumora.ini").join(' ').toStdString(), "Lumora.ini") << "nothing left beside the file";
        EXPECT_EQ(StoreRead(top + "/system-after.ini").value("MCI/wavaudio").toString().toStdString(), "mciwave.drv")
            << "system.ini whole: " << fixture::FileBytes(top + "/system-after.ini").toStdString();
        if (c.kept) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
            ExpectWhole(was, StoreRead(after), {{"Lumora 1.0/DisplayMode", "2"}});
            EXPECT_EQ(StoreRead(top + "/system-after.ini").value("MCI/mp3audio").toString().toStdString(),
                      "mciqtz.drv");
            continue;
        }
        EXPECT_TRUE(fixture::FileBytes(after) == fixture::FileBytes(before)) << "the file stays as it was: " << StoreRead(after).size()
                                                         << " keys of " << was.size() << ", " << fixture::FileBytes(after).size()
                                                         << " bytes of " << fixture::FileBytes(before).size();
        EXPECT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        if (boxes.size() != 1) continue;
        for (const QString& words : {kNotKept, kMakeRoom, folder + "/Lumora.ini", kDiskFull})
            EXPECT_TRUE(boxes[0].contains(words)) << words.toStdString() << " in " << boxes[0].toStdString();
        EXPECT_FALSE(boxes[0].contains(kMakeWritable)) << "advice for another cause: " << boxes[0].toStdString();
    }
}

// The settings and the user's data on one full disk: the quit's save is
// refused and the box says the settings were not kept. The lock file, which
// holds a block there, goes as the program ends; what the box said stays
// true: the file is left as it was, not written after the box.
TEST_F(SettingsFileRun, SettingsSaidNotKeptOnTheDataFilesFullDiskAreNotWrittenAfterTheBox) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    QString why;
    const QStringList unshare = fixture::UnshareForMounts(&why);
    if (unshare.isEmpty()) GTEST_SKIP() << why.toStdString();
    auto run = NewRun(true);
    if (HasFatalFailure()) return;
    const QString top = Top(*run), disk = top + "/disk", before = top + "/before.ini", after = top + "/after.ini";
    ASSERT_TRUE(QDir().mkpath(disk));
    // Without the user's long entry: the new file fits in the one block the lock file frees.
    const QByteArray settings = fixture::FileBytes(run->Folder().Config() + "Lumora.ini");
    ASSERT_TRUE(settings.endsWith(kUsersOwn));
    ASSERT_TRUE(fixture::WriteFileBytes(before, settings.chopped(kUsersOwn.size())));
    ASSERT_TRUE(QFile::copy(top + "/data/vorla.idx", top + "/vorla-before.idx"));
    // The lock file is there from before (a block of its own), so that
    // taking it needs no new room; then the disk is filled to the brim.
    const QString script =
        "disk=$1 top=$2; shift 2\n"
        "mount -t tmpfs -o size=1m lumora \"$disk\" || exit 93\n"
        "mkdir \"$disk/config\" \"$disk/data\" || exit 94\n"
        "cp \"$top/before.ini\" \"$disk/config/Lumora.ini\" && cp \"$top/vorla-before.idx\" \"$disk/data/vorla.idx\" "
        "|| exit 95\n"
        "echo 0000000000 > \"$disk/data/Lumora.lock\" || exit 96\n"
        "head -c 2m /dev/zero > \"$disk/fill\" 2>/dev/null\n"
        "\"$@\"; rc=$?\n"
        "cp \"$disk/config/Lumora.ini\" \"$top/after.ini\"\n"
        "exit $rc\n";
    run->SetEnvironment("LUMORA_CONFIG_DIR", disk + "/config/");
    run->UseUserDataFolder(disk + "/data/");
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run->StartUnder(process, QStringList{"unshare"} + unshare + QStringList{"sh", "-c", script, "sh", disk, top},
                    kChangeAndQuit, {"x"}, "offscreen");
    ASSERT_EQ(fixture::Finish(process, kRunMs), 0);

    const QStringList boxes = fixture::Boxes(*run);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    for (const QString& words : {kNotKept, kDiskFull})
        EXPECT_TRUE(boxes[0].contains(words)) << words.toStdString() << " in " << boxes[0].toStdString();
    ASSERT_TRUE(QFileInfo::exists(after)) << "the run copied the file out";
    EXPECT_TRUE(fixture::FileBytes(after) == fixture::FileBytes(before))
        << "written after the box said it was not: DisplayMode " << StoreRead(after).value("Lumora 1.0/DisplayMode").toString().toStdString();
}

// Settings files that are symbolic links into a dotfiles folder (relative
// ones, read against the folder of the link; a chain of them; an absolute
// one): the quit writes the file the last link names, whole, keeps its
// mode, and the links stay.
TEST_F(SettingsFileRun, LinkedSettingsFilesAreWrittenWhereTheLinksLead) {
    auto run = NewRun(false);
    if (HasFatalFailure()) return;
    const QString top = Top(*run), config = run->Folder().Config();
    ASSERT_TRUE(QDir().mkpath(top + "/dotfiles/links"));
    const QByteArray system = "[MCI]\nwavaudio=mciwave.drv\n";
    ASSERT_TRUE(fixture::WriteFileBytes(top + "/dotfiles/system.ini", system));
    ASSERT_TRUE(QFile::rename(config + "Lumora.ini", top + "/dotfiles/Lumora.ini"));
    ASSERT_TRUE(QFile::remove(config + "system.ini")) << "the first run's";
    const QMap<QString, QVariant> was = StoreRead(top + "/dotfiles/Lumora.ini");
    const struct {
        QString link, target;
    } links[] = {
        {config + "Lumora.ini", "../dotfiles/Lumora.ini"},
        {config + "system.ini", top + "/dotfiles/links/system.ini"},  // absolute, to a relative one
        {top + "/dotfiles/links/system.ini", "../system.ini"},
    };
    for (const auto& l : links)
        ASSERT_EQ(::symlink(QFile::encodeName(l.target).constData(), QFile::encodeName(l.link).constData()), 0);
    for (const char* file : {"Lumora.ini", "system.ini"})
        ASSERT_EQ(::chmod(QFile::encodeName(top + "/dotfiles/" + file).constData(), 0640), 0);

    ASSERT_EQ(run->Run(kChangeAndQuit), 0);
    EXPECT_FALSE(run->MessageBoxShown()) << fixture::Boxes(*run).join('|').toStdString();
    for (const auto& l : links)
        EXPECT_EQ(LinkText(l.link), l.target.toStdString()) << "the link stays: " << l.link.toStdString();
    ExpectWhole(was, StoreRead(top + "/dotfiles/Lumora.ini"), {{"Lumora 1.0/DisplayMode", "2"}});
    const QMap<QString, QVariant> systemIni = StoreRead(top + "/dotfiles/system.ini");
    EXPECT_EQ(systemIni.value("MCI/wavaudio").toString().toStdString(), "mciwave.drv");
    EXPECT_EQ(systemIni.value("MCI/mp3audio").toString().toStdString(), "mciqtz.drv");
    for (const char* file : {"Lumora.ini", "system.ini"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(QFile::permissions(top + "/dotfiles/" + file),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup)
            << "the mode kept";
    }
    EXPECT_EQ(QDir(top + "/dotfiles").entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "Lumora.ini system.ini")
        << "nothing left beside the files";
}

// The home folder renamed while the program runs, the settings folder in
// it: the quit after a change does not make the old home path again; the
// box says the settings were not kept, naming the file, with the reason
// (the folder is not there) and what to do; the settings in the renamed
// folder stay as they were.
TEST_F(SettingsFileRun, ASettingsFolderRenamedUnderTheRunIsNotMadeAnewAndIsSaid) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    auto run = NewRun(true);
    if (HasFatalFailure()) return;
    const QString top = Top(*run), home = top + "/home", renamed = top + "/home-renamed";
    const QString folder = home + "/.config/Lumora";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(run->Folder().Config() + "Lumora.ini", folder + "/Lumora.ini"));
    const QByteArray before = fixture::FileBytes(folder + "/Lumora.ini");
    run->SetEnvironment("HOME", home);
    run->SetEnvironment("LUMORA_CONFIG_DIR", QString());
    run->SetEnvironment("XDG_CONFIG_HOME", QString());
    run->SetEnvironment("XDG_CACHE_HOME", top + "/cache");
    const QString idle = top + "/idle", moved = top + "/moved";
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run->Start(process, "settle;touch:" + idle + ";await:" + moved + ";" + kChangeAndQuit);
    ASSERT_TRUE(fixture::WaitForFile(idle, kRunMs)) << "the program came up";
    ASSERT_TRUE(QDir().rename(home, renamed));
    ASSERT_TRUE(fixture::WriteFileBytes(moved, ""));
    ASSERT_EQ(fixture::Finish(process, kRunMs), 0);

    EXPECT_FALSE(QFileInfo::exists(home)) << "the old home path made again: "
                                          << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_TRUE(fixture::FileBytes(renamed + "/.config/Lumora/Lumora.ini") == before) << "the settings stay as they were";
    const QStringList boxes = fixture::Boxes(*run);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    for (const QString& words : {kNotKept, folder + "/Lumora.ini", kFolderMissing, kFolderMissingAdvice})
        EXPECT_TRUE(boxes[0].contains(words)) << words.toStdString() << " in " << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(kMakeWritable)) << "advice for another cause: " << boxes[0].toStdString();
}

// Settings that cannot be kept where the file is a link into a read-only
// folder (the file itself writable), a link into a folder that is not
// there, a file the user may write but not read, or one the user may
// neither read nor write (run as a user whom modes bind): the box names the
// place that refuses, where the links lead, on a line of its own, and every
// permission it lacks; a user who does as its chmod advises keeps the
// settings at the next quit.
TEST_F(SettingsFileRun, TheBoxNamesThePlaceThatRefusesAndWhatItLacks) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    enum Setup { kLinkIntoAReadOnlyFolder, kLinkIntoAMissingFolder, kWritableButUnreadable, kNeitherReadableNorWritable };
    const struct {
        const char* what;
        Setup setup;
        QStringList words;     // in the box
        QStringList notWords;  // advice for another cause
    } cases[] = {
        {"a link into a read-only folder", kLinkIntoAReadOnlyFolder, {kNoWritePermission}, {kNoReadPermission}},
        {"a link into a folder not there", kLinkIntoAMissingFolder, {kFolderMissing, kFolderMissingAdvice}, {}},
        {"a file that may be written but not read (mode 200)", kWritableButUnreadable,
         {kNoReadPermission, kMakeReadable}, {kChmodWritable, kNoWritePermission, kMakeReadableAndWritable}},
        {"a file that may be neither read nor written (mode 000)", kNeitherReadableNorWritable,
         {kNoReadOrWritePermission, kMakeReadableAndWritable}, {kChmodWritable, kMakeReadable + "）"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = NewRun(true);
        if (HasFatalFailure()) return;
        const QString top = Top(*run), file = run->Folder().Config() + "Lumora.ini";
        const QString dotfiles = top + "/dotfiles", missing = top + "/missing";
        QString place = file, restricted = file;
        mode_t mode = 0200;
        if (c.setup == kLinkIntoAReadOnlyFolder) {
            ASSERT_TRUE(QDir().mkpath(dotfiles));
            ASSERT_TRUE(QFile::rename(file, dotfiles + "/Lumora.ini"));
            ASSERT_EQ(::symlink("../dotfiles/Lumora.ini", QFile::encodeName(file).constData()), 0);
            place = restricted = dotfiles;
            mode = 0500;
        } else if (c.setup == kLinkIntoAMissingFolder) {
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_EQ(::symlink("../missing/Lumora.ini", QFile::encodeName(file).constData()), 0);
            place = missing;
            restricted.clear();
        } else if (c.setup == kNeitherReadableNorWritable) {
            mode = 0;
        }
        const QByteArray before = fixture::FileBytes(c.setup == kLinkIntoAReadOnlyFolder ? dotfiles + "/Lumora.ini" : file);
        QString refused;
        const QStringList wrapper = fixture::AsAUserModesBind(top, &refused);
        if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        if (!restricted.isEmpty()) ASSERT_EQ(::chmod(QFile::encodeName(restricted).constData(), mode), 0);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->StartUnder(process, wrapper, kChangeAndQuit, {"nologo"}, "offscreen");
        const int status = fixture::Finish(process, kRunMs);
        if (!restricted.isEmpty()) ::chmod(QFile::encodeName(restricted).constData(), 0700);
        ASSERT_EQ(status, 0);

        const QStringList boxes = fixture::Boxes(*run);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        EXPECT_TRUE(boxes[0].split('\n').contains(place)) << "the place on a line: " << boxes[0].toStdString();
        for (const QString& words : c.words)
            EXPECT_TRUE(boxes[0].contains(words)) << words.toStdString() << " in " << boxes[0].toStdString();
        for (const QString& words : c.notWords)
            EXPECT_FALSE(boxes[0].contains(words)) << words.toStdString() << " in " << boxes[0].toStdString();
        if (c.setup != kLinkIntoAMissingFolder)
            EXPECT_TRUE(fixture::FileBytes(c.setup == kLinkIntoAReadOnlyFolder ? dotfiles + "/Lumora.ini" : file) ==
                        before)
                << "the file stays as it was";
        EXPECT_FALSE(QFileInfo::exists(missing)) << "no folder made where the link leads";
        if (c.setup != kWritableButUnreadable && c.setup != kNeitherReadableNorWritable) continue;

        // The user does as the box advises: the next quit keeps the change.
        QString why;
        const QStringList asUser = wrapper.isEmpty() ? QStringList() : fixture::AsNobody();
        ASSERT_TRUE(fixture::DoAsAdvised(fixture::AdvisedCommands(boxes[0]), asUser, &why)) << why.toStdString();
        QFile::remove(run->MessageBoxLog());
        QProcess again;
        again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->StartUnder(again, wrapper, kChangeAndQuit, {"nologo"}, "offscreen");
        ASSERT_EQ(fixture::Finish(again, kRunMs), 0);
        EXPECT_FALSE(run->MessageBoxShown()) << "after the advice: " << fixture::Boxes(*run).join('|').toStdString();
        ::chmod(QFile::encodeName(file).constData(), 0600);
        EXPECT_EQ(StoreRead(file).value("Lumora 1.0/DisplayMode").toString().toStdString(), "2");
    }
}

// A quote of `path` for sh.
QString ShellQuoted(const QString& path) { return "'" + QString(path).replace("'", "'\\''") + "'"; }

// Settings that cannot be kept for more than one reason at once, or for a
// file or folder that is another user's (a run with sudo left it root's):
// the box names every file and folder that refuses, on a line of its own,
// what each lacks and, where it is not the user's, whose it is and how it
// becomes the user's; one round of what it advises, done as the user does it
// (a chmod as the user, a chown with sudo), keeps the settings at the next
// quit.
TEST_F(SettingsFileRun, OneRoundOfTheBoxsAdviceLetsTheNextQuitKeepTheSettings) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    enum Setup { kFileInAReadOnlyFolder, kLinkToAFileInAReadOnlyFolder, kRootsFile, kRootsFolder };
    const struct {
        const char* what;
        Setup setup;
        mode_t fileMode;
    } cases[] = {
        {"a file of mode 000 in a folder of mode 555", kFileInAReadOnlyFolder, 0},
        {"a file of mode 200 in a folder of mode 555", kFileInAReadOnlyFolder, 0200},
        {"a link to a file of mode 000 in a folder of mode 555", kLinkToAFileInAReadOnlyFolder, 0},
        {"a file of root's, mode 600", kRootsFile, 0600},
        {"a settings folder of root's, mode 755", kRootsFolder, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool roots = c.setup == kRootsFile || c.setup == kRootsFolder;
        if (roots && ::geteuid() != 0) {
            std::printf("skipped %s: only root makes a file of root's\n", c.what);
            continue;
        }
        auto run = NewRun(true);
        if (HasFatalFailure()) return;
        const QString top = Top(*run), file = run->Folder().Config() + "Lumora.ini";
        QString folder = QDir::cleanPath(run->Folder().Config()), real = file;
        if (c.setup == kLinkToAFileInAReadOnlyFolder) {
            folder = top + "/dotfiles";
            real = folder + "/Lumora.ini";
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(QFile::rename(file, real));
            ASSERT_EQ(::symlink("../dotfiles/Lumora.ini", QFile::encodeName(file).constData()), 0);
        }
        QString refused;
        QStringList wrapper = fixture::AsAUserModesBind(top, &refused);
        if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        const QStringList asUser = wrapper.isEmpty() ? QStringList() : fixture::AsNobody();
        // The settings lie in the user's own home: a chown of the program's own places may be advised there.
        run->SetEnvironment("HOME", top);
        if (roots) {
            // Given back to root once the run's folders are the user's.
            const QString rootOwned = c.setup == kRootsFile ? real : folder;
            ASSERT_EQ(wrapper.size() > 2 && wrapper[2].contains("&& exec"), true);
            wrapper[2].replace("&& exec", "&& chown 0:0 " + ShellQuoted(rootOwned) + " && exec");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), c.fileMode), 0);
        if (!roots) ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const QByteArray before = fixture::FileBytes(real);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->StartUnder(process, wrapper, kChangeAndQuit, {"nologo"}, "offscreen");
        ASSERT_EQ(fixture::Finish(process, kRunMs), 0);

        const QStringList boxes = fixture::Boxes(*run);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        const QStringList lines = boxes[0].split('\n');
        EXPECT_TRUE(boxes[0].contains(kNotKept)) << boxes[0].toStdString();
        if (c.setup != kRootsFolder) EXPECT_TRUE(lines.contains(real)) << "the file on a line: " << boxes[0].toStdString();
        if (c.setup != kRootsFile) EXPECT_TRUE(lines.contains(folder)) << "the folder on a line: " << boxes[0].toStdString();
        if (roots) EXPECT_TRUE(boxes[0].contains("root")) << "whose it is: " << boxes[0].toStdString();
        if (c.setup != kRootsFolder) EXPECT_TRUE(fixture::FileBytes(real) == before) << "the file stays as it was";

        // The user does as the box advises, once; the next quit keeps the change.
        QString why;
        EXPECT_TRUE(fixture::DoAsAdvised(fixture::AdvisedCommands(boxes[0]), asUser, &why))
            << why.toStdString() << ": " << boxes[0].toStdString();
        QFile::remove(run->MessageBoxLog());
        QProcess again;
        again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Nothing given to the user anew: what the advice left stands.
        const QStringList unchanged = asUser.isEmpty() ? QStringList() : asUser + QStringList{"--pdeathsig", "KILL"};
        run->StartUnder(again, unchanged, kChangeAndQuit, {"nologo"}, "offscreen");
        ASSERT_EQ(fixture::Finish(again, kRunMs), 0);
        EXPECT_FALSE(run->MessageBoxShown()) << "after the advice: " << fixture::Boxes(*run).join('|').toStdString();
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        ::chmod(QFile::encodeName(real).constData(), 0600);
        EXPECT_EQ(StoreRead(real).value("Lumora 1.0/DisplayMode").toString().toStdString(), "2");
    }
}

// Later runs of `run` watched as they save into `folder`
// (tests/common/SaveWatchShim.cpp, preloaded): what they flush and rename
// there, and their umask calls, logged into `log`; with `paused`, a run
// stops for good where it flushes a new file there (or where it renames one
// there, with `pauseAt` "rename"), once `paused` is made.
void WatchSaves(fixture::ProgramRun& run, const QString& folder, const QString& log, const QString& paused = {},
                const QString& pauseAt = {}) {
    const QString shim = qEnvironmentVariable("LUMORA_BUILD_DIR") + "/tests/save_watch_shim.so";
    const QString preloaded = qEnvironmentVariable("LD_PRELOAD");
    run.SetEnvironment("LD_PRELOAD", preloaded.isEmpty() ? shim : preloaded + ":" + shim);
    // The sanitized programs: the shim comes before the sanitizers' runtime.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    run.SetEnvironment("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
    run.SetEnvironment("SAVE_WATCH_UNDER", QFileInfo(folder).canonicalFilePath());
    run.SetEnvironment("SAVE_WATCH_LOG", log);
    run.SetEnvironment("SAVE_WATCH_PAUSED", paused);
    run.SetEnvironment("SAVE_WATCH_PAUSE_AT", pauseAt);
}

// Where a watched save is held for good: its step ("rename" or "flush"),
// and whether the filesystem is taken to have no unnamed files (a FUSE
// mount), where the new file has its hidden name from the start.
struct HeldStep {
    const char* pauseAt;
    bool noUnnamed;
};
constexpr HeldStep kAtTheRename{"rename", false};
constexpr HeldStep kNoUnnamedAtTheFlush{"flush", true};

// WatchSaves, a run held at `step` once `paused` is made.
void WatchSaves(fixture::ProgramRun& run, const QString& folder, const QString& log, const QString& paused,
                HeldStep step) {
    WatchSaves(run, folder, log, paused, step.pauseAt);
    run.SetEnvironment("SAVE_WATCH_NO_UNNAMED", step.noUnnamed ? "1" : "");
}

// A run of the user's change and quit, watched with `paused` (WatchSaves),
// killed (SIGKILL) where the watch stops it; false when it never came there.
bool KilledWhereItStops(fixture::ProgramRun& run, const QString& paused) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.Start(process, kChangeAndQuit);
    const bool stopped = fixture::WaitForFile(paused, kRunMs);
    process.kill();
    return process.waitForFinished(fixture::kWaitMs) && stopped;
}

QStringList Lines(const QString& path) { return QString::fromUtf8(fixture::FileBytes(path)).split('\n', Qt::SkipEmptyParts); }

// A run killed in the middle of its save, as its new file is flushed to
// disk: the settings file is left as it was and nothing beside it; and the
// run never sets the process's umask to nothing, not even for a moment
// (the program's other threads make files meanwhile).
TEST_F(SettingsFileRun, ARunKilledInTheMiddleOfItsSaveLeavesNothingBesideTheFile) {
    auto run = NewRun(false);
    if (HasFatalFailure()) return;
    const QString top = Top(*run), config = run->Folder().Config();
    const QString paused = top + "/paused", log = top + "/saves";
    ASSERT_TRUE(fixture::WriteFileBytes(config + "system.ini", "[MCI]\nmp3audio=mciqtz.drv\n")) << "standing: not written";
    const QByteArray before = fixture::FileBytes(config + "Lumora.ini");
    WatchSaves(*run, config, log, paused);
    ASSERT_TRUE(KilledWhereItStops(*run, paused)) << "the save came to flushing its new file";

    EXPECT_EQ(QDir(config).entryList(QDir::Files | QDir::Hidden).filter("Lumora.ini").join(' ').toStdString(),
              "Lumora.ini")
        << "nothing left beside the file";
    EXPECT_TRUE(fixture::FileBytes(config + "Lumora.ini") == before) << "the file stays as it was";
    EXPECT_FALSE(Lines(log).contains("umask 0")) << "the umask set to nothing: " << Lines(log).join('|').toStdString();
}

// The files beside the settings file in `folder`, hidden ones too, sorted.
QStringList Beside(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).filter("Lumora.ini");
    names.removeAll("Lumora.ini");
    return names;
}

// A program the run may start that lives on (sleep, started where the run
// is held), known by the file its process id is written to ("" for none),
// and killed when the test ends. Made before the run: a test that fails
// anywhere after leaves nothing running.
class LivingChild {
public:
    explicit LivingChild(QString idFile) : idFile_(std::move(idFile)) {}
    ~LivingChild() {
        if (Running()) ::kill(pid_t(Pid()), SIGKILL);
    }
    LivingChild(const LivingChild&) = delete;
    LivingChild& operator=(const LivingChild&) = delete;
    bool Running() const {
        const qint64 pid = Pid();
        const char state = pid > 0 ? fixture::ProcessState(pid) : 0;
        return state != 0 && state != 'Z';
    }

private:
    qint64 Pid() const { return idFile_.isEmpty() ? 0 : fixture::FileBytes(idFile_).toLongLong(); }
    QString idFile_;
};

// A run killed once its new file has a name beside the settings file: held
// where it renames that file over the settings, or, on a filesystem without
// unnamed files (a FUSE mount), where it flushes it; and killed there after
// it started a program that lives on (as opening a link starts one), which
// must hold nothing of the save. What it leaves is hidden and named after
// the file; the next run's save clears it, and the user's own files beside
// the settings stay.
TEST_F(SettingsFileRun, WhatAKilledSaveLeavesIsHiddenAndTheNextSaveClearsIt) {
    const struct {
        const char* what;
        HeldStep step;
        bool child;
    } cases[] = {
        {"killed at the rename", kAtTheRename, false},
        {"no unnamed files, killed at the flush", kNoUnnamedAtTheFlush, false},
        {"a program started in the save lives on, killed at the rename", kAtTheRename, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = NewRun(false);
        if (HasFatalFailure()) return;
        const QString top = Top(*run), config = run->Folder().Config();
        const QString paused = top + "/paused", log = top + "/saves", childId = top + "/child";
        const LivingChild child(c.child ? childId : QString());
        // Names the program cannot tell from the user's own (an older build's leftover too).
        QStringList usersOwn{"Lumora.ini.bak", ".Lumora.ini.swp", "Lumora.ini.14cg3UBl"};
        usersOwn.sort();
        for (const QString& name : usersOwn) ASSERT_TRUE(fixture::WriteFileBytes(config + name, "mine"));
        const QByteArray before = fixture::FileBytes(config + "Lumora.ini");
        WatchSaves(*run, config, log, paused, c.step);
        run->SetEnvironment("SAVE_WATCH_CHILD", c.child ? childId : QString());
        ASSERT_TRUE(KilledWhereItStops(*run, paused)) << "the save came to the step";
        if (c.child) ASSERT_TRUE(child.Running()) << "the program started in the save runs";

        QStringList left = Beside(config);
        for (const QString& name : usersOwn) left.removeAll(name);
        ASSERT_EQ(left.size(), 1) << "the killed save's new file: " << Beside(config).join(' ').toStdString();
        EXPECT_TRUE(left[0].startsWith(".Lumora.ini.")) << "hidden, named after the file: " << left[0].toStdString();
        EXPECT_TRUE(fixture::FileBytes(config + "Lumora.ini") == before) << "the file stays as it was";

        // The next run, neither held nor refused, saves and clears it.
        run->SetEnvironment("SAVE_WATCH_PAUSED", QString());
        run->SetEnvironment("SAVE_WATCH_NO_UNNAMED", QString());
        run->SetEnvironment("SAVE_WATCH_CHILD", QString());
        ASSERT_EQ(run->Run(kChangeAndQuit), 0);
        if (c.child) EXPECT_TRUE(child.Running()) << "the program started in the save lived through the next save";
        EXPECT_EQ(Beside(config).join(' ').toStdString(), usersOwn.join(' ').toStdString());
        EXPECT_EQ(StoreRead(config + "Lumora.ini").value("Lumora 1.0/DisplayMode").toString().toStdString(), "2");
        for (const QString& name : usersOwn) EXPECT_EQ(fixture::FileBytes(config + name), "mine");
    }
}

// Two copies of the program with data folders of their own share the
// settings folder: one is held in the middle of its save (its new file
// named beside the settings, held where it renames it or, on a filesystem
// without unnamed files, where it flushes it) while the other saves and
// quits. The other's save leaves the held one's new file alone: once let
// go, the held copy's save ends, the file holds its change, no box says a
// thing, and nothing is left beside the file. The same where the held
// save's new file is removed by hand (as a copy of an earlier build, which
// removed every such file, still does): the save writes it again.
TEST_F(SettingsFileRun, ASaveLeavesTheNewFileOfAnotherCopysSaveThatStillRuns) {
    const struct {
        const char* what;
        HeldStep step;
        bool removedByHand;
    } cases[] = {
        {"held at the rename", kAtTheRename, false},
        {"no unnamed files, held at the flush", kNoUnnamedAtTheFlush, false},
        {"held at the rename, its new file removed", kAtTheRename, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = NewRun(false);
        if (HasFatalFailure()) return;
        const QString top = Top(*run), config = run->Folder().Config();
        const QString paused = top + "/paused", resume = top + "/resume";
        WatchSaves(*run, config, top + "/saves", paused, c.step);
        run->SetEnvironment("SAVE_WATCH_RESUME", resume);
        QProcess held;
        held.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run->Start(held, kChangeAndQuit);
        ASSERT_TRUE(fixture::WaitForFile(paused, kRunMs)) << "the held copy came to the step";
        ASSERT_EQ(Beside(config).size(), 1) << "its new file named: " << Beside(config).join(' ').toStdString();

        if (c.removedByHand) ASSERT_TRUE(QFile::remove(config + Beside(config).value(0)));
        // The other copy: its own data folder, not held.
        run->SetEnvironment("SAVE_WATCH_PAUSED", QString());
        run->SetEnvironment("SAVE_WATCH_LOG", top + "/other-saves");
        run->UseUserDataFolder(top + "/other-data/");
        EXPECT_EQ(run->Run(kChangeAndQuit), 0) << "the other copy";
        EXPECT_TRUE(Lines(top + "/other-saves").contains("rename " + QFileInfo(config).canonicalFilePath() + "/Lumora.ini"))
            << "the other copy saved: " << Lines(top + "/other-saves").join('|').toStdString();

        ASSERT_TRUE(fixture::WriteFileBytes(resume, ""));
        EXPECT_EQ(fixture::Finish(held, kRunMs), 0);
        EXPECT_FALSE(run->MessageBoxShown()) << fixture::Boxes(*run).join('|').toStdString();
        EXPECT_EQ(StoreRead(config + "Lumora.ini").value("Lumora 1.0/DisplayMode").toString().toStdString(), "2");
        EXPECT_TRUE(Lines(top + "/saves").contains("rename " + QFileInfo(config).canonicalFilePath() + "/Lumora.ini"))
            << "the held copy's save ended: " << Lines(top + "/saves").join('|').toStdString();
        EXPECT_EQ(Beside(config).join(' ').toStdString(), "") << "nothing left beside the file";
    }
}

// Another program removes the new file of every try of the save before its
// rename (another copy sharing the folder, on a filesystem that takes locks
// and enforces none): the settings stay as they were, nothing is left
// beside them, and the box says what happened, not that the folder (which
// is there) is not; the next run, left alone, saves.
TEST_F(SettingsFileRun, ASaveWhoseNewFileAnotherProgramRemovesAtEveryTrySaysSo) {
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    auto run = NewRun(true);
    if (HasFatalFailure()) return;
    const QString top = Top(*run), config = QFileInfo(run->Folder().Config()).canonicalFilePath();
    const QByteArray before = fixture::FileBytes(config + "/Lumora.ini");
    WatchSaves(*run, config, top + "/saves");
    run->SetEnvironment("SAVE_WATCH_REMOVE_NEW", "Lumora.ini");
    ASSERT_EQ(run->Run(kChangeAndQuit), 0);

    EXPECT_TRUE(fixture::FileBytes(config + "/Lumora.ini") == before) << "the settings stay as they were";
    EXPECT_EQ(Beside(config).join(' ').toStdString(), "") << "nothing left beside the file";
    const QStringList boxes = fixture::Boxes(*run);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    for (const QString& words : {kNotKept, kNewFileRemoved, kNewFileRemovedAdvice})
        EXPECT_TRUE(boxes[0].contains(words)) << words.toStdString() << " in " << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(kFolderMissing)) << "the folder is there: " << boxes[0].toStdString();

    QFile::remove(run->MessageBoxLog());
    run->SetEnvironment("SAVE_WATCH_REMOVE_NEW", QString());
    ASSERT_EQ(run->Run(kChangeAndQuit), 0);
    EXPECT_FALSE(run->MessageBoxShown()) << fixture::Boxes(*run).join('|').toStdString();
    EXPECT_EQ(StoreRead(config + "/Lumora.ini").value("Lumora 1.0/DisplayMode").toString().toStdString(), "2");
}

// The folder's flush failing after the rename: the file was replaced, and
// the run does not say the settings were not kept.
TEST_F(SettingsFileRun, AFolderFlushThatFailsAfterTheRenameIsNoFailedSave) {
    auto run = NewRun(false);
    if (HasFatalFailure()) return;
    const QString top = Top(*run), config = QFileInfo(run->Folder().Config()).canonicalFilePath();
    const QString log = top + "/saves";
    WatchSaves(*run, config, log);
    run->SetEnvironment("SAVE_WATCH_FOLDER_FLUSH_FAILS", "1");
    ASSERT_EQ(run->Run(kChangeAndQuit), 0);
    ASSERT_TRUE(Lines(log).contains("folder " + config)) << "the folder's flush was tried: "
                                                         << Lines(log).join('|').toStdString();
    EXPECT_EQ(StoreRead(config + "/Lumora.ini").value("Lumora 1.0/DisplayMode").toString().toStdString(), "2");
    EXPECT_FALSE(run->MessageBoxShown()) << fixture::Boxes(*run).join('|').toStdString();
}

// A save that ends: its new file flushed to disk before it is renamed over
// the settings file, and the folder flushed after the rename (else a power
// cut could bring back the old file, or none).
TEST_F(SettingsFileRun, ASaveFlushesItsFileAndThenTheFolderOfTheRename) {
    auto run = NewRun(false);
    if (HasFatalFailure()) return;
    const QString top = Top(*run), config = QFileInfo(run->Folder().Config()).canonicalFilePath();
    const QString log = top + "/saves";
    WatchSaves(*run, config, log);
    ASSERT_EQ(run->Run(kChangeAndQuit), 0);
    const QStringList lines = Lines(log);
    const qsizetype renamed = lines.lastIndexOf("rename " + config + "/Lumora.ini");
    ASSERT_GE(renamed, 0) << "the settings saved by a rename: " << lines.join('|').toStdString();
    EXPECT_TRUE(renamed > 0 && lines[renamed - 1].startsWith("file " + config + "/"))
        << "the new file flushed just before: " << lines.join('|').toStdString();
    EXPECT_TRUE(lines.mid(renamed + 1).contains("folder " + config))
        << "the folder flushed after it: " << lines.join('|').toStdString();
}

}  // namespace settings_file_run_test
