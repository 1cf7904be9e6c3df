// lumora-export over every bundled version in both editions, its refusal of a
// malformed item, where its file goes when TMPDIR cannot serve or is full,
// and the real program's export run end to end: the file is made where the
// copy files go, the viewer gets its path as one argument, and the exit
// removes the export files and nothing else.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/export/ExportFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString errors;
};

QString ExportTool() { return qEnvironmentVariable("LUMORA_BUILD_DIR") + "/lumora-export"; }

// The tool run with TMPDIR `exports`; `program`, when given, runs instead
// with the tool and the arguments after its own.
ToolRun RunExportTool(const QString& programFolder, const QString& exports, const QStringList& args,
                      const QString& program = ExportTool(), const QString& workingFolder = QString()) {
    ToolRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMORA_APP_DIR", programFolder);
    env.insert("TMPDIR", exports);
    env.insert("LUMORA_LCID", "1033");
    process.setProcessEnvironment(env);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.start(program, args);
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

// A bad verse is named with what is wrong with it.
TEST(LumoraExportCommand, ABadVerseIsNamedWithWhatIsWrongWithIt) {
    QTemporaryDir program, exports;
    struct Case {
        const char* item;
        const char* says;
    } cases[] = {
        {"kjv,verse,67:1:1", "the verse \"67:1:1\" names book 67; the books are 1 to 66"},
        {"kjv,verse,0:1:1,1:1:2", "the verse \"0:1:1\" names book 0; the books are 1 to 66"},
        {"kjv,verse,1:x:1", "the verse \"1:x:1\" is not written BOOK:CHAPTER:VERSE in numbers"},
        {"kjv,verse,1:1", "the verse \"1:1\" is not written BOOK:CHAPTER:VERSE in numbers"},
        {"kjv,verse,1:0:1", "the verse \"1:0:1\" names chapter 0; chapters count from 1"},
        {"kjv,verse,1:1:1,1:1:-2", "the verse \"1:1:-2\" names verse -2; verses count from 1"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunExportTool(program.path() + "/", exports.path(), {c.item});
        EXPECT_EQ(run.exitCode, 2) << c.item;
        EXPECT_EQ(run.errors.trimmed().toStdString(),
                  QString("lumora-export: %1 in the item \"%2\"").arg(c.says, c.item).toStdString());
    }
}

// Export files found in the root folder.
QStringList ExportFilesAtTheRoot() { return QDir("/").entryList({"Export*.txt"}, QDir::Files); }

// A TMPDIR that cannot serve sends the file to /tmp, never to the root; a
// full one fails the run with a message naming it and leaves no file.
TEST(LumoraExportCommand, AnUnusableTmpdirSendsTheFileToTmpAndAFullOneIsNamed) {
    const QString built = fixture::BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) GTEST_SKIP() << "the data set was not built";
    QTemporaryDir program, temp;
    ASSERT_TRUE(fixture::CopyTree(built, program.path() + "/data"));
    QFile plain(temp.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(temp.path()).mkdir("relative"));
    const QStringList atTheRoot = ExportFilesAtTheRoot();
    for (const QString& tmpdir : {temp.path() + "/nonexistent", temp.path() + "/plain", temp.path() + "/plain/sub",
                                  QString("/proc"), QString("/"), QString("relative")}) {
        const ToolRun run = RunExportTool(program.path() + "/", tmpdir, {"kjv,verse,1:1:1,1:1:3"}, ExportTool(),
                                          temp.path());
        EXPECT_EQ(run.exitCode, 0) << tmpdir.toStdString() << ": " << run.errors.toStdString();
        const QString path = run.out.trimmed();
        EXPECT_EQ(QFileInfo(path).path(), "/tmp") << tmpdir.toStdString();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Export")) << path.toStdString();
        QFile::remove(path);
    }
    EXPECT_EQ(ExportFilesAtTheRoot(), atTheRoot) << "nothing was written at the root";
    EXPECT_EQ(QDir(temp.path() + "/relative").entryList(QDir::Files), QStringList());

    // Full: no file may grow past 4 KB, the whole Bible is 4 MB.
    const QString full = temp.path() + "/full";
    ASSERT_TRUE(QDir().mkdir(full));
    const ToolRun run = RunExportTool(program.path() + "/", full,
                                      {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\"", ExportTool(),
                                       "kjv,verse,1:1:1,66:22:21"},
                                      "/bin/sh");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.errors.contains(full + "/")) << run.errors.toStdString();
    EXPECT_EQ(QDir(full).entryList(QDir::Files), QStringList()) << "no part of a file is left";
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

// The real program with a TMPDIR that does not exist: the export goes to
// /tmp, and the exit's clean-up takes it from there.
TEST(ExportProgramRun, AMissingTmpdirSendsTheFileToTmpAndTheExitTakesItFromThere) {
    fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2});
    QTemporaryDir temp;
    const QString viewer = temp.path() + "/viewer.sh";
    {
        QFile script(viewer);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\necho \"$1\" > '%1/viewed'\n").arg(temp.path()).toUtf8());
    }
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QStringList atTheRoot = ExportFilesAtTheRoot();
    qputenv("TMPDIR", (temp.path() + "/nonexistent").toUtf8());
    qputenv("LUMORA_TEXT_VIEWER", viewer.toUtf8());
    const int code = program.Run("export:kjv,verse,1:1:1,1:1:2;wait:3000;quit");
    qunsetenv("LUMORA_TEXT_VIEWER");
    qunsetenv("TMPDIR");
    ASSERT_EQ(code, 0);
    EXPECT_FALSE(program.MessageBoxShown());
    QFile viewed(temp.path() + "/viewed");
    ASSERT_TRUE(viewed.open(QIODevice::ReadOnly)) << "the viewer did not run";
    const QString path = QString::fromUtf8(viewed.readAll()).trimmed();
    EXPECT_EQ(QFileInfo(path).path(), "/tmp");
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Export")) << path.toStdString();
    EXPECT_FALSE(QFile::exists(path)) << "the exit removes the export file";
    EXPECT_EQ(ExportFilesAtTheRoot(), atTheRoot);
}

}  // namespace
