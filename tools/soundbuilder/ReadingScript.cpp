/*
 * Turns a chapter's verses into one flat list of units to speak, each with the silence due before
 * it. English and Chinese share a scheme: the cutters split a verse into units and signs, a sign
 * only adds to a running pause, and the next unit takes that pause and resets it. With phonetic
 * text, each Chinese unit is also paired, in order, with one syllable.
 */
#include "tools/soundbuilder/ReadingScript.h"

#include "phonetics/PinyinSplit.h"
#include "phonetics/RubyCells.h"
#include "startup/TextTables.h"

namespace soundbuilder {

namespace {

// Milliseconds added after every verse on top of its closing sign: a verse ending in a full stop
// puts 300 + 350 = 650 before a unit that opens the next.
constexpr int kVersePause = 350;

// Pinyin syllables of a verse's phonetic text, in order, separators dropped.
QStringList SyllablesOf(const QString& phonetic) {
    QStringList out;
    for (const PinyinCellRec& cell : CutPhoneticText(phonetic, false)) {
        if (cell.IsSign || cell.CellTag == "VERSE") continue;
        int count = 0;
        const QString split = SplitPinyinSyllables(cell.Syllables, count, true);
        // One cell can yield several syllables, so units are matched against syllables, not cells.
        for (const QString& s : split.split(' ', Qt::SkipEmptyParts)) out << s;
    }
    return out;
}

// The ideographic joining space is not read.
QString WithoutJoiner(QString text) {
    const QString joiner = UiString(164);
    if (!joiner.isEmpty()) text.remove(joiner);
    return text;
}

}  // namespace

int PauseForSign(const QString& sign) {
    if (sign == " ") return 0;
    if (sign == "." || sign == "?" || sign == "!" || sign == "......" || sign == QString::fromUtf8("。") ||
        sign == QString::fromUtf8("？") || sign == QString::fromUtf8("！"))
        return 300;
    return 150;
}

std::vector<SpokenUnit> EnglishScript(const QStringList& verses) {
    std::vector<SpokenUnit> out;
    int pause = 0;
    for (const QString& verse : verses) {
        for (const CutUnit& cut : CutEnglishUnits(verse)) {
            if (cut.sign) {
                pause += PauseForSign(cut.text);
                continue;
            }
            out.push_back({cut.text, cut.text, pause});
            pause = 0;
        }
        pause += kVersePause;
    }
    return out;
}

std::vector<SpokenUnit> ChineseScript(const QStringList& verses, const QStringList* phonetic) {
    std::vector<SpokenUnit> out;
    int pause = 0;
    for (qsizetype v = 0; v < verses.size(); ++v) {
        QStringList syllables;
        // A verse with no phonetic entry gets an empty list, so its first unit throws below.
        if (phonetic) syllables = SyllablesOf(v < phonetic->size() ? (*phonetic)[v] : QString());
        qsizetype next = 0;
        for (const CutUnit& cut : CutChineseUnits(verses[v], "cunpshen")) {
            if (cut.sign) {
                pause += PauseForSign(cut.text);
                continue;
            }
            QString spoken = WithoutJoiner(cut.text);
            if (phonetic) {
                if (next >= syllables.size())
                    throw BuildError(QString("verse %1: more characters than syllables at %2")
                                         .arg(v + 1).arg(cut.text).toStdString());
                spoken = syllables[next++];
            }
            out.push_back({cut.text, spoken, pause});
            pause = 0;
        }
        // Syllables left over are the mismatch the loop cannot notice; next equals the number of
        // units paired.
        if (phonetic && next != syllables.size())
            throw BuildError(QString("verse %1: %2 syllables for %3 characters")
                                 .arg(v + 1).arg(syllables.size()).arg(next).toStdString());
        pause += kVersePause;
    }
    return out;
}

}  // namespace soundbuilder
