// lumora-export over every bundled version in both editions, its refusal of a
// malformed item, ranges across chapters and ends past a chapter's last
// verse, where its file goes when TMPDIR cannot serve or is full, and the
// real program's export run end to end: the file is made in the program's
// own folder where the copy files go, the viewer gets its path as one
// argument, and the exit removes the export files of that folder and
// nothing else. What would go to the system's /tmp goes to a private folder
// mounted in its place for the run.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"
#include "tests/export/ExportFixture.h"
#include "tests/export/OthersFolder.h"

#include "platform/Dao.h"
#include "platform/PrivateFolder.h"
#include "startup/MainBas.h"
#include "startup/Passwords.h"
#include "startup/TextTables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString errors;
};

QString ExportTool() { return qEnvironmentVariable("LUMORA_BUILD_DIR") + "/lumora-export"; }

// The tool run with TMPDIR `exports` in the locale numbered `lcid`;
// `program`, when given, runs instead with the tool and the arguments after
// its own.
ToolRun RunExportTool(const QString& programFolder, const QString& exports, const QStringList& args,
                      const QString& program = ExportTool(), const QString& workingFolder = QString(),
                      const QString& viewer = QString(), const QString& lcid = "1033") {
    ToolRun run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!viewer.isEmpty()) env.insert("LUMORA_TEXT_VIEWER", viewer);
    env.insert("LUMORA_APP_DIR", programFolder);
    env.insert("TMPDIR", exports);
    env.insert("LUMORA_LCID", lcid);
    process.setProcessEnvironment(env);
    if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
    process.start(program, args);
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The text the tool wrote for one item (the file it named is removed);
// `run`, when given, gets the run itself.
QString ExportedText(const QString& programFolder, const QString& exports, const QString& item, ToolRun* run) {
    const ToolRun made = RunExportTool(programFolder, exports, {item});
    if (run) *run = made;
    QFile file(made.out.trimmed());
    const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.remove();
    return QString::fromUtf8(text);
}

// A path the program named inside such a run ("/tmp/...") as the test sees it.
QString SeenOutside(const QString& privateTmp, const QString& path) {
    return path.startsWith("/tmp/") ? privateTmp + path.mid(4) : path;
}

// Whether a file lies in a program's own folder ("lumora-" + user + "-" +
// data folder key) directly in `temp`.
bool InOwnFolderOf(const QString& temp, const QString& path) {
    const QString folder = QFileInfo(path).path();
    return QFileInfo(folder).path() == temp && QFileInfo(folder).fileName().startsWith("lumora-");
}

// The files below a folder, as paths relative to it.
QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    return files;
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
    const QString path = run.out.trimmed();
    EXPECT_TRUE(InOwnFolderOf(exports.path(), path)) << path.toStdString();
    EXPECT_EQ(QFileInfo(path).fileName(), "Export001.txt");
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
        "\r\n\r\n16 For God so loved the world,",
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

// A range runs across chapters and books as given; an end past its chapter's
// last verse is taken back to that verse, as the window's list takes a number
// typed past its end, and said.
TEST(LumoraExportCommand, RangesRunAcrossChaptersAndAnEndPastItsChapterIsTakenBackAndSaid) {
    const QString built = fixture::BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) GTEST_SKIP() << "the data set was not built";
    QTemporaryDir program, exports;
    ASSERT_TRUE(fixture::CopyTree(built, program.path() + "/data"));
    auto exported = [&](const QString& item, ToolRun* run = nullptr) {
        return ExportedText(program.path() + "/", exports.path(), item, run);
    };

    ToolRun run;
    const QString across = exported("kjv,verse,43:3:16,44:1:1", &run);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    EXPECT_TRUE(across.startsWith("John 3:16  For God so loved the world")) << across.left(60).toStdString();
    EXPECT_TRUE(across.contains("\r\nJohn 21:25  ")) << "the rest of John";
    EXPECT_TRUE(across.endsWith("\r\nActs 1:1  " + across.section("Acts 1:1  ", 1))) << "Acts 1:1 last";
    EXPECT_FALSE(across.contains("Acts 1:2  "));

    struct Case {
        const char* item;
        const char* same;  // the item it gives the same file as
        QString says;      // on standard error; "" for nothing
    } cases[] = {
        {"kjv,verse,43:3:16,43:3:99", "kjv,verse,43:3:16,43:3:36",
         "lumora-export: 经文“43:3:99”超出 43:3 的末尾（共 36 节）：按 43:3:36 导出（项目“kjv,verse,43:3:16,43:3:99”）\n"},
        {"kjv,verse,43:3:99", "kjv,verse,43:3:36",
         "lumora-export: 经文“43:3:99”超出 43:3 的末尾（共 36 节）：按 43:3:36 导出（项目“kjv,verse,43:3:99”）\n"},
        {"kjv,verse,43:21:25,43:30:2", "kjv,verse,43:21:25",
         "lumora-export: 经文“43:30:2”超出第 43 卷的末尾（共 21 章）：按 43:21:25 导出（项目“kjv,verse,43:21:25,43:30:2”）\n"},
        {"kjv,verse,43:3:36", "kjv,verse,43:3:36,43:3:36", ""},
    };
    for (const Case& c : cases) {
        const QString text = exported(c.item, &run);
        EXPECT_EQ(run.exitCode, 0) << c.item;
        EXPECT_EQ(run.errors.toStdString(), c.says.toStdString()) << c.item;
        EXPECT_FALSE(text.isEmpty()) << c.item;
        EXPECT_EQ(text, exported(c.same)) << c.item;
    }
}

