#pragma once
// What the main window asks of the notes: opening the note editor on the note
// NotePadPane / NotePadIndex, and moving a note's icon.

// Shows the note editor modeless, owned by the main window; the editor clears
// BusyFlag at its first activation.
void ShowNoteEditor();
// Re-anchors note `note` of the pane at the character nearest to the icon's
// new top-left (client pixels) and stores the change.
void MoveNote(int position, int note, float x, float y);
