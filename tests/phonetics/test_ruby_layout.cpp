/*
 * Checks the two steps that set phonetic text above Chinese characters. BuildPinyinCell cuts a
 * row's phonetic text into cells, gives them their characters and breaks these into styled runs;
 * BreakPinyinLineOf then places the measured cells on pairs of lines, phonetic above characters.
 * The layout tests set cell widths by hand, so they need no fonts. Rows, cells, runs, lines and
 * words are counted from 1 with slot 0 unused, and the helpers below build panes that way. Both
 * steps read global tables, which the fixture resets around each test.
 */
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "phonetics/RubyCells.h"
#include "phonetics/RubyLines.h"
#include "phonetics/Zhuyin.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RubyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPinyinBasForTests();
        ResetTextTablesForTests();
        ResetVersionBasForTests();
        ResetParseBasForTests();
        InitPinyinTable();
        // The phonetic font is there unless a test says otherwise.
        PinyinBas().PinyinFontPath = "Presdntn.ttf";
        QStringList& ui = TextTables().UiStrings;
        while (ui.size() <= 164) ui << QString();
        // Entry 162 is the word for God as the verse text holds it, joining space included, 163 is
        // what the cunpgod edition shows in its place, and 164 is the joining space alone.
        ui[162] = QString::fromUtf8("\u3000神");
        ui[163] = QString::fromUtf8("上帝");
        ui[164] = QString::fromUtf8("\u3000");
    }
    void TearDown() override {
        ResetPinyinBasForTests();
        ResetTextTablesForTests();
        ResetVersionBasForTests();
        ResetParseBasForTests();
        codepage::SetCharsPerHanzi(1);
    }
    // Cells as "syllables|sign" strings.
    static QStringList Cut(const char* phonetic, bool zhuyin) {
        QStringList out;
        for (const PinyinCellRec& c : CutPhoneticText(QString::fromUtf8(phonetic), zhuyin))
            out << (c.CellTag == "VERSE" ? "V:" : c.IsSign ? "S:" : "") + c.Syllables;
        return out;
    }
};

