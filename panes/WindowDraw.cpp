#include "panes/WindowDraw.h"

#include "annotations/ColorBas.h"
#include "annotations/NotePadBas.h"
#include "mainwindow/MainFrm.h"
#include "mainwindow/SkinBas.h"
#include "panes/PaneKinds.h"
#include "panes/WindowBas.h"
#include "panes/WindowScroll.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

constexpr int kMarkPointer = 561;   // 14 x 13 arrow: the visited colour mark
constexpr int kVersePointer = 634;  // 18 x 9 hand: the current verse
constexpr int kDot = 337;
constexpr int kDotMask = 623;
constexpr int kExpand = 540;
constexpr int kExpandMask = 625;
constexpr int kExtract = 626;
constexpr int kExtractMask = 627;
constexpr int kPlusBox = 591;
constexpr int kMinusBox = 592;
constexpr COLORREF kNoColor = 0xFFFFFFFF;

int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

// A number item inside a code list; an item that is not a number reads 0.
qint32 NumberItem(const QStringList& codes, int index) {
    if (index >= codes.size()) return 0;
    bool ok = false;
    const qint32 value = codes[index].trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The picture holder of the pane drawing: one picture at a time, reloaded only
// when another number is asked for.
skin::TmpPict& PanePict() {
    static skin::TmpPict pict;
    return pict;
}

// Everything one drawing of one pane keeps between its words and lines.
struct DrawPass {
    int position = 0;
    WindowRec* r = nullptr;
    HDC dc = 0;
    int xo = 0;  // text origin in MemDC
    int yo = 0;
    qint32 curX = 0;
    qint32 curY = 0;
    qint32 line = 0;
    HFONT font = 0;          // selected last in this drawing
    COLORREF color = kNoColor;
    HPEN pen = 0;            // current pen
    HGDIOBJ savedPen = 0;    // the pen MemDC held before
    int outlineSpot = 0;     // open outline hot spot of this line, 0 none
    int headSpot = 0;        // open result-head hot spot, 0 none
    bool trunkDrawn = false;
    int trunkX = 0;
    int cutY = 0;
    HPEN treePen = 0;
    HDC stripDc = 0;         // the selection's columns under the trunk
    HBITMAP stripBitmap = 0;
    HGDIOBJ stripOld = 0;
    const PaneKind* kind = nullptr;  // of the pane drawn
    qint32 markPointerLine = 0;  // the line the visited mark's arrow was drawn on, 0 none
    int markPointerBottom = 0;   // the row below that arrow
};

// The node under which the trunk is cut: the kind's, else none.
qint32 TreeCutNode(const DrawPass& p) { return p.kind->TreeCutNode ? p.kind->TreeCutNode() : 0; }

// What the codes of one word chose.
struct WordStyle {
    COLORREF color = 0;
    HFONT font = 0;
    bool italic = false;
    bool bold = false;
    qint32 ty = 0;
};

int AppendHotSpot(DrawPass& p, int x1, int y1, int x2, int y2, const QString& tag, const QString& pos = {}) {
    WindowRec& r = *p.r;
    HotSpot spot;
    spot.X1 = x1;
    spot.Y1 = y1;
    spot.X2 = x2;
    spot.Y2 = y2;
    spot.Tag = tag;
    spot.Pos = pos;
    r.HotSpots.push_back(spot);
    r.HotSpotCount = qint32(r.HotSpots.size()) - 1;
    return r.HotSpotCount;
}

// The word's box in window pixels, at the word's text y.
int AppendWordSpot(DrawPass& p, const WordEntry& w, qint32 ty, const QString& tag, const QString& pos = {}) {
    const WindowRec& r = *p.r;
    const int x1 = r.TextRect.X + w.X;
    const int y1 = ty + r.Top + r.TitleHeight;
    return AppendHotSpot(p, x1, y1, x1 + w.Width, y1 + r.LineHeight, tag, pos);
}

// A picture centred on the line at x; masked ones leave the ground where the
// mask is white.
void DrawLinePicture(DrawPass& p, int number, int mask, int x) {
    skin::TmpPict& pict = PanePict();
    if (!pict.Load(number)) return;
    const int y = p.curY + RoundHalfEven((p.r->LineHeight - pict.Height()) / 2.0);
    if (mask) {
        skin::DrawMaskedOver(p.dc, x, y, pict, number, mask);
    } else {
        BitBlt(p.dc, x, y, pict.Width(), pict.Height(), pict.Dc(), 0, 0, SRCCOPY);
    }
}

void SelectPen(DrawPass& p, HPEN pen) {
    if (pen == p.pen) return;
    SelectObject(p.dc, pen);
    p.pen = pen;
}

void DrawUnderline(DrawPass& p, const WordEntry& w, HPEN pen, int below) {
    SelectPen(p, pen);
    const int x1 = w.X + p.xo;
    const int y = p.curY + p.r->LineHeight + below;
    MoveToEx(p.dc, x1, y);
    LineTo(p.dc, x1 + w.Width, y);
}

void OpenOutlineSpot(DrawPass& p, const WordEntry& w) {
    if (p.outlineSpot) return;
    const WindowRec& r = *p.r;
    const int x1 = r.TextRect.X + w.X;
    const int y1 = p.curY + r.Top + r.TitleHeight;
    p.outlineSpot = AppendHotSpot(p, x1, y1, x1, y1, "OUTLINE," + QString::number(w.ItemNo));
}

// A node glyph of the result tree with its trunk and connector.
void DrawTreeNode(DrawPass& p, const QString& code, qint32 level, qint32 node) {
    WindowRec& r = *p.r;
    const int picture = code == "-" ? kMinusBox : code == "+" ? kPlusBox : kDot;
    skin::TmpPict& pict = PanePict();
    if (!pict.Load(picture)) return;
    const int w = pict.Width();
    const int h = pict.Height();
    const int y = p.curY + RoundHalfEven((r.LineHeight - h) / 2.0);
    BitBlt(p.dc, p.curX, y, w, h, pict.Dc(), 0, 0, SRCCOPY);
    if (!p.treePen) p.treePen = CreatePen(PS_SOLID, 1, COLORREF(r.TextColor));
    SelectPen(p, p.treePen);
    p.headSpot = AppendHotSpot(p, r.Left + p.curX, p.curY + r.Top + r.TitleHeight, 0, 0,
                               "RESULTHEAD," + QString::number(node));
    const int bottom = p.yo + r.TextRect.H;
    if (level == 1) {
        if (!p.trunkDrawn) {
            p.trunkDrawn = true;
            p.trunkX = p.curX + RoundHalfEven(w / 2.0);
            MoveToEx(p.dc, p.trunkX, y + h);
            LineTo(p.dc, p.trunkX, bottom);
        }
        if (node == TreeCutNode(p)) p.cutY = y + h;
    } else {
        if (!p.trunkDrawn) {
            p.trunkDrawn = true;
            p.trunkX = p.xo + 5;
            MoveToEx(p.dc, p.trunkX, p.yo);
            LineTo(p.dc, p.trunkX, bottom);
        }
        const int ym = y + RoundHalfEven(h / 2.0);
        MoveToEx(p.dc, p.curX, ym);
        LineTo(p.dc, p.trunkX, ym);
        if (node == TreeCutNode(p)) p.cutY = ym;
    }
    p.curX += w + 5;
}

bool VerseNumbersAreHot(const WindowRec& r) {
    if (MainBas().ReleaseVersion != "2.0") return false;
    const VersionBasState& v = VersionBas();
    if (r.Version < 1 || r.Version > v.VersionCount) return false;
    const QString id = v.VersionTable[r.Version].Id;
    return id == "cunpshen" || id == "cunpgod" || id == "kjv";
}

// The commentary key of a marker code: the part after its first "-", or the
// whole code without one, in lower case.
QString CommentKeyOf(const QString& code) {
    const qsizetype dash = code.indexOf('-');
    return (dash < 0 ? code : code.mid(dash + 1)).toLower();
}

// Applies the word's style codes in list order; codes with arguments consume
// the items after them.
void ApplyCodes(DrawPass& p, const WordEntry& w, qint32 word, WordStyle& s) {
    WindowRec& r = *p.r;
    const QStringList codes = w.Tags.split(',');
    for (int i = 0; i < codes.size(); ++i) {
        const QString& code = codes[i];
        if (code.isEmpty()) continue;
        if (code == "VERSE") {
            s.font = r.FontSmall;
            s.color = r.VerseNumColor;
            if (VerseNumbersAreHot(r)) {
                const QString tag = QString("VERSE:%1:%2").arg(word).arg(p.line);
                if (tag == r.HotTag) s.color = r.HoverColor;
                AppendWordSpot(p, w, s.ty, tag);
            }
        } else if (code == "H1" || code == "L2" || code == "B") {
            s.bold = true;
        } else if (code == "L1") {
            s.bold = true;
            s.color = r.L1Color;
        } else if (code == "K1") {
            s.color = r.CommentTagColor;
        } else if (code == "I") {
            s.bold = true;
            s.italic = true;
        } else if (code == "INOTB") {
            s.italic = true;
        } else if (code == "SEARCH") {
            s.color = r.VerseNumColor;
        } else if (code == "PINYIN" || code == "ZHUYIN") {
            s.font = code == "PINYIN" ? r.FontPinyin : r.FontZhuyin;
            s.color = r.PhoneticColor;
        } else if (code == "A") {
            DrawUnderline(p, w, MemSurface().PenBlack, 1);
        } else if (code == "P") {
            DrawUnderline(p, w, MemSurface().PenBlue, 1);
        } else if (code == "D") {
            const bool underSolid = codes.contains("A") || codes.contains("P");
            DrawUnderline(p, w, MemSurface().PenDotted, underSolid ? 4 : 1);
        } else if (code == "FIND") {
            const QString entry = i + 1 < codes.size() ? codes[++i] : QString();
            if (PanePict().Load(kDot)) DrawLinePicture(p, kDot, 0, p.curX - PanePict().Width() - 2);
            const QString tag = "FIND," + entry;
            AppendWordSpot(p, w, s.ty, tag);
            s.color = tag == r.HotTag ? r.HoverColor : RGB(0, 0, 0);
        } else if (code == "RESULTHEAD") {
            const QString node = i + 1 < codes.size() ? codes[++i] : QString();
            if ("RESULTHEAD," + node == r.HotTag) s.color = r.HoverColor;
        } else if (code == "-" || code == "+" || code == "ENDNODE") {
            const qint32 level = NumberItem(codes, i + 1);
            const qint32 node = NumberItem(codes, i + 2);
            i += 2;
            DrawTreeNode(p, code, level, node);
        } else if (code == "EXPAND") {
            DrawLinePicture(p, kExpand, kExpandMask, p.curX);
            OpenOutlineSpot(p, w);
        } else if (code == "EXTRACT") {
            DrawLinePicture(p, kExtract, kExtractMask, p.curX);
            OpenOutlineSpot(p, w);
        } else if (code == "RADIO" || code == "RADIOFIND") {
            DrawLinePicture(p, kDot, kDotMask, p.curX);
            if (code == "RADIO") OpenOutlineSpot(p, w);
        } else if (code == "OUTLINE") {
            OpenOutlineSpot(p, w);
        } else if (code == "OUTLINEVERSE") {
            OpenOutlineSpot(p, w);
            if (s.color != r.HoverColor) s.color = r.HotTextColor;
        } else if (code.startsWith('T')) {
            s.color = code == r.HotTag ? r.HoverColor : r.HotTextColor;
            AppendWordSpot(p, w, s.ty, code, GetHotSpotPos(p.position, p.line, word));
        } else if (code.startsWith('C')) {
            s.font = r.FontArial;
            s.ty = p.curY - (r.LineSpacing < 5 ? r.LineSpacing : 5);
            s.color = CommentKeyOf(code) == r.HotCommentId ? r.HoverColor : r.CommentTagColor;
            AppendWordSpot(p, w, s.ty, code);
        }
    }
}

HFONT ResolveFont(const WindowRec& r, const WordStyle& s) {
    if (s.font != r.FontNormal) return s.font;
    if (s.italic && s.bold) return r.FontBoldItalic;
    if (s.italic) return r.FontItalic;
    if (s.bold) return r.FontBold;
    return s.font;
}

// The number after "OUTLINE," in the hovered tag; -1 when it is not one.
qint32 HoveredOutlineItem(const QString& hotTag) {
    const qsizetype at = hotTag.indexOf("OUTLINE,");
    if (at < 0) return -1;
    bool ok = false;
    const qint32 item = hotTag.mid(at + 8).toInt(&ok);
    return ok ? item : -1;
}

void DrawWord(DrawPass& p, qint32 word) {
    WindowRec& r = *p.r;
    const WordEntry& w = r.Words[word];
    p.curX = w.X + p.xo;
    WordStyle s;
    s.ty = p.curY;
    s.color = COLORREF(r.TextColor);
    s.font = r.FontNormal;
    if (w.ItemNo == HoveredOutlineItem(r.HotTag)) s.color = r.HoverColor;
    ApplyCodes(p, w, word, s);
    if (!r.MarkedPos.isEmpty() && r.Nature == "BIBLE" && IsMarkedVerseWord(p.position, word)) {
        s.color = r.HotTextColor;
    }
    const HFONT font = ResolveFont(r, s);
    if (font != p.font) {
        SelectObject(p.dc, font);
        p.font = font;
    }
    if (s.color != p.color) {
        SetTextColor(p.dc, s.color);
        p.color = s.color;
    }
    if (!w.Text.isEmpty()) TextOut(p.dc, p.curX, s.ty, w.Text);
    if (p.kind->ResultTree && !w.Text.isEmpty() && w.Width == 0) {
        r.Words[word].Width = GetTextExtentPoint32(p.dc, w.Text).cx;
    }
}

// Closes the hot spots the line's words left open, at the right end of the
// line's last word.
void CloseLineSpots(DrawPass& p, const LineEntry& line) {
    WindowRec& r = *p.r;
    const int lastWidth = line.LastWord >= line.FirstWord ? r.Words[line.LastWord].Width : 0;
    if (p.outlineSpot) {
        HotSpot& spot = r.HotSpots[p.outlineSpot];
        spot.X2 = r.Left + p.curX + lastWidth;
        spot.Y2 = spot.Y1 + r.LineHeight + r.LineSpacing + 1;
        p.outlineSpot = 0;
    }
    if (p.headSpot) {
        HotSpot& spot = r.HotSpots[p.headSpot];
        spot.X2 = r.Left + p.curX + lastWidth;
        spot.Y2 = spot.Y1 + r.LineHeight;
        p.headSpot = 0;
    }
}

// In a results pane holding the selection, the columns under the trunk are
// kept as they are once the band is drawn, so that cutting the trunk gives
// the selection colour back.
void SaveStrip(DrawPass& p) {
    const WindowRec& r = *p.r;
    p.stripDc = CreateCompatibleDC(p.dc);
    p.stripBitmap = CreateCompatibleBitmap(p.stripDc, 50, std::max<qint32>(1, r.Height));
    p.stripOld = SelectObject(p.stripDc, p.stripBitmap);
    BitBlt(p.stripDc, 0, 0, 50, r.Height, p.dc, 0, 0, SRCCOPY);
}

void CutTrunk(DrawPass& p) {
    const WindowRec& r = *p.r;
    if (!p.trunkDrawn || p.cutY <= 0) return;
    const int bottom = r.Height - r.TitleHeight;
    if (p.stripDc && p.trunkX >= 0 && p.trunkX < 50) {
        BitBlt(p.dc, p.trunkX, p.cutY, 1, bottom - p.cutY, p.stripDc, p.trunkX, p.cutY, SRCCOPY);
    } else {
        FillRect(p.dc, RECT{p.trunkX, p.cutY, p.trunkX + 1, bottom}, r.Brush);
    }
}

void ReleasePass(DrawPass& p) {
    if (p.savedPen) SelectObject(p.dc, p.savedPen);
    if (p.treePen) DeleteObject(p.treePen);
    if (p.stripDc) {
        SelectObject(p.stripDc, p.stripOld);
        DeleteObject(p.stripBitmap);
        DeleteDC(p.stripDc);
    }
}

// Copies the composed text area onto the main window below the title strip,
// unless it was composed there.
void CopyToWindow(const WindowRec& r, const MainFrm::MemOnFace& onFace, bool refresh) {
    const HDC form = MainFrm::FormDc();
    if (form && !onFace.OnFace())
        BitBlt(form, r.Left, r.Top + r.TitleHeight, r.Width, r.Height - r.TitleHeight, MemSurface().MemDC, 0, 0,
               SRCCOPY);
    if (refresh) MainFrm::RefreshForm();
}

// Draws the lines of the page; returns after the last line drawn.
void DrawLines(DrawPass& p) {
    WindowRec& r = *p.r;
    CurMarkState& mark = CurMark();
    for (qint32 n = std::max<qint32>(1, r.FirstDrawnLine); n <= r.LineCount; ++n) {
        p.line = n;
        if (mark.PointerLine == n && mark.PointerWin == p.position && PanePict().Load(kMarkPointer)) {
            BitBlt(p.dc, 1, p.curY, PanePict().Width(), PanePict().Height(), PanePict().Dc(), 0, 0, SRCAND);
            p.markPointerLine = n;
            p.markPointerBottom = p.curY + PanePict().Height();
            mark.PointerLine = 0;
            mark.PointerShown = -1;
        }
        const LineEntry& line = r.Lines[n];
        for (qint32 word = line.FirstWord; word <= line.LastWord && word <= r.WordCount; ++word) {
            if (word < 1) continue;
            if (r.Words[word].Text.isEmpty() && r.Words[word].Tags.isEmpty()) continue;
            DrawWord(p, word);
        }
        CloseLineSpots(p, line);
        if (p.kind->SameItem) {
            p.curY += r.LineHeight;
            if (!p.kind->SameItem(n, n + 1)) p.curY += r.LineSpacing;
            if (p.curY + r.LineHeight > r.Height - r.TitleHeight) {
                r.LastDrawnLine = n;
                if (r.FirstDrawnLine == 1 && n == r.LineCount) r.HasScroll = 0;
                return;
            }
        } else {
            p.curY += r.LineHeight + r.LineSpacing;
            if (n >= r.LastDrawnLine) return;
        }
    }
}

void DrawVersePointer(DrawPass& p) {
    const WindowRec& r = *p.r;
    if (!p.kind->VersePointer || !p.kind->VersePointer() || p.position != WindowBas().ActiveWin) return;
    if (r.CurVerseLine < r.FirstDrawnLine || r.CurVerseLine > r.LastDrawnLine) return;
    if (!PanePict().Load(kVersePointer)) return;
    int y = (r.CurVerseLine - r.FirstDrawnLine) * (r.LineHeight + r.LineSpacing) + p.yo;
    // Both masked onto one spot would leave a black blotch: the hand goes just below the arrow.
    if (r.CurVerseLine == p.markPointerLine) y = p.markPointerBottom + 1;
    BitBlt(p.dc, 1, y, PanePict().Width(), PanePict().Height(), PanePict().Dc(), 0, 0, SRCAND);
}

void DrawChrome(int position, const WindowRec& r) {
    if (r.LockShown) MainFrm::DisplayLock(position, false);
    if (r.DropDownState == 0) MainFrm::DisplayDropdown(position, false);
    MainFrm::DisplayScroll(position);
}

}  // namespace