// --help prints the usage and ends well, saying which text the identifier
// gnt holds here; notes, which are written all of a version's at once,
// refuse a range.
TEST(LumoraExportCommand, HelpPrintsTheUsageAndNotesRefuseARange) {
    QTemporaryDir program, exports;
    for (const char* help : {"--help", "-h"}) {
        const ToolRun run = RunExportTool(program.path() + "/", exports.path(), {"kjv,verse,1:1:1", help});
        EXPECT_EQ(run.exitCode, 0) << help;
        EXPECT_TRUE(run.out.startsWith("usage: lumora-export [--palvo] [--show] ID,KIND,FROM[,TO]...\n")) << help;
        EXPECT_TRUE(run.out.contains("gnt (the World English Bible here)")) << run.out.toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        EXPECT_TRUE(QDir(exports.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)) << "nothing written";
    }
    for (const char* item : {"kjv,notes,1:1:1", "kjv,notes,1:1:1,2:1:1"}) {
        const ToolRun run = RunExportTool(program.path() + "/", exports.path(), {item});
        EXPECT_EQ(run.exitCode, 2) << item;
        EXPECT_TRUE(run.out.isEmpty()) << item;
        EXPECT_EQ(run.errors.toStdString(),
                  QString("lumora-export: notes are written all of a version's at once and take no range: \"%1\"\n")
                      .arg(item)
                      .toStdString());
    }
}

// A range given backwards is written forwards and said; verses that footnotes
// (by whole chapters) and introductions (by whole books) do not go by are said.
TEST(LumoraExportCommand, WhatAnItemWritesOtherThanItReadsIsSaid) {
    const QString built = fixture::BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) GTEST_SKIP() << "the data set was not built";
    QTemporaryDir program, exports;
    ASSERT_TRUE(fixture::CopyTree(built, program.path() + "/data"));
    auto exported = [&](const QString& item, ToolRun* run = nullptr) {
        return ExportedText(program.path() + "/", exports.path(), item, run);
    };
    struct Case {
        const char* item;
        const char* same;  // the item it gives the same file as
        const char* says;  // on standard error, before the item named; "" for nothing
    } cases[] = {
        {"kjv,verse,1:1:5,1:1:1", "kjv,verse,1:1:1,1:1:5", "范围是倒着给的，从 1:1:5 到 1:1:1：按 1:1:1 到 1:1:5 导出"},
        {"kjv,verse,2:1:1,1:50:26", "kjv,verse,1:50:26,2:1:1",
         "范围是倒着给的，从 2:1:1 到 1:50:26：按 1:50:26 到 2:1:1 导出"},
        {"gnt,footnotes,1:1:1,1:1:5", "gnt,footnotes,1:1:1,1:1:31", "脚注按整章导出，不按节：导出了 1:1 的全部"},
        {"gnt,footnotes,1:1:3,1:2:25", "gnt,footnotes,1:1:1,1:2:25", "脚注按整章导出，不按节：导出了 1:1 到 1:2 的全部"},
        {"gnt,footnotes,1:1:1,1:1:31", "gnt,footnotes,1:1:1,1:1:99", ""},
        {"gnt,intro,19:23:1", "gnt,intro,19:1:1,19:150:6", "简介按整卷导出，不按节：导出了第 19 卷的简介"},
    };
    for (const Case& c : cases) {
        ToolRun run;
        const QString text = exported(c.item, &run);
        EXPECT_EQ(run.exitCode, 0) << c.item;
        const QString says = *c.says ? QString("lumora-export: %1（项目“%2”）\n").arg(c.says, c.item) : "";
        EXPECT_EQ(run.errors.toStdString(), says.toStdString()) << c.item;
        EXPECT_FALSE(text.isEmpty()) << c.item;
        EXPECT_EQ(text, exported(c.same)) << c.item;
    }
}

