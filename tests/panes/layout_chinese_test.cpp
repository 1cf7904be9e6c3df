// Chinese line breaking: between any two characters, a last character hanging
// into the margin, closing signs never beginning a line. Every case runs in
// both editions (Unicode and GBK byte pairs).
#include "tests/panes/LayoutFixture.h"

#include "startup/Public.h"

#include <gtest/gtest.h>

namespace {

const QString kDigits = QString::fromUtf8("一二三四五六七八九十");

QString Zh(const char* utf8) { return QString::fromUtf8(utf8); }

// A Chinese pane whose characters (signs included) all measure cw pixels:
// the monospace face draws them with one CJK face, so ten fill a 10-cell line.
class ChineseBreaking : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        pane_.SetEdition(GetParam());
        pane_.SetFonts("DejaVu Sans Mono", 20);
        WindowRec& r = pane_.Rec();
        r.Chinese = -1;
        r.Nature = "BIBLE";
        cw_ = r.CellWidth;
        for (const QString& ch : (kDigits + Zh("甲乙，。」』「")).split("", Qt::SkipEmptyParts)) {
            ASSERT_EQ(pane_.Measure(ch, r.FontNormal), cw_) << ch.toStdString();
        }
        pane_.SetTextWidth(10 * cw_);
    }
    // A section-title row: it starts at x 0 and has no first-line indent.
    QStringList LayOut(const QString& text, int margin, const std::vector<MarkEntry>& marks = {}) {
        pane_.Rec().LeftMargin = margin;
        pane_.AddRow(text, "", "T003:001:1", marks);
        pane_.Layout();
        EXPECT_EQ(pane_.Faults(), QStringList());
        return pane_.Lines();
    }
    LayoutPane pane_;
    int cw_ = 0;
};

struct BreakCase {
    const char* name;
    QString text;
    int marginInCells2;  // left margin in half cells (+ extra pixels below)
    int marginExtra;
    QStringList lines;
};

TEST_P(ChineseBreaking, LineEndsFollowTheSignRules) {
    const BreakCase cases[] = {
        {"a closing sign that fits the margin hangs", kDigits + Zh("。甲乙"), 2, 0,
         {kDigits + Zh("。"), Zh("甲乙")}},
        {"a closing sign that does not fit takes the character before it down", kDigits + Zh("。甲乙"), 0, 3,
         {Zh("一二三四五六七八九"), Zh("十|。甲乙")}},
        {"closing signs hang together while they fit", kDigits + Zh("」。甲"), 4, 0,
         {kDigits + Zh("」。"), Zh("甲")}},
        {"a sign that no longer fits takes the character and the signs after it down",
         kDigits + Zh("」。』甲"), 4, 0, {Zh("一二三四五六七八九"), Zh("十」。|』甲")}},
        {"an opening quote goes down with the character before it", Zh("一二三四五六七八九「」甲"), 0, 3,
         {Zh("一二三四五六七八"), Zh("九「|」甲")}},
        {"a row may begin with a closing sign", Zh("。一二"), 0, 3, {Zh("。一二")}},
        {"carrying back would empty the only piece: the sign begins the next line",
         QString(11, QChar(0x300D)) + Zh("甲"), 0, 3, {QString(10, QChar(0x300D)), Zh("」甲")}},
        {"mixed Chinese and Latin breaks between any two characters", Zh("一二三四五六七八abcdef"), 0, 3,
         {Zh("一二三四五六七八abc"), "def"}},
    };
    for (const BreakCase& c : cases) {
        pane_.ClearRows();
        const int margin = c.marginInCells2 * cw_ / 2 + c.marginExtra;
        EXPECT_EQ(LayOut(c.text, margin), c.lines) << c.name;
    }
}

TEST_P(ChineseBreaking, AnOrdinaryCharacterHangsOnlyWhenHalfOfItFitsInsideTheMargin) {
    const int enough = (3 * cw_ + 1) / 2;  // cw + cw / 2 <= margin, rounded up
    EXPECT_EQ(LayOut(kDigits + Zh("甲乙"), enough), QStringList({kDigits + Zh("甲"), Zh("乙")}));
    pane_.ClearRows();
    EXPECT_EQ(LayOut(kDigits + Zh("甲乙"), enough - 1), QStringList({kDigits, Zh("甲乙")}));
}

