// The folders a run makes in the temporary folder, through the real program
// and lumora-export: where the program's own folder name is taken by another
// user, one folder of the user's own serves run after run and a later start
// cleans it up, also after runs that did not; without a runtime folder from
// the session, or with one the toolkit refuses, the toolkit gets one of the
// run's own, gone at exit and not handed to the programs the run starts.
#include "platform/PrivateFolder.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/export/OthersFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <csignal>

namespace temp_folders_test {

constexpr int kWaitMs = 60000;

// lumora-export on the program's folders, TMPDIR `exports`, no runtime
// folder; the path it printed, "" when it failed.
QString ExportWithTool(const fixture::ProgramRun& program, const QString& exports) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMORA_APP_DIR", program.Folder().App());
    env.insert("LUMORA_DATA_DIR", program.UserData());
    env.insert("LUMORA_CONFIG_DIR", program.Folder().Config());
    env.insert("TMPDIR", exports);
    env.insert("XDG_RUNTIME_DIR", "");
    tool.setProcessEnvironment(env);
    tool.start(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/lumora-export", {"kjv,verse,1:1:1,1:1:2"});
    if (fixture::Finish(tool) != 0) {
        ADD_FAILURE() << "lumora-export: " << tool.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

TEST(FallbackFolder, OneFolderOfTheUsersOwnServesRunAfterRunAndALaterStartCleansItUp) {
    fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2});
    QTemporaryDir temp;
    const QString exports = temp.path() + "/exports";
    ASSERT_TRUE(QDir().mkpath(exports));
    const QString taken = fixture::KeyedOwnFolder(exports, program);
    ASSERT_TRUE(fixture::PlantOthersFolder(taken, temp.path() + "/others"));
    program.SetEnvironment("TMPDIR", exports);
    program.SetEnvironment("XDG_RUNTIME_DIR", "");
    ASSERT_EQ(program.Run("key:Escape"), 0) << "the first start";

    // Each run leaves its export file: the user reads it after the run.
    const QString first = ExportWithTool(program, exports), second = ExportWithTool(program, exports);
    ASSERT_TRUE(QFile::exists(first)) << first.toStdString();
    ASSERT_TRUE(QFile::exists(second)) << second.toStdString();
    const QString folder = QFileInfo(first).path();
    EXPECT_EQ(QFileInfo(second).path().toStdString(), folder.toStdString()) << "the second run uses the first one's folder";
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QFileInfo(taken).fileName() + "-")) << folder.toStdString();
    EXPECT_TRUE(platform::IsPrivateFolder(folder));
    EXPECT_EQ(QDir(exports).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2)
        << "the other's folder and one of the user's";

    // The program's next start (and its exit) removes the export files there, then the folder.
    EXPECT_EQ(program.Run("key:Escape"), 0);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the folder, left empty, is gone";
    EXPECT_FALSE(QFile::exists(program.UserData() + "Lumora.tmp")) << "and its record with it";
    EXPECT_TRUE(QFileInfo::exists(taken)) << "the other's folder stays";
}

// Without XDG_RUNTIME_DIR, or with one the toolkit refuses (open to
// others), the toolkit would make "runtime-<user>" in the temporary folder,
// left there for good and shared by every user without a name: the run
// makes a private one of its own, which the viewer it starts does not
// inherit (it gets the session's variable as it was), and which is gone
// when the run ends.
struct SessionRuntime {
    const char* name;  // of the test case
    bool named;        // a folder of mode 0755 named, else the variable empty
};
void PrintTo(const SessionRuntime& r, std::ostream* out) { *out << r.name; }

class RuntimeFolder : public ::testing::TestWithParam<SessionRuntime> {};

