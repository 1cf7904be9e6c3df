#pragma once
// The Chinese sample (whole chapters of the 1919 Chinese Union text) from its
// text sources in sources/bible/: verses, paragraphs with headings, marks
// placed by the text they cover, and footnotes. One set of sources gives both
// editions in traditional and simplified characters; both store God as
// "　神", which the program shows as "上帝" in cunpgod.
#include "tools/databuilder/BibleTextsModel.h"
#include "tools/databuilder/TsvSource.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace databuilder {

struct ChineseSample {
    struct Verse { int book; int chapter; QString label; QString content; int line; };
    struct Paragraph { int book; int chapter; int number; QString title; QString paragh; int line; };
    struct Mark { int book; QString place; QString anchor; int nth; QString code; int line; };
    struct Comment { QString id; QString chpver; QString content; QString tagmark; int line; };

    QString versesFile, paragraphsFile, marksFile, commentsFile;
    std::vector<Verse> verses;
    std::vector<Paragraph> paragraphs;
    std::vector<Mark> marks;
    std::vector<Comment> comments;
};

// How an edition differs from the typed text: `replace` becomes `with`.
struct ChineseEdition {
    QString replace;
    QString with;
};

// Reads cunp_verses.tsv, cunp_paragraphs.tsv, cunp_marks.tsv and
// cunp_comments.tsv from `dir`. Throws SourceError (file and line).
ChineseSample ReadChineseSample(const QString& dir);

// Reads cunp_editions.tsv: edition identifier -> its differences.
std::map<QString, ChineseEdition> ReadChineseEditions(const QString& dir);

// Applies `convert` to every text of the sample (verses, headings, anchors,
// footnotes) at once; the marks follow because they are placed by anchor.
ChineseSample ConvertSample(const ChineseSample& sample,
                            const std::function<QStringList(const QStringList&)>& convert);

// The edition's replacement, as a conversion for ConvertSample.
QStringList ApplyEdition(const ChineseEdition& edition, const QStringList& texts);

// Traditional to simplified characters with opencc ("opencc -c t2s.json",
// run once for all texts). Throws std::runtime_error when opencc fails.
QStringList ToSimplified(const QStringList& texts);
// The same with another of opencc's conversions, such as "tw2sp.json", which
// also takes Taiwan's words to the mainland's (視窗 to 窗口).
QStringList ToSimplifiedWith(const QStringList& texts, const QString& config);

// The version text of the sample. Throws SourceError naming the source line
// of an anchor that is not in its verse, a place or paragraph item naming a
// verse the sample lacks, a footnote marker without its "comment" row, or a
// footnote mark outside its line.
VersionText BuildChineseVersion(const ChineseSample& sample);

// The outline text of a book ("outline_" table format): a chapter line
// "<chp>n</chp>" per chapter of the sample, and per heading a section line
// "title<fr>first-last</fr>" covering the verses up to the next heading.
// Heading lines after the first go in brackets. Empty for books without verses.
QString BuildOutlineText(const ChineseSample& sample, int book);

}  // namespace databuilder
