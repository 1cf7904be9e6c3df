/*
 * Turns the result tree into pane lines in two passes. The first lays out shown nodes and open
 * verse blocks that have no lines yet, adding words to the pane and lines to the map in the view
 * state. The second picks the map lines of what is shown and copies them to the pane. Nodes,
 * verses, words and lines refer to each other by numbers from 1, and a line number of 0 means not
 * laid out. The pane's words and the line map must be emptied together, because map lines name
 * words by number.
 */
#include "search/FindLayout.h"

#include "mainwindow/MainFrm.h"
#include "panes/ParseBas.h"
#include "panes/WindowBas.h"
#include "platform/System.h"
#include "search/FindTree.h"
#include "search/FindView.h"
#include "search/FindWrap.h"
#include "startup/BibleBas.h"
#include "startup/StepLog.h"
#include "startup/VersionBas.h"

#include <algorithm>

namespace {

constexpr int kLevelIndent = 15;
constexpr int kMarkWidth = 13;
// Offset and width of the bullet add up to kMarkWidth (5 + 8 = 13), so a verse reference starts at
// the same x as its book's caption.
constexpr int kBulletOffset = 5;
constexpr int kBulletWidth = 8;

// A null rec means that the kept version is absent or its index is outside 1..VersionCount;
// LayoutResultTree then shows no lines.
struct ShownVersion {
    const VersionRec* rec = nullptr;
    bool chinese = false;
};

ShownVersion VersionShown() {
    ShownVersion shown;
    const FindVersion* kept = ShownFindVersion();
    const VersionBasState& v = VersionBas();
    if (!kept || kept->VersionIndex < 1 || kept->VersionIndex > v.VersionCount) return shown;
    shown.rec = &v.VersionTable[size_t(kept->VersionIndex)];
    shown.chinese = shown.rec->Chinese == -1;
    return shown;
}

// Level 1 nodes always show; a deeper one shows when its direct parent is expanded. A parent
// number outside the tree hides the node.
bool IsShown(const FindTreeState& t, qint32 n) {
    const TreeNode& node = t.FindNodes[size_t(n)];
    if (node.Level == 1) return true;
    const qint32 parent = node.Parent;
    return parent >= 1 && parent <= t.FindNodeCount && t.FindNodes[size_t(parent)].Expanded == -1;
}

// Only for nodes with Fixed 0 are FirstChild..LastChild read as verse numbers, so a fixed node
// lists no verses even when open.
bool ListsVerses(const TreeNode& node) { return node.Expanded == -1 && node.Fixed == 0; }

void ResetPane(WindowRec& r, int slot) {
    WindowBasState& w = WindowBas();
    r.LayoutWidth = r.TextRect.W;
    r.TagRsState = "CLOSED";
    r.DbIndex = 0;
    r.HotTag.clear();
    r.HotCommentId.clear();
    r.HotSpotCount = 0;
    r.HotSpotIndex = 0;
    r.HotComment = 0;
    r.Lines.assign(1, LineEntry());
    r.LineCount = 0;
    // Unless KeepSelection is set, a selection in this pane is dropped by giving it a position
    // below the first window. The words are not cleared here, because a layout that keeps earlier
    // lines still needs them.
    if (w.CurSelection.Win == slot && w.KeepSelection == 0) w.CurSelection.Win = w.FirstWin - 1;
}

// Entry 0 of both lists is a filler, so that numbers count from 1. Zeroed node lines make the next
// pass lay everything out again, and a zero column width makes the references be measured again.
void StartAfresh(WindowRec& r) {
    FindViewState& v = FindView();
    FindTreeState& t = FindTree();
    r.Words.assign(1, WordEntry());
    r.WordCount = 0;
    v.LineMap.assign(1, LineEntry());
    v.LineMapCount = 0;
    for (qint32 n = 1; n <= t.FindNodeCount; ++n) {
        TreeNode& node = t.FindNodes[size_t(n)];
        node.FirstLine = node.LastLine = node.FirstVerseLine = node.LastVerseLine = 0;
    }
    v.RefColumnWidth = 0;
}

// The new line starts out empty: with 10 words in the pane it gets FirstWord 11 and LastWord 10.
qint32 OpenMapLine(const WindowRec& r) {
    FindViewState& v = FindView();
    LineEntry line;
    line.FirstWord = r.WordCount + 1;
    line.LastWord = r.WordCount;
    v.LineMap.push_back(line);
    return ++v.LineMapCount;
}

// Marks the lines from `from` to the end of the map with their owner: a positive number is a node,
// a negative one a verse. Call it after the layout of the text, so that wrapped lines are marked
// too.
void TagMapLines(qint32 from, int node) {
    FindViewState& v = FindView();
    for (qint32 k = from; k <= v.LineMapCount; ++k) v.LineMap[size_t(k)].Node = node;
}

void AppendFixedWord(WindowRec& r, int x, int width, const QString& text, const QString& tags) {
    WordEntry word;
    word.X = x;
    word.Width = width;
    word.Text = text;
    word.Tags = tags;
    r.Words.push_back(std::move(word));
    ++r.WordCount;
}

void LayOutCaption(int slot, const ShownVersion& version, const QString& caption, const QString& tags) {
    if (version.chinese) LayoutChineseResultCaption(slot, caption, tags);
    else LayoutEnglishResultCaption(slot, caption, tags);
}

void LayOutNode(int slot, WindowRec& r, const ShownVersion& version, qint32 n) {
    TreeNode& node = FindTree().FindNodes[size_t(n)];
    qint32& curX = ParseBas().CurX;
    const qint32 first = OpenMapLine(r);
    node.FirstLine = first;
    if (n == 1) {
        SelectLayoutFont(r.FontBold);
        curX = 0;
        r.Indent = 0;
        LayOutCaption(slot, version, node.Caption, "B");
    } else {
        // A level 1 node has its mark at 0 and its caption at 13; at level 2 they stand at 15 and
        // 28.
        const int markX = (node.Level - 1) * kLevelIndent;
        const QString mark = QString("%1,%2,%3").arg(node.Expanded == -1 ? "-" : "+").arg(node.Level).arg(n);
        AppendFixedWord(r, markX, kMarkWidth, QString(), mark);
        const bool bold = node.Level == 1;
        SelectLayoutFont(bold ? r.FontBold : r.FontNormal);
        curX = markX + kMarkWidth;
        r.Indent = curX;
        LayOutCaption(slot, version, node.Caption, (bold ? "B,RESULTHEAD," : "RESULTHEAD,") + QString::number(n));
    }
    node.LastLine = FindView().LineMapCount;
    TagMapLines(first, int(n));
}

// Every reference of the tree measured in the normal face; the text column
// starts 5 pixels after the widest.
void MeasureReferences(WindowRec& r) {
    FindTreeState& t = FindTree();
    SelectLayoutFont(r.FontNormal);
    int widest = 0;
    for (qint32 j = 1; j <= t.FindVerseCount; ++j) {
        ResultVerse& entry = t.FindVerseEntries[size_t(j)];
        entry.CaptionWidth = MeasureLayoutText(entry.Caption);
        widest = std::max(widest, entry.CaptionWidth);
    }
    // The added 5 keeps the width above 0 even without verses, so 0 can stand for "not measured
    // yet". One width serves all books, whichever is opened first.
    FindView().RefColumnWidth = widest + 5;
}

// Lays out the verses of open node b at the end of the map. With a widest reference of 40 pixels
// the column is 45, so in a level 2 book the bullet is at 20, the reference at 28 and the text at
// 73.
void LayOutVerseBlock(int slot, WindowRec& r, const ShownVersion& version, qint32 b) {
    FindViewState& v = FindView();
    FindTreeState& t = FindTree();
    const FindBasState& s = FindBas();
    if (v.RefColumnWidth == 0) MeasureReferences(r);
    TreeNode& book = t.FindNodes[size_t(b)];
    book.FirstVerseLine = v.LineMapCount + 1;
    qint32& curX = ParseBas().CurX;
    const int bulletX = (book.Level - 1) * kLevelIndent + kBulletOffset;
    const bool godName = version.rec && version.rec->Id == "cunpgod";
    for (qint32 j = book.FirstChild; j <= book.LastChild && j <= t.FindVerseCount; ++j) {
        const ResultVerse& entry = t.FindVerseEntries[size_t(j)];
        const qint32 first = OpenMapLine(r);
        AppendFixedWord(r, bulletX, kBulletWidth, QString(), "RADIOFIND");
        curX = bulletX + kBulletWidth;
        AppendFixedWord(r, curX, entry.CaptionWidth, entry.Caption, "FIND," + QString::number(entry.HitIndex));
        curX += v.RefColumnWidth;
        r.Indent = curX;
        // A hit number outside the kept hits gives a verse without highlights instead of a read
        // past the list.
        QString marks = entry.HitIndex >= 1 && entry.HitIndex <= s.KeptFindHitCount
                            ? s.KeptFindHits[size_t(entry.HitIndex)].Tags
                            : QString();
        if (version.chinese) {
            // The marks follow the replaced name, so every hit stays covered.
            const QString text = godName ? ReplaceGodName(entry.Text, &marks) : entry.Text;
            LayoutChineseResultText(slot, text, marks);
        } else {
            LayoutEnglishResultText(slot, entry.Text, marks);
        }
        TagMapLines(first, -int(j));
    }
    // For a book without verses this is one less than FirstVerseLine, so nothing is copied to the
    // pane for it.
    book.LastVerseLine = v.LineMapCount;
}

void AppendShownLines(WindowRec& r, qint32 from, qint32 to) {
    const FindViewState& v = FindView();
    for (qint32 k = from; k >= 1 && k <= to && k <= v.LineMapCount; ++k) {
        r.Lines.push_back(v.LineMap[size_t(k)]);
        ++r.LineCount;
    }
}

void SetScroll(WindowRec& r, qint32 wantedTop) {
    if (r.LineCount <= r.LinesPerPage) {
        r.Scroll.Value = 1;
        r.HasScroll = 0;
        return;
    }
    r.HasScroll = -1;
    r.Scroll.Min = 1;
    r.Scroll.Step = 1;
    r.Scroll.Page = int(r.LinesPerPage);
    // The last top line that still fills the page: 50 lines at 20 per page give 31.
    r.Scroll.Max = r.LineCount - (r.LinesPerPage - 1);
    r.Scroll.Value = std::clamp<qint32>(wantedTop, 1, r.Scroll.Max);
}

}  // namespace

