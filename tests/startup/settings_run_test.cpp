// The settings folder in real runs, the environment cleared as `env -i`
// leaves it: it follows the data folder's rule (the user database's home
// when HOME names none, an empty variable counting as unset) and never lies
// at the filesystem root. Settings that could not be kept are said at exit,
// naming the file. A folder variable whose bytes are no UTF-8 text is said,
// never replaced by a folder of another name. A relative folder variable lies
// in the current folder, and the root is never the data folder.
#include "tests/common/FileBytes.h"
#include "tests/common/ProgramRun.h"
#include "tests/startup/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using fixture::kQuietStart;
const QString kReplaced = QString::fromUtf8("caf\xef\xbf\xbd");  // "caf" and U+FFFD

// What the filesystem root holds of the names a misplaced settings or data
// folder would make there.
QStringList AtTheRoot() {
    QStringList found;
    for (const char* name : {"/.config", "/Lumora.ini", "/system.ini", "/.local", "/Lumora.lock", "/vorla.idx"})
        if (QFileInfo::exists(name)) found << name;
    return found;
}

// Root passes every permission check, and a run without HOME as the test's
// own user would write in that user's real home: the program runs as
// "nobody", owner of the test's folders.
class CleanRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || fixture::AsNobody().isEmpty())
            GTEST_SKIP() << "needs root and setpriv to run as \"nobody\"";
        if (!fixture::FoldersAboveSearchable(Top()))
            GTEST_SKIP() << "the test's folder lies in a folder \"nobody\" cannot pass through (TMPDIR)";
        ASSERT_TRUE(QDir().mkpath(Top() + "/tmp"));
        ASSERT_TRUE(QDir().mkpath(Home()));
        rootBefore = AtTheRoot();
    }
    void TearDown() override { EXPECT_EQ(AtTheRoot(), rootBefore) << "nothing made at the filesystem root"; }

    QString Top() const { return QDir::cleanPath(run.Folder().Config() + ".."); }
    QString Home() const { return Top() + "/home"; }

    // Runs the program as "nobody", with `variables` ("NAME=value") and what
    // every run needs as its whole environment, until it quits by Escape;
    // its exit code, or -1. `inner` runs between setpriv and the program.
    int Run(const QStringList& variables, const QStringList& inner = {}) const {
        const passwd* nobody = fixture::Nobody();
        EXPECT_TRUE(fixture::GiveTree(Top(), nobody->pw_uid, nobody->pw_gid));
        const QStringList wrapper = QStringList{"env", "-i", "QT_QPA_PLATFORM=offscreen",
                                                "LUMORA_MSGBOX_LOG=" + run.MessageBoxLog(), "LUMORA_LCID=1033",
                                                "LUMORA_TEST_ACTIONS=key:Escape", "TMPDIR=" + Top() + "/tmp"} +
                                    variables + fixture::AsNobody() + inner;
        QProcess process;
        run.StartUnder(process, wrapper, QString(), {"nologo"}, "offscreen");
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The message boxes of the runs so far, their texts. The log takes a
    // box a line, "title<TAB>text": a line without a tab goes on with the
    // text before it (a message of several lines).
    QStringList Said() const {
        QStringList texts;
        for (const QString& line : QString::fromUtf8(fixture::FileBytes(run.MessageBoxLog())).split('\n', Qt::SkipEmptyParts)) {
            if (line.contains('\t') || texts.isEmpty()) texts << line.section('\t', 1);
            else texts.last() += '\n' + line;
        }
        return texts;
    }
    void ForgetSaid() const { QFile::remove(run.MessageBoxLog()); }

    fixture::ProgramRun run;
    QStringList rootBefore;
};

