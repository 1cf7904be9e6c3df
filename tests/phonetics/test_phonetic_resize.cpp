// The real main window under release "2.0": a pane keeps its verse at the top
// when the window changes size, in pinyin, zhuyin and plain panes, verse by
// verse and by paragraph.
#include "tests/common/MainWindowFixture.h"

#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "startup/MainBas.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct PaneCase {
    const char* kind;
    bool paragraph;
};

void PrintTo(const PaneCase& c, std::ostream* out) { *out << c.kind << (c.paragraph ? " by paragraph" : " by verse"); }

class PhoneticResize : public ::testing::TestWithParam<PaneCase> {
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
    // One pane of the 神 edition at John 3:16 (or `verse`) in the case's kind and layout.
    void StartAtJohn316(int verse = 16) {
        const PaneCase& c = GetParam();
        data_.Start({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", QString("43:3:%1").arg(verse)}, {"Volume1", "43"},
                     {"Chapter1", "3"}, {"Nature1_1", c.kind}, {"ParaghFlag1_1", c.paragraph ? "True" : "False"}});
    }
    fixture::BuiltDataWindow data_;
};

// The line of the verse number `verse` (the character line in a phonetic pane); 0 when none.
qint32 LineOfVerseNumber(const WindowRec& r, int verse) {
    for (qint32 line = 1; line <= r.LineCount; ++line)
        for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w)
            if (r.Words[w].Tags.split(',').contains("VERSE") && r.Words[w].Text.trimmed() == QString::number(verse))
                return line;
    return 0;
}

// The window given another size from outside (as a window manager's restore or
// a drag of its edge gives it) lays the pane out again with verse 16 still on
// its page, and the position it remembers is still the verse at its top.
TEST_P(PhoneticResize, APaneKeepsItsVerseWhenTheWindowChangesSize) {
    StartAtJohn316();
    const WindowRec& r = PaneAt(1);
    ASSERT_EQ(r.Nature, QString(GetParam().kind));
    ASSERT_EQ(r.ParaghFlag != 0, GetParam().paragraph);
    const auto verse16Shown = [&r] {
        const qint32 line = LineOfVerseNumber(r, 16);
        return line > 0 && r.FirstDrawnLine <= line && line <= r.LastDrawnLine;
    };
    ASSERT_TRUE(verse16Shown()) << "the pane opens at verse 16";
    ASSERT_GT(r.FirstDrawnLine, 1);
    qint32 width = r.LayoutWidth;
    for (const QSize size : {QSize(900, 640), QSize(700, 600), QSize(1024, 768)}) {
        const int top = GetTopVerse(1);
        EXPECT_GT(top, 1) << "before " << size.width() << " px the pane's place is the chapter's start";
        MainFrm::Widget()->resize(size);
        ASSERT_TRUE(fixture::WaitFor([&] { return r.LayoutWidth != width && MainBas().BusyFlag == 0; }))
            << "the pane was laid out again for " << size.width() << " px";
        EXPECT_TRUE(verse16Shown()) << "at " << size.width() << " px the page shows lines " << r.FirstDrawnLine
                                    << " to " << r.LastDrawnLine << ", verse 16 stands on line "
                                    << LineOfVerseNumber(r, 16) << "; its top verse is " << GetTopVerse(1);
        EXPECT_EQ(r.Code, QString("43:3:%1").arg(top)) << "at " << size.width() << " px";
        width = r.LayoutWidth;
    }
}

INSTANTIATE_TEST_SUITE_P(KindsAndLayouts, PhoneticResize,
                         ::testing::Values(PaneCase{"PINYIN", true}, PaneCase{"ZHUYIN", true},
                                           PaneCase{"PINYIN", false}, PaneCase{"ZHUYIN", false},
                                           PaneCase{"BIBLE", true}, PaneCase{"BIBLE", false}),
                         [](const auto& info) {
                             return std::string(info.param.kind) + (info.param.paragraph ? "ByParagraph" : "ByVerse");
                         });

}  // namespace

namespace {

// A phonetic pane at 1024 x 768 and 700 x 600 paged through John 3 with the
// Page Down key: every page begins with a phonetic line and ends with the
// character line of its last pair, and the last page shows the chapter's last
// line.
class PhoneticPages : public PhoneticResize {};

// The phonetic lines drawn on the page whose character line is not.
QStringList CutPairs(const WindowRec& r) {
    QStringList cut;
    for (qint32 k = 1; k <= r.CellCount && k < qint32(r.Cells.size()); ++k) {
        const PinyinCellRec& c = r.Cells[size_t(k)];
        if (c.PhoneticLine >= r.FirstDrawnLine && c.PhoneticLine <= r.LastDrawnLine && c.CharLine > r.LastDrawnLine)
            cut << QString("%1/%2").arg(c.PhoneticLine).arg(c.CharLine);
    }
    cut.removeDuplicates();
    return cut;
}

TEST_P(PhoneticPages, EveryPageEndsOnAWholePair) {
    StartAtJohn316(1);
    const WindowRec& r = PaneAt(1);
    for (const QSize size : {QSize(1024, 768), QSize(700, 600)}) {
        const qint32 width = r.LayoutWidth;
        MainFrm::Widget()->resize(size);
        ASSERT_TRUE(fixture::WaitFor([&] { return r.LayoutWidth != width && MainBas().BusyFlag == 0; }))
            << "the pane was laid out again for " << size.width() << " px";
        ASSERT_EQ(r.HasScroll, -1) << "John 3 takes more than a page";
        // From the chapter's start, page by page to its end.
        for (int page = 0; page < 40 && r.FirstDrawnLine > 1; ++page) {
            const qint32 top = r.FirstDrawnLine;
            fixture::UserKey(MainFrm::Widget(), Qt::Key_PageUp);
            ASSERT_TRUE(fixture::WaitFor([&] { return r.FirstDrawnLine != top && MainBas().BusyFlag == 0; }))
                << "Page Up moved back from line " << top;
        }
        ASSERT_EQ(r.FirstDrawnLine, 1);
        for (int page = 0; page < 40; ++page) {
            SCOPED_TRACE(QString("%1 px, page from line %2 to %3 of %4")
                             .arg(size.width()).arg(r.FirstDrawnLine).arg(r.LastDrawnLine).arg(r.LineCount)
                             .toStdString());
            EXPECT_EQ(CutPairs(r).join(' ').toStdString(), "") << "phonetic lines without their characters";
            EXPECT_GE(r.LastDrawnLine, r.FirstDrawnLine + r.LinesPerPage - 2) << "a page shows all it can";
            if (r.LastDrawnLine >= r.LineCount) break;
            const qint32 top = r.FirstDrawnLine;
            fixture::UserKey(MainFrm::Widget(), Qt::Key_PageDown);
            ASSERT_TRUE(fixture::WaitFor([&] { return r.FirstDrawnLine != top && MainBas().BusyFlag == 0; }))
                << "Page Down moved on";
        }
        EXPECT_EQ(r.LastDrawnLine, r.LineCount) << "the last page shows the chapter's last line";
    }
}

INSTANTIATE_TEST_SUITE_P(PhoneticKinds, PhoneticPages,
                         ::testing::Values(PaneCase{"PINYIN", true}, PaneCase{"ZHUYIN", true},
                                           PaneCase{"PINYIN", false}, PaneCase{"ZHUYIN", false}),
                         [](const auto& info) {
                             return std::string(info.param.kind) + (info.param.paragraph ? "ByParagraph" : "ByVerse");
                         });

}  // namespace