// Zhuyin cuts a word into its syllables with a blank between them, while pinyin keeps it whole.
// Exactly six dots make one sign, but five dots make five. A verse number inside a word comes out
// ahead of it, so "ai<ver>2</ver>4" gives 2 and then ai4, and an unclosed tag runs to the end of
// the text. Text with a slash stays in one piece even for zhuyin.
TEST_F(RubyTest, PhoneticTextIsCutIntoWordsSignsBlanksAndVerseNumbers) {
    struct Case { const char* phonetic; bool zhuyin; QStringList cells; };
    const Case cases[] = {
        {"ni3men5", false, {"ni3men5"}},
        {"ni3men5", true, {"ni3", "S: ", "men5"}},
        {"ni3 hao3", false, {"ni3", "S: ", "hao3"}},
        {"Xi1'an1", false, {"Xi1'an1"}},
        {"de5'a", false, {"de5", "S:'", "a"}},
        {"a......b", false, {"a", "S:......", "b"}},
        {"a.....", false, {"a", "S:.", "S:.", "S:.", "S:.", "S:."}},
        {"3 -a", false, {"3", "S: ", "-", "a"}},
        {"shang4-di4!", false, {"shang4-di4", "S:!"}},
        {"<ver>16</ver>shen2 ai4", false, {"V:16", "shen2", "S: ", "ai4"}},
        {"ai<ver>2</ver>4", false, {"V:2", "ai4"}},
        {"<ver>7", false, {"V:7"}},
        {"a/b", true, {"a/b"}},
        {"", false, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Cut(c.phonetic, c.zhuyin), c.cells) << c.phonetic;
}

// Gives a pane one row that is ready for BuildPinyinCell: the row is number 1, its first cell will
// be 1, and the cell list starts with just the unused slot 0. Widths are not set.
WindowRec PaneWithRow(const char* nature, const char* phonetic, const char* text) {
    WindowRec r;
    r.Nature = nature;
    r.Rows.resize(2);
    r.RowCount = 1;
    r.Rows[1].Phonetic = QString::fromUtf8(phonetic);
    r.Rows[1].Text = QString::fromUtf8(text);
    r.Rows[1].FirstCell = 1;
    r.Cells.assign(1, PinyinCellRec());
    return r;
}

QStringList CharsOf(const WindowRec& r) {
    QStringList out;
    for (qint32 k = 1; k <= r.CellCount; ++k) out << r.Cells[k].Chars;
    return out;
}

// The word qi3chu1 takes 起初, blanks take nothing, and shen2 takes the joining space along with 神.
// The six dots take both characters of ……. When the phonetic text runs out, 地 and 天 get a cell
// each, so no character is lost.
TEST_F(RubyTest, CellsTakeOneCharacterPerSyllableAndLeftoversStillShow) {
    WindowRec r = PaneWithRow("PINYIN", "qi3chu1, shen2 shuo1......", "起初，\u3000神說……地天");
    BuildPinyinCell(r, 1);
    EXPECT_EQ(CharsOf(r), (QStringList{"起初", "，", "", QString::fromUtf8("\u3000神"), "", "說", "……",
                                       "地", "天"}));
    EXPECT_EQ(r.Rows[1].LastCell, r.CellCount);
    // With a font path set, the text holds that font's own codes: @ stands where the test without
    // the font has ǐ, and $ where it has ū.
    EXPECT_EQ(r.Cells[1].PhoneticText, QString("q@ch$"));
    EXPECT_EQ(r.Cells[1].SyllableCount, 2);
    EXPECT_EQ(r.Cells[8].PhoneticText, QString());  // characters without phonetic text
}

// Without the phonetic font a pinyin pane shows the tone marks as Unicode
// writes them, and its signs as themselves.
TEST_F(RubyTest, WithoutThePhoneticFontPinyinShowsUnicodeToneMarks) {
    // This has to come before the build, because BuildPinyinCell settles the form of PhoneticText.
    PinyinBas().PinyinFontPath.clear();
    WindowRec r = PaneWithRow("PINYIN", "qi3chu1! shen2", "起初！\u3000神");
    BuildPinyinCell(r, 1);
    ASSERT_EQ(r.CellCount, 4);
    EXPECT_EQ(r.Cells[1].PhoneticText, QString::fromUtf8("qǐchū"));
    EXPECT_EQ(r.Cells[2].PhoneticText, QString("!"));
    EXPECT_EQ(r.Cells[4].PhoneticText, QString::fromUtf8("shén"));
    EXPECT_EQ(r.Cells[4].Chars, QString::fromUtf8("\u3000神"));
}

// Zhuyin makes ni3, a blank and men5 out of the word. The single character goes to the first cell,
// and the others stay in the row with empty characters.
TEST_F(RubyTest, SyllablesBeyondTheCharactersKeepTheirPhoneticText) {
    WindowRec r = PaneWithRow("ZHUYIN", "ni3men5", "你");
    BuildPinyinCell(r, 1);
    ASSERT_EQ(r.CellCount, 3);
    EXPECT_EQ(CharsOf(r), (QStringList{"你", "", ""}));
}

// Palvo holds each Chinese character as the two characters of its GBK bytes:
// a cell takes whole pairs, the joining space included, and marks count pairs.
TEST_F(RubyTest, ByteHeldCharactersAreTakenWhole) {
    codepage::SetCharsPerHanzi(2);
    TextTables().UiStrings[164] = codepage::ToProgramText(QString::fromUtf8("\u3000"));
    WindowRec r = PaneWithRow("PINYIN", "qi3chu1, shen2 shuo1", "");
    r.Rows[1].Text = codepage::ToProgramText(QString::fromUtf8("起初，\u3000神說地"));
    // A mark's start and length count Chinese characters, not held ones: the comma's pair begins
    // at held position 4, yet the mark says 2.
    r.Rows[1].Marks.push_back({2, 1, "B"});  // the third character, the comma
    r.Rows[1].MarkCount = 1;
    BuildPinyinCell(r, 1);
    QStringList chars;
    for (qint32 k = 1; k <= r.CellCount; ++k) chars << codepage::ToUnicode(r.Cells[k].Chars);
    EXPECT_EQ(chars, (QStringList{"起初", "，", "", QString::fromUtf8("\u3000神"), "", "說", "地"}));
    EXPECT_EQ(r.Cells[2].CellRuns[1].Tags, QString("B"));
    EXPECT_EQ(r.Cells[1].CellRuns[1].Tags, QString());
}

// A run is a stretch of characters under the same marks, whose tags are joined by a comma where
// they overlap. Mark starts are zero-based, so {1, 2} covers 乙 and 丙.
TEST_F(RubyTest, RunsBreakWhereTheStyleListChanges) {
    WindowRec r = PaneWithRow("PINYIN", "a1b1c1d1", "甲乙丙丁");
    r.Rows[1].Marks.push_back({1, 2, "B"});
    r.Rows[1].Marks.push_back({2, 1, "I"});
    r.Rows[1].MarkCount = 2;
    BuildPinyinCell(r, 1);
    ASSERT_EQ(r.CellCount, 1);
    const PinyinCellRec& c = r.Cells[1];
    // Mark 1 covers the 2nd and 3rd characters, mark 2 the 3rd.
    ASSERT_EQ(c.CellRunCount, 4);
    const char* texts[] = {"", "甲", "乙", "丙", "丁"};
    const char* tags[] = {"", "", "B", "B,I", ""};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(c.CellRuns[k].Text, QString::fromUtf8(texts[k])) << k;
        EXPECT_EQ(c.CellRuns[k].Tags, QString(tags[k])) << k;
    }
    WindowRec same = PaneWithRow("PINYIN", "a1b1", "甲乙");
    BuildPinyinCell(same, 1);
    EXPECT_EQ(same.Cells[1].CellRunCount, 1);
}

