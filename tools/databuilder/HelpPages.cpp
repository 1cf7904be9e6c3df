/*
 * Turns the guide's Markdown into standalone HTML pages. WriteHelpPages reads both sources, makes
 * the simplified one with SimplifiedGuide, and sends each through GuidePageHtml. There WithUiTexts
 * first fills in the interface labels, then BodyWriter takes the text line by line, holding the
 * lines of an open paragraph or list item until it ends, and Inline turns marks into tags and
 * escapes the rest. Labels are filled in after the simplified conversion, so it never touches
 * them.
 */
#include "tools/databuilder/HelpPages.h"

#include "tools/databuilder/BibleTextsChinese.h"
#include "tools/databuilder/TsvSource.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <map>

namespace databuilder {

namespace {

QString Escaped(const QString& text) { return text.toHtmlEscaped(); }

// A guide's own links lead to its pages, not to their sources.
QString PageLink(const QString& href) {
    // A link with a colon or slash before its ".md" is no guide page and stays as it is. A
    // fragment is carried over: "guide.en.md#search" becomes "guide.en.html#search".
    static const QRegularExpression source("^([^:/]+)\\.md(#.*)?$");
    const QRegularExpressionMatch m = source.match(href);
    return m.hasMatch() ? m.captured(1) + ".html" + m.captured(2) : href;
}

// Inline marks of one piece of text; code spans are taken as they stand.
QString Inline(const QString& text) {
    // Groups 1 to 3 are code, bold and italics, 4 and 5 a link's text and target. Each needs at
    // least one character, so a captured length above zero tells which form matched, and a match
    // with none of the first three is a link. Bold, italics and link text go through Inline again,
    // so marks nest.
    static const QRegularExpression token("`([^`]+)`|\\*\\*(.+?)\\*\\*|\\*([^*]+)\\*|\\[([^\\]]+)\\]\\(([^)\\s]+)\\)");
    QString html;
    qsizetype at = 0;
    for (auto it = token.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += Escaped(text.mid(at, m.capturedStart() - at));
        if (m.capturedLength(1)) html += "<code>" + Escaped(m.captured(1)) + "</code>";
        else if (m.capturedLength(2)) html += "<strong>" + Inline(m.captured(2)) + "</strong>";
        else if (m.capturedLength(3)) html += "<em>" + Inline(m.captured(3)) + "</em>";
        else html += "<a href=\"" + Escaped(PageLink(m.captured(5))) + "\">" + Inline(m.captured(4)) + "</a>";
        at = m.capturedEnd();
    }
    return html + Escaped(text.mid(at));
}

// Lines of one paragraph or item joined: a blank between words, none
// between two characters beyond ASCII (Chinese has no blanks).
QString JoinLines(const QStringList& lines) {
    QString joined;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        // The first line gets no blank before it. After that both neighbours must lie beyond ASCII
        // to be glued: "窗" and "口" give "窗口", while "窗" and "menu" give "窗 menu".
        const bool glued = joined.isEmpty() || (joined.back().unicode() > 0x7F && line.front().unicode() > 0x7F);
        joined += (glued ? "" : " ") + line;
    }
    return joined;
}

QStringList TableCells(const QString& row) {
    QString inner = row.trimmed();
    // The outer bars go first, or split would give an empty cell at each end: "| a | b |" gives
    // "a" and "b", and "| a | |" keeps its empty second cell.
    if (inner.startsWith('|')) inner.remove(0, 1);
    if (inner.endsWith('|')) inner.chop(1);
    QStringList cells = inner.split('|');
    for (QString& cell : cells) cell = cell.trimmed();
    return cells;
}

bool IsTableRule(const QString& line) {
    // Each cell must be at least three hyphens, with a colon allowed at either end: "|---|:---:|"
    // is a rule, "|--|" and "|---|x|" are ordinary rows.
    static const QRegularExpression rule("^\\s*\\|?\\s*:?-{3,}:?\\s*(\\|\\s*:?-{3,}:?\\s*)*\\|?\\s*$");
    return rule.match(line).hasMatch();
}

// The {{ui N}} labels replaced by the texts; an unknown number is a fault of
// the source.
QString WithUiTexts(const QString& raw, const std::function<QString(int)>& uiText) {
    static const QRegularExpression keep("\\{\\{keep ([^}]*)\\}\\}");
    const QString markdown = QString(raw).replace(keep, "\\1");
    static const QRegularExpression label("\\{\\{ui (\\d+)\\}\\}");
    QString out;
    qsizetype at = 0;
    for (auto it = label.globalMatch(markdown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += markdown.mid(at, m.capturedStart() - at) + uiText(m.captured(1).toInt());
        at = m.capturedEnd();
    }
    return out + markdown.mid(at);
}

enum class Block { None, Paragraph, List, Table, Code };

// Takes the lines in order through Line; Html ends the last open block and returns the result. At
// most one block is open at a time, named by block_. Paragraph and item text waits in pending_ so
// that it is joined before Inline sees it, which lets bold or a link run over a line end.
class BodyWriter {
public:
    QString Html() {
        Close();
        return html_;
    }

    void Line(const QString& line) {
        static const QRegularExpression heading("^(#{1,3})\\s+(.*)$");
        static const QRegularExpression bullet("^-\\s+(.*)$");
        static const QRegularExpression numbered("^\\d+\\.\\s+(.*)$");
        const QString trimmed = line.trimmed();
        // The order of the tests matters. The fence comes first, or a code block could not end;
        // code comes next, so blank lines and lines beginning with "#" or "-" inside it stay as
        // text.
        if (trimmed.startsWith("```")) return Fence();
        if (block_ == Block::Code) {
            html_ += Escaped(line) + "\n";  // commands to copy: taken line by line as they stand
            return;
        }
        if (trimmed.isEmpty()) return Close();
        // Headings and list marks are matched on the untrimmed line, so they count only at its
        // very start; an indented "- x" under an item goes on with that item as text.
        if (const auto m = heading.match(line); m.hasMatch()) {
            Close();
            const QString level = QString::number(m.captured(1).size());
            html_ += "<h" + level + ">" + Inline(m.captured(2).trimmed()) + "</h" + level + ">\n";
            return;
        }
        if (trimmed.startsWith('|')) return TableRow(trimmed);
        const auto b = bullet.match(line);
        const auto n = numbered.match(line);
        if (b.hasMatch() || n.hasMatch()) return Item(b.hasMatch() ? "ul" : "ol", (b.hasMatch() ? b : n).captured(1));
        if (block_ == Block::List && line.startsWith(' ')) {
            pending_ << trimmed;  // goes on with the item
            return;
        }
        if (block_ != Block::Paragraph) Close();
        block_ = Block::Paragraph;
        pending_ << trimmed;
    }

private:
    void Fence() {
        if (block_ == Block::Code) {
            html_ += "</code></pre>\n";
            block_ = Block::None;
            return;
        }
        Close();
        block_ = Block::Code;
        html_ += "<pre><code>";
    }

    void Item(const QString& list, const QString& text) {
        // A change from bullets to numbers starts a new list; the same kind only flushes the item
        // before. The new text then waits for indented lines: "- a", "  b", "- c" give the items
        // "a b" and "c". A blank line closes the list, so a numbered item after it counts from 1
        // again, as the written number is not kept.
        if (block_ != Block::List || list_ != list) {
            Close();
            block_ = Block::List;
            list_ = list;
            html_ += "<" + list + ">\n";
        } else {
            FlushItem();
        }
        pending_ << text;
    }

    void FlushItem() {
        if (!pending_.isEmpty()) html_ += "<li>" + Inline(JoinLines(pending_)) + "</li>\n";
        pending_.clear();
    }

    void TableRow(const QString& row) {
        if (block_ != Block::Table) {
            Close();
            block_ = Block::Table;
            html_ += "<table>\n";
            headerDone_ = false;
        }
        // The rule line writes nothing itself; it switches later rows from th to td. A table
        // without one has header cells throughout.
        if (IsTableRule(row)) {
            headerDone_ = true;
            return;
        }
        const QString cell = headerDone_ ? "td" : "th";
        html_ += "<tr>";
        for (const QString& text : TableCells(row)) html_ += "<" + cell + ">" + Inline(text) + "</" + cell + ">";
        html_ += "</tr>\n";
    }

    // Does nothing when no block is open, so callers need not ask first. A code block still open
    // at the end of the text is ended here too.
    void Close() {
        switch (block_) {
            case Block::Paragraph: html_ += "<p>" + Inline(JoinLines(pending_)) + "</p>\n"; break;
            case Block::List:
                FlushItem();
                html_ += "</" + list_ + ">\n";
                break;
            case Block::Table: html_ += "</table>\n"; break;
            case Block::Code: html_ += "</code></pre>\n"; break;
            case Block::None: break;
        }
        pending_.clear();
        block_ = Block::None;
    }

    QString html_;
    Block block_ = Block::None;
    QString list_;
    QStringList pending_;
    bool headerDone_ = false;
};

QString FirstHeading(const QString& markdown) {
    static const QRegularExpression heading("^#\\s+(.*)$", QRegularExpression::MultilineOption);
    return heading.match(markdown).captured(1).trimmed();
}

constexpr char kStyle[] =
    "body{max-width:46em;margin:1.5em auto;padding:0 1em;font-family:sans-serif;line-height:1.6;color:#082034}"
    "h1,h2,h3{color:#3a6b95}table{border-collapse:collapse;margin:.5em 0}"
    "th,td{border:1px solid #8c9fad;padding:.25em .6em;text-align:left;vertical-align:top}"
    "th{background:#d6dde3}code{background:#eef1f4;padding:0 .2em}pre{background:#eef1f4;padding:.5em;overflow-x:auto}";

QByteArray ReadSource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw SourceError(path, 0, "cannot read: " + file.errorString());
    return file.readAll();
}

void WritePage(const QString& path, const QString& html) {
    QFile file(path);
    const QByteArray bytes = html.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw SourceError(path, 0, "cannot write: " + file.errorString());
}

// UI text N in one column of string.tsv; SourceError for a number it lacks.
std::function<QString(int)> UiTexts(const QString& stringTable, const QString& column, const QString& guide) {
    const TsvTable table = ReadTsv(stringTable);
    std::map<int, QString> texts;
    // A code listed twice keeps the text of its later row. The function returned owns a copy of
    // the map, so it stays valid after the table is gone.
    for (const TsvRow& row : table.Rows()) texts[int(table.Long(row, "code"))] = table.Text(row, column);
    return [texts, guide](int code) {
        const auto it = texts.find(code);
        if (it == texts.end()) throw SourceError(guide, 0, "no UI text " + QString::number(code));
        return it->second;
    };
}

}  // namespace

