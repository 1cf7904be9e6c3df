// lumora-find over the built data: its hits for a query agree with a count
// made straight from the verse tables, and a refused query fails loudly.
// (The tool's own folder rule, data/ beside the executable, is the program's
// InitData, tested with the start-up.)
#include "tests/bibletexts/BuiltData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>

namespace {

struct ToolRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// A copy of a folder with its subfolders.
bool CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target)) return false;
    }
    return true;
}

// The tool runs in a program folder of its own holding a copy of the built
// data: it opens the main database exclusively, as the program does, and
// other tests read the built data at the same time.
ToolRun RunTool(const QStringList& args) {
    const QString build = qEnvironmentVariable("LUMORA_BUILD_DIR", LUMORA_BUILD_DIR_DEFAULT);
    QTemporaryDir programFolder;
    ToolRun run;
    if (!builtdata::DataDir().isEmpty() && !CopyFolder(builtdata::DataDir(), programFolder.filePath("data"))) return run;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMORA_APP_DIR", programFolder.path());
    process.setProcessEnvironment(env);
    process.start(QDir(build).filePath("lumora-find"), args);
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(LumoraFind, HitsAgreeWithTheVerseTables) {
    if (builtdata::DataDir().isEmpty()) GTEST_SKIP() << "the data set was not built";
    // Whole words without regard to case, counted from the tables themselves.
    const QRegularExpression word("(?<![A-Za-z0-9])begotten(?![A-Za-z0-9])", QRegularExpression::CaseInsensitiveOption);
    auto mainDb = builtdata::OpenMainDb();
    const auto tables = builtdata::BookTables(*mainDb);
    mainDb->Close();
    builtdata::VersionEntry kjv;
    for (const auto& v : builtdata::ReadVersionList()) {
        if (v.Id() == "kjv") kjv = v;
    }
    ASSERT_FALSE(kjv.fields.isEmpty());
    QStringList expected;
    qint64 occurrences = 0;
    {
        auto db = builtdata::OpenVersionDb(builtdata::VersionDbPath(kjv));
        for (int book = 1; book <= 66; ++book) {
            const QStringList places = builtdata::Column(*db, tables[book], "chpver");
            const QStringList texts = builtdata::Column(*db, tables[book], "content");
            for (int i = 0; i < texts.size(); ++i) {
                int count = 0;
                for (auto match = word.globalMatch(texts[i]); match.hasNext(); match.next()) ++count;
                if (count == 0) continue;
                expected << QString("%1:%2 %3").arg(book).arg(places[i]).arg(count);
                occurrences += count;
            }
        }
        db->Close();
    }
    ASSERT_FALSE(expected.isEmpty());
    expected << QString("%1 hits, %2 occurrences").arg(expected.size()).arg(occurrences);

    const ToolRun run = RunTool({"--version", "kjv", "begotten"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.errors);
    EXPECT_EQ(run.lines, expected);
}

TEST(LumoraFind, QueryOfTagsOnlyIsRefused) {
    if (builtdata::DataDir().isEmpty()) GTEST_SKIP() << "the data set was not built";
    const ToolRun run = RunTool({"--version", "kjv", "<AND><OR>"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.lines.isEmpty());
    EXPECT_TRUE(run.errors.contains("only operators")) << qPrintable(run.errors);
}

// --help (or -h), wherever it stands before "--", prints the usage and ends
// well, as lumora-export's does; after "--" it is the query.
TEST(LumoraFind, HelpPrintsTheUsage) {
    const QStringList usage{"usage: lumora-find [--version ID] [--scope 13-character-string] [--from B:C] "
                            "[--to B:C] [--match-case] QUERY"};
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--version", "kjv", "--help"},
                                    QStringList{"--match-case", "love", "-h"}}) {
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 0) << args.join(' ').toStdString();
        EXPECT_EQ(run.lines.join('\n').toStdString(), usage.join('\n').toStdString()) << args.join(' ').toStdString();
        EXPECT_TRUE(run.errors.isEmpty()) << args.join(' ').toStdString() << ": " << run.errors.toStdString();
    }
    if (builtdata::DataDir().isEmpty()) GTEST_SKIP() << "the data set was not built";
    const ToolRun run = RunTool({"--version", "kjv", "--", "-h"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.errors);
    EXPECT_TRUE(run.lines.value(run.lines.size() - 1).endsWith(" occurrences")) << run.lines.join('|').toStdString();
}

// A range end in a book no Bible holds is refused before any search, as
// lumora-export refuses such a verse, in the same words and with the same
// status; a range given from its end back to its start is searched as
// written forwards (as the search window searches it), the same hits as the
// range within the books given forwards.
TEST(LumoraFind, ARangeEndNoBookHoldsIsRefused) {
    if (builtdata::DataDir().isEmpty()) GTEST_SKIP() << "the data set was not built";
    const ToolRun forwards = RunTool({"--version", "kjv", "--from", "19:1", "--to", "43:1", "LORD"});
    ASSERT_EQ(forwards.exitCode, 0) << qPrintable(forwards.errors);
    ASSERT_GT(forwards.lines.size(), 1) << "the range holds hits: " << forwards.lines.join('|').toStdString();
    struct Case {
        QStringList range;
        int exitCode;
        const char* error;  // "" where it is searched with the forward range's hits
    } const cases[] = {
        {{"--from", "99:1"}, 2, "the range end \"99:1\" names book 99; the books are 1 to 66"},
        {{"--to", "99:1"}, 2, "the range end \"99:1\" names book 99; the books are 1 to 66"},
        {{"--from", "1:1", "--to", "67:1"}, 2, "the range end \"67:1\" names book 67; the books are 1 to 66"},
        {{"--from", "0:1", "--to", "1:1"}, 2, "the range end \"0:1\" names book 0; the books are 1 to 66"},
        {{"--from", "43:1", "--to", "19:1"}, 0, ""},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(QStringList{"--version", "kjv"} + c.range + QStringList{"LORD"});
        const std::string args = c.range.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << args << ": " << run.errors.toStdString();
        if (c.exitCode == 0) {
            EXPECT_EQ(run.lines, forwards.lines) << args;
            continue;
        }
        EXPECT_TRUE(run.lines.isEmpty()) << args << ": " << run.lines.value(run.lines.size() - 1).toStdString();
        EXPECT_TRUE(run.errors.startsWith(QString("lumora-find: ") + c.error)) << args << ": " << run.errors.toStdString();
    }
}

TEST(LumoraFind, MalformedArgumentsAreRefused) {
    EXPECT_EQ(RunTool({"--scope", "101", "love"}).exitCode, 2);
    EXPECT_EQ(RunTool({"--from", "43", "love"}).exitCode, 2);
    EXPECT_EQ(RunTool({"--version"}).exitCode, 2);
}

}  // namespace
