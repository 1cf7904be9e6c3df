#pragma once
// The phonetic text of a part of a verse (the paragraph layout cuts verses):
// the verse's pinyin cut into tokens (words, signs, blanks), each counted in
// characters of the verse's Chinese text, and the tokens of the part joined.
#include <QString>

// The pinyin of characters start + 1 .. start + count of the verse (to its end
// when count is 0). Both texts are used up: pinyin becomes empty, chinese keeps
// the characters no token took. A part that begins inside a word starts with
// that word's remaining syllables; a part that ends inside a word ends with its
// first syllables joined without blanks. count is left as it is. Runs of
// blanks shrink to one; with start 0 the result has no leading blank.
QString GetPinyinOfRange(QString& pinyin, QString& chinese, int start, int& count);
