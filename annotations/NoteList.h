#pragma once
// The list of every note while the notes navigator is loaded: read from table
// "NotePad", kept in reading order (version table order, kind, book, chapter,
// place in the chapter), its current entry shown in a pane and deleted.
//
// What callers may rely on:
//  - every entry carries its note's identity (Id): it is matched with the
//    panes' notes and deleted by it (with its place where outside damage gave
//    two rows one identity), so two notes at one place are told apart and a
//    note no pane shows is deleted from the table too;
//  - notes of versions that are not installed are not listed and stay stored;
//  - while the navigator is loaded, adding, moving and deleting notes in the
//    panes keep the list and the current number in step (ListAddedNote,
//    ListMovedNote, ForgetListedNote) and the navigator shows them.
#include "panes/WindowBas.h"

#include <QString>
#include <vector>

// A chapter holding notes of both layouts whose inner order waits until one
// of its entries is wanted: its entries stand at First..Last (the chapter's
// place in the list is known), in the order they were read.
struct WaitingChapter {
    int First = 0;
    int Last = 0;
    // The entries before the chapter at the load, and one more for every note
    // added before it since: each turns its groups of equal entries once.
    int Turns = 0;
    // For each of its entries, in that order: how many entries of other
    // chapters read before it stand before the chapter in the list.
    std::vector<int> EarlierBefore;
};

struct NoteListState {
    std::vector<NoteRec> NoteList{NoteRec()};  // entries 1..NoteListCount; 0 stays empty
    int NoteListCount = 0;
    int CurNoteNo = 0;  // 1-based current entry, 0 none; lives for the run
    std::vector<WaitingChapter> Waiting;  // by First; none after LoadNoteList(ChapterOrder::Now)
};

NoteListState& NoteListBas();
void ResetNoteListForTests();

// When the order inside a chapter holding notes of both layouts is worked
// out: at once, or when one of its entries is wanted (which reads the
// chapter's book then, not every such book at the load).
enum class ChapterOrder { Now, WhenNeeded };

// Reads the table into the list (notes that cannot be read are passed over,
// the user told once a run; a table that cannot be read at all keeps the list
// as it was), lowers CurNoteNo to the count and sorts. With WhenNeeded, the
// count, every chapter's place and the entries of the other chapters are
// final at once; NoteList's entries of a waiting chapter are in order only
// after ListedNote or OrderWaitingChapters (every function below orders what
// it uses).
void LoadNoteList(ChapterOrder order = ChapterOrder::Now);
// Entry `entry` (1..NoteListCount) in its final place, its chapter put in
// order first when it waits.
const NoteRec& ListedNote(int entry);
// Puts every waiting chapter in order (their books read together).
void OrderWaitingChapters();
// Erases the list (the navigator's unload); CurNoteNo keeps its value.
void EraseNoteList();
// Sorts the list (n log n); returns the index at which the entry that stood
// last now stands. Entries equal in every key end in the order an exchange
// sort leaves them in, the order the list has always had.
int SortNoteList();
// Entry a lies strictly before entry b in its chapter: its place in reading
// terms (NoteReading.h: verse, then character, whichever layout stored it),
// then the icon's Y, then its X.
bool NotePositionBefore(int a, int b);
// Shows entry CurNoteNo in a pane (the first on its version and kind, else a
// new pane, else the active one), its note current and its line in view.
void GotoSelectedNote();
// The index among pane k's notes of the note of list entry `entry`; 0 none.
int FindNoteInWindow(int k, int entry);
// The display line holding the anchor character of note `note` of pane k; 1
// when the note or its character is not there.
int NoteLineIndex(int k, int note);
// Deletes entry CurNoteNo from the table, the panes and the list (asking
// nothing), then shows the next note. A refused deletion (one message)
// changes nothing.
void DeleteSelectedNote();

// Kept in step by the notes' own procedures while the navigator is loaded.
void ListAddedNote(const NoteRec& note);
// An added or moved note takes the place sorting would give it (no sorting
// of the whole list) and becomes the current entry.
void ListMovedNote(const NoteRec& before, const NoteRec& moved);
void ForgetListedNote(const NoteRec& note);
