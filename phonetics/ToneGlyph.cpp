#include "phonetics/ToneGlyph.h"

#include "phonetics/PinyinSplit.h"

#include <QStringList>

#include <algorithm>

namespace {

// Per vowel as written, the characters for tones 1..4.
struct ToneRow {
    char vowel;
    const char* glyphs;
};
constexpr ToneRow kToneRows[] = {
    {'a', "`123"}, {'A', "AvV/"}, {'o', "4567"}, {'O', "O[{<"}, {'e', "890="},
    {'E', "E]}>"}, {'i', "~!@#"}, {'u', "$%^&"}, {'v', "*I\\_"},
};

// The same vowels with their tone marks as Unicode writes them, for text drawn
// without the phonetic font.
struct ToneMarkRow {
    char vowel;
    const char16_t* marked;
};
constexpr ToneMarkRow kToneMarkRows[] = {
    {'a', u"āáǎà"}, {'A', u"ĀÁǍÀ"}, {'o', u"ōóǒò"}, {'O', u"ŌÓǑÒ"}, {'e', u"ēéěè"},
    {'E', u"ĒÉĚÈ"}, {'i', u"īíǐì"}, {'u', u"ūúǔù"}, {'v', u"ǖǘǚǜ"},
};

bool IsToneDigitChar(QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('4'); }

// The neutral tone is written "5" in the phonetic text; it ends its syllable
// like a tone digit but puts no mark on it, and is not shown.
bool IsNeutralToneDigit(QChar c) { return c == QLatin1Char('5'); }

// The place of the vowel that takes the mark in a group, or -1.
qsizetype MarkedVowelAt(const QString& group) {
    const QString lower = group.toLower();
    const qsizetype i = lower.indexOf(QLatin1Char('i'));
    const qsizetype u = lower.indexOf(QLatin1Char('u'));
    if (i >= 0 && u >= 0 && (i - u == 1 || u - i == 1)) return std::max(i, u);
    for (const QChar vowel : QStringLiteral("aoeiuv")) {
        const qsizetype at = lower.indexOf(vowel);
        if (at >= 0) return at;
    }
    return -1;
}

using MarkOf = QString (*)(QChar vowel, QChar toneDigit);

QString MarkGroup(QString group, QChar digit, MarkOf markOf) {
    const qsizetype at = MarkedVowelAt(group);
    if (at < 0) return group;  // no vowel: the digit is dropped
    const QString glyph = markOf(group[at], digit);
    group.replace(at, 1, glyph.isEmpty() ? QString(group[at]) + digit : glyph);
    return group;
}

// "v" with no tone digit right after it is the unmarked u-umlaut.
QString MarkBareUmlauts(QString syllable, QChar umlaut) {
    for (qsizetype k = 0; k < syllable.size(); ++k) {
        const bool toned = k + 1 < syllable.size() && IsToneDigitChar(syllable[k + 1]);
        if (syllable[k] == QLatin1Char('v') && !toned) syllable[k] = umlaut;
    }
    return syllable;
}

QString ConvertSyllable(const QString& syllable, MarkOf markOf, QChar umlaut) {
    QString out;
    QString group;
    for (const QChar ch : MarkBareUmlauts(syllable, umlaut)) {
        if (IsNeutralToneDigit(ch)) {
            out += group;
            group.clear();
        } else if (!IsToneDigitChar(ch)) {
            group += ch;
        } else if (!group.isEmpty()) {
            out += MarkGroup(group, ch, markOf);
            group.clear();
        }
    }
    return out + group;
}

QString ConvertWords(const QString& text, MarkOf markOf, QChar umlaut) {
    int count = 0;
    const QStringList syllables = SplitPinyinSyllables(text, count, false).split(QLatin1Char(' '));
    QString out;
    for (const QString& syllable : syllables) out += ConvertSyllable(syllable, markOf, umlaut);
    return out;
}

}  // namespace

QString ToneGlyphOf(QChar vowel, QChar toneDigit) {
    if (!IsToneDigitChar(toneDigit)) return {};
    for (const ToneRow& row : kToneRows) {
        if (vowel == QLatin1Char(row.vowel)) return QString(QLatin1Char(row.glyphs[toneDigit.unicode() - '1']));
    }
    return {};
}

QString ToneMarkOf(QChar vowel, QChar toneDigit) {
    if (!IsToneDigitChar(toneDigit)) return {};
    for (const ToneMarkRow& row : kToneMarkRows) {
        if (vowel == QLatin1Char(row.vowel)) return QString(QChar(row.marked[toneDigit.unicode() - '1']));
    }
    return {};
}

QString SyllableToGlyph(const QString& syllable) { return ConvertSyllable(syllable, ToneGlyphOf, QLatin1Char('+')); }

QString PinyinToGlyph(const QString& text) { return ConvertWords(text, ToneGlyphOf, QLatin1Char('+')); }

QString PinyinToToneMarks(const QString& text) { return ConvertWords(text, ToneMarkOf, QChar(0x00FC)); }
