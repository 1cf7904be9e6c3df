#include "phonetics/PinyinSplit.h"

#include "phonetics/PinyinBas.h"
#include "platform/CodePage.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

namespace {

bool IsToneDigit(QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('4'); }

// The neutral tone "5" closes a syllable too ("men5" is one syllable, as the
// zhuyin lookup and the counter read it), though it marks no vowel.
bool ClosesSyllable(QChar c) { return IsToneDigit(c) || c == QLatin1Char('5'); }

bool IsSeparator(QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('-'); }

// Letters that never continue a syllable: each begins a new one.
bool AlwaysBeginsSyllable(QChar lower) {
    return QStringLiteral("bcdfjklmpqstwxyz").contains(lower);
}

bool IsEmptyOrSeparator(const QString& cur) { return cur.isEmpty() || (cur.size() == 1 && IsSeparator(cur[0])); }

bool IsLowerVowelThatTakesConsonant(QChar c) {
    return c == QLatin1Char('i') || c == QLatin1Char('u') || c == QLatin1Char('v');
}

// Cuts the next space-delimited word off the front of `rest` (already trimmed).
QString TakeWord(QString& rest) {
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    QString word = space < 0 ? rest : rest.left(space);
    rest = space < 0 ? QString() : rest.mid(space + 1).trimmed();
    return word;
}

struct SplitOutput {
    QString text;
    int count = 0;
    void Write(const QString& syllable) {
        text = text.isEmpty() ? syllable : text + QLatin1Char(' ') + syllable;
        ++count;
    }
};

void SplitWord(const QString& word, bool dropSeparator, SplitOutput& out) {
    QString cur;
    for (const QChar ch : word) {
        const QChar c = ch.toLower();
        if (ClosesSyllable(c)) {
            if (IsEmptyOrSeparator(cur)) {
                out.text += ch;  // a stray tone digit joins the text uncounted
            } else {
                out.Write(cur + ch);
            }
            cur.clear();
        } else if (AlwaysBeginsSyllable(c)) {
            if (IsEmptyOrSeparator(cur)) {
                cur += ch;
            } else {
                out.Write(cur);
                cur = ch;
            }
        } else if (IsSeparator(ch)) {
            if (!cur.isEmpty()) out.Write(cur);
            cur = dropSeparator ? QString() : QString(ch);
        } else if (cur.isEmpty()) {
            cur = ch;
        } else if (IsPinyinSyllablePrefix(cur + ch)) {
            cur += ch;
        } else {
            // The syllable ends before ch; a final consonant opens the next
            // syllable instead when ch is i, u or v ("xinu" is "xi nu").
            QString next = ch;
            if (IsLowerVowelThatTakesConsonant(ch)) {
                next = cur.back() + next;
                cur.chop(1);
            }
            if (!cur.isEmpty()) out.Write(cur);
            cur = next;
        }
    }
    if (!cur.isEmpty()) out.Write(cur);
}

bool IsCountedVowel(QChar lower) { return QStringLiteral("aoieuv").contains(lower); }

int CountWordSyllables(const QString& word) {
    int n = 0;
    bool inSyllable = false;  // the current syllable has a vowel
    bool inVowelRun = false;  // the last character was a vowel
    bool pending = false;     // characters after the last tone digit
    for (const QChar ch : word) {
        const QChar c = ch.toLower();
        pending = true;
        if (IsCountedVowel(c)) {
            if (!inSyllable) {
                inSyllable = inVowelRun = true;
            } else if (!inVowelRun) {
                ++n;
                inVowelRun = true;
            }
        } else if (IsToneDigit(c)) {
            ++n;
            pending = inSyllable = inVowelRun = false;
        } else {
            inVowelRun = false;
        }
    }
    return pending ? n + 1 : n;
}

}  // namespace

bool IsPinyinSyllablePrefix(const QString& fragment) {
    QString rest = fragment;
    if (!rest.isEmpty() && IsSeparator(rest[0])) rest.remove(0, 1);
    rest = rest.toLower();
    if (rest.isEmpty()) return false;
    const QChar first = rest[0];
    if (first < QLatin1Char('a') || first > QLatin1Char('z')) return false;
    const PinyinBasState& s = PinyinBas();
    const int row = first.unicode() - 'a' + 1;
    for (int slot = 1; slot <= s.PinyinTableCount[row]; ++slot) {
        if (s.PinyinTable[row][slot].startsWith(rest)) return true;
    }
    return false;
}

QString SplitPinyinSyllables(const QString& text, int& count, bool dropSeparator) {
    if (text.contains(QLatin1Char('/'))) {
        count = 1;  // kept whole: one unit, as the ruby cells take it
        return text;
    }
    SplitOutput out;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) SplitWord(TakeWord(rest), dropSeparator, out);
    count = out.count;
    return out.text.trimmed();
}

int CountPinyinSyllable(const QString& text) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    QString rest = slash < 0 ? text : text.left(slash);
    for (const QString& sign : TextTables().PinyinSigns) {
        if (sign.isEmpty()) continue;
        for (qsizetype at = rest.indexOf(sign); at >= 0; at = rest.indexOf(sign)) rest.remove(at, 1);
    }
    rest = rest.trimmed();
    int n = 0;
    while (!rest.isEmpty()) n += CountWordSyllables(TakeWord(rest));
    return n;
}

namespace {

bool IsPhoneticSign(QChar c) { return QStringLiteral(",:;\"()?! \\").contains(c); }

bool IsLatinLetter(QChar c) {
    const QChar l = c.toLower();
    return l >= QLatin1Char('a') && l <= QLatin1Char('z');
}

// "'" or "-" joins a word when a syllable stands before it and a letter after.
bool JoinsPhoneticWord(const QString& word, const QString& rest) {
    if (word.isEmpty() || rest.isEmpty()) return false;
    const QChar last = word.back().toLower();
    const bool afterSyllable = (last >= QLatin1Char('1') && last <= QLatin1Char('4')) || IsLatinLetter(last);
    return afterSyllable && IsLatinLetter(rest[0]);
}

}  // namespace

PhoneticStep CutPhoneticChar(QChar c, QString& rest, QString& word) {
    PhoneticStep step;
    if (IsPhoneticSign(c)) {
        step.sign = c;
    } else if (c == QLatin1Char('.')) {
        step.sign = ".";
        if (rest.startsWith(".....")) {
            rest.remove(0, 5);
            step.sign = "......";
        }
    } else if (c == QLatin1Char('\'') || (c == QLatin1Char('-') && !word.isEmpty())) {
        if (JoinsPhoneticWord(word, rest)) word += c;
        else step.sign = c;
    } else if (c == QLatin1Char('-') || (c.isDigit() && c.unicode() < 128 && word.isEmpty())) {
        word = c;
        step.wordEnds = true;
    } else {
        word += c;
    }
    if (!step.sign.isEmpty()) step.wordEnds = true;
    return step;
}

qsizetype ChineseCharUnits(const QString& text, qsizetype at) {
    if (at >= text.size()) return 0;
    if (at + 1 >= text.size()) return 1;
    const QChar c = text[at];
    const bool pair = codepage::CharsPerHanzi() == 2 ? IsLeadChar(c) : c.isHighSurrogate();
    return pair ? 2 : 1;
}
