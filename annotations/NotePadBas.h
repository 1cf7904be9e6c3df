#pragma once
// The notes pinned in the text: table "NotePad" of the main database, each
// pane's notes (WindowRec Notes / NoteCount / CurNote / NoteRects), the note
// the editor shows, placing, moving and deleting notes, and their icons.
//
// What callers may rely on:
//  - a note's row is the truth: a new note is shown only once its row is
//    stored, a move or a deletion changes the panes only once the table has
//    it, and every store is one transaction (a process killed at any moment
//    leaves every other note as it was). A refused store shows one message
//    (StoreFailure.h) and leaves the panes as they were;
//  - the editor is tied to its note by the note's identity (NotePadId), so
//    notes added, moved or deleted meanwhile never send its text to another
//    note; NotePadIndex follows the note within its pane;
//  - a note whose anchor row or character a pane does not hold stays stored
//    and is not drawn (its NoteRects entry is empty).
#include <QString>
#include <QtGlobal>
#include <optional>

struct WindowRec;

struct NotePadBasState {
    int NotePadFrmOpen = 0;  // -1 from the editor's load to its unload
    int NotePadPane = 0;   // display position of the pane whose note the editor shows; 0 none
    int NotePadIndex = 0;  // index of that note in the pane's Notes; 0 none
    QString NotePadId;     // that note's identity: what the reference really follows
    // The editor's text as the user sees it (every character, whatever the
    // edition's program text holds): as it stands, and as the editor opened.
    QString EditorText;
    QString EditorOpenedText;
};

NotePadBasState& NotePadBas();
void ResetNotePadBasForTests();

// Identities are six-digit numbers: "000001" to "999999".
constexpr int kLastNoteId = 999999;

// 1 for a "BIBLE" pane laid out verse by verse, 2 by paragraph or any other kind.
int NoteLayoutStatus(const WindowRec& r);

// Reads the notes of the pane's chapter, kind, version and layout into its
// Notes, in row and character order; CurNote becomes 0. A table that cannot
// be read leaves the notes read so far.
void LoadWindowNotes(int position);
// Whether table "NotePad" holds a note of version `version` (index into the
// version table); false when the table cannot be read.
bool VersionHasNotes(int version);

// The index in pane NotePadPane of the note the editor shows, found by its
// identity (NotePadIndex is brought up to date); 0 when that pane no longer
// holds it. A reference without identity is taken by its index.
int EditorNoteIndex();
// Points the editor reference at note `index` of the pane, identity included.
void SetEditorNote(int position, int index);
void ClearEditorNote();

// The stored text of note `id` as the user sees it, every character kept
// (program text may not hold them all); nothing when it cannot be read.
std::optional<QString> StoredNoteText(const QString& id);

// Stores `text` (as the user sees it; line breaks kept, the empty text too)
// as the text of the note the editor shows: in the table, then in every
// pane's copy of it. False, after one message, when it could not be stored.
bool SaveNoteContent(const QString& text);
// Stores the editor's text into its note only when the user changed it: a
// note only opened is never written. False only when a store failed.
bool StoreEditorText();

// A new note at client point (x, y) of the pane: anchored at the nearest
// character start of the nearest drawn line, stored, appended last to the
// pane's Notes as its current note, and drawn. False (nothing stored or
// shown) for a pane without a drawn text line, when every identity is used
// (one message) or when the store is refused (one message).
bool AddNote(int position, float x, float y);
// Anchors note `note` of the pane again at client point (x, y), the icon's new
// top-left corner, and makes it the pane's current note (no other pane keeps
// a current note). A refused store leaves it where it was.
void MoveNote(int position, int note, float x, float y);
// Deletes the pane's current note from the table and from every pane showing
// it (and from the notes list); an editor showing it closes without storing.
void DeleteCurrentNote(int position);
// Deletes note `id` from the table and from every pane holding it, each such
// pane drawn; an editor showing it closes without storing. False, after one
// message, when the table refused; then nothing changed.
bool DeleteNoteById(const QString& id);

// Draws each note of the pane as an icon at its anchor character on MemDC
// (picture 564 for the pane's current note, 563 for the others) and stores
// each icon's hit rectangle (window pixels) in the pane's NoteRects; a note
// not drawn gets an empty rectangle.
void DrawNoteIcons(qint32 xOrigin, qint32 yOrigin, int position);
