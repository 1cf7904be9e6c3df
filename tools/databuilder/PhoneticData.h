#pragma once
// The phonetic text of the Chinese sample ("py.dll"): tone-numbered pinyin per
// verse and per section heading, the neutral tone written "5". A character is
// read as the word it stands in: the longest word at its place, of the
// phrase dictionary (PhraseDictionary.h) or of the sample's own list
// (sources/bible/cunp_readings.tsv), the list winning a tie and correcting its
// words inside longer phrases; a character in no word takes its first
// Mandarin reading of Unihan (Debian's unicode-data).
#include "tools/databuilder/BibleTextsChinese.h"
#include "tools/databuilder/BibleTextsModel.h"
#include "tools/databuilder/PhraseDictionary.h"

#include <QHash>
#include <QString>
#include <vector>

namespace databuilder {

// A syllable as Unihan writes it ("dì", "lǜ", "de") in tone numbers ("di4",
// "lv4", "de5"); "v" stands for u-umlaut, "5" for the neutral tone. Empty for
// an empty text.
QString ToneNumbered(const QString& marked);

struct MandarinReadings {
    QHash<char32_t, QString> byChar;  // first kMandarin reading, tone-numbered
    struct Word { QString chars; QStringList syllables; int line = 0; };
    std::vector<Word> words;          // overrides, longest first
    PhraseDictionary phrases;
};

// The first kMandarin reading of every character of Unihan_Readings.txt (plain
// or ".bz2"). Throws SourceError when the file is missing or unreadable.
QHash<char32_t, QString> ReadUnihanMandarin(const QString& path);

// Reads the override list (word, tone-numbered syllables separated by blanks,
// each ending in its tone digit 1 to 5); a word whose syllables do not match
// its characters in number, or a syllable without tone digit, is an error.
std::vector<MandarinReadings::Word> ReadReadingOverrides(const QString& path);

// The phonetic text of a Chinese text: one word per syllable, blanks between
// words and after signs, Chinese punctuation as the pinyin signs (two-character
// ellipsis "......"); an ideographic space and the character after it are read
// as one syllable. Throws std::runtime_error naming the character that has no
// reading or is no known sign.
QString PhoneticOfChinese(const QString& chinese, const MandarinReadings& readings);

// The number of characters of a Chinese text the phonetic text pairs with,
// and the number its tokens take (signs 1, "......" 2, syllables 1 each); the
// two must be equal.
int PairedCharacterCount(const QString& chinese);
int PhoneticCharacterCount(const QString& phonetic);

// Writes "py.dll": a table per book (named as the book's verse table, index
// "PrimaryKey" on "chpver", field "content") and table "title" (key: book in
// two digits ":" paragraph key, field "pinyin", heading lines joined by CR LF).
// Throws SourceError naming the source line of a verse or heading whose
// syllables and characters do not pair up.
void WritePhoneticDatabase(const QString& path, const QString& password, const BookTable& books,
                           const ChineseSample& sample, const MandarinReadings& readings);

}  // namespace databuilder
