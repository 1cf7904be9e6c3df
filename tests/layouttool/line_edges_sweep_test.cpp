// The line edges a reader expects, on every line of the bundled chapters as a
// pane loads them from the built data (verse by verse and by paragraph, both
// Chinese editions of the text and both English versions, and the English
// introductions of the same books, in both program editions), re-wrapped at
// text widths from 300 to 1000 pixels:
//  - a continuation line begins neither with a blank nor with closing
//    punctuation;
//  - a line that the row continues after ends neither with an opening bracket
//    or quote nor with a verse number;
//  - a word is not cut after an apostrophe ("LORD’s") or a reference after its
//    colon ("13:1");
//  - the row's pieces still spell its text, one after the other;
//  - in a pinyin and a zhuyin pane (release "2.0"), the same edges on the
//    character line of every pair of lines and on the phonetic line above it,
//    which breaks where its character line breaks (widths in steps of
//    kRubyWidthStep).
// The widths go up in steps of kWidthStep: a prime step shifts every break of
// a chapter against the text from one width to the next, so each kind of
// break is met many times over (the table tests in tests/panes pin each one).
// LUMORA_EDGE_SWEEP=all also sweeps every chapter of the English versions,
// and the Chinese ones, at every width (the better part of an hour; by hand).
#include "tools/common/ToolData.h"
#include "tools/layout/LayoutTool.h"

#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "startup/BibleBas.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

constexpr int kFirstWidth = 300;
constexpr int kLastWidth = 1000;
constexpr int kWidthStep = 7;
// Phonetic panes measure every cell again at each width: a wider step.
constexpr int kRubyWidthStep = 23;
// A pane's text width is its width less the scroll column and two margins.
constexpr int kPaneChrome = 11 + 2 * 20;

struct Chapter {
    int book;
    int chapter;
};
// The chapters the Chinese sample holds, in every version.
const Chapter kSampleChapters[] = {{1, 1}, {19, 23}, {43, 3}, {46, 13}};
const char* const kVersions[] = {"cunpshen", "cunpgod", "kjv", "gnt"};

enum class Shown { ByVerse, ByParagraph, Introduction };

bool IsOneOf(const QString& ch, const char* list) { return QString::fromUtf8(list).contains(ch) && ch.size() == 1; }
bool IsBlank(const QString& ch) { return IsOneOf(ch, " \u3000"); }
bool IsCloser(const QString& ch) {
    return IsOneOf(ch, ":;,.!?)]”’，。、；：？！…）」』》〉】〕］｝");
}
bool IsOpener(const QString& ch) { return IsOneOf(ch, "「『（《“‘(["); }
bool IsLetter(const QString& ch) { return ch.size() == 1 && ch.at(0).isLetterOrNumber() && ch.at(0).unicode() < 0x80; }
bool IsDigit(const QString& ch) { return ch.size() == 1 && ch.at(0).isDigit(); }

// One display line as Unicode: its text, and whether its last piece with
// anything but blanks is a verse number.
struct ShownLine {
    QString text;
    bool endsWithVerseNumber = false;
};

ShownLine LineOf(const WindowRec& r, qint32 line) {
    ShownLine shown;
    for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) {
        const QString text = codepage::ToUnicode(r.Words[w].Text);
        shown.text += text;
        if (!text.trimmed().remove(QChar(0x3000)).isEmpty()) {
            shown.endsWithVerseNumber = r.Words[w].Tags.split(',').contains("VERSE");
        }
    }
    return shown;
}

QString Trailing(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && IsBlank(text.mid(end - 1, 1))) --end;
    return end > 0 ? text.mid(end - 1, 1) : QString();
}

// What breaks the rules in the pane at position 1, one text per fault.
QStringList EdgeFaults(const WindowRec& r) {
    QStringList faults;
    for (qint32 row = 1; row <= r.RowCount; ++row) {
        const VerseEntry& v = r.Rows[row];
        ShownLine line = LineOf(r, v.FirstLine);
        for (qint32 l = v.FirstLine; l <= v.LastLine; ++l) {
            QStringList found;
            if (l > v.FirstLine && IsBlank(line.text.left(1))) found << "begins with a blank";
            if (l > v.FirstLine && IsCloser(line.text.left(1))) found << "begins with a closing mark";
            ShownLine next;
            if (l < v.LastLine) {
                next = LineOf(r, l + 1);
                if (IsOpener(Trailing(line.text))) found << "ends with an opening mark";
                if (line.endsWithVerseNumber) found << "ends with a verse number";
                const QString after = next.text.left(1);
                const QString last = line.text.right(1);
                const QString before = line.text.right(2).left(1);
                if ((last == ":" && IsDigit(before) && IsDigit(after)) ||
                    ((last == "'" || last == QString::fromUtf8("’")) && IsLetter(before) && IsLetter(after))) {
                    found << "cuts a word after " + last;
                }
            }
            for (const QString& f : found) faults << QString("row %1 line %2 \"%3\": %4").arg(row).arg(l).arg(line.text, f);
            line = next;
        }
    }
    return faults;
}