TEST_P(RuntimeFolder, ARunGetsAPrivateOneOfItsOwnGoneAtExit) {
    fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2});
    QTemporaryDir temp;
    const QString tmp = temp.path() + "/tmp", seen = temp.path() + "/seen", named = temp.path() + "/runtime";
    ASSERT_TRUE(QDir().mkpath(tmp) && QDir().mkpath(seen));
    const QString viewer = seen + "/viewer.sh";
    {
        QFile script(viewer);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\necho \"${XDG_RUNTIME_DIR-unset}\" > '%1/runtime'\ntouch '%1/viewed'\n")
                         .arg(seen)
                         .toUtf8());
    }
    ASSERT_TRUE(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    program.SetEnvironment("TMPDIR", tmp);
    if (GetParam().named) {
        ASSERT_TRUE(QDir().mkpath(named));
        ASSERT_TRUE(QFile::setPermissions(named, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                     QFile::ExeOther));
    }
    program.SetEnvironment("XDG_RUNTIME_DIR", GetParam().named ? named : QString(""));
    program.SetEnvironment("LUMORA_TEXT_VIEWER", viewer);
    const QString idle = seen + "/idle", done = seen + "/done";
    QProcess process;
    program.Start(process, "export:kjv,verse,1:1:1,1:1:2;await:" + seen + "/viewed;touch:" + idle + ";await:" + done +
                               ";quit");
    ASSERT_TRUE(process.waitForStarted());
    const bool cameUp = fixture::WaitForFile(idle, kWaitMs);
    QStringList own;
    for (const QFileInfo& entry : QDir(tmp).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (entry.fileName().startsWith("lumora-runtime-") && platform::IsPrivateFolder(entry.filePath()))
            own << entry.filePath();
    QFile::remove(done);
    QFile(done).open(QIODevice::WriteOnly);
    EXPECT_EQ(fixture::Finish(process), 0);
    ASSERT_TRUE(cameUp) << "the run exported and came up";
    EXPECT_EQ(own.size(), 1) << "a private runtime folder of the run's own while it runs";
    QFile runtime(seen + "/runtime");
    ASSERT_TRUE(runtime.open(QIODevice::ReadOnly)) << "the viewer ran";
    EXPECT_EQ(runtime.readAll().trimmed().toStdString(), GetParam().named ? named.toStdString() : "")
        << "the viewer gets the session's variable (set, empty or a folder), not the run's own folder";
    for (const QString& folder : own) EXPECT_FALSE(QFileInfo::exists(folder)) << "gone at exit";
    const QStringList left = QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : left) EXPECT_FALSE(name.contains("runtime")) << name.toStdString() << " left in TMPDIR";
}

INSTANTIATE_TEST_SUITE_P(Sessions, RuntimeFolder,
                         ::testing::Values(SessionRuntime{"NoneNamed", false}, SessionRuntime{"OneOpenToOthers", true}),
                         [](const ::testing::TestParamInfo<SessionRuntime>& info) { return std::string(info.param.name); });

// A run killed with SIGKILL cannot remove its runtime folder: the next start
// removes the user's own ones whose run is gone, empty or holding only what
// the program's libraries put there (the sound library's "pulse" of a 2.0
// run killed after a play, where no sound server answers and the session
// names no runtime folder), and keeps the one of a run still going (a
// second copy starts while it runs) and every other "lumora-runtime-" name:
// another user's, a link, one open to others, one that holds anything else.
struct KilledRun {
    const char* name;     // of the test case
    const char* edition;  // the program
    bool plays;           // each killed run presses play first
};
void PrintTo(const KilledRun& r, std::ostream* out) { *out << r.name; }

class KilledRunsRuntimeFolder : public ::testing::TestWithParam<KilledRun> {};

// The recorded readings the build holds ("" where the data set has none).
QString BuiltRecordings() {
    const QString sound = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("sound");
    return fixture::BuiltDataWindow::Built("pos.dll") && QDir(sound).exists() ? sound : QString();
}

// Ketrin2 on the built data and `sound`, one pane of the KJV.
bool ReadyToPlay(fixture::ProgramRun& program, const QString& sound) {
    return fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()) &&
           fixture::CopyTree(sound, program.Folder().App() + "sound") &&
           program.WriteSettingsFile(QString("[Lumora%202.0]\nNotPlayLogoAviFlag=True\nLoadTipsFlag=False\n"
                                             "WinClosed1=False\nWinClosed2=True\nWinClosed3=True\nWinClosed4=True\n"
                                             "Version1=%1\nCode1=1:1:1\nChapter1=1\n")
                                         .arg(fixture::kBuiltKjv)
                                         .toUtf8());
}

