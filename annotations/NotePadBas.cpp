#include "annotations/NotePadBas.h"

#include "startup/StepLog.h"

NotePadBasState& NotePadBas() {
    static NotePadBasState state;
    return state;
}

void ResetNotePadBasForTests() { NotePadBas() = NotePadBasState(); }

// Stand-in: the notes loader replaces it; until then a pane shows no notes.
void LoadWindowNotes(int position) { LogStep(QString("LoadWindowNotes %1").arg(position)); }

// Stand-in: the notes module stores the text into table "NotePad".
void SaveNoteContent(const QString& content) { LogStep("SaveNoteContent " + content); }
