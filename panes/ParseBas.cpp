#include "panes/ParseBas.h"

#include "mainwindow/MainFrm.h"
#include "panes/PaneKinds.h"
#include "platform/CodePage.h"
#include "platform/Gdi.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

ParseBasState& ParseBas() {
    static ParseBasState state;
    return state;
}

void ResetParseBasForTests() { ParseBas() = ParseBasState(); }

namespace {

// ---- Pane and measuring --------------------------------------------------------

WindowRec& CurPane() { return PaneAt(WindowBas().CurDrawWin); }
int TextWidth(const WindowRec& r) { return r.TextRect.W; }

void SelectMeasureFont(platform::HFONT face) {
    MemSurfaceState& m = MemSurface();
    if (face == m.MemDCFont) return;
    platform::SelectObject(m.MemDC, face);
    m.MemDCFont = face;
}

constexpr qsizetype kMaxCachedFaces = 64;   // a long session's font changes stay bounded
constexpr quint32 kPairKeys = 0x10000;      // byte-pair keys follow the code-unit keys

int MeasureOnMemDC(QStringView text) {
    return platform::GetTextExtentPoint32(MemSurface().MemDC, text.toString()).cx;
}

int CachedCharWidth(FaceCharWidths& cache, quint32 key, QStringView ch) {
    std::vector<qint32>& page = cache.Pages[key >> 8];
    if (page.empty()) page.assign(256, -1);
    qint32& width = page[key & 0xFF];
    if (width < 0) width = MeasureOnMemDC(ch);
    return width;
}

FaceCharWidths* WidthsOfSelectedFace() {
    const MemSurfaceState& m = MemSurface();
    if (m.MemDC == 0 || m.MemDCFont == 0) return nullptr;  // nothing known to measure with
    ParseBasState& s = ParseBas();
    auto& faces = s.CharWidths;
    const int edition = codepage::CharsPerHanzi();
    const bool full = faces.size() >= kMaxCachedFaces && !faces.count(m.MemDCFont);
    if (full || s.CharWidthsEdition != edition) faces.clear();
    s.CharWidthsEdition = edition;
    FaceCharWidths& cache = faces[m.MemDCFont];
    if (cache.Pages.empty()) cache.Pages.resize(2 * kPairKeys / 256);
    return &cache;
}

// Width of the character starting at `i` through the cache; `units` is set to
// its length in code units (2 for a GBK pair).
int CharWidthAt(FaceCharWidths& cache, bool pairs, const QString& text, qsizetype i, qsizetype& units) {
    const qsizetype n = text.size();
    const char16_t unit = text.at(i).unicode();
    if (pairs && IsLeadChar(text.at(i)) && i + 1 < n) {
        units = 2;
        const char16_t trail = text.at(i + 1).unicode();
        const QStringView ch = QStringView(text).mid(i, 2);
        return unit <= 0xFF && trail <= 0xFF ? CachedCharWidth(cache, kPairKeys | quint32(unit) << 8 | trail, ch)
                                             : MeasureOnMemDC(ch);
    }
    units = 1;
    return CachedCharWidth(cache, unit, QStringView(text).mid(i, 1));
}

// Width of a text in the face selected through the cache (MemDCFont).
int Measure(const QString& text) {
    if (text.isEmpty()) return 0;
    FaceCharWidths* cache = WidthsOfSelectedFace();
    if (!cache) return MeasureOnMemDC(text);
    const bool pairs = codepage::CharsPerHanzi() == 2;
    int width = 0;
    qsizetype units = 0;
    for (qsizetype i = 0; i < text.size(); i += units) width += CharWidthAt(*cache, pairs, text, i, units);
    return width;
}

// Measures in another face and puts the face that was selected back.
int MeasureInFace(const QString& text, platform::HFONT face) {
    const platform::HFONT previous = MemSurface().MemDCFont;
    SelectMeasureFont(face);
    const int width = Measure(text);
    SelectMeasureFont(previous);
    return width;
}

}  // namespace

// ---- Characters (a GBK byte pair is one character when CharsPerHanzi is 2) -----

QString FirstChar(const QString& text) { return text.left(CharsToPositions(text, 1)); }

// Where the last character begins; found walking forward, since a GBK trail
// byte can look like a plain character.
qsizetype LastCharPos(const QString& text) {
    const int chars = CharCount(text);
    return chars == 0 ? 0 : CharsToPositions(text, chars - 1);
}

QString LastChar(const QString& text) { return text.mid(LastCharPos(text)); }

