/*
 * Reads the outline of a version's book from the database, parses it into chapter and section
 * nodes, and lays them out as words and lines for the outline pane. OutLineLines holds the lines
 * of all nodes, while the pane's own Lines hold just those now visible; both refer to the same
 * words by index. LoadOutLine sets CurDrawWin first, since the layout helpers find their pane
 * through it. Expanding or collapsing a chapter therefore only rebuilds the visible lines, and
 * clicking a section moves the text pane at position 1. Nodes, words and lines count from 1, with
 * entry 0 unused.
 */
#include "navigation/OutLineBas.h"

#include "mainwindow/MainFrm.h"
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "phonetics/SoundBas.h"
#include "platform/Dao.h"
#include "startup/BibleBas.h"
#include "startup/IntroCommentBas.h"
#include "startup/MainBas.h"
#include "startup/ProgramFonts.h"
#include "startup/Public.h"
#include "startup/StepLog.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <algorithm>
#include <cmath>

OutLineBasState& OutLineBas() {
    static OutLineBasState state;
    return state;
}

void ResetOutLineBasForTests() { OutLineBas() = OutLineBasState(); }

void InitOutLineVar() {
    OutLineBasState& s = OutLineBas();
    // The outline's share of the usable width until the splitter is moved.
    s.OutLineRate = 0.25;
    s.OutLineVisible = 0;
    s.OutLineShown = 0;
    // Record 0 is the outline pane for the whole run.
    WindowBas().WinRec[0].Nature = "OUTLINE";
}

void EraseOutLine() {
    LogStep("EraseOutLine");
    OutLineState& o = OutLineBas().OutLine;
    // The node list and the line-to-node map keep their unused entry 0, so index 1 remains the
    // first real one.
    o.OutLineItems.assign(1, TreeNode());
    o.OutLineItemCount = 0;
    o.OutLineLines.clear();
    o.OutLineLineCount = 0;
    o.PaneLineNode.assign(1, 0);
}

void SetOutLineRateBySplitter(int outlineWidth, int usableWidth) {
    // Seven pixels of the usable width are not counted: an outline of 200 in 807 gives 200 / 800 =
    // 0.25. When nothing is left to divide by, the old rate stays.
    const int divisor = usableWidth - 7;
    if (divisor <= 0) return;
    OutLineBas().OutLineRate = std::clamp(double(outlineWidth) / divisor, 0.0, 1.0);
}