// The edition swaps the characters and their syllables together, so that the pinyin reads the word
// shown. What follows in the same word stays: shen2de over 神的 becomes Shang4di4de over 上帝的.
TEST_F(RubyTest, GodEditionShowsShangdiAndKeepsTheRestOfTheWord) {
    VersionRec god;
    god.Id = "cunpgod";
    VersionBas().VersionTable.push_back(god);
    VersionBas().VersionCount = 1;
    WindowRec r = PaneWithRow("PINYIN", "shen2 shen2de", "\u3000神\u3000神的");
    r.Version = 1;
    BuildPinyinCell(r, 1);
    ASSERT_EQ(r.CellCount, 3);
    EXPECT_EQ(r.Cells[1].Chars, QString::fromUtf8("上帝"));
    EXPECT_EQ(r.Cells[1].CellRunCount, 1);
    EXPECT_EQ(r.Cells[1].Syllables, QString("Shang4di4"));
    EXPECT_EQ(r.Cells[3].Syllables, QString("Shang4di4de"));
    EXPECT_EQ(r.Cells[3].Chars, QString::fromUtf8("上帝的"));
    r.Version = 0;  // another version keeps its own characters and pinyin
    // The cell list goes back to slot 0 alone and the count to 0, so that the second build starts
    // at cell 1 like the first.
    r.Cells.assign(1, PinyinCellRec());
    r.CellCount = 0;
    BuildPinyinCell(r, 1);
    EXPECT_EQ(r.Cells[1].Chars, QString::fromUtf8("\u3000神"));
    EXPECT_EQ(r.Cells[1].Syllables, QString("shen2"));
}