// Footnotes go by whole chapters and introductions by whole books: the note
// names those written and those that hold none (written as their heading
// alone), in the interface's script: traditional under zh_TW (1028),
// simplified in any other locale (zh_CN 2052, en_US 1033).
TEST(LumoraExportCommand, WholeChaptersAndBooksAreSaidWithThoseThatHoldNone) {
    const QString built = fixture::BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) GTEST_SKIP() << "the data set was not built";
    QTemporaryDir program, exports;
    ASSERT_TRUE(fixture::CopyTree(built, program.path() + "/data"));
    // In the bundled data of gnt, Psalms 1 to 3, 6 to 9 and 22 have footnotes
    // (4, 5, 23 and 24 none), and books 43 and 46 an introduction (42, 44
    // and 45 none).
    struct Case {
        const char* lcid;
        const char* item;
        const char* says;  // before the item named
    } cases[] = {
        {"1033", "gnt,footnotes,19:22:1,19:24:1",
         "脚注按整章导出，不按节：导出了 19:22 的全部；19:23 到 19:24 没有脚注，只导出了章的标题"},
        {"1028", "gnt,footnotes,19:22:1,19:24:1",
         "腳註按整章匯出，不按節：匯出了 19:22 的全部；19:23 到 19:24 沒有腳註，只匯出了章的標題"},
        {"2052", "gnt,footnotes,19:2:5,19:9:1",
         "脚注按整章导出，不按节：导出了 19:2 到 19:3、19:6 到 19:9 的全部；19:4 到 19:5 没有脚注，只导出了章的标题"},
        {"2052", "gnt,footnotes,19:1:3,19:3:1", "脚注按整章导出，不按节：导出了 19:1 到 19:3 的全部"},
        {"1033", "gnt,intro,42:1:1,44:1:1", "简介按整卷导出，不按节：导出了第 43 卷的简介；第 42 卷、第 44 卷没有简介，只导出了书名"},
        {"1028", "gnt,intro,42:1:1,44:1:1", "簡介按整卷匯出，不按節：匯出了第 43 卷的簡介；第 42 卷、第 44 卷沒有簡介，只匯出了書名"},
        {"2052", "gnt,intro,43:2:1,46:1:1",
         "简介按整卷导出，不按节：导出了第 43 卷、第 46 卷的简介；第 44 到 45 卷没有简介，只导出了书名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcid) + " " + c.item);
        const ToolRun run = RunExportTool(program.path() + "/", exports.path(), {c.item}, ExportTool(), {}, {}, c.lcid);
        EXPECT_EQ(run.exitCode, 0);
        const QString item = QString(c.lcid) == "1028" ? QString("（項目「%1」）") : QString("（项目“%1”）");
        EXPECT_EQ(run.errors.toStdString(), ("lumora-export: " + QString(c.says) + item.arg(c.item) + "\n").toStdString());
        EXPECT_TRUE(QFile::remove(run.out.trimmed())) << "the file was written";
    }
}

// Export files found in the root folder.
QStringList ExportFilesAtTheRoot() { return QDir("/").entryList({"Export*.txt"}, QDir::Files); }

