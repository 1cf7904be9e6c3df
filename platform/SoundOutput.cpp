#include "platform/SoundOutput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>

namespace platform {

// ---- The decoded sound ----

DecodedSound::DecodedSound(const QAudioFormat& format, qint64 firstByte)
    : format_(format), firstByte_(firstByte), end_(firstByte) {}

void DecodedSound::Append(const char* data, qint64 bytes) {
    while (bytes > 0) {
        if (blocks_.empty() || blocks_.back().size() == kBlockBytes) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlockBytes);  // filled in place, never moved
        }
        QByteArray& last = blocks_.back();
        const qint64 part = std::min(bytes, kBlockBytes - last.size());
        last.append(data, part);
        data += part;
        bytes -= part;
        end_ += part;
    }
}

qint64 DecodedSound::Read(qint64 at, char* data, qint64 most) const {
    qint64 done = 0;
    while (done < most && at + done < end_ && at + done >= firstByte_) {
        const qint64 offset = at + done - firstByte_;
        const QByteArray& block = blocks_[size_t(offset / kBlockBytes)];
        const qint64 inBlock = offset % kBlockBytes;
        const qint64 part = std::min(most - done, block.size() - inBlock);
        std::copy_n(block.constData() + inBlock, part, data + done);
        done += part;
    }
    return done;
}

void DecodedSound::DropBefore(qint64 byte) {
    while (blocks_.size() > 1 && firstByte_ + kBlockBytes <= byte) {
        blocks_.pop_front();
        firstByte_ += kBlockBytes;
    }
}

// ---- What the output reads ----

// The decoded sound as the output reads it, from the byte a start gives. It
// is opened unbuffered: the output gets exactly the bytes it asks for, and a
// new start has nothing of an earlier one waiting in a buffer. Where it has
// given all there is yet, the output stops asking until told there is more
// (readyRead).
class SoundSource : public QIODevice {
public:
    SoundSource(std::shared_ptr<const DecodedSound> sound, qint64 from)
        : sound_(std::move(sound)), at_(from), from_(from) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return std::max<qint64>(sound_->End() - at_, 0); }
    bool atEnd() const override { return sound_->Finished() && at_ >= sound_->End(); }
    // The bytes handed to the output so far.
    qint64 Handed() const { return at_ - from_; }
    bool AllHanded() const { return atEnd(); }
    void More() {
        if (dry_) {
            dry_ = false;
            emit readyRead();
        }
    }

protected:
    qint64 readData(char* data, qint64 most) override {
        const qint64 count = sound_->Read(at_, data, most);
        at_ += count;
        dry_ = count == 0;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<const DecodedSound> sound_;
    qint64 at_;
    const qint64 from_;
    bool dry_ = false;
};

// ---- The output ----

SoundOutput::SoundOutput() = default;

SoundOutput::~SoundOutput() {
    Stop();
    // The sink goes before what it reads; nothing reaches it while it goes
    // (its teardown lets this thread's events through).
    if (source_) source_->disconnect();
    sink_.reset();
    source_.reset();
}

bool SoundOutput::Start(std::shared_ptr<const DecodedSound> sound, qint64 fromByte) {
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return false;
    const QAudioFormat& format = sound->Format();
    if (!sink_ || sink_->format() != format || device.id() != deviceId_) {
        if (source_) source_->disconnect();
        sink_.reset();
        sink_ = std::make_unique<QAudioSink>(device, format);
        deviceId_ = device.id();
    }
    source_ = std::make_unique<SoundSource>(std::move(sound), fromByte);
    // Half a second of sound queued, asked anew at every start: the output
    // keeps the buffer the server granted the last stream as its next ask,
    // and the server grants less each time.
    sink_->setBufferSize(qsizetype(format.bytesForDuration(500000)));
    lastProcessed_ = -1;
    standsSince_.invalidate();
    sink_->start(source_.get());
    return true;
}

void SoundOutput::Stop() {
    if (sink_ && sink_->state() != QAudio::StoppedState) sink_->stop();
}

void SoundOutput::MoreDecoded() {
    if (source_) source_->More();
}

SoundOutput::Progress SoundOutput::Poll() {
    Progress progress;
    if (!sink_ || !source_ || sink_->state() == QAudio::StoppedState) {
        progress.failed = sink_ && source_ && sink_->error() != QAudio::NoError;
        return progress;
    }
    const QAudioFormat format = sink_->format();
    const qint64 handed = source_->Handed();
    const qint64 processed = sink_->processedUSecs();
    // What the server has taken: handed, less what still waits in the buffer.
    const qint64 queued = std::clamp<qint64>(sink_->bufferSize() - sink_->bytesFree(), 0, handed);
    const qint64 taken = handed - queued;
    const qint64 bytesPerFrame = std::max(format.bytesPerFrame(), 1);
    const qint64 reported = qint64(double(processed) * format.sampleRate() / 1e6) * bytesPerFrame;
    progress.playedBytes = std::min({reported, taken, handed});
    // The end: every byte taken, and the server's time at the end or
    // standing still (a stream that ran dry reports no more time).
    if (source_->AllHanded() && taken >= handed) {
        if (processed != lastProcessed_) {
            lastProcessed_ = processed;
            standsSince_.start();
        }
        constexpr qint64 kStandsMs = 300;
        if (reported >= handed || standsSince_.hasExpired(kStandsMs)) {
            progress.ended = true;
            progress.playedBytes = handed;
        }
    }
    const QAudio::Error error = sink_->error();
    progress.failed = error != QAudio::NoError && error != QAudio::UnderrunError;
    return progress;
}

}  // namespace platform
