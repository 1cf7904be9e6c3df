#pragma once
// The orderly shutdown and the pop-up windows handled as a group.
//
// Pop-up numbers: 1 SelBibleFrm, 2 FindFrm, 3 BookMarkFrm, 4 ExportFrm,
// 5 SelNotePadFrm, 6 MarkColorFrm, 7 TipsFrm, 8 DIYFrm, 9 NotePadFrm,
// 10 CommentFrm; AboutFrm has none.

// Runs once; a second call (another road of closing the main window) does nothing.
void ExitProgram();
// Whether a quit may go on: always for one that cannot wait (below). One the
// user asked for (the main window's close, its exit button, Esc) first has
// the note editor store its text; refused for a cause the user can mend
// (told in its box), the editor stays shown with its text and the quit is
// abandoned (false): nothing else was closed. Refused for a cause no try
// mends (a data file gone, or only read), the text is kept in a file it
// names (exit status 1) and the quit goes on (NotePadFrm.h LetsQuit).
bool QuitMayGoOn();
// Whether the program is ending without waiting for the user: a quit from
// outside (a signal, the session's end), its display lost, or the orderly
// shutdown under way. A note's text refused then is kept elsewhere
// (NotePadBas.h StoreEditorTextAtEnd), not left waiting in its editor.
bool QuitCannotWait();
// The display gone from under the program (platform/DisplayLoss.h): keeps
// what needs no window as ExitProgram does (the note being edited, the
// settings of the reading layout, search results left), closes the main
// database, lets go of the data folder's lock (a lock file left behind is
// said on standard error as ReleaseDataFolderLock says it) and says so on one
// line of standard error, the last. Once ExitProgram has written the
// settings it only does the last two. The process ends right after it.
void EndAfterLostDisplay();
// Lets go of the data folder's lock (ExitProgram's last step, once the main
// database is closed); a lock file that cannot be removed (the folder made
// read-only meanwhile) is said, with its path, why and what the next start
// does with it; one no longer where it was made (its folder moved away, a
// home renamed) is said with where it was made and where it lies now.
void ReleaseDataFolderLock();
// Unloads every loaded pop-up, the note editor first (its unload stores the note).
void UnloadSubForms();
// Closes every loaded pop-up but number `keep` (AboutFrm too unless keep is 0).
void CloseOtherSubForms(int keep);
// Esc in the main window: hides the shown pop-up that stands on top (the one
// shown or brought to the front last; one hidden but still loaded does not
// count); AboutFrm, TipsFrm, DIYFrm, NotePadFrm and CommentFrm are unloaded
// too. -1 when one was closed, 0 when none was shown.
int CloseTopSubForm();
// Deletes the export files: "Export" + digits + ".txt" where export files go
// (RemoveExportFiles); nothing else there.
void DeleteExportFiles();

// Whether ExitProgram has run in this process (tests reset it).
bool ExitProgramRan();
void ResetExitBasForTests();
