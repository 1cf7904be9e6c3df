/*
 * Builds the Bible version databases named in versions.tsv, the tables derived from them in the
 * main database, and the version.txt lists. A run reads the book table, then takes one version row
 * at a time: rows whose source is the Chinese sample are derived from that sample in traditional
 * and simplified characters, other rows are exported from a SWORD module. Verse sums, the outline
 * and the phonetic text can serve several versions, so the build object remembers what it has
 * already written. A bad row or a failed copy throws and ends the run before the version lists are
 * written.
 */
#include "tools/databuilder/BibleTexts.h"

#include "tools/databuilder/BibleTextsChinese.h"
#include "tools/databuilder/BibleTextsModel.h"
#include "tools/databuilder/PhoneticData.h"
#include "tools/databuilder/SwordVersion.h"
#include "tools/databuilder/TsvSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>
#include <optional>

namespace databuilder {

namespace {

using dao::FieldType;

// The source value that sends a row to BuildChinese; any other value is looked up as a SWORD
// module.
const char* const kChineseSource = "cunp";

struct VersionLine {
    QString id, shortName, longName, dbName;
    bool chinese = false, paragraph = false, outline = false;
    QString source;
    bool italics = false, footnotes = false;
    int line = 0;
};

// Reads the version rows in file order, which is also the build order and the order in
// version.txt. A flag is set only by the value 1; any other number counts as off.
std::vector<VersionLine> ReadVersions(const QString& file) {
    const auto table = ReadTsv(file, {{"id", FieldType::Text}, {"shortname", FieldType::Text},
                                      {"longname", FieldType::Text}, {"dbname", FieldType::Text},
                                      {"chinese", FieldType::Long}, {"paragraph", FieldType::Long},
                                      {"outline", FieldType::Long}, {"source", FieldType::Text},
                                      {"italics", FieldType::Long}, {"footnotes", FieldType::Long}});
    std::vector<VersionLine> versions;
    for (const auto& r : table.Rows()) {
        VersionLine v;
        v.id = table.Text(r, "id").toLower();
        v.shortName = table.Text(r, "shortname");
        v.longName = table.Text(r, "longname");
        v.dbName = table.Text(r, "dbname").toLower();
        v.chinese = table.Long(r, "chinese") == 1;
        v.paragraph = table.Long(r, "paragraph") == 1;
        v.outline = table.Long(r, "outline") == 1;
        v.source = table.Text(r, "source");
        v.italics = table.Long(r, "italics") == 1;
        v.footnotes = table.Long(r, "footnotes") == 1;
        v.line = r.line;
        // These four are joined with commas in version.txt, where nothing is quoted: a short name
        // "A,B" would turn seven fields into eight and shift the flags.
        for (const QString& field : {v.id, v.shortName, v.longName, v.dbName})
            if (field.isEmpty() || field.contains(',') || field.contains('\t'))
                throw SourceError(file, r.line, "names must be non-empty and hold no comma");
        // Only BuildChinese writes an outline; on a SWORD row the flag would reach version.txt
        // with no table behind it.
        if (v.outline && v.source != kChineseSource)
            throw SourceError(file, r.line, "only the Chinese sample has an outline source");
        versions.push_back(v);
    }
    return versions;
}

// Verse-count and outline tables of the Chinese editions are shared.
QString SharedTableId(const QString& id) { return id.startsWith("cunp") ? QString("cunp") : id; }

// Writes one line of seven fields per version; a row with chinese 1, paragraph 0 and outline 1
// ends in ",1,0,1". Source, italics and footnotes steer only the build and stay out.
void WriteVersionList(const QString& dataDir, const std::vector<VersionLine>& versions) {
    QStringList lines;
    for (const auto& v : versions)
        lines << QStringList{v.id, v.shortName, v.longName, v.dbName, v.chinese ? "1" : "0",
                             v.paragraph ? "1" : "0", v.outline ? "1" : "0"}.join(',');
    // QSaveFile replaces the old list only at commit, so a failed write leaves the previous
    // version.txt whole.
    QSaveFile f(QDir(dataDir).filePath("version.txt"));
    if (!f.open(QIODevice::WriteOnly) || f.write((lines.join("\r\n") + "\r\n").toUtf8()) < 0 || !f.commit())
        throw std::runtime_error("cannot write version.txt in " + dataDir.toStdString());
}

// Needs a main database that does not hold the table yet; an existing one stops the build instead
// of being added to. Books without an outline get no row.
void WriteOutlineTable(dao::Database& mainDb, const QString& table, const ChineseSample& sample) {
    if (mainDb.HasTable(table)) throw std::runtime_error(("main database already has " + table).toStdString());
    mainDb.CreateTable(table, {{"id", FieldType::Text}, {"content", FieldType::Memo}});
    auto rs = mainDb.OpenRecordset(table);
    for (int book = 1; book <= 66; ++book) {
        const QString outline = BuildOutlineText(sample, book);
        if (outline.isEmpty()) continue;
        rs->AddNew();
        // Two digits, so book 1 is "01" and the text ids sort in book order.
        rs->Fields("id") = QString("%1").arg(book, 2, 10, QChar('0'));
        rs->Fields("content") = outline;
        rs->Update();
    }
    rs->Close();
    mainDb.CreateIndex(table, dao::IndexDef{"PrimaryKey", {"id"}, true});
}

// Fills the introductions of an already built text, keyed by book; a second row for the same book
// replaces the first.
void ReadIntros(const QString& file, VersionText& text) {
    const auto table = ReadTsv(file, {{"book", FieldType::Long}, {"content", FieldType::Memo},
                                      {"tagmark", FieldType::Memo}});
    for (const auto& r : table.Rows()) {
        const int book = static_cast<int>(table.Long(r, "book"));
        if (book < 1 || book > 66) throw SourceError(file, r.line, "book must be 1 to 66");
        QString content = table.Text(r, "content");
        QString tagmark = table.Text(r, "tagmark");
        // Line ends are converted before the check, so CheckMarkLines sees the content and marks
        // exactly as they are stored.
        content.replace('\n', "\r\n");
        tagmark.replace('\n', "\r\n");
        CheckMarkLines(file, r.line, content, tagmark);
        text.intros[book] = {content, tagmark};
    }
}

QString SwordModsDir() {
    const QString root = qEnvironmentVariable("SWORD_PATH", "/usr/share/sword");
    return QDir(root).filePath("mods.d");
}

// A variable that is set but empty counts as unset and gives the fallback.
QString FromEnvironment(const char* name, const QString& fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromLocal8Bit(value);
}

// The Mandarin readings of Debian's unicode-data (LUMORA_UNIHAN_READINGS names
// another copy), the phrases of libchewing3-data (LUMORA_CHEWING_DATA names
// another folder) and the sample's own readings of words.
MandarinReadings ReadSampleReadings(const QString& bibleDir) {
    MandarinReadings readings;
    readings.byChar = ReadUnihanMandarin(
        FromEnvironment("LUMORA_UNIHAN_READINGS", "/usr/share/unicode/Unihan_Readings.txt.bz2"));
    readings.phrases = ReadChewingPhrases(FromEnvironment("LUMORA_CHEWING_DATA", "/usr/share/libchewing"),
                                          ReadZhuyinToPinyin(QDir(bibleDir).filePath("../main/py_zy.tsv")));
    readings.words = ReadReadingOverrides(QDir(bibleDir).filePath("cunp_readings.tsv"));
    return readings;
}

// Flushed at once so that progress shows after each version even when the output goes to a pipe.
void Report(const QString& what, const QElapsedTimer& clock) {
    std::printf("  %s (%.1f s)\n", what.toUtf8().constData(), clock.elapsed() / 1000.0);
    std::fflush(stdout);
}

// The state of one build run. It keeps references to the context and the main database, so both
// must outlive it.
class TextsBuild {
public:
    TextsBuild(const BuildContext& ctx, dao::Database& mainDb)
        : ctx_(ctx), mainDb_(mainDb), bibleDir_(QDir(ctx.sourceDir).filePath("bible")) {}

