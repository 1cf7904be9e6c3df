/*
 * Turns a row's phonetic text into cells and hands the row's characters out to them.
 * CutPhoneticText makes the cells, SetPhoneticText gives each its shown text and the number of
 * characters it may claim, and TakeCharacters draws that many from a CharReader, which moves
 * forward through the row and is shared by its cells. MeasurePinyinCell drives this for the rows
 * of a pane, then measures the phonetic text and the character runs. Cells, runs and rows are
 * counted from slot 1, so a count is also the index of the last entry.
 */
#include "phonetics/RubyCells.h"

#include "panes/ParseBas.h"
#include "phonetics/PinyinBas.h"
#include "phonetics/PinyinSplit.h"
#include "phonetics/ToneGlyph.h"
#include "phonetics/Zhuyin.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <QHash>

#include <tuple>
#include <utility>

namespace {

PinyinCellRec PhoneticCell(const QString& syllables, int isSign, const QString& tag = QString()) {
    PinyinCellRec cell;
    cell.Syllables = syllables;
    cell.IsSign = isSign;
    cell.CellTag = tag;
    return cell;
}

// What the words of a pane give, kept while MeasurePinyinCell builds the
// pane's cells: a chapter repeats its few hundred words many times over.
struct WordMemo {
    QHash<QString, QStringList> syllables;             // zhuyin: a word's syllables
    QHash<QString, std::pair<QString, qint32>> pinyin;  // shown text and syllable count
};
// Null except while MeasurePinyinCell runs; the readers then compute afresh. The memo must not
// outlive one run, because the readings it keeps depend on whether the phonetic font is in use.
WordMemo*& ActiveMemo() {
    static WordMemo* memo = nullptr;
    return memo;
}

QStringList SyllablesOfWord(const QString& word) {
    auto split = [&word] {
        int count = 0;
        return SplitPinyinSyllables(word, count, true).split(' ', Qt::SkipEmptyParts);
    };
    WordMemo* memo = ActiveMemo();
    if (!memo) return split();
    auto found = memo->syllables.constFind(word);
    if (found == memo->syllables.constEnd()) found = memo->syllables.insert(word, split());
    return *found;
}

void FlushWord(QString& word, bool zhuyin, std::vector<PinyinCellRec>& cells) {
    if (word.isEmpty()) return;
    if (!zhuyin) {
        cells.push_back(PhoneticCell(word, 0));
    } else {
        const QStringList syllables = SyllablesOfWord(word);
        // In a zhuyin pane "ni3hao3" gives three cells: "ni3", a blank and "hao3". The blank
        // claims no character of the row.
        for (qsizetype k = 0; k < syllables.size(); ++k) {
            if (k > 0) cells.push_back(PhoneticCell(" ", -1));
            cells.push_back(PhoneticCell(syllables[k], 0));
        }
    }
    word.clear();
}

// The row's characters as the cells take them, with their style lists.
struct CharReader {
    const VerseEntry& row;
    qsizetype at = 0;
    int p = 0;  // characters taken
    bool AtEnd() const { return at >= row.Text.size(); }
    QString Next(QString& tags) {
        const qsizetype n = ChineseCharUnits(row.Text, at);
        const QString ch = row.Text.mid(at, n);
        at += n;
        ++p;
        QStringList codes;
        for (int m = 1; m <= row.MarkCount && m < int(row.Marks.size()); ++m) {
            const MarkEntry& mark = row.Marks[m];
            // Start counts the characters before the mark: Start 2 with Length 3 covers characters
            // 3, 4 and 5. The comparison uses p, not at, since a character may fill two string
            // positions.
            if (mark.Start < p && p <= mark.Start + mark.Length) codes << mark.Code;
        }
        tags = codes.join(',');
        return ch;
    }
};

void AppendToRuns(PinyinCellRec& cell, const QString& ch, const QString& tags) {
    // A run holds neighbouring characters with the same tags, so that each run can be measured in
    // a single font. Chars stays equal to the texts of the runs joined.
    if (cell.CellRunCount == 0 || cell.CellRuns[cell.CellRunCount].Tags != tags) {
        cell.CellRuns.push_back(CellRun{ch, tags, 0});
        ++cell.CellRunCount;
    } else {
        cell.CellRuns[cell.CellRunCount].Text += ch;
    }
    cell.Chars += ch;
}

void TakeOne(PinyinCellRec& cell, CharReader& reader) {
    QString tags;
    // Next fills tags while the arguments are evaluated. This works because AppendToRuns takes
    // tags by reference and reads it only afterwards; passed by value, it could be copied while
    // still empty.
    AppendToRuns(cell, reader.Next(tags), tags);
}

bool IsGodEdition(const WindowRec& r) {
    const auto& table = VersionBas().VersionTable;
    return r.Version > 0 && r.Version < int(table.size()) && table[r.Version].Id.toLower() == "cunpgod";
}

// The shown text and the syllable count of a pinyin word.
std::pair<QString, qint32> PinyinReading(const QString& word) {
    auto read = [&word] { return std::pair<QString, qint32>{PinyinShown(word), CountPinyinSyllable(word)}; };
    WordMemo* memo = ActiveMemo();
    if (!memo) return read();
    auto found = memo->pinyin.constFind(word);
    if (found == memo->pinyin.constEnd()) found = memo->pinyin.insert(word, read());
    return *found;
}

void SetPhoneticText(PinyinCellRec& cell, bool zhuyin) {
    if (cell.CellTag == "VERSE") {
        cell.PhoneticText = cell.Syllables;
        // The label claims one character of the row for each of its own: "12" takes two.
        cell.SyllableCount = qint32(cell.Syllables.size());
    } else if (cell.IsSign != 0) {
        cell.PhoneticText = cell.Syllables;
        cell.SyllableCount = cell.Syllables == "......" ? 2 : 1;
        if (!zhuyin && cell.Syllables == "!" && HasPhoneticFont()) cell.PhoneticText = "|";
    } else if (!zhuyin) {
        std::tie(cell.PhoneticText, cell.SyllableCount) = PinyinReading(cell.Syllables);
    } else {
        cell.PhoneticText = PinyinToZhuyin(cell.Syllables);
        cell.SyllableCount = 1;
    }
}

// One character for a syllable; a joining space takes the character after it
// too, and in the edition that writes God as UI text 163 the pair of UI text
// 162 becomes it. True when that happened.
bool TakeSyllableCharacters(PinyinCellRec& cell, CharReader& reader, bool godEdition) {
    TakeOne(cell, reader);
    const QString joiner = UiString(164);
    // The empty test must stay: every string ends with an empty one, so without it each syllable
    // would take two characters.
    if (joiner.isEmpty() || !cell.Chars.endsWith(joiner)) return false;
    if (!reader.AtEnd()) TakeOne(cell, reader);
    if (!godEdition || cell.Chars != UiString(162)) return false;
    // Read before the runs are replaced; the new text takes the style of the last character taken.
    const QString tags = cell.CellRuns[cell.CellRunCount].Tags;
    cell.Chars = UiString(163);
    cell.CellRuns.assign(1, CellRun());
    cell.CellRuns.push_back(CellRun{cell.Chars, tags, 0});
    cell.CellRunCount = 1;
    return true;
}

void TakeCharacters(PinyinCellRec& cell, CharReader& reader, bool zhuyin, bool godEdition) {
    if (cell.Syllables.isEmpty() || cell.Syllables == " ") return;
    for (qint32 k = 0; k < cell.SyllableCount && !reader.AtEnd(); ++k) {
        // SyllableCount is left alone when the reading changes, since the pair was taken in one
        // turn. "shen2de5" becomes "Shang4di4de5" and still takes one more turn, for "de5".
        if (!TakeSyllableCharacters(cell, reader, godEdition)) continue;
        if (cell.Syllables.left(5).compare("shen2", Qt::CaseInsensitive) != 0) continue;
        // The cell reads the word it shows. A pinyin word keeps what follows
        // "shen2"; a zhuyin cell is that one syllable.
        cell.Syllables = "Shang4di4" + cell.Syllables.mid(5);
        cell.PhoneticText = zhuyin ? PinyinToZhuyin("shang4") + ' ' + PinyinToZhuyin("di4")
                                   : PinyinShown(cell.Syllables);
    }
    // Tested last because it depends on the characters the cell has received, and it overrides the
    // text set earlier.
    if (!zhuyin && HasPhoneticFont() && cell.Chars == TextTables().HanziSigns.value(8)) cell.PhoneticText = "U";
}

}  // namespace

