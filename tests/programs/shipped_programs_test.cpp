// The programs a user runs carry none of the hooks through which the tests
// drive the test builds: a variable left in a user's environment cannot hold
// a run inside its update, hide its messages or script its window.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace {

const char* const kPrograms[] = {"Ketrin", "Palvo", "Ketrin2", "Palvo2"};
const char* const kHookVariables[] = {"LUMORA_TEST_ACTIONS", "LUMORA_TEST_UPDATE_PAUSE", "LUMORA_MSGBOX_LOG",
                                     "LUMORA_TEST_LOCK_ERROR", "LUMORA_TEST_LOCK_PAUSE", "LUMORA_TEST_SETTLE_DIR",
                                     "LUMORA_TEST_START_PAUSE", "LUMORA_MSGBOX_SHOWN", "LUMORA_TEST_ASIDE_PAUSE",
                                     "LUMORA_TEST_KEEP_PAUSE"};

QByteArray ProgramBytes(const QString& relativePath) {
    QFile file(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/" + relativePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

TEST(ShippedPrograms, ReadNoTestHookVariable) {
    for (const char* program : kPrograms) {
        const QByteArray shipped = ProgramBytes(program);
        ASSERT_FALSE(shipped.isEmpty()) << program;
        for (const char* variable : kHookVariables) EXPECT_FALSE(shipped.contains(variable)) << program << " " << variable;
    }
}

// The same search finds them in the test builds, where they belong.
TEST(ShippedPrograms, TheirTestBuildsReadEveryHookVariable) {
    for (const char* program : kPrograms) {
        const QByteArray testBuild = ProgramBytes(QString("tests/programs/") + program);
        ASSERT_FALSE(testBuild.isEmpty()) << program;
        for (const char* variable : kHookVariables) EXPECT_TRUE(testBuild.contains(variable)) << program << " " << variable;
    }
}

}  // namespace
