// The data and sound builders run as the build runs them, by a user whose
// home and temporary folders are empty: they write their output and nothing
// else (no settings folder, no sound server's folders in the home or in /tmp).
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList Contents(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found;
}

class BuildersHome : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid() && temp_.isValid() && output_.isValid());
        env_ = QProcessEnvironment::systemEnvironment();
        // Nothing may point the tools elsewhere than this home and this /tmp.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                 "XDG_RUNTIME_DIR", "PULSE_SERVER", "LUMORA_CONFIG_DIR", "LUMORA_DATA_DIR"})
            env_.remove(name);
        env_.insert("HOME", home_.path());
        env_.insert("TMPDIR", temp_.path());
    }

    // Runs a tool of build/tools/ to its end; its exit code, -1 when it crashed.
    int RunTool(const QString& tool, const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(env_);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/tools/" + tool, args);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) return -1;
        return process.exitCode();
    }

    QTemporaryDir home_, temp_, output_;
    QProcessEnvironment env_;
};

TEST_F(BuildersHome, TheBuildersWriteOnlyTheirOutput) {
    const QString data = output_.filePath("data");
    const QString sound = output_.filePath("sound");
    ASSERT_EQ(RunTool("lumora-databuilder",
                      {"--data", data, "--sources",
                       qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tools/databuilder/sources"}),
              0);
    EXPECT_EQ(Contents(home_.path()), QStringList()) << "the data builder";
    EXPECT_EQ(Contents(temp_.path()), QStringList()) << "the data builder";

    ASSERT_EQ(RunTool("lumora-soundbuilder", {"--data", data, "--sound", sound}), 0);
    EXPECT_FALSE(Contents(sound).isEmpty()) << "the recordings were written";
    EXPECT_EQ(Contents(home_.path()), QStringList()) << "the sound builder";
    EXPECT_EQ(Contents(temp_.path()), QStringList()) << "the sound builder";
}

}  // namespace
