/*
 * Turns text commands into a device's open, play, pause, stop and close steps, and measures an MP3
 * file by walking its frame headers. Command keeps the open state and throws before a step that
 * needs an open file, so the devices themselves check none of it. The device comes from a factory
 * held in one static slot, or is one that refuses to open. The clock-driven device takes its
 * length from the header walk, and its position then moves only through Advance.
 */
#include "platform/Mci.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace platform {

namespace {

std::function<std::unique_ptr<Mci>()>& Factory() {
    static std::function<std::unique_ptr<Mci>()> factory;
    return factory;
}

// Bit rates (kbit/s) of layer III by MPEG version, and sample rates by version.
constexpr int kRatesV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kRatesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

struct Frame {
    int bytes = 0, samples = 0, rate = 0;
};

// A layer III frame header at `p`, or bytes 0.
Frame FrameAt(const unsigned char* p) {
    // Eleven set bits mark a frame's start; the caller must have at least three bytes readable at
    // `p`.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return {};
    const int version = (p[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (p[1] >> 1) & 3;    // 1 layer III
    const int rateIndex = p[2] >> 4, srIndex = (p[2] >> 2) & 3, padding = (p[2] >> 1) & 1;
    // Reserved values go, and so does rate index 0, which gives no bit rate to work a length from;
    // sample rate index 3 would read past its table row.
    if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || srIndex == 3) return {};
    const int row = version == 3 ? 0 : version == 2 ? 1 : 2;
    const int kbps = version == 3 ? kRatesV1[rateIndex] : kRatesV2[rateIndex];
    Frame f;
    f.rate = kSampleRates[row][srIndex];
    f.samples = version == 3 ? 1152 : 576;
    // Bytes FF FB 90 give 1152 samples, 128 kbit/s and 44100 Hz: 144 * 128000 / 44100 = 417 bytes,
    // rounded down, with the padding bit adding one.
    f.bytes = (f.samples / 8) * kbps * 1000 / f.rate + padding;
    return f;
}

}  // namespace

void Mci::Command(const QString& command) {
    const QString c = command.toLower();
    if (c == "open") {
        if (open_) Close();
        // Cleared before anything can throw, so a failed "open" leaves the device closed, the
        // earlier file gone too.
        open_ = false;
        if (!QFileInfo(FileName).isFile()) throw MciError(("cannot open " + FileName).toStdString());
        Open(FileName);
        open_ = true;
    } else if (c == "play" || c == "pause") {
        if (!open_) throw MciError(("nothing open to " + c).toStdString());
        if (c == "pause")
            Pause();
        else
            Play(From);
    } else if (c == "stop") {
        if (open_) Stop();
    } else if (c == "close") {
        if (open_) Close();
        open_ = false;
    } else {
        throw MciError(("unknown command " + command).toStdString());
    }
}

Mp3Layout ReadMp3Layout(const QString& path) {
    Mp3Layout layout;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return layout;
    layout.bytes = file.readAll();
    const QByteArray& data = layout.bytes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    qsizetype at = 0;
    // The tag's size is four bytes of 7 bits each, without its own 10 bytes: 00 00 02 01 is 257,
    // so the search starts at 267.
    if (data.size() >= 10 && data.startsWith("ID3"))  // a tag before the frames
        at = 10 + ((bytes[6] & 0x7F) << 21 | (bytes[7] & 0x7F) << 14 | (bytes[8] & 0x7F) << 7 | (bytes[9] & 0x7F));
    while (at + 4 <= data.size()) {
        const Frame f = FrameAt(bytes + at);
        if (f.bytes <= 4) {
            ++at;  // not a frame: look further
            continue;
        }
        if (layout.frames.empty()) {
            // The mark follows the side information, whose length varies with version and
            // channels, hence a search and not a fixed offset.
            const QByteArray body = data.mid(at + 4, 40);
            layout.infoFrame = body.contains("Xing") || body.contains("Info");
        }
        layout.frames.push_back(at);
        layout.samplesPerFrame = f.samples;
        layout.sampleRate = f.rate;
        at += f.bytes;
    }
    if (layout.sampleRate == 0) layout.frames.clear();
    return layout;
}

qint64 Mp3Layout::DurationMs() const {
    const qsizetype sound = qsizetype(frames.size()) - FirstSoundFrame();
    if (sampleRate == 0 || sound <= 0) return 0;
    // Multiplied before dividing, in 64 bits: 100 frames of 576 samples at 22050 Hz give 2612 ms.
    return qint64(sound) * samplesPerFrame * 1000 / sampleRate;
}

qint64 Mp3Duration(const QString& path) {
    const Mp3Layout layout = ReadMp3Layout(path);
    // A file with only an information frame gives 0 here, not -1.
    if (layout.frames.empty()) return -1;
    return layout.DurationMs();
}

namespace {

// The device of a program built without the media library.
class NoPlayerMci : public Mci {
public:
    qint64 Length() const override { return 0; }
    qint64 Position() const override { return 0; }
    bool EndOfMedia() const override { return false; }

protected:
    void Open(const QString&) override { throw MciError("this program has no player of recordings"); }
    void Play(qint64) override {}
    void Pause() override {}
    void Stop() override {}
    void Close() override {}
};

}  // namespace

std::unique_ptr<Mci> CreateMci() {
    // An empty function counts as no factory, so setting one brings back the device without a
    // player.
    if (Factory()) return Factory()();
    return std::make_unique<NoPlayerMci>();
}

void SetMciFactory(std::function<std::unique_ptr<Mci>()> factory) { Factory() = std::move(factory); }

// ---- The stand-in -------------------------------------------------------------

ClockMci::ClockMci() = default;
ClockMci::~ClockMci() = default;

void ClockMci::Advance(qint64 ms) {
    if (!playing_) return;
    // With length 2612 and position 2600, advancing 50 stops at 2612 and ends the media.
    position_ = std::min(position_ + ms, length_);
    if (position_ >= length_) {
        playing_ = false;
        ended_ = true;
    }
}

void ClockMci::Open(const QString& path) {
    // Measured first, so a file turned away leaves no log entry.
    const qint64 length = Mp3Duration(path);
    if (length < 0) throw MciError(("not an MP3 file: " + path).toStdString());
    log << "Open " + QFileInfo(path).fileName();
    length_ = length;
    position_ = 0;
    playing_ = ended_ = false;
}

void ClockMci::Play(qint64 from) {
    log << QString("play %1").arg(from);
    position_ = std::clamp<qint64>(from, 0, length_);
    // A start at or past the end has ended at once, without an Advance.
    ended_ = position_ >= length_;
    playing_ = !ended_;
}

void ClockMci::Pause() {
    log << "pause";
    playing_ = false;
}

void ClockMci::Stop() {
    log << "stop";
    playing_ = false;
}

void ClockMci::Close() {
    log << "close";
    playing_ = ended_ = false;
    length_ = position_ = 0;
}

}  // namespace platform
