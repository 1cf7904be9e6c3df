// The real program's end names files: the data folder's lock file no longer
// where it was made (the home renamed under the running program) and the
// settings file it could not write (its folder went with the home). With a
// home whose name holds characters GBK lacks ("ç", an emoji) beside ones it
// has, every edition names them as the system does, in its boxes and, where
// a quit from outside takes the boxes' place, on standard error. Under a GBK
// locale its lines on standard error are written in GBK.
#include "platform/CodePage.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>

namespace end_paths_test {

// The words of the lock file's line in the simplified script (the English locale's).
const QString kLockMovedAway = "建立的锁定文件已不在原处";
const QString kLockLiesNow = "现在的位置：";

enum class Ending {
    Quit,        // the user's own: the end's boxes (logged)
    Terminated,  // SIGTERM, boxes shown for real: their texts go to standard error
};

struct Case {
    const char* edition;
    const char* home;  // the home folder's name, in the test's own folder
    Ending ending;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.edition << (c.ending == Ending::Quit ? " quit" : " terminated");
}

// What a run's end said, and where the files it names were and are.
struct EndSaid {
    QString lockMade, lockNow, settingsFile;
    QByteArray standardError;
    QStringList boxes;
};

class EndPaths : public ::testing::Test {
protected:
    // Starts the edition (in run_, made here where there is none yet) with
    // its data and settings in the home the case names, renames the home
    // once the program is idle, then ends it as the case says.
    void RunRenamingTheHome(const Case& c, const QList<QPair<QString, QString>>& environment = {}) {
        if (!run_) run_ = std::make_unique<fixture::ProgramRun>(fixture::VersionDbContent{}, c.edition);
        // The interface's texts, and release 2.0's phonetic data, of the built data set.
        if (!fixture::BuiltDataWindow::Built("gb/version.txt")) GTEST_SKIP() << "the data set is not built";
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run_->Folder().Data()));
        const QString home = QFileInfo(run_->Folder().Config() + "..").canonicalFilePath() + "/" + c.home;
        const QString config = home + "/.config/Lumora/";
        ASSERT_TRUE(QDir().mkpath(config));
        QFile settings(config + "Lumora.ini");
        const QByteArray quiet = "[Lumora%201.0]\nNotPlayLogoAviFlag=True\nLoadTipsFlag=False\n"
                                 "[Lumora%202.0]\nNotPlayLogoAviFlag=True\nLoadTipsFlag=False\n";
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly) && settings.write(quiet) == quiet.size());
        settings.close();
        run_->SetEnvironment("HOME", home);
        for (const char* variable : {"LUMORA_DATA_DIR", "LUMORA_CONFIG_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            run_->SetEnvironment(variable, QString());
        if (c.ending == Ending::Terminated) run_->SetEnvironment("LUMORA_MSGBOX_LOG", QString());
        // Lines in UTF-8 whatever the test's own locale, unless the case sets another.
        run_->SetEnvironment("LC_ALL", QString());
        run_->SetEnvironment("LC_CTYPE", "C.UTF-8");
        for (const auto& [key, value] : environment) run_->SetEnvironment(key, value);

        const QString ready = run_->File("ready"), moved = run_->File("moved");
        const QString actions = "touch:" + ready + (c.ending == Ending::Quit ? ";await:" + moved + ";quit" : "");
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        run_->Start(process, actions);
        said_.lockMade = home + "/.local/share/Lumora/Lumora.lock";
        const bool up = fixture::WaitForFile(ready);
        const bool hadLock = QFile::exists(said_.lockMade);
        const bool renamed = up && QDir().rename(home, home + ".renamed");
        if (c.ending == Ending::Quit) QFile(moved).open(QIODevice::WriteOnly);
        else if (up) ::kill(pid_t(process.processId()), SIGTERM);
        const int status = fixture::Finish(process, 60000);
        said_.standardError = process.readAllStandardError();
        ASSERT_TRUE(up) << "the program did not come up: " << said_.standardError.toStdString();
        ASSERT_TRUE(hadLock) << "the lock file in the home";
        ASSERT_TRUE(renamed) << "the home renamed";
        ASSERT_NE(status, -1) << "the program ended by itself: " << said_.standardError.toStdString();
        said_.lockNow = home + ".renamed/.local/share/Lumora/Lumora.lock";
        said_.settingsFile = config + "Lumora.ini";
        said_.boxes = fixture::LoggedMessages(*run_);
    }

    // Every file the end names stands on a line of its own in `said`.
    void ExpectNamed(const QString& said, const std::string& where) const {
        const QStringList lines = said.split('\n');
        for (const QString& file : {said_.lockMade, said_.lockNow, said_.settingsFile})
            EXPECT_TRUE(lines.contains(file)) << file.toStdString() << " on a line of its own " << where << ":\n"
                                              << said.toStdString();
        EXPECT_TRUE(said.contains(kLockMovedAway) && said.contains(kLockLiesNow)) << said.toStdString();
    }

    std::unique_ptr<fixture::ProgramRun> run_;
    EndSaid said_;
};

