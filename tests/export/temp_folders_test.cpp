// The folders a run makes in the temporary folder, through the real program
// and lumora-export: where the program's own folder name is taken by another
// user, one folder of the user's own serves run after run and a later start
// cleans it up, also after runs that did not; without a runtime folder from
// the session, or with one the toolkit refuses, the toolkit gets one of the
// run's own, gone at exit and not handed to the programs the run starts.
#include "platform/PrivateFolder.h"
#include "tests/common/ProgramRun.h"
#include "tests/export/OthersFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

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

}  // namespace temp_folders_test
