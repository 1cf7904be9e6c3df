#pragma once
// The notes pinned in the text: which note the editor holds, loading a pane's
// notes and storing an edited note.
#include <QString>

struct NotePadBasState {
    int NotePadPane = 0;   // display position of the pane whose note the editor holds
    int NotePadIndex = 0;  // index of that note in the pane's Notes; 0 none
    QString EditorText;    // the editor's text box (Text1)
};

NotePadBasState& NotePadBas();
void ResetNotePadBasForTests();

// Reads the notes of the chapter shown in the pane into its Notes / NoteCount.
void LoadWindowNotes(int position);
// Stores `content` into the note open in the editor and into table "NotePad".
void SaveNoteContent(const QString& content);