std::vector<std::pair<QString, QString>> MainlandWords(const QString& path) {
    const TsvTable table = ReadTsv(path);
    std::vector<std::pair<QString, QString>> words;
    for (const TsvRow& row : table.Rows()) words.emplace_back(table.Text(row, "taiwan"), table.Text(row, "mainland"));
    // Longest first lets the first match win in WithMainlandWords; the sort is stable, so words of
    // equal length keep the file's order.
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return words;
}

QString WithMainlandWords(QString text, const std::vector<std::pair<QString, QString>>& words) {
    // One pass over the text: a word put in is never looked at again.
    QString out;
    for (qsizetype at = 0; at < text.size();) {
        const auto word = std::find_if(words.begin(), words.end(), [&](const auto& w) {
            // An empty word would match everywhere and move the position by 0, so the loop would
            // not end; it is skipped. With the pairs AB to X and A to Y, in that order, "ABA"
            // gives "XY".
            return !w.first.isEmpty() && QStringView(text).mid(at).startsWith(w.first);
        });
        if (word == words.end()) {
            out += text[at++];
            continue;
        }
        out += word->second;
        at += word->first.size();
    }
    return out;
}

QString SimplifiedGuide(const QString& traditional, const std::vector<std::pair<QString, QString>>& words) {
    // {{keep ...}} texts are set aside as numbered marks opencc passes through.
    static const QRegularExpression kept("\\{\\{keep ([^}]*)\\}\\}");
    QStringList keptTexts;
    QString marked;
    qsizetype at = 0;
    for (auto it = kept.globalMatch(traditional); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Each text's number is its place in keptTexts: "{{keep A}}, {{keep B}}" becomes "{{keep
        // 0}}, {{keep 1}}", and A and B wait in the list until the glossary is done too.
        marked += traditional.mid(at, m.capturedStart() - at) + "{{keep " + QString::number(keptTexts.size()) + "}}";
        keptTexts << m.captured(1);
        at = m.capturedEnd();
    }
    marked += traditional.mid(at);
    // The glossary is matched against opencc's output, so its Taiwan column must hold the words as
    // they read after that conversion, in simplified characters.
    const QString converted = WithMainlandWords(ToSimplifiedWith(marked.split('\n'), "tw2sp.json").join('\n'), words);
    static const QRegularExpression mark("\\{\\{keep (\\d+)\\}\\}");
    QString out;
    at = 0;
    for (auto it = mark.globalMatch(converted); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += converted.mid(at, m.capturedStart() - at) + keptTexts.value(m.captured(1).toInt());
        at = m.capturedEnd();
    }
    return out + converted.mid(at);
}

