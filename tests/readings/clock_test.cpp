// The times of the player and the clock-driven stand-in of the multimedia control.
#include "phonetics/SoundBas.h"
#include "platform/Mci.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Halves go to the even neighbour: at 300 units a second 5 ms are 1.5 units and give 2, 15 ms are
// 4.5 and give 4, 25 ms are 7.5 and give 8.
TEST(ReadingTimes, UnitsAndMillisecondsRoundToTheNearest) {
    struct Case { qint64 ms, units; };
    for (const Case c : {Case{0, 0}, Case{5, 2}, Case{15, 4}, Case{25, 8}, Case{3, 1}, Case{10, 3}, Case{1000, 300},
                         Case{7, 2}})
        EXPECT_EQ(MsToUnits(c.ms), c.units) << c.ms;
    // One unit is 3 1/3 ms, so 2 units (6.67 ms) give 7. The halves above are left out because
    // they do not come back: 5 ms give 2 units, and those give 7 ms.
    for (const Case c : {Case{0, 0}, Case{3, 1}, Case{7, 2}, Case{10, 3}, Case{1000, 300}, Case{33, 10}})
        EXPECT_EQ(UnitsToMs(c.units), c.ms) << c.units;
}

// An MPEG-2 layer III stream of `frames` frames at 22.05 kHz, 32 kbit/s, after
// an ID3 tag of 20 bytes and with an information frame first.
QByteArray Mp3Frames(int frames, bool infoFrame) {
    // The length is passed because the literal holds zero bytes. The size in the last byte, 0x14,
    // counts the 20 bytes that follow and not these ten.
    QByteArray data("ID3\x03\x00\x00\x00\x00\x00\x14", 10);
    data += QByteArray(20, '\0');
    // 104.49 cut down to 104: the frame headers below have the padding bit clear, so a reader
    // steps exactly this far to the next one.
    const int bytes = 72 * 32000 / 22050;  // 104
    auto frame = [&](bool info) {
        QByteArray f(bytes, '\0');
        f[0] = char(0xFF), f[1] = char(0xF3), f[2] = char(0x40), f[3] = char(0xC4);
        if (info) f.replace(4 + 17, 4, "Info");
        return f;
    };
    if (infoFrame) data += frame(true);
    for (int k = 0; k < frames; ++k) data += frame(false);
    return data;
}

class ClockDevice : public ::testing::Test {
protected:
    void SetUp() override {
        // QCoreApplication keeps references to these, so they must outlive it.
        static int argc = 1;
        static char name[] = "readings_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(dir.path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is closed, and its bytes written out, as `f` goes out of scope: a reader given
        // the path finds it whole.
        return path;
    }
    QTemporaryDir dir;

private:
    std::unique_ptr<QCoreApplication> app_;
};

// 1000 frames of 576 samples last 26,122 ms; counting the information frame too would give 26,148.
// What holds no frames, or cannot be read, gives -1 and not 0.
TEST_F(ClockDevice, LengthComesFromTheFramesWithoutTheInformationFrame) {
    EXPECT_EQ(platform::Mp3Duration(Write("a.mp3", Mp3Frames(1000, true))), 1000 * 576 * 1000 / 22050);
    EXPECT_EQ(platform::Mp3Duration(Write("b.mp3", Mp3Frames(10, false))), 10 * 576 * 1000 / 22050);
    EXPECT_EQ(platform::Mp3Duration(Write("c.mp3", "not a sound")), -1);
    EXPECT_EQ(platform::Mp3Duration(QDir(dir.path()).filePath("missing.mp3")), -1);
}

TEST_F(ClockDevice, PlaysByTheClockPausesStopsAndReportsTheEnd) {
    platform::ClockMci mci;
    EXPECT_THROW(mci.Command("play"), platform::MciError) << "nothing open";
    mci.FileName = QDir(dir.path()).filePath("missing.mp3");
    EXPECT_THROW(mci.Command("Open"), platform::MciError);
    mci.FileName = Write("a.mp3", Mp3Frames(1000, true));
    mci.Command("Open");
    const qint64 length = mci.Length();
    ASSERT_EQ(length, 26122);
    mci.From = 1000;
    mci.Command("play");
    // Time passes only by this call, so the test needs no waiting: 1000 + 500 gives exactly 1500.
    mci.Advance(500);
    EXPECT_EQ(mci.Position(), 1500);
    mci.Command("pause");
    mci.Advance(500);
    EXPECT_EQ(mci.Position(), 1500) << "paused: the clock does not move it";
    // Starts 100 ms before the end, so that the 1000 ms below overrun it: the position must stop
    // at the length.
    mci.From = length - 100;
    mci.Command("play");
    EXPECT_FALSE(mci.EndOfMedia());
    mci.Advance(1000);
    EXPECT_EQ(mci.Position(), length);
    EXPECT_TRUE(mci.EndOfMedia());
    EXPECT_FALSE(mci.Playing());
    mci.Command("stop");
    mci.Command("close");
    EXPECT_EQ(mci.Length(), 0);
    mci.Command("close");  // closing a closed device does nothing
    // The commands that threw and the second close left no entry here.
    EXPECT_EQ(mci.log, (QStringList{"Open a.mp3", "play 1000", "pause", QString("play %1").arg(length - 100), "stop",
                                    "close"}));
}

// A program without the media library has a device that cannot open: a
// reading then fails to start as for a missing file.
TEST(MediaPlayerLibrary, WithoutItTheDeviceRefusesToOpen) {
    platform::SetMciFactory(nullptr);
    std::unique_ptr<platform::Mci> device = platform::CreateMci();
    ASSERT_NE(device, nullptr);
    device->FileName = "/nowhere/01001.mp3";
    EXPECT_THROW(device->Command("Open"), platform::MciError);
    EXPECT_FALSE(device->IsOpen());
    // Code that gives up after a refused open can still stop and close without catching anything.
    EXPECT_NO_THROW(device->Command("stop"));
    EXPECT_NO_THROW(device->Command("close"));
}

}  // namespace