// A word character of the English breaking: one code unit A-Z, a-z or 0-9.
bool IsWordChar(const QString& ch) {
    if (ch.size() != 1) return false;
    const char16_t c = ch.at(0).unicode();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

namespace {

enum EdgeClass : quint8 { kBlank = 1, kCloser = 2, kOpener = 4 };

// The key of the character at i of program text, and its code units.
quint32 CharKeyAt(QStringView text, qsizetype i, qsizetype& units) {
    const char16_t unit = text[i].unicode();
    if (codepage::CharsPerHanzi() == 2 && i + 1 < text.size() && IsLeadChar(text[i])) {
        units = 2;
        return kPairKeys | quint32(unit & 0xFF) << 8 | (text[i + 1].unicode() & 0xFF);
    }
    units = 1;
    return unit;
}

// Adds the program text of each listed character; one the code page lacks
// (it would convert to "?") is left out.
void AddEdgeClass(LineEdgeSigns& e, quint8 bits, std::initializer_list<const char*> utf8) {
    for (const char* ch : utf8) {
        const QString form = codepage::ToProgramText(QString::fromUtf8(ch));
        if (form.isEmpty() || (form == "?" && QByteArray(ch) != "?")) continue;
        qsizetype units = 0;
        e.Classes.emplace_back(CharKeyAt(form, 0, units), bits);
    }
}

// Made again whenever the edition changed, so that Palvo compares GBK pairs.
const LineEdgeSigns& EdgeSigns() {
    LineEdgeSigns& e = ParseBas().EdgeSigns;
    const int edition = codepage::CharsPerHanzi();
    const QStringList& closingSigns = TextTables().RHanziSigns;
    if (e.Edition == edition && e.ClosingSigns == closingSigns) return e;
    e = LineEdgeSigns();
    e.Edition = edition;
    e.ClosingSigns = closingSigns;
    for (const QString& sign : closingSigns) {
        if (sign.isEmpty()) continue;
        qsizetype units = 0;
        const quint32 key = CharKeyAt(sign, 0, units);
        if (units == sign.size()) e.Classes.emplace_back(key, kCloser);  // only one character can match one
    }
    AddEdgeClass(e, kBlank, {" ", "\u3000"});  // the space and the ideographic space
    AddEdgeClass(e, kCloser, {":", ";", ",", ".", "!", "?", ")", "]", "}", "”", "’",
                              "）", "］", "｝", "】", "〕", "〉", "》", "」", "』"});
    AddEdgeClass(e, kOpener, {"(", "[", "{", "“", "‘", "「", "『", "（", "《", "〈", "【", "〔", "［", "｛"});
    // A character in two lists keeps the bits of both.
    std::sort(e.Classes.begin(), e.Classes.end());
    std::vector<std::pair<quint32, quint8>> merged;
    for (const auto& [key, bits] : e.Classes) {
        if (!merged.empty() && merged.back().first == key) {
            merged.back().second |= bits;
        } else {
            merged.emplace_back(key, bits);
        }
    }
    e.Classes = std::move(merged);
    for (const char* ch : {"“", "”"}) e.DoubleQuotes << codepage::ToProgramText(QString::fromUtf8(ch));
    for (const char* ch : {"‘", "’"}) e.SingleQuotes << codepage::ToProgramText(QString::fromUtf8(ch));
    e.Apostrophe = codepage::ToProgramText(QString::fromUtf8("’"));
    return e;
}

quint8 EdgeClassOf(quint32 key) {
    const auto& classes = EdgeSigns().Classes;
    const auto it = std::lower_bound(classes.begin(), classes.end(), std::pair<quint32, quint8>(key, 0));
    return it != classes.end() && it->first == key ? it->second : 0;
}

quint8 EdgeClassOfChar(const QString& ch) {
    if (ch.isEmpty()) return 0;
    qsizetype units = 0;
    const quint32 key = CharKeyAt(ch, 0, units);
    return units == ch.size() ? EdgeClassOf(key) : 0;
}

bool IsJoinerCandidate(const QString& ch) {
    if (ch.size() == 1) return ch.at(0) == u':' || ch.at(0) == u'\'' || ch == EdgeSigns().Apostrophe;
    return ch == EdgeSigns().Apostrophe;
}

bool IsDigitChar(const QString& ch) { return ch.size() == 1 && ch.at(0) >= u'0' && ch.at(0) <= u'9'; }

int InSignList(const QStringList& list, const QString& text) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i) == text) return -1;
    }
    return 0;
}

}  // namespace

bool IsLineBlank(const QString& ch) { return EdgeClassOfChar(ch) & kBlank; }
bool IsLineCloser(const QString& ch) { return EdgeClassOfChar(ch) & kCloser; }
bool IsLineOpener(const QString& ch) { return EdgeClassOfChar(ch) & kOpener; }

bool IsWordJoiner(const QString& before, const QString& ch, const QString& after) {
    if (ch == ":") return IsDigitChar(before) && IsDigitChar(after);
    if (ch == "'" || ch == EdgeSigns().Apostrophe) return IsWordChar(before) && IsWordChar(after);
    return false;
}

