#pragma once
// Recorded readings. Under release "1.0" only the start values and the MCI
// driver entry of the start-up run; nothing plays.
#include <QString>
#include <memory>

namespace dao { class Database; }

struct SoundBasState {
    int Playing = 0;         // -1 while a reading plays
    int LoopPlayFlag = -1;   // setting "LoopPlayFlag"
    int SoundPane = 0;
    int CurSoundUnit = 0, NextSoundUnit = 0, LastSoundUnit = 0, ResumeUnit = 0;
    std::unique_ptr<dao::Database> PosDb;
    int PosDbOpen = 0;       // -1 once "pos.dll" is open (release "2.0")
};

SoundBasState& SoundBas();
void ResetSoundBasForTests();

// Writes "mp3audio" = "mciqtz.drv" into section "MCI" of the "system.ini" in
// the program's own per-user configuration folder (the Windows folder's
// stand-in); the result is ignored.
void RegisterMp3MciDriver();

// Release "2.0": after the reading pane was scrolled by a drag, the playing
// reading goes on from the first spoken unit on the page. Under "1.0" nothing
// plays, so nothing is done; the reading player replaces this.
void FollowReadingAfterScroll(int position);

// Stops a playing reading; returns at once when none plays (always under "1.0").
void StopPlay();
// Builds the sound units of the playing pane; nothing unless a reading plays.
void PrepareSoundUnits();