// A TMPDIR that cannot serve sends the file to the program's own folder in
// /tmp, never to the root.
TEST(LumoraExportCommand, AnUnusableTmpdirSendsTheFileToTmp) {
    const QString built = fixture::BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) GTEST_SKIP() << "the data set was not built";
    const QString refusal = fixture::PrivateTmpRefusal();
    if (!refusal.isEmpty()) GTEST_SKIP() << "no private /tmp for the runs: " << refusal.toStdString();
    QTemporaryDir program, temp, privateTmp;
    ASSERT_TRUE(fixture::CopyTree(built, program.path() + "/data"));
    QFile plain(temp.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(temp.path()).mkdir("relative"));
    const QStringList atTheRoot = ExportFilesAtTheRoot();
    const QStringList wrapper = fixture::WithPrivateTmp(privateTmp.path());
    const QStringList tmpdirs = {temp.path() + "/nonexistent", temp.path() + "/plain", temp.path() + "/plain/sub",
                                 QString("/proc"), QString("/"), QString("relative")};
    for (const QString& tmpdir : tmpdirs) {
        const ToolRun run = RunExportTool(program.path() + "/", tmpdir,
                                          wrapper.mid(1) + QStringList{ExportTool(), "kjv,verse,1:1:1,1:1:3"},
                                          wrapper[0], temp.path());
        EXPECT_EQ(run.exitCode, 0) << tmpdir.toStdString() << ": " << run.errors.toStdString();
        const QString path = run.out.trimmed();
        EXPECT_TRUE(InOwnFolderOf("/tmp", path)) << tmpdir.toStdString() << ": " << path.toStdString();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Export")) << path.toStdString();
        EXPECT_TRUE(QFile::remove(SeenOutside(privateTmp.path(), path))) << path.toStdString();
    }
    EXPECT_EQ(ExportFilesAtTheRoot(), atTheRoot) << "nothing was written at the root";
    EXPECT_EQ(FilesBelow(temp.path() + "/relative"), QStringList());
}

// A full TMPDIR fails the run with a message naming it and leaves no file.
TEST(LumoraExportCommand, AFullTmpdirIsNamedAndKeepsNoPartOfTheFile) {
    const QString built = fixture::BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) GTEST_SKIP() << "the data set was not built";
    QTemporaryDir program, temp;
    ASSERT_TRUE(fixture::CopyTree(built, program.path() + "/data"));
    // A first run makes the user's data file, which the full run then finds:
    // that one's own file limit would stop the copy it starts from.
    const QString first = temp.path() + "/first";
    ASSERT_TRUE(QDir().mkdir(first));
    const ToolRun made = RunExportTool(program.path() + "/", first, {"kjv,verse,1:1:1"});
    ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
    // No file may grow past 4 KB, the whole Bible is 4 MB.
    const QString full = temp.path() + "/full";
    ASSERT_TRUE(QDir().mkdir(full));
    const ToolRun run = RunExportTool(program.path() + "/", full,
                                      {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" \"$@\"", ExportTool(),
                                       "kjv,verse,1:1:1,66:22:21"},
                                      "/bin/sh");
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.errors.contains(full + "/lumora-")) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << "the system's reason: "
                                                                              << run.errors.toStdString();
    EXPECT_EQ(FilesBelow(full), QStringList()) << "no part of a file is left";
}

// A viewer for the program's runs: a script that writes the number of its
// arguments and the path it got into `folder`, then copies the file; `more`
// runs after that, and last it makes ViewerEnded(folder).
QString WriteViewer(const QString& folder, const QString& more = QString()) {
    const QString viewer = folder + "/viewer.sh";
    QFile script(viewer);
    if (!script.open(QIODevice::WriteOnly)) return {};
    script.write(QString("#!/bin/sh\necho \"$#\" > '%1/arguments'\necho \"$1\" > '%1/path'\n"
                         "cp \"$1\" '%1/viewed.txt'\n%2\n: > '%1/viewer-ended'\n")
                     .arg(folder, more)
                     .toUtf8());
    script.close();
    QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return viewer;
}

QString ViewedPath(const QString& folder) {
    QFile path(folder + "/path");
    return path.open(QIODevice::ReadOnly) ? QString::fromUtf8(path.readAll()).trimmed() : QString();
}