class EndPathsNamed : public EndPaths, public ::testing::WithParamInterface<Case> {};

TEST_P(EndPathsNamed, AsTheSystemNamesThem) {
    RunRenamingTheHome(GetParam());
    if (IsSkipped() || HasFatalFailure()) return;
    if (GetParam().ending == Ending::Quit) {
        ExpectNamed(said_.boxes.join('\n'), "in the boxes");
    } else {
        EXPECT_TRUE(said_.boxes.isEmpty()) << said_.boxes.join('|').toStdString();
        ExpectNamed(QString::fromUtf8(said_.standardError), "on standard error");
    }
}

const char* const kHomeGbkLacks = "François/笔记😀";

INSTANTIATE_TEST_SUITE_P(
    Editions, EndPathsNamed,
    ::testing::Values(Case{"Ketrin", kHomeGbkLacks, Ending::Quit}, Case{"Palvo", kHomeGbkLacks, Ending::Quit},
                      Case{"Palvo2", kHomeGbkLacks, Ending::Quit}, Case{"Ketrin", kHomeGbkLacks, Ending::Terminated},
                      Case{"Palvo", kHomeGbkLacks, Ending::Terminated}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.edition) + (info.param.ending == Ending::Quit ? "Quit" : "Terminated");
    });

// Makes the locale zh_CN.GBK in `folder` (a LOCPATH for the program); ""
// when made, else why it could not be.
QString MakeGbkLocale(const QString& folder) {
    const QString localedef = QStandardPaths::findExecutable("localedef");
    if (localedef.isEmpty()) return "localedef (libc-bin) is not installed";
    if (!QDir().mkpath(folder)) return "the locale's folder cannot be made";
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(localedef, {"-i", "zh_CN", "-f", "GBK", folder + "/zh_CN.GBK"});
    // The collation tables take seconds; a loaded machine many more.
    if (!make.waitForFinished(300000)) {
        make.kill();
        make.waitForFinished();
        return "localedef did not end in 5 minutes";
    }
    if (!QFile::exists(folder + "/zh_CN.GBK/LC_CTYPE"))
        return "localedef cannot make zh_CN.GBK here (the locales package's sources missing?): " +
               QString::fromLocal8Bit(make.readAll()).simplified();
    return QString();
}

class EndPathsUnderAGbkLocale : public EndPaths, public ::testing::WithParamInterface<const char*> {};

// The lines of the end on standard error, in GBK: the words and the files'
// names (a home named in characters GBK has) read back from GBK whole.
TEST_P(EndPathsUnderAGbkLocale, AreWrittenInGbk) {
    const Case c{GetParam(), "笔记", Ending::Terminated};
    run_ = std::make_unique<fixture::ProgramRun>(fixture::VersionDbContent{}, c.edition);
    const QString locales = run_->File("locales");
    if (const QString refused = MakeGbkLocale(locales); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    RunRenamingTheHome(c, {{"LOCPATH", locales},
                           {"LANG", "zh_CN.GBK"},
                           {"LC_ALL", QString()},
                           {"LC_CTYPE", QString()},
                           {"LC_MESSAGES", QString()}});
    if (IsSkipped() || HasFatalFailure()) return;
    ExpectNamed(codepage::GbkToUnicode(said_.standardError), "read as GBK");
    EXPECT_FALSE(QString::fromUtf8(said_.standardError).contains(kLockMovedAway)) << "not UTF-8";
}

INSTANTIATE_TEST_SUITE_P(Editions, EndPathsUnderAGbkLocale, ::testing::Values("Ketrin", "Palvo"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace end_paths_test
