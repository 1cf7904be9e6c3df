#pragma once
// One of a user's quick presses on the player of recordings, chosen at
// random: a pause, or a play at a place anywhere in a 30 s recording, some
// of them after the file was closed and opened anew.
#include "platform/Mci.h"

#include <random>

namespace readings {

inline void QuickPress(platform::Mci& player, std::mt19937& random) {
    switch (random() % 4) {
        case 0:
            player.Command("pause");
            break;
        case 1:
            player.Command("close");
            player.Command("Open");
            [[fallthrough]];
        default:
            player.From = qint64(random() % 29000);
            player.Command("play");
    }
}

}  // namespace readings
