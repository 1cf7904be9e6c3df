#pragma once
// The interface texts by number and the three sign lists, filled once at start.
#include <QString>
#include <QStringList>

struct TextTablesState {
    QStringList UiStrings;     // index = code; a code without a row holds ""
    QStringList HanziSigns;    // "hzsign"
    QStringList RHanziSigns;   // "rhzsign": signs that do not begin a line
    QStringList PinyinSigns;   // lines of "pysign.txt"
};

TextTablesState& TextTables();
void ResetTextTablesForTests();

// UI text by number; "" for a number without a row.
QString UiString(int code);

// Table "string" in code order, column by LocaleKind. Throws on a database error.
void LoadUiStrings();
// "pysign.txt" of the data folder, trimmed lines, empty ones skipped; a missing
// file leaves the list empty. Throws when the file exists but cannot be read.
void LoadPinyinSigns();
// Tables "hzsign" then "rhzsign", column by CharsetKind; stops quietly at the
// first failure, keeping what was read.
void LoadHanziSigns();
