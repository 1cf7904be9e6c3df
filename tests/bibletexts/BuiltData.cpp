/*
 * Finds the built data folder, reads its version list and opens its databases for the tests.
 * DataDir() gives the root under which the list and the databases are looked up; VersionDbPath()
 * turns a list entry into the path that OpenVersionDb() takes. BookTables() and Column() then read
 * from a database the caller has opened.
 */
#include "tests/bibletexts/BuiltData.h"

#include "startup/Passwords.h"

#include <QDir>
#include <QFile>

namespace builtdata {

QString DataDir() {
    const QString dir = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR", BIBLETEXTS_BUILD_DIR)).filePath("data");
    // "version.txt" stands for the whole set: a folder without it counts as not built.
    return QFile::exists(QDir(dir).filePath("version.txt")) ? dir : QString();
}

std::vector<VersionEntry> ReadVersionList() {
    std::vector<VersionEntry> versions;
    QFile f(QDir(DataDir()).filePath("version.txt"));
    if (!f.open(QIODevice::ReadOnly)) return versions;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (!line.contains(',')) continue;
        VersionEntry v;
        for (const QString& field : line.split(',')) v.fields << field.trimmed();
        versions.push_back(v);
    }
    return versions;
}

QString VersionDbPath(const VersionEntry& v, bool simplified) {
    const QString sub = v.Chinese() ? (simplified ? "chinese/" : "general/") : "";
    return QDir(DataDir()).filePath(sub + v.fields[3].toLower() + ".idx");
}

std::unique_ptr<dao::Database> OpenVersionDb(const QString& path) {
    return dao::OpenDatabase(path, false, true, BibleDbConnect());
}

std::unique_ptr<dao::Database> OpenMainDb() {
    return dao::OpenDatabase(QDir(DataDir()).filePath("vorla.idx"), false, true, MainDbConnect());
}

std::array<QString, 67> BookTables(dao::Database& mainDb) {
    std::array<QString, 67> names;
    auto rs = mainDb.OpenRecordset("volume");
    rs->SetIndex("Primarykey");
    // The order of the primary key decides the book number. Slot 0 stays empty, as do the last
    // slots when the table has fewer than 66 rows.
    for (int b = 1; b <= 66 && !rs->Eof(); ++b, rs->MoveNext()) names[b] = rs->Fields("tablename").Text();
    rs->Close();
    return names;
}

QStringList Column(dao::Database& db, const QString& table, const QString& field) {
    QStringList values;
    auto rs = db.OpenRecordset(table);
    for (; !rs->Eof(); rs->MoveNext()) values << rs->Fields(field).Text();
    rs->Close();
    return values;
}

}  // namespace builtdata