namespace {

// ---- Style codes ---------------------------------------------------------------

enum class FaceKind { Normal, Small, Arial };

struct RunStyle {
    FaceKind Kind = FaceKind::Normal;
    bool Bold = false;
    bool Italic = false;
    bool Unsplittable = false;  // a verse-number or comment-tag run
};

// Reads the codes left to right; `atLineStart` applies the codes that move the
// first piece of a line.
RunStyle ReadStyleCodes(const WindowRec& r, const QString& tags, bool atLineStart) {
    RunStyle style;
    if (tags.isEmpty()) return style;
    qint32& curX = ParseBas().CurX;
    const int width = TextWidth(r);
    for (const QString& code : tags.split(',')) {
        if (code == "VERSE") {
            style.Kind = FaceKind::Small;
            style.Unsplittable = true;
        } else if (code == "H1" || code == "L1") {
            style.Bold = true;
            if (atLineStart) curX = 0;
        } else if (code == "L0" || code == "K1") {
            if (atLineStart) curX = 0;
        } else if (code == "L2") {
            style.Bold = true;
            if (atLineStart) curX = 2 * r.CellWidth > width ? 0 : r.CellWidth;
        } else if (code == "I") {
            style.Bold = true;
            style.Italic = true;
        } else if (code == "B") {
            style.Bold = true;
        } else if (code == "INOTB") {
            // Drawn in the italic face, so measured in it too.
            style.Italic = true;
        } else if (code.startsWith('C')) {
            style.Kind = FaceKind::Arial;
            style.Unsplittable = true;
        }
    }
    return style;
}

platform::HFONT FaceOf(const WindowRec& r, const RunStyle& style) {
    switch (style.Kind) {
        case FaceKind::Small: return r.FontSmall;
        case FaceKind::Arial: return r.FontArial;
        case FaceKind::Normal: break;
    }
    if (style.Bold && style.Italic) return r.FontBoldItalic;
    if (style.Bold) return r.FontBold;
    if (style.Italic) return r.FontItalic;
    return r.FontNormal;
}

bool IsUnsplittablePiece(const WindowRec& r, const WordEntry& piece) {
    return ReadStyleCodes(r, piece.Tags, false).Unsplittable;
}

// ---- Pieces and lines ----------------------------------------------------------

WordEntry& AppendWord(WindowRec& r, int x, const QString& tags) {
    WordEntry piece;
    piece.X = x;
    piece.Tags = tags;
    r.Words.push_back(std::move(piece));
    ++r.WordCount;
    return r.Words.back();
}

WordEntry& CurrentWord(WindowRec& r) { return r.Words[r.WordCount]; }
LineEntry& CurrentLine(WindowRec& r) { return r.Lines[r.LineCount]; }
const LineEntry& CurrentLine(const WindowRec& r) { return r.Lines[r.LineCount]; }

void OpenLine(WindowRec& r, qint32 firstWord) {
    LineEntry line;
    line.FirstWord = firstWord;
    line.LastWord = firstWord - 1;
    r.Lines.push_back(line);
    ++r.LineCount;
}

void CloseLine(WindowRec& r, qint32 lastWord) { CurrentLine(r).LastWord = lastWord; }

bool LineHasText(const WindowRec& r) {
    for (qint32 i = r.Lines[r.LineCount].FirstWord; i <= r.WordCount; ++i) {
        if (!r.Words[i].Text.isEmpty()) return true;
    }
    return false;
}

void AddToCurrentWord(WindowRec& r, const QString& text, int width) {
    WordEntry& piece = CurrentWord(r);
    piece.Text += text;
    piece.Width += width;
    ParseBas().CurX += width;
}

// Where continuation lines of the row begin.
int IndentAtBreak(const WindowRec& r) {
    return r.Indent + r.CellWidth > TextWidth(r) ? 0 : r.Indent;
}

// A new line for the rest of a run. A piece holding text stays on the line it
// closes, even one that measures 0 pixels.
void StartNewLine(WindowRec& r, const QString& runTags) {
    if (!CurrentWord(r).Text.isEmpty()) {
        CloseLine(r, r.WordCount);
        AppendWord(r, 0, runTags);
    } else {
        CloseLine(r, r.WordCount - 1);
    }
    WordEntry& piece = CurrentWord(r);
    piece.X = ParseBas().CurX;
    piece.Width = 0;
    piece.Text.clear();
    piece.Tags = runTags;
    OpenLine(r, r.WordCount);
}

// ---- Cutting a row into runs ---------------------------------------------------

void AppendRun(const QString& text, const QString& tags) {
    ParseBasState& s = ParseBas();
    s.RunTable.push_back(TextRun{text, tags});
    ++s.RunCount;
}

// The row's marks in Start order, every start and length at least 0 (a start
// before the text keeps only the marked part inside it).
void CopyMarks(const VerseEntry& row) {
    ParseBasState& s = ParseBas();
    const int count = std::max(0, std::min(row.MarkCount, int(row.Marks.size()) - 1));
    s.TagMarkTable.assign(1, MarkEntry());
    s.TagMarkTable.reserve(count + 1);
    for (int k = 1; k <= count; ++k) {
        MarkEntry mark = row.Marks[k];
        if (mark.Start < 0) {
            mark.Length = mark.Length > 0 ? std::max(0, mark.Length + mark.Start) : 0;
            mark.Start = 0;
        }
        mark.Length = std::max(mark.Length, 0);
        s.TagMarkTable.push_back(mark);
    }
    std::stable_sort(s.TagMarkTable.begin() + 1, s.TagMarkTable.end(),
                     [](const MarkEntry& a, const MarkEntry& b) { return a.Start < b.Start; });
    s.TagMarkCount = count;
}

QString TakeChars(QString& rest, int chars) {
    const int units = CharsToPositions(rest, chars);
    QString taken = rest.left(units);
    rest.remove(0, units);
    return taken;
}

}  // namespace