// Without a home in the environment (HOME unset, or the root) the settings
// go under the home of "nobody" in the user database, which cannot be made
// there: the message names that file. Where nobody's home is the root
// itself, there is no settings folder, and the message says to set one.
// With every variable empty, the settings and the data lie under HOME.
TEST_F(CleanRun, TheSettingsFolderFollowsTheDataFoldersRuleAndIsNeverTheRoot) {
    const QString nobodyHome = QFile::decodeName(fixture::Nobody()->pw_dir);
    const bool noHome = QDir::cleanPath(nobodyHome) == "/";
    const QString nobodySettings = QDir::cleanPath(nobodyHome + "/.config/Lumora/Lumora.ini");
    if (!noHome && QFileInfo(nobodyHome).ownerId() == fixture::Nobody()->pw_uid)
        GTEST_SKIP() << "nobody's home is its own: the run would write there";
    const QString data = "LUMORA_DATA_DIR=" + run.UserData();
    struct Case {
        const char* what;
        QStringList variables;
        QString settingsFile;  // the file kept, or "" when the run cannot keep one
        QString said;          // how the message ends, "" for none
    };
    const QString unkept = noHome ? "no home folder: set HOME or LUMORA_CONFIG_DIR" : nobodySettings;
    const Case cases[] = {
        {"HOME unset", {data}, "", unkept},
        {"HOME is the root", {"HOME=/", data}, "", unkept},
        {"the folder variables empty",
         {"HOME=" + Home(), "LUMORA_CONFIG_DIR=", "XDG_CONFIG_HOME=", "LUMORA_DATA_DIR=", "XDG_DATA_HOME="},
         Home() + "/.config/Lumora/Lumora.ini",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetSaid();
        EXPECT_EQ(Run(c.variables), 0);
        const QStringList said = Said();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
            EXPECT_TRUE(fixture::FileBytes(c.settingsFile).contains("DisplayMode=")) << "the settings were kept";
            EXPECT_TRUE(QFileInfo::exists(Home() + "/.local/share/Lumora/vorla.idx")) << "the data beside them";
        } else {
            ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
            // The file, or the reason, on a line of its own; the file system's
            // reason (the root, where the folder would be made, not writable)
            // may follow it.
            EXPECT_TRUE(said[0].endsWith(c.said) || said[0].contains("\n" + c.said + "\n")) << said[0].toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(nobodySettings)) << "nothing made in a home that is not the test's";
    }
}

// A settings file that cannot be written (read-only, in a read-only folder,
// or a folder in its place) is said once at exit, naming it, and is left as
// it was; a writable one takes the run's settings without a word.
TEST_F(CleanRun, SettingsThatCannotBeKeptAreSaidNamingTheFile) {
    const QString folder = Top() + "/settings", file = folder + "/Lumora.ini";
    enum Block { kNone, kReadOnlyFile, kReadOnlyFolder, kFolderInItsPlace };
    // A section header without its bracket: the file reads with an error
    // that stays with the store, whatever its later writes do.
    const QByteArray damaged = kQuietStart + "[Lumora%201.0 notes\nx=1\n";
    const struct {
        const char* what;
        Block block;
        QByteArray text;
    } cases[] = {{"writable", kNone, kQuietStart},
                 {"a damaged line, writable", kNone, damaged},
                 {"a read-only file", kReadOnlyFile, kQuietStart},
                 {"a damaged line in a read-only file", kReadOnlyFile, damaged},
                 {"a read-only folder", kReadOnlyFolder, kQuietStart},
                 {"a folder in the file's place", kFolderInItsPlace, kQuietStart}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.block == kFolderInItsPlace) {
            ASSERT_TRUE(QDir().mkpath(file));
        } else {
            QFile ini(file);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly) && ini.write(c.text) == c.text.size());
        }
        ForgetSaid();
        const QStringList variables{"HOME=" + Home(), "LUMORA_CONFIG_DIR=" + folder,
                                    "LUMORA_DATA_DIR=" + run.UserData()};
        // The modes are set after the folders are given to "nobody", just before the run.
        const passwd* nobody = fixture::Nobody();
        ASSERT_TRUE(fixture::GiveTree(Top(), nobody->pw_uid, nobody->pw_gid));
        if (c.block == kReadOnlyFile) ::chmod(QFile::encodeName(file).constData(), 0400);
        if (c.block == kReadOnlyFolder) ::chmod(QFile::encodeName(folder).constData(), 0500);
        EXPECT_EQ(Run(variables), 0);
        ::chmod(QFile::encodeName(folder).constData(), 0700);

        const QStringList said = Said();
        if (c.block == kNone) {
            EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
            EXPECT_TRUE(fixture::FileBytes(file).contains("DisplayMode=")) << "the run's settings were kept";
            continue;
        }
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        // What was not kept and what to do (texts this data set leaves
        // empty), the file on a line of its own, and why where the file
        // system tells: the place that cannot be written, on a line of its own.
        const QStringList lines = said[0].split('\n');
        ASSERT_GE(lines.size(), 2) << said[0].toStdString();
        EXPECT_EQ(lines[1], file);
        QStringList why = lines.mid(2);
        why.removeAll(QString());
        // The place and the command that mends it, each on a line of its own.
        if (c.block == kReadOnlyFile)
            EXPECT_TRUE(why.contains(file) && why.contains("chmod u+w " + file)) << said[0].toStdString();
        if (c.block == kReadOnlyFolder)
            EXPECT_TRUE(why.contains(folder) && why.contains("chmod u+w " + folder)) << said[0].toStdString();
        if (c.block == kFolderInItsPlace) EXPECT_EQ(why, QStringList()) << "the permissions tell nothing";
        if (c.block == kFolderInItsPlace) EXPECT_TRUE(QFileInfo(file).isDir());
        else EXPECT_EQ(fixture::FileBytes(file), c.text) << "left as it was";
    }
}