// Runs the program under `wrapper` to its end; its exit code, -1 when it
// did not end by itself.
int RunUnder(const fixture::ProgramRun& program, const QStringList& wrapper, const QString& actions) {
    QProcess process;
    program.StartUnder(process, wrapper, actions, {"nologo"}, "offscreen");
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The export run, then the quit once the viewer of `folder` (WriteViewer) has
// done all it does with the file: the quit's clean-up removes the file.
QString ExportAndQuit(const QString& folder) {
    return "export:kjv,verse,1:1:1,1:1:2;await:" + folder + "/viewer-ended;quit";
}
constexpr const char* kQuitsOnceTheViewerEnded = "the run quits once the viewer has ended (-1: not in time)";

// The real program: the export run of a test action writes the file into the
// program's own folder where the copy files go (a folder whose name holds a
// blank), the viewer gets its path as its one argument, and the exit removes
// it but no other file: not the user's own Export2024.txt beside that folder.
TEST(ExportProgramRun, TheFileOpensInTheViewerAndTheExitRemovesOnlyItsOwnExportFiles) {
    fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2});
    QTemporaryDir temp;
    const QString exports = temp.path() + "/export files/";
    ASSERT_TRUE(QDir().mkpath(exports));
    for (const char* name : {"Export notes.txt", "txt001.txt", "Export2024.txt"}) {
        QFile file(exports + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString viewer = WriteViewer(temp.path());
    program.SetEnvironment("TMPDIR", exports);
    program.SetEnvironment("LUMORA_TEXT_VIEWER", viewer);
    ASSERT_EQ(program.Run(ExportAndQuit(temp.path())), 0) << kQuitsOnceTheViewerEnded;
    EXPECT_FALSE(program.MessageBoxShown());
    QFile arguments(temp.path() + "/arguments");
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly)) << "the viewer did not run";
    EXPECT_EQ(arguments.readAll(), "1\n");
    QFile viewed(temp.path() + "/viewed.txt");
    ASSERT_TRUE(viewed.open(QIODevice::ReadOnly));
    EXPECT_EQ(viewed.readAll(), fixture::FileLines({"Book 1 1:1  word1x1 word1x2", "Book 1 1:2  word2x1 word2x2", ""}));
    const QString path = ViewedPath(temp.path());
    EXPECT_TRUE(InOwnFolderOf(exports.chopped(1), path)) << path.toStdString();
    EXPECT_EQ(QFileInfo(path).fileName(), "Export001.txt");
    EXPECT_FALSE(QFile::exists(path)) << "the exit removes the export file";
    for (const char* name : {"Export notes.txt", "txt001.txt", "Export2024.txt"})
        EXPECT_TRUE(QFile::exists(exports + name)) << name;
}

// The real program with a TMPDIR that does not exist: the export goes to
// the program's own folder in /tmp, and the exit's clean-up takes it from
// there.
TEST(ExportProgramRun, AMissingTmpdirSendsTheFileToTmpAndTheExitTakesItFromThere) {
    const QString refusal = fixture::PrivateTmpRefusal();
    if (!refusal.isEmpty()) GTEST_SKIP() << "no private /tmp for the run: " << refusal.toStdString();
    fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2});
    QTemporaryDir temp, privateTmp;
    const QStringList atTheRoot = ExportFilesAtTheRoot();
    program.SetEnvironment("TMPDIR", temp.path() + "/nonexistent");
    program.SetEnvironment("LUMORA_TEXT_VIEWER", WriteViewer(temp.path()));
    ASSERT_EQ(RunUnder(program, fixture::WithPrivateTmp(privateTmp.path()), ExportAndQuit(temp.path())), 0)
        << kQuitsOnceTheViewerEnded;
    EXPECT_FALSE(program.MessageBoxShown());
    const QString path = ViewedPath(temp.path());
    ASSERT_FALSE(path.isEmpty()) << "the viewer did not run";
    EXPECT_TRUE(InOwnFolderOf("/tmp", path)) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Export")) << path.toStdString();
    EXPECT_FALSE(QFile::exists(SeenOutside(privateTmp.path(), path))) << "the exit removes the export file";
    EXPECT_EQ(FilesBelow(privateTmp.path()), QStringList());
    EXPECT_EQ(ExportFilesAtTheRoot(), atTheRoot);
}