namespace {

constexpr int kTitleRow = 19;
constexpr int kIconWidth = 13;     // the expand / collapse picture of a chapter
constexpr int kBulletX = 10;
constexpr int kBulletWidth = 8;
constexpr int kOutLineTitle = 127; // UI text of the title strip

OutLineState& State() { return OutLineBas().OutLine; }

// ---- Frame ----------------------------------------------------------------------

int OutLineMargin(qint32 width) {
    // The limits themselves belong to the smaller margin: a width of 100 gives 5, and 50 gives 3.
    if (width > 100) return 10;
    if (width > 50) return 5;
    return 3;
}

// The outline has a single title cell and no arrows or drop-down, so the remaining cells and items
// are emptied. Without a memory DC the title counts as having no width.
void LayOutTitle(WindowRec& r) {
    const platform::HDC dc = MemSurface().MemDC;
    const QString title = UiString(kOutLineTitle);
    int w = 0;
    if (dc) {
        // FontText selected directly: MemDCFont is left as it is.
        platform::SelectObject(dc, ProgramFonts().FontText);
        w = platform::GetTextExtentPoint32(dc, title).cx;
    }
    r.TitleRowHeight = kTitleRow;
    for (int k = 1; k <= 5; ++k) {
        r.TitleCells[k] = platform::RECT{};
        r.TitleItems[k] = TitleItem();
    }
    // The cell is relative to the pane, while the item below is offset by the pane's Left and Top.
    // The text starts 5 pixels inside the cell, and the extra 10 in the width leaves the same 5
    // behind it.
    r.TitleCells[1] = platform::RECT{20, 4, 20 + w + 10, 23};
    TitleItem& item = r.TitleItems[1];
    item.Text = title;
    item.X = r.Left + 25;
    item.Y = r.Top + 4;
    item.Width = w;
    item.Height = kTitleRow;
    item.Clickable = 0;
    for (ShortRect& arrow : r.TitleArrows) arrow = ShortRect();
    r.TitleHeight = 27;
    r.DropDownState = -1;
    r.DropDownRect = ShortRect();
}

// ---- Reading and parsing the outline text ----------------------------------------

QString OutLineTableOf(const VersionRec& v) {
    // Two versions share one table; LoadOutLine then adapts the text for "cunpgod".
    const bool cunp = v.Id == "cunpshen" || v.Id == "cunpgod";
    return "outline_" + (cunp ? QString("cunp") : v.Id);
}

QString ReadOutLineText(const VersionRec& v, int book) {
    dao::Database* db = MainBas().MainDb.get();
    if (!db) return {};
    try {
        auto rs = db->OpenRecordset(OutLineTableOf(v), dao::dbOpenTable);
        rs->SetIndex("PrimaryKey");
        // The key is the book number padded to two digits, so book 5 is sought as "05". Seek works
        // on the current index, which has to be set first.
        rs->Seek("=", QString("%1").arg(book, 2, 10, QChar('0')));
        const QString text = rs->NoMatch() ? QString() : rs->Fields("content").Text();
        rs->Close();
        return text;
    } catch (const dao::DaoError&) {
        // A version marked as having an outline without its table: no outline.
        return {};
    }
}

// The text between two tags; false when either is missing or out of order.
bool TextBetween(const QString& line, const QString& open, const QString& close, QString& inner,
                 qsizetype* openAt = nullptr) {
    const qsizetype a = line.indexOf(open);
    if (a < 0) return false;
    // The closing tag is sought only behind the opening one. In "Title<fr>1-3</fr>" the opening
    // tag is at 5, the search starts at 9 and finds the end at 12, giving "1-3". On failure inner
    // and openAt keep their old values.
    const qsizetype from = a + open.size();
    const qsizetype b = line.indexOf(close, from);
    if (b < 0) return false;
    inner = line.mid(from, b - from);
    if (openAt) *openAt = a;
    return true;
}

bool PositiveNumber(const QString& text, int& value) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // value is written only on success, so a caller's earlier number survives bad text.
    if (!ok || n < 1 || n > 32767) return false;
    value = n;
    return true;
}

// A chapter number: the text read as a number, rounded; 1..32767.
bool ChapterNumber(const QString& text, int& chapter) {
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    // Written as a negated range so that a text read as "not a number" fails too. The lower limit
    // 0.5 rounds to 1, and anything below 32767.5 rounds to 32767 at most.
    if (!ok || !(n >= 0.5 && n < 32767.5)) return false;
    chapter = int(std::lround(n));
    return true;
}

// A verse range: a verse, or two verses joined by "-".
bool ValidRange(const QString& range) {
    // "5" and "5-9" pass; "5-" fails because its second part is empty, and "1-2-3" because it has
    // three parts.
    const QStringList parts = range.trimmed().split('-');
    if (parts.size() > 2) return false;
    int v = 0;
    for (const QString& p : parts)
        if (!PositiveNumber(p, v)) return false;
    return true;
}

QString ChapterCaption(int chapter, bool chinese, int book) {
    if (!chinese) return "Chapter " + QString::number(chapter);
    // Book 19 takes its closing word from another UI text than the other books.
    return UiString(88) + " " + QString::number(chapter) + " " + UiString(book == 19 ? 35 : 34);
}

