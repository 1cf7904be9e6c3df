#pragma once
// The stored text of a bookmark (field "content" of table "BookMark"): the
// view of the main window as groups separated by "|", values inside a group
// separated by ",", nothing quoted.
//
//   " <count>|<rate1>|<rate2>|<active>|<slot1..4>|<record1..4>|<pane>|...
//
// followed by one group of 15 values per shown pane, in display order:
// chapter, closed flag, position text, comments flag, font face, font height,
// pane number, initialised flag, linked flag, kind, paragraph flag, verse,
// version index, book, top position. Flags are written True or False.
//
// What callers may rely on:
//  - numbers are written and read with "." as the decimal point whatever the
//    locale, so a text reads back as written on any machine;
//  - the split ratios are written with the fewest digits that read back as
//    the same double;
//  - a font face is written without "|" and "," (they would split the text),
//    every other value verbatim;
//  - ParseBookMarkContent never throws; it gives nothing for a text it cannot
//    read: a missing group or value, a fifth map value, a record map that is
//    not an order of the records 1..4, a window map whose shown positions do
//    not name distinct windows 1..4 (its later entries may be anything 0..4),
//    a pane count outside 1..4, a whole number or flag that does not convert.
#include "mainwindow/UndoBas.h"

#include <QString>
#include <optional>

// The text for a view; only the records of its shown panes are written.
QString WriteBookMarkContent(const UndoSnapshot& view);

// The view a text holds; only the records of its shown panes are filled.
std::optional<UndoSnapshot> ParseBookMarkContent(const QString& content);

// The longest leading decimal number of a text, blanks before it skipped,
// "." as the decimal point; 0 when it starts with none.
double LeadingDecimal(const QString& text);
