// The multimedia control on Qt Multimedia: the recording is decoded
// (QAudioDecoder) into memory and played through one sound output of our own
// (QAudioSink), and the position is where the play started plus the time the
// output reports played. That position moves only while the sound is really
// played: a sound server's output that starts a stream late (a PulseAudio
// output that was idle takes about two seconds) or stalls keeps it standing,
// so the word lit is the word heard. Qt's media player cannot give that: its
// position runs on by the clock while its output has not yet played a thing.
//
// The length comes from the file (known when "Open" returns, as the control's
// was). The decoder and output are made at the first "Open", so a program
// that never plays never starts the media framework. The file counts as
// loaded once its first sound is decoded; a play at a point not decoded yet
// starts as soon as the decoding gets there (decoding runs many times faster
// than playing).
//
// Qt offers two decoders on Linux. GStreamer's is chosen where its plugin is
// installed, unless QT_MEDIA_BACKEND names one: it decodes a recording about
// five times as fast as FFmpeg's (a quarter of an hour of speech in half a
// second), and a play deep in a chapter waits for the decoding to get there.
// The output is the same for both.
//
// A player that plays nothing is told by Failed(): no sound output to play
// to, a file the decoder gives up on, an output that fails, or one whose
// played time stands still while it should play.
#include "platform/Mci.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioDevice>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Before the first use of Qt Multimedia in the process, which fixes the backend.
void ChooseMediaBackend() {
    static const bool chosen = [] {
        if (qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) return true;
        for (const QString& folder : QCoreApplication::libraryPaths())
            if (!QDir(folder + "/multimedia").entryList({"*gstreamermediaplugin*"}, QDir::Files).isEmpty()) {
                qputenv("QT_MEDIA_BACKEND", "gstreamer");
                break;
            }
        return true;
    }();
    (void)chosen;
}

// One decoded sample as 16 bits, from whatever sample format the decoder gave.
qint16 SampleAsInt16(const char* sample, QAudioFormat::SampleFormat format) {
    switch (format) {
        case QAudioFormat::UInt8:
            return qint16((int(*reinterpret_cast<const quint8*>(sample)) - 128) << 8);
        case QAudioFormat::Int16:
            return *reinterpret_cast<const qint16*>(sample);
        case QAudioFormat::Int32:
            return qint16(*reinterpret_cast<const qint32*>(sample) >> 16);
        case QAudioFormat::Float: {
            const float value = std::clamp(*reinterpret_cast<const float*>(sample), -1.0f, 1.0f);
            return qint16(std::lround(value * 32767.0f));
        }
        default:
            return 0;
    }
}

// The decoded sound as the output reads it, from a point the player sets.
// While the decoding goes on, an output that has read all there is yet gets
// nothing and waits for more.
class DecodedSound : public QIODevice {
public:
    explicit DecodedSound(const QByteArray& pcm) : pcm_(pcm) {}
    bool isSequential() const override { return true; }
    void StartAt(qint64 byte) { at_ = std::clamp<qint64>(byte, 0, pcm_.size()); }
    qint64 bytesAvailable() const override { return pcm_.size() - at_ + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 most) override {
        const qint64 count = std::clamp<qint64>(pcm_.size() - at_, 0, most);
        std::copy_n(pcm_.constData() + at_, count, data);
        at_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QByteArray& pcm_;
    qint64 at_ = 0;
};

class MediaMci : public Mci {
public:
    qint64 Length() const override { return length_; }
    qint64 Position() const override {
        if (state_ != State::Playing || !sink_) return position_;
        return std::min(startedAt_ + sink_->processedUSecs() / 1000, EndMs());
    }
    bool EndOfMedia() const override { return state_ == State::Playing && sink_ && Position() >= EndMs(); }
    bool Failed() const override {
        return noOutput_ || decodeFailed_ ||
               (sink_ && state_ == State::Playing && sink_->error() != QAudio::NoError &&
                sink_->error() != QAudio::UnderrunError) ||
               StandsStill();
    }
    bool Loading() const override { return loading_; }

protected:
    void Open(const QString& path, qint64 length) override {
        length_ = length;
        position_ = 0;
        state_ = State::Stopped;
        StopOutput();
        pcm_.clear();
        format_ = {};
        decoded_ = decodeFailed_ = false;
        // Without a sound output there is nowhere to play.
        noOutput_ = QMediaDevices::defaultAudioOutput().isNull();
        if (noOutput_) return;
        loading_ = true;
        stillSince_.start();  // a file that never decodes plays nothing either
        decoder_ = std::make_unique<QAudioDecoder>();
        QAudioDecoder* decoder = decoder_.get();
        QObject::connect(decoder, &QAudioDecoder::bufferReady, decoder, [this] { TakeDecoded(); });
        QObject::connect(decoder, &QAudioDecoder::finished, decoder, [this] { DecodingFinished(); });
        // A file the decoder gives up on ends where it gave up: what was decoded plays.
        QObject::connect(decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), decoder,
                         [this](QAudioDecoder::Error) { DecodingFinished(); });
        decoder->setSource(QUrl::fromLocalFile(path));
        decoder->start();
    }
    void Play(qint64 from) override {
        if (noOutput_) return;
        StopOutput();
        position_ = std::clamp<qint64>(from, 0, std::max<qint64>(length_, 0));
        state_ = State::Waiting;
        stillSince_.start();
        StartWhenDecoded();
    }
    void Pause() override { Hold(); }
    void Stop() override { Hold(); }  // the file stays open at its place
    void Close() override {
        state_ = State::Stopped;
        StopOutput();
        decoder_.reset();
        pcm_ = {};
        loading_ = false;
        length_ = position_ = 0;
        stillSince_.invalidate();
    }

private:
    enum class State { Stopped, Waiting, Playing };  // Waiting: for the decoding to reach the start