TEST_P(ChineseBreaking, CarriedTextKeepsTheCodesAndTheWidthOfItsOwnRun) {
    WindowRec& r = pane_.Rec();
    // A real CJK bold face draws its ideographs as wide as the plain ones: a
    // bold font two pixels taller gives the run a width of its own.
    platform::LOGFONT lf;
    lf.lfHeight = r.FontSize + 2;
    lf.lfWeight = 700;
    lf.lfFaceName = r.FontName;
    platform::DeleteObject(r.FontBold);
    r.FontBold = platform::CreateFontIndirect(lf);
    const int bold = pane_.Measure(Zh("十"), r.FontBold);
    ASSERT_NE(bold, cw_) << "the case needs a bold face of another width";
    pane_.SetTextWidth(9 * cw_ + bold);
    const QStringList lines = LayOut(kDigits + Zh("。甲"), 3, {{9, 1, "B"}});
    ASSERT_EQ(lines, QStringList({Zh("一二三四五六七八九"), Zh("十|。甲")}));
    const std::vector<WordEntry> second = pane_.Pieces(2);
    EXPECT_EQ(second[0].Tags, "B");
    EXPECT_EQ(second[0].X, 0);
    EXPECT_EQ(second[0].Width, bold);
    EXPECT_EQ(second[1].Tags, "");
    EXPECT_EQ(second[1].X, bold);
}

TEST_P(ChineseBreaking, AVerseNumberRunIsNeverHalvedButMovesWhole) {
    WindowRec& r = pane_.Rec();
    const int digit = pane_.Measure("1", r.FontSmall);
    pane_.SetTextWidth(10 * cw_ + digit);  // "1" would still fit, "16" does not
    const QStringList lines = LayOut(kDigits + Zh("16甲"), 3, {{10, 2, "VERSE"}});
    EXPECT_EQ(lines, QStringList({kDigits, Zh("16|甲")}));
    EXPECT_EQ(pane_.Pieces(2)[0].Tags, "VERSE");
}

TEST_P(ChineseBreaking, AnyPieceThatFitsNowhereTakesALineOfItsOwnAndLayoutEnds) {
    // A comment tag wider than the whole text area.
    pane_.SetTextWidth(3 * cw_);
    EXPECT_EQ(LayOut(Zh("甲[123456789012]乙"), 3, {{1, 14, "C12"}}),
              QStringList({Zh("甲"), "[123456789012]", Zh("乙")}));
    // Characters each wider than the text area (CellWidth is what the pane measured).
    pane_.ClearRows();
    pane_.Rec().CellWidth = cw_ / 2;
    pane_.SetTextWidth(cw_ - 2);
    EXPECT_EQ(LayOut(Zh("甲乙」丙"), 3), QStringList({Zh("甲"), Zh("乙"), Zh("」"), Zh("丙")}));
}

TEST_P(ChineseBreaking, TheRealSampleNeverBeginsALineWithAClosingSign) {
    pane_.SetFonts("MingLiU", 22);
    const auto verses = ChineseSampleChapter(43, 3);
    ASSERT_GE(verses.size(), 30u) << "the Chinese sample text was not found";
    WindowRec& r = pane_.Rec();
    r.LabelWidth = pane_.Measure("36", r.FontSmall) + 6;
    r.LeftMargin = 5;
    for (const auto& [label, text] : verses) pane_.AddRow(text, label, "3:" + label);
    for (const int width : {180, 247, 333, 421, 600}) {
        pane_.SetTextWidth(width);
        pane_.Layout();
        EXPECT_EQ(pane_.Faults(), QStringList()) << width;
        for (qint32 row = 1; row <= r.RowCount; ++row) {
            for (qint32 l = r.Rows[row].FirstLine; l <= r.Rows[row].LastLine; ++l) {
                QString text;
                for (qint32 w = r.Lines[l].FirstWord; w <= r.Lines[l].LastWord; ++w) text += r.Words[w].Text;
                if (l > r.Rows[row].FirstLine) {
                    EXPECT_FALSE(IsRhzSign(CharLeft(text, 1))) << "width " << width << " line " << l;
                }
                const WordEntry& last = r.Words[r.Lines[l].LastWord];
                EXPECT_LE(last.X + last.Width, width + r.LeftMargin + 1) << "width " << width << " line " << l;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ChineseBreaking, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 2 ? "Palvo" : "Ketrin");
                         });

}  // namespace
