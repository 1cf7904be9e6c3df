// lumora-export over every bundled version in both editions, its refusal of a
// malformed item, and the real program's export run end to end: the file is
// made where the copy files go, the viewer gets its path as one argument,
// and the exit removes the export files and nothing else.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/export/ExportFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString errors;
};

ToolRun RunExportTool(const QString& programFolder, const QString& exports, const QStringList& args) {
    ToolRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMORA_APP_DIR", programFolder);
    env.insert("TMPDIR", exports);
    env.insert("LUMORA_LCID", "1033");
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/lumora-export", args);
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class LumoraExport : public ::testing::TestWithParam<bool> {};

// Every version with every kind it offers, in one file; each item's first
// line where it must stand.
TEST_P(LumoraExport, WritesEveryKindOfEveryBundledVersion) {
    const QString built = fixture::BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) GTEST_SKIP() << "the data set was not built";
    QTemporaryDir program, exports;
    ASSERT_TRUE(fixture::CopyTree(built, program.path() + "/data"));
    QStringList args = {"cunpshen,verse,43:3:16",        "cunpshen,paragraph+titles+numbers,43:3:16",
                        "cunpgod,verse,1:1:1",           "cunpgod,paragraph,1:1:1,1:1:2",
                        "kjv,scripture,66:22:21",        "gnt,verse,1:1:1",
                        "gnt,paragraph+numbers,43:3:16", "gnt,intro,19:1:1",
                        "gnt,footnotes,43:3:1"};
    if (GetParam()) args.prepend("--palvo");
    const ToolRun run = RunExportTool(program.path() + "/", exports.path(), args);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString path = exports.path() + "/Export001.txt";
    EXPECT_EQ(run.out, path + "\n");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList expected = {
        "约3:16  　神愛世人，甚至將他的獨生子賜給他們，",
        "\r\n\r\n16　神愛世人，甚至將他的獨生子賜給他們，",
        "\r\n\r\n创1:1  起初，上帝創造天地。\r\n",
        "\r\n\r\n起初，上帝創造天地。地是空虛混沌，淵面黑暗；上帝的靈運行在水面上。\r\n" + QString(40, ' ') + "——创1:1-2\r\n",
        "\r\n\r\nRevelation 22:21  The grace of our Lord Jesus Christ be with you all. Amen.\r\n",
        "\r\n\r\nGenesis 1:1  In the beginning, God created the heavens and the earth.\r\n",
        "\r\n\r\n16For God so loved the world,",
        "\r\n\r\nPsalms\r\n\r\n",
        "\r\n\r\nJohn\r\n\r\nChapter 3\r\n\r\n3:3 The word translated",
    };
    qsizetype from = 0;
    for (const QString& piece : expected) {
        const qsizetype at = text.indexOf(piece, from);
        EXPECT_GE(at, from) << piece.toStdString();
        if (at >= 0) from = at + piece.size();
    }
    EXPECT_TRUE(text.startsWith(expected[0]));
}

INSTANTIATE_TEST_SUITE_P(Editions, LumoraExport, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Palvo" : "Ketrin"; });

TEST(LumoraExportCommand, RefusesAMalformedItemBeforeOpeningAnything) {
    QTemporaryDir program, exports;
    for (const char* item : {"kjv", "kjv,sideways,1:1:1", "kjv,verse,67:1:1", "kjv,verse+titles,1:1:1",
                             "kjv,verse"}) {
        const ToolRun run = RunExportTool(program.path() + "/", exports.path(), {item});
        EXPECT_EQ(run.exitCode, 2) << item;
        EXPECT_TRUE(run.out.isEmpty()) << item;
        EXPECT_TRUE(run.errors.startsWith("lumora-export: ")) << item;
    }
}

// The real program: the export run of a test action writes the file where
// the copy files go (a folder whose name holds a blank), the viewer gets
// its path as its one argument, and the exit removes it but no other file.
TEST(ExportProgramRun, TheFileOpensInTheViewerAndTheExitRemovesOnlyExportFiles) {
    fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2});
    QTemporaryDir temp;
    const QString exports = temp.path() + "/export files/";
    ASSERT_TRUE(QDir().mkpath(exports));
    for (const char* name : {"Export notes.txt", "txt001.txt"}) {
        QFile file(exports + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString viewer = temp.path() + "/viewer.sh";
    {
        QFile script(viewer);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\necho \"$#\" > '%1/arguments'\ncp \"$1\" '%1/viewed.txt'\n")
                         .arg(temp.path())
                         .toUtf8());
    }
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("TMPDIR", exports.toUtf8());
    qputenv("LUMORA_TEXT_VIEWER", viewer.toUtf8());
    const int code = program.Run("export:kjv,verse,1:1:1,1:1:2;wait:3000;quit");
    qunsetenv("LUMORA_TEXT_VIEWER");
    qunsetenv("TMPDIR");
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(program.MessageBoxShown());
    QFile arguments(temp.path() + "/arguments");
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly)) << "the viewer did not run";
    EXPECT_EQ(arguments.readAll(), "1\n");
    QFile viewed(temp.path() + "/viewed.txt");
    ASSERT_TRUE(viewed.open(QIODevice::ReadOnly));
    EXPECT_EQ(viewed.readAll(), fixture::FileLines({"Book 1 1:1  word1x1 word1x2", "Book 1 1:2  word2x1 word2x2", ""}));
    EXPECT_FALSE(QFile::exists(exports + "Export001.txt")) << "the exit removes the export file";
    EXPECT_TRUE(QFile::exists(exports + "Export notes.txt"));
    EXPECT_TRUE(QFile::exists(exports + "txt001.txt"));
}

}  // namespace
