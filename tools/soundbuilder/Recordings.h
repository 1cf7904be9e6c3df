#pragma once
// The recorded readings of the data set: which chapters are read in which
// voice, the MP3 files under the sound folder and their timing lists in
// "pos.dll".
#include "phonetics/SoundUnits.h"

#include <QString>
#include <QTextStream>
#include <vector>

namespace soundbuilder {

// What the data set holds for one chapter of one voice.
struct ChapterPlan {
    ReadingVoice voice = ReadingVoice::None;
    int book = 0, chapter = 0;
    bool recording = true;  // the MP3 file is written
    bool timings = true;    // the row's "position" holds the list (else Null)
};

// The readings of the data set: the Chinese sample's four chapters in
// Mandarin and Cantonese; Genesis 1 and 2 in English; Psalm 23 in English
// recorded with a row that holds no timings; Genesis 3 in English with its
// timings but no recording, where loop play from Genesis 2 stops.
std::vector<ChapterPlan> DataSetReadings();

// Builds every planned chapter from the texts of the data folder (which the
// data builder wrote): "pos.dll" there, the recordings under `soundDir`.
// Throws BuildError (or a database error) naming what failed.
void BuildReadings(const QString& dataDir, const QString& soundDir, const std::vector<ChapterPlan>& plan,
                   QTextStream& log);

}  // namespace soundbuilder
