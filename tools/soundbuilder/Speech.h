#pragma once
// Speaking a chapter's units one after the other with the espeak-ng library,
// joined into one recording, with the real offsets of every unit in it.
#include "tools/soundbuilder/ReadingScript.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace soundbuilder {

struct ChapterAudio {
    std::vector<qint16> samples;  // mono, SampleRate() per second
    QStringList positions;        // start and end of each unit, 1/300 s
};

// Starts the engine once (synchronous, no sound device). Throws BuildError
// when the engine or its data cannot be loaded.
void StartSpeech();
int SampleRate();

// voice: an espeak-ng voice name ("en", "cmn-latn-pinyin", "yue").
// Each unit is spoken alone, its silence trimmed, and joined after its pause;
// the recording begins with a short silence, so no unit starts at 0.
ChapterAudio SpeakChapter(const std::vector<SpokenUnit>& units, const QString& voice);

}  // namespace soundbuilder
