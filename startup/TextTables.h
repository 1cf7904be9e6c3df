#pragma once
// The interface texts by number and the three sign lists, filled once at start.
#include <QString>
#include <QStringList>

namespace dao { class Database; }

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

// UI text `code` of the table "string" of `db`, column by LocaleKind, for the
// few texts shown before the table is loaded (read from the bundled main
// database then); "" when there is no such row or the table cannot be read.
QString UiStringOf(dao::Database& db, int code);

// Table "string" in code order, column by LocaleKind. Throws on a database error.
void LoadUiStrings();
// "pysign.txt" of the data folder, trimmed lines, empty ones skipped; a missing
// file leaves the list empty. Throws when the file exists but cannot be read.
void LoadPinyinSigns();
// Tables "hzsign" then "rhzsign", column by CharsetKind; stops quietly at the
// first failure, keeping what was read.
void LoadHanziSigns();