// Turns each usable line into a node. A line with "<chp>" starts a chapter, and a line with "<fr>"
// becomes a section of the latest chapter; lines that cannot be read are skipped. Children follow
// their chapter directly, so a first and a last index describe them.
void ParseOutLineText(const QString& text, bool chinese, int book) {
    OutLineState& o = State();
    o.OutLineItems.assign(1, TreeNode());
    o.OutLineItemCount = 0;
    qint32 chapterNode = 0;
    for (const QString& line : SplitCrLfLines(text)) {
        if (line.isEmpty()) continue;
        QString inner;
        if (line.contains("<chp>")) {
            int chapter = 0;
            if (!TextBetween(line, "<chp>", "</chp>", inner) || !ChapterNumber(inner, chapter)) continue;
            TreeNode node;
            node.Caption = ChapterCaption(chapter, chinese, book);
            node.Expanded = -1;
            node.Level = 1;
            node.Fixed = -1;
            node.Reference = QString::number(chapter);
            node.ChapterNo = chapter;
            o.OutLineItems.push_back(node);
            chapterNode = ++o.OutLineItemCount;
            o.OutLineItems[chapterNode].FirstChild = chapterNode + 1;
            // LastChild starts below FirstChild, which marks a chapter without sections. Chapter
            // node 1 begins with 2 and 1; after two sections LastChild is 3.
            o.OutLineItems[chapterNode].LastChild = chapterNode;
            continue;
        }
        qsizetype at = 0;
        // Sections before the first chapter are dropped, as they have no parent to take a chapter
        // number from.
        if (chapterNode == 0 || !TextBetween(line, "<fr>", "</fr>", inner, &at) || !ValidRange(inner)) continue;
        TreeNode node;
        node.Caption = line.left(at);
        node.Expanded = -1;
        node.Level = 2;
        node.Parent = chapterNode;
        // Joins the chapter number and the range, such as "3:16-18", which ClickOutLineItem later
        // takes apart.
        node.Reference = o.OutLineItems[chapterNode].Reference + ":" + inner.trimmed();
        o.OutLineItems.push_back(node);
        o.OutLineItems[chapterNode].LastChild = ++o.OutLineItemCount;
    }
}

// ---- Laying the nodes out ---------------------------------------------------------

WindowRec& CurPane() { return PaneAt(WindowBas().CurDrawWin); }
// The x position for the next text is shared with the parsing module, so LayOutNode sets it anew
// for each node.
qint32& CurX() { return ParseBas().CurX; }

// Measures with the font now selected in the memory DC, so LayOutPiece has to select the right one
// beforehand.
int Measure(const QString& text) {
    if (text.isEmpty()) return 0;
    return platform::GetTextExtentPoint32(MemSurface().MemDC, text).cx;
}

// The returned reference points into r.Words; finish with it before the next append, which can
// move the entries.
WordEntry& AppendWord(WindowRec& r, qint32 x, const QString& tags, qint32 item) {
    WordEntry& w = AppendLayoutPiece(r.Words, r.WordCount, int(x), tags);
    w.ItemNo = item;
    return w;
}

void OpenOutLineLine(qint32 firstWord) {
    OutLineState& o = State();
    OpenLayoutLine(o.OutLineLines, o.OutLineLineCount, firstWord);
}

LineEntry& CurLine() { return State().OutLineLines.back(); }

bool LineHasText(const WindowRec& r) { return LayoutPiecesHoldText(r.Words, CurLine().FirstWord, r.WordCount); }

void Place(WindowRec& r, const QString& text, int width) { PlaceOnPiece(r.Words[r.WordCount], text, width); }

// The rest of the piece goes on a new line.
void BreakOutLineLine(WindowRec& r, const QString& tags, qint32 item) {
    // Wrapped text is indented to line up behind the icon, unless not even one cell would fit
    // there. With an indent of 18 and a cell of 16, a text width of 200 starts at 18 and a width
    // of 30 starts at 0.
    CurX() = r.TextRect.W < r.Indent + r.CellWidth ? 0 : r.Indent;
    WordEntry& current = r.Words[r.WordCount];
    // A word that already holds text ends this line, and a new one starts the next. An empty word
    // is moved to the next line instead, so that no blank word is left behind.
    if (!current.Text.isEmpty() && current.Width > 0) {
        CurLine().LastWord = r.WordCount;
        AppendWord(r, CurX(), tags, item);
    } else {
        CurLine().LastWord = r.WordCount - 1;
        current.X = int(CurX());
        current.Width = 0;
        current.Text.clear();
        current.Tags = tags;
        current.ItemNo = item;
    }
    OpenOutLineLine(r.WordCount);
}

enum class Wrap { Chinese, English };

