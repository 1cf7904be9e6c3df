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
#include "platform/Mci.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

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

class MediaMci : public Mci {
public:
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
        player_->setPosition(from);
        player_->play();
    }
    // A start not yet confirmed stays the position read until the next play.
    void Pause() override { Hold(); }
    void Stop() override { Hold(); }  // the file stays open at its place
    void Close() override {
        stillSince_.invalidate();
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
        if (!noOutput_) player_->pause();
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
