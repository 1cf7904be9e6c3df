// readings_quick_starts <recording>: the player of recordings played, paused
// and played again at places all over the recording while it is decoded, and
// opened anew, quickly, for some seconds; every tenth step a play is let go
// on until its position has moved on half a second (a start that stands
// silent counts as playing nothing only after some seconds, longer than a
// quick step lasts); then one last play from 5 s, which goes on until a line
// comes on the standard input (a test listening to the sound output says it
// heard it). Says "failed at step N" for every step the player said it
// failed at, "stood at step N" for every play let go on that did not move on,
// "last play" when the last play has started; ends with 1 when the player
// failed, else 0. A program of its own,
// which starts no other: built with ThreadSanitizer, the sanitizer follows
// every thread of the player (a process that forks loses track of its own).
#include "platform/Mci.h"
#include "tests/readings/QuickPress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>

namespace {

// Lets the player's events through for `ms`.
void Pass(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: readings_quick_starts <recording>\n");
        return 2;
    }
    std::unique_ptr<platform::Mci> player = platform::CreateMediaPlayer();
    player->FileName = QString::fromLocal8Bit(argv[1]);
    player->Command("Open");
    std::mt19937 random(69);
    int failures = 0;
    for (int step = 0; step < 60; ++step) {
        readings::QuickPress(*player, random);
        if (step % 10 == 9) {
            // One play let go on: it moves on from where it started.
            player->From = qint64(random() % 25000);
            player->Command("play");
            const QDeadlineTimer deadline(20000);
            while (!player->Failed() && player->Position() < player->From + 500 && !deadline.hasExpired()) Pass(10);
            if (!player->Failed() && player->Position() < player->From + 500) {
                std::printf("stood at step %d (%lld ms, started at %lld ms)\n", step,
                            static_cast<long long>(player->Position()), static_cast<long long>(player->From));
                ++failures;
            }
        } else {
            // A user's quick presses, some tens of milliseconds apart: the pace is the point.
            Pass(10 + int(random() % 150));
        }
        if (player->Failed()) {
            std::printf("failed at step %d\n", step);
            ++failures;
        }
    }
    player->Command("pause");
    Pass(300);  // the output falls quiet before the last play (the pause's length is the point)
    player->From = 5000;
    player->Command("play");
    std::printf("last play\n");
    std::fflush(stdout);
    // Until the listener has heard it (a line), or has gone (the end of the input).
    std::atomic<bool> answered{false}, told{false};
    std::thread reader([&] {
        char line[64];
        told = std::fgets(line, sizeof line, stdin) != nullptr;
        answered = true;
    });
    const QDeadlineTimer deadline(60000);
    while (!answered && !deadline.hasExpired()) {
        Pass(20);
        if (player->Failed()) {
            std::printf("failed in the last play\n");
            ++failures;
            break;
        }
    }
    reader.join();
    player->Command("close");
    player.reset();
    std::printf("%s, %d failures\n", told ? "heard" : "not heard", failures);
    return failures == 0 ? 0 : 1;
}