    void Run() {
        QElapsedTimer all;
        all.start();
        // Both kinds of version need the book table when they write their databases, so it is read
        // before the loop.
        books_ = ReadBookTable(mainDb_);
        const auto versions = ReadVersions(QDir(bibleDir_).filePath("versions.tsv"));
        for (const auto& v : versions) {
            QElapsedTimer clock;
            clock.start();
            if (v.source == kChineseSource) BuildChinese(v);
            else BuildSword(v);
            Report("version " + v.id, clock);
        }
        WriteVersionList(ctx_.dataDir, versions);
        // Release "2.0" reads its version list from the folder of its script.
        for (const char* folder : {"big5", "gb"}) {
            // WriteVersionList does not create its folder, and without a Chinese version no
            // database copy has made these two.
            QDir().mkpath(QDir(ctx_.dataDir).filePath(folder));
            WriteVersionList(QDir(ctx_.dataDir).filePath(folder), versions);
        }
        Report("Bible texts", all);
    }

private:
    // The introductions are optional: for the database name kjv they come from kjv_intros.tsv if
    // it exists. They must be added before the database is written, since they are part of the
    // text.
    void BuildSword(const VersionLine& v) {
        const QString module = sword::FindModuleName(SwordModsDir(), v.source);
        VersionText text = sword::BuildVersion(sword::ExportModule(module), books_,
                                               {v.italics, v.footnotes});
        const QString intros = QDir(bibleDir_).filePath(v.dbName + "_intros.tsv");
        if (QFile::exists(intros)) ReadIntros(intros, text);
        WriteVersionDatabase(QDir(ctx_.dataDir).filePath(v.dbName + ".idx"), ctx_.versionPassword,
                             books_, text);
        WriteVerseSums(v.id, text);
    }

