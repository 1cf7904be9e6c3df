// The writer of the copy files: exclusive creation under the lowest free number.
#include "platform/CodePage.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the writer of numbered text files against real files in a temporary folder: how a name is
// built, which number is taken and what bytes come out. Write plants files that occupy numbers,
// the writer is then called with a series, and Read shows what is on disk. Read gives empty bytes
// for a file it can't open, the same as for an empty one.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TextFileTest : public ::testing::Test {
protected:
    platform::NumberedFileSeries Series() const {
        platform::NumberedFileSeries s;
        s.folder = dir.path() + "/";
        s.prefix = "txt";
        return s;
    }
    QString Name(int n) const { return platform::NumberedFileName(Series(), n); }
    // Each test gets a fresh fixture, and QTemporaryDir removes the folder with its files when the
    // fixture goes, so numbers taken in one test are free in the next.
    QTemporaryDir dir;
};

TEST_F(TextFileTest, NamesHaveAtLeastThreeDigits) {
    EXPECT_TRUE(Name(5).endsWith("/txt005.txt"));
    EXPECT_TRUE(Name(999).endsWith("/txt999.txt"));
    EXPECT_TRUE(Name(1000).endsWith("/txt1000.txt"));
}

TEST_F(TextFileTest, TheLowestFreeNumberIsTakenAndAGapFilledFirst) {
    for (int n : {1, 3, 4}) Write(Name(n), "old");
    EXPECT_EQ(platform::WriteNewNumberedTextFile(Series(), "a"), Name(2));
    EXPECT_EQ(platform::WriteNewNumberedTextFile(Series(), "b"), Name(5));
    for (int n : {1, 3, 4}) EXPECT_EQ(Read(Name(n)), "old") << n;
}

TEST_F(TextFileTest, ANameTakenByAnotherProcessIsNeverWrittenThrough) {
    // A link planted under the next name (pointing at a file of the user's)
    // must neither be followed nor replaced.
    const QString victim = dir.path() + "/victim.txt";
    Write(victim, "precious");
    ASSERT_TRUE(QFile::link(victim, Name(1)));
    // QFile::exists says false for a link without a target, so a plain check would call number 2
    // free; creation has to fail on the link itself for 3 to be reached.
    ASSERT_TRUE(QFile::link(dir.path() + "/nowhere", Name(2)));  // dangling
    EXPECT_EQ(platform::WriteNewNumberedTextFile(Series(), "copy"), Name(3));
    EXPECT_EQ(Read(victim), "precious");
    EXPECT_FALSE(QFile::exists(dir.path() + "/nowhere"));
}

TEST_F(TextFileTest, AllNumbersTakenOrNoFolderGiveNothing) {
    platform::NumberedFileSeries s = Series();
    s.last = 2;
    Write(Name(1), "x");
    Write(Name(2), "y");
    EXPECT_EQ(platform::WriteNewNumberedTextFile(s, "z"), "");
    s.folder = dir.path() + "/missing/";
    EXPECT_EQ(platform::WriteNewNumberedTextFile(s, "z"), "");
}

TEST_F(TextFileTest, TextIsUtf8WithCrLfLinesAndOneCrLfAfter) {
    // The existing CR LF isn't doubled, and the lone LF gains its CR.
    EXPECT_EQ(platform::TextFileBytes("a\r\nb\nc"), QByteArray("a\r\nb\r\nc\r\n"));
    codepage::SetCharsPerHanzi(2);
    const QString palvo = codepage::ToProgramText(QString::fromUtf8("神"));
    EXPECT_EQ(platform::TextFileBytes(palvo), QString::fromUtf8("神\r\n").toUtf8()) << "both editions write UTF-8";
    codepage::SetCharsPerHanzi(1);
}

}  // namespace