void CutRowIntoRuns(const VerseEntry& row) {
    ParseBasState& s = ParseBas();
    CopyMarks(row);
    s.RunTable.resize(1);
    s.RunCount = 0;
    std::vector<MarkEntry>& marks = s.TagMarkTable;
    QString rest = row.Text;
    int j = 1;
    while (j <= s.TagMarkCount) {
        if (marks[j].Start > 0) {
            const int before = marks[j].Start;
            AppendRun(TakeChars(rest, before), "");
            for (int k = j; k <= s.TagMarkCount; ++k) marks[k].Start -= before;
            continue;
        }
        if (marks[j].Length == 0) {
            ++j;
            continue;
        }
        QStringList codes;
        // With no text left there is nothing to cut into 9999-character runs.
        int m = rest.isEmpty() ? marks[j].Length : 9999;
        for (int k = j; k <= s.TagMarkCount; ++k) {
            if (marks[k].Start == 0 && marks[k].Length > 0) {
                codes << marks[k].Code;
                m = std::min(m, marks[k].Length);
            } else if (k > j && marks[k].Start > 0) {
                m = std::min(m, marks[k].Start);
            }
        }
        AppendRun(TakeChars(rest, m), codes.join(','));
        for (int k = j; k <= s.TagMarkCount; ++k) {
            if (marks[k].Start == 0 && marks[k].Length > 0) {
                marks[k].Length -= m;
            } else if (marks[k].Start != 0) {
                marks[k].Start -= m;
            }
        }
        if (marks[j].Length == 0) ++j;
    }
    if (!rest.isEmpty()) AppendRun(rest, "");
}

namespace {

// ---- Placing runs --------------------------------------------------------------

enum class Breaking { Chinese, English };

}  // namespace

EnglishOutcome EnglishCharOutcome(const QString& last, const QString& ch, int w, const QString& rest) {
    if (ch == "\"") return w <= 10 && last != " " ? EnglishOutcome::Hang : EnglishOutcome::Break;
    if (ch == " ") return EnglishOutcome::Hang;
    static const QStringList kClosing = {",", ";", ".", "?", "!", "]", ")", "}"};
    if (kClosing.contains(ch)) return w <= 10 ? EnglishOutcome::Hang : EnglishOutcome::Break;
    static const QStringList kOpening = {"=", ":", "(", "[", "{"};
    if (kOpening.contains(ch)) return EnglishOutcome::Break;
    const bool joiner = ch == "'" || ch == "/" || ch == "-";
    if (joiner && !IsWordChar(FirstChar(rest))) return EnglishOutcome::Hang;
    return IsWordChar(last) ? EnglishOutcome::TakeWord : EnglishOutcome::Break;
}

