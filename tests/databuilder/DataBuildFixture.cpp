/*
 * Gives the builder's tests their shared setup and a text form of a database to compare. The first
 * call for the main database starts the Qt application, writes the tables into a temporary folder
 * and reopens the file; later calls return that same handle. A global test environment frees it
 * after the last test.
 */
#include "tests/databuilder/DataBuildFixture.h"

#include "tools/databuilder/MainDatabase.h"

#include <QDir>
#include <QGuiApplication>
#include <QTextStream>
#include <gtest/gtest.h>

namespace databuilder_test {

void EnsureGuiApp() {
    if (QGuiApplication::instance()) return;
    // Must precede the constructor below, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc and argv, so they must live as long as the application.
    static int argc = 1;
    static char name[] = "test_databuilder";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives for the whole test run
}

QString SourcesDir() {
    // Unset or empty falls back to the compiled-in root; "/src" gives
    // "/src/tools/databuilder/sources".
    const QByteArray root = qgetenv("LUMORA_SOURCE_DIR");
    return QDir(root.isEmpty() ? QStringLiteral(LUMORA_SOURCE_ROOT) : QString::fromLocal8Bit(root))
        .filePath("tools/databuilder/sources");
}

databuilder::BuildContext ContextFor(const QString& dataDir) {
    return {dataDir, SourcesDir(), QStringLiteral("Test#Bible")};
}

namespace {

// The built main database of the test run. Closed by the environment's
// tear-down, before static objects (the database layer's own) go away.
struct BuiltMain {
    // Declared before db so that it is destroyed after it: the database goes first, then its
    // folder.
    QTemporaryDir dir;
    std::unique_ptr<dao::Database> db;
};
BuiltMain* g_builtMain = nullptr;

class BuiltMainEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        delete g_builtMain;
        g_builtMain = nullptr;
    }
};
// Runs during static initialization, so the environment is registered before the tests start;
// googletest owns and deletes it.
[[maybe_unused]] const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new BuiltMainEnvironment);

}  // namespace

dao::Database& BuiltMainDb() {
    if (!g_builtMain) {
        EnsureGuiApp();
        auto built = std::make_unique<BuiltMain>();
        const QString path = built->dir.filePath("main.idx");
        {
            auto writable = dao::CreateDatabase(path, kTestPassword);
            databuilder::WriteMainTables(ContextFor(built->dir.path()), *writable);
            writable->Close();
        }
        built->db = dao::OpenDatabase(path, true, true, QString(";pwd=") + kTestPassword);
        // Set only once everything has succeeded; an exception earlier leaves it null and the next
        // call builds afresh.
        g_builtMain = built.release();
    }
    return *g_builtMain->db;
}

QString DumpTables(dao::Database& db) {
    QString dump;
    QTextStream out(&dump);
    for (const QString& table : db.TableNames()) {
        auto rs = db.OpenRecordset(table, dao::dbOpenTable);
        const QStringList fields = rs->FieldNames();
        out << "== " << table << " " << fields.join(',') << "\n";
        for (; !rs->Eof(); rs->MoveNext()) {
            for (const QString& field : fields) {
                const auto value = rs->Fields(field);
                // Bytes are written as hex, so 0x01 0xFF reads "01ff".
                if (value.Value().typeId() == QMetaType::QByteArray)
                    out << value.Bytes().toHex() << "\t";
                else
                    out << value.Text() << "\t";
            }
            out << "\n";
        }
        rs->Close();
    }
    return dump;
}

}  // namespace databuilder_test
