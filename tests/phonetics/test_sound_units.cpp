/*
 * Checks that text and pinyin cells are cut into the expected words and signs, and that the times
 * of a recording land on the right units. Results are flattened into tagged strings or start-end
 * pairs, so that a case is one row of a table. Units, cells and words are counted from 1, with a
 * blank entry in slot 0. The fixtures reset the program's global tables and panes before and after
 * every test, because the code under test works on that shared state.
 */
#include "panes/WindowBas.h"
#include "phonetics/PinyinBas.h"
#include "phonetics/SoundUnits.h"
#include "phonetics/ToneGlyph.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <gtest/gtest.h>

namespace {

// "w:" word units and "s:" sign units, in order.
QStringList Cut(const std::vector<CutUnit>& cuts) {
    QStringList out;
    for (const CutUnit& p : cuts) out << (p.sign ? "s:" : "w:") + p.text;
    return out;
}

TEST(SoundUnitCutting, EnglishWordsSignsAndJoiners) {
    struct Case { const char* text; QStringList units; };
    // A hyphen or apostrophe between letters stays inside its word, while one at the edge is a
    // sign of its own. A leading 1 also joins through a hyphen, but 5 does not. Six dots in a row
    // are one sign: seven dots give six and one, and five give five single ones.
    const Case cases[] = {
        {"LORD'S", {"w:LORD'S"}},
        {"sheep,", {"w:sheep", "s:,"}},
        {"the earth", {"w:the", "s: ", "w:earth"}},
        {"fathers'", {"w:fathers", "s:'"}},
        {"a - b", {"w:a", "s: ", "s:-", "s: ", "w:b"}},
        {"Beth-el", {"w:Beth-el"}},
        {"1-a", {"w:1-a"}},
        {"5-a", {"w:5", "s:-", "w:a"}},
        {"'Tis", {"s:'", "w:Tis"}},
        {"x......", {"w:x", "s:......"}},
        {"x.", {"w:x", "s:."}},
        {".......", {"s:......", "s:."}},
        {".....", {"s:.", "s:.", "s:.", "s:.", "s:."}},
        {"(Selah)?!\"/;:", {"s:(", "w:Selah", "s:)", "s:?", "s:!", "s:\"", "s:/", "s:;", "s::"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Cut(CutEnglishUnits(QString::fromUtf8(c.text))), c.units) << c.text;
}

class ChineseCutting : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTextTablesForTests();
        TextTablesState& t = TextTables();
        while (t.UiStrings.size() <= 165) t.UiStrings << QString();
        // The list now holds at least 166 entries, so indexes 163 to 165 exist; assigning past the
        // end of a QStringList is out of bounds.
        t.UiStrings[163] = QString::fromUtf8("上帝");
        t.UiStrings[164] = QString::fromUtf8("\u3000");
        t.UiStrings[165] = QString::fromUtf8("上");
        // The closing bracket is in neither list, so the last case below gets it back as a word,
        // while the ASCII comma is a sign through PinyinSigns.
        t.HanziSigns = QStringList{QString::fromUtf8("，"), QString::fromUtf8("。"), QString::fromUtf8("「")};
        t.PinyinSigns = QStringList{","};
    }
    void TearDown() override { ResetTextTablesForTests(); }
    static QStringList CutText(const char* text, const char* version) {
        return Cut(CutChineseUnits(QString::fromUtf8(text), version));
    }
};

TEST_F(ChineseCutting, CharactersFixedTermsAndSigns) {
    struct Case { const char* text; const char* version; QStringList units; };
    // The version id changes what joins: 上帝 is one unit for cunpgod and two for cunpshen, and the
    // wide blank joins 神 for cunpshen but is a sign for kjv. A lone 上 at the end of the text must
    // come out as a plain character, though it could begin the fixed term.
    const Case cases[] = {
        {"起初，\u3000神說", "cunpshen", {"w:起", "w:初", "s:，", QString::fromUtf8("w:\u3000神"), "w:說"}},
        {"上帝說", "cunpgod", {"w:上帝", "w:說"}},
        {"上面", "cunpgod", {"w:上", "w:面"}},
        {"上", "cunpgod", {"w:上"}},
        {"\u3000", "cunpshen", {QString::fromUtf8("s:\u3000")}},  // parted from its character: not spoken
        {"上帝", "cunpshen", {"w:上", "w:帝"}},
        {"\u3000神", "kjv", {QString::fromUtf8("s:\u3000"), "w:神"}},
        {"「光,」", "cunpshen", {"s:「", "w:光", "s:,", "w:」"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CutText(c.text, c.version), c.units) << c.text << " " << c.version;
}

// Units as the builders leave them: words (Punct 0) and signs (Punct -1).
std::vector<SoundUnit> Units(const QStringList& words) {
    std::vector<SoundUnit> units(1);
    for (const QString& w : words) {
        SoundUnit u;
        u.Word = w;
        u.Punct = (w == "," || w == " ") ? -1 : 0;
        units.push_back(u);
    }
    return units;
}

QStringList Spans(const std::vector<SoundUnit>& units) {
    QStringList out;
    for (size_t k = 1; k < units.size(); ++k) out << QString("%1-%2").arg(units[k].StartPos).arg(units[k].EndPos);
    return out;
}

TEST(SoundUnitTimings, PairsGoToVoicedUnitsInOrder) {
    struct Case { const char* list; QStringList words; QStringList spans; };
    // Each voiced unit takes the next two numbers as start and end. Signs are passed over, a last
    // number without a partner is dropped, pairs left over are ignored, and units without a pair
    // keep 0-0. Halves round to the even neighbour: 10.5 gives 10 and 11.5 gives 12.
    const Case cases[] = {
        {"100,250,260,400", {"a", "b", "c"}, {"100-250", "260-400", "0-0"}},
        {"100,250,260,400", {"a", ",", " ", "b"}, {"100-250", "0-0", "0-0", "260-400"}},
        {"", {"a", "b"}, {"0-0", "0-0"}},
        {"10,20,30,40,50,60", {"a", "b"}, {"10-20", "30-40"}},
        {"10,20,30", {"a", "b", "c"}, {"10-20", "0-0", "0-0"}},
        {"10,20", {"a", "b"}, {"10-20", "0-0"}},
        {"10.5,11.5,12.49, 13.51", {"a", "b"}, {"10-12", "12-14"}},
        {"7", {"a", "b"}, {"0-0", "0-0"}},
        // A damaged row's times beyond the range of a time are held at its bounds.
        {"100000000000,2147483648,-100000000000,5", {"a", "b"}, {"2147483647-2147483647", "-2147483648-5"}},
        {"2147483647,2147483646.5", {"a"}, {"2147483647-2147483646"}},
    };
    for (const Case& c : cases) {
        std::vector<SoundUnit> units = Units(c.words);
        // The count is the last valid index, one less than the size because of the blank slot.
        ApplySoundPositions(units, int(units.size()) - 1, QString::fromUtf8(c.list));
        EXPECT_EQ(Spans(units).join(' ').toStdString(), c.spans.join(' ').toStdString()) << c.list;
    }
}

TEST(SoundUnitTimings, RecordingPlacesFollowTheVersionAndSoundMode) {
    struct Case { const char* id; int mode; ReadingVoice voice; const char* path; const char* table; };
    // ReadingVoice::None must give an empty path and an empty table name.
    const Case cases[] = {
        {"cunpshen", 2, ReadingVoice::Mandarin, "/p/sound/mand/01/01001.mp3", "mandpos"},
        {"cunpgod", 1, ReadingVoice::Cantonese, "/p/sound/cant/01/01001.mp3", "cantpos"},
        {"kjv", 1, ReadingVoice::English, "/p/sound/kjv/01/01001.mp3", "kjvpos"},
        {"gnt", 2, ReadingVoice::None, "", ""},
    };
    for (const Case& c : cases) {
        const ReadingVoice v = VoiceOf(c.id, c.mode);
        EXPECT_EQ(v, c.voice) << c.id;
        EXPECT_EQ(RecordingPath("/p/sound/", v, 1, 1), QString(c.path)) << c.id;
        EXPECT_EQ(TimingTable(v), QString(c.table)) << c.id;
    }
    // The chapter fills three digits after the repeated book number: chapter 1 of book 1 above
    // gives 01001, and chapter 119 of book 19 gives 19119.
    EXPECT_EQ(RecordingPath("s/", ReadingVoice::English, 19, 119), QString("s/kjv/19/19119.mp3"));
    EXPECT_EQ(ChapterKey(46, 13), QString("46:013"));
}

}  // namespace

namespace {

// A pinyin pane of one row laid out in cells: a verse number, a word of two
// syllables, a sign, a word of one syllable (the joined "　神") and a heading
// cell. The phonetic words and character words carry the cells' x places.
class PinyinUnits : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowBasForTests();
        ResetPinyinBasForTests();
        ResetVersionBasForTests();
        InitPinyinTable();
        WindowRec& r = PaneAt(1);
        r.Nature = "PINYIN";
        struct C { const char* syllables; const char* chars; int count; int sign; const char* tag; const char* kind; int x; };
        const C cells[] = {{"1", "1", 1, 0, "VERSE", "", 0},   {"qi3chu1", "起初", 2, 0, "", "", 20},
                           {",", "，", 1, -1, "", "", 60},     {"shen2", "\u3000神", 1, 0, "", "", 80},
                           {"ti2", "題", 1, 0, "", "Title", 0}};
        // Both lists start with one blank entry, so cell and word numbers begin at 1; the counts
        // set at the end leave it out and come to five cells and ten words.
        r.Cells.assign(1, PinyinCellRec());
        r.Words.assign(1, WordEntry());
        for (const C& c : cells) {
            PinyinCellRec cell;
            cell.Syllables = QString::fromUtf8(c.syllables);
            cell.Chars = QString::fromUtf8(c.chars);
            cell.SyllableCount = c.count;
            cell.IsSign = c.sign;
            cell.CellTag = c.tag;
            cell.CellKind = c.kind;
            cell.PhoneticText = cell.Syllables;
            WordEntry phonetic, chars;
            phonetic.X = chars.X = c.x;
            phonetic.Width = chars.Width = 30;
            r.Words.push_back(phonetic);
            // The index of the entry just pushed. Each cell adds two words, so cell 2 has phonetic
            // word 3 and character word 4.
            cell.PhoneticWord = qint32(r.Words.size()) - 1;
            r.Words.push_back(chars);
            cell.CharWord = qint32(r.Words.size()) - 1;
            r.Cells.push_back(cell);
        }
        r.CellCount = qint32(r.Cells.size()) - 1;
        r.WordCount = qint32(r.Words.size()) - 1;
    }
    void TearDown() override {
        ResetWindowBasForTests();
        ResetPinyinBasForTests();
        ResetVersionBasForTests();
    }
};

// The syllables of a word are drawn lit with the text the pane draws: the
// phonetic font's glyph text, or without the font the tone marks as Unicode
// writes them.
TEST_F(PinyinUnits, TheSyllablesOfAWordAreWrittenAsThePaneWritesThem) {
    struct Case { bool font; QStringList upper; };
    const Case cases[] = {{false, {QString::fromUtf8("qǐ"), QString::fromUtf8("chū")}},
                          {true, {PinyinToGlyph("qi3"), PinyinToGlyph("chu1")}}};
    for (const Case& c : cases) {
        PinyinBas().PinyinFontPath = c.font ? "/fonts/Presdntn.ttf" : "";
        // The units of the previous round are dropped, so that the second round cannot pass or
        // fail on text left over from the first.
        PaneAt(1).SoundUnits.clear();
        PaneAt(1).SoundUnitCount = 0;
        EXPECT_THROW(BuildSoundUnitsPinyin(1), std::exception);  // no timing database here
        const WindowRec& r = PaneAt(1);
        // Ends the test when fewer units were built, since the next line reads entries 1 and 2.
        ASSERT_GE(r.SoundUnitCount, 2);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ((QStringList{r.SoundUnits[1].Upper, r.SoundUnits[2].Upper}), c.upper) << "font " << c.font;
    }
    // If both writings were equal, the two rounds above could not show that the font setting
    // changes anything.
    EXPECT_NE(PinyinToGlyph("qi3"), QString::fromUtf8("qǐ")) << "the two writings differ";
}

TEST_F(PinyinUnits, EverySyllableIsAUnitWithItsCharacter) {
    // Without a recorded version and a timing database the timings cannot be
    // read; the units are built before that.
    EXPECT_THROW(BuildSoundUnitsPinyin(1), std::exception);
    const WindowRec& r = PaneAt(1);
    QStringList units;
    for (int k = 1; k <= r.SoundUnitCount; ++k) {
        const SoundUnit& u = r.SoundUnits[size_t(k)];
        units << QString("%1/%2/%3/%4").arg(u.Word, u.Hanzi).arg(u.Punct).arg(u.Source);
    }
    // The last number is the cell the unit came from. Cell 2 gives two units, one for each
    // syllable with its own character, and cells 3 and 4 give one each; the wide blank stays with
    // 神 in a single unit.
    EXPECT_EQ(units, (QStringList{"qi3/起/0/2", "chu1/初/0/2", ",/，/-1/3", QString::fromUtf8("shen2/\u3000神/0/4")}));
    EXPECT_EQ(r.Cells[1].FirstSoundUnit, 0) << "verse numbers make no unit";
    EXPECT_EQ(r.Cells[2].FirstSoundUnit, 1);
    // Cell 2 took units 1 and 2, so the sign's cell begins at 3.
    EXPECT_EQ(r.Cells[3].FirstSoundUnit, 3);
    EXPECT_EQ(r.Cells[4].FirstSoundUnit, 4);
    EXPECT_EQ(r.Cells[5].FirstSoundUnit, 0) << "heading cells make no unit";
    // A cell of one unit takes its words' places; a word of two syllables
    // starts both rows at its words' places.
    EXPECT_EQ(r.SoundUnits[4].UpperX, 80);
    EXPECT_EQ(r.SoundUnits[4].HanziX, 80);
    EXPECT_EQ(r.SoundUnits[4].HanziWidth, 30);
    EXPECT_EQ(r.SoundUnits[1].UpperX, 20);
    EXPECT_EQ(r.SoundUnits[1].HanziX, 20);
    EXPECT_FALSE(r.SoundUnits[1].Upper.isEmpty()) << "the syllable's glyph text";
}

}  // namespace
