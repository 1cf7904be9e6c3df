// Fuzz target: the query translator of the database layer and the LIKE it
// sets up. Any text is a query; each must either run (its rows read to a
// bound) or fail with DaoError. Anything else (another exception, a crash, a
// sanitizer finding) is a fault. The tables hold Chinese, case-folding text
// and a field of raw GBK bytes, so patterns meet malformed UTF-8 too.
#include "platform/Dao.h"

#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kRowsRead = 64;  // enough to reach every row of the fixture

void AddVerse(dao::Recordset& rs, int id, const QString& chpver, const QVariant& content, double weight) {
    rs.AddNew();
    rs.Fields("id") = id;
    rs.Fields("chpver") = chpver;
    rs.Fields("content") = content;
    rs.Fields("weight") = weight;
    rs.Update();
}

// Long enough that the folded text outgrows any buffer sized by its bytes alone.
void AddRawGbkRow(const QString& path) {
    sqlite3* raw = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &raw) != SQLITE_OK) std::abort();
    const QByteArray insert = "INSERT INTO \"Verses\" (id, chpver, content) VALUES (9, '9:9', CAST(x'" +
                              QByteArray("C9F1B5C0CEDFE4").repeated(64) + "' AS TEXT))";
    if (sqlite3_exec(raw, insert.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    sqlite3_close(raw);
}

// The fixture database, made once per process and kept open.
dao::Database& Fixture() {
    static QTemporaryDir dir;
    static std::unique_ptr<dao::Database> db = [] {
        if (!dir.isValid()) std::abort();
        const QString path = dir.filePath("fuzz.dat");
        {
            auto made = dao::CreateDatabase(path, "Fuzz#1");
            made->CreateTable("Verses", {{"id", dao::FieldType::Long}, {"chpver", dao::FieldType::Text},
                                         {"content", dao::FieldType::Memo}, {"weight", dao::FieldType::Double}});
            made->CreateIndex("Verses", {"PrimaryKey", {"chpver"}, true});
            made->CreateTable("Titles", {{"chpver", dao::FieldType::Text}, {"title", dao::FieldType::Text}});
            auto rs = made->OpenRecordset("Verses");
            AddVerse(*rs, 1, "1:1", QString::fromUtf8("In the beginning God created the heaven and the earth."), 1.5);
            AddVerse(*rs, 2, "1:2", QString::fromUtf8("太初有道，道与神同在。"), -2);
            AddVerse(*rs, 3, "1:3", QString::fromUtf8("ÉGLISE école ΣΟΦΊΑ ǅ it's \"quoted\" 100% e_e"), 1e300);
            AddVerse(*rs, 4, "1:4", QVariant(), 0);
            rs->Close();
            made->Close();
        }
        AddRawGbkRow(path);
        return dao::OpenDatabase(path, true, true, ";pwd=Fuzz#1");
    }();
    return *db;
}

void ReadRows(dao::Recordset& rs) {
    const QStringList names = rs.FieldNames();
    for (int row = 0; row < kRowsRead && !rs.Eof(); ++row) {
        for (const QString& name : names) rs.Fields(name).Text();
        rs.MoveNext();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dao::Database& db = Fixture();
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        auto query = db.CreateQueryDef(QString(), sql);
        auto rs = query->OpenRecordset(dao::dbOpenSnapshot);
        ReadRows(*rs);
    } catch (const dao::DaoError&) {
        // Refused or failed as the layer promises.
    }
    return 0;
}
