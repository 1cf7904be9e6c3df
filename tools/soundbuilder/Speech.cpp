#include "tools/soundbuilder/Speech.h"

#include <espeak-ng/speak_lib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace soundbuilder {

namespace {

constexpr int kLeadIn = 250;        // ms of silence before the first unit
constexpr int kGap = 40;            // ms between two units
constexpr int kSilenceLevel = 400;  // |sample| below this is trimmed silence
constexpr int kSpeechRate = 210;    // words per minute

int g_rate = 0;
std::vector<qint16>* g_sink = nullptr;

int Collect(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && g_sink) g_sink->insert(g_sink->end(), wav, wav + count);
    return 0;
}

std::vector<qint16> Speak(const QString& text) {
    std::vector<qint16> out;
    g_sink = &out;
    const QByteArray utf8 = text.toUtf8();
    espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    g_sink = nullptr;
    size_t first = 0, last = out.size();
    while (first < last && std::abs(out[first]) < kSilenceLevel) ++first;
    while (last > first && std::abs(out[last - 1]) < kSilenceLevel) --last;
    return std::vector<qint16>(out.begin() + qsizetype(first), out.begin() + qsizetype(last));
}

void AppendSilence(std::vector<qint16>& samples, int ms) {
    samples.insert(samples.end(), size_t(qint64(ms) * g_rate / 1000), qint16(0));
}

}  // namespace

QString TimingList(const ChapterAudio& audio, size_t delaySamples) {
    QStringList ticks;
    for (const size_t sample : audio.bounds)
        ticks << QString::number(qint64(std::llround(double(sample + delaySamples) * 300.0 / g_rate)));
    return ticks.join(',');
}

void StartSpeech() {
    if (g_rate > 0) return;
    // espeak-ng probes an audio device at start even when it only hands the
    // samples back, and the sound server's client would leave a folder in the
    // builder's home and another in /tmp. An address nothing listens on makes
    // the probe fail at once without writing anything.
    const QByteArray server = qgetenv("PULSE_SERVER");
    const bool hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/dev/null");
    g_rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (hadServer) qputenv("PULSE_SERVER", server);
    else qunsetenv("PULSE_SERVER");
    if (g_rate <= 0) throw BuildError("espeak-ng could not start (package espeak-ng-data)");
    espeak_SetSynthCallback(Collect);
}

int SampleRate() { return g_rate; }

ChapterAudio SpeakChapter(const std::vector<SpokenUnit>& units, const QString& voice) {
    StartSpeech();
    if (espeak_SetVoiceByName(voice.toUtf8().constData()) != EE_OK)
        throw BuildError(("espeak-ng has no voice " + voice).toStdString());
    espeak_SetParameter(espeakRATE, kSpeechRate, 0);
    ChapterAudio audio;
    AppendSilence(audio.samples, kLeadIn);
    for (const SpokenUnit& unit : units) {
        AppendSilence(audio.samples, unit.pauseBefore);
        const std::vector<qint16> spoken = Speak(unit.spoken);
        const size_t start = audio.samples.size();
        audio.samples.insert(audio.samples.end(), spoken.begin(), spoken.end());
        // A unit the engine says nothing for still gets a span of its own.
        if (spoken.empty()) AppendSilence(audio.samples, kGap);
        audio.bounds.insert(audio.bounds.end(), {start, audio.samples.size()});
        AppendSilence(audio.samples, kGap);
    }
    AppendSilence(audio.samples, kLeadIn);
    return audio;
}

}  // namespace soundbuilder
