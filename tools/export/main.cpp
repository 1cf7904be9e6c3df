// lumora-export [--palvo] [--show] ITEM...
// Writes the items, in order, into a new export file with the program's own
// export run and prints the file's path. An item is ID,KIND,FROM[,TO]
// (see export/ExportItemText.h), for example
//   lumora-export kjv,verse,43:3:16,43:3:18 gnt,paragraph+titles+numbers,19:23:1,19:24:2
// --show opens the file in the desktop's text viewer; --help prints the
// usage. A range may run across chapters and books; a verse past the end of its chapter (or book) is taken
// back to the last one and said on standard error, as is a range given
// backwards (written forwards) and verses footnotes and introductions do not
// go by (they are written by whole chapters and books, those without any
// named), for the items written, in the interface's script as the run's own
// report is. Items not written are reported on standard error; the exit code is
// then 1. So is a viewer that is missing, will not start or ends in failure
// (said as the reader says it); one still running after a few seconds is
// taken to show the file.
#include "tools/common/ToolData.h"

#include "export/ExportBas.h"
#include "export/ExportItemText.h"
#include "platform/CodePage.h"
#include "platform/MsgBox.h"
#include "platform/System.h"
#include "startup/Edition.h"
#include "startup/MainBas.h"

#include <QCoreApplication>
#include <QTextStream>

#include <optional>
#include <utility>
#include <vector>

namespace {

void Note(const QString& text) { QTextStream(stderr) << "lumora-export: " << text << '\n'; }

int Fail(const QString& text, int code) {
    Note(text);
    return code;
}

const char* const kUsage =
    "usage: lumora-export [--palvo] [--show] ID,KIND,FROM[,TO]...\n"
    "  ID    a version's identifier, as in version.txt: kjv (the King James Version),\n"
    "        gnt (the World English Bible here), cunpshen and cunpgod (the Chinese Union\n"
    "        Version's two editions), ...\n"
    "  KIND  scripture, verse, paragraph[+titles][+numbers], notes, intro or footnotes\n"
    "  FROM, TO  verses written BOOK:CHAPTER:VERSE; TO defaults to FROM and may lie in a later\n"
    "        chapter or book; notes take no range (all of the version's are written),\n"
    "        footnotes are written by whole chapters and introductions by whole books\n"
    "  --palvo  run as Palvo (Chinese held as GBK)\n"
    "  --show   open the file in the desktop's text viewer (one that is missing or fails is said,\n"
    "           and the exit code is 1)\n"
    "Prints the path of the export file written.";

// How long a viewer has to fail before it is taken to show the file: a
// viewer that shows it may run until the user closes it.
constexpr int kViewerWaitMs = 5000;

// Opens the file in the text viewer; false, with the reader's message for it,
// when the viewer is missing, will not start or ends in failure in the wait.
bool ShowInViewer(const QString& path) {
    std::optional<QString> failure;
    platform::OpenInTextViewer(path, [&failure, path](const platform::OpenFailure& why) {
        failure = codepage::ToUnicode(NotOpenedText(kExportNotOpenedText, why, path));
    });
    platform::WaitForOpeners(kViewerWaitMs);
    if (failure) Note(*failure);
    return !failure;
}

// Whether the run left item `number` (from 1) unwritten.
bool NotWritten(int number) {
    const ExportBasState& s = ExportBas();
    if (number < 1 || number >= int(s.ExportList.size())) return true;
    const QString& line = s.ExportList[size_t(number)].LogLine;
    for (const QString& failure : s.RunFailures)
        if (failure.section("\r\n", 0, 0) == line) return true;
    return false;
}

bool HasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]) == option) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (HasOption(argc, argv, "--help") || HasOption(argc, argv, "-h")) {
        QTextStream(stdout) << kUsage << '\n';
        return 0;
    }
    SetCurrentEdition(HasOption(argc, argv, "--palvo") ? PalvoEdition() : KetrinEdition());
    QCoreApplication app(argc, argv);
    const bool show = HasOption(argc, argv, "--show");
    std::vector<std::pair<QString, ExportItemText>> items;
    QString error;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg == "--palvo" || arg == "--show") continue;
        ExportItemText item;
        if (!ParseExportItemText(arg, item, error)) return Fail(error, 2);
        items.emplace_back(arg, item);
    }
    if (items.empty()) return Fail(QString("no item given\n") + kUsage, 2);
    if (!tooldata::OpenProgramData(error)) return Fail(error, 1);
    std::vector<QStringList> notes;
    for (auto& [text, item] : items) {
        // Written all the same, as the window writes a number typed past its list's end.
        QStringList said = KeepExportItemInsideItsBooks(item);
        said += SayHowExportItemIsWritten(item);  // of the verses as taken back
        for (QString& note : said) note = SayInTheItem(note, text);
        notes.push_back(said);
        if (!AddExportItemText(item, error)) return Fail(error, 2);
    }
    // The run's report (the items not written, the file) waits until the
    // notes are said: an item not written is said there alone.
    QStringList report;
    platform::SetMsgBoxSink([&report](const QString& text, const QString&) { report << codepage::ToUnicode(text); });
    const QString path = WriteExportFile(false);
    for (size_t i = 0; i < notes.size(); ++i)
        if (!NotWritten(int(i) + 1))
            for (const QString& note : notes[i]) Note(note);
    for (const QString& text : report) QTextStream(stderr) << text << '\n';
    if (!path.isEmpty()) QTextStream(stdout) << path << '\n';
    int exitCode = path.isEmpty() || !ExportBas().RunFailures.isEmpty() || !ExportBas().RunFileProblem.isEmpty() ? 1 : 0;
    if (show && !path.isEmpty() && !ShowInViewer(path)) exitCode = 1;
    return exitCode;
}
