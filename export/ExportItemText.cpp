#include "export/ExportItemText.h"

#include "export/ExportBas.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// A verse BOOK:CHAPTER:VERSE; "" when it is one, else what is wrong with it.
QString ReadExportVerse(const QString& text, int& book, int& chapter, int& verse) {
    return ReadPlaceInNumbers(text, "the verse \"" + text + "\"", book, chapter, &verse);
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

// The notes' words in the interface's script: traditional where the
// interface is (LocaleKind 1), else simplified.
struct NoteWords {
    QString pastChapter;      // %1 the verse given, %2 its chapter, %3 its verses, %4 the verse taken
    QString pastBook;         // %1 the verse given, %2 its book, %3 its chapters, %4 the verse taken
    QString backwards;        // %1 to %2 as given, %3 to %4 as written
    QString wholeChapters;    // %1 the chapters with footnotes
    QString chaptersWithout;  // %1 the chapters without
    QString wholeBooks;       // %1 the books with an introduction
    QString booksWithout;     // %1 the books without
    QString oneBook;          // %1 a book's number
    QString booksFromTo;      // %1 and %2 the first and last book's numbers
    QString fromTo;           // %1 to %2
    QString listSeparator;
    QString inTheItem;        // %1 the item as given
};

const NoteWords& Words() {
    static const NoteWords simplified{
        "经文“%1”超出 %2 的末尾（共 %3 节）：按 %4 导出",
        "经文“%1”超出第 %2 卷的末尾（共 %3 章）：按 %4 导出",
        "范围是倒着给的，从 %1 到 %2：按 %3 到 %4 导出",
        "脚注按整章导出，不按节：导出了 %1 的全部",
        "；%1 没有脚注，只导出了章的标题",
        "简介按整卷导出，不按节：导出了%1的简介",
        "；%1没有简介，只导出了书名",
        "第 %1 卷",
        "第 %1 到 %2 卷",
        "%1 到 %2",
        "、",
        "（项目“%1”）"};
    static const NoteWords traditional{
        "經文「%1」超出 %2 的末尾（共 %3 節）：按 %4 匯出",
        "經文「%1」超出第 %2 卷的末尾（共 %3 章）：按 %4 匯出",
        "範圍是倒著給的，從 %1 到 %2：按 %3 到 %4 匯出",
        "腳註按整章匯出，不按節：匯出了 %1 的全部",
        "；%1 沒有腳註，只匯出了章的標題",
        "簡介按整卷匯出，不按節：匯出了%1的簡介",
        "；%1沒有簡介，只匯出了書名",
        "第 %1 卷",
        "第 %1 到 %2 卷",
        "%1 到 %2",
        "、",
        "（項目「%1」）"};
    return MainBas().LocaleKind == 1 ? traditional : simplified;
}

// Takes a verse past the end of its book back to the book's last verse, one
// past the end of its chapter back to the chapter's last; what was done, ""
// when the verse stands.
QString TakeVerseBackInside(int version, int book, int& chapter, int& verse) {
    const QString given = VerseText(book, chapter, verse);
    const int chapters = book >= 1 && book <= 66 ? BibleBas().VolChapterSum[size_t(book)] : 0;
    const bool pastTheBook = chapters > 0 && chapter > chapters;
    if (pastTheBook) chapter = chapters;
    const std::optional<int> verses = FindVerseSum(version, book, chapter);
    const bool takenBack = verses && *verses > 0 && (pastTheBook || verse > *verses);
    if (takenBack) verse = *verses;
    if (pastTheBook) return Words().pastBook.arg(given).arg(book).arg(chapters).arg(VerseText(book, chapter, verse));
    if (!takenBack) return {};
    return Words().pastChapter.arg(given, QString("%1:%2").arg(book).arg(chapter)).arg(*verses).arg(
        VerseText(book, chapter, verse));
}

bool IsBefore(int book, int chapter, int verse, int thanBook, int thanChapter, int thanVerse) {
    return std::tie(book, chapter, verse) < std::tie(thanBook, thanChapter, thanVerse);
}

// The last verse of a chapter by the version's counts; 0 when unknown.
int LastVerseOf(int version, int book, int chapter) { return FindVerseSum(version, book, chapter).value_or(0); }

int LastChapterOf(int book) { return book >= 1 && book <= 66 ? BibleBas().VolChapterSum[size_t(book)] : 0; }

QString ChapterText(int book, int chapter) { return QString("%1:%2").arg(book).arg(chapter); }

// The parts the item writes by (chapters or books), each with whether it
// holds any text of its kind; when the version's database cannot be read
// (the run then says the item failed), every part counts as holding some.
std::vector<ExportPart> PartsOf(int version, const ExportItemText& r) {
    const ExportVolumeRec range{version, r.fromBook, r.fromChapter, r.fromVerse, r.toBook, r.toChapter, r.toVerse};
    try {
        return ExportPartsOfRange(version, range, r.kind);
    } catch (const std::exception&) {
        return {};
    }
}

// Whether `part` comes right after `previous`: the next book, or the next
// chapter of the same book.
bool IsNextPart(const ExportPart& previous, const ExportPart& part) {
    if (part.chapter == 0) return part.book == previous.book + 1;
    return part.book == previous.book && part.chapter == previous.chapter + 1;
}

// The parts that do (`withText`) or do not hold text, as runs of parts
// next to each other: the first and last of each run.
std::vector<std::pair<ExportPart, ExportPart>> RunsOf(const std::vector<ExportPart>& parts, bool withText) {
    std::vector<std::pair<ExportPart, ExportPart>> runs;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].hasText != withText) continue;
        const bool goesOn = i > 0 && parts[i - 1].hasText == withText && IsNextPart(parts[i - 1], parts[i]);
        if (goesOn) runs.back().second = parts[i];
        else runs.emplace_back(parts[i], parts[i]);
    }
    return runs;
}