    // The decoded sound ends the media (the file's own length where the
    // decoding has not got there yet).
    qint64 EndMs() const { return decoded_ ? DecodedMs() : length_; }
    qint64 DecodedMs() const {
        return format_.isValid() ? qint64(double(pcm_.size()) / format_.bytesPerFrame() * 1000 / format_.sampleRate())
                                 : 0;
    }
    qint64 ByteAt(qint64 ms) const {
        return qint64(double(ms) * format_.sampleRate() / 1000) * format_.bytesPerFrame();
    }

    void Hold() {
        position_ = Position();
        state_ = State::Stopped;
        StopOutput();
        stillSince_.invalidate();
    }

    void StopOutput() {
        if (sink_) sink_->stop();
        lastPlayed_ = -1;
    }

    // How much is decoded past the start before the output starts, so that
    // it does not run dry while the decoding goes on.
    static constexpr qint64 kDecodedAheadMs = 2000;

    void StartWhenDecoded() {
        if (state_ != State::Waiting || !format_.isValid()) return;
        if (!decoded_ && DecodedMs() < position_ + kDecodedAheadMs) return;
        if (!sink_ || sink_->format() != format_) {
            sink_.reset();
            sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format_);
            // Half a second of sound queued: a busy program does not starve the output.
            sink_->setBufferSize(qsizetype(format_.bytesForDuration(500000)));
            source_ = std::make_unique<DecodedSound>(pcm_);
            source_->open(QIODevice::ReadOnly);
        }
        source_->StartAt(ByteAt(position_));
        startedAt_ = position_;
        state_ = State::Playing;
        stillSince_.start();
        sink_->start(source_.get());
    }

    void TakeDecoded() {
        if (!decoder_) return;
        const QAudioBuffer buffer = decoder_->read();
        if (!buffer.isValid()) return;
        const QAudioFormat format = buffer.format();
        if (!format_.isValid()) {
            format_.setSampleRate(format.sampleRate());
            format_.setChannelCount(format.channelCount());
            format_.setSampleFormat(QAudioFormat::Int16);
            pcm_.reserve(qsizetype(ByteAt(length_) + 65536));
        } else if (format.sampleRate() != format_.sampleRate() || format.channelCount() != format_.channelCount()) {
            return;  // not the sound the file began with
        }
        const int bytesPerSample = format.bytesPerSample();
        const qsizetype samples = buffer.byteCount() / std::max(bytesPerSample, 1);
        const qsizetype at = pcm_.size();
        pcm_.resize(at + samples * 2);
        auto* out = reinterpret_cast<qint16*>(pcm_.data() + at);
        const char* in = buffer.constData<char>();
        for (qsizetype k = 0; k < samples; ++k) out[k] = SampleAsInt16(in + k * bytesPerSample, format.sampleFormat());
        if (state_ == State::Waiting) stillSince_.start();  // the decoding moves on
        Loaded();
        StartWhenDecoded();
    }

    void DecodingFinished() {
        decoded_ = true;
        if (!format_.isValid()) {
            decodeFailed_ = true;  // not a sound in it
            loading_ = false;
            return;
        }
        StartWhenDecoded();  // a start past the end of the sound ends at once
    }

    void Loaded() {
        if (!loading_) return;
        loading_ = false;
        MediaLoaded();
    }

    // How long an output that should play may report the same played time
    // (or the decoding stand before the start) before it counts as playing
    // nothing: a start on a busy machine takes a few seconds at most.
    static constexpr qint64 kStillMs = 6000;
    bool StandsStill() const {
        if (!stillSince_.isValid() || EndOfMedia()) return false;
        if (state_ == State::Playing) {
            const qint64 played = sink_->processedUSecs();
            if (played != lastPlayed_) {
                lastPlayed_ = played;
                stillSince_.start();
            }
        }
        return stillSince_.hasExpired(kStillMs);
    }

    std::unique_ptr<QAudioDecoder> decoder_;
    QByteArray pcm_;       // the decoded sound, 16-bit samples
    QAudioFormat format_;  // of pcm_; valid once the first sound is decoded
    bool decoded_ = false, decodeFailed_ = false;
    std::unique_ptr<DecodedSound> source_;  // what sink_ reads: it goes after sink_
    std::unique_ptr<QAudioSink> sink_;
    State state_ = State::Stopped;
    qint64 length_ = 0;
    qint64 position_ = 0;   // where a play starts, or where the last one was held
    qint64 startedAt_ = 0;  // where the output started
    bool loading_ = false;
    bool noOutput_ = false;  // no sound output when the file was opened
    mutable QElapsedTimer stillSince_;  // while it should play: since the played time last moved
    mutable qint64 lastPlayed_ = -1;
};

}  // namespace

std::unique_ptr<Mci> CreateMediaPlayer() {
    ChooseMediaBackend();
    return std::make_unique<MediaMci>();
}

void UseMediaPlayer() {
    ChooseMediaBackend();
    SetMciFactory(&CreateMediaPlayer);
}

}  // namespace platform
