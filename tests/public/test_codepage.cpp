// The program's text form in the edition that holds Chinese as GBK byte pairs,
// through the converters the drawing and database layers share.
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

QString ByteChars(std::initializer_list<int> codes) {
    QString s;
    for (int c : codes) s += QChar(c);
    return s;
}

class CodePageTest : public ::testing::Test {
protected:
    void SetUp() override { codepage::SetCharsPerHanzi(2); }
    void TearDown() override { codepage::SetCharsPerHanzi(1); }
};

TEST_F(CodePageTest, TextRoundTripsThroughBytePairs) {
    const QString texts[] = {
        QString(), QStringLiteral("plain ASCII <B>"), QString::fromUtf8("神爱世人，甚至将他的独生子赐给他们"),
        QString::fromUtf8("神愛世人（約翰福音3:16）"), QString::fromUtf8("ㄅㄆㄇ mixed 漢字 and text"),
    };
    for (const QString& text : texts) {
        const QString held = codepage::ToProgramText(text);
        for (QChar c : held) EXPECT_LE(c.unicode(), 0xFF) << text.toStdString();
        EXPECT_EQ(codepage::ToUnicode(held), text);
    }
    EXPECT_EQ(codepage::ToProgramText(QString::fromUtf8("神")), ByteChars({0xC9, 0xF1}));
}

TEST_F(CodePageTest, TheOtherEditionLeavesTextAlone) {
    codepage::SetCharsPerHanzi(1);
    const QString text = QString::fromUtf8("神愛 ก");
    EXPECT_EQ(codepage::ToProgramText(text), text);
    EXPECT_EQ(codepage::ToUnicode(ByteChars({0xC9, 0xF1})), ByteChars({0xC9, 0xF1}));
}

// The converters are kept between calls: a bad or cut-off sequence must not
// leave anything behind for the next text.
TEST_F(CodePageTest, BadInputBecomesAQuestionMarkAndLeavesTheNextTextClean) {
    struct Case {
        QString in;
        QString out;
        const char* why;
    } cases[] = {
        {ByteChars({'a', 0xC9}), QStringLiteral("a?"), "a lead byte cut off at the end"},
        {ByteChars({0xC9, 0xF1}), QString::fromUtf8("神"), "a whole pair right after"},
        {ByteChars({0xC9, 0x20, 'b'}), QStringLiteral("? b"), "a lead byte followed by no trail byte"},
        {ByteChars({0xC9, 0xF1, 'x'}), QString::fromUtf8("神x"), "clean again"},
    };
    for (const Case& c : cases) EXPECT_EQ(codepage::ToUnicode(c.in), c.out) << c.why;

    EXPECT_EQ(codepage::ToProgramText(QString::fromUtf8("aกb")), QStringLiteral("a?b")) << "a character GBK lacks";
    EXPECT_EQ(codepage::ToProgramText(QString::fromUtf8("a😀神")), QStringLiteral("a?") + ByteChars({0xC9, 0xF1}))
        << "a character outside the basic plane is one character, so one \"?\"";
    EXPECT_EQ(codepage::ToProgramText(QString::fromUtf8("神")), ByteChars({0xC9, 0xF1}));
}

// A path among a message's GBK words comes back whole: the characters GBK
// lacks, those of 0x80..0xFF that stand for GBK bytes as program text, and
// the mark that carries them.
TEST_F(CodePageTest, TextCarriedWholeComesBackWholeAmongGbkWords) {
    const QString words = codepage::ToProgramText(QString::fromUtf8("文件："));
    const QString paths[] = {
        QStringLiteral("/plain/ascii.txt"),
        QString::fromUtf8("/home/François/笔记😀/lumora-note-1.txt"),
        QString::fromUtf8("/é/ÿ/\u00A0/ก"),
        QString(QChar(0xFDD0)) + QChar(0xFDD0) + QString::fromUtf8("x神"),
        QString::fromUtf8("/ends in ç"),
    };
    for (const QString& path : paths) {
        const QString held = words + codepage::ToProgramTextWhole(path) + words;
        EXPECT_EQ(codepage::ToUnicode(held), QString::fromUtf8("文件：") + path + QString::fromUtf8("文件："))
            << path.toStdString();
    }
    codepage::SetCharsPerHanzi(1);
    EXPECT_EQ(codepage::ToProgramTextWhole(paths[1]), paths[1]) << "the other edition leaves it alone";
}

TEST_F(CodePageTest, ManyConversionsInARowStayCorrect) {
    const QString text = QString::fromUtf8("起初，神创造天地。");
    const QString held = codepage::ToProgramText(text);
    for (int i = 0; i < 20000; ++i) {
        if (codepage::ToUnicode(held) != text || codepage::ToProgramText(text) != held) FAIL() << "round " << i;
    }
}

// An object of the thread's made before its first conversion ends after the
// thread's converters have been closed, as the program's end on a lost
// display runs from one at the toolkit's exit: it converts all the same.
struct ConvertsAtItsEnd {
    QString* said;
    ~ConvertsAtItsEnd() { *said = codepage::ToUnicode(codepage::ToProgramText(QString::fromUtf8("神爱世人"))); }
};

TEST_F(CodePageTest, ConvertsAfterTheThreadsConvertersHaveGone) {
    QString said;
    std::thread([&said] {
        thread_local ConvertsAtItsEnd atTheEnd{&said};
        EXPECT_EQ(codepage::ToUnicode(codepage::ToProgramText(QString::fromUtf8("起初"))), QString::fromUtf8("起初"));
    }).join();
    EXPECT_EQ(said, QString::fromUtf8("神爱世人"));
}

}  // namespace
