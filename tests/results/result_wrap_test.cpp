// Wrapping of result captions and verse texts: word wrap for English, character
// wrap for Chinese with the end-of-line rules, marks cut into runs, and
// wrapping that always ends.
#include "tests/results/ResultsFixture.h"

#include "mainwindow/MainFrm.h"
#include "panes/ParseBas.h"
#include "search/FindView.h"
#include "search/FindWrap.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <functional>

namespace fixture {
namespace {

class ResultWrap : public ResultsTest {
protected:
    void SetUp() override {
        ResultsTest::SetUp();
        ShowPanes(1, 500, 400);
        TextTables().RHanziSigns = {P(QString::fromUtf8("。"))};
    }

    // The face verse text without marks is placed in.
    int Width(const QString& unicode) {
        SelectLayoutFont(PaneAt(1).FontNormal);
        return MeasureLayoutText(P(unicode));
    }

    // Lays `text` out from x 0 at a text width and left margin; the lines of the
    // line map as texts.
    QStringList Wrap(const std::function<void()>& layout, int width, int leftMargin = 0, int indent = 0) {
        WindowRec& r = PaneAt(1);
        r.TextRect.W = width;
        r.LeftMargin = leftMargin;
        r.Indent = indent;
        r.Words.assign(1, WordEntry());
        r.WordCount = 0;
        FindViewState& v = FindView();
        v.LineMap.assign(1, LineEntry());
        LineEntry first;
        first.FirstWord = 1;
        v.LineMap.push_back(first);
        v.LineMapCount = 1;
        ParseBas().CurX = 0;
        MemSurface().MemDCFont = 0;
        layout();
        QStringList lines;
        for (qint32 l = 1; l <= v.LineMapCount; ++l) {
            QString text;
            for (qint32 w = v.LineMap[size_t(l)].FirstWord; w <= v.LineMap[size_t(l)].LastWord; ++w)
                text += r.Words[size_t(w)].Text;
            lines << U(text);
        }
        return lines;
    }

    QStringList English(const QString& text, const QString& marks, int width) {
        return Wrap([&] { LayoutEnglishResultText(1, P(text), P(marks)); }, width);
    }

