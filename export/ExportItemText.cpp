#include "export/ExportItemText.h"

#include "export/ExportBas.h"
#include "startup/VersionBas.h"

#include <map>

namespace {

bool ReadExportVerse(const QString& text, int& book, int& chapter, int& verse) {
    const QStringList parts = text.split(':');
    if (parts.size() != 3) return false;
    bool ok[3] = {false, false, false};
    book = parts[0].toInt(&ok[0]);
    chapter = parts[1].toInt(&ok[1]);
    verse = parts[2].toInt(&ok[2]);
    return ok[0] && ok[1] && ok[2] && book >= 1 && book <= 66 && chapter >= 1 && verse >= 1;
}

bool ReadExportKind(const QString& text, ExportItemText& item) {
    static const std::map<QString, int> kinds = {{"scripture", ContentScripture}, {"verse", ContentByVerse},
                                                 {"paragraph", ContentByParagraph}, {"notes", ContentNotes},
                                                 {"intro", ContentIntro}, {"footnotes", ContentFootnote}};
    const QStringList parts = text.split('+');
    const auto kind = kinds.find(parts[0]);
    if (kind == kinds.end()) return false;
    item.kind = kind->second;
    for (int i = 1; i < parts.size(); ++i) {
        if (item.kind != ContentByParagraph) return false;
        if (parts[i] == "titles") item.titles = true;
        else if (parts[i] == "numbers") item.verseNumbers = true;
        else return false;
    }
    return true;
}

}  // namespace

bool ParseExportItemText(const QString& text, ExportItemText& item, QString& error) {
    item = ExportItemText();
    const QStringList fields = text.split(',');
    if (fields.size() < 2 || fields.size() > 4 || fields[0].isEmpty()) {
        error = "an item is ID,KIND,FROM[,TO]: \"" + text + "\"";
        return false;
    }
    item.version = fields[0];
    if (!ReadExportKind(fields[1], item)) {
        error = "unknown kind \"" + fields[1] + "\" (scripture, verse, paragraph[+titles][+numbers], notes, intro, footnotes)";
        return false;
    }
    if (fields.size() == 2) {
        if (item.kind == ContentNotes) return true;
        error = "the item \"" + text + "\" needs a range";
        return false;
    }
    if (!ReadExportVerse(fields[2], item.fromBook, item.fromChapter, item.fromVerse) ||
        !ReadExportVerse(fields.size() == 4 ? fields[3] : fields[2], item.toBook, item.toChapter, item.toVerse)) {
        error = "a verse is written BOOK:CHAPTER:VERSE, the book 1 to 66: \"" + text + "\"";
        return false;
    }
    return true;
}

bool AddExportItemText(const ExportItemText& item, QString& error) {
    const int version = FindVersionIndex(item.version);
    if (version < 1) {
        error = "no version \"" + item.version + "\" in version.txt";
        return false;
    }
    InitExportVolume();
    ExportBasState& s = ExportBas();
    s.ExportVolume = ExportVolumeRec{version, item.fromBook, item.fromChapter, item.fromVerse,
                                     item.toBook, item.toChapter, item.toVerse};
    s.ExportTypes.at(size_t(version)) = item.kind;
    AddExportItem(item.titles, item.verseNumbers);
    return true;
}
