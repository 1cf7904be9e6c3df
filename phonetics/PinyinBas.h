#pragma once
// Phonetic text: the syllable table and the phonetic font. Under release "1.0"
// only the start and exit steps run (table filled, font neither added nor kept).
#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <array>
#include <memory>

namespace dao { class Database; }

struct PinyinBasState {
    // Row r holds the syllables starting with the letter 'a' + r - 1 (row 0 unused);
    // each row's syllables are slots 1..count (slot 0 unused, as the counts say).
    std::array<std::array<QString, 41>, 27> PinyinTable;
    std::array<int, 27> PinyinTableCount{};
    QString PinyinFontPath;  // installed phonetic font file; empty when none
    int PinyinFontId = -1;   // its application-font id
    std::unique_ptr<dao::Database> PyDb;
    int PyDbOpen = 0;        // -1 once "py.dll" is open (release "2.0")
};

PinyinBasState& PinyinBas();
void ResetPinyinBasForTests();

// Fills the syllable table: 430 toneless syllables, rows by first letter.
void InitPinyinTable();
// Clears PinyinFontPath; under a release other than "1.0", with a version
// "cunpshen" or "cunpgod" installed, adds DataPath + "Presdntn.ttf" (face
// "President") as an application font and sets PinyinFontPath. A missing or
// unreadable file, or one that holds another face, is told in a message box
// and leaves the path empty (the panes then show their characters, and the
// pinyin with its tone marks as Unicode writes them). Returns true.
bool AddPinyinFont();
// Removes the phonetic font when one was installed; failures are ignored.
void RemovePinyinFont();

// Opens the phonetic database DataPath + "py.dll" into PyDb, once for the run:
// PyDbOpen becomes -1 before the attempt, so a missing or unreadable file is
// told once in a message box and not tried again. Without it the phonetic
// panes show their characters without phonetic text.
void OpenPhoneticDatabaseOnce();
