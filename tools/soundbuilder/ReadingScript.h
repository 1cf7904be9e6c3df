#pragma once
// What a chapter's reading says, unit by unit: the voiced units of the
// chapter in the order the program numbers them (the program's own cutters),
// each with the text the speech engine is given, and the pauses that the
// signs between them call for.
#include "phonetics/SoundUnits.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace soundbuilder {

struct SpokenUnit {
    QString shown;      // the unit as the pane shows it
    QString spoken;     // what the engine reads
    int pauseBefore = 0;  // milliseconds of silence before it
};

struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Silence for the signs that stand before a unit: a blank none, a comma or
// other sign a short pause, a full stop or question a longer one.
int PauseForSign(const QString& sign);

// The voiced units of English verses (kjv), the words read as written.
std::vector<SpokenUnit> EnglishScript(const QStringList& verses);
// The voiced units of Chinese verses (the "cunpshen" text). With `phonetic`
// (the verses' tone-numbered pinyin, one entry per verse) each unit is read as
// its syllable (Mandarin); without it as its characters (Cantonese). Throws
// BuildError naming the verse when syllables and units do not pair up.
std::vector<SpokenUnit> ChineseScript(const QStringList& verses, const QStringList* phonetic);

}  // namespace soundbuilder