namespace {

bool HasVerseCode(QStringView tags) {
    if (tags.size() < 5) return false;
    for (qsizetype from = 0; from <= tags.size();) {
        qsizetype comma = tags.indexOf(u',', from);
        if (comma < 0) comma = tags.size();
        if (tags.sliced(from, comma - from) == u"VERSE") return true;
        from = comma + 1;
    }
    return false;
}

// One character at which a Chinese line is full: it hangs into the margin or
// the line breaks before it. A blank must not begin the next line either, so
// it hangs as a closing sign does.
bool ChineseCharHangs(const WindowRec& r, const QString& ch, int w) {
    const int room = TextWidth(r) + r.LeftMargin;
    const qint32 curX = ParseBas().CurX;
    if (IsRhzSign(ch) || IsLineBlank(ch)) return curX + w <= room + 1;
    return curX + w <= room - w / 2.0;
}

// The English outcome in a pane, for `ch` after the current piece's `text`:
// typographic quotes break as the ASCII ones, a colon hangs as a semicolon
// does, and an apostrophe between letters or a colon between digits keeps
// its word whole.
EnglishOutcome PaneEnglishOutcome(const QString& text, const QString& ch, int w, const QString& rest) {
    const qsizetype lastAt = LastCharPos(text);
    const QString last = text.mid(lastAt);
    if ((IsJoinerCandidate(last) && IsWordJoiner(LastChar(text.left(lastAt)), last, ch)) ||
        (IsJoinerCandidate(ch) && IsWordJoiner(last, ch, FirstChar(rest)))) {
        return EnglishOutcome::TakeWord;
    }
    const LineEdgeSigns& e = EdgeSigns();
    if (e.DoubleQuotes.contains(ch)) return EnglishCharOutcome(last, "\"", w, rest);
    if (e.SingleQuotes.contains(ch)) return EnglishCharOutcome(last, "'", w, rest);
    if (ch == ":") return w <= 10 ? EnglishOutcome::Hang : EnglishOutcome::Break;
    return EnglishCharOutcome(last, ch, w, rest);
}

// The trailing word goes to the next line with `ch`; returns the new text to place.
QString TakeWordBack(WindowRec& r, int position, const QString& ch) {
    const QString word = TakeTrailingWord(ch);
    WordEntry& piece = CurrentWord(r);
    if (!piece.Text.isEmpty() && !word.isEmpty()) {
        piece.Width = MeasureInFace(piece.Text, GetWordFont(position, piece.Tags));
    }
    return word + ch;
}

// ---- Line edges ----------------------------------------------------------------

// A place on the current line: code unit At of piece Word's text.
struct LinePoint {
    qint32 Word = 0;
    qsizetype At = 0;
};

LinePoint LineEnd(const WindowRec& r) { return {r.WordCount, r.Words[r.WordCount].Text.size()}; }

bool NothingAfter(const WindowRec& r, LinePoint p) {
    if (p.At < r.Words[p.Word].Text.size()) return false;
    for (qint32 w = p.Word + 1; w <= r.WordCount; ++w) {
        if (!r.Words[w].Text.isEmpty()) return false;
    }
    return true;
}

// The last character before `p` that is not a blank; Word 0 when there is none.
struct LineChar {
    qint32 Word = 0;
    qsizetype At = 0;
    quint32 Key = 0;
    qsizetype Units = 0;
};

// The last character of text[0, end) that is not a blank, or At -1. Program
// text with byte pairs is read forward, since a trail byte can look like a
// character of its own.
LineChar LastInkIn(QStringView text, qsizetype end) {
    LineChar found;
    found.At = -1;
    if (codepage::CharsPerHanzi() != 2) {
        for (qsizetype i = end - 1; i >= 0; --i) {
            const quint32 key = text[i].unicode();
            if (!(EdgeClassOf(key) & kBlank)) return {0, i, key, 1};
        }
        return found;
    }
    for (qsizetype i = 0, units = 0; i < end; i += units) {
        const quint32 key = CharKeyAt(text, i, units);
        if (!(EdgeClassOf(key) & kBlank)) found = {0, i, key, units};
    }
    return found;
}

LineChar LastInkBefore(const WindowRec& r, LinePoint p) {
    for (qint32 w = p.Word; w >= CurrentLine(r).FirstWord; --w) {
        const QString& text = r.Words[w].Text;
        LineChar found = LastInkIn(text, w == p.Word ? p.At : text.size());
        if (found.At >= 0) {
            found.Word = w;
            return found;
        }
    }
    return {};
}

// Whether the line keeps text of its own before `p` (a verse number alone is
// not enough: it would end the line).
bool KeepsText(const WindowRec& r, LinePoint p) {
    for (qint32 w = CurrentLine(r).FirstWord; w <= p.Word; ++w) {
        const WordEntry& piece = r.Words[w];
        if (HasVerseCode(piece.Tags)) continue;
        if (LastInkIn(piece.Text, w == p.Word ? p.At : piece.Text.size()).At >= 0) return true;
    }
    return false;
}

// Chinese: where the text carried for a closing sign begins, the line's last
// character that is not a sign with the signs after it, looked for back into
// earlier pieces when the last one holds signs only. The line's end when the
// line cannot give it up (its last piece is a verse number or comment tag).
LinePoint ChineseCarryPoint(const WindowRec& r) {
    const qint32 first = CurrentLine(r).FirstWord;
    qint32 w = r.WordCount;
    if (r.Words[w].Text.isEmpty() && w > first) --w;
    if (r.Words[w].Text.isEmpty() || IsUnsplittablePiece(r, r.Words[w])) return LineEnd(r);
    for (; w >= first; --w) {
        const WordEntry& piece = r.Words[w];
        if (IsUnsplittablePiece(r, piece)) return {w + 1, 0};
        qsizetype at = piece.Text.size();
        while (at > 0) {
            const qsizetype end = at;
            at = LastCharPos(piece.Text.left(end));
            if (!IsHzSign(piece.Text.mid(at, end - at))) return {w, at};
        }
    }
    return {first, 0};
}

// English: where the line's last word begins, after the last blank or after
// a verse number; the line's end when one word fills the line.
LinePoint LastWordPoint(const WindowRec& r) {
    const LineChar last = LastInkBefore(r, LineEnd(r));
    if (last.Word == 0) return LineEnd(r);
    for (qint32 w = last.Word; w >= CurrentLine(r).FirstWord; --w) {
        const WordEntry& piece = r.Words[w];
        if (HasVerseCode(piece.Tags)) return {w == last.Word ? w : w + 1, 0};
        const qsizetype end = w == last.Word ? last.At : piece.Text.size();
        qsizetype afterBlank = -1;
        for (qsizetype i = 0, units = 0; i < end; i += units) {
            if (EdgeClassOf(CharKeyAt(piece.Text, i, units)) & kBlank) afterBlank = i + units;
        }
        if (afterBlank >= 0) return {w, afterBlank};
    }
    return LineEnd(r);
}

// Opening brackets and quotes, and a verse number, at the end of the part of
// the line before `tail` go down with what follows them.
LinePoint KeepTogether(const WindowRec& r, LinePoint tail) {
    while (true) {
        const LineChar last = LastInkBefore(r, tail);
        if (last.Word == 0) return tail;
        LinePoint wider;
        if (HasVerseCode(r.Words[last.Word].Tags)) {
            wider = {last.Word, 0};
        } else if (EdgeClassOf(last.Key) & kOpener) {
            wider = {last.Word, last.At};
        } else {
            return tail;
        }
        if (!KeepsText(r, wider)) return tail;
        tail = wider;
    }
}

// Closes the line before `tail` and begins the next one with the pieces from
// there (a piece cut at `tail` is measured again in its own face), followed
// by an empty piece for the run.
void StartLineWithTail(WindowRec& r, int position, LinePoint tail, const QString& runTags) {
    std::vector<WordEntry> moved;
    qint32 keep = tail.Word - 1;
    WordEntry& cut = r.Words[tail.Word];
    if (tail.At > 0) {
        WordEntry part;
        part.Tags = cut.Tags;
        part.Text = cut.Text.mid(tail.At);
        part.Width = MeasureInFace(part.Text, GetWordFont(position, part.Tags));
        cut.Text.truncate(tail.At);
        cut.Width = MeasureInFace(cut.Text, GetWordFont(position, cut.Tags));
        moved.push_back(std::move(part));
        keep = tail.Word;
    }
    for (qint32 w = keep + 1; w <= r.WordCount; ++w) {
        if (!r.Words[w].Text.isEmpty()) moved.push_back(std::move(r.Words[w]));
    }
    r.Words.resize(keep + 1);
    r.WordCount = keep;
    CloseLine(r, keep);
    ParseBasState& s = ParseBas();
    s.CurX = IndentAtBreak(r);
    OpenLine(r, keep + 1);
    for (WordEntry& piece : moved) {
        piece.X = s.CurX;
        s.CurX += piece.Width;
        r.Words.push_back(std::move(piece));
        ++r.WordCount;
    }
    AppendWord(r, s.CurX, runTags);
}

// Whether `ch` at the head of the next line would close what the line ends
// with; the ASCII quotes do when they follow the line's last character. In
// Chinese text a blank is held to the margin as a closing sign is.
bool ClosesLine(const WindowRec& r, const QString& ch, Breaking breaking) {
    if (IsLineCloser(ch) || (breaking == Breaking::Chinese && IsLineBlank(ch))) return true;
    if (breaking == Breaking::Chinese || (ch != "\"" && ch != "'")) return false;
    const LineChar last = LastInkBefore(r, LineEnd(r));
    return last.Word != 0 && NothingAfter(r, {last.Word, last.At + last.Units});
}

bool ClosingMarkHangs(const WindowRec& r, int w, Breaking breaking) {
    if (breaking == Breaking::English) return w <= 10;
    return ParseBas().CurX + w <= TextWidth(r) + r.LeftMargin + 1;
}

// English: blanks at the head of `toPlace` hang at the end of the line,
// whatever their width, as a space that does not fit does.
void HangLeadingBlanks(WindowRec& r, QString& toPlace) {
    qsizetype n = 0;
    while (n < toPlace.size()) {
        qsizetype units = 0;
        if (!(EdgeClassOf(CharKeyAt(toPlace, n, units)) & kBlank)) break;
        n += units;
    }
    if (n == 0) return;
    AddToCurrentWord(r, toPlace.left(n), Measure(toPlace.left(n)));
    toPlace.remove(0, n);
}

// The line break inside a run, before `toPlace`: its blanks and closing marks
// hang at the end of the line while they may, else the line's last word
// (Chinese: its last character with its signs) goes down with them; then an
// opening mark or a verse number ending the line goes down too. False when
// nothing of the run is left to place.
bool BreakLine(WindowRec& r, int position, const QString& runTags, bool unsplittable, QString& toPlace,
               Breaking breaking) {
    std::optional<LinePoint> carry;
    while (!unsplittable) {
        if (breaking == Breaking::English) HangLeadingBlanks(r, toPlace);
        if (toPlace.isEmpty()) return false;
        const QString f = FirstChar(toPlace);
        if (!ClosesLine(r, f, breaking)) break;
        const int w = Measure(f);
        if (ClosingMarkHangs(r, w, breaking)) {
            AddToCurrentWord(r, f, w);
            toPlace.remove(0, f.size());
            if (toPlace.isEmpty()) return false;
            continue;
        }
        const LinePoint from = breaking == Breaking::Chinese ? ChineseCarryPoint(r) : LastWordPoint(r);
        if (KeepsText(r, from)) carry = from;
        break;
    }
    const LinePoint tail = KeepTogether(r, carry.value_or(LineEnd(r)));
    if (NothingAfter(r, tail)) {
        ParseBas().CurX = IndentAtBreak(r);
        StartNewLine(r, runTags);
    } else {
        StartLineWithTail(r, position, tail, runTags);
    }
    return true;
}

void EndRun(WindowRec& r, const QString& tags) {
    const WordEntry& last = CurrentWord(r);
    const int width = TextWidth(r);
    if (tags == "L1" || tags == "L2") {
        if (last.X + last.Width + r.CellWidth <= width) r.Indent = last.X + last.Width;
    } else if (tags == "K1" && 2 * r.CellWidth <= width) {
        r.Indent = r.CellWidth;
    }
}

void PlaceRun(WindowRec& r, int position, const TextRun& run, Breaking breaking) {
    ParseBasState& s = ParseBas();
    const bool atLineStart = CurrentLine(r).FirstWord == r.WordCount + 1;
    const RunStyle style = ReadStyleCodes(r, run.Tags, atLineStart);
    SelectMeasureFont(FaceOf(r, style));
    AppendWord(r, s.CurX, run.Tags);
    const int width = TextWidth(r);
    QString toPlace = run.Text;
    QString rest;
    while (!toPlace.isEmpty()) {
        const int w = Measure(toPlace);
        if (s.CurX + w <= width) {
            AddToCurrentWord(r, toPlace, w);
            toPlace = rest;
            rest.clear();
            continue;
        }
        const int chars = style.Unsplittable ? 1 : CharCount(toPlace);
        if (chars >= 2) {
            const int keep = CharsToPositions(toPlace, chars / 2);
            rest.prepend(toPlace.mid(keep));
            toPlace.truncate(keep);
            continue;
        }
        if (!LineHasText(r)) {
            // Fits nowhere: it takes the empty line anyway, so layout ends.
            AddToCurrentWord(r, toPlace, w);
            toPlace.clear();
        } else if (!style.Unsplittable) {
            if (breaking == Breaking::Chinese) {
                if (ChineseCharHangs(r, toPlace, w)) {
                    AddToCurrentWord(r, toPlace, w);
                    toPlace.clear();
                }
            } else {
                switch (PaneEnglishOutcome(r.Words[r.WordCount].Text, toPlace, w, rest)) {
                    case EnglishOutcome::Hang:
                        AddToCurrentWord(r, toPlace, w);
                        toPlace.clear();
                        break;
                    case EnglishOutcome::TakeWord: toPlace = TakeWordBack(r, position, toPlace); break;
                    case EnglishOutcome::Break: break;
                }
            }
        }
        toPlace += rest;
        rest.clear();
        if (toPlace.isEmpty()) break;
        if (!BreakLine(r, position, run.Tags, style.Unsplittable, toPlace, breaking)) break;
    }
    EndRun(r, run.Tags);
}

void LayoutRowRuns(qint32 row, Breaking breaking) {
    const int position = WindowBas().CurDrawWin;
    WindowRec& r = PaneAt(position);
    CutRowIntoRuns(r.Rows[row]);
    ParseBasState& s = ParseBas();
    for (int i = 1; i <= s.RunCount; ++i) PlaceRun(r, position, s.RunTable[i], breaking);
    CloseLine(r, r.WordCount);
}

// ---- Whole pane ----------------------------------------------------------------

void ClearLayout(WindowRec& r) {
    r.Words.assign(1, WordEntry());
    r.Lines.assign(1, LineEntry());
    r.Cells.assign(1, PinyinCellRec());
    r.HotSpots.assign(1, HotSpot());
    r.SoundUnits.assign(1, SoundUnit());
    r.LayoutWidth = TextWidth(r);
    r.WordCount = 0;
    r.LineCount = 0;
    r.CellCount = 0;
    r.HotSpotCount = 0;
    r.SoundUnitCount = 0;
}

// Row start: the label piece or the first-line indent.
void BeginRow(WindowRec& r, const VerseEntry& v) {
    qint32& curX = ParseBas().CurX;
    const int width = TextWidth(r);
    if (r.LabelWidth <= 0) {
        r.Indent = 0;
        curX = r.Chinese != 0 ? 2 * r.CellWidth : r.CellWidth;
        if (curX + r.CellWidth > width || v.RowId.startsWith('T')) curX = 0;
        return;
    }
    WordEntry& label = AppendWord(r, 0, "VERSE");
    label.Text = v.Label;
    label.Width = r.LabelWidth;
    if (r.LabelWidth + r.CellWidth > width) {
        CloseLine(r, r.WordCount);
        OpenLine(r, r.WordCount + 1);
        r.Indent = 0;
    } else {
        r.Indent = r.LabelWidth;
    }
    curX = r.LabelWidth;
}

void LayoutRow(WindowRec& r, const PaneKind& kind, qint32 row) {
    VerseEntry& v = r.Rows[row];
    v.FirstLine = r.LineCount + 1;
    OpenLine(r, r.WordCount + 1);
    if (v.Text.isEmpty()) {
        AppendWord(r, 0, "");
        CloseLine(r, r.WordCount);
    } else {
        BeginRow(r, v);
        const bool ownLayout = kind.LayoutRow && kind.LayoutRow(row);
        if (!ownLayout) {
            if (r.Chinese != 0) LayoutChineseParagraph(row);
            else LayoutEnglishParagraph(row);
        }
    }
    r.Rows[row].LastLine = r.LineCount;
}

// The leading decimal number of a label up to its first "-", rounded; 0 (no
// verse) for a number no verse can have, such as one of eleven digits.
int LabelNumber(const QString& text) {
    const QString head = text.section('-', 0, 0).trimmed();
    qsizetype end = 0;
    while (end < head.size() && (head.at(end).isDigit() || head.at(end) == '.')) ++end;
    bool ok = false;
    const double value = std::nearbyint(head.left(end).toDouble(&ok));
    if (!ok || !(value >= 0 && value <= double(std::numeric_limits<int>::max()))) return 0;
    return int(value);
}

qint32 VersePointerLine(const WindowRec& r, qint32 top) {
    if (!PaneKindOf(r.Nature).VerseText) return 0;
    qint32 firstFound = 0;
    for (qint32 line = std::max(top, 1); line <= r.LineCount; ++line) {
        const LineEntry& l = r.Lines[line];
        for (qint32 w = l.FirstWord; w <= l.LastWord; ++w) {
            if (!HasVerseCode(r.Words[w].Tags)) continue;
            if (firstFound == 0) firstFound = line;
            if (LabelNumber(r.Words[w].Text) == r.Verse) return line;
        }
    }
    return firstFound != 0 ? firstFound : top;
}

// Scroll range for more lines than a page; the top line kept inside it.
void SetScrollRange(WindowRec& r) {
    r.HasScroll = -1;
    r.Scroll.Min = 1;
    r.Scroll.Step = 1;
    r.Scroll.Page = r.LinesPerPage;
    r.Scroll.Max = LastPageTopLine(r);
}

void SetScrollAndTopLine(WindowRec& r, int position) {
    qint32 top = 1;
    if (r.LineCount > r.LinesPerPage) {
        const bool restoreSaved = WindowBas().FirstLoad == -1 && r.CurSaveLine > 0;
        top = restoreSaved ? r.CurSaveLine : GetLineOfVerse(position, r.Verse);
        // A failed verse lookup gives 0: the page still starts at a real line.
        top = std::clamp<qint32>(top, 1, r.LineCount);
        if (const PaneKind& kind = PaneKindOf(r.Nature); kind.PageTopLine) top = kind.PageTopLine(r, top);
        SetScrollRange(r);
        top = std::min(top, r.Scroll.Max);
    } else {
        r.HasScroll = 0;
    }
    r.Scroll.Value = top;
    r.CurVerseLine = VersePointerLine(r, top);
}

}  // namespace

