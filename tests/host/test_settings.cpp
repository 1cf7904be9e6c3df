// The settings store keeps every value as the text it was given, across a
// reopening of the store, and a key never written reads as its default.
#include "platform/Settings.h"
#include "tests/common/FileBytes.h"
#include "tests/common/FileModeMask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        settings::SetConfigFolderForTests(dir_.path());
    }
    void TearDown() override { settings::SetConfigFolderForTests(""); }

    // Flushes and drops the open store, so the next read comes from the file.
    void Reopen() {
        settings::FlushSettings();
        settings::SetConfigFolderForTests(dir_.path());
    }

    QTemporaryDir dir_;
};

TEST_F(SettingsStoreTest, ValuesComeBackAsTheTextsWritten) {
    const QString values[] = {
        "43:3:16",  "1,2,3,4",      " leading and trailing ", "\"quoted\"", "@Variant(x)", "back\\slash",
        "a=b;c",    "[section]",    "true",                   "0.5",        "",            QString::fromUtf8("和合本 神"),
        "line\nbreak",
    };
    int n = 0;
    for (const QString& v : values) settings::SaveSetting("Lumora", "1.0", QString("Key%1").arg(n++), v);
    Reopen();
    n = 0;
    for (const QString& v : values) {
        EXPECT_EQ(settings::GetSetting("Lumora", "1.0", QString("Key%1").arg(n++), "<default>"), v) << v.toStdString();
    }
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "NeverWritten", "<default>"), "<default>");
    EXPECT_EQ(settings::GetSetting("Lumora", "2.0", "Key0", "<default>"), "<default>") << "each section apart";
    EXPECT_TRUE(QFile::exists(dir_.path() + "/Lumora.ini"));
}

TEST_F(SettingsStoreTest, WritePrivateProfileStringWritesTheEntry) {
    const QString ini = dir_.path() + "/system.ini";
    ASSERT_TRUE(settings::WritePrivateProfileString("MCI", "mp3audio", "mciqtz.drv", ini));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("[MCI]")) << text.toStdString();
    EXPECT_TRUE(text.contains("mp3audio=mciqtz.drv")) << text.toStdString();
}

// The file's identity on disk: a rewrite (through a new file renamed over
// the old one) gives a new one.
ino_t FileIdentity(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(SettingsStoreTest, WritePrivateProfileStringLeavesTheFileAloneWhenTheValueStands) {
    const QString ini = dir_.path() + "/system.ini";
    ASSERT_TRUE(settings::WritePrivateProfileString("MCI", "mp3audio", "mciqtz.drv", ini));
    const ino_t first = FileIdentity(ini);
    ASSERT_NE(first, ino_t(0));
    ASSERT_TRUE(settings::WritePrivateProfileString("MCI", "mp3audio", "mciqtz.drv", ini));
    EXPECT_EQ(FileIdentity(ini), first) << "the same value again: not rewritten";
    ASSERT_TRUE(settings::WritePrivateProfileString("MCI", "mp3audio", "other.drv", ini));
    EXPECT_NE(FileIdentity(ini), first) << "a new value is written";
    ASSERT_TRUE(settings::WritePrivateProfileString("MCI", "wavaudio", "", ini));
    ASSERT_TRUE(settings::WritePrivateProfileString("Other", "mp3audio", "other.drv", ini));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains("mp3audio=other.drv")) << text.toStdString();
    EXPECT_TRUE(text.contains("wavaudio=")) << "an empty value not yet there is written";
    EXPECT_TRUE(text.contains("[Other]")) << "the same key in another section is another entry";
}

