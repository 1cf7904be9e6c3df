#pragma once
// The sound output of the player of recordings (platform/MciMedia.cpp): the
// decoded sound of a recording, and the one output of the system's default
// sound device that plays it. Part of the media library.
//
// What callers may rely on:
//  - both are used on one thread, the one that made them (the player's own);
//  - a DecodedSound holds 16-bit samples of one format from a first byte on,
//    the place in the whole recording's decoded sound where its decoding
//    began; it grows at its end, may let go of whole blocks before a byte,
//    and keeps its blocks where they are (nothing is moved as it grows);
//  - SoundOutput::Start plays a sound from a byte: what the output plays
//    begins there, with nothing of an earlier start before it; it asks the
//    same buffer at every start; false when there is no sound device;
//  - every call of a SoundOutput may wait on the sound server;
//  - an output that has played all of a sound's decoded bytes waits for more,
//    and plays on once MoreDecoded is called;
//  - Poll tells how much of the sound since the start the server has played:
//    never more than the server reports played (its stream's time), nor more
//    than it has taken from the output (what the output handed it, less what
//    still waits in the output's buffer); and whether the sound has been
//    played to its end: its decoding finished, every byte taken by the
//    server, and the server's time at the end or standing still there.
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>

#include <deque>
#include <memory>

class QAudioSink;

namespace platform {

class DecodedSound {
public:
    DecodedSound(const QAudioFormat& format, qint64 firstByte);
    const QAudioFormat& Format() const { return format_; }
    // The first byte it holds (or held, before blocks were let go) and the end.
    qint64 FirstByte() const { return firstByte_; }
    qint64 End() const { return end_; }
    bool Finished() const { return finished_; }
    void Append(const char* data, qint64 bytes);
    void Finish() { finished_ = true; }
    // Up to `most` bytes from byte `at` on; what it holds from there.
    qint64 Read(qint64 at, char* data, qint64 most) const;
    // Lets go of the blocks that end before `byte`.
    void DropBefore(qint64 byte);

private:
    static constexpr qint64 kBlockBytes = 64 * 1024;
    QAudioFormat format_;
    qint64 firstByte_ = 0;     // of the first block kept
    qint64 end_ = 0;
    std::deque<QByteArray> blocks_;  // each kBlockBytes but the last
    bool finished_ = false;
};

class SoundSource;

class SoundOutput {
public:
    SoundOutput();
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    bool Start(std::shared_ptr<const DecodedSound> sound, qint64 fromByte);
    void Stop();
    // The sound being played has grown (or its decoding finished).
    void MoreDecoded();

    struct Progress {
        qint64 playedBytes = 0;  // of the sound, since the start
        bool ended = false;
        bool failed = false;  // the output reports an error
    };
    Progress Poll();

private:
    std::unique_ptr<SoundSource> source_;  // what sink_ reads
    std::unique_ptr<QAudioSink> sink_;
    QByteArray deviceId_;
    // The server's time and since when it stands, once every byte is taken.
    qint64 lastProcessed_ = -1;
    QElapsedTimer standsSince_;
};

}  // namespace platform
