// lumora-soundbuilder --data <data folder> --sound <sound folder>
// Speaks the recorded readings of the data set (espeak-ng), encodes them as
// MP3 (lame) and writes their timings ("pos.dll"). Runs after the data
// builder, whose texts it reads. Exits non-zero naming what failed.
#include "platform/CodePage.h"
#include "tools/soundbuilder/Recordings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    codepage::SetCharsPerHanzi(1);
    QCommandLineParser parser;
    parser.setApplicationDescription("Builds the recorded readings of the data set.");
    parser.addHelpOption();
    parser.addOption({"data", "Data folder (read, and pos.dll written).", "folder"});
    parser.addOption({"sound", "Sound folder to write.", "folder"});
    parser.process(app);
    if (!parser.isSet("data") || !parser.isSet("sound")) {
        std::fprintf(stderr, "usage: lumora-soundbuilder --data <folder> --sound <folder>\n");
        return 2;
    }
    QTextStream out(stdout);
    QElapsedTimer clock;
    clock.start();
    try {
        soundbuilder::BuildReadings(parser.value("data"), parser.value("sound"), soundbuilder::DataSetReadings(), out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumora-soundbuilder: %s\n", e.what());
        return 1;
    }
    out << "Readings built in " << clock.elapsed() << " ms\n";
    return 0;
}