void LayoutResultTree(int slot, int keep, int topNode) {
    LogStep(QString("LayoutResultTree %1 %2 %3").arg(slot).arg(keep).arg(topNode));
    platform::SetHourglass(true);
    MemSurface().MemDCFont = 0;
    WindowBas().CurDrawWin = slot;
    WindowRec& r = PaneAt(slot);
    const ShownVersion version = VersionShown();
    FindTreeState& t = FindTree();
    ResetPane(r, slot);
    // Without words in the pane the map lines would name words that are gone, so even a keeping
    // layout starts afresh then.
    if (keep == 0 || r.WordCount == 0) StartAfresh(r);
    if (r.TextRect.W < r.CellWidth + 3 || !version.rec || t.FindNodeCount < 1) {
        r.HasScroll = 0;
        r.Scroll.Value = 1;
        platform::SetHourglass(false);
        return;
    }
    // Only what has no lines yet is laid out, and its lines go to the end of the map. When node 2
    // is opened after node 3 was laid out, its verses therefore stand behind node 3 in the map,
    // which is why a second pass puts the lines in tree order.
    for (qint32 n = 1; n <= t.FindNodeCount; ++n) {
        if (!IsShown(t, n)) continue;
        FindBas().FindOpenNode = n;
        if (t.FindNodes[size_t(n)].FirstLine == 0) LayOutNode(slot, r, version, n);
        const TreeNode& node = t.FindNodes[size_t(n)];
        if (ListsVerses(node) && node.FirstVerseLine == 0) LayOutVerseBlock(slot, r, version, n);
    }
    qint32 wantedTop = 1;
    for (qint32 n = 1; n <= t.FindNodeCount; ++n) {
        if (!IsShown(t, n)) continue;
        const TreeNode& node = t.FindNodes[size_t(n)];
        if (n == topNode) wantedTop = r.LineCount + 1;
        AppendShownLines(r, node.FirstLine, node.LastLine);
        if (ListsVerses(node)) AppendShownLines(r, node.FirstVerseLine, node.LastVerseLine);
    }
    SetScroll(r, wantedTop);
    platform::SetHourglass(false);
}

int ResultNodeAtTopLine(int slot) {
    const WindowRec& r = PaneAt(slot);
    const FindTreeState& t = FindTree();
    const qint32 top = r.Scroll.Value;
    if (top < 1 || top > r.LineCount || top >= qint32(r.Lines.size())) return 1;
    const int node = r.Lines[size_t(top)].Node;
    if (node >= 1 && node <= t.FindNodeCount) return node;
    // Verse lines carry the negated verse number: -5 is verse 5, and the book whose child range
    // holds 5 is the answer. The search starts at 2 because node 1 is the head line.
    const qint32 verse = -qint32(node);
    for (qint32 n = 2; n <= t.FindNodeCount && verse >= 1; ++n) {
        const TreeNode& book = t.FindNodes[size_t(n)];
        if (book.Fixed == 0 && book.FirstChild <= verse && verse <= book.LastChild) return int(n);
    }
    return 1;
}
