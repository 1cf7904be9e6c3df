#pragma once
// Telling the user that a store of their own data did not happen: the
// database refused the write (a read-only file or folder, a full disk, a file
// another program holds). Each failed store shows one box, with the interface
// text of what was not stored (in the locale's column) under the window title;
// the caller keeps what is on screen as it is stored.
#include <QString>

// What was not stored; each names its interface text.
enum class StoreFault {
    MarkColor = 184,       // a colour mark applied, erased, merged or cut
    BookMarkAdd = 185,     // a new bookmark
    BookMarkDelete = 186,  // a bookmark deleted
    ParaghEdit = 187,      // a paragraph maintenance command or its restore
    NoteAdd = 200,         // a new note
    NoteIdsUsedUp = 201,   // a new note, every identity being in use
    NoteText = 202,        // the text of a note (write refused or row gone)
    NoteMove = 203,        // a note's new anchor
    NoteDelete = 204,      // a note deleted
    NoteNotToldApart = 215,  // a note's row shares its identity and place with another row
    FindHistory = 183,     // a search run, in the search history
    // Not a refused store: stored rows found damaged, kept as they are.
    MarkRowDamaged = 216,    // a colour mark row (colour or layout no number)
    NoteRowsDamaged = 217,   // notes that cannot be read (a row or a page of the table)
    BookMarkRowsDamaged = 350,  // bookmarks that cannot be read (a row or a page of the table)
    ParaghInUse = 250,     // a paragraph command or its restore: another program reads the version
};

// What the one box of a failed store says (MainBas.cpp), read once from the
// main database (its system error is taken).
struct StoreRefusal {
    // The interface text of what was not stored; then, where the database
    // refused it, why and what to do about that. In a run that only reads
    // the main database for want of the data folder's lock, that it is only
    // read, why and what to do for the next start; in a run that only reads
    // a read-only file, that, which file, and what to do. Program text.
    QString words;
    // The words say why the database refused it and what to do about that (a
    // full disk: make room, then try again): the same store may then work
    // once the user has. False where no store of this run can work.
    bool mendable = false;
    // Why, without what to do, as RefusedStoreCause gives it.
    QString cause;
};
StoreRefusal SayStoreFailure(StoreFault fault);
// Shows a box of a failed store with `words` (no hourglass over it).
void ShowStoreFailure(const QString& words);
// The same box where what was not stored stays where it is until the user
// gives it up: buttons `keep`, the default, and `giveUp` (program text); true
// only when the user chose `giveUp` (platform::MsgBoxOtherChosen).
bool GiveUpAfterStoreFailure(const QString& words, const QString& keep, const QString& giveUp);
// Shows the one box of a failed store (SayStoreFailure, ShowStoreFailure);
// true when it may work later (StoreRefusal::mendable).
bool ReportStoreFailure(StoreFault fault);
// Why the main database refused the store just failed, in the system's
// reason as the interface says it, or that its file is gone (removed or
// moved while open), or the reason the data folder could not be locked in a
// run that only reads it for that, without what to do about it (for a text
// that cannot be tried again); "" when it told none. Program text.
QString RefusedStoreCause();