// Chapters as "19:22", "19:23 到 19:30", ... in the notes' words.
QString ChapterList(const std::vector<std::pair<ExportPart, ExportPart>>& runs) {
    QStringList said;
    for (const auto& [first, last] : runs) {
        const QString from = ChapterText(first.book, first.chapter);
        said << (first.chapter == last.chapter && first.book == last.book
                     ? from
                     : Words().fromTo.arg(from, ChapterText(last.book, last.chapter)));
    }
    return said.join(Words().listSeparator);
}

// Books as "第 19 卷", "第 42 到 44 卷", ... in the notes' words.
QString BookList(const std::vector<std::pair<ExportPart, ExportPart>>& runs) {
    QStringList said;
    for (const auto& [first, last] : runs)
        said << (first.book == last.book ? Words().oneBook.arg(first.book)
                                         : Words().booksFromTo.arg(first.book).arg(last.book));
    return said.join(Words().listSeparator);
}

// Footnotes are written chapter by chapter: verses that leave out part of a
// chapter are not kept, and that is said, with the chapters written that
// hold none (their headings stand alone).
QString SayWholeChapters(int version, const ExportItemText& r) {
    const int lastVerse = LastVerseOf(version, r.toBook, r.toChapter);
    if (r.fromVerse == 1 && (lastVerse == 0 || r.toVerse >= lastVerse)) return {};
    const std::vector<ExportPart> parts = PartsOf(version, r);
    const auto without = RunsOf(parts, false);
    if (parts.empty() || without.empty())
        return Words().wholeChapters.arg(ChapterList({{{r.fromBook, r.fromChapter}, {r.toBook, r.toChapter}}}));
    return Words().wholeChapters.arg(ChapterList(RunsOf(parts, true))) +
           Words().chaptersWithout.arg(ChapterList(without));
}

// Introductions are written book by book, and the same is said of them.
QString SayWholeBooks(int version, const ExportItemText& r) {
    const int lastChapter = LastChapterOf(r.toBook);
    const int lastVerse = LastVerseOf(version, r.toBook, r.toChapter);
    const bool wholeEnd = (lastChapter == 0 || r.toChapter >= lastChapter) && (lastVerse == 0 || r.toVerse >= lastVerse);
    if (r.fromChapter == 1 && r.fromVerse == 1 && wholeEnd) return {};
    const std::vector<ExportPart> parts = PartsOf(version, r);
    const auto without = RunsOf(parts, false);
    if (parts.empty() || without.empty()) return Words().wholeBooks.arg(BookList({{{r.fromBook}, {r.toBook}}}));
    return Words().wholeBooks.arg(BookList(RunsOf(parts, true))) + Words().booksWithout.arg(BookList(without));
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
        said << Words().backwards.arg(VerseText(item.fromBook, item.fromChapter, item.fromVerse),
                                      VerseText(item.toBook, item.toChapter, item.toVerse),
                                      VerseText(ordered.fromBook, ordered.fromChapter, ordered.fromVerse),
                                      VerseText(ordered.toBook, ordered.toChapter, ordered.toVerse));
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

QString SayInTheItem(const QString& note, const QString& itemText) { return note + Words().inTheItem.arg(itemText); }
