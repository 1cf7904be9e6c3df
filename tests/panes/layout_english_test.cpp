// English line breaking: between words; punctuation and spaces hang past the
// right edge, opening signs go down, a word that does not fit goes down whole.
#include "tests/panes/LayoutFixture.h"

#include <gtest/gtest.h>

namespace {

// A monospace face: every Latin character is cw pixels, so a line of the
// 10-character text width holds exactly ten.
class EnglishBreaking : public ::testing::Test {
protected:
    // The expected lines in the cases are written for ten characters of 10 pixels in a 100-pixel
    // line, so the widths are checked before anything is laid out. A failed ASSERT here keeps the
    // test body from running, which points to the font rather than to the breaking rules.
    void SetUp() override {
        pane_.SetFonts("DejaVu Sans Mono", 20);
        cw_ = pane_.Measure("M", pane_.Rec().FontNormal);
        ASSERT_EQ(cw_, 10) << "the cases assume 10-pixel characters (the hanging limit)";
        for (const char* ch : {"i", " ", ",", "\"", "-", "(", "\xC3\xA9"}) {
            ASSERT_EQ(pane_.Measure(QString::fromUtf8(ch), pane_.Rec().FontNormal), cw_) << ch;
        }
        // Bold must be as wide as plain, or the cases with "B" marks would break at other
        // characters.
        ASSERT_EQ(pane_.Measure("ab", pane_.Rec().FontBold), 2 * cw_);
        pane_.SetTextWidth(10 * cw_);
    }
    // A section-title row: it starts at x 0.
    QStringList LayOut(const QString& text, const std::vector<MarkEntry>& marks = {}) {
        pane_.ClearRows();
        pane_.AddRow(text, "", "T001:001:1", marks);
        pane_.Layout();
        EXPECT_EQ(pane_.Faults(), QStringList()) << text.toStdString();
        return pane_.Lines();
    }
    LayoutPane pane_;
    int cw_ = 0;
};

struct EnglishCase {
    const char* name;
    QString text;
    std::vector<MarkEntry> marks;
    // Expected lines with "|" between pieces; a blank that hangs at the end of a line is part of
    // the expected text.
    QStringList lines;
};

// The last cases show how far a word is carried. In "xxxx abcdefgh" the line is full after "e".
// With only "ab" bold, the carry stops at the change of codes and "cdefgh" goes down alone; when
// "ab" and "cdefgh" are two runs with the same code, the carry passes through both and takes the
// whole word.
TEST_F(EnglishBreaking, LineEndsFollowTheCharacterRules) {
    const EnglishCase cases[] = {
        {"a word that does not fit goes down, the space before it stays", "aaaa bbbbbbb", {},
         {"aaaa ", "bbbbbbb"}},
        {"a space at the edge hangs", "aaaaaaaaaa bbb", {}, {"aaaaaaaaaa ", "bbb"}},
        {"a full stop hangs, and the space after it: the next line begins with the word", "aaaaaaaaaa. bb", {},
         {"aaaaaaaaaa. ", "bb"}},
        {"a closing bracket hangs", "aaaaaaaaaa)", {}, {"aaaaaaaaaa)"}},
        {"an opening bracket goes down", "aaaaaaaaa (b)", {}, {"aaaaaaaaa ", "(b)"}},
        {"a colon hangs as a semicolon does", "aaaaaaaaaa:b", {}, {"aaaaaaaaaa:", "b"}},
        {"a closing quote after a letter hangs", "aaaaaaaaaa\"b", {}, {"aaaaaaaaaa\"", "b"}},
        {"an opening quote after a space goes down", "aaaaaaaaa \"b\"", {}, {"aaaaaaaaa ", "\"b\""}},
        {"a hyphen between words takes the first word down", "aaaa bbbbb-ccc", {}, {"aaaa ", "bbbbb-ccc"}},
        {"a hyphen that ends its run hangs", "aaaa bbbbb-", {}, {"aaaa bbbbb-"}},
        {"a hyphen before a space hangs, and the space too", "aaaa bbbbb- cc", {}, {"aaaa bbbbb- ", "cc"}},
        {"a word longer than the line is cut, no hyphen added", "abcdefghijklmno", {}, {"abcdefghij", "klmno"}},
        {"an accented letter takes the word before it down", QString::fromUtf8("aaaa bbbbbé"), {},
         {"aaaa ", QString::fromUtf8("bbbbbé")}},
        {"an accented letter after a space goes down alone", QString::fromUtf8("aaaaaaaaa é"), {},
         {"aaaaaaaaa ", QString::fromUtf8("é")}},
        {"only the part of the word with the last piece's codes goes down", "xxxx abcdefgh", {{5, 2, "B"}},
         {"xxxx |ab", "cdefgh"}},
        {"a word split by a run boundary breaks there", "xxxxxxxxabcd", {{8, 2, "B"}}, {"xxxxxxxx|ab", "cd"}},
        {"a word of two runs with the same codes goes down whole", "xxxx abcdefgh", {{5, 2, "B"}, {7, 6, "B"}},
         {"xxxx ", "abcdefgh"}},
    };
    // EXPECT rather than ASSERT, so one failing case does not hide those after it.
    for (const EnglishCase& c : cases) EXPECT_EQ(LayOut(c.text, c.marks), c.lines) << c.name;
}

TEST_F(EnglishBreaking, AVerseNumberRunIsNeverHalvedButMovesWhole) {
    const int digit = pane_.Measure("1", pane_.Rec().FontSmall);
    ASSERT_LE(9 * cw_ + digit, 10 * cw_) << "\"1\" alone would still fit after nine characters";
    // The first nine characters take 90 of the 100 pixels, leaving room for one small digit. The
    // number still goes down undivided, and " bb" follows as a piece of its own because the mark
    // ends after "12".
    EXPECT_EQ(LayOut("aaaaaaaa 12 bb", {{9, 2, "VERSE"}}), QStringList({"aaaaaaaa ", "12| bb"}));
}

// At size 22 the characters pass the 10-pixel limit, so the comma and the quote begin the next
// line, the word before them being the only one on its line. The blank in the last check still
// hangs, so the limit does not apply to it.
TEST_F(EnglishBreaking, PunctuationWiderThanTenPixelsDoesNotHang) {
    pane_.SetFonts("DejaVu Sans Mono", 22);
    const int cw = pane_.Measure(",", pane_.Rec().FontNormal);
    ASSERT_GT(cw, 10);
    // The faces have changed, so the width is set again to keep ten characters to a line.
    pane_.SetTextWidth(10 * cw);
    EXPECT_EQ(LayOut("aaaaaaaaaa,b"), QStringList({"aaaaaaaaaa", ",b"}));
    EXPECT_EQ(LayOut("aaaaaaaaaa\"b"), QStringList({"aaaaaaaaaa", "\"b"}));
    EXPECT_EQ(LayOut("aaaaaaaaaa b"), QStringList({"aaaaaaaaaa ", "b"}));
}

TEST_F(EnglishBreaking, APieceLeftBehindIsMeasuredAgainInItsOwnFace) {
    // The word begins in a bold piece: only the plain part goes down, and the
    // bold piece that stays keeps its bold width.
    pane_.SetFonts("verdana", 22);
    WindowRec& r = pane_.Rec();
    const int boldWidth = pane_.Measure("ear", r.FontBold);
    // With equal widths, a piece measured in the wrong face would go unnoticed.
    ASSERT_NE(boldWidth, pane_.Measure("ear", r.FontNormal));
    // Exactly enough for "Give earin", so "g" is the first character that does not fit. The plain
    // "in" then goes down with it, while the bold "ear" stays.
    pane_.SetTextWidth(pane_.Measure("Give ", r.FontNormal) + boldWidth + pane_.Measure("in", r.FontNormal));
    ASSERT_EQ(LayOut("Give earing to", {{5, 3, "B"}}), QStringList({"Give |ear", "ing to"}));
    // Lines count from 1 but the returned pieces from 0: this is the second piece of the first
    // line.
    EXPECT_EQ(pane_.Pieces(1)[1].Width, boldWidth);
    EXPECT_EQ(pane_.Pieces(2)[0].X, 0);
}

// Works on a hand-built record without calling Layout, so the line and its pieces must be put in
// place before each call.
TEST_F(EnglishBreaking, TakeTrailingWordStopsAtOtherCodesAndGivesNothingForAOneWordLine) {
    WindowRec& r = pane_.Rec();
    r.Lines.push_back(LineEntry{1, 0});
    r.LineCount = 1;
    // Keeps Words and WordCount in step. Only text and codes are filled in.
    auto piece = [&r](const QString& text, const QString& tags) {
        WordEntry w;
        w.Text = text;
        w.Tags = tags;
        r.Words.push_back(w);
        ++r.WordCount;
    };
    piece("xx ab", "");
    piece("cd", "I");
    piece("ef", "");
    piece("gh", "");
    // Going back from the end, "gh" and "ef" have the same codes and no blank, and "cd" stops the
    // walk with its "I". The two pieces come back joined in reading order and leave the record, so
    // the count falls from 4 to 2.
    EXPECT_EQ(TakeTrailingWord(), "efgh");
    EXPECT_EQ(r.WordCount, 2);
    EXPECT_EQ(r.Words[2].Text, "cd");

    // Pieces are numbered from 1, so element 0 is kept and the next piece lands at index 1 again.
    r.Words.resize(1);
    r.WordCount = 0;
    piece("abc", "B");
    piece("def", "B");
    // The word reaches back to the start of the line. Taking it would leave the line empty, so
    // nothing is returned and both pieces stay as they were.
    EXPECT_EQ(TakeTrailingWord(), "");
    EXPECT_EQ(r.WordCount, 2);
    EXPECT_EQ(r.Words[1].Text, "abc");
    EXPECT_EQ(r.Words[2].Text, "def");

    r.Words.resize(1);
    r.WordCount = 0;
    piece("the quick", "");
    // Here the word is cut out of a single piece: the part up to and including the blank stays
    // behind.
    EXPECT_EQ(TakeTrailingWord(), "quick");
    EXPECT_EQ(r.Words[1].Text, "the ");
}

}  // namespace
