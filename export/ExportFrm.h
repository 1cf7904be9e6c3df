#pragma once
// The export window (ExportFrm): a stand-in holding its open flag until the
// window is built (see PopUpStandIn.h), and the two procedures of the window
// that the export items need: its lists read into the export range, and a
// new pending item added from them.
#include "export/ExportBas.h"
#include "startup/PopUpStandIn.h"

#include <QString>

DECLARE_POP_UP_STAND_IN(ExportFrm)

namespace ExportFrm {

// What the window's lists, options and log box hold.
struct Choice {
    int VersionListIndex = 0;  // 0-based: version 1 is index 0
    int FromBookIndex = 0;     // 0-based: book 1 is index 0
    QString FromChapter;       // the texts of the chapter, verse and to-verse lists
    QString FromVerse;
    QString ToVerse;
    ExportOptionRow OptionItems{};  // the options shown, 1..8
    QString Text1;                  // the log box
};
Choice& Lists();
void ResetForTests();

// The lists into ExportVolume: version and book by list index, chapter and
// verses by the number each text begins with (0 for none); the range lies
// within one chapter.
void SetExportVolume();
// One pending item from ExportVolume and the ticks of options 7 and 8; the
// log box shows the log afterwards.
void CreateExportLogBuffer();

}  // namespace ExportFrm