void DrawWindowText(int position, bool refresh) {
    WindowBasState& set = WindowBas();
    WindowRec& r = PaneAt(position);
    DrawPass p;
    p.position = position;
    p.r = &r;
    p.kind = &PaneKindOf(r.Nature);
    p.dc = MemSurface().MemDC;
    if (!p.dc) return;

    set.CurDrawWin = position;
    r.HotSpots.resize(1);
    r.HotSpotCount = 0;
    r.FirstDrawnLine = 0;
    r.LastDrawnLine = -1;
    CurMark().PointerShown = 0;

    p.xo = r.TextRect.X - r.Left;
    p.yo = r.TextRect.Y - (r.Top + r.TitleHeight);
    {
        MainFrm::MemOnFace onFace(r.Left, r.Top + r.TitleHeight, r.Width, r.Height - r.TitleHeight);
        FillRect(p.dc, RECT{0, 0, r.Width, r.Height}, r.Brush);
        if (r.LineCount == 0 || r.TextRect.H < r.LineHeight) {
            // No icon drawn: none can be hovered where it stood before.
            for (platform::RECT& icon : r.NoteRects) icon = platform::RECT{0, 0, -1, 0};
            CopyToWindow(r, onFace, false);
            PaneSetHooksOf().Drawn(position);
            if (refresh) MainFrm::RefreshForm();
            return;
        }

        r.FirstDrawnLine = std::max<qint32>(1, r.Scroll.Value);
        r.LastDrawnLine = PageBottomLine(r, r.FirstDrawnLine);
        for (int i = 1; i <= r.ColorMarkCount && i < int(r.ColorMarks.size()); ++i) {
            DrawMarkColorRect(p.xo, p.yo, position, MarkSpan(r.ColorMarks[i]), r.ColorMarks[i].Color);
        }
        if (set.CurSelection.Win == position) {
            DrawMarkColorRect(p.xo, p.yo, position, set.CurSelection, set.SelectionColor);
            if (p.kind->ResultTree) SaveStrip(p);
        }

        p.curY = p.yo;
        p.savedPen = SelectObject(p.dc, MemSurface().PenBlue);
        p.pen = MemSurface().PenBlue;
        DrawLines(p);
        if (r.NoteCount > 0) DrawNoteIcons(p.xo, p.yo, position);
        CutTrunk(p);
        ReleasePass(p);
        DrawVersePointer(p);

        // The lock (DrawChrome) is masked over what MemDC holds at its top-left.
        if (r.LockShown) onFace.KeepCorner(MainFrm::LockPictureSize(position));
        CopyToWindow(r, onFace, false);
    }
    DrawChrome(position, r);
    PaneSetHooksOf().Drawn(position);
    if (refresh) MainFrm::RefreshForm();
}

int HotSpotAt(int position, int x, int y) {
    const WindowRec& r = PaneAt(position);
    const int count = std::min<int>(r.HotSpotCount, int(r.HotSpots.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const HotSpot& s = r.HotSpots[i];
        if (s.X1 < x && x < s.X2 && s.Y1 < y && y < s.Y2) return i;
    }
    return 0;
}