// With the phonetic font the pinyin is its glyph text; without it (the font
// file missing, or holding another face) the tone marks as Unicode writes
// them, which any face draws.
bool HasPhoneticFont() { return !PinyinBas().PinyinFontPath.isEmpty(); }

QString PinyinShown(const QString& syllables) {
    return HasPhoneticFont() ? PinyinToGlyph(syllables) : PinyinToToneMarks(syllables);
}

std::vector<PinyinCellRec> CutPhoneticText(const QString& phonetic, bool zhuyin) {
    std::vector<PinyinCellRec> cells;
    QString rest = phonetic;
    QString word;
    while (!rest.isEmpty()) {
        if (rest.startsWith("<ver>")) {
            rest.remove(0, 5);
            const qsizetype close = rest.indexOf("</ver>");
            cells.push_back(PhoneticCell(close < 0 ? rest : rest.left(close), 0, "VERSE"));
            rest = close < 0 ? QString() : rest.mid(close + 6);
            continue;
        }
        const QChar c = rest[0];
        rest.remove(0, 1);
        const PhoneticStep step = CutPhoneticChar(c, rest, word);
        // A lone digit ends the word without a sign, so the word is flushed first and a sign cell
        // follows only when there is one.
        if (!step.wordEnds) continue;
        FlushWord(word, zhuyin, cells);
        if (!step.sign.isEmpty()) cells.push_back(PhoneticCell(step.sign, -1));
    }
    FlushWord(word, zhuyin, cells);
    return cells;
}