// The zhuyin pane of the same edition reads the word it shows too.
TEST_F(RubyTest, GodEditionZhuyinReadsShangdi) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto db = dao::CreateDatabase(dir.filePath("main.idx"), "");
    db->CreateTable("py_zy", {{"pinyin"}, {"zhuyinbig5"}, {"zhuyingb"}});
    db->CreateIndex("py_zy", {"PrimaryKey", {"pinyin"}, true});
    auto rs = db->OpenRecordset("py_zy");
    for (const auto& [pinyin, zhuyin] : {std::pair{"shen", "ㄕㄣ"}, {"shang", "ㄕㄤ"}, {"di", "ㄉㄧ"}, {"de", "ㄉㄜ"}}) {
        rs->AddNew();
        rs->Fields("pinyin") = QString(pinyin);
        // Both zhuyin columns get the same text, so the result does not depend on which of them is
        // read. The key is the syllable without its tone.
        rs->Fields("zhuyinbig5") = rs->Fields("zhuyingb") = QString::fromUtf8(zhuyin);
        rs->Update();
    }
    rs->Close();
    MainBas().MainDb = std::move(db);
    const char* marks[] = {"", "˙", "ˊ", "ˇ", "ˋ"};
    // Slot 1 holds the dot of the neutral tone, and slots 2 to 4 the marks of tones 2 to 4.
    for (int t = 1; t <= 4; ++t) WindowBas().ContentSign[t] = QString::fromUtf8(marks[t]);
    // A destructor does this work so that it also runs when an ASSERT leaves the test early. It is
    // declared after the temporary folder and so runs before the folder is removed, closing the
    // zhuyin table and then letting go of the database.
    struct Cleanup {
        ~Cleanup() {
            CloseZhuyinTable();
            MainBas().MainDb.reset();
            ResetMainBasForTests();
            ResetWindowBasForTests();
            ResetZhuyinForTests();
        }
    } cleanup;
    OpenZhuyinTable();
    VersionRec god;
    god.Id = "cunpgod";
    VersionBas().VersionTable.push_back(god);
    VersionBas().VersionCount = 1;
    WindowRec r = PaneWithRow("ZHUYIN", "shen2 shen2de5", "\u3000神\u3000神的");
    r.Version = 1;
    BuildPinyinCell(r, 1);
    ASSERT_EQ(r.CellCount, 5);  // shen2, blank, shen2, blank, de5
    EXPECT_EQ(r.Cells[1].Chars, QString::fromUtf8("上帝"));
    // The one syllable shen2 turns into two, which share the cell of 上帝. The de5 of the same word
    // has a cell of its own here, unlike in the pinyin pane.
    EXPECT_EQ(r.Cells[1].PhoneticText, QString::fromUtf8("ㄕㄤˋ ㄉㄧˋ"));
    EXPECT_EQ(r.Cells[3].PhoneticText, QString::fromUtf8("ㄕㄤˋ ㄉㄧˋ"));
    EXPECT_EQ(r.Cells[5].PhoneticText, QString::fromUtf8("ㄉㄜ˙"));
    EXPECT_EQ(r.Cells[5].Chars, QString::fromUtf8("的"));
    r.Version = 0;  // another version reads its own characters
    r.Cells.assign(1, PinyinCellRec());
    r.CellCount = 0;
    BuildPinyinCell(r, 1);
    EXPECT_EQ(r.Cells[1].Chars, QString::fromUtf8("\u3000神"));
    EXPECT_EQ(r.Cells[1].PhoneticText, QString::fromUtf8("ㄕㄣˊ"));
}

// A cell holds as many runs as its characters need, and a pane as many cells
// as its rows make: no limit of 100 runs or 32767 cells.
TEST_F(RubyTest, RunsAndCellsHaveNoFixedLimit) {
    // Syllables without blanks form one word and so one cell of 150 characters. Bold on every
    // other character changes the style at each step, which makes 150 runs.
    QString syllables, text;
    for (int k = 0; k < 150; ++k) {
        syllables += "a1";
        text += QChar(0x4E00 + k);
    }
    WindowRec r = PaneWithRow("PINYIN", syllables.toLatin1().constData(), "");
    r.Rows[1].Text = text;
    for (int k = 0; k < 150; k += 2) r.Rows[1].Marks.push_back({k, 1, "B"});  // every other character bold
    r.Rows[1].MarkCount = 75;
    BuildPinyinCell(r, 1);
    ASSERT_EQ(r.CellCount, 1);
    EXPECT_EQ(r.Cells[1].CellRunCount, 150);
    EXPECT_EQ(r.Cells[1].CellRuns[150].Text, QString(QChar(0x4E00 + 149)));

    QString many;
    for (int k = 0; k < 16400; ++k) many += "a1 ";
    WindowRec big = PaneWithRow("PINYIN", many.toLatin1().constData(), "");
    BuildPinyinCell(big, 1);
    EXPECT_EQ(big.CellCount, 32800);  // a word and a blank each
    EXPECT_EQ(big.Rows[1].LastCell, 32800);
    ParseBas().CurX = 0;
    big.Lines.resize(1);
    big.Words.resize(1);
    big.Lines.push_back(LineEntry{});
    big.Lines[1].FirstWord = 1;
    big.LineCount = 1;
    for (qint32 k = 1; k <= big.CellCount; ++k) big.Cells[k].Width = big.Cells[k].PhoneticWidth = 10;
    BreakPinyinLineOf(big, 1, 1000);
    // The row has no characters, so the last phonetic word is also the pane's last word. Its line
    // is the last but one, since the character line of the pair follows it.
    EXPECT_EQ(big.Cells[32800].PhoneticWord, big.WordCount);
    EXPECT_EQ(big.Cells[32800].PhoneticLine, big.LineCount - 1);
}

