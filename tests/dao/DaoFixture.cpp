/*
 * Writes the password-protected database files that the tests and benchmarks open, and turns a
 * thrown database error into text they can compare. One builder stores a small fixed list of rows
 * with its indexes made beforehand; the other generates as many repeatable rows as asked inside a
 * bulk section and indexes them afterwards. Both create the tables, append row by row through a
 * table recordset, and close the recordset before the database, so a caller opens the finished
 * file itself.
 */
#include "tests/dao/DaoFixture.h"

#include <QStringList>

namespace daotest {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The keys are text: compared by character, "1:10" comes before "1:2", and "10:1" even before
// "1:1".
const std::vector<VerseRow>& SampleVerses() {
    static const std::vector<VerseRow> rows = {
        {50, QStringLiteral("1:1"), QStringLiteral("In the beginning God created the heaven and the earth.")},
        {10, QStringLiteral("1:10"), QStringLiteral("it's 100% sure_enough")},
        {30, QStringLiteral("1:2"), QStringLiteral("太初有道，道与神同在。")},
        {20, QStringLiteral("2:1"), QStringLiteral("ÉCOLE and église")},
        {40, QStringLiteral("1:3"), QStringLiteral("ΣΟΦΙΑ και σοφία")},
        {70, QStringLiteral("10:1"), QStringLiteral("ЖИЗНЬ и жизнь")},
        {60, QStringLiteral("2:2"), QStringLiteral("Love one another; \"quoted\" words")},
        {80, QStringLiteral("1:4"), QStringLiteral("100 percent sure")},
        {90, QStringLiteral("3:1"), QString()},  // content left without a value
    };
    return rows;
}

void MakeSampleFile(const QString& path) {
    auto db = dao::CreateDatabase(path, kPassword);
    db->CreateTable(QStringLiteral("Verses"), {{QStringLiteral("id"), dao::FieldType::Long},
                                               {QStringLiteral("chpver"), dao::FieldType::Text},
                                               {QStringLiteral("content"), dao::FieldType::Memo},
                                               {QStringLiteral("weight"), dao::FieldType::Double},
                                               {QStringLiteral("note"), dao::FieldType::Text}});
    // Unique, so the rows of SampleVerses must keep distinct chpver values; "Id" allows repeats.
    db->CreateIndex(QStringLiteral("Verses"), {QStringLiteral("PrimaryKey"), {QStringLiteral("chpver")}, true});
    db->CreateIndex(QStringLiteral("Verses"), {QStringLiteral("Id"), {QStringLiteral("id")}, false});
    db->CreateTable(QStringLiteral("Titles"), {{QStringLiteral("chpver"), dao::FieldType::Text},
                                               {QStringLiteral("title"), dao::FieldType::Text}});
    db->CreateIndex(QStringLiteral("Titles"), {QStringLiteral("PrimaryKey"), {QStringLiteral("title")}, true});

    auto rs = db->OpenRecordset(QStringLiteral("Verses"), dao::dbOpenTable);
    for (const VerseRow& row : SampleVerses()) {
        rs->AddNew();
        rs->Fields(QStringLiteral("id")) = row.id;
        rs->Fields(QStringLiteral("chpver")) = row.chpver;
        // Only a null string leaves the field unset; an empty string that is not null would be
        // stored as a value.
        if (!row.content.isNull()) rs->Fields(QStringLiteral("content")) = row.content;
        // Dividing by 4.0 keeps the fraction: id 50 gives 12.5, id 10 gives 2.5.
        rs->Fields(QStringLiteral("weight")) = row.id / 4.0;
        rs->Update();
    }
    rs->Close();
    auto titles = db->OpenRecordset(QStringLiteral("Titles"), dao::dbOpenTable);
    const QStringList names{QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("Mu")};
    for (int i = 0; i < names.size(); ++i) {
        titles->AddNew();
        // The key follows the order of adding (Zeta "1:1", Alpha "2:1", Mu "3:1"), while the index
        // on title orders them Alpha, Mu, Zeta.
        titles->Fields(QStringLiteral("chpver")) = QStringLiteral("%1:1").arg(i + 1);
        titles->Fields(QStringLiteral("title")) = names[i];
        titles->Update();
    }
    db->Close();
}

void MakeVerseFile(const QString& path, int rows) {
    auto db = dao::CreateDatabase(path, kPassword);
    db->CreateTable(QStringLiteral("Bible"), {{QStringLiteral("id"), dao::FieldType::Long},
                                              {QStringLiteral("chpver"), dao::FieldType::Text},
                                              {QStringLiteral("content"), dao::FieldType::Memo}});
    db->BeginBulk();
    auto rs = db->OpenRecordset(QStringLiteral("Bible"), dao::dbOpenTable);
    const QString words = QStringLiteral(
        "and the lord spake unto moses saying speak unto the children of israel that they bring me an offering "
        "of every man that giveth it willingly with his heart ye shall take my offering");
    const QStringList vocabulary = words.split(QLatin1Char(' '));
    for (int i = 0; i < rows; ++i) {
        // Thirty verses to a chapter: row 0 is "1:1", row 29 "1:30", row 30 "2:1". No key repeats,
        // which the unique index needs. AllKeys in the benchmark uses the same formula, so change
        // both together.
        const int chapter = i / 30 + 1;
        const int verse = i % 30 + 1;
        // Words picked by a fixed pseudo-random sequence, so phrases vary.
        QString content;
        // Seeded from the row number alone, so a row has the same text in every file, whatever
        // `rows` is. The unsigned arithmetic wraps at 32 bits by design of the type.
        quint32 state = static_cast<quint32>(i) * 2654435761u + 12345u;
        while (content.size() < 100) {
            state = state * 1103515245u + 12345u;
            // Takes the upper 16 bits, as the low bits of such a sequence repeat after few steps.
            // The loop ends at 100 characters or more, counting the last space, so the trimmed
            // text has 99 to 108.
            content += vocabulary[static_cast<int>((state >> 16) % vocabulary.size())] + QLatin1Char(' ');
        }
        rs->AddNew();
        rs->Fields(QStringLiteral("id")) = i + 1;
        rs->Fields(QStringLiteral("chpver")) = QStringLiteral("%1:%2").arg(chapter).arg(verse);
        rs->Fields(QStringLiteral("content")) = content.trimmed();
        rs->Update();
    }
    rs->Close();
    db->CreateIndex(QStringLiteral("Bible"), {QStringLiteral("PrimaryKey"), {QStringLiteral("chpver")}, true});
    db->EndBulk();
    db->Close();
}

// Catches only dao::DaoError; another exception passes through to the caller. Tests compare with
// "<no error>" to learn whether the action threw.
QString ReasonOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const dao::DaoError& e) {
        return e.Reason();
    }
    return QStringLiteral("<no error>");
}

}  // namespace daotest