int MeasureLayoutText(const QString& text) { return Measure(text); }

qsizetype FittingLayoutPrefix(const QString& text, int room, int& width) {
    width = 0;
    FaceCharWidths* cache = WidthsOfSelectedFace();
    const bool pairs = codepage::CharsPerHanzi() == 2;
    qsizetype units = 0;
    for (qsizetype i = 0; i < text.size(); i += units) {
        // Without a cached face whole prefixes are measured, as Measure measures them.
        const int next = cache ? width + CharWidthAt(*cache, pairs, text, i, units)
                               : Measure(text.left(i + (units = CharsToPositions(text.mid(i), 1))));
        if (next > room) return i;
        width = next;
    }
    return text.size();
}

void SelectLayoutFont(platform::HFONT face) { SelectMeasureFont(face); }

WordEntry& AppendLayoutPiece(std::vector<WordEntry>& pieces, qint32& count, int x, const QString& tags) {
    WordEntry piece;
    piece.X = x;
    piece.Tags = tags;
    pieces.push_back(std::move(piece));
    count = qint32(pieces.size()) - 1;
    return pieces.back();
}

void OpenLayoutLine(std::vector<LineEntry>& lines, qint32& count, qint32 firstWord) {
    LineEntry line;
    line.FirstWord = firstWord;
    line.LastWord = firstWord - 1;
    lines.push_back(line);
    count = qint32(lines.size()) - 1;
}