    void BuildChinese(const VersionLine& v) {
        // Read at the first Chinese row and kept for later ones; a list without Chinese versions
        // never opens these files.
        if (!sample_) {
            sample_ = ReadChineseSample(bibleDir_);
            editions_ = ReadChineseEditions(bibleDir_);
        }
        const auto edition = editions_.find(v.id);
        if (edition == editions_.end())
            throw SourceError(QDir(bibleDir_).filePath("cunp_editions.tsv"), 0,
                              "no row for the edition " + v.id);
        const ChineseEdition e = edition->second;
        // The order matters: the edition's changes are applied to the shared sample first, and the
        // simplified text is made from that result, so both scripts carry the same edition. The
        // sample itself stays unchanged for the next edition.
        const ChineseSample traditional =
            ConvertSample(*sample_, [&](const QStringList& t) { return ApplyEdition(e, t); });
        const ChineseSample simplified = ConvertSample(traditional, ToSimplified);
        const VersionText general = BuildChineseVersion(traditional);
        WriteVersionDatabase(QDir(ctx_.dataDir).filePath("general/" + v.dbName + ".idx"),
                             ctx_.versionPassword, books_, general);
        WriteVersionDatabase(QDir(ctx_.dataDir).filePath("chinese/" + v.dbName + ".idx"),
                             ctx_.versionPassword, books_, BuildChineseVersion(simplified));
        // Release "2.0" keeps its Chinese versions by script: "big5/" and
        // "palvo/" traditional, "gb/" simplified.
        CopyVersionDatabase("general", "big5", v.dbName);
        CopyVersionDatabase("general", "palvo", v.dbName);
        CopyVersionDatabase("chinese", "gb", v.dbName);
        // Counted from the traditional text only; the simplified one is converted from it.
        WriteVerseSums(v.id, general);
        if (!phoneticWritten_) {
            // One phonetic text serves both editions and both scripts: the
            // readings do not change with the edition's word for God or the script.
            WritePhoneticDatabase(QDir(ctx_.dataDir).filePath("py.dll"), ctx_.versionPassword, books_,
                                  *sample_, ReadSampleReadings(bibleDir_));
            phoneticWritten_ = true;
        }
        // Without the flag a second edition with an outline would call WriteOutlineTable again,
        // which throws when the table exists.
        if (v.outline && !outlineWritten_) {
            // One outline serves both editions (the program swaps the word for God
            // itself); it is written from the 神 edition in traditional characters.
            WriteOutlineTable(mainDb_, "outline_" + SharedTableId(v.id), *sample_);
            outlineWritten_ = true;
        }
    }

    // The source database must already be written. The target is removed first because QFile::copy
    // refuses to overwrite, and its folder is made because copy does not create one.
    void CopyVersionDatabase(const QString& fromFolder, const QString& toFolder, const QString& dbName) {
        const QDir data(ctx_.dataDir);
        const QString target = data.filePath(toFolder + "/" + dbName + ".idx");
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        if (!QFile::copy(data.filePath(fromFolder + "/" + dbName + ".idx"), target))
            throw std::runtime_error(("cannot write " + target).toStdString());
    }

    // The first version to use a table writes it; later ones sharing it are only compared. Ids
    // starting with "cunp" all map to VerseSum_cunp, while kjv has VerseSum_kjv to itself.
    void WriteVerseSums(const QString& id, const VersionText& text) {
        const QString table = "VerseSum_" + SharedTableId(id);
        const auto counts = CountVerses(text);
        const auto written = verseSums_.find(table);
        if (written != verseSums_.end()) {
            // One table can describe both versions only if their counts are identical, so a single
            // difference stops the build.
            if (written->second != counts)
                throw std::runtime_error((id + " shares " + table + " but its verses differ").toStdString());
            return;
        }
        WriteVerseSumTable(mainDb_, table, counts);
        verseSums_[table] = counts;
    }

    const BuildContext& ctx_;
    dao::Database& mainDb_;
    QString bibleDir_;
    BookTable books_;
    // Empty until the first Chinese row; BuildChinese fills it together with the editions.
    std::optional<ChineseSample> sample_;
    std::map<QString, ChineseEdition> editions_;
    // The counts written in this run, by table name, kept for comparing versions that share a
    // table.
    std::map<QString, std::map<QString, int>> verseSums_;
    bool outlineWritten_ = false;
    bool phoneticWritten_ = false;
};

}  // namespace

// The main database must already hold the book table. The build state lives for this one call, and
// exceptions pass to the caller.
void BuildBibleTexts(const BuildContext& ctx, dao::Database& mainDb) {
    TextsBuild(ctx, mainDb).Run();
}

}  // namespace databuilder
