#pragma once
// Cutting tone-numbered pinyin ("ni3hao3", "Xi1'an1", "v" for u-umlaut) into
// syllables, and counting them. Both read the syllable table that
// InitPinyinTable fills at start; the counter also reads the pinyin sign list.
#include <QString>

// True when the fragment, without case and without one leading "'" or "-", is
// a syllable of the table or the beginning of one. A fragment that starts with
// anything but a letter a..z (u-umlaut, a digit, a sign), or is empty after
// the separator, is no prefix.
bool IsPinyinSyllablePrefix(const QString& fragment);

// The syllables of the text in order, separated by single spaces, each with
// its input case and its tone digit; count receives their number. A text
// holding "/" comes back unchanged as one unit (count 1). With
// dropSeparator the separators "'" and "-" only end a syllable; without it each
// stays at the front of the syllable that follows it. A tone digit that starts
// a word or follows a separator is appended to the output uncounted. The
// neutral tone "5" closes a syllable like the digits 1 to 4.
QString SplitPinyinSyllables(const QString& text, int& count, bool dropSeparator);

// The number of syllables of the text (what stands before a "/"), counted by
// vowel groups and tone digits after the pinyin signs are taken out.
int CountPinyinSyllable(const QString& text);

// One character `c` of phonetic text, just taken off the front of `rest`, as
// the cutters of ruby cells and of character ranges read it. A sign of
// ",:;\"()?! \\" stands alone, and so does "." or, with five more, "......"
// (taken off `rest`); "'" or "-" between a syllable and a letter joins the
// word, else it is a sign; a lone digit or a leading "-" is a word of its own;
// anything else goes on the word.
struct PhoneticStep {
    QString sign;           // the sign that ends the word, if any
    bool wordEnds = false;  // the word (before the sign) is complete
};
PhoneticStep CutPhoneticChar(QChar c, QString& rest, QString& word);

// The string positions of the Chinese character at `at` of a row's text: two
// for a byte pair (CharsPerHanzi 2, a lead byte first) or a surrogate pair,
// else one (0 at the end of the text). The ruby cells and the range cutter
// take characters through this one step.
qsizetype ChineseCharUnits(const QString& text, qsizetype at);
