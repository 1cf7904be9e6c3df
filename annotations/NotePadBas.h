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
//  - an action on a note reaches exactly its row: the only row of its
//    identity, else the only one of that identity at its place; when rows
//    cannot be told apart it changes nothing and says so (one message);
//  - the editor is tied to its note by the note's identity (NotePadId), so
//    notes added, moved or deleted meanwhile never send its text to another
//    note; NotePadIndex follows the note within its pane;
//  - a note whose anchor row or character a pane does not hold stays stored
//    and is not drawn (its NoteRects entry is empty).
#include "panes/WindowBas.h"

#include <QString>
#include <QtGlobal>
#include <optional>

struct NotePadBasState {
    int NotePadFrmOpen = 0;  // -1 from the editor's load to its unload
    int NotePadPane = 0;   // display position of the pane whose note the editor shows; 0 none
    int NotePadIndex = 0;  // index of that note in the pane's Notes; 0 none
    QString NotePadId;     // that note's identity: what the reference really follows
    NoteRec NotePadNote;   // that note as opened (its place moves with it): tells it from a row sharing its identity
    // The editor's text as the user sees it (every character, whatever the
    // edition's program text holds): as it stands, and as the editor opened.
    QString EditorText;
    QString EditorOpenedText;
    bool DamageTold = false;  // the user was told that stored notes cannot be read (once a run)
    // The editor's text was refused for the data file gone, and the user
    // told to copy it out (from the editor's load on).
    bool GoneTold = false;
};

NotePadBasState& NotePadBas();
void ResetNotePadBasForTests();

// Identities are six-digit numbers: "000001" to "999999". Outside damage can
// leave two rows with one identity; a note is then the row of its identity
// at its place (version, kind, chapter, layout, anchor and icon offset).
bool SameNote(const NoteRec& a, const NoteRec& b);
// The pane's copy of note `n`: the one of its identity at its place, else
// (unless the place must match) the only one of its identity, which may show
// an older place; 0 when there is none or the identity alone cannot tell.
int FindNoteCopy(const WindowRec& r, const NoteRec& n, bool placeMustMatch);
constexpr int kLastNoteId = 999999;

// 1 for a "BIBLE" pane laid out verse by verse, 2 by paragraph or any other kind.
int NoteLayoutStatus(const WindowRec& r);

// Reads the notes of the pane's chapter, kind, version and layout into its
// Notes, in row and character order; CurNote becomes 0. Notes that cannot be
// read (damaged rows or pages) are passed over, the user told once a run.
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

// The stored text of the note's row (found as the actions on a note find it)
// as the user sees it, every character kept (program text may not hold them
// all); nothing when it cannot be read or told apart.
std::optional<QString> StoredNoteText(const NoteRec& note);

// How a store of the editor's text went.
enum class TextStore {
    Stored,    // stored, or nothing to store
    TryAgain,  // refused and told (a box); the editor keeps the text for a later try: the cause is one the
               // user was told how to mend (a full disk), or the data file is gone and the user told to
               // copy the text out (once), or no folder took the text into a file (the box names them)
    Refused,   // refused for good (the row gone or not to be told apart, the file only read, the data file
               // gone, no reason to act on): the text kept in a file (KeptNoteFiles.h), said
    GivenUp,   // refused where the editor would keep the text (TryAgain's causes): the user gave it up in
               // the box that said so; the panes' copies of the note show the text the editor opened with
};
// Stores `text` (as the user sees it; line breaks kept, the empty text too)
// as the text of the note the editor shows: in the table, then in every
// pane's copy of it. False, after one message, when it could not be stored;
// a refusal no later try mends keeps the text in a file as below.
bool SaveNoteContent(const QString& text);
// Stores the editor's text into its note only when the user changed it: a
// note only opened is never written. At the editor's own close: a refusal
// shows one box; where it leaves the text in the editor (TryAgain), its
// default keeps it so and its other button gives the text up (GivenUp). A
// refusal that no later try in this run can mend (TryAgain aside) keeps the
// text in a file as below at once: that box says why the text was not
// stored, then the line that names the file. Once the user was told that the
// data file is gone, a later refusal keeps the text so too, its line alone
// in the box. Where no folder takes the file, the editor keeps the text
// instead (TryAgain): the box says why, what to do and the folders tried;
// nothing is said lost.
TextStore StoreEditorText();
// The same at a quit the user asks for, which a text the disk refused holds
// (TryAgain); but where the data file is gone the text is kept in a file at
// once, said on standard error as below (no box), and the quit goes on;
// where no folder takes it, it is said in a box and the quit waits. Every
// box where the quit waits lets the user give the text up: the quit goes on.
TextStore StoreEditorTextAtQuit();
// The same at an end that cannot wait (a quit from outside, the session's
// end, the display lost): no box, and never Stored's "try again". A refused
// text is kept in a new file "lumora-note-<identity>.txt" (KeptNoteFiles.h).
// Whoever asked, a kept text is said on one line of standard error: the
// reason (the system's, the data folder's lock, or the data file gone) in the
// interface's script and that file, or that the text is lost where no folder
// took it; MainBas().NoteTextNotStored is set, so the exit status is 1.
TextStore StoreEditorTextAtEnd();

// A new note at client point (x, y) of the pane: anchored at the nearest
// character start of the nearest drawn line, stored, appended last to the
// pane's Notes as its current note, and drawn. False (nothing stored or
// shown) for a pane without a drawn text line, when every identity is used
// (one message) or when the store is refused (one message).
bool AddNote(int position, float x, float y);
// Anchors note `note` of the pane again at client point (x, y), the icon's new
// top-left corner, and makes it the pane's current note (no other pane keeps
// a current note). A refused store leaves it where it was; an anchor the
// same as the note's stores nothing, so a click on an icon that did not move
// it works with a data file that takes no change.
void MoveNote(int position, int note, float x, float y);
// Deletes the pane's current note from the table and from every pane showing
// it (and from the notes list); an editor showing it closes without storing.
void DeleteCurrentNote(int position);
// Deletes note `note` from the table and from every pane holding it, each
// such pane drawn; an editor showing it closes without storing. False, after
// one message, when the table refused or its row cannot be told apart; then
// nothing changed.
bool DeleteNote(const NoteRec& note);

// Draws each note of the pane as an icon at its anchor character on MemDC
// (picture 564 for the pane's current note, 563 for the others) and stores
// each icon's hit rectangle (window pixels) in the pane's NoteRects; a note
// not drawn gets an empty rectangle.
void DrawNoteIcons(qint32 xOrigin, qint32 yOrigin, int position);
