#pragma once
// The five paragraph maintenance commands of the main window, behind command
// buttons that are hidden at the load and never shown: they edit the
// paragraph division ("P_" + book table) of the version shown in a pane.
//
// What callers may rely on:
//  - the version database is opened for writing only inside a command, and
//    given back to the registry (read-only) before the panes are reloaded;
//  - a command is one transaction: when the file cannot be opened or written
//    nothing of it is stored, the panes show the table as it is, and the user
//    is told once;
//  - an edit that changes something keeps the paragraph table as it was
//    before in table "zTemp" (and the headings' marks in "zTempTitle"); one
//    that changes nothing leaves the backup of the last edit alone; "restore"
//    (Command3) puts back exactly that table of that database, whatever pane
//    is active, and is enabled only after an edit of this run;
//  - the selection is located in the paragraph as the row shows it: a part
//    of a verse shown without its number (a "cunp" psalm heading) counts no
//    number;
//  - an edit never loses or repeats text: a cut exactly at the start or end of
//    a verse part moves whole items, a part keeps its own length, and an edit
//    that has no place to go (no next or previous paragraph in the chapter)
//    changes nothing; a new paragraph between two neighbours moves the
//    chapter's later paragraphs (and their headings' marks) up to make room.
class QString;

namespace platform { class SkinForm; class CommandButton; }

namespace ParaghMaint {

// Creates Command1..Command5 on the form, hidden; Command3 disabled.
void CreateButtons(platform::SkinForm* form);
void ReleaseButtons();
// The button n (1..5); nullptr before CreateButtons.
platform::CommandButton* Button(int n);

// Command1: a new paragraph starts at the selection.
void Command1Click();
// Command2: the rest of the paragraph from the selection joins the next one.
void Command2Click();
// Command3: the paragraph table as it was before the last edit.
void Command3Click();
// Command4: the paragraph up to the selected verse joins the previous one.
void Command4Click();
// Command5: an empty paragraph after this one.
void Command5Click();
bool RestoreEnabled();

void ResetForTests();

}  // namespace ParaghMaint
