// lumora-find [--version ID] [--scope 13-character-string] [--from B:C]
//             [--to B:C] [--match-case] QUERY
// lumora-find --help (or -h) prints the usage.
// Prints one line per hit, "book:chapter:verse count", then "N hits, M occurrences".
#include "tools/common/ToolData.h"
#include "tools/find/FindTool.h"

#include "startup/MainBas.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int Fail(const QString& text, int code) {
    QTextStream(stderr) << "lumora-find: " << text << '\n';
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    SetCurrentEdition(KetrinEdition());
    QCoreApplication app(argc, argv);
    findtool::Options options;
    QString error;
    if (!findtool::ParseArguments(app.arguments().mid(1), options, error))
        return Fail(error + '\n' + findtool::kUsage, 2);
    if (options.help) {
        QTextStream(stdout) << findtool::kUsage << '\n';
        return 0;
    }
    if (!tooldata::OpenProgramData(error)) return Fail(error, 1);
    if (!findtool::ApplyConditions(options, error)) return Fail(error, 2);
    const FindStatus status = findtool::RunQuery(options.query);
    if (status != FindStatus::Done) return Fail(FindBas().FindReport, 1);
    QTextStream out(stdout);
    for (const QString& line : findtool::HitLines()) out << line << '\n';
    ReleaseFindWork();
    return 0;
}
