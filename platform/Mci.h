#pragma once
// The hidden multimedia control of the main window, as the reading player
// drives it: FileName, Command ("Open", "play", "pause", "stop", "close"),
// From (milliseconds, read by "play"), and the media length and position in
// milliseconds. Two devices stand behind it: the Qt Multimedia player, and,
// for tests only, a clock-driven stand-in whose position moves only when told.
//
// What callers may rely on:
//  - "Open" opens FileName, and Length() is known as soon as it returns (read
//    from the MP3 file itself, its frames as played: an encoder's information
//    frame is not sound); a missing or unreadable file throws MciError;
//  - "play" starts at From; "pause" keeps the position; "stop" stops and keeps
//    the file open; "close" closes it (FileName stays as it was set);
//  - EndOfMedia() tells that the player itself ran to the end of the file,
//    Failed() that it plays nothing: it gave up on the file (no sound
//    device, a bad stream), or the sound output has played nothing for some
//    seconds while it was to play; a closed device has not failed;
//  - a command on a device with nothing open throws MciError, except "stop"
//    and "close", which do nothing then.
// The real player (platform/MciMedia.cpp):
//  - its commands and readings never wait on the sound server: they return
//    at once also while the server does not answer, which it then reports
//    as playing nothing; a play after the server restarted is heard;
//  - it reads the file once, at "Open", and decodes a recording from where a
//    play starts; the play starts once that much is decoded;
//  - its Length() is the decoded sound's (every frame of the file), and its
//    position is what the sound server has played: it stands while the
//    output has not yet started or stalls, and never runs ahead of the sound
//    the server has taken; the end of the media is the end of the sound played.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace platform {

struct MciError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Mci {
public:
    virtual ~Mci() = default;
    QString FileName;
    qint64 From = 0;
    void Command(const QString& command);
    virtual qint64 Length() const = 0;
    virtual qint64 Position() const = 0;
    virtual bool EndOfMedia() const = 0;
    virtual bool Failed() const { return false; }
    bool IsOpen() const { return open_; }

protected:
    // The device's own steps. Open reads the file (a missing one is turned
    // away before) and throws MciError where it holds no MP3 frame.
    virtual void Open(const QString& path) = 0;
    virtual void Play(qint64 from) = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;

private:
    bool open_ = false;
};

// The frames of an MP3 file, read from their headers: the byte where each
// begins, and the samples each holds at the sample rate of the last.
// No frames when the file holds none (or cannot be read). An encoder's
// information frame, first, holds no sound: the file's sound begins with
// the frame after it, and Sound() counts from there.
struct Mp3Layout {
    QByteArray bytes;             // the whole file
    std::vector<qsizetype> frames;
    int samplesPerFrame = 0;
    int sampleRate = 0;
    bool infoFrame = false;  // the first frame is an encoder's information frame
    // The first frame of sound.
    qsizetype FirstSoundFrame() const { return infoFrame ? 1 : 0; }
    // The time the frames of sound play (milliseconds).
    qint64 DurationMs() const;
};
Mp3Layout ReadMp3Layout(const QString& path);

// The playing time of an MP3 file in milliseconds, from its frame headers
// (an encoder's information frame not counted); -1 when it holds no frame.
qint64 Mp3Duration(const QString& path);

// The real player: Qt Multimedia decodes, the sound server's client library
// plays. It lives in the media library
// (lumora_media), linked only into the programs that read aloud, so that the
// others load none of the media framework's libraries at start.
std::unique_ptr<Mci> CreateMediaPlayer();
// Makes the Qt Multimedia player the device CreateMci gives (called at start by
// the programs that link the media library, before any other thread runs).
void UseMediaPlayer();
// For the end of main in the programs that link the media library: where a
// player's thread is still held by a sound server that stopped answering
// (in the media framework's first start), the process ends here with `code`
// (the framework's teardown at exit would wait on that thread, or fail
// under it); otherwise gives `code` back.
int EndOfPlayers(int code);

// The stand-in: it plays by the clock that Advance moves. Every step the
// device is told is logged ("Open 01001.mp3" with the file's name,
// "play 1200", "pause" ...).
class ClockMci : public Mci {
public:
    ClockMci();
    ~ClockMci() override;
    qint64 Length() const override { return length_; }
    qint64 Position() const override { return position_; }
    bool EndOfMedia() const override { return ended_; }
    // Moves the clock: a playing file's position grows by `ms`, up to its end,
    // where the device reports the end of the media and stops playing.
    void Advance(qint64 ms);
    bool Playing() const { return playing_; }
    QStringList log;

protected:
    void Open(const QString& path) override;
    void Play(qint64 from) override;
    void Pause() override;
    void Stop() override;
    void Close() override;

private:
    qint64 length_ = 0, position_ = 0;
    bool playing_ = false, ended_ = false;
};

// Which device the program makes for its main window: the one of the factory
// set last (UseMediaPlayer's, or a test's stand-in). Without a factory the
// device has no player: its "Open" throws MciError, so a reading fails to
// start as for a missing file.
void SetMciFactory(std::function<std::unique_ptr<Mci>()> factory);
std::unique_ptr<Mci> CreateMci();

}  // namespace platform