// Whether the single character c, which does not fit, stays on the line; may
// take the partial word back into c.
bool CharStays(WindowRec& r, Wrap wrap, QString& c, int w, const QString& rest) {
    if (wrap == Wrap::Chinese) {
        // Some overhang into the margin is allowed. With a margin of 10, a text width of 200 and a
        // character width of 16, a sign may end at 210, but any other character must end by 202,
        // half its width short of that.
        const int room = r.LeftMargin + r.TextRect.W;
        if (IsRhzSign(c)) return CurX() + w <= room;
        return CurX() + w <= room - w / 2.0;
    }
    switch (EnglishCharOutcome(LastChar(r.Words[r.WordCount].Text), c, w, rest)) {
        case EnglishOutcome::Hang: return true;
        case EnglishOutcome::Break: return false;
        case EnglishOutcome::TakeWord: break;
    }
    // The start of an English word already on the line is taken back so that the word is not
    // split. If "th" was placed and "e" does not fit, c becomes "the" and goes to the next line
    // whole.
    const QString taken = DealwithOutLineFullWord();
    WordEntry& current = r.Words[r.WordCount];
    // The shortened word needs its width measured again. One left empty does not, as
    // BreakOutLineLine resets it.
    if (!taken.isEmpty() && !current.Text.isEmpty()) current.Width = Measure(current.Text);
    c = taken + c;
    return false;
}

// Places as much text as fits by halving: head is the part being tried, rest what follows it. With
// 10-pixel characters and 50 pixels of room, 8 characters are cut to 4, which fit; the other 4 are
// cut to 2 and then 1, which fills the line. The next single character that does not fit is left
// to CharStays.
void ParsePiece(int slot, const QString& text, const QString& tags, qint32 item, Wrap wrap) {
    WindowRec& r = PaneAt(slot);
    AppendWord(r, CurX(), tags, item);
    const int room = r.TextRect.W;
    QString head = text;
    QString rest;
    while (!head.isEmpty()) {
        const int w = Measure(head);
        if (CurX() + w <= room) {
            Place(r, head, w);
            head = rest;
            rest.clear();
            continue;
        }
        const int chars = CharCount(head);
        if (chars > 1) {
            const qsizetype keep = CharsToPositions(head, chars / 2);
            // The cut-off half goes in front of the earlier rest, which keeps the text in its
            // original order.
            rest.prepend(head.mid(keep));
            head.truncate(keep);
            continue;
        }
        // A character placed past the edge lets the rest go on from there; one
        // that fits nowhere takes the empty line, so layout ends.
        if (!LineHasText(r) || CharStays(r, wrap, head, w, rest)) {
            Place(r, head, w);
            head = rest;
            rest.clear();
            continue;
        }
        // Everything not yet placed, including a word taken back by CharStays, is tried again as
        // one piece on the new line.
        head += rest;
        rest.clear();
        if (head.isEmpty()) break;
        BreakOutLineLine(r, tags, item);
    }
    CurLine().LastWord = r.WordCount;
}

// The first opening bracket of a section title: sign 10 of "hzsign", else "(".
qsizetype BracketAt(const QString& caption) {
    const QString sign = TextTables().HanziSigns.value(9);
    const qsizetype at = sign.isEmpty() ? -1 : caption.indexOf(sign);
    return at >= 0 ? at : caption.indexOf('(');
}

void LayOutPiece(int slot, WindowRec& r, const QString& text, const QString& tags, qint32 item,
                 platform::HFONT font) {
    // An empty text must not leave an empty word behind; this happens when a section title begins
    // with its bracket.
    if (text.isEmpty()) return;
    SelectLayoutFont(font);
    if (r.Chinese) cParseOutLine(slot, text, tags, item);
    else eParseOutLine(slot, text, tags, item);
}

