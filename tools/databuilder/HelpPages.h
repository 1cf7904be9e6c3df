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
// ".html".
//
// The Markdown understood is the small part the guide uses: "#" to "###"
// headings, paragraphs, "-" and "1." lists (one level; an indented line goes
// on with its item), tables of "|" rows with a "|---|" line under the header,
// and inline `code`, **bold**, *italics* and [text](link). Everything else is
// text, escaped.
#include "tools/databuilder/BuildContext.h"

#include <QString>
#include <functional>

namespace databuilder {

// The page's body (no <html> around it). `uiText` gives UI text N.
QString GuideBodyHtml(const QString& markdown, const std::function<QString(int)>& uiText);

// A whole page: language tag, title (the first heading), style, body.
QString GuidePageHtml(const QString& markdown, const QString& language, const std::function<QString(int)>& uiText);

// Writes the three pages into ctx.dataDir + "help/". Throws SourceError for a
// missing source or an unknown UI text, std::runtime_error when opencc fails.
void WriteHelpPages(const BuildContext& ctx);

}  // namespace databuilder
