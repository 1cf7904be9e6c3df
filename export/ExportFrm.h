#pragma once
// The export window (ExportFrm): a skinned tool window in which the user picks
// a version, a passage inside one chapter (the cascading book, chapter and
// verse lists with their arrows) and a content kind with its options, adds the
// choice to the pending export items, deletes items by deleting their lines
// from the log box, clears the list and runs the export.
//
// What callers may rely on:
//  - Show loads the window when it is not loaded and shows it; the opener sets
//    BusyFlag, which the first activation clears (as for every pop-up);
//  - IsLoaded is the open flag (ExportFrmOpen -1), from the load to the unload;
//  - the window's clicks, moves, keys and list clicks do nothing while
//    BusyFlag is set; every handler that sets it clears it again on every
//    road, a failing step included;
//  - a version offers only the kinds it has data for: paragraphs (with the
//    titles and verse-number ticks), notes, introductions, footnotes;
//  - a number typed into a list is read as a whole number that saturates at
//    the 16-bit bounds (-32768..32767);
//  - the log box and the pending items never disagree: after any edit the box
//    holds exactly the lines of the items not removed;
//  - the range, the kinds and the ticks outlive the window for the run.
#include "export/ExportBas.h"
#include "platform/Gdi.h"

#include <QString>
#include <QtGlobal>

namespace platform {
class ComboBox;
class SkinForm;
class TextBox;
class Timer;
}  // namespace platform

namespace ExportFrm {

// ---- Lifetime (the pop-up group's calls) ------------------------------------------
void Show();
void Hide();  // stays loaded
void Refresh();
void Unload();
bool IsLoaded();
bool IsShown();

// The window's place for the run, in twips; both 0 until it is first placed.
struct Place {
    qint32 ExportFrmLeft = 0;
    qint32 ExportFrmTop = 0;
};
Place& ExportFrmPlace();
// Zeroes the place (the main window was maximised or restored).
void ForgetPlace();

// ---- The window's parts while loaded (tests drive them); else nullptr --------------
platform::SkinForm* Form();
platform::ComboBox* VersionList();
platform::ComboBox* FromList(int index);  // 1 book, 2 chapter, 3 first verse
platform::ComboBox* ToList();             // the last verse
platform::TextBox* LogBox();              // Text1
platform::Timer* TypingTimer();           // Timer1

// One arrow button under a list.
struct ArrowItem {
    platform::RECT HitRect{};
    int PictX = 0, PictY = 0;
};

// What the handlers test, in client pixels; a point is inside a rectangle when
// left < x < right and top < y < bottom.
struct Face {
    platform::RECT ButnRects[5]{};  // 1 close, 2 add, 3 export, 4 clear
    int ButnCount = 3;
    int CurButn = -1;
    platform::RECT DragRect{};
    platform::RECT ContentRect{};
    ArrowItem ArrowItems[13]{};     // 1..8 in use
    int CurArrow = 0;
    ExportOptionRow OptionItems{};  // the options of the version shown
};
const Face& CurrentFace();

// ---- The two procedures the export items need ------------------------------------
// The lists into ExportVolume: version and book by list index, chapter and
// verses by the numbers their texts hold; the range lies within one chapter.
void SetExportVolume();
// One pending item from ExportVolume with the ticks of options 7 and 8; the
// log box shows the log afterwards.
void CreateExportLogBuffer();

// The number a list's text holds: the decimal number at its start (with sign
// and fraction, rounded half to even), 0 without one, saturated to 16 bits.
int ListNumber(const QString& text);

// Back to a run's start (tests): the window unloaded, its place forgotten.
void ResetForTests();

}  // namespace ExportFrm
