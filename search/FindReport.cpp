/*
 * Copies the results on show into one report value: version, condition, range, ticks, tree nodes
 * and verses, in tree order.
 */
#include "search/FindReport.h"

#include "search/FindBas.h"
#include "search/FindTree.h"
#include "search/FindView.h"

FindReport KeptFindReport() {
    FindReport report;
    const FindVersion* version = ShownFindVersion();
    // Without a shown version the report goes back as constructed, with no nodes or verses.
    if (!version) return report;
    const FindBasState& f = FindBas();
    const FindViewState& v = FindView();
    const FindTreeState& t = FindTree();
    report.VersionIndex = version->VersionIndex;
    report.TargetKind = "BIBLE";
    report.Condition = f.KeptFindCondition;
    // Range and ticks are read from the view and not from FindBas, whose own range and ticks are
    // the input that a new search completes and changes.
    report.FromBook = v.SearchRange.FromBook;
    report.FromChapter = v.SearchRange.FromChapter;
    report.ToBook = v.SearchRange.ToBook;
    report.ToChapter = v.SearchRange.ToChapter;
    for (int item = 1; item <= kSelFindCount; ++item) report.Ticked[size_t(item)] = v.SearchScope[size_t(item)].Ticked == -1;
    for (qint32 n = 1; n <= t.FindNodeCount; ++n) {
        const TreeNode& node = t.FindNodes[size_t(n)];
        report.Nodes.push_back(FindReportNode{node.Caption, node.Expanded, node.Level, int(node.FirstChild),
                                              int(node.LastChild), node.Fixed});
    }
    for (qint32 j = 1; j <= t.FindVerseCount; ++j) {
        const ResultVerse& entry = t.FindVerseEntries[size_t(j)];
        report.Verses.push_back(FindReportVerse{entry.Caption, entry.Text});
    }
    return report;
}
