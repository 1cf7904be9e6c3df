// The multimedia control on Qt Multimedia. The length comes from the file
// (known when "Open" returns, as the control's was), the position from the
// player; the player is made at the first "Open", so a program that never
// plays never starts the media framework.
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

protected:
    void Open(const QString& path, qint64 length) override {
        if (!player_) {
            player_ = std::make_unique<QMediaPlayer>();
            output_ = std::make_unique<QAudioOutput>();
            player_->setAudioOutput(output_.get());
        }
        length_ = length;
        player_->setSource(QUrl::fromLocalFile(path));
    }
    void Play(qint64 from) override {
        player_->setPosition(from);
        player_->play();
    }
    void Pause() override { player_->pause(); }
    void Stop() override { player_->pause(); }  // the file stays open at its place
    void Close() override {
        player_->stop();
        player_->setSource(QUrl());
        length_ = 0;
    }

private:
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    qint64 length_ = 0;
};

}  // namespace

std::unique_ptr<Mci> CreateMediaPlayer() { return std::make_unique<MediaMci>(); }

void UseMediaPlayer() { SetMciFactory(&CreateMediaPlayer); }

}  // namespace platform