TEST_P(KilledRunsRuntimeFolder, GoesAtTheNextStart) {
    fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2}, GetParam().edition);
    if (GetParam().plays && BuiltRecordings().isEmpty()) GTEST_SKIP() << "the data set has no recordings";
    if (GetParam().plays) ASSERT_TRUE(ReadyToPlay(program, BuiltRecordings()));
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid()) << temp.errorString().toStdString();
    const QString tmp = temp.path() + "/tmp", seen = temp.path() + "/seen", home = temp.path() + "/home";
    ASSERT_TRUE(QDir().mkpath(tmp) && QDir().mkpath(seen) && QDir().mkpath(home));
    program.SetEnvironment("TMPDIR", tmp);
    if (GetParam().plays) {
        // No sound server to be found: the sound library looks in the run's folder.
        program.SetEnvironment("HOME", home);
        for (const char* key : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_SERVER"})
            program.SetEnvironment(key, QString());
    } else {
        program.SetEnvironment("XDG_RUNTIME_DIR", "");
    }

    const QString others = tmp + "/lumora-runtime-others", open = tmp + "/lumora-runtime-open",
                  holding = tmp + "/lumora-runtime-holding", link = tmp + "/lumora-runtime-link",
                  pulse = tmp + "/lumora-runtime-pulse",
                  target = temp.path() + "/target";
    ASSERT_TRUE(fixture::PlantOthersFolder(others, temp.path() + "/elsewhere"));
    ASSERT_TRUE(QDir().mkdir(open) && QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner |
                                                                      QFile::ExeOwner | QFile::ReadGroup |
                                                                      QFile::ExeGroup | QFile::ReadOther |
                                                                      QFile::ExeOther));
    ASSERT_TRUE(platform::MakePrivateFolder(holding) && QFile(holding + "/socket").open(QIODevice::WriteOnly));
    // The sound library's folder, holding what the library does not put there.
    ASSERT_TRUE(platform::MakePrivateFolder(pulse) && platform::MakePrivateFolder(pulse + "/pulse") &&
                QFile(pulse + "/pulse/notes").open(QIODevice::WriteOnly));
    ASSERT_TRUE(platform::MakePrivateFolder(target) && QFile::link(target, link));
    const QStringList planted{"lumora-runtime-holding", "lumora-runtime-link", "lumora-runtime-open",
                              "lumora-runtime-others", "lumora-runtime-pulse"};
    // The runtime folders in the temporary folder besides the planted ones.
    const auto runsFolders = [&] {
        QStringList names = QDir(tmp).entryList({"lumora-runtime-*"}, QDir::AllEntries | QDir::System |
                                                                            QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : planted) names.removeOne(name);
        return names;
    };

    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const QString idle = seen + "/idle" + QString::number(run);
        QProcess process;
        program.Start(process, QString(GetParam().plays ? "click:20;" : "") + "touch:" + idle + ";await:" + seen +
                                   "/never");
        ASSERT_TRUE(process.waitForStarted(fixture::kWaitMs));
        ASSERT_TRUE(fixture::WaitForFile(idle)) << "the run came up";
        const QStringList own = runsFolders();
        EXPECT_EQ(own.size(), 1) << "the run's own alone: " << own.join(' ').toStdString();
        if (GetParam().plays && !own.isEmpty())
            ASSERT_TRUE(fixture::WaitForFile(tmp + '/' + own.back() + "/pulse"))
                << "the sound library made its folder in the run's";
        ASSERT_EQ(::kill(pid_t(process.processId()), SIGKILL), 0);
        ASSERT_TRUE(process.waitForFinished(fixture::kWaitMs));
        ASSERT_EQ(process.exitStatus(), QProcess::CrashExit) << "killed";
        EXPECT_EQ(runsFolders().size(), 1) << "the killed run's folder is left until the next start";
    }

    // A run that goes on, and a second copy, which ends at once, started meanwhile.
    const QString idle = seen + "/idle", done = seen + "/done";
    QProcess going;
    program.Start(going, "touch:" + idle + ";await:" + done + ";quit");
    ASSERT_TRUE(going.waitForStarted(fixture::kWaitMs));
    ASSERT_TRUE(fixture::WaitForFile(idle)) << "the run came up";
    const QStringList goingsOwn = runsFolders();
    EXPECT_EQ(goingsOwn.size(), 1) << "the killed run's folder is gone: " << goingsOwn.join(' ').toStdString();
    QProcess second;
    program.Start(second, "quit");
    EXPECT_EQ(fixture::Finish(second), 0) << "the second copy";
    EXPECT_EQ(runsFolders().join(' ').toStdString(), goingsOwn.join(' ').toStdString())
        << "the going run's folder stays";
    ASSERT_TRUE(QFile(done).open(QIODevice::WriteOnly));
    EXPECT_EQ(fixture::Finish(going), 0);
    EXPECT_TRUE(runsFolders().isEmpty()) << runsFolders().join(' ').toStdString();

    const QStringList left = QDir(tmp).entryList({"lumora-runtime-*"}, QDir::AllEntries | QDir::System |
                                                                           QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left.join(' ').toStdString(), planted.join(' ').toStdString()) << "what is not a killed run's own stays";
    EXPECT_TRUE(QFile::exists(holding + "/socket"));
    EXPECT_TRUE(QFile::exists(pulse + "/pulse/notes"));
    EXPECT_TRUE(QFileInfo(link).isSymLink() && QFileInfo(target).isDir());
}

INSTANTIATE_TEST_SUITE_P(Runs, KilledRunsRuntimeFolder,
                         ::testing::Values(KilledRun{"Killed", "Ketrin", false},
                                           KilledRun{"KilledAfterAPlayWithNoSoundServer", "Ketrin2", true}),
                         [](const ::testing::TestParamInfo<KilledRun>& info) { return std::string(info.param.name); });

}  // namespace temp_folders_test
