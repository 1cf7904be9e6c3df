// The time from a press of play to the first sound heard: the real main
// window on a copy of the built data, a Chinese pane at John 3:16 read in
// Mandarin, the real player playing to a sound server of the benchmark's own
// (a null output, whose monitor parec records). Each iteration opens the
// window anew, so every press opens the recording and starts its decoding
// there; the first also starts the media framework. The time runs from the
// user's click on the play button to the first sound on the monitor.
//
//   build/tests/press_to_sound_bench --benchmark_repetitions=5
#include "mainwindow/MainFrm.h"
#include "phonetics/SoundBas.h"
#include "platform/Mci.h"
#include "startup/MainBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/SoundServer.h"
#include "tests/startup/StartupFixture.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace {

const fixture::Settings kJohn316Mandarin{{"DisplayMode", "1"},        {"Version1", "1"},
                                         {"Code1", "43:3:16"},        {"Nature1_1", "BIBLE"},
                                         {"ParaghFlag1_1", "False"},  {"SoundMode1", "2"},
                                         {"LoopPlayFlag", "False"}};

void BM_PressToFirstSound_John3_16_Mandarin(benchmark::State& state) {
    platform::UseMediaPlayer();
    // One recording of the output throughout: a monitor's recording just
    // started delivers its first sound late itself.
    fixture::OutputRecording output;
    if (!output.Started()) return state.SkipWithError("parec did not start");
    for (auto _ : state) {
        // A fresh program folder and modules for every press, as the tests have.
        fixture::BuiltDataWindow data;
        if (!data.Install()) return state.SkipWithError("the built data could not be copied");
        MainBas().ReleaseVersion = "2.0";
        data.Start(kJohn316Mandarin);
        if (!fixture::WaitFor([&] { return output.QuietFor(300); }, 10000))
            return state.SkipWithError("the output did not fall quiet before the press");
        const qint64 before = output.Bytes();
        QElapsedTimer pressed;
        pressed.start();
        fixture::UserClick(MainFrm::Widget(), MainFrm::ImgButnRect(20).center());
        const bool heard = fixture::WaitFor([&] { return output.SoundAfter(before) >= 0; }, 20000);
        state.SetIterationTime(double(pressed.nsecsElapsed()) / 1e9);
        fixture::UnloadMainWindow();
        ResetSoundBasForTests();
        MainBas().ReleaseVersion = "1.0";
        if (!heard) return state.SkipWithError("the press of play was not heard in 20 s");
    }
    platform::SetMciFactory(nullptr);
}
BENCHMARK(BM_PressToFirstSound_John3_16_Mandarin)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    fixture::EnsureApp();
    if (!fixture::BuiltDataWindow::Built("pos.dll") ||
        !QDir(QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("sound")).exists()) {
        std::fprintf(stderr, "press_to_sound_bench: the data set has no recordings\n");
        return 1;
    }
    const QString failure = fixture::StartSoundServer();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "press_to_sound_bench: %s\n", qPrintable(failure));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
