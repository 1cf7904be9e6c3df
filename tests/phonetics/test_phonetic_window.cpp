// The real main window under release "2.0" on a copy of the built data: a
// first run opens the Chinese sample in a pinyin pane and a zhuyin pane beside
// the KJV; every line of characters has its phonetic line above it, no
// character goes missing, and the title strip's kind arrows step a pane
// through pinyin, zhuyin and the plain text.
#include "tests/common/MainWindowFixture.h"
#include "tests/startup/StartupFixture.h"

#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "platform/CodePage.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class PhoneticWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("gb/version.txt")) GTEST_SKIP() << "the data set is not built";
        ASSERT_TRUE(data_.Install());
        FixRelease("2.0");
    }
    void TearDown() override {
        fixture::UnloadMainWindow();
        FixRelease("1.0");
    }
    // John 3 in the three panes of a first run.
    void StartOnJohn3() {
        fixture::Settings settings;
        for (int n = 1; n <= 3; ++n) {
            settings.append({QString("Code%1").arg(n), "43:3:1"});
            settings.append({QString("Volume%1").arg(n), "43"});
            settings.append({QString("Chapter%1").arg(n), "3"});
        }
        data_.Start(settings);
    }
    static void ClickKindArrow(int position) {
        const ShortRect& arrow = PaneAt(position).TitleArrows[8];
        ASSERT_GT(arrow.W, 0);
        fixture::UserClick(MainFrm::Widget(), QPoint(arrow.X + arrow.W / 2, arrow.Y + arrow.H / 2));
    }
    void ExpectToldOnceAndToneMarks(const QString& told);
    fixture::BuiltDataWindow data_;
};

// Every row of a phonetic pane lies on pairs of lines: a phonetic line whose
// words carry the pane's kind (or a verse number's tag), then a character
// line whose words are the row's characters, in order and all of them (the
// word for God as the edition writes it).
void ExpectRubyRows(int position) {
    const WindowRec& r = PaneAt(position);
    SCOPED_TRACE(r.Nature.toStdString());
    ASSERT_GT(r.CellCount, 0);
    const bool godEdition = VersionBas().VersionTable[r.Version].Id == "cunpgod";
    int phoneticWords = 0;
    for (qint32 row = 1; row <= r.RowCount; ++row) {
        const VerseEntry& v = r.Rows[row];
        if (v.Text.isEmpty()) continue;
        ASSERT_EQ((v.LastLine - v.FirstLine + 1) % 2, 0) << "row " << row;
        QString shown;
        for (qint32 line = v.FirstLine; line <= v.LastLine; ++line) {
            const bool phoneticLine = (line - v.FirstLine) % 2 == 0;
            for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) {
                const WordEntry& word = r.Words[w];
                if (phoneticLine) {
                    EXPECT_TRUE(word.Tags == r.Nature || word.Tags == "VERSE") << "row " << row;
                    phoneticWords += !word.Text.trimmed().isEmpty();
                } else {
                    EXPECT_GT(word.CellIndex, 0) << "row " << row;
                    shown += word.Text;
                }
            }
        }
        // The edition that writes God as "上帝" shows it so in its cells.
        QString text = v.Text;
        if (godEdition) text.replace(UiString(162), UiString(163));
        EXPECT_EQ(codepage::ToUnicode(shown), codepage::ToUnicode(text)) << "row " << row;
    }
    EXPECT_GT(phoneticWords, 100);
}

TEST_F(PhoneticWindowTest, AFirstRunShowsThePinyinAndZhuyinPanesOfTheSample) {
    StartOnJohn3();
    ASSERT_EQ(WindowBas().WinCount, 3);
    EXPECT_EQ(PaneAt(1).Nature, "PINYIN");
    EXPECT_EQ(PaneAt(2).Nature, "ZHUYIN");
    EXPECT_EQ(PaneAt(3).Nature, "BIBLE");
    EXPECT_EQ(VersionBas().VersionTable[PaneAt(3).Version].Id, "kjv");
    EXPECT_FALSE(PinyinBas().PinyinFontPath.isEmpty()) << "the phonetic font is the program's own";
    EXPECT_NE(PaneAt(1).FontPinyin, 0);
    EXPECT_EQ(PinyinBas().PyDbOpen, -1);
    for (int position : {1, 2}) {
        for (int paragraph : {-1, 0}) {
            WindowRec& r = PaneAt(position);
            VersionBas().VersionTable[r.Version].ParaghFlag[r.WinId] = paragraph;
            LoadWindowContent(position);
            ExpectRubyRows(position);
        }
    }
    EXPECT_EQ(PaneAt(3).CellCount, 0);
}

TEST_F(PhoneticWindowTest, TheKindArrowStepsThroughPinyinZhuyinAndThePlainText) {
    StartOnJohn3();
    const char* const kinds[] = {"ZHUYIN", "BIBLE", "PINYIN"};
    for (const char* kind : kinds) {
        ClickKindArrow(1);
        const WindowRec& r = PaneAt(1);
        EXPECT_EQ(r.Nature, kind);
        EXPECT_EQ(VersionBas().VersionTable[r.Version].Nature[r.WinId], kind);
        if (QString(kind) == "BIBLE") EXPECT_EQ(r.CellCount, 0);
        else ExpectRubyRows(1);
        EXPECT_EQ(MainBas().BusyFlag, 0);
    }
}

