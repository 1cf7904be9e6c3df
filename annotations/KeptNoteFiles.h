#pragma once
// The files a note's text goes to when the data file refuses it and the
// editor cannot keep it any longer: "lumora-note-<identity>.txt" (then
// "-2", "-3" ...), UTF-8, readable by the user alone, in the first of the
// keeping folders that takes it whole: the data folder, the settings folder,
// the home, the temporary folder.
//
// What callers may rely on:
//  - a kept file is never written in place: the text goes into a file of its
//    own beside it, flushed to the disk, and only then takes the first free
//    kept file's name (never an existing file's), the folder flushed too; a
//    process killed at any moment leaves under a kept file's name only a
//    text written whole (at most a hidden ".lumora-note-*" file beside);
//  - TellKeptNoteFiles names, in one box, every kept file of the user's in
//    the keeping folders that no earlier run told; each is told once (the
//    settings remember the files told, while they are there). Where the
//    save of that record would be refused (the settings folder or file
//    cannot be written, a file stands where a folder should, the disk has
//    no room for it), the notice says so and names the place instead of
//    "once", and shows at every start.
#include <QString>
#include <QStringList>

// The keeping folders in their order, each ending in "/"; those that cannot
// be named left out.
QStringList NoteKeepingFolders();

// Keeps `text` in a new kept file for note `id` ("" for a note never stored:
// "new") in the first keeping folder that takes it whole; its path, or ""
// when none did (nothing then left under a kept file's name).
QString KeepNoteTextInAFile(const QString& text, const QString& id);

// The start-up notice of the kept files not yet told (none: nothing shown).
// Shown once the main window is up; it stops nothing of the start.
void TellKeptNoteFiles();
