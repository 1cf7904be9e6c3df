// The multimedia control on Qt Multimedia. The length comes from the file
// (known when "Open" returns, as the control's was), the position from the
// player; the player is made at the first "Open", so a program that never
// plays never starts the media framework. The player loads a new source in
// the background and drops a seek given before it is loaded: a start waits
// for the media status to say the file is loaded. Even then a pipeline that
// has only just loaded drops the seek given with the first play (until it
// knows the file's length) and starts from 0:00; so a start is confirmed by
// the position the playing player reports, and the seek is given again until
// it holds. Meanwhile the position read is the start asked for, so the unit
// lit is the one the user chose.
//
// Qt offers two media backends on Linux. GStreamer's, its default, seeks the
// first start before the pipeline knows the file's length, and on a busy
// machine about one first play in ten then stays silent for the rest of the
// run while its position moves on; FFmpeg's plays every start. So FFmpeg's
// is chosen where its plugin is installed, unless QT_MEDIA_BACKEND names one.
//
// A player that plays nothing is told by Failed(): no sound output to play
// to, an error of the player, or a position that stands still while it
// should play.
//
// An output that was idle may take a while to play a new stream: a sound
// server's null or virtual output, for one, plays the first two seconds or so
// of a stream late. Neither player's reported position allows for that (it
// runs on from the start while nothing is heard yet), so the reading would
// light words ahead of the sound. So each start first plays silence to the
// output and waits until the output takes it in real time; the silence goes
// on under the reading, which keeps the output running, until some seconds
// after the player is paused, stopped or closed. Meanwhile the position read
// is the start asked for.
#include "platform/Mci.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <deque>

