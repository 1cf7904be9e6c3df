// The real Ketrin started headless: any command line skips the logo and is
// remembered at exit, also one made only of the options that the toolkit takes
// for itself and removes from the arguments ("-reverse", "-style fusion").
#include "tests/panes_set/VersionDbFixture.h"
#include "tests/startup/StartupFixture.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// A program folder with the real executable beside a small data folder.
class ProgramCopy {
public:
    ProgramCopy() {
        fixture::EnsureApp();
        const QString exe = qEnvironmentVariable("LUMORA_BUILD_DIR") + "/Ketrin";
        QFile::copy(exe, folder_.App() + "Ketrin");
        QFile::setPermissions(folder_.App() + "Ketrin", QFile::permissions(exe));
        fixture::WriteVersionDb(folder_.Data() + "kjv.idx");
    }

    // Runs the program with `args` until Esc ends it once idle; true when it ended by itself.
    bool Run(const QStringList& args) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LUMORA_CONFIG_DIR", folder_.Config());
        env.insert("LUMORA_MSGBOX_LOG", folder_.Config() + "../msgbox.log");
        env.insert("LUMORA_LCID", "1033");
        env.insert("LUMORA_TEST_ACTIONS", "key:Escape");
        env.remove("LUMORA_APP_DIR");
        process.setProcessEnvironment(env);
        process.setProgram(folder_.App() + "Ketrin");
        process.setArguments(args);
        process.start();
        if (process.waitForFinished(30000)) return process.exitStatus() == QProcess::NormalExit;
        process.kill();
        process.waitForFinished(5000);
        return false;
    }

    QString StoredSetting(const QString& key) const {
        QSettings ini(folder_.Config() + "Lumora.ini", QSettings::IniFormat);
        return ini.value("Lumora 1.0/" + key).toString();
    }

private:
    fixture::ProgramFolder folder_;
};

TEST(CommandLine, AnyArgumentsSkipTheLogoEvenWhenTheToolkitTakesThemAll) {
    struct Case {
        QStringList args;
        const char* stored;  // NotPlayLogoAviFlag written at exit
    };
    const Case cases[] = {
        {{}, "False"},
        {{"x"}, "True"},
        {{"-reverse"}, "True"},
        {{"-style", "fusion"}, "True"},
        {{"-platform", "offscreen"}, "True"},
        {{"-reverse", "x"}, "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ProgramCopy program;
        ASSERT_TRUE(program.Run(c.args)) << "the program ends by Esc once idle";
        EXPECT_EQ(program.StoredSetting("NotPlayLogoAviFlag").toStdString(), c.stored);
    }
}

}  // namespace
