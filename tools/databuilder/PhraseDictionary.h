#pragma once
// Readings of whole words, so that a character with several readings is read
// as the word it stands in (耶穌 ye1 su1, 甚至 shen4 zhi4). They come from the
// phrase dictionary of Debian's libchewing3-data: a tree of zhuyin syllables
// ("index_tree.dat") whose leaves point at the phrases ("dictionary.dat"),
// traditional characters as the sample is typed. The zhuyin is turned into
// tone-numbered pinyin with the program's own syllable table (py_zy), the
// neutral tone written "5".
//
// The dictionary follows Taiwan's usage where it differs from the standard
// the pinyin panes show (種子 zhong3 zi3); the sample's override list
// (cunp_readings.tsv) corrects those words.
#include <QHash>
#include <QString>
#include <QStringList>

namespace databuilder {

struct PhraseDictionary {
    QHash<QString, QStringList> syllables;  // phrase of two or more characters -> one syllable each
    int longest = 0;                        // characters of the longest phrase
};

// Zhuyin (as the main table's column "zhuyinbig5" writes it, without tone
// mark) to pinyin without tone digit, from the source of table py_zy: its
// standard rows; where two share one zhuyin (en and the interjection n) the
// first row wins. Throws SourceError when the file cannot be read.
QHash<QString, QString> ReadZhuyinToPinyin(const QString& pyZyTsv);

// Every phrase of two or more characters of the dictionary in `chewingDir`,
// read in pinyin; of two readings of one phrase the more frequent one (the
// first in the tree when equal). A phrase with a syllable the table lacks is
// left out. Throws SourceError naming the file when a file is missing or is
// not a phrase tree of that form.
PhraseDictionary ReadChewingPhrases(const QString& chewingDir, const QHash<QString, QString>& zhuyinToPinyin);

}  // namespace databuilder
