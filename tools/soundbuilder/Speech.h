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
    std::vector<size_t> bounds;   // start and end of each unit, in samples
};

// The timing list of a recording of `audio` ("start,end,..." in 1/300 s),
// each unit `delaySamples` later than in the samples: where a decoder of
// the encoded recording gives it.
QString TimingList(const ChapterAudio& audio, size_t delaySamples);

// Starts the engine once (synchronous, no sound device). Throws BuildError
// when the engine or its data cannot be loaded.
void StartSpeech();
int SampleRate();

// voice: an espeak-ng voice name ("en", "cmn-latn-pinyin", "yue").
// Each unit is spoken alone, its silence trimmed, and joined after its pause;
// the recording begins with a short silence, so no unit starts at 0.
ChapterAudio SpeakChapter(const std::vector<SpokenUnit>& units, const QString& voice);

}  // namespace soundbuilder
