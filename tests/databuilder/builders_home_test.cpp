// The skin, data and sound builders run as the build runs them, by a user
// whose home and temporary folders are empty and who has no desktop session,
// or one whose runtime folder the toolkit refuses (open to others, as a
// shell after "su" may name it): they write their output and nothing else (no
// settings folder, no sound server's or toolkit's runtime folders in the home
// or in /tmp).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

#include <gtest/gtest.h>

namespace {

// Every file and folder under `folder`, one a line.
std::string Contents(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found.join('\n').toStdString();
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
        env_.insert("QT_QPA_PLATFORM", "offscreen");  // as the build runs the skin builder
    }

    // Runs a tool of the build folder to its end; its exit code, -1 when it
    // crashed or did not end in 500 s (a failure says so).
    int RunTool(const QString& tool, const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(env_);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/" + tool, args);
        if (!process.waitForFinished(500000)) {
            ADD_FAILURE() << "waited 500 s for " << tool.toStdString() << " to end";
            process.kill();
            process.waitForFinished(30000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir home_, temp_, output_;
    QProcessEnvironment env_;
};

TEST_F(BuildersHome, TheBuildersWriteOnlyTheirOutput) {
    const QString sources = qEnvironmentVariable("LUMORA_SOURCE_DIR");
    const QString skin = output_.filePath("skin");
    ASSERT_EQ(RunTool("tools/skingen/skingen", {sources + "/resources/manifest.tsv", skin}), 0);
    EXPECT_FALSE(Contents(skin).empty()) << "the pictures were drawn";
    EXPECT_EQ(Contents(home_.path()), "") << "the skin builder";
    EXPECT_EQ(Contents(temp_.path()), "") << "the skin builder";

    const QString data = output_.filePath("data");
    const QString sound = output_.filePath("sound");
    ASSERT_EQ(RunTool("tools/lumora-databuilder",
                      {"--data", data, "--sources", sources + "/tools/databuilder/sources"}),
              0);
    EXPECT_EQ(Contents(home_.path()), "") << "the data builder";
    EXPECT_EQ(Contents(temp_.path()), "") << "the data builder";

    ASSERT_EQ(RunTool("tools/lumora-soundbuilder", {"--data", data, "--sound", sound}), 0);
    EXPECT_FALSE(Contents(sound).empty()) << "the recordings were written";
    EXPECT_EQ(Contents(home_.path()), "") << "the sound builder";
    EXPECT_EQ(Contents(temp_.path()), "") << "the sound builder";
}

// A runtime folder named by the session that the toolkit refuses: the
// toolkit would make its own in the temporary folder, which no one removes.
TEST_F(BuildersHome, ARuntimeFolderOpenToOthersLeavesNothingEither) {
    const QString runtime = output_.filePath("runtime");
    ASSERT_TRUE(QDir().mkdir(runtime));
    ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                   QFile::ExeOther));
    env_.insert("XDG_RUNTIME_DIR", runtime);
    const QString sources = qEnvironmentVariable("LUMORA_SOURCE_DIR");
    ASSERT_EQ(RunTool("tools/skingen/skingen", {sources + "/resources/manifest.tsv", output_.filePath("skin")}), 0);
    EXPECT_EQ(Contents(temp_.path()), "") << "the skin builder";
    ASSERT_EQ(RunTool("tools/lumora-databuilder",
                      {"--data", output_.filePath("data"), "--sources", sources + "/tools/databuilder/sources"}),
              0);
    EXPECT_EQ(Contents(temp_.path()), "") << "the data builder";
    EXPECT_EQ(Contents(home_.path()), "");
    EXPECT_EQ(Contents(runtime), "") << "the folder the toolkit refuses is not used";
}

// A runtime folder named by the session that does not stand yet: the
// toolkit makes it, readable by the user alone, and takes it, as for any
// program of the session; the skin builder takes it so too, and leaves nothing in
// the temporary folder.
TEST_F(BuildersHome, ARuntimeFolderNotMadeYetIsMadeAsTheToolkitMakesIt) {
    const QString runtime = output_.filePath("runtime");
    env_.insert("XDG_RUNTIME_DIR", runtime);
    const QString sources = qEnvironmentVariable("LUMORA_SOURCE_DIR");
    ASSERT_EQ(RunTool("tools/skingen/skingen", {sources + "/resources/manifest.tsv", output_.filePath("skin")}), 0);
    EXPECT_EQ(Contents(temp_.path()), "") << "the skin builder";
    EXPECT_EQ(Contents(home_.path()), "") << "the skin builder";
    const QFileInfo made(runtime);
    EXPECT_TRUE(made.isDir() && !made.isSymLink()) << "the session's runtime folder was made";
    EXPECT_EQ(made.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        << "readable by the user alone";
}

}  // namespace