// A relative folder in LUMORA_DATA_DIR or LUMORA_CONFIG_DIR lies in the
// folder the program was started from, as the shell user means it, never
// under the root; LUMORA_DATA_DIR=/ is refused with a message naming it, and
// no lock or main database is put at the root.
TEST_F(CleanRun, RelativeFolderVariablesLieInTheCurrentFolderAndTheRootIsNoDataFolder) {
    const QString work = Top() + "/work";
    ASSERT_TRUE(QDir().mkpath(work));
    const QString data = "reldata-" + QFileInfo(Top()).fileName() + "/sub";
    EXPECT_EQ(Run({"HOME=" + Home(), "LUMORA_DATA_DIR=" + data, "LUMORA_CONFIG_DIR=relcfg"}, {"env", "-C", work}), 0);
    EXPECT_TRUE(Said().isEmpty()) << Said().join('|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(work + "/" + data + "/vorla.idx")) << "the data lies in the current folder";
    EXPECT_TRUE(fixture::FileBytes(work + "/relcfg/Lumora.ini").contains("DisplayMode=")) << "and the settings too";
    EXPECT_FALSE(QFileInfo::exists("/" + data.section('/', 0, 0))) << "nothing made at the root";

    ForgetSaid();
    EXPECT_EQ(Run({"HOME=" + Home(), "LUMORA_DATA_DIR=/", "LUMORA_CONFIG_DIR=" + Top() + "/settings"}), 1);
    const QStringList said = Said();
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains("LUMORA_DATA_DIR names the filesystem root")) << said[0].toStdString();
}

// The variable set from bytes by a shell between setpriv and the program:
// "<Top>/caf" and the byte 0xE9 (é in Latin-1, no UTF-8 text).
QStringList Latin1Variable(const QString& name, const QString& top) {
    return {"/bin/sh", "-c", R"sh(export "$1=$2$(printf '\351')"; shift 2; exec "$@")sh", "sh", name, top + "/caf"};
}

// A data or settings folder named by bytes that are no UTF-8 text cannot be
// named through the toolkit: the run says which variable names it, and no
// folder of another name (U+FFFD in the byte's place) is made or read.
TEST_F(CleanRun, AFolderVariableThatIsNoUtf8TextIsSaidNeverReplaced) {
    const QByteArray latin1 = QFile::encodeName(Top()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(latin1.constData(), 0700), 0);
    // Made, read and removed by its bytes: a QString of this name would lose
    // the byte (so the test folder's own clean-up cannot remove it).
    const QByteArray ini = latin1 + "/Lumora.ini";
    struct RemoveByBytes {
        QByteArray file, folder;
        ~RemoveByBytes() {
            ::unlink(file.constData());
            ::rmdir(folder.constData());
        }
    } removeByBytes{ini, latin1};
    std::FILE* file = std::fopen(ini.constData(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(kQuietStart.constData(), 1, kQuietStart.size(), file), size_t(kQuietStart.size()));
    std::fclose(file);
    const struct {
        const char* variable;
        QStringList others;
        int code;
    } cases[] = {
        {"LUMORA_DATA_DIR", {"HOME=" + Home(), "LUMORA_CONFIG_DIR=" + run.Folder().Config()}, 1},
        {"LUMORA_CONFIG_DIR", {"HOME=" + Home(), "LUMORA_DATA_DIR=" + run.UserData()}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        ForgetSaid();
        EXPECT_EQ(Run(c.others, Latin1Variable(c.variable, Top())), c.code);
        const QStringList said = Said();
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].contains(QString(c.variable) + " names a folder whose name is not UTF-8 text"))
            << said[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(Top() + "/" + kReplaced)) << "no folder of another name";
    }
    file = std::fopen(ini.constData(), "rb");
    ASSERT_NE(file, nullptr);
    char text[256] = {};
    const size_t read = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    EXPECT_EQ(QByteArray(text, int(read)), kQuietStart) << "the prepared settings are left as they were";
}

}  // namespace
