#pragma once
// Tone-numbered pinyin to the text the phonetic font draws with tone marks:
// each vowel that carries a tone digit becomes one character of the font
// ("hao3" -> "h2o"); "v" without a digit becomes "+" (u-umlaut unmarked).
#include <QString>

// The glyph text of one syllable (or several toned syllables written together).
// A tone digit with nothing or no vowel before it is dropped; a capital I, U or
// V with a digit has no glyph and stays as written, digit included. The
// neutral tone "5" is dropped and marks nothing ("men5" -> "men").
QString SyllableToGlyph(const QString& syllable);

// The glyph text of a pinyin word or words: split into syllables (separators
// kept in front of the syllable after them), converted and joined without
// spaces.
QString PinyinToGlyph(const QString& text);

// The font character for a vowel followed by a tone digit ("a3" -> "2"), or an
// empty text when the phonetic font has no glyph for that key.
QString ToneGlyphOf(QChar vowel, QChar toneDigit);

// The same conversion into the toned vowels as Unicode writes them ("hao3" ->
// "hǎo", "lv4" -> "lǜ", "lv" -> "lü"), for any font: what a pinyin pane shows
// when the phonetic font is missing. The same vowel takes the mark, and a
// key without a glyph (capital I, U, V) stays as written.
QString PinyinToToneMarks(const QString& text);
QString ToneMarkOf(QChar vowel, QChar toneDigit);
