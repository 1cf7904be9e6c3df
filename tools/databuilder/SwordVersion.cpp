/*
 * Turns the entries of a module into verses, paragraph rows and footnote comments, one chapter at
 * a time. Builder gathers a chapter in `work_` and writes it to `text_` as soon as an entry of
 * another chapter or book arrives. The entries of a chapter must therefore stand together, with
 * front matter and heading matter before the verses they belong to. Finish writes the last
 * chapter, checks every book against the book table and hands the result over.
 */
#include "tools/databuilder/SwordVersion.h"

#include "tools/databuilder/SwordOsis.h"

#include <algorithm>

namespace databuilder::sword {

namespace {

struct Mark {
    int start;
    int length;
    QString code;
};

// Joins marks as "start,length,code" with bars between them. The sort is stable, so marks with the
// same start keep the order in which they were added: supplied words before footnotes.
QString MarkText(std::vector<Mark> marks) {
    // Commentary insertion needs ascending starts.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const Mark& a, const Mark& b) { return a.start < b.start; });
    QStringList items;
    for (const auto& m : marks) items << QString("%1,%2,%3").arg(m.start).arg(m.length).arg(m.code);
    return items.join('|');
}

// Zero padding gives the parts widths of 2, 3, 3 and 2: book 1, chapter 2, verse 3, note 1 becomes
// "01:002:003:01".
QString CommentId(int book, int chapter, int verse, int n) {
    return QString("%1:%2:%3:%4")
        .arg(book, 2, 10, QChar('0'))
        .arg(chapter, 3, 10, QChar('0'))
        .arg(verse, 3, 10, QChar('0'))
        .arg(n, 2, 10, QChar('0'));
}

// Everything of one chapter while it is being read.
struct ChapterWork {
    int chapter = 0;
    QStringList headTitles;            // before verse 1: book title, chapter titles
    QStringList carriedTitles;         // titles of a verse without text
    std::vector<SourceVerse> verses;
    // Runs on through the verses of the chapter, so labels don't restart at each verse.
    int footnotes = 0;
};

class Builder {
public:
    Builder(const BookTable& books, const VersionOptions& options) : books_(books), options_(options) {}

    void Add(const Entry& e) {
        if (e.book != book_ || e.chapter != work_.chapter) StartChapter(e.book, e.chapter);
        if (e.chapter == 0) {
            bookTitle_ = BookTitleLines(e.osis);
        } else if (e.verse == 0) {
            work_.headTitles += ChapterTitles(e.osis);
        } else {
            AddVerse(e);
        }
    }

    VersionText Finish() {
        // No entry follows the last chapter to trigger its writing, so this does it. Book 0 itself
        // writes nothing.
        StartChapter(0, 0);
        for (int b = 1; b <= 66; ++b) {
            int last = 0;
            // A book without any verse keeps 0 here and so fails too, unless the table also gives
            // it 0 chapters.
            for (const auto& v : text_.books[b].verses) last = std::max(last, v.chapter);
            if (last != books_.chapters[b])
                throw SwordError(QString("book %1 (%2) has %3 chapters in the module, %4 in the book "
                                         "table")
                                     .arg(b).arg(books_.tableName[b]).arg(last).arg(books_.chapters[b]));
        }
        // Moves the result out, so a Builder can be finished only once.
        return std::move(text_);
    }

private:
    void StartChapter(int book, int chapter) {
        // Must come first, because it writes the old chapter under the old `book_` and `work_`,
        // which the next lines replace.
        FlushChapter();
        // The title is kept while the book stays the same, so one read from chapter 0 is still
        // there when chapter 1 starts.
        if (book != book_) bookTitle_.clear();
        book_ = book;
        work_ = ChapterWork{};
        work_.chapter = chapter;
        if (chapter == 1) work_.headTitles = bookTitle_;
    }

    void AddVerse(const Entry& e) {
        OsisVerse v = ConvertVerse(e.osis);
        QStringList before = work_.carriedTitles;
        work_.carriedTitles.clear();
        if (work_.verses.empty()) before = work_.headTitles + before;
        if (v.text.isEmpty()) {  // nothing to show: its headings go with the next verse
            for (const auto& b : v.breaks) work_.carriedTitles += b.titleLines;
            work_.carriedTitles = before + work_.carriedTitles;
            return;
        }
        SourceVerse sv;
        sv.label = QString::number(e.verse);
        sv.content = v.text;
        // Headings from before the verse open it at offset 0. A break of the verse's own at 0 then
        // joins them: "A" from before and "B" from the verse become one break with the lines "A",
        // "B".
        if (!before.isEmpty()) sv.breaks.push_back({0, before});
        for (const auto& b : v.breaks) {
            if (!sv.breaks.empty() && sv.breaks.back().first == b.offset)
                sv.breaks.back().second += b.titleLines;
            else
                sv.breaks.push_back({b.offset, b.titleLines});
        }
        std::vector<Mark> marks;
        if (options_.translatorsWords)
            for (const auto& s : v.spans) marks.push_back({s.start, s.length, s.code});
        if (options_.footnotes) {
            int n = 0;
            for (const auto& note : v.notes) {
                // Two counters run here: the label counts through the chapter, while `n` in the id
                // restarts with each verse. The third note of a chapter, if first in its verse,
                // has label "c" and an id ending in ":01".
                const QString label = FootnoteLabel(++work_.footnotes);
                const QString id = CommentId(book_, e.chapter, e.verse, ++n);
                marks.push_back({note.offset, static_cast<int>(label.size()), "C" + label + "-" + id});
                CommentRow row;
                row.id = id;
                row.chpver = QString("%1:%2").arg(e.chapter).arg(e.verse);
                row.content = note.reference.isEmpty() ? note.text : note.reference + " " + note.text;
                if (!note.reference.isEmpty())
                    row.tagmark = QString("1)0,%1,B").arg(note.reference.size());
                text_.comments.push_back(row);
            }
        }
        sv.marks = MarkText(marks);
        work_.verses.push_back(sv);
    }

    void FlushChapter() {
        // Skips the state before the first entry and the front matter in chapter 0, neither of
        // which has verses.
        if (book_ < 1 || work_.chapter < 1) return;
        BookText& book = text_.books[book_];
        for (const auto& v : work_.verses) book.verses.push_back({work_.chapter, v.label, v.content, v.marks});
        // Headings still carried here had no later verse with text to go to, so they are passed on
        // separately.
        const auto rows = BuildParagraphs(work_.chapter, work_.verses, work_.carriedTitles);
        book.paragraphs.insert(book.paragraphs.end(), rows.begin(), rows.end());
    }

    // Held by reference, so the table must outlive the Builder.
    const BookTable& books_;
    VersionOptions options_;
    VersionText text_;
    int book_ = 0;
    QStringList bookTitle_;
    ChapterWork work_;
};

}  // namespace

QString FootnoteLabel(int n) {
    QString label;
    while (n > 0) {
        // There is no digit for zero, hence the step down before each division: 28 becomes 27,
        // giving "b" and 1, then 0, giving "a", so "ab". For 0 or less the label is empty.
        --n;
        label.prepend(QChar('a' + n % 26));
        n /= 26;
    }
    return label;
}

VersionText BuildVersion(const std::vector<Entry>& entries, const BookTable& books,
                         const VersionOptions& options) {
    Builder builder(books, options);
    for (const auto& e : entries) builder.Add(e);
    return builder.Finish();
}

}  // namespace databuilder::sword
