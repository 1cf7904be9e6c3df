/*
 * Reads Bible texts out of installed SWORD modules by way of the mod2imp tool. FindModuleName
 * looks up a module's name from its abbreviation in the configuration files, ExportModule runs the
 * tool on a module name, and ParseImport turns the printed text into one entry per verse key.
 * BookNumber links the tool's English book names to the numbers 1 to 66, so the export has to run
 * in a locale that prints those names.
 */
#include "tools/databuilder/SwordModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace databuilder::sword {

namespace {

// The position gives the book number: index 0 is book 1 and index 65 is book 66. The spelling must
// equal the names in the keys exactly, including the Roman numerals.
const char* const kBookNames[66] = {
    "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
    "I Samuel", "II Samuel", "I Kings", "II Kings", "I Chronicles", "II Chronicles", "Ezra",
    "Nehemiah", "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes", "Song of Solomon",
    "Isaiah", "Jeremiah", "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos",
    "Obadiah", "Jonah", "Micah", "Nahum", "Habakkuk", "Zephaniah", "Haggai", "Zechariah",
    "Malachi", "Matthew", "Mark", "Luke", "John", "Acts", "Romans", "I Corinthians",
    "II Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians",
    "I Thessalonians", "II Thessalonians", "I Timothy", "II Timothy", "Titus", "Philemon",
    "Hebrews", "James", "I Peter", "II Peter", "I John", "II John", "III John", "Jude",
    "Revelation of John"};

}  // namespace

int BookNumber(const QString& swordName) {
    for (int i = 0; i < 66; ++i)
        if (swordName == QLatin1String(kBookNames[i])) return i + 1;
    // 0 means the name is none of the 66 books; ParseImport skips such keys.
    return 0;
}

QString FindModuleName(const QString& modsDir, const QString& abbreviation) {
    const QDir dir(modsDir);
    // Sorted by name, so the same file wins each time when several would match.
    const QStringList confs = dir.entryList({"*.conf"}, QDir::Files, QDir::Name);
    static const QRegularExpression section(R"(^\[([^\]]+)\]\s*$)");
    for (const QString& name : confs) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        QString module;
        bool abbrevMatches = false;
        bool english = false;
        for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
            const QString line = raw.trimmed();
            const auto m = section.match(line);
            if (m.hasMatch()) module = m.captured(1);
            if (line == "Abbreviation=" + abbreviation) abbrevMatches = true;
            if (line == "Lang=en") english = true;
        }
        // The three facts are gathered over the whole file, so their order in it does not matter.
        // A file lacking one of them is passed over.
        if (!module.isEmpty() && abbrevMatches && english) return module;
    }
    throw SwordError(QString("no SWORD module with Abbreviation=%1 in %2 (install the Debian "
                             "package sword-text-%3)")
                         .arg(abbreviation, modsDir, abbreviation.toLower()));
}

std::vector<Entry> ExportModule(const QString& moduleName) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");  // English book names in the keys
    tool.setProcessEnvironment(env);
    tool.start("mod2imp", {moduleName});
    // Waited for to its end, however long a busy machine makes it take.
    if (!tool.waitForStarted(-1))
        throw SwordError("cannot run mod2imp (install the Debian package libsword-utils)");
    tool.waitForFinished(-1);
    const QByteArray output = tool.readAllStandardOutput();
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw SwordError(QString("mod2imp %1 failed (exit %2): %3")
                             .arg(moduleName)
                             .arg(tool.exitCode())
                             .arg(QString::fromUtf8(tool.readAllStandardError()).trimmed()));
    std::vector<Entry> entries = ParseImport(output);
    // A normal exit is not enough: output without a single recognised verse key is treated as a
    // failure too.
    if (entries.empty())
        throw SwordError("mod2imp " + moduleName + " gave no verses (is the module installed?)");
    return entries;
}

std::vector<Entry> ParseImport(const QByteArray& output) {
    // The greedy first group leaves only the last blank and the numbers to the rest, so "$$$I John
    // 3:16" gives "I John", 3 and 16.
    static const QRegularExpression key(R"(^\$\$\$(.+) (\d+):(\d+)\s*$)");
    std::vector<Entry> entries;
    bool keep = false;
    for (const QString& raw : QString::fromUtf8(output).split('\n')) {
        QString line = raw;
        if (line.endsWith('\r')) line.chop(1);
        if (line.startsWith("$$$")) {
            // Cleared before the key is examined, so text under a heading or an unknown book is
            // not added to the verse before it.
            keep = false;
            const auto m = key.match(line);
            if (!m.hasMatch()) continue;
            const int book = BookNumber(m.captured(1));
            if (book == 0) continue;
            Entry e;
            e.book = book;
            e.chapter = m.captured(2).toInt();
            e.verse = m.captured(3).toInt();
            entries.push_back(e);
            keep = true;
            continue;
        }
        // `keep` is true only after an entry was added, which makes entries.back() valid below. A
        // verse without text keeps its entry with an empty `osis`.
        if (!keep || line.trimmed().isEmpty()) continue;
        QString& osis = entries.back().osis;
        // A verse may run over several lines; the blank keeps words at the line ends apart.
        if (!osis.isEmpty()) osis += ' ';
        osis += line;
    }
    return entries;
}

}  // namespace databuilder::sword
