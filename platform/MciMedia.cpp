// The multimedia control on Qt Multimedia. The length comes from the file
// (known when "Open" returns, as the control's was), the position from the
// player; the player is made at the first "Open", so a program that never
// plays never starts the media framework. The player loads a new source in
// the background and drops a seek given before it is loaded: a start waits
// for the media status to say the file is loaded.
#include "platform/Mci.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace platform {

namespace {

class MediaMci : public Mci {
public:
    qint64 Length() const override { return length_; }
    qint64 Position() const override { return player_ ? player_->position() : 0; }
    bool EndOfMedia() const override {
        return player_ && player_->mediaStatus() == QMediaPlayer::EndOfMedia;
    }
    bool Failed() const override {
        return player_ && (player_->error() != QMediaPlayer::NoError ||
                           player_->mediaStatus() == QMediaPlayer::InvalidMedia);
    }
    bool Loading() const override { return loading_; }

protected:
    void Open(const QString& path, qint64 length) override {
        if (!player_) {
            player_ = std::make_unique<QMediaPlayer>();
            output_ = std::make_unique<QAudioOutput>();
            player_->setAudioOutput(output_.get());
            QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, player_.get(),
                             [this](QMediaPlayer::MediaStatus status) { StatusChanged(status); });
        }
        length_ = length;
        loading_ = true;
        player_->setSource(QUrl::fromLocalFile(path));
    }
    void Play(qint64 from) override {
        player_->setPosition(from);
        player_->play();
    }
    void Pause() override { player_->pause(); }
    void Stop() override { player_->pause(); }  // the file stays open at its place
    void Close() override {
        loading_ = false;
        player_->stop();
        player_->setSource(QUrl());
        length_ = 0;
    }

private:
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
};

}  // namespace

std::unique_ptr<Mci> CreateMediaPlayer() { return std::make_unique<MediaMci>(); }

void UseMediaPlayer() { SetMciFactory(&CreateMediaPlayer); }

}  // namespace platform
