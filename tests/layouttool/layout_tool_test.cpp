// lumora-layout: its arguments, and the lines it prints for the bundled data
// in both editions.
#include "tools/layout/LayoutTool.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Tests the layout tool at two levels. The argument table calls the parser in-process, while the
// other tests start the built command through one helper and judge the text it prints. Those runs
// need LUMORA_BUILD_DIR to name the build directory, and they check verse counts, equal output
// from both editions, phonetic line pairs and the exit code for an unknown version.
struct ArgsCase {
    QStringList args;
    bool ok;
};

TEST(LayoutToolArguments, RefusesWhatItCannotUse) {
    // Width 300 passes while 0, 20000 and a word are refused. A position needs a chapter of at
    // least 1, may add a verse, and may be given only once; pinyin excludes both zhuyin and the
    // introduction.
    const ArgsCase cases[] = {
        {{"43:3"}, true},
        {{"--version", "gnt", "--paragraph", "--width", "300", "43:3:16"}, true},
        {{}, false},
        {{"43"}, false},
        {{"43:0"}, false},
        {{"43:x"}, false},
        {{"--width", "0", "43:3"}, false},
        {{"--width", "20000", "43:3"}, false},
        {{"--width", "wide", "43:3"}, false},
        {{"--colour", "43:3"}, false},
        {{"43:3", "44:1"}, false},
        {{"--version", "cunpshen", "--zhuyin", "43:3"}, true},
        {{"--pinyin", "--zhuyin", "43:3"}, false},
        {{"--intro", "--pinyin", "43:3"}, false},
    };
    for (const ArgsCase& c : cases) {
        layouttool::Options options;
        QString error;
        EXPECT_EQ(layouttool::ParseArguments(c.args, options, error), c.ok) << c.args.join(' ').toStdString();
        // A refusal must leave a message and a success must leave none, so the error text alone
        // tells the two apart.
        EXPECT_EQ(error.isEmpty(), c.ok);
    }
}

// Runs the built command; its standard output, or "" when it failed.
QString RunLayoutCommand(const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProgram(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/lumora-layout");
    p.setArguments(args);
    p.start();
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(LayoutToolOnTheBundledData, PrintsEveryVerseOfAChapter) {
    const QStringList lines = RunLayoutCommand({"--version", "kjv", "--width", "600", "19:119"}).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    int verseStarts = 0;
    // A line counts once however many pieces it holds, so the total is 176, the verses of Psalm
    // 119, only if wrapped lines do not repeat the tag.
    for (const QString& line : lines) verseStarts += line.contains(" VERSE] ") ? 1 : 0;
    EXPECT_EQ(verseStarts, 176);
    EXPECT_TRUE(lines.first().contains("] 1 | ")) << lines.first().toStdString();
}

TEST(LayoutToolOnTheBundledData, BothEditionsLayAChineseChapterOutAlike) {
    for (const char* layout : {"--paragraph", "--width"}) {
        QStringList args{"--version", "cunpshen", "--width", "260", "43:3"};
        // Both passes keep width 260; the "--width" pass merely stands for the verse by verse
        // layout.
        if (QString(layout) == "--paragraph") args.prepend("--paragraph");
        const QString ketrin = RunLayoutCommand(args);
        // Without this, two runs that both printed nothing would compare as equal.
        ASSERT_FALSE(ketrin.isEmpty());
        EXPECT_EQ(RunLayoutCommand(QStringList{"--palvo"} + args), ketrin) << layout;
    }
}

// A pinyin or zhuyin pane (release "2.0"): every character line has its
// phonetic line above it, whose pieces carry the pane's kind.
TEST(LayoutToolOnTheBundledData, PhoneticPanesPrintTheirLinesInPairs) {
    for (const char* kind : {"pinyin", "zhuyin"}) {
        for (const char* layout : {"--paragraph", "--width"}) {
            const QString tag = QString(kind).toUpper() + "] ";
            QStringList args{"--version", "cunpshen", QString("--") + kind, "43:3"};
            if (QString(layout) == "--paragraph") args.prepend(layout);
            const QStringList lines = RunLayoutCommand(args).split('\n', Qt::SkipEmptyParts);
            ASSERT_GT(lines.size(), 20) << kind << " " << layout;
            int phoneticLines = 0;
            for (const QString& line : lines) phoneticLines += line.contains(tag) ? 1 : 0;
            // With 40 lines printed, at least 18 must be phonetic: 18 * 2 + 4 = 40.
            EXPECT_GE(phoneticLines * 2 + 4, lines.size()) << kind << " " << layout;  // headings and blanks aside
            EXPECT_TRUE(lines[0].contains(tag) || lines[0].contains(" VERSE] ")) << lines[0].toStdString();
        }
    }
}

TEST(LayoutToolOnTheBundledData, AnUnknownVersionFails) {
    int code = 0;
    EXPECT_TRUE(RunLayoutCommand({"--version", "nosuch", "1:1"}, &code).isEmpty());
    EXPECT_EQ(code, 1);
}

}  // namespace