// The temporary folder fills up while the program runs (here: the viewer
// takes its last free entries): the exit still cleans up where the export
// went, without a new look for a temporary folder that would send it to
// /tmp and leave the file behind.
TEST(ExportProgramRun, TheExitCleansWhereTheExportWentThoughTheFolderFilledUpMeanwhile) {
    const QString refusal = fixture::PrivateTmpRefusal();
    if (!refusal.isEmpty()) GTEST_SKIP() << "no private /tmp and small folder for the run: " << refusal.toStdString();
    fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2});
    QTemporaryDir temp, privateTmp;
    const QString small = temp.path() + "/small";
    const QString left = temp.path() + "/left";
    ASSERT_TRUE(QDir().mkdir(small));
    program.SetEnvironment("TMPDIR", small);
    const QString fill = "i=0\nwhile true > \"$TMPDIR/fill$i\" 2>/dev/null; do i=$((i+1)); done\n"
                         "echo $i > '" + temp.path() + "/filled'";
    program.SetEnvironment("LUMORA_TEXT_VIEWER", WriteViewer(temp.path(), fill));
    // /tmp private, a small file system of its own as TMPDIR; after the run,
    // the export files left in it are listed.
    const QStringList wrapper = fixture::WithPrivateTmp(privateTmp.path(),
                                               "small=$1; left=$2; shift 2\n"
                                               "mount -t tmpfs -o size=1m,nr_inodes=64 lumora \"$small\" || exit 92\n"
                                               "\"$@\"; rc=$?\n"
                                               "(cd \"$small\" && find . -name 'Export*') > \"$left\"\n"
                                               "exit $rc",
                                               {small, left});
    ASSERT_EQ(RunUnder(program, wrapper, ExportAndQuit(temp.path())), 0) << kQuitsOnceTheViewerEnded;
    EXPECT_FALSE(program.MessageBoxShown());
    QFile filled(temp.path() + "/filled");
    ASSERT_TRUE(filled.open(QIODevice::ReadOnly)) << "the viewer did not fill the folder";
    EXPECT_GT(filled.readAll().trimmed().toInt(), 0);
    EXPECT_TRUE(ViewedPath(temp.path()).startsWith(small + "/")) << ViewedPath(temp.path()).toStdString();
    QFile listing(left);
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    EXPECT_EQ(listing.readAll(), "") << "export files left behind";
    EXPECT_EQ(FilesBelow(privateTmp.path()), QStringList());
}

// The folder's name can be foreseen, so another user may make it first: the
// export then goes into a folder of the user's own for the run (in the
// runtime folder when there is one, else a new one no one can foresee), the
// exit cleans it up, and the other's folder is left as it was.
TEST(ExportProgramRun, AnOwnFolderTakenByAnotherUserGivesWayToOneOfTheUsersOwn) {
    for (const bool withRuntime : {true, false}) {
        SCOPED_TRACE(withRuntime ? "with a runtime folder" : "without a runtime folder");
        fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2});
        QTemporaryDir temp;
        const QString exports = temp.path() + "/exports", runtime = temp.path() + "/runtime";
        ASSERT_TRUE(QDir().mkpath(exports) && QDir().mkpath(runtime));
        ASSERT_TRUE(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString taken = fixture::KeyedOwnFolder(exports, program);
        ASSERT_TRUE(fixture::PlantOthersFolder(taken, temp.path() + "/others"));
        program.SetEnvironment("TMPDIR", exports);
        program.SetEnvironment("XDG_RUNTIME_DIR", withRuntime ? runtime : QString());
        program.SetEnvironment("LUMORA_TEXT_VIEWER", WriteViewer(temp.path()));
        ASSERT_EQ(program.Run(ExportAndQuit(temp.path())), 0) << kQuitsOnceTheViewerEnded;
        const QStringList said = fixture::LoggedMessages(program);
        EXPECT_TRUE(said.isEmpty()) << said.join('|').toStdString();
        const QString path = ViewedPath(temp.path());
        ASSERT_FALSE(path.isEmpty()) << "the viewer did not run";
        const QString folder = QFileInfo(path).path(), name = QFileInfo(taken).fileName();
        if (withRuntime) EXPECT_EQ(folder, runtime + "/" + name);
        else EXPECT_TRUE(QFileInfo(folder).path() == exports && QFileInfo(folder).fileName().startsWith(name + "-"))
            << folder.toStdString();
        EXPECT_FALSE(QFile::exists(path)) << "the exit removes the export file";
        EXPECT_FALSE(QFileInfo::exists(folder)) << "and the run's folder it left empty";
        EXPECT_EQ(FilesBelow(taken), QStringList()) << "nothing goes into the other's folder";
        EXPECT_TRUE(QFileInfo::exists(taken)) << "which is left where it is";
    }
}

