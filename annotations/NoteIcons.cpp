// The note icons of a pane and the anchor of a point: both measure a word's
// characters in the note font of the word and as one run from the word's
// start, so an icon is drawn at exactly the point where it was put.
#include "annotations/NoteParts.h"
#include "annotations/NotePadBas.h"

#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "panes/WindowBas.h"
#include "startup/Public.h"

#include <QStringList>
#include <cmath>
#include <cstdlib>

namespace notepad {

// Turns a point of a pane into an anchor (a row, a character count within it and a pixel offset)
// and turns stored anchors back into the points where icons are drawn. AnchorOfPoint goes from y
// to a drawn line, from x to a character start on it, then counts characters from the row's first
// line. DrawNoteIcons walks the row's words by that same count and adds the offset back, so a
// change to counting or measuring on one side must be made on the other. Both measure through
// NoteMeasure, which borrows the shared MemDC and gives its font back when destroyed.
platform::HFONT NoteMeasureFont(const WindowRec& r, const QString& tags) {
    platform::HFONT font = r.FontNormal;
    bool italic = false, bold = false;
    for (const QString& code : tags.split(',')) {
        if (code == "VERSE") font = r.FontSmall;
        else if (code == "I") italic = bold = true;
        else if (code == "B" || code == "H1" || code == "L1" || code == "L2") bold = true;
    }
    if (italic) return bold ? r.FontBoldItalic : r.FontItalic;
    // Bold wins over the small verse font: "VERSE,B" is measured in FontBold, "VERSE" alone in
    // FontSmall.
    return bold ? r.FontBold : font;
}

NoteMeasure::NoteMeasure() : dc_(MemSurface().MemDC) {}

NoteMeasure::~NoteMeasure() {
    if (changed_) platform::SelectObject(dc_, previous_);
}

int NoteMeasure::LeftWidth(const WindowRec& r, const QString& tags, const QString& text, int chars) {
    if (chars <= 0) return 0;
    const platform::HFONT font = NoteMeasureFont(r, tags);
    // The font is selected only when it differs from the last one used. What the first selection
    // replaces is kept for the destructor; saving it on later selections would put back one of
    // this object's own fonts.
    if (!changed_ || font != selected_) {
        const platform::HGDIOBJ was = platform::SelectObject(dc_, font);
        if (!changed_) previous_ = was;
        changed_ = true;
        selected_ = font;
    }
    return platform::GetTextExtentPoint32(dc_, CharLeft(text, chars)).cx;
}

namespace {

bool LineExists(const WindowRec& r, qint32 line) {
    return line >= 1 && line <= r.LineCount && size_t(line) < r.Lines.size();
}

bool WordExists(const WindowRec& r, qint32 word) {
    return word >= 1 && word <= r.WordCount && size_t(word) < r.Words.size();
}

qint32 LinePitch(const WindowRec& r) { return r.LineHeight + r.LineSpacing; }

// The drawn line whose top is nearest to y (the earlier on a tie), and its top.
std::optional<std::pair<qint32, int>> NearestLine(const WindowRec& r, float y) {
    double bestTop = 10000;
    qint32 best = 0;
    for (qint32 k = r.FirstDrawnLine; k >= 1 && k <= r.LastDrawnLine; ++k) {
        // Later lines are numbered higher, so the first one missing ends the search.
        if (!LineExists(r, k)) break;
        const double top = r.TextRect.Y + double(k - r.FirstDrawnLine) * LinePitch(r);
        // With tops at 10, 30 and 50, y = 42 takes the third line (8 away against 12).
        if (std::abs(y - bestTop) > std::abs(y - top)) {
            bestTop = top;
            best = k;
        }
    }
    if (best == 0) return std::nullopt;
    return std::make_pair(best, int(bestTop));
}

struct CharStart {
    int number = 0;  // 1-based over the line's words; 0 when the line has none
    int x = 0;       // client pixels
};

// Only character starts compete, so a point beyond the line's end gets the start nearest to it and
// a large X offset. Numbers run on across words: after a word of 3 characters, the next word's
// first is number 4.
CharStart NearestCharStart(const WindowRec& r, qint32 line, float x) {
    NoteMeasure measure;
    CharStart best;
    double bestX = 10000;
    int counter = 0;
    const LineEntry& l = r.Lines[line];
    for (qint32 w = l.FirstWord; w <= l.LastWord && WordExists(r, w); ++w) {
        const WordEntry& word = r.Words[w];
        const int chars = CharCount(word.Text);
        for (int c = 0; c < chars; ++c) {
            ++counter;
            const int pen = r.TextRect.X + word.X + measure.LeftWidth(r, word.Tags, word.Text, c);
            if (std::abs(x - bestX) > std::abs(x - pen)) {
                bestX = pen;
                best = {counter, pen};
            }
        }
    }
    return best;
}

qint32 RowOfLine(const WindowRec& r, qint32 line) {
    for (qint32 i = 1; i <= r.RowCount && size_t(i) < r.Rows.size(); ++i)
        if (r.Rows[i].FirstLine <= line && line <= r.Rows[i].LastLine) return i;
    return 0;
}

// Gives 0 when `to` lies before `from`, as for an anchor on its row's first line.
qint32 CharsOfLines(const WindowRec& r, qint32 from, qint32 to) {
    qint32 chars = 0;
    for (qint32 line = from; line <= to && LineExists(r, line); ++line)
        for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord && WordExists(r, w); ++w)
            chars += CharCount(r.Words[w].Text);
    return chars;
}

}  // namespace

