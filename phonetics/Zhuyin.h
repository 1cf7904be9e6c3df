#pragma once
// Zhuyin of a tone-numbered pinyin syllable: a keyed lookup in table "py_zy" of
// the main database (column by CharsetKind) followed by the tone mark of
// ContentSign (2, 3, 4; 1 for the neutral tone 5; none for tone 1 or none).
#include <QHash>
#include <QString>

#include <memory>

namespace dao { class Recordset; }

struct ZhuyinState {
    std::unique_ptr<dao::Recordset> ZhuyinRs;  // open only while a zhuyin pane is laid out
    // The zhuyin found for each syllable while the table is open: a chapter
    // repeats its few hundred syllables many times over.
    QHash<QString, QString> Found;
};

ZhuyinState& Zhuyin();
void ResetZhuyinForTests();

// The "py_zy" key of a syllable and its tone (0 for none or tone 1): lower
// case; the fifteen erhua forms with their own tone ("gair4", "dianr3", ...)
// lose the "r"; digits 1 to 5 are taken out, the last of 2..5 giving the tone
// (5 gives 1); the first apostrophe is removed.
QString ZhuyinKey(const QString& syllable, int& tone);

// Opens the lookup that PinyinToZhuyin reads; a main database without table
// "py_zy" leaves it closed (every syllable then has no zhuyin). Opening and
// closing forget the syllables found.
void OpenZhuyinTable();
void CloseZhuyinTable();

// The zhuyin of the syllable with its tone mark, or the empty text when the
// table lacks the syllable or is not open.
QString PinyinToZhuyin(const QString& syllable);
