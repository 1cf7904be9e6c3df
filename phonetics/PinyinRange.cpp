/*
 * Finds the pinyin that belongs to a stretch of a verse's characters. CutRangeTokens splits the
 * text through CutPhoneticChar, CountTokens settles how many Chinese characters each token stands
 * for, and GetPinyinOfRange walks those counts twice: up to the token where the part begins, then
 * on to where it ends. Blanks are carried along without moving the position. Counting uses up the
 * caller's Chinese text, so it runs once, over the whole verse, before the walks.
 */
#include "phonetics/PinyinRange.h"

#include "phonetics/PinyinSplit.h"
#include "startup/TextTables.h"

#include <QStringList>
#include <vector>

namespace {

struct RangeToken {
    QString text;
    bool sign = false;
    bool blank = false;
    int count = 0;
};

std::vector<RangeToken> CutRangeTokens(QString rest) {
    std::vector<RangeToken> tokens;
    QString word;
    auto flush = [&] {
        if (!word.isEmpty()) tokens.push_back({word, false, false, 0});
        word.clear();
    };
    while (!rest.isEmpty()) {
        const QChar c = rest[0];
        rest.remove(0, 1);
        // Drops a blank that follows a blank. The test on word is needed: in "a b c" the last
        // token is still a blank when the one after b arrives, and without the test b and c would
        // run together.
        if (c == QLatin1Char(' ') && !tokens.empty() && tokens.back().blank && word.isEmpty()) {
            while (rest.startsWith(' ')) rest.remove(0, 1);
            if (!rest.isEmpty()) continue;
        }
        const PhoneticStep step = CutPhoneticChar(c, rest, word);
        if (!step.wordEnds) continue;
        flush();
        if (!step.sign.isEmpty()) tokens.push_back({step.sign, true, step.sign == " ", 0});
    }
    flush();
    return tokens;
}

// Gives each token its count and takes its characters off the Chinese text.
void CountTokens(std::vector<RangeToken>& tokens, QString& chinese) {
    const QString joiner = UiString(164);
    for (RangeToken& t : tokens) {
        if (t.blank) {
            t.count = 1;
            continue;
        }
        t.count = t.text == "......" ? 2 : t.sign ? 1 : CountPinyinSyllable(t.text);
        // Fixed before the loop because t.count grows inside it: a one-syllable word over the
        // joiner and its character ends with count 2, but gets only one turn.
        const int take = t.count;
        for (int k = 0; k < take && !chinese.isEmpty(); ++k) {
            const bool joins = !joiner.isEmpty() && chinese.startsWith(joiner);
            chinese.remove(0, ChineseCharUnits(chinese, 0));
            if (!joins) continue;
            chinese.remove(0, ChineseCharUnits(chinese, 0));
            ++t.count;
        }
    }
}

QStringList SyllablesOf(const QString& word) {
    int n = 0;
    return SplitPinyinSyllables(word, n, true).trimmed().split(' ', Qt::SkipEmptyParts);
}

}  // namespace

QString GetPinyinOfRange(QString& pinyin, QString& chinese, int start, int& count) {
    const QString text = pinyin;
    pinyin.clear();
    if (text.isEmpty()) return {};
    std::vector<RangeToken> tokens = CutRangeTokens(text);
    CountTokens(tokens, chinese);

    // Where the part begins: the first token after `start` characters.
    size_t from = 0;
    int pos = 0;
    if (start > 0) {
        for (; from < tokens.size(); ++from) {
            RangeToken& t = tokens[from];
            if (t.blank) continue;
            if (pos + t.count < start) {
                pos += t.count;
                continue;
            }
            if (pos + t.count == start) {
                // The part starts with the next token, which may be the blank after this word.
                ++from;
                break;
            }
            // The part begins inside this word: it keeps the word's later syllables.
            const QStringList syllables = SyllablesOf(t.text);
            // With start 3 over "ni3hao3 shi4jie4", pos is 2 at the second word, so one syllable
            // is skipped and "jie4" stays with count 1.
            const int skip = std::min<int>(start - pos, int(syllables.size()));
            t.text = syllables.mid(skip).join(QString());
            t.count -= start - pos;
            break;
        }
    } else {
        while (from < tokens.size() && tokens[from].blank) ++from;
    }

    QString part;
    if (count <= 0) {
        for (size_t k = from; k < tokens.size(); ++k) part += tokens[k].text;
        return part;
    }
    pos = 0;
    for (size_t k = from; k < tokens.size(); ++k) {
        const RangeToken& t = tokens[k];
        if (t.blank) {
            part += t.text;
            continue;
        }
        if (pos + t.count == count) return part + t.text;
        // With count 3 from the start of "ni3hao3 shi4jie4", pos is 2 here and only "shi4" is
        // added.
        if (pos + t.count > count) {
            for (const QString& syllable : SyllablesOf(t.text)) {
                if (pos >= count) break;
                part += syllable;
                ++pos;
            }
            return part;
        }
        part += t.text;
        pos += t.count;
    }
    return part;
}
