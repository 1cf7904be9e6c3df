#include "phonetics/SoundBas.h"

#include "platform/Dao.h"
#include "platform/Settings.h"
#include "startup/Public.h"

SoundBasState& SoundBas() {
    static SoundBasState state;
    return state;
}

void ResetSoundBasForTests() { SoundBas() = SoundBasState(); }

void RegisterMp3MciDriver() {
    // The Windows folder's stand-in is the program's own configuration folder.
    settings::WritePrivateProfileString("MCI", "mp3audio", "mciqtz.drv", GetWindowsFolder() + "system.ini");
}

void FollowReadingAfterScroll(int /*position*/) {}

// The reading player replaces these; under "1.0" nothing ever plays.
void StopPlay() {}
void PrepareSoundUnits() {}