// Characters that no phonetic text covers still pair a joining space with its
// character, and the word for God is the edition's own.
TEST_F(RubyTest, LeftoverCharactersOfTheGodEditionShowItsWordForGod) {
    VersionRec god;
    god.Id = "cunpgod";
    VersionBas().VersionTable.push_back(god);
    VersionBas().VersionCount = 1;
    // Without phonetic text, the 1 is a leftover character like the rest; with the tag, it belongs
    // to the verse number's cell. Both ways must show the same cells.
    for (const char* phonetic : {"", "<ver>1</ver>"}) {
        WindowRec r = PaneWithRow("PINYIN", phonetic, "1\u3000神說");
        r.Version = 1;
        BuildPinyinCell(r, 1);
        EXPECT_EQ(CharsOf(r).join('|'), QString::fromUtf8("1|上帝|說")) << phonetic;
    }
}

// A pane whose cells have the given widths (phonetic, characters).
WindowRec PaneOfCells(const std::vector<std::pair<int, int>>& widths) {
    WindowRec r;
    r.Nature = "PINYIN";
    r.Rows.resize(2);
    r.RowCount = 1;
    r.Rows[1].FirstCell = 1;
    r.Cells.assign(1, PinyinCellRec());
    for (const auto& [phonetic, chars] : widths) {
        PinyinCellRec c;
        c.PhoneticText = "p";
        c.PhoneticWidth = phonetic;
        c.CharsWidth = chars;
        // A cell is as wide as the wider of its two parts, so neither can run into the next cell.
        c.Width = std::max(phonetic, chars);
        // A character width of 0 makes a cell like a blank or a sign with nothing below it: no
        // characters and no run.
        if (chars > 0) {
            c.Chars = "c";
            c.CellRuns.push_back(CellRun{"c", "", chars});
            c.CellRunCount = 1;
        }
        r.Cells.push_back(c);
    }
    r.CellCount = qint32(widths.size());
    r.Rows[1].LastCell = r.CellCount;
    r.Lines.resize(1);
    r.Words.resize(1);
    LineEntry open;
    open.FirstWord = 1;
    r.Lines.push_back(open);
    r.LineCount = 1;
    return r;
}

TEST_F(RubyTest, CellsBreakIntoLinePairsAndNeverSplit) {
    struct Case { int width; int indent; std::vector<int> charLineOfCell; };
    // Cells 30, 20, 41 (phonetic wider), 10 pixels wide; the row starts at x 0.
    const Case cases[] = {
        {101, 0, {2, 2, 2, 2}},   // all fit
        {100, 0, {2, 2, 2, 4}},   // one pixel short: the last cell goes on
        {91, 0, {2, 2, 2, 4}},    // exactly fits the first three
        {50, 0, {2, 2, 4, 6}},
        {35, 0, {2, 4, 6, 8}},    // the 41-pixel cell stands alone past the edge
        {60, 40, {2, 2, 4, 6}},   // continuation pairs start at the indent... 40 + 41 > 60
    };
    for (const Case& c : cases) {
        WindowRec r = PaneOfCells({{30, 20}, {10, 20}, {41, 20}, {10, 0}});
        r.Indent = c.indent;
        r.CellWidth = 20;
        ParseBas().CurX = 0;
        BreakPinyinLineOf(r, 1, c.width);
        std::vector<int> lines;
        for (qint32 k = 1; k <= 4; ++k) lines.push_back(r.Cells[k].CharLine);
        EXPECT_EQ(lines, c.charLineOfCell) << c.width;
        // The last line has to be closed too, with its last word set to the final word of the
        // pane.
        EXPECT_EQ(r.Lines[r.LineCount].LastWord, r.WordCount) << c.width;
        for (qint32 k = 1; k <= 4; ++k) EXPECT_EQ(r.Cells[k].PhoneticLine + 1, r.Cells[k].CharLine);
    }
}

