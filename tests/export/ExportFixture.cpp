/*
 * Builds a throwaway program folder and drives the export code on it without opening the export
 * window. Install comes first: it fills data/ and points the program's folder, state, temporary
 * path and process launcher at this fixture. WriteVersion then adds databases, Open loads them,
 * and Export puts items on the program's global list and runs it. These redirections hold for the
 * whole process, so two fixtures cannot be in use at once.
 */
#include "tests/export/ExportFixture.h"

#include "tests/common/MainWindowFixture.h"
#include "tests/panes_set/VersionDbFixture.h"
#include "tests/startup/StartupFixture.h"

#include "export/ExportBas.h"
#include "export/ExportItemText.h"
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "platform/System.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"
#include "startup/Public.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace fixture {

namespace {

// Closes the main database before returning, because WriteVersion opens the same file again right
// afterwards to write into it.
databuilder::BookTable BuiltBookTable(const QString& mainDbPath) {
    auto db = dao::OpenDatabase(mainDbPath, true, true, QString(";pwd=") + kMainPassword);
    databuilder::BookTable books = databuilder::ReadBookTable(*db);
    db->Close();
    return books;
}

}  // namespace

ExportFolder::ExportFolder(const QString& programFolderName)
    : app_(QDir::tempPath() + "/" + programFolderName + "-XXXXXX") {}

// Puts back what would leak into the next test in this process, the edition included, since a test
// may have opened the data as Palvo.
ExportFolder::~ExportFolder() {
    platform::SetTempPathForTests(std::nullopt);
    platform::SetProcessLauncherForTests(nullptr);
    qunsetenv("LUMORA_APP_DIR");
    SetCurrentEdition(KetrinEdition());
}

bool ExportFolder::Install(bool versions) {
    EnsureApp();
    const QString built = BuiltDataDir();
    if (!QFile::exists(built + "/vorla.idx")) return false;
    if (versions) {
        if (!CopyTree(built, Data())) return false;
    } else {
        QDir().mkpath(Data());
        // Without version databases the tests start from none and write just the ones they need.
        for (const char* name : {"vorla.idx", "version.txt", "pysign.txt"})
            if (!QFile::copy(built + "/" + name, Data() + name)) return false;
    }
    qputenv("LUMORA_APP_DIR", (app_.path() + "/").toUtf8());
    ResetProgramState(config_.path() + "/");
    platform::SetTempPathForTests(exports_.path());
    // No viewer ever starts from a test.
    platform::SetProcessLauncherForTests([](const QString&, const QStringList&) { return true; });
    return true;
}

void ExportFolder::WriteVersion(const QString& dataPath, const databuilder::VersionText& text,
                                const QString& verseSumTable) {
    WriteFixtureVersionDb(Data() + dataPath, BuiltBookTable(Data() + "vorla.idx"), text);
    auto db = dao::OpenDatabase(Data() + "vorla.idx", true, false, QString(";pwd=") + kMainPassword);
    databuilder::WriteVerseSumTable(*db, verseSumTable, databuilder::CountVerses(text));
    db->Close();
}

bool ExportFolder::Open(bool palvo) {
    SetCurrentEdition(palvo ? PalvoEdition() : KetrinEdition());
    return InitData();
}

// A bad item fails the test and returns before the run, leaving earlier items on the list. With no
// items the list is run as it stands.
QByteArray ExportFolder::Export(const QStringList& items, QString* path) {
    QString error;
    for (const QString& text : items) {
        ExportItemText item;
        if (!ParseExportItemText(text, item, error) || !AddExportItemText(item, error)) {
            ADD_FAILURE() << error.toStdString();
            return {};
        }
    }
    // The path is handed out before the check, so a failed run overwrites the caller's value with
    // an empty one.
    const QString made = WriteExportFile(false);
    if (path) *path = made;
    if (made.isEmpty()) return {};
    QFile file(made);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QString ExportFolder::Data() const { return app_.path() + "/data/"; }

QString ExportFolder::Temp() const { return exports_.path() + "/"; }

QString ExportFolder::Exports() const { return Temp() + OwnTempFolderName() + "/"; }

QByteArray FileLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QString Shown(const QString& programText) { return codepage::ToUnicode(programText); }

}  // namespace fixture
