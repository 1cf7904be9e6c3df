#include "tests/common/ProgramRun.h"

#include "tests/panes_set/VersionDbFixture.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

namespace fixture {

namespace {
constexpr int kRunTimeoutMs = 30000;
}

ProgramRun::ProgramRun() {
    EnsureApp();
    const QString exe = qEnvironmentVariable("LUMORA_BUILD_DIR") + "/Ketrin";
    QFile::copy(exe, folder_.App() + "Ketrin");
    QFile::setPermissions(folder_.App() + "Ketrin", QFile::permissions(exe));
    WriteVersionDb(folder_.Data() + "kjv.idx");
}

void ProgramRun::SetSetting(const QString& key, const QString& value) const {
    QSettings ini(folder_.Config() + "Lumora.ini", QSettings::IniFormat);
    ini.setValue("Lumora 1.0/" + key, value);
}

QString ProgramRun::StoredSetting(const QString& key) const {
    QSettings ini(folder_.Config() + "Lumora.ini", QSettings::IniFormat);
    return ini.value("Lumora 1.0/" + key).toString();
}

QString ProgramRun::File(const QString& name) const { return folder_.App() + name; }

int ProgramRun::Run(const QString& actions) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMORA_CONFIG_DIR", folder_.Config());
    env.insert("LUMORA_MSGBOX_LOG", folder_.Config() + "../msgbox.log");
    env.insert("LUMORA_LCID", "1033");
    env.insert("LUMORA_TEST_ACTIONS", actions);
    env.remove("LUMORA_APP_DIR");
    process.setProcessEnvironment(env);
    process.setProgram(folder_.App() + "Ketrin");
    process.setArguments({"nologo"});
    process.start();
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

}  // namespace fixture