bool LayoutPiecesHoldText(const std::vector<WordEntry>& pieces, qint32 firstWord, qint32 count) {
    for (qint32 i = std::max<qint32>(1, firstWord); i <= count; ++i)
        if (!pieces[size_t(i)].Text.isEmpty()) return true;
    return false;
}

void PlaceOnPiece(WordEntry& piece, const QString& text, int width) {
    piece.Text += text;
    piece.Width += width;
    ParseBas().CurX += width;
}

void LayoutChineseParagraph(qint32 row) { LayoutRowRuns(row, Breaking::Chinese); }

void LayoutEnglishParagraph(qint32 row) { LayoutRowRuns(row, Breaking::English); }

QString TakeTrailingWordOf(std::vector<WordEntry>& pieces, qint32 firstOfLine, qint32& count,
                           const QString& following) {
    if (count < firstOfLine) return "";
    std::vector<QString> saved;
    for (qint32 i = firstOfLine; i <= count; ++i) saved.push_back(pieces[i].Text);
    const QString tags = pieces[count].Tags;
    QString word;
    qint32 i = count;
    for (; i >= firstOfLine; --i) {
        WordEntry& piece = pieces[i];
        if (piece.Tags != tags) break;
        bool beginningFound = false;
        while (!piece.Text.isEmpty()) {
            const qsizetype at = LastCharPos(piece.Text);
            const QString ch = piece.Text.mid(at);
            const bool joined = !following.isEmpty() && IsJoinerCandidate(ch) &&
                                IsWordJoiner(LastChar(piece.Text.left(at)), ch,
                                             word.isEmpty() ? FirstChar(following) : FirstChar(word));
            if (!IsWordChar(ch) && !joined) {
                beginningFound = true;
                break;
            }
            word.prepend(ch);
            piece.Text.truncate(at);
        }
        if (beginningFound) break;
    }
    if (i < firstOfLine) {
        for (qint32 k = firstOfLine; k <= count; ++k) pieces[k].Text = saved[k - firstOfLine];
        return "";
    }
    pieces.resize(i + 1);
    count = i;
    return word;
}