void BuildPinyinCell(WindowRec& r, qint32 row) {
    const bool zhuyin = r.Nature == "ZHUYIN";
    const bool godEdition = IsGodEdition(r);
    VerseEntry& v = r.Rows[row];
    CharReader reader{v};
    for (PinyinCellRec& cell : CutPhoneticText(v.Phonetic, zhuyin)) {
        // Must come before TakeCharacters, which relies on the SyllableCount set here.
        SetPhoneticText(cell, zhuyin);
        TakeCharacters(cell, reader, zhuyin, godEdition);
        r.Cells.push_back(std::move(cell));
    }
    while (!reader.AtEnd()) {  // characters no phonetic text covers still show
        PinyinCellRec cell;
        // The result is ignored: a cell without phonetic text has no reading to adjust.
        TakeSyllableCharacters(cell, reader, godEdition);
        r.Cells.push_back(std::move(cell));
    }
    // Slot 0 must already exist, as MeasurePinyinCell ensures. A row without cells ends with
    // LastCell one below FirstCell, so loops over it do nothing.
    r.CellCount = qint32(r.Cells.size()) - 1;
    v.LastCell = r.CellCount;
}

void MeasurePinyinCell(int position) {
    WindowRec& r = PaneAt(position);
    const bool zhuyin = r.Nature == "ZHUYIN";
    WordMemo memo;
    ActiveMemo() = &memo;
    // Declared after memo and so destroyed before it: the shared pointer is cleared on every way
    // out, while the memo still exists.
    struct MemoEnd {
        ~MemoEnd() { ActiveMemo() = nullptr; }
    } memoEnd;
    if (r.Cells.empty()) r.Cells.assign(1, PinyinCellRec());
    const qint32 rows = std::min<qint32>(r.RowCount, qint32(r.Rows.size()) - 1);
    for (qint32 row = 1; row <= rows; ++row) {
        r.Rows[row].FirstCell = r.CellCount + 1;
        BuildPinyinCell(r, row);
        if (!r.Rows[row].RowId.startsWith('T')) continue;
        for (qint32 k = r.Rows[row].FirstCell; k <= r.Rows[row].LastCell; ++k) r.Cells[k].CellKind = "Title";
    }
    for (qint32 k = 1; k <= r.CellCount; ++k) {
        PinyinCellRec& cell = r.Cells[k];
        const bool verse = cell.CellTag == "VERSE";
        SelectLayoutFont(verse ? r.FontSmall : zhuyin ? r.FontZhuyin : r.FontPinyin);
        cell.PhoneticWidth = cell.PhoneticText.isEmpty() ? 0 : MeasureLayoutText(cell.PhoneticText);
        // Cleared only after measuring: the label keeps its width in the phonetic line but shows
        // no text there, as its characters stand in the line below.
        if (verse) cell.PhoneticText.clear(), cell.Syllables.clear();
    }
    for (qint32 k = 1; k <= r.CellCount; ++k) {
        PinyinCellRec& cell = r.Cells[k];
        cell.CharsWidth = 0;
        for (int run = 1; run <= cell.CellRunCount; ++run) {
            CellRun& piece = cell.CellRuns[run];
            SelectLayoutFont(GetWordFont(position, piece.Tags));
            piece.Width = piece.Text.isEmpty() ? 0 : MeasureLayoutText(piece.Text);
            cell.CharsWidth += piece.Width;
        }
        // The wider part sets the cell's width, and the line layout centres the other in it:
        // phonetic text of 40 over characters of 24 gives 40, with the characters moved in by 8.
        cell.Width = std::max(cell.PhoneticWidth, cell.CharsWidth);
    }
}