// Whether the changes were kept: a settings file that cannot be written (here
// a folder in its place, which stops root too) fails the flush that carried
// changes, not one that had none; a value equal to the stored one is no
// change and leaves the file as it is.
TEST_F(SettingsStoreTest, AFlushSaysWhetherTheChangesWereKept) {
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "2");
    EXPECT_TRUE(settings::FlushSettings());
    EXPECT_TRUE(settings::FlushSettings()) << "nothing pending";
    const ino_t written = FileIdentity(dir_.path() + "/Lumora.ini");
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "2");
    EXPECT_TRUE(settings::FlushSettings());
    EXPECT_EQ(FileIdentity(dir_.path() + "/Lumora.ini"), written) << "the same value: the file is not rewritten";

    QTemporaryDir blocked;
    ASSERT_TRUE(blocked.isValid());
    ASSERT_TRUE(QDir(blocked.path()).mkdir("Lumora.ini"));
    settings::SetConfigFolderForTests(blocked.path());
    EXPECT_EQ(settings::SettingsFile(), blocked.path() + "/Lumora.ini");
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "DisplayMode", "<default>"), "<default>");
    EXPECT_TRUE(settings::FlushSettings()) << "only read: nothing was lost";
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "3");
    EXPECT_FALSE(settings::FlushSettings());
    EXPECT_TRUE(QFileInfo(blocked.path() + "/Lumora.ini").isDir());
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "4");
    EXPECT_FALSE(settings::FlushSettings()) << "each later change is lost too";
}

// Each save is judged by itself: once the file can be written again, the
// next save is kept and said so, with the changes the failed one lost.
TEST_F(SettingsStoreTest, ASaveAfterAFailedOneIsJudgedByItself) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.path() + "/Lumora.ini";
    ASSERT_TRUE(QDir(folder.path()).mkdir("Lumora.ini"));
    settings::SetConfigFolderForTests(folder.path());
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "3");
    EXPECT_FALSE(settings::FlushSettings()) << "a folder in the file's place";
    ASSERT_TRUE(QDir(folder.path()).rmdir("Lumora.ini"));
    settings::SaveSetting("Lumora", "1.0", "CurMarkColor", "7");
    EXPECT_TRUE(settings::FlushSettings()) << "this save reached the file";
    const QSettings kept(file, QSettings::IniFormat);
    EXPECT_EQ(kept.value("Lumora 1.0/DisplayMode").toString(), "3") << "the lost change is tried again";
    EXPECT_EQ(kept.value("Lumora 1.0/CurMarkColor").toString(), "7");
    EXPECT_TRUE(settings::FlushSettings()) << "nothing left to save";
}

// What the store reads of a file, through a name of its own: the store keeps
// what it read of a file name for the whole process.
QString ReadThroughCopy(const QString& path, const QString& key) {
    QTemporaryDir copy;
    const QString named = copy.filePath("copy.ini");
    if (!fixture::WriteFileBytes(named, fixture::FileBytes(path))) return "<no copy>";
    return QSettings(named, QSettings::IniFormat).value(key, "<none>").toString();
}