std::optional<NoteAnchor> AnchorOfPoint(int position, float x, float y) {
    const WindowRec& r = PaneAt(position);
    const auto line = NearestLine(r, y);
    if (!line) return std::nullopt;
    const CharStart start = NearestCharStart(r, line->first, x);
    const qint32 row = RowOfLine(r, line->first);
    if (start.number == 0 || row == 0) return std::nullopt;
    NoteAnchor a;
    a.ParaghId = row;
    a.WordId = CharsOfLines(r, r.Rows[row].FirstLine, line->first - 1) + start.number;
    // The offsets are signed: a point left of the character or above the line's top gives negative
    // ones.
    a.X = int(std::lround(x - start.x));
    a.Y = int(std::lround(y - line->second));
    return a;
}

}  // namespace notepad

namespace {

constexpr int kNotePicture = 563;
constexpr int kCurrentNotePicture = 564;
constexpr int kIconReach = 16;       // an icon starting this far above or left still shows
constexpr int kRightEdgeMargin = 20;  // no icon starts this near the pane's right edge

// Where a note's anchor character stands: its word and its place in the word.
struct AnchorWord {
    qint32 line = 0;  // 0: the pane holds no such row or character
    qint32 word = 0;
    int charsBefore = 0;  // characters of the word before the anchor
};

AnchorWord FindAnchorWord(const WindowRec& r, qint32 row, qint32 character) {
    AnchorWord a;
    if (row < 1 || row > r.RowCount || size_t(row) >= r.Rows.size() || character < 1) return a;
    const VerseEntry& v = r.Rows[row];
    qint32 count = 0;
    for (qint32 line = v.FirstLine; line >= 1 && line <= v.LastLine && line <= r.LineCount &&
                                    size_t(line) < r.Lines.size();
         ++line) {
        for (qint32 w = r.Lines[line].FirstWord; w <= r.Lines[line].LastWord; ++w) {
            // A missing word ends the whole lookup, since the count could not be trusted past it.
            if (w < 1 || w > r.WordCount || size_t(w) >= r.Words.size()) return AnchorWord();
            const qint32 after = count + CharCount(r.Words[w].Text);
            // With words of 3 and 4 characters, character 5 falls in the second word (count 3,
            // after 7) with 1 character before it. A word without characters can never match.
            if (count < character && after >= character) return {line, w, int(character - count - 1)};
            count = after;
        }
    }
    return a;
}

skin::TmpPict& NotePict() {
    static skin::TmpPict pict;
    return pict;
}

}  // namespace

void DrawNoteIcons(qint32 xOrigin, qint32 yOrigin, int position) {
    WindowRec& r = PaneAt(position);
    const platform::HDC dc = MemSurface().MemDC;
    notepad::NoteMeasure measure;
    // Every rectangle starts with its right edge left of its left one, so it encloses no point.
    // Notes skipped below, or whose picture fails to load, keep it, and no rectangle of an earlier
    // drawing survives.
    r.NoteRects.assign(size_t(std::max(r.NoteCount, 0)) + 1, platform::RECT{0, 0, -1, 0});
    for (int i = 1; i <= r.NoteCount && i < int(r.Notes.size()); ++i) {
        const NoteRec& note = r.Notes[i];
        const AnchorWord a = FindAnchorWord(r, note.ParaghId, note.WordId);
        if (a.line == 0) continue;  // stays stored; drawn nowhere else
        // Lines above the first drawn one give negative terms: one line up at a pitch of 20, with
        // origin 0 and note.Y 8, gives y = -12, and the icon's lowest 4 pixels still show.
        const qint32 y = (r.LineHeight + r.LineSpacing) * (a.line - r.FirstDrawnLine) + yOrigin + note.Y;
        if (y >= r.Height - r.TitleHeight || y + kIconReach <= 0) continue;
        const WordEntry& word = r.Words[a.word];
        // The reverse of AnchorOfPoint's subtraction: the icon returns to its point only if
        // xOrigin equals the TextRect.X used there.
        const qint32 x = word.X + measure.LeftWidth(r, word.Tags, word.Text, a.charsBefore) + xOrigin + note.X;
        if (x >= r.Width - kRightEdgeMargin || x + kIconReach <= 0) continue;
        skin::TmpPict& pict = NotePict();
        if (!pict.Load(i == r.CurNote ? kCurrentNotePicture : kNotePicture)) continue;
        platform::BitBlt(dc, x, y, pict.Width(), pict.Height(), pict.Dc(), 0, 0, platform::SRCCOPY);
        // The picture is drawn in the pane's own coordinates, while its rectangle is shifted by
        // the pane's corner and title height.
        const qint32 left = r.Left + x;
        const qint32 top = r.Top + r.TitleHeight + y;
        r.NoteRects[size_t(i)] = platform::RECT{left, top, left + pict.Width(), top + pict.Height()};
    }
}