    // "text:tags" of every word laid out, in order.
    static QStringList Pieces() {
        QStringList pieces;
        const WindowRec& r = PaneAt(1);
        for (qint32 w = 1; w <= r.WordCount; ++w) pieces << U(r.Words[size_t(w)].Text) + ":" + r.Words[size_t(w)].Tags;
        return pieces;
    }
};

TEST_P(ResultWrap, EnglishLineEnds) {
    struct Case {
        const char* text;
        const char* marks;
        const char* fits;  // the text width is the width of this text
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"alpha beta gamma", "", "alpha beta gam", {"alpha beta ", "gamma"}},          // a word moves whole
        {"alpha beta gamma", "", "alpha beta", {"alpha beta ", "gamma"}},              // a blank at the end stays
        {"abcdefghijklmnop", "", "abcdefgh", {"abcdefgh", "ijklmnop"}},               // longer than a line: split
        {"alpha beta, gamma", "", "alpha beta", {"alpha beta,", " gamma"}},           // a comma hangs, ending the line
        {"alpha beta. gamma", "", "alpha beta", {"alpha beta.", " gamma"}},           // so does a full stop
        {"alpha beta) gamma", "", "alpha beta", {"alpha beta)", " gamma"}},           // and a closing bracket
        {"alpha beta(gamma)", "", "alpha beta", {"alpha beta", "(gamma)"}},           // "(" goes down
        {"alpha beta[gamma]", "", "alpha beta", {"alpha beta", "[gamma]"}},           // so does "["
        {"aaaa bbbb well-known", "", "aaaa bbbb well", {"aaaa bbbb ", "well-known"}},  // a hyphen takes its word
        {"aaaa bbbb well- known", "", "aaaa bbbb well", {"aaaa bbbb well-", " known"}}, // before a blank it hangs
        {"alpha betagamma", "10,5,SEARCH", "alpha betagam", {"alpha beta", "gamma"}}, // split where the marks change
    };
    for (const Case& c : cases) {
        EXPECT_EQ(English(c.text, c.marks, Width(c.fits)), c.lines) << c.text;
    }
}

// What fits at once is the longest start that MeasureLayoutText finds within
// the room, never half a GBK pair, at every room from none to all.
TEST_P(ResultWrap, TheFittingStartIsTheLongestThatMeasuresWithinTheRoom) {
    SelectLayoutFont(PaneAt(1).FontNormal);
    for (const char* unicode : {"And God said, Let there be light", "起初神创造天地。地是空虚混沌", "Abc中文 de,f"}) {
        const QString text = P(QString::fromUtf8(unicode));
        const int whole = MeasureLayoutText(text);
        for (int room = -1; room <= whole + 1; ++room) {
            qsizetype longest = 0;
            for (int chars = 1; chars <= CharCount(text); ++chars) {
                const qsizetype units = CharsToPositions(text, chars);
                if (MeasureLayoutText(text.left(units)) <= room) longest = units;
            }
            int width = -1;
            ASSERT_EQ(FittingLayoutPrefix(text, room, width), longest) << unicode << " room " << room;
            EXPECT_EQ(width, MeasureLayoutText(text.left(longest))) << unicode << " room " << room;
        }
    }
}

// The word carried to the next line stops at a Chinese character before it.
TEST_P(ResultWrap, AWordAfterAChineseCharacterIsCarriedAlone) {
    EXPECT_EQ(English("aa 中文word", "", Width("aa 中文wo")), (QStringList{"aa 中文", "word"}));
}

TEST_P(ResultWrap, AWordWiderThanTheAreaStillEnds) {
    const int narrow = Width("W") - 1;
    EXPECT_EQ(English("WWW", "", narrow), (QStringList{"W", "W", "W"})) << "one character a line";
    EXPECT_EQ(English("(((", "", Width("(") - 1), (QStringList{"(", "(", "("})) << "even a sign that never hangs";
    const QStringList caption = Wrap([&] {
        SelectLayoutFont(PaneAt(1).FontBold);
        LayoutEnglishResultCaption(1, P("Pentateuch"), "B,RESULTHEAD,2");
    }, narrow);
    EXPECT_EQ(caption.join(""), "Pentateuch");
    EXPECT_EQ(caption.size(), 10) << "placed one character a line, not stopped and not looping";
}

TEST_P(ResultWrap, ChineseLineEnds) {
    struct Case {
        const char* text;
        const char* fits;
        std::function<int(int)> margin;  // left margin from the width of the last character
        bool caption;
        QStringList lines;
    };
    const auto none = [](int) { return 0; };
    const std::vector<Case> cases = {
        // a closing sign hangs up to the margin + 1 pixel, in a caption up to the margin
        {"一二三。四", "一二三", [](int w) { return w - 1; }, false, {"一二三。", "四"}},
        {"一二三。四", "一二三", [](int w) { return w - 1; }, true, {"一二三", "。四"}},
        {"一二三。四", "一二三", [](int w) { return w; }, true, {"一二三。", "四"}},
        {"一二三。四", "一二三", none, false, {"一二三", "。四"}},
        // another character hangs while it ends at most the margin minus half its width past the text
        {"一二三四五", "一二三", none, false, {"一二三", "四五"}},
        {"一二三四五", "一二三", [](int w) { return w + (w + 1) / 2; }, false, {"一二三四", "五"}},
    };
    for (const Case& c : cases) {
        const QString last = QString::fromUtf8(c.text).mid(3, 1);
        const int margin = c.margin(Width(last));
        const int width = Width(QString::fromUtf8(c.fits));
        const QStringList lines = Wrap([&] {
            if (c.caption) {
                SelectLayoutFont(PaneAt(1).FontNormal);
                LayoutChineseResultCaption(1, P(QString::fromUtf8(c.text)), "RESULTHEAD,3");
            } else {
                LayoutChineseResultText(1, P(QString::fromUtf8(c.text)), "");
            }
        }, width, margin);
        QStringList expected;
        for (const QString& line : c.lines) expected << QString::fromUtf8(line.toUtf8());
        EXPECT_EQ(lines, expected) << c.text << " margin " << margin << (c.caption ? " caption" : "");
    }
}

TEST_P(ResultWrap, ContinuationLinesStartAtTheIndentOrAtZeroWhenTooNarrow) {
    const int width = Width("alpha beta");
    const int cell = PaneAt(1).CellWidth;
    for (const auto& [indent, x] : std::vector<std::pair<int, int>>{{4, 4}, {width - cell + 1, 0}}) {
        Wrap([&] { LayoutEnglishResultText(1, P("alpha beta gamma"), ""); }, width, 0, indent);
        const FindViewState& v = FindView();
        ASSERT_GE(v.LineMapCount, 2);
        EXPECT_EQ(PaneAt(1).Words[size_t(v.LineMap[2].FirstWord)].X, x) << "indent " << indent;
    }
}

TEST_P(ResultWrap, MarksBecomeRunsOfCodes) {
    struct Case {
        const char* marks;
        QStringList pieces;
    };
    const std::vector<Case> cases = {
        {"0,2,B|0,4,SEARCH", {"ab:B,SEARCH", "cd:SEARCH", "ef:"}},  // start together, end apart
        {"0,2,CB-7|2,2,b", {"ab:", "cd:B", "ef:"}},                  // commentary marks leave no trace
        {"2,2|4,x,I", {"abcd:", "ef:"}},                             // short of a comma: ignored; no length: nothing marked
        {"-3,2,B", {"ab:B", "cdef:"}},                               // negative values count as 0
        {"4,9,SEARCH", {"abcd:", "ef:SEARCH"}},                      // a mark past the end is cut there
    };
    for (const Case& c : cases) {
        English("abcdef", c.marks, 400);
        QStringList pieces;
        for (const QString& piece : Pieces())
            if (piece != ":" || c.pieces.contains(":")) pieces << piece;
        EXPECT_EQ(pieces, c.pieces) << c.marks;
    }
}

TEST_P(ResultWrap, ManyMarksAndRunsAreAllLaidOut) {
    QString text;
    QStringList marks;
    for (int i = 0; i < 1300; ++i) text += QChar('a' + i % 26);
    for (int i = 0; i < 1300; i += 2) marks << QString("%1,1,SEARCH").arg(i);
    const QStringList lines = English(text, marks.join('|'), 300);
    EXPECT_EQ(lines.join(""), text) << "every character of 650 marks and 1,300 runs is placed";
    int highlighted = 0;
    for (const QString& piece : Pieces())
        if (piece.endsWith(":SEARCH")) ++highlighted;
    EXPECT_GE(highlighted, 650);
}

INSTANTIATE_TEST_SUITE_P(Editions, ResultWrap, ::testing::Values(1, 2));

}  // namespace
}  // namespace fixture
