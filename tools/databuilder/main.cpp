// lumora-databuilder --data <data folder> --sources <sources folder>
// Writes the program's data set. Exits non-zero, naming the file and line, on
// any malformed source row or failed write.
#include "platform/CodePage.h"
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tools/databuilder/DataBuild.h"
#include "tools/databuilder/TsvSource.h"
#include "tools/common/RuntimeFolder.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    // Tip pictures need fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto runtimeFolder = tooldata::LeftIfKilledRuntimeFolderWhenNone();
    QGuiApplication app(argc, argv);
    // The builder hands Unicode text to the database layer.
    codepage::SetCharsPerHanzi(1);

    QCommandLineParser parser;
    parser.setApplicationDescription("Builds the data set of the Bible reader.");
    parser.addHelpOption();
    parser.addOption({"data", "Data folder to write.", "folder"});
    parser.addOption({"sources", "Folder of the text sources.", "folder"});
    parser.process(app);
    if (!parser.isSet("data") || !parser.isSet("sources")) {
        std::fprintf(stderr, "usage: lumora-databuilder --data <folder> --sources <folder>\n");
        return 2;
    }

    databuilder::BuildContext ctx;
    ctx.dataDir = parser.value("data");
    ctx.sourceDir = parser.value("sources");
    ctx.versionPassword = databuilder::PasswordOf(BibleDbConnect());

    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    try {
        databuilder::RunDataBuild(ctx, databuilder::PasswordOf(MainDbConnect()), out);
    } catch (const std::exception& e) {
        out.flush();
        std::fprintf(stderr, "lumora-databuilder: %s\n", e.what());
        return 1;
    }
    out << "Data set built in " << ctx.dataDir << " in " << timer.elapsed() << " ms\n";
    return 0;
}
