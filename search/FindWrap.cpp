#include "search/FindWrap.h"

#include "mainwindow/MainFrm.h"
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "platform/CodePage.h"
#include "search/FindView.h"
#include "startup/Public.h"

#include <QStringList>
#include <algorithm>

namespace {

enum class Wrap { Chinese, English };

// What is being placed: verse text (runs with their own faces) or a caption.
struct Placing {
    WindowRec* r = nullptr;
    Wrap wrap = Wrap::English;
    bool caption = false;
    QString tags;                 // of the run or the caption
    platform::HFONT face = 0;     // selected for the run
};

LineEntry& CurrentMapLine() {
    FindViewState& v = FindView();
    return v.LineMap[size_t(v.LineMapCount)];
}

WordEntry& LastWord(WindowRec& r) { return r.Words[size_t(r.WordCount)]; }

void AppendWord(WindowRec& r, const QString& tags) {
    WordEntry word;
    word.X = ParseBas().CurX;
    word.Tags = tags;
    r.Words.push_back(std::move(word));
    ++r.WordCount;
}

void AddToWord(WindowRec& r, const QString& text, int width) {
    WordEntry& word = LastWord(r);
    word.Text += text;
    word.Width += width;
    ParseBas().CurX += width;
}

// Whether the current line holds any text yet (a tree mark or bullet does not count).
bool LineHasText(const WindowRec& r) {
    for (qint32 w = std::max<qint32>(CurrentMapLine().FirstWord, 1); w <= r.WordCount; ++w) {
        if (!r.Words[size_t(w)].Text.isEmpty()) return true;
    }
    return false;
}

void BreakLine(WindowRec& r, const QString& tags) {
    FindViewState& v = FindView();
    qint32& curX = ParseBas().CurX;
    curX = r.TextRect.W < r.Indent + r.CellWidth ? 0 : r.Indent;
    // A word holding text stays on the line it ends, even one measured 0 wide,
    // and so does a fixed piece without text (a tree mark, a bullet).
    if (!LastWord(r).Text.isEmpty() || LastWord(r).Width > 0) {
        CurrentMapLine().LastWord = r.WordCount;
        AppendWord(r, tags);
    } else {
        CurrentMapLine().LastWord = r.WordCount - 1;
    }
    WordEntry& word = LastWord(r);
    word.X = curX;
    word.Width = 0;
    word.Text.clear();
    word.Tags = tags;
    LineEntry line;
    line.FirstWord = r.WordCount;
    line.LastWord = r.WordCount - 1;
    v.LineMap.push_back(line);
    ++v.LineMapCount;
}

// Whether a Chinese character that does not fit may still end the line.
bool ChineseCharStays(const Placing& p, const QString& ch, int w) {
    const WindowRec& r = *p.r;
    const qint32 curX = ParseBas().CurX;
    const int room = r.LeftMargin + r.TextRect.W;
    if (IsRhzSign(ch)) return curX + w <= room + (p.caption ? 0 : 1);
    return curX + w <= room - w / 2.0;
}

// The face of verse-text codes: only the face changes, never the position.
platform::HFONT RunFace(const WindowRec& r, const QString& tags) {
    platform::HFONT face = r.FontNormal;
    bool bold = false;
    bool italic = false;
    for (const QStringView code : QStringView(tags).tokenize(u',')) {
        if (code == u"VERSE") face = r.FontSmall;
        else if (code == u"H1" || code == u"L1" || code == u"L2" || code == u"B") bold = true;
        else if (code == u"I") bold = italic = true;
    }
    if (italic) return bold ? r.FontBoldItalic : r.FontItalic;
    if (bold) return r.FontBold;
    return face;
}

int MeasureIn(platform::HFONT face, const QString& text) {
    const platform::HFONT selected = MemSurface().MemDCFont;
    SelectLayoutFont(face);
    const int width = MeasureLayoutText(text);
    SelectLayoutFont(selected);
    return width;
}

// The trailing word of the line goes to the next line ahead of ch; returns
// what is to be placed there.
QString CarryWord(const Placing& p, const QString& ch) {
    WindowRec& r = *p.r;
    const QString word = BreakEnglishLine();
    WordEntry& last = LastWord(r);
    if (!word.isEmpty() && !last.Text.isEmpty()) {
        last.Width = p.caption ? MeasureIn(p.face, last.Text) : MeasureIn(RunFace(r, last.Tags), last.Text);
    }
    return word + ch;
}

// Places `text` from CurX, breaking lines. What fits is placed at once: as
// widths add up by characters, this is what halving the text until it fits
// would place, piece by piece.
void PlaceText(Placing& p, const QString& text) {
    WindowRec& r = *p.r;
    qint32& curX = ParseBas().CurX;
    QString pending = text;
    while (!pending.isEmpty()) {
        int fitWidth = 0;
        const qsizetype fit = FittingLayoutPrefix(pending, r.TextRect.W - curX, fitWidth);
        if (fit == pending.size()) {
            AddToWord(r, pending, fitWidth);
            break;
        }
        if (fit > 0) AddToWord(r, pending.left(fit), fitWidth);
        // One character that does not fit.
        const qsizetype chEnd = fit + CharsToPositions(pending.mid(fit, 2), 1);
        pending.remove(0, fit);
        QString rest = pending.mid(chEnd - fit);
        pending.truncate(chEnd - fit);
        const int w = MeasureLayoutText(pending);
        bool appended = false;
        if (!LineHasText(r)) {
            // Nothing on the line: it is placed anyway, so wrapping always ends.
            appended = true;
        } else if (p.wrap == Wrap::Chinese) {
            appended = ChineseCharStays(p, pending, w);
        } else {
            switch (EnglishCharOutcome(LastChar(LastWord(r).Text), pending, w, rest)) {
                case EnglishOutcome::Hang: appended = true; break;
                case EnglishOutcome::TakeWord: pending = CarryWord(p, pending); break;
                case EnglishOutcome::Break: break;
            }
        }
        if (appended) {
            AddToWord(r, pending, w);
            pending.clear();
        }
        pending += rest;
        if (pending.isEmpty()) break;
        BreakLine(r, p.tags);
    }
}

// ---- Marks and runs ---------------------------------------------------------

int FieldNumber(QStringView field) {
    bool ok = false;
    const qint64 value = field.trimmed().toLongLong(&ok);
    if (!ok || value < 0) return 0;
    return int(std::min<qint64>(value, 1 << 30));
}

// The marks as a row the run cutting takes: commentary marks and items short
// of a comma dropped, codes in upper case.
VerseEntry RowWithMarks(const QString& text, const QString& marks) {
    VerseEntry row;
    row.Text = text;
    if (marks.isEmpty()) return row;
    for (const QStringView item : QStringView(marks).tokenize(u'|')) {
        const qsizetype first = item.indexOf(u',');
        if (first < 0) continue;
        const qsizetype second = item.indexOf(u',', first + 1);
        if (second < 0) continue;
        const QString code = item.mid(second + 1).toString().toUpper();
        if (code.startsWith('C')) continue;
        MarkEntry mark;
        mark.Start = FieldNumber(item.left(first));
        mark.Length = FieldNumber(item.mid(first + 1, second - first - 1));
        mark.Code = code;
        row.Marks.push_back(mark);
        ++row.MarkCount;
    }
    return row;
}

WindowRec& DrawPane() { return PaneAt(WindowBas().CurDrawWin); }

void LayoutResultText(int slot, const QString& text, const QString& marks, Wrap wrap) {
    WindowBas().CurDrawWin = slot;
    WindowRec& r = PaneAt(slot);
    CutRowIntoRuns(RowWithMarks(text, marks));
    const ParseBasState& s = ParseBas();
    for (int k = 1; k <= s.RunCount; ++k) {
        const TextRun& run = s.RunTable[size_t(k)];
        Placing p;
        p.r = &r;
        p.wrap = wrap;
        p.tags = run.Tags;
        p.face = RunFace(r, run.Tags);
        SelectLayoutFont(p.face);
        AppendWord(r, run.Tags);
        PlaceText(p, run.Text);
    }
    CurrentMapLine().LastWord = r.WordCount;
}

void LayoutResultCaption(int slot, const QString& caption, const QString& tags, Wrap wrap) {
    WindowBas().CurDrawWin = slot;
    WindowRec& r = PaneAt(slot);
    Placing p;
    p.r = &r;
    p.wrap = wrap;
    p.caption = true;
    p.tags = tags;
    p.face = MemSurface().MemDCFont;
    AppendWord(r, tags);
    PlaceText(p, caption);
    CurrentMapLine().LastWord = r.WordCount;
}

// IsWordChar for one code unit, without making a string of it.
bool IsWordUnit(QChar unit) {
    const char16_t c = unit.unicode();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Where the run of word characters ending the text begins; walked forward,
// since a GBK trail byte can look like a plain character.
qsizetype TrailingWordStart(const QString& text) {
    const bool pairs = codepage::CharsPerHanzi() == 2;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n;) {
        const qsizetype units = pairs && IsLeadChar(text.at(i)) ? std::min<qsizetype>(2, n - i) : 1;
        if (units != 1 || !IsWordUnit(text.at(i))) start = i + units;
        i += units;
    }
    return start;
}

}  // namespace

