#include "annotations/NoteEditor.h"

#include "annotations/NotePadFrm.h"
#include "startup/MainBas.h"

// Stand-in: the note editor window replaces it; until then the stand-in
// window is loaded and the busy state ends as its first activation would end it.
void ShowNoteEditor() {
    NotePadFrm::Show();
    MainBas().BusyFlag = 0;
}

// Stand-in: the notes replace it; until then a note keeps its anchor.
void MoveNote(int, int, float, float) {}
