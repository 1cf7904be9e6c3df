/*
 * Fills the interface texts and sign lists in one shared state and looks texts up by code. The
 * loaders empty their own lists first, then read through MainBas, so its database, data path and
 * column choices must be set before they run. UiStringOf instead reads a single text from a given
 * database and leaves the shared lists alone.
 */
#include "startup/TextTables.h"

#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <QFile>
#include <QTextStream>

namespace {

// Appends row by row, so a failure midway leaves the rows already read in `into`.
void AppendTableTexts(const QString& table, const QString& column, QStringList& into) {
    auto rs = MainBas().MainDb->OpenRecordset(table, dao::dbOpenTable);
    while (!rs->Eof()) {
        into << rs->Fields(column).Text();
        rs->MoveNext();
    }
    rs->Close();
}

// One line of a data file in the program's text form (files are UTF-8).
QString ProgramLine(const QString& unicodeLine) { return codepage::ToProgramText(unicodeLine); }

}  // namespace

TextTablesState& TextTables() {
    static TextTablesState state;
    return state;
}

void ResetTextTablesForTests() { TextTables() = TextTablesState(); }

QString UiString(int code) {
    const QStringList& texts = TextTables().UiStrings;
    // Codes outside the list are allowed: with three texts loaded, 0 to 2 answer and -1 or 3 gives
    // "".
    return code >= 0 && code < texts.size() ? texts[code] : QString();
}

QString UiStringOf(dao::Database& db, int code) {
    try {
        auto rs = db.OpenLookup("string", "code");
        rs->Seek("=", code);
        const QString text = rs->NoMatch() ? QString() : rs->Fields(MainBas().LocaleKind == 1 ? "big5string" : "gbstring").Text();
        rs->Close();
        return text;
    } catch (const dao::DaoError&) {
        return QString();
    }
}

void LoadUiStrings() {
    QStringList& texts = TextTables().UiStrings;
    texts.clear();
    const QString column = MainBas().LocaleKind == 1 ? "big5string" : "gbstring";
    auto rs = MainBas().MainDb->OpenRecordset("string", dao::dbOpenTable);
    // Code order is needed by the resize below: code 3 after code 5 would cut the list to four
    // entries and lose text 5.
    rs->SetIndex("code");
    while (!rs->Eof()) {
        // Checked before rounding: NaN or a value beyond 64 bits has no integer.
        const double number = rs->Fields("code").Number();
        // The half steps match the rounding: 32767.4 passes as 32767, 32767.5 throws. Texts of
        // earlier rows stay in the list then.
        if (!(number > -0.5 && number < 32767.5)) throw dao::DaoError(MainBas().MainDb->Path(), "string code out of range");
        const qint64 code = qRound64(number);
        // Codes skipped by the table become empty texts; a repeated code keeps its last row's
        // text.
        texts.resize(code + 1);  // the table ends at the last row's code
        texts[code] = rs->Fields(column).Text();
        rs->MoveNext();
    }
    rs->Close();
}

void LoadPinyinSigns() {
    QStringList& signs = TextTables().PinyinSigns;
    signs.clear();
    QFile file(MainBas().DataPath + "pysign.txt");
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw dao::DaoError(file.fileName(), "cannot be read");
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = TrimSpaces(in.readLine());
        if (!line.isEmpty()) signs << ProgramLine(line);
    }
}

void LoadHanziSigns() {
    TextTablesState& s = TextTables();
    s.HanziSigns.clear();
    s.RHanziSigns.clear();
    const QString column = MainBas().CharsetKind == 1 ? "big5string" : "gbstring";
    // One try covers both tables, so a failure in "hzsign" also leaves RHanziSigns empty.
    try {
        AppendTableTexts("hzsign", column, s.HanziSigns);
        AppendTableTexts("rhzsign", column, s.RHanziSigns);
    } catch (const std::exception&) {
        // The sign lists only refine line breaking: keep what was read and go on.
    }
}
