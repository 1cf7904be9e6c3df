// lumora-layout [--version ID] [--paragraph | --intro] [--pinyin | --zhuyin]
//               [--width PIXELS] [--font-size PIXELS] [--palvo] BOOK:CHAPTER[:VERSE]
// Prints the laid-out lines of one pane: for each display line its number, its
// row and row key, and its pieces as "[x +width tags] text". A pinyin or zhuyin
// pane (release "2.0") prints its phonetic line above each character line.
#include "tools/common/ToolData.h"
#include "tools/layout/LayoutTool.h"

#include "startup/Edition.h"
#include "startup/MainBas.h"

#include <QGuiApplication>
#include <QTextStream>

namespace {

int Fail(const QString& text, int code) {
    QTextStream(stderr) << "lumora-layout: " << text << '\n';
    return code;
}

bool AskedForPalvo(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--palvo") return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Measuring needs the window system's fonts but never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    SetCurrentEdition(AskedForPalvo(argc, argv) ? PalvoEdition() : KetrinEdition());
    QGuiApplication app(argc, argv);
    layouttool::Options options;
    QString error;
    if (!layouttool::ParseArguments(app.arguments().mid(1), options, error)) {
        return Fail(error + "\nusage: lumora-layout [--version ID] [--paragraph | --intro] [--width PIXELS] "
                            "[--pinyin | --zhuyin] [--font-size PIXELS] [--palvo] BOOK:CHAPTER[:VERSE]", 2);
    }
    if (!options.kind.isEmpty()) FixRelease("2.0");
    if (!tooldata::OpenProgramData(error)) return Fail(error, 1);
    if (!layouttool::LoadPane(options, error)) return Fail(error, 1);
    QTextStream out(stdout);
    for (const QString& line : layouttool::LaidOutLines()) out << line << '\n';
    return 0;
}
