/*
 * Turns the kept hits of the shown version into a flat list of nodes and a second list of verse
 * entries. One pass over the hits opens a group node when the group name changes and a book node
 * when the book changes, so hits of one book must stand together to share a node. Groups point to
 * their books by node index, books to their verses by entry index. Counts gather on the books
 * during the pass and are summed into the groups and the head afterwards.
 */
#include "search/FindTree.h"

#include "search/FindBas.h"
#include "search/FindView.h"
#include "startup/BibleBas.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <algorithm>

FindTreeState& FindTree() {
    static FindTreeState state;
    return state;
}

void ResetFindTreeForTests() { FindTree() = FindTreeState(); }

// One filler element stays at index 0 of both lists, so the first real entry lands at index 1 and
// each count equals the list's size less one.
void ReleaseFindTree() {
    FindTreeState& t = FindTree();
    t.FindNodes.assign(1, TreeNode());
    t.FindNodeCount = 0;
    t.FindVerseEntries.assign(1, ResultVerse());
    t.FindVerseCount = 0;
}

namespace {

// A version index outside the table counts as not Chinese, which selects the English names.
bool IsChineseVersion(int versionIndex) {
    const VersionBasState& v = VersionBas();
    return versionIndex >= 1 && versionIndex <= v.VersionCount && v.VersionTable[size_t(versionIndex)].Chinese == -1;
}

bool KeptByFilter(int book, int filter) {
    if (filter == 2) return book <= 39;
    if (filter == 3) return book >= 40;
    return true;
}

// Returns the new node's index. The push may move the whole list, so callers keep indexes, not
// references, across this call.
qint32 AppendNode(TreeNode node) {
    FindTreeState& t = FindTree();
    t.FindNodes.push_back(std::move(node));
    return ++t.FindNodeCount;
}

// `index` is the place the group itself will take; its first book is appended straight after it,
// hence the + 1.
TreeNode GroupNode(const QString& caption, qint32 index) {
    TreeNode group;
    group.Caption = caption;
    group.Expanded = -1;
    group.Level = 1;
    group.Fixed = -1;
    group.FirstChild = index + 1;
    return group;
}

TreeNode BookNode(int book, qint32 parent, bool chinese) {
    const BibleBasState& books = BibleBas();
    TreeNode node;
    node.Caption = chinese ? books.VolGbName[size_t(book)] : books.VolEName[size_t(book)];
    node.Level = 2;
    node.Parent = parent;
    // For a book the child indexes refer to FindVerseEntries, not FindNodes; this is the entry the
    // caller pushes next.
    node.FirstChild = FindTree().FindVerseCount + 1;
    return node;
}

QString VerseCaption(int book, const QString& chpver, bool chinese) {
    const BibleBasState& books = BibleBas();
    if (chinese) return books.VolGbSimName[size_t(book)] + chpver;
    return books.VolESimName[size_t(book)] + " " + chpver;
}

// Group counts from their books, every caption given its count; the total.
qint32 CountNodes() {
    FindTreeState& t = FindTree();
    qint32 total = 0;
    // Starts at 2 because the head is filled later from the total. Only groups add to the total,
    // since adding the books too would count every hit twice: books of 3 and 5 make a group of 8,
    // and 8 goes into the total.
    for (qint32 n = 2; n <= t.FindNodeCount; ++n) {
        TreeNode& node = t.FindNodes[size_t(n)];
        if (node.Level == 1) {
            node.Count = 0;
            for (qint32 b = node.FirstChild; b <= node.LastChild && b <= t.FindNodeCount; ++b)
                node.Count += t.FindNodes[size_t(b)].Count;
            total += node.Count;
        }
        node.Caption += "(" + QString::number(node.Count) + ")";
    }
    return total;
}

void FillHead(qint32 total, bool chinese) {
    TreeNode& head = FindTree().FindNodes[1];
    head = TreeNode();
    if (chinese) {
        head.Caption = UiString(112) + " " + QString::number(total) + " " +
                       UiString(FindView().ResultMode == 2 ? 86 : 113);
    } else {
        head.Caption = "Count: " + QString::number(total) + " ";
    }
    head.Expanded = -1;
    head.Level = 1;
    head.Fixed = -1;
}

}  // namespace

void BuildResultTree() {
    ReleaseFindTree();
    BuildBibleResultTree();
}

// Expects the tree just emptied by ReleaseFindTree, because the head pushed here has to land at
// index 1.
void BuildBibleResultTree() {
    const FindVersion* version = ShownFindVersion();
    const FindTarget* target = ShownFindTarget();
    if (!version || !target) return;
    const FindBasState& s = FindBas();
    const FindViewState& view = FindView();
    FindTreeState& t = FindTree();
    const bool chinese = IsChineseVersion(version->VersionIndex);
    InitBookGroups();  // a fixed table; the results may come before the search window's first use
    t.FindNodes.push_back(TreeNode());  // the head, filled last
    t.FindNodeCount = 1;
    QString groupCaption;
    qint32 group = 0;
    qint32 book = 0;
    int previousBook = 0;
    const qint32 last = std::min<qint32>(target->LastHit, s.KeptFindHitCount);
    for (qint32 i = std::max<qint32>(target->FirstHit, 1); i <= last; ++i) {
        const FindHit& hit = s.KeptFindHits[size_t(i)];
        const int b = hit.Volume;
        if (b < 1 || b > 66 || !KeptByFilter(b, view.TestamentFilter)) continue;
        if (b != previousBook) {
            const QString g = GetBookGroupName(b, version->VersionIndex);
            // The test for 0 lets the first kept hit open a group even if its group name is empty.
            if (group == 0 || g != groupCaption) {
                group = AppendNode(GroupNode(g, t.FindNodeCount + 1));
                groupCaption = g;
            }
            // Set before the append, to the index the book is about to get: a group at node 2 with
            // books at 3 and 4 ends with LastChild 4.
            t.FindNodes[size_t(group)].LastChild = t.FindNodeCount + 1;
            book = AppendNode(BookNode(b, group, chinese));
        }
        ResultVerse entry;
        entry.Caption = VerseCaption(b, hit.ChpVer, chinese);
        entry.HitIndex = i;
        entry.Text = hit.Text;
        // Taken only after the appends above, which could have left an earlier reference dangling.
        TreeNode& bookNode = t.FindNodes[size_t(book)];
        if (view.ResultMode == 1) {
            entry.Caption += "(" + QString::number(hit.Count) + ")";
            bookNode.Count += hit.Count;
        } else {
            bookNode.Count += 1;
        }
        t.FindVerseEntries.push_back(std::move(entry));
        bookNode.LastChild = ++t.FindVerseCount;
        previousBook = b;
    }
    FillHead(CountNodes(), chinese);
}
