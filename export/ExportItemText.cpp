#include "export/ExportItemText.h"

#include "export/ExportBas.h"
#include "startup/BibleBas.h"
#include "startup/VersionBas.h"

#include <map>
#include <optional>

namespace {

// A verse BOOK:CHAPTER:VERSE; "" when it is one, else what is wrong with it.
QString ReadExportVerse(const QString& text, int& book, int& chapter, int& verse) {
    const QStringList parts = text.split(':');
    bool ok[3] = {false, false, false};
    if (parts.size() == 3) {
        book = parts[0].toInt(&ok[0]);
        chapter = parts[1].toInt(&ok[1]);
        verse = parts[2].toInt(&ok[2]);
    }
    const QString named = "the verse \"" + text + "\" ";
    if (!ok[0] || !ok[1] || !ok[2]) return named + "is not written BOOK:CHAPTER:VERSE in numbers";
    if (book < 1 || book > 66) return named + "names book " + parts[0] + "; the books are 1 to 66";
    if (chapter < 1) return named + "names chapter " + parts[1] + "; chapters count from 1";
    if (verse < 1) return named + "names verse " + parts[2] + "; verses count from 1";
    return {};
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

QString VerseText(int book, int chapter, int verse) {
    return QString("%1:%2:%3").arg(book).arg(chapter).arg(verse);
}

// Takes a verse past the end of its book back to the book's last verse, one
// past the end of its chapter back to the chapter's last; what was done, ""
// when the verse stands.
QString TakeVerseBackInside(int version, int book, int& chapter, int& verse) {
    const QString given = VerseText(book, chapter, verse);
    QString pastTheEndOf;
    const int chapters = book >= 1 && book <= 66 ? BibleBas().VolChapterSum[size_t(book)] : 0;
    const bool pastTheBook = chapters > 0 && chapter > chapters;
    if (pastTheBook) {
        pastTheEndOf = QString("book %1 (%2 chapters)").arg(book).arg(chapters);
        chapter = chapters;
    }
    const std::optional<int> verses = FindVerseSum(version, book, chapter);
    if (verses && *verses > 0 && (pastTheBook || verse > *verses)) {
        if (pastTheEndOf.isEmpty()) pastTheEndOf = QString("%1:%2 (%3 verses)").arg(book).arg(chapter).arg(*verses);
        verse = *verses;
    }
    if (pastTheEndOf.isEmpty()) return {};
    return "the verse \"" + given + "\" is past the end of " + pastTheEndOf + ": taken as " +
           VerseText(book, chapter, verse);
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
    error = ReadExportVerse(fields[2], item.fromBook, item.fromChapter, item.fromVerse);
    if (error.isEmpty())
        error = ReadExportVerse(fields.size() == 4 ? fields[3] : fields[2], item.toBook, item.toChapter, item.toVerse);
    if (error.isEmpty()) return true;
    error += " in the item \"" + text + "\"";
    return false;
}

QStringList KeepExportItemInsideItsBooks(ExportItemText& item) {
    const int version = FindVersionIndex(item.version);
    if (version < 1 || item.kind == ContentNotes) return {};
    QStringList taken = {TakeVerseBackInside(version, item.fromBook, item.fromChapter, item.fromVerse),
                         TakeVerseBackInside(version, item.toBook, item.toChapter, item.toVerse)};
    taken.removeAll(QString());
    taken.removeDuplicates();  // one verse given as both ends
    return taken;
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
