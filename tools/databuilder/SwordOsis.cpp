/*
 * Splits OSIS markup into runs of text and tags and rebuilds plain text from them, noting where
 * notes, headings, paragraphs and supplied words stood. Tokenize drives everything through two
 * callbacks; in ConvertVerse these share the note and title depths, which decide where a run of
 * text goes. Verse text only grows, through TextBuilder, so an offset taken on the way stays valid
 * until the end, where Finish may cut trailing blanks and the offsets are clamped to match. The
 * title readers for chapters and books pick out title elements by pattern and pass their contents
 * to PlainText.
 */
#include "tools/databuilder/SwordOsis.h"

#include <QRegularExpression>
#include <algorithm>

namespace databuilder::sword {

namespace {

// One tag as found in the markup. The attributes are not parsed up front: `raw` keeps the whole
// tag, and Attr and Has search it on demand.
struct Tag {
    QString name;
    bool closing = false;
    bool selfClosing = false;
    QString raw;

    QString Attr(const QString& key) const {
        const QRegularExpression re("\\b" + key + "=\"([^\"]*)\"");
        const auto m = re.match(raw);
        return m.hasMatch() ? m.captured(1) : QString();
    }
    // The leading blank makes this match a whole attribute name only, so "sID" is not found inside
    // a longer name.
    bool Has(const QString& key) const { return raw.contains(" " + key + "=\""); }
};

Tag ParseTag(const QString& raw) {
    Tag t;
    t.raw = raw;
    QString body = raw.mid(1, raw.size() - 2).trimmed();
    if (body.startsWith('/')) {
        t.closing = true;
        body.remove(0, 1);
    }
    if (body.endsWith('/')) t.selfClosing = true;
    // The name ends at a blank or a slash: `<lb type="x-p"/>` gives "lb", and `<lb/>` also gives
    // "lb" rather than "lb/".
    qsizetype end = 0;
    while (end < body.size() && !body[end].isSpace() && body[end] != '/') ++end;
    t.name = body.left(end);
    return t;
}

// Decodes in a single pass, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;", not
// "<". Names outside the five handled here stay as they were written.
QString DecodeEntities(const QString& text) {
    if (!text.contains('&')) return text;
    static const QRegularExpression entity("&(#x[0-9a-fA-F]+|#[0-9]+|[a-z]+);");
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.startsWith("#x")) out += QChar(name.mid(2).toUInt(nullptr, 16));
        else if (name.startsWith('#')) out += QChar(name.mid(1).toUInt());
        else out += m.captured(0);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

// Some modules leave USFM character markers in the text ("\\nd LORD").
QString StripUsfmMarkers(const QString& text) {
    if (!text.contains('\\')) return text;
    // Matches a backslash, an optional plus, lower-case letters, optional digits, an optional
    // closing star and one following blank, so "\q1 Text" becomes "Text".
    static const QRegularExpression marker(R"(\\\+?[a-z]+[0-9]*\*? ?)");
    return QString(text).remove(marker);
}

// Calls `onText` for every run of text and `onTag` for every tag, in order.
template <typename TextFn, typename TagFn>
void Tokenize(const QString& markup, TextFn onText, TagFn onTag) {
    qsizetype i = 0;
    while (i < markup.size()) {
        const qsizetype open = markup.indexOf('<', i);
        if (open < 0) {
            onText(DecodeEntities(markup.mid(i)));
            break;
        }
        // Entities are decoded only after the split at "<", so an encoded "&lt;" in the text is
        // not taken for the start of a tag.
        if (open > i) onText(DecodeEntities(markup.mid(i, open - i)));
        const qsizetype close = markup.indexOf('>', open);
        if (close < 0) {  // a stray "<": keep it as text
            onText(markup.mid(open));
            break;
        }
        onTag(ParseTag(markup.mid(open, close - open + 1)));
        i = close + 1;
    }
}

// Markers go first: removing one can leave two blanks side by side, which simplified() then joins.
QString Collapse(const QString& text) { return StripUsfmMarkers(text).simplified(); }

// True for characters that need a blank before a following word. Opening quotes and brackets are
// not among them, so a note between "(" and "word" still gives "(word".
bool ClosesWord(QChar c) {
    return c.isLetterOrNumber() || QStringLiteral(",.;:!?\u201D\u2019)").contains(c);
}

// Plain text with blanks collapsed as it grows, so offsets taken on the way
// are offsets in the final text.
class TextBuilder {
public:
    void Append(const QString& text) {
        for (const QChar c : text) {
            if (c.isSpace()) {
                // A blank is only remembered here and written before the next visible character.
                // Runs of blanks thus become one even across tags, and leading blanks vanish.
                pendingSpace_ = !out_.isEmpty() && !out_.endsWith(' ');
                afterNote_ = false;
                continue;
            }
            if (afterNote_ && !pendingSpace_ && c.isLetterOrNumber() && !out_.isEmpty() &&
                ClosesWord(out_.back()))
                pendingSpace_ = true;  // the module dropped the blank after a note
            afterNote_ = false;
            FlushSpace();
            out_ += c;
        }
    }
    // Leaves a pending blank out, so a note or a span end is placed right after the last visible
    // character.
    int Offset() const { return static_cast<int>(out_.size()); }
    // Where something starting here begins: after the blank that separates it.
    int StartOffset() {
        FlushSpace();
        return Offset();
    }
    void NoteEnded() { afterNote_ = true; }
    QString Finish() {
        while (out_.endsWith(' ')) out_.chop(1);
        return out_;
    }

private:
    void FlushSpace() {
        if (pendingSpace_ && !out_.isEmpty() && !out_.endsWith(' ')) out_ += ' ';
        pendingSpace_ = false;
    }
    QString out_;
    bool pendingSpace_ = false;
    bool afterNote_ = false;
};

// Comparing with the last break is enough because offsets arrive in ascending order. Several
// headings at one offset become lines of one break, and an empty `titleLine` marks a paragraph
// without a heading.
void AddBreak(std::vector<Break>& breaks, int offset, const QString& titleLine) {
    if (breaks.empty() || breaks.back().offset != offset) breaks.push_back(Break{offset, {}});
    if (!titleLine.isEmpty()) breaks.back().titleLines << titleLine;
}

bool IsParagraphStart(const Tag& t) {
    if (t.closing) return false;
    // Paragraphs are marked by a pair of empty div tags; only the one with sID starts a paragraph,
    // the other one ends it.
    if (t.name == "div") return t.Attr("type") == "x-p" && t.Has("sID");
    if (t.name == "lg") return t.Has("sID");
    if (t.name == "lb") return t.Attr("type") == "x-p";
    return false;
}

// Verse text; a pilcrow is the translators' paragraph mark: a paragraph
// start, not a character of the text.
void AppendVerseText(TextBuilder& out, std::vector<Break>& breaks, const QString& text) {
    // Each mark separates two runs, so every run but the first begins a paragraph. "end. ¶ Next"
    // gives "end. Next" with a break at 5, the second blank being dropped by Append.
    const QStringList runs = StripUsfmMarkers(text).split(QChar(0x00B6));
    for (int i = 0; i < runs.size(); ++i) {
        if (i > 0) AddBreak(breaks, out.StartOffset(), QString());
        out.Append(runs[i]);
    }
}

}  // namespace

QString PlainText(const QString& markup) {
    QString text;
    int noteDepth = 0;
    Tokenize(
        markup, [&](const QString& s) { if (noteDepth == 0) text += s; },
        [&](const Tag& t) {
            if (t.name != "note" || t.selfClosing) return;
            noteDepth += t.closing ? -1 : 1;
            // A closing tag without an opening one must not push the depth below zero, or the text
            // after it would be lost.
            noteDepth = std::max(noteDepth, 0);
        });
    return Collapse(text);
}

OsisVerse ConvertVerse(const QString& osis) {
    OsisVerse v;
    TextBuilder out;
    int noteDepth = 0;
    bool inNoteRef = false;
    Footnote note;
    int titleDepth = 0;
    QString title;
    std::vector<int> spanStarts;

    auto onText = [&](const QString& s) {
        // Notes are tested before titles, so a note inside a heading does not leak into the
        // heading's text.
        if (noteDepth > 0) {
            (inNoteRef ? note.reference : note.text) += s;
        } else if (titleDepth > 0) {
            title += s;
        } else {
            AppendVerseText(out, v.breaks, s);
        }
    };
    auto onTag = [&](const Tag& t) {
        if (t.name == "note" && !t.selfClosing) {
            if (!t.closing) {
                // Only the outermost note starts a footnote; the text of nested notes is gathered
                // into it.
                if (noteDepth++ == 0) {
                    note = Footnote{};
                    note.crossReference = t.Attr("type") == "crossReference";
                }
            } else if (noteDepth > 0 && --noteDepth == 0) {
                inNoteRef = false;
                // A note inside a heading stands in the text where the heading stands.
                note.offset = out.Offset();
                note.reference = Collapse(note.reference);
                note.text = Collapse(note.text);
                // A note with a reference but no text is dropped, yet NoteEnded is still called,
                // since the blank after it may be missing all the same.
                if (!note.text.isEmpty()) v.notes.push_back(note);
                out.NoteEnded();
            }
            return;
        }
        if (noteDepth > 0) {
            if (t.name == "reference" && !t.selfClosing) {
                if (t.closing) inNoteRef = false;
                else if (t.Attr("type") == "annotateRef") inNoteRef = true;
                else if (!note.text.isEmpty()) note.text += ' ';  // between references
            }
            return;
        }
        if (t.name == "title" && !t.selfClosing) {
            if (!t.closing) {
                if (titleDepth++ == 0) title.clear();
            } else if (titleDepth > 0 && --titleDepth == 0) {
                AddBreak(v.breaks, out.StartOffset(), Collapse(title));
            }
            return;
        }
        // Other tags inside a heading are ignored, so they can't add breaks or spans to the verse
        // text.
        if (titleDepth > 0) return;
        if (IsParagraphStart(t)) {
            AddBreak(v.breaks, out.StartOffset(), QString());
            return;
        }
        if (t.name == "transChange" && !t.selfClosing) {
            if (!t.closing) {
                // Starts are kept on a stack so nested elements pair up correctly; a closing tag
                // without a start is ignored below.
                spanStarts.push_back(out.StartOffset());
            } else if (!spanStarts.empty()) {
                const int start = spanStarts.back();
                spanStarts.pop_back();
                if (out.Offset() > start) v.spans.push_back(Span{start, out.Offset() - start, "INOTB"});
            }
        }
    };
    Tokenize(osis, onText, onTag);

    v.text = out.Finish();
    const int length = static_cast<int>(v.text.size());
    // Finish may have cut a blank that StartOffset had written: "end. ¶" puts a break at 5 while
    // the final text has 4 characters, so the break moves to 4.
    for (auto& b : v.breaks) b.offset = std::min(b.offset, length);
    for (auto& n : v.notes) n.offset = std::min(n.offset, length);
    for (auto& s : v.spans) s.length = std::min(s.start + s.length, length) - s.start;
    std::erase_if(v.spans, [](const Span& s) { return s.length <= 0; });
    // Merge breaks that clamping brought together.
    std::vector<Break> merged;
    for (const auto& b : v.breaks) {
        if (!merged.empty() && merged.back().offset == b.offset)
            merged.back().titleLines += b.titleLines;
        else
            merged.push_back(b);
    }
    v.breaks = merged;
    return v;
}

QStringList ChapterTitles(const QString& osis) {
    // The optional attribute part may not end in a slash, which keeps a self-closing title from
    // swallowing the text up to the next closing tag.
    static const QRegularExpression titleRe("<title(?:\\s[^>]*[^/])?>(.*?)</title>");
    QStringList lines;
    auto it = titleRe.globalMatch(osis);
    while (it.hasNext()) {
        const QString line = PlainText(it.next().captured(1));
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

QStringList BookTitleLines(const QString& osis) {
    // Main titles before the last book division are left out; without such a division the whole
    // markup is searched.
    const qsizetype book = osis.lastIndexOf("type=\"book\"");
    const QString rest = book < 0 ? osis : osis.mid(book);
    static const QRegularExpression mainTitle("<title\\b[^>]*type=\"main\"[^>]*>(.*?)</title>");
    QStringList lines;
    auto it = mainTitle.globalMatch(rest);
    while (it.hasNext()) {
        const QString line = PlainText(it.next().captured(1));
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

}  // namespace databuilder::sword
