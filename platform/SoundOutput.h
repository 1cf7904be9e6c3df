#pragma once
// The sound output of the player of recordings (platform/MciMedia.cpp): the
// decoded sound of a recording, and an output of its own to the sound
// server (PulseAudio's client library; PipeWire desktops serve the same
// protocol) that plays it. Part of the media library.
//
// What callers may rely on:
//  - both are used on one thread, the one that made them (the player's own);
//  - a DecodedSound holds 16-bit samples of one format from a first byte on,
//    the place in the whole recording's decoded sound where its decoding
//    began; it grows at its end, may let go of whole blocks before a byte
//    (FirstByte() then tells the first it still holds), and keeps its blocks
//    where they are (nothing is moved as it grows);
//  - no call of a SoundOutput waits on the sound server: each returns at
//    once whether the server answers, stalls or is gone, and none starts a
//    server where none answers (as a user's client.conf may ask the client
//    library to, which waits for it). The output talks to the server
//    through a connection of its own, on a thread of the client library's
//    that only it uses;
//  - Start plays a sound from a byte in a stream of its own: what the
//    output plays begins there, with nothing of an earlier start, and every
//    start asks the server for the same buffer. Where the connection it had
//    has failed (the server ended, or restarted) or has not come up for some
//    seconds, it makes a new one. False when no connection can be begun at
//    all (no server to ask); a server that does not answer is not told here
//    but by the sound's not being played;
//  - Stop ends the stream at once (the server lets go of what it queued,
//    but for what a server stopped in its tracks plays as it runs again,
//    before it reads the end); a stream the server has not made yet (a
//    server that stalled) is ended by the client library's thread as soon
//    as the server has made it;
//  - an output that has played all of a sound's decoded bytes waits for
//    more, and plays on once Poll is called after the sound grew;
//  - Poll hands the server what it asks for and tells how much of the
//    sound since the start has been heard: the server's read place
//    less its device's latency, moved on by the clock for kPlayedReachMs
//    at most past the server's last word on it (so it stands while the
//    server stalls), never back, never past what was handed to the server
//    (which is told with it);
//    and whether the sound has been played to its end (its decoding
//    finished, every byte handed, and the server's word that it played
//    them), or failed (the connection or the stream failed); and the
//    server's steps with the play (see Progress).
#include <QAudioFormat>
#include <QByteArray>

#include <deque>
#include <memory>
#include <optional>

namespace platform {

class DecodedSound {
public:
    DecodedSound(const QAudioFormat& format, qint64 firstByte);
    const QAudioFormat& Format() const { return format_; }
    // The first byte it holds and the end.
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
    qint64 firstByte_ = 0;  // of the first block kept
    qint64 end_ = 0;
    std::deque<QByteArray> blocks_;  // each kBlockBytes but the last
    bool finished_ = false;
};

// The steady clock's time in milliseconds, for spans of time.
qint64 NowMs();

// How far the played place runs on by the clock past the sound server's
// last word on it (it is asked every few milliseconds).
inline constexpr qint64 kPlayedReachMs = 20;

class SoundServerLink;

class SoundOutput {
public:
    SoundOutput();
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    bool Start(std::shared_ptr<const DecodedSound> sound, qint64 fromByte);
    void Stop();

    struct Progress {
        qint64 playedBytes = 0;  // of the sound, since the start
        qint64 handedBytes = 0;  // to the server, since the start
        bool ended = false;
        bool failed = false;  // the connection or the stream failed
        // The server's steps with the play so far, counted across starts:
        // its connection's or the stream's state moved on, or it read
        // further into the stream. A server held back by a busy machine
        // makes them late; one that stopped answering makes none.
        quint64 serverSteps = 0;
        // The turns of the output's own thread (the client library's) while
        // a play goes on, one every few milliseconds, counted across
        // starts: none come while a busy machine gives it no CPU.
        quint64 beats = 0;
    };
    Progress Poll();

private:
    std::unique_ptr<SoundServerLink> link_;
};

}  // namespace platform