// Lays out one node, icon first, then caption, and records which lines it occupies. Sections of
// collapsed chapters are laid out as well, so that expanding one later needs no new measuring.
void LayOutNode(int slot, WindowRec& r, qint32 a) {
    OutLineState& o = State();
    TreeNode& node = o.OutLineItems[a];
    // The line itself is opened further down, so its number is one more than the present count.
    node.FirstLine = o.OutLineLineCount + 1;
    const bool chapter = node.Fixed == -1;
    WordEntry& icon = AppendWord(r, chapter ? 0 : kBulletX,
                                 chapter ? (node.Expanded == -1 ? "EXPAND" : "EXTRACT") : "RADIO", a);
    icon.Width = chapter ? kIconWidth : kBulletWidth;
    // The icon becomes the first word of the node's first line; ClickOutLineItem relies on this to
    // find it.
    OpenOutLineLine(r.WordCount);
    // Wrapped lines start at the icon's right edge: 0 + 13 = 13 for a chapter, 10 + 8 = 18 for a
    // section.
    r.Indent = icon.X + icon.Width;
    CurX() = r.Indent;
    const QString caption = node.Caption;
    if (chapter) {
        LayOutPiece(slot, r, caption, "B,OUTLINE", a, r.FontBold);
    } else {
        const qsizetype bracket = BracketAt(caption);
        if (bracket < 0) {
            LayOutPiece(slot, r, caption, "OUTLINE", a, r.FontNormal);
        } else {
            LayOutPiece(slot, r, caption.left(bracket), "OUTLINE", a, r.FontNormal);
            LayOutPiece(slot, r, caption.mid(bracket), "OUTLINE,INOTB", a, r.FontItalic);
        }
    }
    // Closes the last line even when the caption is empty and the icon stands alone on it.
    CurLine().LastWord = r.WordCount;
    o.OutLineItems[a].LastLine = o.OutLineLineCount;
}

bool NodeShown(qint32 a) {
    const OutLineState& o = State();
    const TreeNode& node = o.OutLineItems[a];
    if (node.Fixed == -1) return true;
    return node.Parent >= 1 && node.Parent <= o.OutLineItemCount && o.OutLineItems[node.Parent].Expanded == -1;
}

// The pane shows every chapter and the sections of expanded chapters.
void RebuildShownLines(WindowRec& r) {
    // Copies the visible lines into the pane and notes the node of each at the same index in
    // PaneLineNode. A one-line chapter with one two-line section gives 0, 1, 2, 2 when expanded,
    // and 0, 1 when collapsed.
    OutLineState& o = State();
    r.Lines.assign(1, LineEntry());
    o.PaneLineNode.assign(1, 0);
    for (qint32 a = 1; a <= o.OutLineItemCount; ++a) {
        if (!NodeShown(a)) continue;
        const TreeNode& node = o.OutLineItems[a];
        for (qint32 n = node.FirstLine; n <= node.LastLine && n <= o.OutLineLineCount; ++n) {
            r.Lines.push_back(o.OutLineLines[n]);
            o.PaneLineNode.push_back(a);
        }
    }
    r.LineCount = qint32(r.Lines.size()) - 1;
}

// Empties the pane's words and both line lists together, because the lines point to words by index
// and would otherwise refer to entries that are gone.
void ClearPane(int slot, WindowRec& r) {
    WindowBasState& set = WindowBas();
    r.WinClosed = 0;
    r.TagRsState = "CLOSED";
    r.DbIndex = 0;
    r.HotTag.clear();
    r.HotSpots.assign(1, HotSpot());
    r.HotSpotCount = 0;
    r.HotSpotIndex = 0;
    r.HotComment = 0;
    r.HotCommentId.clear();
    // A selection in this pane is dropped by pointing it at a number below the first window,
    // unless KeepSelection is set.
    if (set.CurSelection.Win == slot && !set.KeepSelection) set.CurSelection.Win = set.FirstWin - 1;
    r.Rows.assign(1, VerseEntry());
    r.RowCount = 0;
    r.Words.assign(1, WordEntry());
    r.WordCount = 0;
    r.Lines.assign(1, LineEntry());
    r.LineCount = 0;
    State().OutLineLines.assign(1, LineEntry());
    State().OutLineLineCount = 0;
    State().PaneLineNode.assign(1, 0);
}