// The row's pieces spell its text (a verse label piece left out), each piece
// beginning where the one before it on the line ends.
QStringList SpellingFaults(const WindowRec& r) {
    QStringList faults;
    for (qint32 row = 1; row <= r.RowCount; ++row) {
        const VerseEntry& v = r.Rows[row];
        const qint32 label = r.LabelWidth > 0 && !v.Text.isEmpty() ? r.Lines[v.FirstLine].FirstWord : 0;
        QString spelt;
        for (qint32 l = v.FirstLine; l <= v.LastLine; ++l) {
            for (qint32 w = r.Lines[l].FirstWord; w <= r.Lines[l].LastWord; ++w) {
                const WordEntry& piece = r.Words[w];
                if (w > r.Lines[l].FirstWord && piece.X != r.Words[w - 1].X + r.Words[w - 1].Width) {
                    faults << QString("row %1 line %2: a piece does not follow the one before").arg(row).arg(l);
                }
                if (w != label) spelt += piece.Text;
            }
        }
        if (spelt != v.Text) faults << QString("row %1: the pieces spell \"%2\"").arg(row).arg(codepage::ToUnicode(spelt));
    }
    return faults;
}

// The same edges in a phonetic pane, between each two cells that the layout
// put on different lines: there the line pairs break, and each cell stands on
// the character line right below its phonetic line.
QStringList RubyEdgeFaults(const WindowRec& r) {
    QStringList faults;
    const auto first = [](const QString& text) { return text.left(1); };
    for (qint32 row = 1; row <= r.RowCount; ++row) {
        const VerseEntry& v = r.Rows[row];
        for (qint32 k = v.FirstCell; k <= v.LastCell; ++k) {
            const PinyinCellRec& cell = r.Cells[k];
            if (cell.PhoneticLine + 1 != cell.CharLine)
                faults << QString("row %1 cell %2: not on the line below its phonetic line").arg(row).arg(k);
            if (k == v.LastCell || r.Cells[k + 1].CharLine == cell.CharLine) continue;
            const PinyinCellRec& next = r.Cells[k + 1];
            const QString chars = LineOf(r, next.CharLine).text, phonetic = LineOf(r, next.PhoneticLine).text;
            const QString ended = LineOf(r, cell.CharLine).text;
            QStringList found;
            if (IsBlank(first(chars)) || IsBlank(first(phonetic))) found << "begins with a blank";
            if (IsCloser(first(chars)) || IsCloser(first(phonetic))) found << "begins with a closing mark";
            if (IsOpener(Trailing(ended))) found << "ends with an opening mark";
            if (cell.CellTag == "VERSE") found << "ends with a verse number";
            for (const QString& f : found)
                faults << QString("row %1 \"%2\" over \"%3\" after \"%4\": %5").arg(row).arg(phonetic, chars, ended, f);
        }
    }
    return faults;
}

void ResetProgramModules() {
    ResetWindowBasForTests();
    ResetParseBasForTests();
    ResetBibleBasForTests();
    ResetVersionBasForTests();
    ResetTextTablesForTests();
    ResetMainBasForTests();
}

class LineEdgesOverTheBundledChapters : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const QString build = qEnvironmentVariable("LUMORA_BUILD_DIR");
        if (!QFileInfo::exists(build + "/data/kjv.idx")) GTEST_SKIP() << "the data set was not built";
        SetCurrentEdition(GetParam() == 2 ? PalvoEdition() : KetrinEdition());
        ResetProgramModules();
        if (PhoneticPanes()) FixRelease("2.0");
        qputenv("LUMORA_APP_DIR", build.toUtf8());
        QString error;
        ASSERT_TRUE(tooldata::OpenProgramData(error)) << error.toStdString();
    }
    void TearDown() override {
        ResetProgramModules();
        SetCurrentEdition(KetrinEdition());
    }
    // Whether the test lays out pinyin and zhuyin panes (of release "2.0"):
    // the tests of PhoneticLineEdges.
    static bool PhoneticPanes() {
        const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        return suite.find("PhoneticLineEdges") != std::string::npos;
    }

    // Loads the chapter once and re-wraps it at every width of the sweep;
    // the faults found, each with its place.
    static QStringList SweepChapter(const char* version, Chapter c, Shown shown, int step,
                                    const QString& kind = QString()) {
        layouttool::Options options;
        options.kind = kind;
        options.version = version;
        options.position = QString("%1:%2").arg(c.book).arg(c.chapter);
        options.paragraph = shown == Shown::ByParagraph;
        options.intro = shown == Shown::Introduction;
        options.width = kFirstWidth;
        QString error;
        if (!layouttool::LoadPane(options, error)) return {error};
        WindowRec& r = PaneAt(1);
        QStringList faults;
        for (int width = kFirstWidth; width <= kLastWidth; width += step) {
            r.Width = width + kPaneChrome;
            RelayoutWindow(1);
            const char* const names[] = {"by verse", "by paragraph", "introduction"};
            const QString where = QString("%1 %2 %3 %4 width %5: ")
                                      .arg(version, kind, options.position, names[int(shown)])
                                      .arg(width);
            if (r.TextRect.W != width || r.LineCount == 0) {
                faults << where + QString("laid out at %1 with %2 lines").arg(r.TextRect.W).arg(r.LineCount);
                continue;
            }
            const QStringList found = kind.isEmpty() ? EdgeFaults(r) + SpellingFaults(r) : RubyEdgeFaults(r);
            for (const QString& f : found) faults << where + f;
        }
        return faults;
    }
};

