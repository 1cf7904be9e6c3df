/*
 * Reads the tab-separated sources of the Chinese text and turns them into a VersionText and an
 * outline text per book. ReadChineseSample loads the tables and keeps the line number of each row,
 * so that later checks can name the source line. ConvertSample can then run a whole sample through
 * ApplyEdition or an opencc conversion. BuildChineseVersion comes last, because it turns anchors
 * into character positions: it measures them in the converted text, so a conversion may change the
 * length of a verse or heading without shifting its marks.
 */
#include "tools/databuilder/BibleTextsChinese.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <set>
#include <stdexcept>

namespace databuilder {

namespace {

using dao::FieldType;

// Sources write line breaks as \n; the tables hold CR LF.
QString CrLf(QString text) {
    // Existing CR LF pairs are reduced to \n first; otherwise the next line would turn them into
    // CR CR LF.
    text.replace("\r\n", "\n");
    text.replace('\n', "\r\n");
    return text;
}

// Splits at the first colon only, so "3:16-17" gives chapter 3 and label "16-17". The label must
// not be empty but need not be a number. A missing or leading colon leaves `ok` false and ends in
// the error.
std::pair<int, QString> ChapterAndLabel(const QString& file, int line, const QString& chpver) {
    const qsizetype colon = chpver.indexOf(':');
    bool ok = false;
    const int chapter = colon > 0 ? chpver.left(colon).toInt(&ok) : 0;
    const QString label = colon > 0 ? chpver.mid(colon + 1) : QString();
    if (!ok || chapter < 1 || label.isEmpty())
        throw SourceError(file, line, "\"" + chpver + "\" is not chapter:verse");
    return {chapter, label};
}

// A paragraph item may cover part of a verse: "5:0-20" gives label "5", and a plain "5" is
// returned as it is.
QString LabelOfItem(const QString& item) {
    const qsizetype colon = item.indexOf(':');
    return colon < 0 ? item : item.left(colon);
}

// Start of the nth occurrence of `anchor` in `text`, or -1.
qsizetype FindNth(const QString& text, const QString& anchor, int nth) {
    // Starting at -1 makes the first search begin at 0. Each later search begins one character
    // after the previous hit, so overlapping hits count: the second "aa" in "aaa" is at 1. An
    // `nth` below 1 never searches and gives -1.
    qsizetype at = -1;
    for (int i = 0; i < nth; ++i) {
        at = text.indexOf(anchor, at + 1);
        if (at < 0) return -1;
    }
    return at;
}

// A mark whose anchor has been resolved; `start` and `length` count characters within one verse or
// one heading line.
struct PlacedMark {
    int start;
    int length;
    QString code;
};

// Sorts by start because the source may list marks in any order; the stable sort keeps source
// order for marks that start at the same character. Marks at 4 and 0 come out as
// "0,2,code|4,1,code".
QString JoinMarks(std::vector<PlacedMark> marks) {
    std::stable_sort(marks.begin(), marks.end(),
                     [](const PlacedMark& a, const PlacedMark& b) { return a.start < b.start; });
    QStringList items;
    for (const auto& m : marks) items << QString("%1,%2,%3").arg(m.start).arg(m.length).arg(m.code);
    return items.join('|');
}

}  // namespace

// Checks only the form of the keys here. Whether paragraphs, marks and footnotes refer to
// something that exists is left to BuildChineseVersion, which has all the tables at hand.
ChineseSample ReadChineseSample(const QString& dir) {
    const QDir d(dir);
    ChineseSample s;
    s.versesFile = d.filePath("cunp_verses.tsv");
    s.paragraphsFile = d.filePath("cunp_paragraphs.tsv");
    s.marksFile = d.filePath("cunp_marks.tsv");
    s.commentsFile = d.filePath("cunp_comments.tsv");

    const auto verses = ReadTsv(s.versesFile, {{"book", FieldType::Long}, {"chpver", FieldType::Text},
                                               {"content", FieldType::Memo}});
    for (const auto& r : verses.Rows()) {
        const auto [chapter, label] = ChapterAndLabel(s.versesFile, r.line, verses.Text(r, "chpver"));
        s.verses.push_back({static_cast<int>(verses.Long(r, "book")), chapter, label,
                            verses.Text(r, "content"), r.line});
    }

    const auto paragraphs = ReadTsv(s.paragraphsFile,
                                    {{"book", FieldType::Long}, {"chpver", FieldType::Text},
                                     {"title", FieldType::Memo}, {"paragh", FieldType::Memo}});
    // Exactly three digits on each side, the same form ParagraphKey writes, so "3:1" is refused.
    static const QRegularExpression paragraphKey(R"(^(\d{3}):(\d{3})$)");
    for (const auto& r : paragraphs.Rows()) {
        const auto m = paragraphKey.match(paragraphs.Text(r, "chpver"));
        if (!m.hasMatch())
            throw SourceError(s.paragraphsFile, r.line, "chpver must be chapter:paragraph, as 003:001");
        s.paragraphs.push_back({static_cast<int>(paragraphs.Long(r, "book")), m.captured(1).toInt(),
                                m.captured(2).toInt(), CrLf(paragraphs.Text(r, "title")),
                                paragraphs.Text(r, "paragh"), r.line});
    }

    const auto marks = ReadTsv(s.marksFile, {{"book", FieldType::Long}, {"place", FieldType::Text},
                                             {"anchor", FieldType::Text}, {"nth", FieldType::Long},
                                             {"code", FieldType::Text}});
    for (const auto& r : marks.Rows()) {
        s.marks.push_back({static_cast<int>(marks.Long(r, "book")), marks.Text(r, "place"),
                           marks.Text(r, "anchor"), static_cast<int>(marks.Long(r, "nth")),
                           marks.Text(r, "code"), r.line});
    }

    const auto comments = ReadTsv(s.commentsFile, {{"id", FieldType::Text}, {"chpver", FieldType::Text},
                                                   {"content", FieldType::Memo},
                                                   {"tagmark", FieldType::Memo}});
    for (const auto& r : comments.Rows()) {
        s.comments.push_back({comments.Text(r, "id"), comments.Text(r, "chpver"),
                              CrLf(comments.Text(r, "content")), CrLf(comments.Text(r, "tagmark")),
                              r.line});
    }
    return s;
}

// Identifiers are stored in lower case, so look them up in lower case. When an edition has several
// rows, the last one replaces the earlier ones.
std::map<QString, ChineseEdition> ReadChineseEditions(const QString& dir) {
    const QString file = QDir(dir).filePath("cunp_editions.tsv");
    const auto table = ReadTsv(file, {{"edition", FieldType::Text}, {"replace", FieldType::Text},
                                      {"with", FieldType::Text}});
    std::map<QString, ChineseEdition> editions;
    for (const auto& r : table.Rows()) {
        ChineseEdition e;
        e.replace = table.Text(r, "replace");
        e.with = table.Text(r, "with");
        // A replacement that held the replaced text would grow each time it was applied: "a" to
        // "xa" gives "xxa" on a second pass. Every string contains the empty string, so the second
        // test is what lets a row with nothing to replace through.
        if (e.with.contains(e.replace) && !e.replace.isEmpty())
            throw SourceError(file, r.line, "the replacement must not contain the replaced text");
        editions[table.Text(r, "edition").toLower()] = e;
    }
    return editions;
}

QStringList ApplyEdition(const ChineseEdition& edition, const QStringList& texts) {
    // Qt's replace with an empty search string inserts the new text around every character, so an
    // edition without a difference must return here.
    if (edition.replace.isEmpty()) return texts;
    QStringList out;
    // `text` is a copy, so the caller's list stays unchanged. One text goes out for each that
    // comes in, as ConvertSample requires.
    for (QString text : texts) out << text.replace(edition.replace, edition.with);
    return out;
}

QStringList ToSimplified(const QStringList& texts) { return ToSimplifiedWith(texts, "t2s.json"); }

// All texts go through a single opencc process as one stream of lines and are cut apart again by
// line counts. A text must therefore hold its breaks as CR LF: a bare \n would add an output line
// that was not counted and end in the line count error.
QStringList ToSimplifiedWith(const QStringList& texts, const QString& config) {
    // One line per text line; CR LF inside a text is restored afterwards.
    QStringList lines;
    // Lines per text, needed to regroup the output. "A CR LF B" and "C" give the lines A, B, C and
    // the counts 2 and 1. An empty text still counts as one line and so keeps its place.
    std::vector<int> lineCounts;
    for (const QString& t : texts) {
        const QStringList parts = t.split("\r\n");
        lineCounts.push_back(static_cast<int>(parts.size()));
        lines += parts;
    }
    QProcess opencc;
    opencc.start("opencc", {"-c", config});
    // Waited for to its end, however long a busy machine makes it take.
    if (!opencc.waitForStarted(-1))
        throw std::runtime_error("cannot run opencc (install the Debian package opencc)");
    opencc.write((lines.join('\n') + '\n').toUtf8());
    // Closing the channel tells opencc that its input has ended; without it the unlimited wait
    // below could last forever.
    opencc.closeWriteChannel();
    if (!opencc.waitForFinished(-1) || opencc.exitStatus() != QProcess::NormalExit ||
        opencc.exitCode() != 0)
        throw std::runtime_error("opencc -c " + config.toStdString() + " failed: " +
                                 QString::fromUtf8(opencc.readAllStandardError()).toStdString());
    QStringList converted = QString::fromUtf8(opencc.readAllStandardOutput()).split('\n');
    // The final newline leaves one empty piece after the split. Just that one is removed, so an
    // empty last text survives.
    if (!converted.isEmpty() && converted.back().isEmpty()) converted.removeLast();
    if (converted.size() != lines.size())
        throw std::runtime_error("opencc gave a different number of lines than it was given");
    QStringList out;
    int at = 0;
    for (const int n : lineCounts) {
        out << converted.mid(at, n).join("\r\n");
        at += n;
    }
    return out;
}

// Works on a copy, so one sample as read can serve for several editions. Anchors are converted in
// the same call as the verses and headings they are searched in; labels, places, codes and ids
// stay untouched, since the rows find each other by them.
ChineseSample ConvertSample(const ChineseSample& sample,
                            const std::function<QStringList(const QStringList&)>& convert) {
    ChineseSample out = sample;
    // Pointers into the vectors of `out`, which must not grow or shrink until the results are
    // written back. Texts and results are matched by position alone.
    std::vector<QString*> fields;
    for (auto& v : out.verses) fields.push_back(&v.content);
    for (auto& p : out.paragraphs) fields.push_back(&p.title);
    for (auto& m : out.marks) fields.push_back(&m.anchor);
    for (auto& c : out.comments) fields.push_back(&c.content);
    QStringList texts;
    for (const QString* f : fields) texts << *f;
    const QStringList converted = convert(texts);
    if (converted.size() != texts.size()) throw std::runtime_error("text conversion lost texts");
    for (size_t i = 0; i < fields.size(); ++i) *fields[i] = converted[static_cast<int>(i)];
    return out;
}

// The order of the steps matters: paragraphs are checked against the verses, and marks need the
// verses, the paragraphs and the footnote ids. Rows are remembered by index and not by pointer,
// because the row vectors grow while they are filled.
VersionText BuildChineseVersion(const ChineseSample& s) {
    VersionText text;
    // Verses, and where each one sits, for the marks.
    std::map<std::tuple<int, int, QString>, size_t> verseAt;
    for (const auto& v : s.verses) {
        // The books array has 67 slots with 1 to 66 in use, so this check must come before the
        // book number is used as an index.
        if (v.book < 1 || v.book > 66) throw SourceError(s.versesFile, v.line, "book must be 1 to 66");
        auto& rows = text.books[v.book].verses;
        if (verseAt.count({v.book, v.chapter, v.label}))
            throw SourceError(s.versesFile, v.line, "verse given twice");
        verseAt[{v.book, v.chapter, v.label}] = rows.size();
        rows.push_back({v.chapter, v.label, v.content, {}});
    }
    std::map<std::tuple<int, int, int>, size_t> paragraphAt;
    for (const auto& p : s.paragraphs) {
        if (p.book < 1 || p.book > 66) throw SourceError(s.paragraphsFile, p.line, "book must be 1 to 66");
        // Empty items are skipped, so a paragraph with a heading and no verses is accepted. An
        // item for part of a verse is looked up by its label.
        for (const QString& item : p.paragh.split(',', Qt::SkipEmptyParts))
            if (!verseAt.count({p.book, p.chapter, LabelOfItem(item)}))
                throw SourceError(s.paragraphsFile, p.line, "item \"" + item + "\" names a verse the sample lacks");
        auto& rows = text.books[p.book].paragraphs;
        paragraphAt[{p.book, p.chapter, p.number}] = rows.size();
        rows.push_back({p.chapter, p.number, p.title, p.paragh, {}});
    }
    std::set<QString> commentIds;
    for (const auto& c : s.comments) {
        // Footnote marks come from the source as finished positions, not as anchors, so they are
        // checked against the footnote text here.
        CheckMarkLines(s.commentsFile, c.line, c.content, c.tagmark);
        commentIds.insert(c.id);
        text.comments.push_back({c.id, c.chpver, c.content, c.tagmark});
    }

    // Marks are gathered per target first and joined at the end, since the marks of one verse may
    // be scattered over the source. Both arrays are indexed by book number.
    std::map<size_t, std::vector<PlacedMark>> verseMarks[67];
    std::map<std::pair<size_t, int>, std::vector<PlacedMark>> titleMarks[67];
    // "T003:001:2" means chapter 3, paragraph 1, second heading line. Any other place is read as
    // chapter:verse, such as "3:16".
    static const QRegularExpression headingPlace(R"(^T(\d{3}):(\d{3}):(\d+)$)");
    for (const auto& m : s.marks) {
        if (m.book < 1 || m.book > 66) throw SourceError(s.marksFile, m.line, "book must be 1 to 66");
        QString target;
        const auto heading = headingPlace.match(m.place);
        size_t verseIndex = 0, paragraphIndex = 0;
        int headingLine = 0;
        if (heading.hasMatch()) {
            const auto key = std::make_tuple(m.book, heading.captured(1).toInt(), heading.captured(2).toInt());
            if (!paragraphAt.count(key)) throw SourceError(s.marksFile, m.line, "no such paragraph");
            paragraphIndex = paragraphAt[key];
            const QStringList lines = text.books[m.book].paragraphs[paragraphIndex].title.split("\r\n");
            headingLine = heading.captured(3).toInt();
            if (headingLine < 1 || headingLine > lines.size())
                throw SourceError(s.marksFile, m.line, "the heading has no such line");
            // Heading marks count from the start of their own line, not from the start of the
            // whole title.
            target = lines[headingLine - 1];
        } else {
            const auto [chapter, label] = ChapterAndLabel(s.marksFile, m.line, m.place);
            if (!verseAt.count({m.book, chapter, label}))
                throw SourceError(s.marksFile, m.line, "no such verse in the sample");
            verseIndex = verseAt[{m.book, chapter, label}];
            target = text.books[m.book].verses[verseIndex].content;
        }
        // A count of 0 or less means the first occurrence. An empty anchor is refused, because a
        // search for it would match anywhere.
        const qsizetype at = m.anchor.isEmpty() ? -1 : FindNth(target, m.anchor, std::max(m.nth, 1));
        if (at < 0)
            throw SourceError(s.marksFile, m.line, "\"" + m.anchor + "\" is not in \"" + target + "\"");
        PlacedMark placed{static_cast<int>(at), static_cast<int>(m.anchor.size()), m.code.toUpper()};
        if (placed.code.startsWith('C')) {
            const qsizetype dash = placed.code.indexOf('-');
            // A dash before index 2 would leave no label between "C" and "-", and a missing dash
            // gives -1, so one test refuses both.
            if (dash < 2 || !commentIds.count(placed.code.mid(dash + 1)))
                throw SourceError(s.marksFile, m.line, "footnote marker without its comment row");
            placed.start += placed.length;  // the label stands after the anchor
            // The mark covers the label and not the anchor. For code "Ca-43:003:016:01" on a
            // two-character anchor at 4, the dash is at 2, so the mark starts at 6 with length 1.
            placed.length = static_cast<int>(dash - 1);
            // The code was put in upper case above; the label between "C" and the dash goes back
            // to lower case.
            placed.code = "C" + m.code.mid(1, dash - 1).toLower() + placed.code.mid(dash);
        }
        if (heading.hasMatch()) titleMarks[m.book][{paragraphIndex, headingLine}].push_back(placed);
        else verseMarks[m.book][verseIndex].push_back(placed);
    }
    for (int b = 1; b <= 66; ++b) {
        for (auto& [index, marks] : verseMarks[b]) text.books[b].verses[index].marks = JoinMarks(marks);
        // The map is ordered by paragraph and then by heading line, so the lines of one heading
        // are appended in ascending order, each with its number in front, as in "2)0,3,code".
        for (auto& [where, marks] : titleMarks[b]) {
            QString& lines = text.books[b].paragraphs[where.first].titleMarks;
            if (!lines.isEmpty()) lines += "\r\n";
            lines += QString("%1)").arg(where.second) + JoinMarks(marks);
        }
    }
    return text;
}

// Sections follow the order of the source rows, and each range ends where the next section begins,
// so the paragraphs of a chapter must stand in reading order in the source.
QString BuildOutlineText(const ChineseSample& s, int book) {
    std::map<int, int> lastVerse;
    for (const auto& v : s.verses)
        if (v.book == book) lastVerse[v.chapter] = std::max(lastVerse[v.chapter], LeadingNumber(v.label));
    QStringList lines;
    for (const auto& [chapter, last] : lastVerse) {
        lines << QString("<chp>%1</chp>").arg(chapter);
        struct Section { QString title; int first; };
        std::vector<Section> sections;
        for (const auto& p : s.paragraphs) {
            // Paragraphs without a heading open no section; their verses fall into the range of
            // the heading before them.
            if (p.book != book || p.chapter != chapter || p.title.isEmpty()) continue;
            QStringList titleLines = p.title.split("\r\n");
            QString caption = titleLines.takeFirst();
            // Heading lines A, B and C become "A（B，C）".
            if (!titleLines.isEmpty()) caption += "（" + titleLines.join("，") + "）";
            // The paragraph's first item gives the first verse: "5:20-0,6" gives 5. An empty item
            // list gives 0, which is raised to 1.
            sections.push_back({caption, std::max(1, LeadingNumber(p.paragh))});
        }
        for (size_t i = 0; i < sections.size(); ++i) {
            // With headings at verses 1 and 16 in a chapter of 21 verses, the ranges are 1-15 and
            // 16-21. If the next heading starts in the same verse or the one after, `end` does not
            // pass `first` and the single verse number is written.
            const int end = i + 1 < sections.size() ? sections[i + 1].first - 1 : last;
            const QString range = end > sections[i].first
                                      ? QString("%1-%2").arg(sections[i].first).arg(end)
                                      : QString::number(sections[i].first);
            lines << sections[i].title + "<fr>" + range + "</fr>";
        }
    }
    return lines.join("\r\n");
}

}  // namespace databuilder