TEST_F(RubyTest, WordsAreCentredInTheirCells) {
    WindowRec r = PaneOfCells({{30, 21}, {11, 20}, {10, 0}});
    ParseBas().CurX = 5;
    BreakPinyinLineOf(r, 1, 500);
    // Phonetic words 1..3 then the character words of cells 1 and 2.
    ASSERT_EQ(r.WordCount, 5);
    // A word starts at its cell's left edge plus half the spare width, rounded down. The cells are
    // 30, 20 and 10 wide and start at 5, 35 and 55.
    EXPECT_EQ(r.Words[1].X, 5);             // 30 wide over 30
    EXPECT_EQ(r.Words[2].X, 5 + 30 + 4);    // (20 - 11) / 2 = 4.5 -> 4
    EXPECT_EQ(r.Words[3].X, 5 + 50);
    EXPECT_EQ(r.Words[4].X, 5 + 4);         // (30 - 21) / 2 = 4.5 -> 4
    EXPECT_EQ(r.Words[4].CellIndex, 1);
    EXPECT_EQ(r.Words[5].X, 5 + 30);
    EXPECT_EQ(r.Words[5].CellIndex, 2);
    EXPECT_EQ(r.Cells[3].CharWord, 0);      // no characters, no word
    EXPECT_EQ(r.Words[1].Tags, QString("PINYIN"));
}

// A row of 20-pixel cells of the given characters; "V3" is verse number 3,
// "_" a blank between two zhuyin syllables (10 pixels, no characters).
WindowRec PaneOfCharacters(const std::vector<const char*>& chars) {
    std::vector<std::pair<int, int>> widths;
    for (const char* c : chars) widths.push_back(std::string(c) == "_" ? std::pair{10, 0} : std::pair{20, 20});
    WindowRec r = PaneOfCells(widths);
    for (size_t k = 0; k < chars.size(); ++k) {
        PinyinCellRec& cell = r.Cells[k + 1];
        QString text = QString::fromUtf8(chars[k]);
        if (text == "_") {
            cell.Syllables = cell.PhoneticText = " ";
            cell.IsSign = -1;
            // A blank has no run 1, so it must not reach the line below that writes to it.
            continue;
        }
        if (text.startsWith('V')) cell.CellTag = "VERSE", text = text.mid(1);
        cell.Chars = cell.CellRuns[1].Text = text;
    }
    return r;
}

// The pairs break by the line-edge rules of the text panes: no line begins
// with a closing sign or a blank, and none ends with an opening sign or a
// verse number whose text goes on below.
TEST_F(RubyTest, LinePairsKeepTheLineEdgeRules) {
    TextTables().RHanziSigns = QStringList{"，", "。", "、"};
    struct Case { const char* what; int width; std::vector<const char*> chars; std::vector<int> charLineOfCell; };
    const Case cases[] = {
        {"a comma takes the character before it down", 70, {"甲", "乙", "丙", "，", "丁"}, {2, 2, 4, 4, 4}},
        {"two closers take the character before them down", 70, {"甲", "乙", "」", "，", "丁"}, {2, 4, 4, 4, 6}},
        {"an opening quote goes down with its text", 70, {"甲", "乙", "「", "丁", "戊"}, {2, 2, 4, 4, 4}},
        {"a verse number goes down with its verse", 70, {"甲", "乙", "V3", "丁", "戊"}, {2, 2, 4, 4, 4}},
        {"a full stop before a verse number", 70, {"甲", "乙", "丙", "。", "V4", "丁"}, {2, 2, 4, 4, 6, 6}},
        {"the space before the word for God stays with it", 70, {"甲", "乙", "丙", "\u3000神", "丁"}, {2, 2, 4, 4, 4}},
        {"the blank between syllables hangs", 25, {"甲", "_", "乙", "_", "丙"}, {2, 2, 4, 4, 6}},
        {"a line of signs only cannot give anything up", 70, {"，", "。", "、", "，"}, {2, 2, 2, 4}},
        {"plain characters break where they must", 70, {"甲", "乙", "丙", "丁", "戊"}, {2, 2, 2, 4, 4}},
    };
    for (const Case& c : cases) {
        WindowRec r = PaneOfCharacters(c.chars);
        r.CellWidth = 20;
        ParseBas().CurX = 0;
        BreakPinyinLineOf(r, 1, c.width);
        std::vector<int> lines;
        for (qint32 k = 1; k <= r.CellCount; ++k) {
            lines.push_back(r.Cells[k].CharLine);
            // Cells that were taken down must have moved on both lines of the pair.
            EXPECT_EQ(r.Cells[k].PhoneticLine + 1, r.Cells[k].CharLine) << c.what;
        }
        EXPECT_EQ(lines, c.charLineOfCell) << c.what;
    }
}

}  // namespace