TEST_P(LineEdgesOverTheBundledChapters, HoldOnEveryLineAtEveryWidth) {
    QStringList faults;
    int swept = 0;
    for (const char* version : kVersions) {
        for (const Chapter& c : kSampleChapters) {
            for (const Shown shown : {Shown::ByVerse, Shown::ByParagraph}) {
                faults << SweepChapter(version, c, shown, kWidthStep);
                ++swept;
            }
        }
    }
    for (const Chapter& c : kSampleChapters) {
        faults << SweepChapter("gnt", {c.book, 1}, Shown::Introduction, kWidthStep);
        ++swept;
    }
    EXPECT_EQ(swept, 36);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                  << faults.mid(0, 20).join('\n').toStdString();
}

// The Chinese sample chapters in pinyin panes, then in zhuyin panes: each
// kind a test of its own, as each is a sweep of its own length.
class PhoneticLineEdges : public LineEdgesOverTheBundledChapters {
protected:
    void SweepEveryChapterIn(const char* kind) {
        if (!QFileInfo::exists(qEnvironmentVariable("LUMORA_BUILD_DIR") + "/data/py.dll"))
            GTEST_SKIP() << "the data set has no phonetic text";
        QStringList faults;
        int swept = 0;
        for (const char* version : {"cunpshen", "cunpgod"}) {
            for (const Chapter& c : kSampleChapters) {
                for (const Shown shown : {Shown::ByVerse, Shown::ByParagraph}) {
                    faults << SweepChapter(version, c, shown, kRubyWidthStep, kind);
                    ++swept;
                }
            }
        }
        EXPECT_EQ(swept, 16);
        EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                      << faults.mid(0, 20).join('\n').toStdString();
    }
};

TEST_P(PhoneticLineEdges, HoldInPinyinPanesOnEveryLineAtEveryWidth) { SweepEveryChapterIn("PINYIN"); }
TEST_P(PhoneticLineEdges, HoldInZhuyinPanesOnEveryLineAtEveryWidth) { SweepEveryChapterIn("ZHUYIN"); }

// Every bundled chapter at every width; only when asked for.
TEST_P(LineEdgesOverTheBundledChapters, HoldOverEveryChapterAtEveryWidthWhenAskedFor) {
    if (qEnvironmentVariable("LUMORA_EDGE_SWEEP") != "all") GTEST_SKIP() << "set LUMORA_EDGE_SWEEP=all";
    QStringList faults;
    for (const char* version : {"cunpshen", "cunpgod"}) {
        for (const Chapter& c : kSampleChapters) {
            for (const Shown shown : {Shown::ByVerse, Shown::ByParagraph}) faults << SweepChapter(version, c, shown, 1);
        }
    }
    for (const Chapter& c : kSampleChapters) faults << SweepChapter("gnt", {c.book, 1}, Shown::Introduction, 1);
    for (const char* version : {"kjv", "gnt"}) {
        for (int book = 1; book <= 66; ++book) {
            for (int chapter = 1; chapter <= BibleBas().VolChapterSum[book]; ++chapter) {
                for (const Shown shown : {Shown::ByVerse, Shown::ByParagraph}) {
                    faults << SweepChapter(version, {book, chapter}, shown, 1);
                }
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first:\n"
                                  << faults.mid(0, 40).join('\n').toStdString();
}

std::string EditionName(const ::testing::TestParamInfo<int>& info) { return info.param == 2 ? "Palvo" : "Ketrin"; }
INSTANTIATE_TEST_SUITE_P(Editions, LineEdgesOverTheBundledChapters, ::testing::Values(1, 2), EditionName);
INSTANTIATE_TEST_SUITE_P(Editions, PhoneticLineEdges, ::testing::Values(1, 2), EditionName);

}  // namespace