// With more lines than fit on a page, only the range is set, and the caller has to see that Value
// lies within it. Otherwise the pane goes back to its first line and loses the scroll bar.
void SetPageScroll(WindowRec& r, qint32 max) {
    if (r.LinesPerPage < r.LineCount) {
        r.HasScroll = -1;
        r.Scroll.Min = 1;
        r.Scroll.Step = 1;
        r.Scroll.Page = int(r.LinesPerPage);
        r.Scroll.Max = std::max<qint32>(1, max);
    } else {
        r.Scroll.Value = 1;
        r.HasScroll = 0;
    }
}

qint32 NodeOfTag(const QString& tag) {
    // The node index follows the first comma of the hot spot's tag. A missing comma, a text that
    // is not a number or an index outside the list gives 0, which stands for no node.
    const qsizetype comma = tag.indexOf(',');
    if (comma < 0) return 0;
    bool ok = false;
    const int a = tag.mid(comma + 1).trimmed().toInt(&ok);
    return ok && a >= 1 && a <= State().OutLineItemCount ? a : 0;
}

// The number a text begins with; 0 when none.
int LeadingInt(const QString& text) { return LeadingNumber(text); }

// Shows chapter:verse in the text pane at position 1.
void ShowInTextPane(int chapter, int verse, bool alwaysReload) {
    WindowRec& t = PaneAt(1);
    // The pane is loaded again for another chapter, on request, or when its paragraph flags call
    // for it. Otherwise it is only scrolled to the verse.
    const bool reload = alwaysReload || (t.HasParagh != 0 && t.ParaghFlag == 0) || t.Chapter != chapter;
    if (reload) {
        // Volume, chapter and verse joined by colons, such as "43:3:16"; the volume stays the one
        // already shown.
        t.Code = QString("%1:%2:%3").arg(t.Volume).arg(chapter).arg(verse);
        LoadWindowContent(1);
        DrawWindowText(1, true);
        return;
    }
    if (!t.HasScroll) return;
    t.Verse = verse;
    // Verses near the end are held at the last scroll position.
    t.Scroll.Value = std::min<qint32>(GetLineOfVerse(1, verse), t.Scroll.Max);
    DrawWindowText(1, true);
}

}  // namespace

void InitOutLineWindow(int slot) {
    LogStep(QString("InitOutLineWindow %1").arg(slot));
    WindowRec& r = PaneAt(slot);
    // The title height and the left margin are set before the text area is laid out, and drawing
    // comes last.
    LayOutTitle(r);
    r.LockShown = 0;
    r.LockRect = platform::RECT{};
    r.LockFlag = -1;
    r.LeftMargin = OutLineMargin(r.Width);
    LayOutTextArea(r);
    MainFrm::DrawWindow(slot);
}

// Fills the pane from its version and volume. The order is fixed: parse, clear the pane, lay out
// every node, choose the visible lines, then work out the scroll range from them.
void LoadOutLine(int slot) {
    LogStep(QString("LoadOutLine %1").arg(slot));
    WindowBas().CurDrawWin = slot;
    WindowRec& r = PaneAt(slot);
    const VersionBasState& versions = VersionBas();
    const bool known = r.Version >= 1 && r.Version <= versions.VersionCount;
    // Stands in for a version number outside the table; the outline is then empty.
    static const VersionRec kNone;
    const VersionRec& v = known ? versions.VersionTable[r.Version] : kNone;
    r.Chinese = v.Chinese;
    OutLineState& o = State();
    // The text is read and parsed again only for another version or volume. A reload after a mere
    // change of size keeps the nodes, and with them which chapters are collapsed.
    if (r.Version != o.VersionIndex || r.Volume != o.Volume) {
        o.VersionIndex = r.Version;
        o.Volume = r.Volume;
        QString text = known ? ReadOutLineText(v, r.Volume) : QString();
        if (v.Id == "cunpgod") text = ReplaceGodName(text);
        ParseOutLineText(text, r.Chinese != 0, r.Volume);
    }
    ClearPane(slot, r);
    // LayOutTitle selects a font without recording it here, so the remembered font may not be the
    // one in the DC. Zero makes the first piece select its own.
    MemSurface().MemDCFont = 0;
    for (qint32 a = 1; a <= o.OutLineItemCount; ++a) LayOutNode(slot, r, a);
    RebuildShownLines(r);
    r.Scroll.Value = 1;
    // Needs the line-to-node map of RebuildShownLines, because the spacing between nodes counts
    // towards the page.
    SetPageScroll(r, r.LinesPerPage < r.LineCount ? GetOutLineLastTop(r.LineCount) : 1);
}