// The clean-up at the start and at the exit removes only the export files
// the program made in its own folder: a link named like one is left there,
// and what it leads to too.
TEST(ExportProgramRun, TheCleanUpLeavesALinkNamedLikeAnExportFile) {
    fixture::ProgramRun program(fixture::VersionDbContent{1, 2, 2});
    QTemporaryDir temp;
    const QString exports = temp.path() + "/exports";
    ASSERT_TRUE(QDir().mkpath(exports));
    const QString own = fixture::KeyedOwnFolder(exports, program) + "/";
    ASSERT_TRUE(platform::MakePrivateFolder(own));
    const QString mine = temp.path() + "/mine.txt";
    {
        QFile file(mine);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("mine") == 4);
        QFile left(own + "Export001.txt");
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(mine, own + "Export500.txt"));
    program.SetEnvironment("TMPDIR", exports);
    ASSERT_EQ(program.Run("key:Escape"), 0);
    EXPECT_FALSE(QFile::exists(own + "Export001.txt")) << "an export file a killed run left is removed";
    EXPECT_TRUE(QFileInfo(own + "Export500.txt").isSymLink()) << "the link is left";
    QFile file(mine);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "mine");
}

// An item that writes nothing is said once: that there is nothing to export,
// not also how its range would have been written.
TEST(LumoraExportCommand, AnItemThatWritesNothingIsSaidOnce) {
    const QString built = fixture::BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) GTEST_SKIP() << "the data set was not built";
    QTemporaryDir program, exports;
    ASSERT_TRUE(fixture::CopyTree(built, program.path() + "/data"));
    // Its whole chapter, which has no footnotes either, is said so alone.
    const ToolRun chapter = RunExportTool(program.path() + "/", exports.path(), {"kjv,footnotes,1:1:1,1:1:31"});
    ASSERT_EQ(chapter.exitCode, 1);
    ASSERT_FALSE(chapter.errors.isEmpty());
    const ToolRun run = RunExportTool(program.path() + "/", exports.path(), {"kjv,footnotes,1:1:1,1:1:5"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.errors.toStdString(), chapter.errors.toStdString());
}

// A text viewer that is missing or ends in failure: the file is written and
// its path printed, the reader's message says what was not opened and why,
// and the exit status says it failed. A viewer that opens it says nothing.
TEST(LumoraExportCommand, AViewerThatIsMissingOrFailsIsSaidAndTheRunFails) {
    const QString built = fixture::BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) GTEST_SKIP() << "the data set was not built";
    QTemporaryDir program, exports, temp;
    ASSERT_TRUE(fixture::CopyTree(built, program.path() + "/data"));
    // The reader's texts, in the column of the tool's locale (not Chinese).
    QString head, notFound, failed, fileIsAt;
    {
        MainBas().LocaleKind = 3;
        auto db = dao::OpenDatabase(program.path() + "/data/vorla.idx", false, true, MainDbConnect());
        head = UiStringOf(*db, kExportNotOpenedText);
        notFound = UiStringOf(*db, 383);
        failed = UiStringOf(*db, 385);
        fileIsAt = UiStringOf(*db, 387);
        db->Close();
    }
    ASSERT_FALSE(head.isEmpty() || notFound.isEmpty() || failed.isEmpty() || fileIsAt.isEmpty());
    struct Case {
        QString viewer;
        QString why;  // the reason line; empty: opened
    } cases[] = {
        {"/nonexistent/viewer", notFound + "/nonexistent/viewer"},
        {"/bin/false", "/bin/false " + failed + "1"},
        {WriteViewer(temp.path()), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewer.toStdString());
        const ToolRun run =
            RunExportTool(program.path() + "/", exports.path(), {"--show", "kjv,verse,1:1:1"}, ExportTool(), {}, c.viewer);
        const QString path = run.out.trimmed();
        ASSERT_FALSE(path.isEmpty()) << run.errors.toStdString();
        EXPECT_TRUE(QFile::exists(path)) << "the file stays";
        if (c.why.isEmpty()) {
            EXPECT_EQ(run.exitCode, 0);
            EXPECT_EQ(run.errors, "");
            EXPECT_EQ(ViewedPath(temp.path()), path) << "the viewer got the file";
        } else {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_EQ(run.errors.toStdString(),
                      ("lumora-export: " + head + "\n" + c.why + "\n" + fileIsAt + "\n" + path + "\n").toStdString());
        }
        QFile::remove(path);
    }
}

}  // namespace
