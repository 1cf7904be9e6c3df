// The content of the commentary pop-up: finding the entry of a marker,
// cutting it into paragraphs and marks, laying it out at one of three widths
// and drawing the laid-out block.
#include "navigation/CommentBas.h"
#include "navigation/CommentFrm.h"

#include "mainwindow/MainFrm.h"
#include "platform/Gdi.h"
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "startup/BibleBas.h"
#include "startup/IntroCommentBas.h"
#include "startup/Public.h"

#include <QStringList>
#include <algorithm>

namespace CommentFrm {

namespace {

// Written by MeasureBlock at the end of SetComment, so PopupWidth and PopupHeight describe the
// entry that was laid out last.
int g_popupWidth = 0;
int g_popupHeight = 0;

CommentLayoutRec& Layout() { return CommentBas().CommentLayout; }
// The pen position is ParseBas's own variable, not one of the pop-up's, so ParseComment has to
// reset it for each paragraph with text.
qint32& CurX() { return ParseBas().CurX; }

// Measures in whatever font MemDC has selected, so the run's font must be chosen before any call.
int Measure(const QString& text) {
    if (text.isEmpty()) return 0;
    return platform::GetTextExtentPoint32A(MemSurface().MemDC, text).cx;
}

// ---- Finding the entry ---------------------------------------------------------------

const CommentRef* FindEntry(const QString& code) {
    const WindowBasState& set = WindowBas();
    const int win = CommentBas().CommentWin;
    // Tested before PaneAt, so a display position that names no shown pane gives no entry.
    if (win < 0 || win > 4 || win < set.FirstWin || win > set.WinCount) return nullptr;
    const WindowRec& pane = PaneAt(win);
    const qsizetype dash = code.indexOf('-');
    // The key is all that follows the first dash: "Ca-12" looks for "12".
    const QString key = dash < 0 ? QString() : code.mid(dash + 1);
    // Entry 0 is a filler, so the last usable index is the vector's size less one, even when
    // CommentRefCount claims more. The pointer returned leads into the pane's own list and holds
    // only while that list is unchanged; SetComment copies the texts at once.
    const int count = std::min<int>(pane.CommentRefCount, int(pane.CommentRefs.size()) - 1);
    for (int i = 1; i <= count; ++i)
        if (pane.CommentRefs[i].Key == key) return &pane.CommentRefs[i];
    return nullptr;
}

// Content signs 5 and 6 show as brackets. One pass each, so a sign that the
// bracket would match again (or an empty sign) cannot loop.
QString ReplaceContentSigns(QString content) {
    const auto& signs = WindowBas().ContentSign;
    if (!signs[5].isEmpty()) content.replace(signs[5], "(");
    if (!signs[6].isEmpty()) content.replace(signs[6], ")");
    return content;
}

void SplitParagraphs(const QString& content) {
    CommentLayoutRec& c = Layout();
    c.Paras.assign(1, VerseEntry());
    for (const QString& text : SplitCrLfLines(content)) {
        VerseEntry para;
        para.Text = text;
        c.Paras.push_back(para);
    }
    c.ParaCount = qint32(c.Paras.size()) - 1;
}

// Exchange sort by Start over entries 1..MarkCount. Starts 9, 4, 6 become 4, 9, 6 in the first
// pass and 4, 6, 9 in the second.
void SortMarks(VerseEntry& para) {
    for (int i = 1; i < para.MarkCount; ++i)
        for (int j = i + 1; j <= para.MarkCount; ++j)
            if (para.Marks[j].Start < para.Marks[i].Start) std::swap(para.Marks[i], para.Marks[j]);
}

// The bound of 1,000,000,000 lets the sum of two clamped values still fit a 32-bit int:
// 2,000,000,000 is below 2,147,483,647.
int ClampToInt(qint64 v) { return int(std::clamp<qint64>(v, -1000000000, 1000000000)); }

// "n)start,length,code|..." lines; a line without ")" or naming no paragraph
// is ignored with its items.
void ReadMarks(const QString& tagMarks) {
    CommentLayoutRec& c = Layout();
    for (const QString& line : SplitCrLfLines(tagMarks)) {
        const qsizetype close = line.indexOf(')');
        if (close < 0) continue;
        const int n = LeadingNumber(line.left(close));
        // Numbers are checked against ParaCount, so SplitParagraphs must have run for the same
        // entry.
        if (n < 1 || n > c.ParaCount) continue;
        VerseEntry& para = c.Paras[n];
        for (const TagMarkItem& item : ReadTagMarkItems(line.mid(close + 1))) {
            MarkEntry mark;
            mark.Start = ClampToInt(item.Start);
            mark.Length = ClampToInt(item.Length);
            mark.Code = item.Code;
            para.Marks.push_back(mark);
            // Marks has a filler at index 0, hence the size less one. Two lines naming the same
            // paragraph add up, and the sort afterwards covers them together.
            para.MarkCount = int(para.Marks.size()) - 1;
        }
        SortMarks(para);
    }
}

void MeasureBlock() {
    CommentLayoutRec& c = Layout();
    c.BlockWidth = 0;
    for (qint32 n = 1; n <= c.TextLineCount; ++n) {
        // The right edge of a line is that of its last piece, so the widest such edge is the
        // block's width.
        const qint32 last = c.TextLines[n].LastWord;
        if (last < 1 || last > c.PieceCount) continue;
        c.BlockWidth = std::max<qint32>(c.BlockWidth, c.Pieces[last].X + c.Pieces[last].Width);
    }
    c.MarginLeft = 10;
    c.MarginTop = 5;
    // The gap stands between lines only: 2 lines of 18 pixels with a gap of 3 give 36 + 3 = 39,
    // and a pop-up height of 5 + 39 + 5 = 49. With no lines the result is -LineGap, which
    // DrawCommentBlock raises to 0.
    c.BlockHeight = c.CharCellHeight * c.TextLineCount + (c.TextLineCount - 1) * c.LineGap;
    g_popupWidth = int(c.MarginLeft + c.BlockWidth + 5);
    g_popupHeight = int(c.MarginTop + c.BlockHeight + 5);
}

// ---- Pieces and lines -----------------------------------------------------------------

WordEntry& AddPiece(qint32 x, const QString& tags) {
    CommentLayoutRec& c = Layout();
    return AppendLayoutPiece(c.Pieces, c.PieceCount, int(x), tags);
}

void OpenTextLine(qint32 firstWord) {
    CommentLayoutRec& c = Layout();
    OpenLayoutLine(c.TextLines, c.TextLineCount, firstWord);
}

// CurLine and CurPiece take the last element as the current one, so nothing may be appended behind
// the counted entries.
LineEntry& CurLine() { return Layout().TextLines.back(); }
WordEntry& CurPiece() { return Layout().Pieces.back(); }

bool LineHasText() {
    const CommentLayoutRec& c = Layout();
    return LayoutPiecesHoldText(c.Pieces, c.TextLines.back().FirstWord, c.PieceCount);
}

void PlaceText(const QString& text, int width) { PlaceOnPiece(CurPiece(), text, width); }

// Ends the current line and starts the next one with a piece carrying the same tags.
void BreakLine(const QString& tags) {
    CommentLayoutRec& c = Layout();
    // The hanging indent is given up when not even one character cell would fit after it: a cell
    // of 18 at indent 190 would reach 208 in a width of 200, so the line starts at 0.
    CurX() = c.CharCellWidth + c.HangIndent > c.WrapWidth ? 0 : c.HangIndent;
    if (!CurPiece().Text.isEmpty() && CurPiece().Width > 0) {
        CurLine().LastWord = c.PieceCount;
        AddPiece(CurX(), tags);
    } else {
        // An empty piece is not left behind but moved to the new line. If piece 4 is empty, the
        // old line ends at 3 and the new one begins with 4; had it held text, the old line would
        // end at 4 and the new one begin with 5.
        CurLine().LastWord = c.PieceCount - 1;
        WordEntry& piece = CurPiece();
        piece.X = int(CurX());
        piece.Width = 0;
        piece.Text.clear();
        piece.Tags = tags;
    }
    OpenTextLine(c.PieceCount);
}

// ---- Styles ----------------------------------------------------------------------------

// The font of a run, with the line-start moves when nothing is on the line yet.
platform::HFONT RunFont(const QString& tags) {
    CommentLayoutRec& c = Layout();
    // True just for the first run of a paragraph: ParseComment opens the line one past the last
    // piece, while BreakLine opens it on a piece that already exists. This must therefore be asked
    // before the run's own piece is added.
    const bool atLineStart = CurLine().FirstWord == c.PieceCount + 1;
    bool bold = false, italic = false, serif = false;
    for (const QString& code : tags.split(',')) {
        if (code == "H1" || code == "L1") {
            bold = true;
            if (atLineStart) CurX() = 0;
        } else if (code == "L2") {
            bold = true;
            // The indent of one cell is used only if a second cell still fits beside it.
            if (atLineStart) CurX() = 2 * c.CharCellWidth > c.WrapWidth ? 0 : c.CharCellWidth;
        } else if (code == "K1") {
            serif = true;
            if (atLineStart) CurX() = 0;
        } else if (code == "I") {
            bold = true;
            italic = true;
        } else if (code == "B") {
            bold = true;
        }
    }
    // Bold and italic win over the serif face, so a K1 run that is also B is measured in the bold
    // font.
    if (italic) return c.BoldItalicFont;
    if (bold) return c.BoldFont;
    if (serif) return c.SerifFont;
    return c.PlainFont;
}

bool ChineseCharStays(const QString& ch, int w) {
    const CommentLayoutRec& c = Layout();
    // Signs may pass the wrap width by the allowance and one pixel more: up to 211 for a width of
    // 200 and an allowance of 10.
    if (IsRhzSign(ch)) return CurX() + w <= c.WrapWidth + c.EdgeAllowance + 1;
    // Other characters must keep half their width inside the allowance. With width 200, allowance
    // 10 and w 18 the limit is 201, so one starting at 183 stays and one starting at 184 moves on.
    // Dividing by 2.0 keeps the half pixel of an odd width.
    return CurX() + w <= c.WrapWidth + c.EdgeAllowance - w / 2.0;
}

// The English rule; a partial word carried to the next line goes in front of ch.
bool EnglishCharStays(QString& ch, int w, const QString& pending) {
    switch (EnglishCharOutcome(LastChar(CurPiece().Text), ch, w, pending)) {
        case EnglishOutcome::Hang: return true;
        case EnglishOutcome::Break: return false;
        case EnglishOutcome::TakeWord: break;
    }
    // Shortens the text already on the line, so the piece now last needs a new width, measured in
    // the font of its own tags. The former font is put back afterwards because PlaceRun goes on
    // measuring the run with it.
    const QString carried = DealwithCommentFullWord();
    WordEntry& piece = CurPiece();
    if (!piece.Text.isEmpty() && !carried.isEmpty()) {
        const platform::HFONT before = MemSurface().MemDCFont;
        SelectLayoutFont(SetCommentFontByTagMark(piece.Tags));
        piece.Width = Measure(piece.Text);
        SelectLayoutFont(before);
    }
    ch = carried + ch;
    return false;
}

// A cut near the middle of `text` that leaves whole what the drawing keeps
// together (a letter with its marks, a right-to-left word); 0 when the text
// is one such piece, which then breaks as one character does.
qsizetype MiddleCut(const QString& text) {
    // Tries the middle, then shorter cuts, then longer ones: for 10 characters 5, 4, 3, 2, 1, then
    // 6 to 9. A single character gives 0. The result is a string position, not a character count.
    const int chars = CharCount(text);
    for (int k = chars / 2; k >= 1; --k)
        if (const qsizetype at = CharsToPositions(text, k); platform::TextCutAllowed(text, at)) return at;
    for (int k = chars / 2 + 1; k < chars; ++k)
        if (const qsizetype at = CharsToPositions(text, k); platform::TextCutAllowed(text, at)) return at;
    return 0;
}

void PlaceRun(const TextRun& run, bool chinese) {
    CommentLayoutRec& c = Layout();
    // Comes before AddPiece because RunFont may move CurX, which becomes the new piece's X.
    SelectLayoutFont(RunFont(run.Tags));
    AddPiece(CurX(), run.Tags);
    QString text = run.Text;
    QString pending;
    // Fits the text by halving instead of measuring each character. With room for 5 of "abcdefgh",
    // the whole is too wide and is cut to "abcd", which is placed; "efgh" is cut to "ef" and then
    // "e", which is placed; "fgh" is cut to "f", which does not fit and goes through the wrap
    // rule. The part cut off waits in pending, always in front of what was cut off earlier.
    while (!text.isEmpty()) {
        const int w = Measure(text);
        if (CurX() + w <= c.WrapWidth) {
            PlaceText(text, w);
            text = pending;
            pending.clear();
            continue;
        }
        if (const qsizetype keep = MiddleCut(text); keep > 0) {
            pending.prepend(text.mid(keep));
            text.truncate(keep);
            continue;
        }
        // A character that fits nowhere takes the empty line, so layout ends.
        const bool stays = !LineHasText() || (chinese ? ChineseCharStays(text, w) : EnglishCharStays(text, w, pending));
        if (stays) {
            PlaceText(text, w);
            text.clear();
        }
        // Puts the rest of the run back behind a character that did not stay, or behind the word
        // carried down with it.
        text += pending;
        pending.clear();
        // Without this a last character that hangs past the edge would open an empty line after
        // it.
        if (text.isEmpty()) break;
        BreakLine(run.Tags);
    }
    // A label: the paragraph's next lines begin under its end.
    if (run.Tags == "K1") c.HangIndent = CurPiece().X + CurPiece().Width;
}

void ParseParagraph(int paragraph, bool chinese) {
    CommentLayoutRec& c = Layout();
    if (paragraph < 1 || paragraph > c.ParaCount) return;
    // Fills ParseBas's shared RunTable and RunCount, which the loop below reads, so nothing in
    // that loop may cut another row.
    CutRowIntoRuns(c.Paras[paragraph]);
    const ParseBasState& runs = ParseBas();
    for (int i = 1; i <= runs.RunCount; ++i) PlaceRun(runs.RunTable[i], chinese);
    // BreakLine closes just the lines it ends, so the paragraph's last line is closed here.
    CurLine().LastWord = c.PieceCount;
}

}  // namespace

int PopupWidth() { return g_popupWidth; }
int PopupHeight() { return g_popupHeight; }

// Runs the whole path for one marker: find the entry, replace the signs, split into paragraphs,
// attach the marks, lay out and measure. Without an entry both texts stay empty and the same steps
// run on them.
void SetComment() {
    CommentBasState& s = CommentBas();
    CommentLayoutRec& c = s.CommentLayout;
    QString content;
    QString tagMarks;
    if (const CommentRef* entry = FindEntry(s.CommentHotSpot)) {
        content = entry->Content;
        tagMarks = entry->TagMark;
    }
    const int win = s.CommentWin;
    c.ChineseText = win >= 0 && win <= 4 ? PaneAt(win).Chinese : 0;
    content = ReplaceContentSigns(content);
    s.CommentText = content;
    // The gap leaves room under solid underlines, since a dotted line drawn together with one lies
    // a pixel below the character cell.
    c.LineGap = tagMarks.contains('A') || tagMarks.contains('P') ? 3 : 0;
    SplitParagraphs(content);
    ReadMarks(tagMarks);
    c.WrapWidth = 200;
    ParseComment();
    // The line count at 200 pixels decides the width: 1 to 3 lines keep 200, 5 lines are laid out
    // again at 270, and 9 lines at 350. The second result is not tested again, so there are at
    // most two layouts.
    if (c.TextLineCount < 1 || c.TextLineCount > 3) {
        c.WrapWidth = c.TextLineCount >= 4 && c.TextLineCount <= 6 ? 270 : 350;
        ParseComment();
    }
    MeasureBlock();
}

void ParseComment() {
    CommentLayoutRec& c = Layout();
    // InitCommentRes and DrawCommentBlock select fonts on the same surface without noting them
    // here, so the remembered font may be out of date; clearing it makes the next choice start
    // afresh.
    MemSurface().MemDCFont = 0;
    // Lines and pieces are rebuilt from nothing while paragraphs and marks are kept, which is what
    // lets SetComment call this twice.
    c.TextLines.assign(1, LineEntry());
    c.TextLineCount = 0;
    c.Pieces.assign(1, WordEntry());
    c.PieceCount = 0;
    for (int i = 1; i <= c.ParaCount; ++i) {
        c.Paras[i].FirstLine = c.TextLineCount + 1;
        OpenTextLine(c.PieceCount + 1);
        if (!c.Paras[i].Text.isEmpty()) {
            CurX() = 0;
            // Drops the indent left by a label in the paragraph before.
            c.HangIndent = 0;
            if (c.ChineseText) cParseComment(i);
            else eParseComment(i);
        } else {
            // Gives an empty paragraph a piece of its own, so its line has a valid word range and
            // takes up one line's height.
            AddPiece(0, "");
        }
        CurLine().LastWord = c.PieceCount;
        c.Paras[i].LastLine = c.TextLineCount;
    }
}

void cParseComment(int& paragraph) { ParseParagraph(paragraph, true); }
void eParseComment(int& paragraph) { ParseParagraph(paragraph, false); }

// Picks bold and italic as RunFont does but leaves CurX alone, since it serves to re-measure text
// already placed.
platform::HFONT SetCommentFontByTagMark(const QString& tags) {
    const CommentLayoutRec& c = Layout();
    bool bold = false, italic = false;
    for (const QString& code : tags.split(',')) {
        if (code == "H1" || code == "L1" || code == "L2" || code == "B") bold = true;
        else if (code == "I") bold = italic = true;
    }
    if (italic) return c.BoldItalicFont;
    if (bold) return c.BoldFont;
    return c.PlainFont;
}

QString DealwithCommentFullWord() {
    CommentLayoutRec& c = Layout();
    // The search stops at the line's first piece, so no word is taken from a line already closed.
    return TakeTrailingWordOf(c.Pieces, std::max<qint32>(1, CurLine().FirstWord), c.PieceCount);
}

// Builds the block on the shared memory surface with its origin at 0,0, then copies it to the
// target in one step; the margins are added only in that copy.
void DrawCommentBlock(platform::HDC target) {
    CommentLayoutRec& c = Layout();
    const MemSurfaceState& m = MemSurface();
    const platform::HDC dc = m.MemDC;
    if (!dc) return;
    const qint32 blockHeight = std::max<qint32>(0, c.BlockHeight);
    platform::FillRect(dc, platform::RECT{0, 0, c.BlockWidth, blockHeight}, c.BkgBrush);
    const platform::HGDIOBJ savedPen = platform::SelectObject(dc, m.PenBlue);
    // The three variables remember what is selected so that it changes only when needed. Font 0
    // and colour 0xFFFFFFFF match no wanted value once the resources are made, so the first drawn
    // piece sets both.
    platform::HPEN pen = m.PenBlue;
    platform::HFONT font = 0;
    platform::COLORREF color = 0xFFFFFFFF;
    qint32 curY = 0;
    auto underline = [&](platform::HPEN wanted, const WordEntry& w, qint32 y) {
        if (wanted != pen) {
            platform::SelectObject(dc, wanted);
            pen = wanted;
        }
        platform::MoveToEx(dc, w.X, y);
        platform::LineTo(dc, w.X + w.Width, y);
    };
    for (qint32 n = 1; n <= c.TextLineCount; ++n) {
        const LineEntry& line = c.TextLines[n];
        // A line may end before its first piece when BreakLine moved an empty piece on; nothing is
        // drawn then, but the line keeps its height.
        for (qint32 k = std::max<qint32>(1, line.FirstWord); k <= line.LastWord && k <= c.PieceCount; ++k) {
            const WordEntry& w = c.Pieces[k];
            if (w.Text.isEmpty() && w.Tags.isEmpty()) continue;
            // Where several codes set a colour, the last in the list wins.
            platform::COLORREF wantColor = c.CommentTextColor;
            platform::HFONT face = c.PlainFont;
            bool bold = false, italic = false;
            const QStringList codes = w.Tags.split(',');
            // Found out before the loop, as D may be listed ahead of A or P. With a cell height of
            // 18 the dotted line lies at 17 when alone and at 18 below a solid one.
            const bool solid = codes.contains("A") || codes.contains("P");
            for (const QString& code : codes) {
                if (code == "A") underline(m.PenBlack, w, curY + c.CharCellHeight - 1);
                else if (code == "P") underline(m.PenBlue, w, curY + c.CharCellHeight - 1);
                else if (code == "D") underline(m.PenDotted, w, curY + c.CharCellHeight - (solid ? 0 : 1));
                else if (code == "INOTB") italic = true;
                else if (code == "I") italic = bold = true;
                else if (code == "B" || code == "H1" || code == "L2") bold = true;
                else if (code == "L1") {
                    bold = true;
                    wantColor = c.L1Color;
                } else if (code == "K1") face = c.SerifFont;
                else if (code.startsWith('T')) wantColor = c.LinkColor;
            }
            // The serif face of K1 is used only if no code asks for bold or italic.
            const platform::HFONT wantFont =
                italic && bold ? c.BoldItalicFont : italic ? c.ItalicFont : bold ? c.BoldFont : face;
            if (wantFont != font) {
                platform::SelectObject(dc, wantFont);
                font = wantFont;
            }
            if (wantColor != color) {
                platform::SetTextColor(dc, wantColor);
                color = wantColor;
            }
            if (!w.Text.isEmpty()) platform::TextOutA(dc, w.X, curY, w.Text);
        }
        curY += c.CharCellHeight + c.LineGap;
    }
    if (savedPen) platform::SelectObject(dc, savedPen);
    if (target) platform::BitBlt(target, c.MarginLeft, c.MarginTop, c.BlockWidth, blockHeight, dc, 0, 0, platform::SRCCOPY);
}

}  // namespace CommentFrm
