// The data builder waits for the tools it runs to end, however long a busy
// machine makes them take: a mod2imp and an opencc that take longer than two
// minutes (as they may at a load of 40) are waited for and their output read.
#include "tools/databuilder/BibleTextsChinese.h"
#include "tools/databuilder/SwordModule.h"

#include <QFile>
#include <QTemporaryDir>

#include <exception>
#include <future>
#include <string>

#include <gtest/gtest.h>

namespace {

// Longer than any deadline a build could once have set on these tools.
constexpr const char* kSlowerThanTwoMinutes = "sleep 125\n";

bool WriteScript(const QString& path, const QString& body) {
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) return false;
    script.write(("#!/bin/sh\n" + body).toUtf8());
    script.close();
    return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// PATH with a folder put first while it lives.
class PathFirst {
public:
    explicit PathFirst(const QString& folder) : saved_(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(folder) + ":" + saved_);
    }
    ~PathFirst() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

// What a call gave, or the message of what it threw.
template <typename Result>
struct Outcome {
    Result result{};
    std::string thrown;
};

template <typename Result, typename Call>
std::future<Outcome<Result>> StartCall(Call call) {
    return std::async(std::launch::async, [call] {
        Outcome<Result> outcome;
        try {
            outcome.result = call();
        } catch (const std::exception& e) {
            outcome.thrown = e.what();
        }
        return outcome;
    });
}

TEST(ToolsOfTheBuild, ASlowToolIsWaitedForToItsEnd) {
    QTemporaryDir tools;
    ASSERT_TRUE(tools.isValid());
    ASSERT_TRUE(WriteScript(tools.path() + "/mod2imp",
                            QString(kSlowerThanTwoMinutes) + "printf '$$$Genesis 1:1\\nIn the beginning\\n'\n"));
    ASSERT_TRUE(WriteScript(tools.path() + "/opencc", QString(kSlowerThanTwoMinutes) + "exec cat\n"));
    const PathFirst path(tools.path());
    // Both at once: the test takes the time of one.
    auto sword = StartCall<std::vector<databuilder::sword::Entry>>([] { return databuilder::sword::ExportModule("KJV"); });
    auto opencc = StartCall<QStringList>([] { return databuilder::ToSimplifiedWith({"愛"}, "t2s.json"); });
    const auto entries = sword.get();
    const auto converted = opencc.get();
    EXPECT_EQ(entries.thrown, "");
    EXPECT_EQ(converted.thrown, "");
    EXPECT_EQ(converted.result, QStringList{"愛"});
    ASSERT_EQ(entries.result.size(), 1u);
    EXPECT_EQ(entries.result[0].book, 1);
    EXPECT_EQ(entries.result[0].osis, "In the beginning");
}

}  // namespace
