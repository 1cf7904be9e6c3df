// lumora-export [--palvo] [--show] ITEM...
// Writes the items, in order, into a new export file with the program's own
// export run and prints the file's path. An item is ID,KIND,FROM[,TO]
// (see export/ExportItemText.h), for example
//   lumora-export kjv,verse,43:3:16,43:3:18 gnt,paragraph+titles+numbers,19:23:1,19:24:2
// --show opens the file in the desktop's text viewer. Items not written are
// reported on standard error; the exit code is then 1.
#include "tools/common/ToolData.h"

#include "export/ExportBas.h"
#include "export/ExportItemText.h"
#include "startup/Edition.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int Fail(const QString& text, int code) {
    QTextStream(stderr) << "lumora-export: " << text << '\n';
    return code;
}

bool HasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == option) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    SetCurrentEdition(HasOption(argc, argv, "--palvo") ? PalvoEdition() : KetrinEdition());
    QCoreApplication app(argc, argv);
    const bool show = HasOption(argc, argv, "--show");
    std::vector<ExportItemText> items;
    QString error;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == "--palvo" || arg == "--show") continue;
        ExportItemText item;
        if (!ParseExportItemText(arg, item, error)) return Fail(error, 2);
        items.push_back(item);
    }
    if (items.empty()) return Fail("no item given\nusage: lumora-export [--palvo] [--show] ID,KIND,FROM[,TO]...", 2);
    if (!tooldata::OpenProgramData(error)) return Fail(error, 1);
    for (const ExportItemText& item : items)
        if (!AddExportItemText(item, error)) return Fail(error, 2);
    const QString path = WriteExportFile(show);
    if (!path.isEmpty()) QTextStream(stdout) << path << '\n';
    return path.isEmpty() || !ExportBas().RunFailures.isEmpty() || !ExportBas().RunFileProblem.isEmpty() ? 1 : 0;
}
