#pragma once
// The notes pinned in the text: which note the editor holds, loading a pane's
// notes, storing an edited note, and drawing the note icons of a pane.
#include <QString>
#include <QtGlobal>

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
// Deletes the current note (CurNote) of the pane at a display position from
// table "NotePad", from every pane and from the notes list.
void DeleteCurrentNote(int position);

// Draws each note of the pane as an icon at its anchor character on MemDC
// (picture 564 for the pane's current note, 563 for the others) and stores
// each icon's hit rectangle (window pixels) in the pane's NoteRects. An icon
// is drawn only while its top lies between -16 and the bottom of the text area.
void DrawNoteIcons(qint32 xOrigin, qint32 yOrigin, int position);