void eParseOutLine(int slot, const QString& text, const QString& tags, qint32 item) {
    ParsePiece(slot, text, tags, item, Wrap::English);
}

void cParseOutLine(int slot, const QString& text, const QString& tags, qint32 item) {
    ParsePiece(slot, text, tags, item, Wrap::Chinese);
}

QString DealwithOutLineFullWord() {
    // Works on the pane named by CurDrawWin and looks no further back than the start of the
    // current line.
    WindowRec& r = CurPane();
    return TakeTrailingWordOf(r.Words, CurLine().FirstWord, r.WordCount);
}

bool IsInSameOutLineItem(qint32 line1, qint32 line2) {
    const std::vector<qint32>& nodes = State().PaneLineNode;
    const qint32 count = qint32(nodes.size()) - 1;
    // Lines outside the pane count as the same item, so that no spacing is added above the first
    // line.
    if (line2 < 1 || line2 > count) return true;
    const qint32 node1 = line1 >= 1 && line1 <= count ? nodes[line1] : 1;
    return nodes[line2] == node1;
}

int GetOutLineLastTop(qint32 lastLine) {
    const WindowRec& r = PaneAt(0);
    qint32 y = r.TextRect.H - r.LineHeight;
    for (qint32 d = lastLine - 1; d >= 1; --d) {
        y -= r.LineHeight;
        if (!IsInSameOutLineItem(d, d - 1)) y -= r.LineSpacing;
        if (y < 0) return int(d + 1);
    }
    return 1;
}

// A chapter with sections is expanded or collapsed, a chapter without any is opened in the text
// pane, and a section moves the text pane to its first verse. A tag that names no node does
// nothing and leaves the sound playing.
void ClickOutLineItem(int slot, const QString& hotSpotTag) {
    const qint32 a = NodeOfTag(hotSpotTag);
    if (a == 0) return;
    StopPlay();
    OutLineState& o = State();
    TreeNode& node = o.OutLineItems[a];
    if (node.Fixed == -1) {
        node.Expanded = node.Expanded == -1 ? 0 : -1;
        // No sections, so there is nothing to fold and the chapter is opened at verse 1.
        if (node.LastChild < node.FirstChild) {
            ShowInTextPane(node.ChapterNo, 1, true);
            return;
        }
        WindowRec& r = PaneAt(slot);
        const qint32 iconLine = node.FirstLine;
        if (iconLine >= 1 && iconLine <= o.OutLineLineCount) {
            // Only the tag of the icon word changes; all words and laid-out lines stay valid.
            const qint32 iconWord = o.OutLineLines[iconLine].FirstWord;
            if (iconWord >= 1 && iconWord <= r.WordCount)
                r.Words[iconWord].Tags = node.Expanded == -1 ? "EXPAND" : "EXTRACT";
        }
        RebuildShownLines(r);
        // With 50 lines and 20 on a page the last top line is 31.
        SetPageScroll(r, r.LineCount - r.LinesPerPage + 1);
        // Collapsing shortens the list, so the old position may now lie beyond its end.
        if (r.HasScroll) r.Scroll.Value = std::min(r.Scroll.Value, r.Scroll.Max);
        DrawWindowText(slot, true);
        return;
    }
    const QString ref = node.Reference;
    const qsizetype colon = ref.indexOf(':');
    const int chapter = LeadingInt(ref.left(colon < 0 ? ref.size() : colon));
    // For "3:16-18" the part before the colon gives chapter 3, and the part up to the hyphen gives
    // verse 16. Without a colon, or with a number below 1, verse 1 is used.
    const int verse = colon < 0 ? 1 : std::max(1, LeadingInt(ref.mid(colon + 1).section('-', 0, 0)));
    ShowInTextPane(chapter, verse, false);
}
