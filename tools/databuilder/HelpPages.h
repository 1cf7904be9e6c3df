#pragma once
// The user guide: Markdown sources in sources/help/ (guide.en.md and
// guide.zh-Hant.md) built into HTML pages in the data folder's "help/"
// (guide.en.html, guide.zh-Hant.html, and guide.zh-Hans.html made from the
// traditional source with opencc). The program's help button opens the page
// of the reader's locale.
//
// The sources name the interface's labels as {{ui N}}: the page takes UI text
// N from sources/main/string.tsv in its own script (Big5 column for the
// traditional page, GB column for the others), so a label reads exactly as
// the program shows it. Links to another guide's ".md" become links to its
// ".html". A text written {{keep TEXT}} stands as TEXT in every page, in
// the simplified one too (a traditional search example beside its simplified
// form).
//
// The simplified page is the traditional source through opencc's
// Taiwan-to-mainland conversion (tw2sp), then the glossary
// sources/help/mainland-words.tsv for the words that conversion leaves in
// Taiwan's usage.
//
// The Markdown understood is the small part the guide uses: "#" to "###"
// headings, paragraphs, "-" and "1." lists (one level; an indented line goes
// on with its item), tables of "|" rows with a "|---|" line under the header,
// blocks of lines between two "```" lines (taken as they stand), and inline
// `code`, **bold**, *italics* and [text](link). Everything else is text,
// escaped.
#include "tools/databuilder/BuildContext.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace databuilder {

// The page's body (no <html> around it). `uiText` gives UI text N.
QString GuideBodyHtml(const QString& markdown, const std::function<QString(int)>& uiText);

// A whole page: language tag, title (the first heading), style, body.
QString GuidePageHtml(const QString& markdown, const QString& language, const std::function<QString(int)>& uiText);

// The glossary of mainland words: (Taiwan word, mainland word) pairs, longer
// Taiwan words first. Throws SourceError for an unreadable file.
std::vector<std::pair<QString, QString>> MainlandWords(const QString& path);

// `text` with every glossary word replaced, in one pass from the start (at
// each place the first, thus longest, word that stands there).
QString WithMainlandWords(QString text, const std::vector<std::pair<QString, QString>>& words);

// The simplified guide's Markdown from the traditional source: {{keep}}
// texts set aside, tw2sp, the glossary, the kept texts put back. Throws
// std::runtime_error when opencc fails.
QString SimplifiedGuide(const QString& traditional, const std::vector<std::pair<QString, QString>>& words);

// Writes the three pages into ctx.dataDir + "help/". Throws SourceError for a
// missing source or an unknown UI text, std::runtime_error when opencc fails.
void WriteHelpPages(const BuildContext& ctx);

}  // namespace databuilder