namespace platform {

namespace {

// Before the first use of Qt Multimedia in the process, which fixes the backend.
void ChooseMediaBackend() {
    static const bool chosen = [] {
        if (qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) return true;
        for (const QString& folder : QCoreApplication::libraryPaths())
            if (!QDir(folder + "/multimedia").entryList({"*ffmpegmediaplugin*"}, QDir::Files).isEmpty()) {
                qputenv("QT_MEDIA_BACKEND", "ffmpeg");
                break;
            }
        return true;
    }();
    (void)chosen;
}

// Endless silence for the output keeper to play.
class Silence : public QIODevice {
public:
    Silence() { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return (1 << 16) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 size) override {
        std::memset(data, 0, size_t(size));
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// Silence played to the default output, and whether the output takes it in
// real time yet: the sound played so far (as the output reports it taken)
// has grown by most of the time that passed over a short while.
class OutputKeeper {
public:
    void Start() {
        if (sink_) return;
        samples_.clear();
        clock_.start();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        sink_ = std::make_unique<QAudioSink>(device, device.preferredFormat());
        sink_->start(&silence_);
    }
    void Stop() {
        if (!sink_) return;
        sink_->stop();
        sink_.reset();
    }
    bool Running() const { return sink_ != nullptr; }
    // Polled while a start waits. True once the output plays in real time,
    // and also when it cannot play at all (the player then finds that out).
    bool Ready() {
        if (!sink_ || sink_->error() != QAudio::NoError) return true;
        const qint64 now = clock_.elapsed();
        const qint64 played = sink_->processedUSecs() / 1000;
        samples_.push_back({now, played});
        while (samples_.size() > 2 && now - samples_[1].at >= kWindowMs) samples_.pop_front();
        const Sample& first = samples_.front();
        return played >= kWindowMs && now - first.at >= kWindowMs &&
               (played - first.played) * 10 >= (now - first.at) * 8;
    }
    qint64 WaitedMs() const { return clock_.elapsed(); }

private:
    static constexpr qint64 kWindowMs = 150;
    struct Sample {
        qint64 at, played;
    };
    Silence silence_;
    std::unique_ptr<QAudioSink> sink_;
    QElapsedTimer clock_;
    std::deque<Sample> samples_;
};

class MediaMci : public Mci {
public:
    MediaMci() {
        waitForOutput_.setInterval(10);
        QObject::connect(&waitForOutput_, &QTimer::timeout, [this] { CheckOutput(); });
        keeperLinger_.setSingleShot(true);
        keeperLinger_.setInterval(kKeeperLingerMs);
        QObject::connect(&keeperLinger_, &QTimer::timeout, [this] { keeper_.Stop(); });
    }
    qint64 Length() const override { return length_; }
    qint64 Position() const override {
        if (!player_ || noOutput_) return 0;
        return startHeld_ ? player_->position() : startFrom_;
    }
    bool EndOfMedia() const override {
        return player_ && player_->mediaStatus() == QMediaPlayer::EndOfMedia;
    }
    bool Failed() const override {
        if (noOutput_) return true;
        return player_ && (player_->error() != QMediaPlayer::NoError ||
                           player_->mediaStatus() == QMediaPlayer::InvalidMedia || StandsStill());
    }
    bool Loading() const override { return loading_; }

protected:
    void Open(const QString& path, qint64 length) override {
        length_ = length;
        stillSince_.invalidate();
        // Without a sound output the player has nowhere to play (and FFmpeg's
        // would end the program at its first play).
        noOutput_ = QMediaDevices::defaultAudioOutput().isNull();
        if (noOutput_) return;
        if (!player_) {
            player_ = std::make_unique<QMediaPlayer>();
            output_ = std::make_unique<QAudioOutput>();
            player_->setAudioOutput(output_.get());
            QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
                             [this](QMediaPlayer::MediaStatus status) { StatusChanged(status); });
            QObject::connect(player_.get(), &QMediaPlayer::positionChanged, player_.get(),
                             [this](qint64 at) { CheckStart(at); });
            // Only a pipeline that knows the file's length finds a place in it.
            QObject::connect(player_.get(), &QMediaPlayer::durationChanged, player_.get(), [this] {
                if (!startHeld_) player_->setPosition(startFrom_);
            });
        }
        loading_ = true;
        stillSince_.start();  // a file that never loads plays nothing either
        player_->setSource(QUrl::fromLocalFile(path));
    }
    void Play(qint64 from) override {
        if (noOutput_) return;
        stillSince_.start();
        startFrom_ = from;
        startHeld_ = false;
        reseeks_ = 0;
        keeperLinger_.stop();
        keeper_.Start();
        if (keeper_.Ready()) {
            StartPlayer();
        } else {
            waitForOutput_.start();
        }
    }
    // A start not yet confirmed stays the position read until the next play.
    void Pause() override { Hold(); }
    void Stop() override { Hold(); }  // the file stays open at its place
    void Close() override {
        stillSince_.invalidate();
        StopKeeper();
        if (noOutput_) return;
        startHeld_ = true;
        loading_ = false;
        player_->stop();
        player_->setSource(QUrl());
        length_ = 0;
    }

private:
    void Hold() {
        stillSince_.invalidate();
        StopKeeper();
        if (!noOutput_) player_->pause();
    }

    void StartPlayer() {
        waitForOutput_.stop();
        stillSince_.start();  // the wait for the output is not the player's
        player_->setPosition(startFrom_);
        player_->play();
    }
    // The output is kept running a while after a reading stops, so that a
    // start soon after (a resume, a voice switch, the next chapter) finds it
    // running; a sound output made and dropped again at each start was seen
    // to leave the player's own output stalled now and then.
    static constexpr int kKeeperLingerMs = 10000;
    void StopKeeper() {
        waitForOutput_.stop();
        if (keeper_.Running()) keeperLinger_.start();
    }
    // Polled while a start waits for the output. An output that never takes
    // the silence in real time (a sound server that hangs) gets the player
    // after a while all the same, so that Failed() can tell.
    static constexpr qint64 kMostOutputWaitMs = 4000;
    void CheckOutput() {
        if (keeper_.Ready() || keeper_.WaitedMs() > kMostOutputWaitMs) StartPlayer();
    }

    // How long a player that should play may report one position before it
    // counts as playing nothing: a start on a busy machine (the file loaded,
    // the seek given again) takes a few seconds at most.
    static constexpr qint64 kStillMs = 6000;
    bool StandsStill() const {
        return stillSince_.isValid() && player_->mediaStatus() != QMediaPlayer::EndOfMedia &&
               stillSince_.hasExpired(kStillMs);
    }

    // How far from the start asked for a reported position may lie and still
    // count as that start (the player reports every tenth of a second or so
    // while it plays), and how often the seek is given again before the
    // player's own position is taken as it is.
    static constexpr qint64 kStartSlackMs = 1000;
    static constexpr int kMostReseeks = 30;

    // A start waits for confirmation until the playing player reports a
    // position at the start asked for; any other position (the file playing
    // from 0:00) gets the seek again. The start itself, reported at once by
    // the seek whether it holds or not, confirms nothing.
    void CheckStart(qint64 at) {
        if (stillSince_.isValid() && at != lastReported_) stillSince_.start();
        lastReported_ = at;
        if (startHeld_ || player_->playbackState() != QMediaPlayer::PlayingState || at == startFrom_) return;
        if (at >= startFrom_ - kStartSlackMs / 4 && at <= startFrom_ + kStartSlackMs) {
            startHeld_ = true;
        } else if (++reseeks_ > kMostReseeks) {
            startHeld_ = true;  // the player will not move there: its own position stands
        } else {
            player_->setPosition(startFrom_);
        }
    }

    void StatusChanged(QMediaPlayer::MediaStatus status) {
        if (!loading_) return;
        switch (status) {
            case QMediaPlayer::LoadedMedia:
            case QMediaPlayer::BufferingMedia:
            case QMediaPlayer::BufferedMedia:
            case QMediaPlayer::EndOfMedia:
                loading_ = false;
                MediaLoaded();
                break;
            case QMediaPlayer::InvalidMedia:
                loading_ = false;  // Failed() tells it; nothing will play
                break;
            default:
                break;
        }
    }

    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    OutputKeeper keeper_;
    QTimer waitForOutput_;  // polls the output while a start waits for it
    QTimer keeperLinger_;   // ends the silence a while after the reading stopped
    qint64 length_ = 0;
    bool loading_ = false;
    bool noOutput_ = false;      // no sound output when the file was opened
    QElapsedTimer stillSince_;   // while it should play: since its position last moved
    qint64 lastReported_ = -1;
    qint64 startFrom_ = 0;  // where the last play was told to start
    bool startHeld_ = true;  // the player has been seen playing from there
    int reseeks_ = 0;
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