QString TakeTrailingWord(const QString& following) {
    WindowRec& r = CurPane();
    return TakeTrailingWordOf(r.Words, CurrentLine(r).FirstWord, r.WordCount, following);
}

platform::HFONT GetWordFont(int position, const QString& tags) {
    WindowRec& r = PaneAt(position);
    return FaceOf(r, ReadStyleCodes(r, tags, false));
}

int IsHzSign(const QString& text) { return InSignList(TextTables().HanziSigns, text); }
int IsRhzSign(const QString& text) { return InSignList(TextTables().RHanziSigns, text); }
int IsPySign(const QString& text) { return InSignList(TextTables().PinyinSigns, text); }

void LayoutWindowText() {
    const int position = WindowBas().CurDrawWin;
    WindowRec& r = PaneAt(position);
    ClearLayout(r);
    const int width = TextWidth(r);
    if (width - 3 < r.LabelWidth || width - 3 < r.CellWidth) {
        r.HasScroll = 0;
        return;
    }
    const PaneKind& kind = PaneKindOf(r.Nature);
    MemSurface().MemDCFont = 0;
    if (kind.BeginLayout) kind.BeginLayout(position);
    const qint32 rows = std::min<qint32>(r.RowCount, qint32(r.Rows.size()) - 1);
    for (qint32 row = 1; row <= rows; ++row) LayoutRow(r, kind, row);
    if (kind.EndLayout) kind.EndLayout(position);
    SetScrollAndTopLine(r, position);
}

void RelayoutWindowText() {
    const int position = WindowBas().CurDrawWin;
    WindowRec& r = PaneAt(position);
    r.Verse = GetTopVerse(position);
    if (r.LayoutWidth != TextWidth(r)) {
        LayoutWindowText();
        return;
    }
    if (r.LineCount <= r.LinesPerPage) {
        r.Scroll.Value = 1;
        r.HasScroll = 0;
        return;
    }
    SetScrollRange(r);
    if (r.Scroll.Value > r.Scroll.Max) r.Scroll.Value = r.Scroll.Max;
}
