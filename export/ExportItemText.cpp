#include "export/ExportItemText.h"

#include "export/ExportBas.h"
#include "startup/BibleBas.h"
#include "startup/VersionBas.h"

#include <map>
#include <optional>
#include <tuple>
#include <utility>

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

bool IsBefore(int book, int chapter, int verse, int thanBook, int thanChapter, int thanVerse) {
    return std::tie(book, chapter, verse) < std::tie(thanBook, thanChapter, thanVerse);
}

// The last verse of a chapter by the version's counts; 0 when unknown.
int LastVerseOf(int version, int book, int chapter) { return FindVerseSum(version, book, chapter).value_or(0); }

int LastChapterOf(int book) { return book >= 1 && book <= 66 ? BibleBas().VolChapterSum[size_t(book)] : 0; }

QString ChapterText(int book, int chapter) { return QString("%1:%2").arg(book).arg(chapter); }

// Footnotes are written chapter by chapter: verses that leave out part of a
// chapter are not kept, and that is said.
QString SayWholeChapters(int version, const ExportItemText& r) {
    const int lastVerse = LastVerseOf(version, r.toBook, r.toChapter);
    if (r.fromVerse == 1 && (lastVerse == 0 || r.toVerse >= lastVerse)) return {};
    QString chapters = ChapterText(r.fromBook, r.fromChapter);
    if (r.toBook != r.fromBook || r.toChapter != r.fromChapter) chapters += " to " + ChapterText(r.toBook, r.toChapter);
    return "footnotes are written by whole chapters, not verses: all of " + chapters + " is written";
}

// Introductions are written book by book, and the same is said of them.
QString SayWholeBooks(int version, const ExportItemText& r) {
    const int lastChapter = LastChapterOf(r.toBook);
    const int lastVerse = LastVerseOf(version, r.toBook, r.toChapter);
    const bool wholeEnd = (lastChapter == 0 || r.toChapter >= lastChapter) && (lastVerse == 0 || r.toVerse >= lastVerse);
    if (r.fromChapter == 1 && r.fromVerse == 1 && wholeEnd) return {};
    QString books = QString("book %1").arg(r.fromBook);
    if (r.toBook != r.fromBook) books = QString("books %1 to %2").arg(r.fromBook).arg(r.toBook);
    return "introductions are written by whole books, not verses: the introduction of " + books + " is written";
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
    if (item.kind == ContentNotes) {
        // All of a version's notes are written: a range would promise a part.
        error = "notes are written all of a version's at once and take no range: \"" + text + "\"";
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

QStringList SayHowExportItemIsWritten(const ExportItemText& item) {
    const int version = FindVersionIndex(item.version);
    if (version < 1 || item.kind == ContentNotes) return {};
    QStringList said;
    ExportItemText ordered = item;
    if (IsBefore(item.toBook, item.toChapter, item.toVerse, item.fromBook, item.fromChapter, item.fromVerse)) {
        std::swap(ordered.fromBook, ordered.toBook);
        std::swap(ordered.fromChapter, ordered.toChapter);
        std::swap(ordered.fromVerse, ordered.toVerse);
        said << "the range runs backwards, from " + VerseText(item.fromBook, item.fromChapter, item.fromVerse) +
                    " to " + VerseText(item.toBook, item.toChapter, item.toVerse) + ": written from " +
                    VerseText(ordered.fromBook, ordered.fromChapter, ordered.fromVerse) + " to " +
                    VerseText(ordered.toBook, ordered.toChapter, ordered.toVerse);
    }
    if (item.kind == ContentFootnote) said << SayWholeChapters(version, ordered);
    if (item.kind == ContentIntro) said << SayWholeBooks(version, ordered);
    said.removeAll(QString());
    return said;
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
