#pragma once
// The real main window on a private copy of the built data under release
// "2.0", its multimedia control the clock-driven stand-in; the follow timer
// ticks through the timer object.
#include "mainwindow/MainFrm.h"
#include "mainwindow/MainFrmState.h"
#include "panes/WindowBas.h"
#include "phonetics/SoundBas.h"
#include "platform/Mci.h"
#include "startup/MainBas.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/SoundServer.h"
#include "tests/startup/StartupFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <memory>

namespace readings {

class ReadingWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("pos.dll")) GTEST_SKIP() << "the data set has no reading timings";
        data_ = std::make_unique<fixture::BuiltDataWindow>();
        ASSERT_TRUE(data_->Install());
        MainBas().ReleaseVersion = "2.0";
        platform::SetMciFactory([this] {
            auto device = std::make_unique<platform::ClockMci>();
            clock_ = device.get();
            return std::unique_ptr<platform::Mci>(std::move(device));
        });
    }
    void TearDown() override {
        fixture::UnloadMainWindow();
        platform::SetMciFactory(nullptr);
        ResetSoundBasForTests();
        MainBas().ReleaseVersion = "1.0";
        data_.reset();
    }

    // One pane of the KJV at `code`, verse by verse, and `more` settings.
    void StartKjv(const QString& code, const fixture::Settings& more = {}) {
        fixture::Settings settings{{"DisplayMode", "1"}, {"Version1", QString::number(fixture::kBuiltKjv)},
                                   {"Code1", code}, {"ParaghFlag3_1", "False"}};
        settings += more;
        data_->Start(settings);
    }

    // A pane of the first version at Genesis 1.
    void StartFirstVersion() { StartKjv("1:1:1", {{"Version1", "1"}}); }

    // The window unloaded, its settings file removed and every module as a
    // new process has it: the next start is a first start with the settings
    // it is given, on the same program and user's data folders. For a test
    // that starts the window again: a program loads it once (its unload
    // closes the data files a start opens once, such as the phonetic
    // database), and the settings the unload wrote (the top line of a pane
    // of another layout) are not the next start's.
    void ResetForAnotherStart() {
        fixture::UnloadMainWindow();
        QFile::remove(data_->Config() + "Lumora.ini");
        fixture::ResetProgramState(data_->Config());
        MainBas().ReleaseVersion = "2.0";
    }

    // The program folder of the copy (with its "sound/").
    static QString AppDir() { return qEnvironmentVariable("LUMORA_APP_DIR"); }

    platform::ClockMci& Clock() {
        EXPECT_NE(clock_, nullptr) << "no device was made";
        return *clock_;
    }
    bool HasClock() const { return clock_ != nullptr; }

    // A press of a toolbar button as a user's click, then the events until idle.
    static void Press(int butn) {
        fixture::UserClick(MainFrm::Widget(), MainFrm::ImgButnRect(butn).center());
        EXPECT_TRUE(fixture::WaitFor([] { return MainBas().BusyFlag == 0; }));
    }
    static bool Tick() { return MainFrm::State().CheckTimer.FireForTests(); }
    // The clock moved on to `ms` and one tick of the follow timer.
    void PlayTo(qint64 ms) {
        Clock().Advance(ms - Clock().Position());
        Tick();
    }
    void PlayToEnd() { PlayTo(Clock().Length()); }

    static WindowRec& Pane() { return PaneAt(1); }
    // The n-th voiced unit (1-based) of the pane; 0 when there are fewer.
    static int Voiced(const WindowRec& r, int n) {
        for (int k = 1; k <= r.SoundUnitCount; ++k)
            if (r.SoundUnits[size_t(k)].StartPos > 0 && --n == 0) return k;
        return 0;
    }
    static qint64 StartMs(const WindowRec& r, int unit) { return UnitsToMs(r.SoundUnits[size_t(unit)].StartPos); }
    // Pixels in the highlight colour over the unit's text on the window.
    static int LitPixels(int unit);

private:
    std::unique_ptr<fixture::BuiltDataWindow> data_;
    platform::ClockMci* clock_ = nullptr;
};

// The same window playing through the real media player, to the test
// program's own sound server; `player_` is the player the reading made.
class RealPlayerWindow : public ReadingWindow {
protected:
    void SetUp() override {
        ReadingWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!QDir(AppDir() + "sound").exists()) GTEST_SKIP() << "the data set has no recordings";
        const QString failure = fixture::StartSoundServer();
        ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
        platform::SetMciFactory([this] {
            std::unique_ptr<platform::Mci> device = platform::CreateMediaPlayer();
            player_ = device.get();
            return device;
        });
    }

    platform::Mci* player_ = nullptr;
};

}  // namespace readings
