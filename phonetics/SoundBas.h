#pragma once
// Recorded readings: the player that plays the recording of the chapter shown
// in one pane through the main window's multimedia control, keeps the spoken
// unit highlighted (the follow timer), pauses and resumes, starts from a
// clicked verse number and goes on chapter after chapter. Release "2.0";
// under "1.0" only the start values and the MCI driver entry of the start-up
// run, and StopPlay and PrepareSoundUnits return at once (nothing plays).
//
// What callers may rely on:
//  - the follow timer runs exactly while a reading plays: every way that
//    stops, pauses or fails a reading switches it off;
//  - a failed start (no timings row, a device error, a pane without units)
//    leaves Playing 0 and the play button showing play; no message is shown;
//  - a reading whose player plays nothing (no sound output, an error of the
//    player, a position that stands still) ends with no unit lit, and the
//    user is told so by a message;
//  - a missing recording starts nothing; when the reading that played was
//    already stopped for it (the next chapter of loop play, a verse click in
//    another pane) the reading ends and the button shows play.
#include "platform/Mci.h"

#include <QString>
#include <memory>

namespace dao { class Database; }

struct SoundBasState {
    int Playing = 0;         // -1 while a reading plays
    int LoopPlayFlag = -1;   // setting "LoopPlayFlag"
    int SoundPane = 0;       // display position of the reading's pane
    int CurSoundUnit = 0;    // highlighted now; 0 none
    int NextSoundUnit = 0;   // where the search for the next spoken unit begins
    int LastSoundUnit = 0;   // highlighted last
    int ResumeUnit = 0;      // set by a pause; 0 no pending resume
    std::unique_ptr<dao::Database> PosDb;
    int PosDbOpen = 0;       // -1 once "pos.dll" is open (release "2.0")
    std::unique_ptr<platform::Mci> Mci;  // the main window's control, made at first use
};

SoundBasState& SoundBas();
void ResetSoundBasForTests();

// The main window's multimedia control (made by platform::CreateMci at first use).
platform::Mci& MainMci();
// The unload of the main window: stops and closes a file that was set, and
// lets the control go (the next MainMci makes a new one).
void CloseMainMci();

// Writes "mp3audio" = "mciqtz.drv" into section "MCI" of the "system.ini" in
// the program's own per-user configuration folder (the Windows folder's
// stand-in); the result is ignored.
void RegisterMp3MciDriver();

// Whether a shown pane (1 to WinCount) has a recorded version.
bool HasRecordedPane();

// The play button: pauses a playing reading, else starts (or resumes) one in
// the active pane, or in the first shown pane with a recording.
void PlayPause();
// A click on a verse-number hot spot "VERSE:<word>:<line>" of the pane at slot.
void PlayFromPoint(int slot, const QString& hotSpot);
// Starts the reading of the chapter of the pane at SoundPane from its verse
// pointer (loop play, after the follow timer moved the pane on).
void PlayChapter();
// Stops a playing reading; returns at once when none plays (always under "1.0").
void StopPlay();
// Builds the sound units of the playing pane when it has none; nothing unless
// a reading plays.
void PrepareSoundUnits();
// One tick of the follow timer: highlights the unit being spoken, ends the
// chapter at the end of the recording and goes on with the next under loop play.
void FollowReading();
// After the reading pane was scrolled: when the last spoken unit left the
// drawn lines, the reading goes on from the first voiced unit on the page.
void FollowReadingAfterScroll(int position);
// After any scroll of the pane at a position: the reading follows the page
// (FollowReadingAfterScroll) and a pending resume there is dropped.
void ReadingPaneScrolled(int position);
// The loop button: loop play on or off.
void ToggleLoopPlay();

// Times: a start in 1/300 s as milliseconds (nearest), and a position in
// milliseconds as 1/300 s (nearest, a half to the even neighbour).
qint64 UnitsToMs(qint64 units);
qint64 MsToUnits(qint64 ms);