QString GuideBodyHtml(const QString& markdown, const std::function<QString(int)>& uiText) {
    BodyWriter writer;
    for (const QString& line : WithUiTexts(markdown, uiText).split('\n')) writer.Line(QString(line).remove('\r'));
    return writer.Html();
}

QString GuidePageHtml(const QString& markdown, const QString& language, const std::function<QString(int)>& uiText) {
    return "<!DOCTYPE html>\n<html lang=\"" + language + "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           Escaped(WithUiTexts(FirstHeading(markdown), uiText)) + "</title>\n<style>" + kStyle +
           "</style>\n</head>\n<body>\n" + GuideBodyHtml(markdown, uiText) + "</body>\n</html>\n";
}

void WriteHelpPages(const BuildContext& ctx) {
    const QDir sources(ctx.sourceDir);
    const QString helpDir = QDir(ctx.dataDir).filePath("help");
    if (!QDir().mkpath(helpDir)) throw SourceError(helpDir, 0, "cannot create the help folder");
    const QString strings = sources.filePath("main/string.tsv");
    const QString english = sources.filePath("help/guide.en.md");
    const QString traditional = sources.filePath("help/guide.zh-Hant.md");
    // Both sources are read before any page is written, so a missing one leaves the old pages
    // alone.
    const QString englishText = QString::fromUtf8(ReadSource(english));
    const QString traditionalText = QString::fromUtf8(ReadSource(traditional));
    // The interface in any other locale reads the GB column: so does the English page.
    WritePage(QDir(helpDir).filePath("guide.en.html"),
              GuidePageHtml(englishText, "en", UiTexts(strings, "gbstring", english)));
    WritePage(QDir(helpDir).filePath("guide.zh-Hant.html"),
              GuidePageHtml(traditionalText, "zh-Hant", UiTexts(strings, "big5string", traditional)));
    // The simplified page speaks as the simplified interface does (窗口, 菜单).
    WritePage(QDir(helpDir).filePath("guide.zh-Hans.html"),
              GuidePageHtml(SimplifiedGuide(traditionalText, MainlandWords(sources.filePath("help/mainland-words.tsv"))),
                            "zh-Hans", UiTexts(strings, "gbstring", traditional)));
}

}  // namespace databuilder