mode_t ModeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool IsLink(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

// A settings file that is a symbolic link (into a dotfiles folder, through a
// chain of links, relative ones read against their own folder): the file
// the link names takes the settings, whole, its mode kept, and the links
// stay; a link to a file not yet there makes that file. A new file's mode is
// what the umask leaves of 0666.
TEST_F(SettingsStoreTest, ASettingsFileThatIsALinkIsWrittenWhereTheLinkLeads) {
    const fixture::FileModeMask mask(027);
    const QByteArray before = "[Lumora%201.0]\nDisplayMode=1\n[mine]\nnote=kept\n";
    const struct {
        const char* what;
        QStringList links;  // "link=target", the first one the settings file
        bool there;         // the file at the end of the links is there, mode 0604
        mode_t mode;        // the file's mode after the save
    } cases[] = {
        {"a plain file", {}, true, 0604},
        {"a new plain file", {}, false, 0640},
        {"a relative link", {"config/Lumora.ini=../real/Lumora.ini"}, true, 0604},
        {"a chain of relative links in other folders",
         {"config/Lumora.ini=../links/Lumora.ini", "links/Lumora.ini=../real/Lumora.ini"}, true, 0604},
        {"an absolute link", {"config/Lumora.ini=<top>/real/Lumora.ini"}, true, 0604},
        {"a link to a file not yet there", {"config/Lumora.ini=../real/Lumora.ini"}, false, 0640},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        for (const char* folder : {"config", "links", "real"}) ASSERT_TRUE(QDir(top.path()).mkdir(folder));
        for (const QString& link : c.links)
            ASSERT_EQ(::symlink(QFile::encodeName(link.section('=', 1).replace("<top>", top.path())).constData(),
                                QFile::encodeName(top.filePath(link.section('=', 0, 0))).constData()),
                      0);
        const QString real = top.filePath(c.links.isEmpty() ? "config/Lumora.ini" : "real/Lumora.ini");
        if (c.there) {
            ASSERT_TRUE(fixture::WriteFileBytes(real, before));
            ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0604), 0);
        }
        settings::SetConfigFolderForTests(top.filePath("config"));
        ASSERT_EQ(settings::GetSetting("Lumora", "1.0", "DisplayMode", "<none>"), c.there ? "1" : "<none>");
        settings::SaveSetting("Lumora", "1.0", "DisplayMode", "2");
        EXPECT_TRUE(settings::FlushSettings());
        settings::SetConfigFolderForTests(dir_.path());
        for (const QString& link : c.links)
            EXPECT_TRUE(IsLink(top.filePath(link.section('=', 0, 0)))) << "the link stays: " << link.toStdString();
        EXPECT_EQ(ReadThroughCopy(real, "Lumora 1.0/DisplayMode").toStdString(), "2") << fixture::FileBytes(real).toStdString();
        EXPECT_EQ(ReadThroughCopy(real, "mine/note").toStdString(), c.there ? "kept" : "<none>")
            << fixture::FileBytes(real).toStdString();
        EXPECT_EQ(ModeOf(real), c.mode);
        EXPECT_EQ(QDir(QFileInfo(real).path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  "Lumora.ini")
            << "nothing left beside the file";
    }
}

// The settings folder renamed or removed under the running program (its
// home renamed): the save fails with the system's reason and the folder is
// not made anew with a file of this run's changes alone; the file in the
// folder's new place is left as it was.
TEST_F(SettingsStoreTest, AFolderGoneUnderTheRunIsNotMadeAnew) {
    const QString folder = dir_.filePath("home/config"), moved = dir_.filePath("moved");
    settings::SetConfigFolderForTests(folder);
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "1");
    ASSERT_TRUE(settings::FlushSettings()) << "a folder never there is made";
    ASSERT_EQ(settings::GetSetting("Lumora", "1.0", "Code1", "<none>"), "<none>");
    const QByteArray was = fixture::FileBytes(folder + "/Lumora.ini");
    ASSERT_TRUE(QDir().rename(dir_.filePath("home"), moved));
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "2");
    EXPECT_FALSE(settings::FlushSettings());
    EXPECT_EQ(settings::LastWriteError(), ENOENT);
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("home"))) << "not made anew";
    EXPECT_EQ(fixture::FileBytes(moved + "/config/Lumora.ini"), was);
    settings::SetConfigFolderForTests(dir_.path());
}

// The settings file removed under the running program, its folder there:
// the save writes the file whole, what it held when the run read it and
// the run's changes, not the changes alone.
TEST_F(SettingsStoreTest, AFileGoneUnderTheRunIsWrittenWhole) {
    const QString file = dir_.filePath("Lumora.ini");
    ASSERT_TRUE(fixture::WriteFileBytes(file, "[Lumora%201.0]\nDisplayMode=1\nCode1=43:3:16\n[mine]\nnote=kept\n"));
    settings::SetConfigFolderForTests(dir_.path());
    ASSERT_EQ(settings::GetSetting("Lumora", "1.0", "DisplayMode", "<none>"), "1");
    ASSERT_TRUE(QFile::remove(file));
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "2");
    EXPECT_TRUE(settings::FlushSettings());
    EXPECT_EQ(ReadThroughCopy(file, "Lumora 1.0/DisplayMode").toStdString(), "2");
    EXPECT_EQ(ReadThroughCopy(file, "Lumora 1.0/Code1").toStdString(), "43:3:16");
    EXPECT_EQ(ReadThroughCopy(file, "mine/note").toStdString(), "kept");
}

