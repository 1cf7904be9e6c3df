#pragma once
// Sound units of a recorded reading: the laid-out text of the playing pane cut
// into spoken units (an English word or sign, a Chinese character or fixed
// term, a pinyin or zhuyin syllable with its character), each placed on its
// line, and the voiced ones given their times from the timing database
// "pos.dll". Release "2.0" only.
//
// What callers may rely on:
//  - a pane's units are SoundUnits[1..SoundUnitCount] (element 0 stays empty);
//    a builder runs only while the count is 0 and ends by reading the timings;
//  - the k-th start/end pair of a chapter's timing list belongs to the k-th
//    unit in reading order that is neither a sign nor a blank; the cutters
//    below are the one definition of that order, shared with the data builder
//    that speaks the recordings;
//  - times are in 1/300 s; a unit is voiced when its StartPos is above 0;
//  - errors (no "pos.dll", no row for the chapter) are thrown as
//    std::runtime_error for the starting procedures of the player to catch.
#include "panes/WindowBas.h"

#include <QString>
#include <vector>

// One unit cut from a text: its characters and whether it is a sign (a
// punctuation mark or blank, which is never voiced).
struct CutUnit {
    QString text;
    bool sign = false;
    bool operator==(const CutUnit&) const = default;
};

// An English word's text cut into words and signs: blanks, , : ; ( ) ? ! / and
// the double quote are signs; six full stops in a row are one sign; an
// apostrophe or hyphen between a letter (or a digit 1-4) and a letter stays in
// the word (LORD'S, Beth-el), elsewhere it is a sign.
std::vector<CutUnit> CutEnglishUnits(const QString& text);

// A Chinese word's text cut into characters, a byte pair being one character
// when CharsPerHanzi is 2. In "cunpshen" UI text 164 (the joining space) takes
// the next character with it; in "cunpgod" UI text 165 with the next character
// stays one unit when the two make UI text 163. A unit is a sign when it is in
// the "hzsign" or "pysign" list, or is the joining space alone.
std::vector<CutUnit> CutChineseUnits(const QString& text, const QString& versionId);

// The recorded versions: "cunpshen"/"cunpgod" (Mandarin when the pane's sound
// mode is 2, else Cantonese) and "kjv".
enum class ReadingVoice { None, Mandarin, Cantonese, English };
ReadingVoice VoiceOf(const QString& versionId, int soundMode);
// "mand/", "cant/", "kjv/"; "" for None.
QString RecordingFolder(ReadingVoice voice);
// "mandpos", "cantpos", "kjvpos"; "" for None.
QString TimingTable(ReadingVoice voice);
// "01:001" for book 1, chapter 1.
QString ChapterKey(int book, int chapter);
// The recording of a chapter under a sound folder (ending in "/"):
// folder + voice folder + "01/01001.mp3"; "" for None.
QString RecordingPath(const QString& soundPath, ReadingVoice voice, int book, int chapter);
// The voice of the pane at a display position.
ReadingVoice PaneVoice(int position);

// Gives the voiced units of `units` (1..count) their times from the list, in
// order, skipping signs and blanks. An empty list sets every such unit to 0, 0.
void ApplySoundPositions(std::vector<SoundUnit>& units, int count, const QString& list);

// The builders of the pane at a display position; each reads the timings at
// its end. Chinese panes of kind "BIBLE" cut characters, "PINYIN" and "ZHUYIN"
// panes their cells' syllables, kjv panes words and signs.
void BuildSoundUnitsEnglish(int position);
void BuildSoundUnitsChinese(int position);
void BuildSoundUnitsPinyin(int position);
// The builder the pane's version and kind call for, run when it has no units;
// false when that pane gets no units at all.
bool BuildSoundUnitsOf(int position);
// Empties the units of the pane at a display position: its next reading
// builds them again, with the timings of the voice the pane has then.
void DropSoundUnits(int position);
// Reads the chapter's timing list from "pos.dll" (opened once, read-only) into
// the pane's units. Throws when the file or the chapter's row is missing.
void ReadSoundPositions(int position);