void LayoutChineseResultText(int slot, const QString& text, const QString& marks) {
    LayoutResultText(slot, text, marks, Wrap::Chinese);
}

void LayoutEnglishResultText(int slot, const QString& text, const QString& marks) {
    LayoutResultText(slot, text, marks, Wrap::English);
}

void LayoutChineseResultCaption(int slot, const QString& caption, const QString& tags) {
    LayoutResultCaption(slot, caption, tags, Wrap::Chinese);
}

void LayoutEnglishResultCaption(int slot, const QString& caption, const QString& tags) {
    LayoutResultCaption(slot, caption, tags, Wrap::English);
}

QString BreakEnglishLine() {
    WindowRec& r = DrawPane();
    const qint32 first = std::max<qint32>(CurrentMapLine().FirstWord, 1);
    if (r.WordCount < first) return QString();
    std::vector<QString> saved;
    for (qint32 w = first; w <= r.WordCount; ++w) saved.push_back(r.Words[size_t(w)].Text);
    const QString style = r.Words[size_t(r.WordCount)].Tags;
    QString word;
    qint32 at = r.WordCount;
    bool boundary = false;
    for (; at >= first && !boundary; --at) {
        WordEntry& piece = r.Words[size_t(at)];
        if (piece.Tags != style) {
            boundary = true;
            break;
        }
        const qsizetype start = TrailingWordStart(piece.Text);
        word.prepend(piece.Text.mid(start));
        piece.Text.truncate(start);
        if (start > 0) {
            boundary = true;
            break;
        }
    }
    // Only text left before the word makes a boundary: a tree mark or a bullet
    // alone does not, so a caption's first word is split, never moved off its mark.
    bool textBefore = false;
    for (qint32 w = first; boundary && w <= at && !textBefore; ++w) textBefore = !r.Words[size_t(w)].Text.isEmpty();
    if (!textBefore) {
        for (qint32 w = first; w <= r.WordCount; ++w) r.Words[size_t(w)].Text = saved[size_t(w - first)];
        return QString();
    }
    r.Words.resize(size_t(at) + 1);
    r.WordCount = at;
    return word;
}