// The settings folder is made when a setting is first written, not when the
// store is named or read: a run or a build tool that only reads settings
// leaves nothing behind in the user's home.
class SettingsFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home_.isValid()); }
    void TearDown() override {
        settings::SetConfigFolderForTests("");
        if (hadEnvironment_) qputenv("LUMORA_CONFIG_DIR", savedEnvironment_);
        else qunsetenv("LUMORA_CONFIG_DIR");
    }
    QString Folder() const { return home_.path() + "/config/Lumora"; }

    QTemporaryDir home_;
    const bool hadEnvironment_ = qEnvironmentVariableIsSet("LUMORA_CONFIG_DIR");
    const QByteArray savedEnvironment_ = qgetenv("LUMORA_CONFIG_DIR");
};

TEST_F(SettingsFolderTest, AppearsOnlyWhenASettingIsWritten) {
    // Both ways of naming the folder: the environment and the tests' override.
    for (const bool byEnvironment : {true, false}) {
        QDir(Folder()).removeRecursively();
        if (byEnvironment) {
            qputenv("LUMORA_CONFIG_DIR", Folder().toUtf8());
            settings::SetConfigFolderForTests("");
        } else {
            qunsetenv("LUMORA_CONFIG_DIR");
            settings::SetConfigFolderForTests(Folder());
        }
        EXPECT_EQ(settings::ConfigFolder(), Folder() + "/");
        EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "DisplayMode", "<default>"), "<default>");
        settings::FlushSettings();
        EXPECT_FALSE(QFileInfo::exists(Folder())) << "read only, by environment: " << byEnvironment;

        settings::SaveSetting("Lumora", "1.0", "DisplayMode", "2");
        settings::FlushSettings();
        EXPECT_TRUE(QFileInfo::exists(Folder() + "/Lumora.ini")) << "written, by environment: " << byEnvironment;
    }
}

// A folder the program cannot name (its bytes no UTF-8 text) is no settings
// folder: values set in the run hold for the run only, the flush says they
// were not kept, and no folder of a made-up name appears.
TEST_F(SettingsFolderTest, WithoutAFolderTheRunsValuesAreHeldButNotKept) {
    const QByteArray named = QFile::encodeName(home_.path()) + "/caf\xe9";
    qputenv("LUMORA_CONFIG_DIR", named);
    settings::SetConfigFolderForTests("");
    EXPECT_EQ(settings::ConfigFolder(), QString());
    EXPECT_EQ(settings::SettingsFile(), QString());
    const QString problem = settings::ConfigFolderProblem();
    EXPECT_TRUE(problem.contains("LUMORA_CONFIG_DIR")) << problem.toStdString();
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "DisplayMode", "<default>"), "<default>");
    EXPECT_TRUE(settings::FlushSettings()) << "nothing set yet";
    settings::SaveSetting("Lumora", "1.0", "DisplayMode", "2");
    EXPECT_EQ(settings::GetSetting("Lumora", "1.0", "DisplayMode", "<default>"), "2");
    EXPECT_FALSE(settings::FlushSettings());
    EXPECT_EQ(QDir(home_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
        << "no folder of another name";
}

TEST_F(SettingsFolderTest, AnIniEntryMakesItsFolder) {
    const QString ini = Folder() + "/system.ini";
    ASSERT_TRUE(settings::WritePrivateProfileString("MCI", "mp3audio", "mciqtz.drv", ini));
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("mp3audio=mciqtz.drv"));
}

}  // namespace