// Without the phonetic text the panes still show every character (under
// their verse numbers); the missing file is told once, not at every pane.
TEST_F(PhoneticWindowTest, AMissingPhoneticDatabaseIsToldOnceAndThePanesShowTheirCharacters) {
    ASSERT_TRUE(QFile::remove(data_.Data() + "py.dll"));
    StartOnJohn3();
    std::vector<QString> told;
    for (const fixture::Message& m : fixture::Messages()) told.push_back(m.text);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(codepage::ToUnicode(told[0]), "Can't find " + data_.Data() + "py.dll");
    for (int position : {1, 2}) {
        const WindowRec& r = PaneAt(position);
        ASSERT_GT(r.RowCount, 0);
        QString shown, text;
        for (qint32 w = 1; w <= r.WordCount; ++w) {
            if (r.Words[w].CellIndex > 0) shown += r.Words[w].Text;
        }
        for (qint32 row = 1; row <= r.RowCount; ++row) text += r.Rows[row].Text;
        if (VersionBas().VersionTable[r.Version].Id == "cunpgod") text.replace(UiString(162), UiString(163));
        EXPECT_EQ(shown, text) << position;
    }
    ClickKindArrow(1);  // another kind: no second message
    EXPECT_EQ(fixture::Messages().size(), 1u);
}

// Without the phonetic font (a missing file, or a file of another face under
// its name) the pinyin is drawn in the pane's own face with the tone marks as
// Unicode writes them, and the user is told once.
void PhoneticWindowTest::ExpectToldOnceAndToneMarks(const QString& told) {
    ASSERT_EQ(fixture::Messages().size(), 1u);
    EXPECT_EQ(codepage::ToUnicode(fixture::Messages()[0].text), told);
    EXPECT_TRUE(PinyinBas().PinyinFontPath.isEmpty());
    const WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.Nature, "PINYIN");
    EXPECT_NE(r.FontPinyin, 0) << "a face to measure and draw the pinyin with";
    QString phonetic;
    for (qint32 k = 1; k <= r.CellCount; ++k) phonetic += r.Cells[k].PhoneticText;
    EXPECT_TRUE(phonetic.contains(QString::fromUtf8("shén"))) << phonetic.left(200).toStdString();
    ExpectRubyRows(1);
    ClickKindArrow(1);  // another kind: no second message
    EXPECT_EQ(fixture::Messages().size(), 1u);
}

TEST_F(PhoneticWindowTest, AMissingPhoneticFontIsToldAndPinyinShowsUnicodeToneMarks) {
    ASSERT_TRUE(QFile::remove(data_.Data() + "Presdntn.ttf"));
    StartOnJohn3();
    ExpectToldOnceAndToneMarks("Can't find " + data_.Data() + "Presdntn.ttf");
}

TEST_F(PhoneticWindowTest, AFontFileOfAnotherFaceIsToldAndPinyinShowsUnicodeToneMarks) {
    const QString font = data_.Data() + "Presdntn.ttf";
    ASSERT_TRUE(QFile::remove(font));
    ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font));
    StartOnJohn3();
    ExpectToldOnceAndToneMarks(codepage::ToUnicode(UiString(260)) + font);
}

}  // namespace

namespace {

// The locative 裏 is read in the neutral tone in both kinds of pane (夜裏,
// 那裏, 哪裏 in John 3), zhuyin marking it with its dot.
TEST_F(PhoneticWindowTest, TheLocativeLiIsReadInTheNeutralTone) {
    StartOnJohn3();
    const QString li = QString::fromUtf8("裏");
    for (int position : {1, 2}) {
        const WindowRec& r = PaneAt(position);
        SCOPED_TRACE(r.Nature.toStdString());
        int found = 0;
        for (qint32 k = 1; k <= r.CellCount; ++k) {
            const PinyinCellRec& c = r.Cells[k];
            const qsizetype at = codepage::ToUnicode(c.Chars).indexOf(li);
            if (at < 0) continue;
            ++found;
            // The cell's syllables, one per character: the one of 裏 is neutral.
            const QStringList syllables = c.Syllables.split(' ', Qt::SkipEmptyParts);
            ASSERT_EQ(syllables.size(), codepage::ToUnicode(c.Chars).size()) << c.Syllables.toStdString();
            EXPECT_EQ(syllables[at].toStdString(), "li5") << codepage::ToUnicode(c.Chars).toStdString();
            if (r.Nature == "ZHUYIN") EXPECT_TRUE(c.PhoneticText.endsWith(QChar(0x02D9))) << c.PhoneticText.toStdString();
        }
        EXPECT_GE(found, 6) << "夜裏, 哪裏 and four times 那裏";
    }
}

}  // namespace
