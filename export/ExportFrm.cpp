#include "export/ExportFrm.h"

#include "startup/BibleBas.h"

DEFINE_POP_UP_STAND_IN(ExportFrm)

namespace ExportFrm {

Choice& Lists() {
    static Choice choice;
    return choice;
}

void ResetForTests() { Lists() = Choice(); }

void SetExportVolume() {
    const Choice& c = Lists();
    ExportVolumeRec& v = ExportBas().ExportVolume;
    v.Version = c.VersionListIndex + 1;
    v.FromBook = c.FromBookIndex + 1;
    v.FromChapter = LeadingNumber(c.FromChapter);
    v.FromVerse = LeadingNumber(c.FromVerse);
    v.ToVerse = LeadingNumber(c.ToVerse);
    v.ToBook = v.FromBook;
    v.ToChapter = v.FromChapter;
}

void CreateExportLogBuffer() {
    Choice& c = Lists();
    c.Text1 = AddExportItem(c.OptionItems[OptionTitles].Ticked == -1, c.OptionItems[OptionVerseNumbers].Ticked == -1);
}

}  // namespace ExportFrm
