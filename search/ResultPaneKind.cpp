// The results pane ("SEARCH") as a kind of pane: its own load, frame, fitting,
// tree drawing and copy, filled into the pane kinds at start.
#include "search/FindResults.h"

#include "panes/CopyBas.h"
#include "panes/PaneKinds.h"
#include "panes/WindowBas.h"
#include "search/FindBas.h"
#include "search/FindLayout.h"
#include "search/FindReport.h"

#include <algorithm>

namespace {

void LoadResultWindow(int position) {
    LayoutResultWindowHead(position);
    LayoutResultTree(position, 0, 1);
}

// The same width keeps the laid-out tree and renews the scroll state only.
void RelayoutResultWindow(int position) {
    WindowRec& r = PaneAt(position);
    if (r.LayoutWidth == r.TextRect.W) {
        if (r.LineCount > r.LinesPerPage) {
            r.HasScroll = -1;
            r.Scroll.Min = 1;
            r.Scroll.Step = 1;
            r.Scroll.Page = int(r.LinesPerPage);
            r.Scroll.Max = r.LineCount - r.LinesPerPage + 1;
            r.Scroll.Value = std::min(r.Scroll.Value, r.Scroll.Max);
        } else {
            r.Scroll.Value = 1;
            r.HasScroll = 0;
        }
        return;
    }
    LayoutResultTree(position, 0, ResultNodeAtTopLine(position));
}

}  // namespace

void CopySearchResult(int, int mode) {
    const QString text = BuildSearchReport(KeptFindReport());
    if (!text.isEmpty()) DeliverCopyText(text, mode);
}

void RegisterResultPaneKind() {
    PaneKind kind;
    kind.ResultTree = true;
    kind.Load = LoadResultWindow;
    kind.LayoutFrame = LayoutResultWindowHead;
    kind.Relayout = RelayoutResultWindow;
    kind.TreeCutNode = [] { return FindBas().FindOpenNode; };
    kind.Copy = CopySearchResult;
    // Results have no place in a chapter to lead by, and follow none.
    kind.LeadsLinkedPanes = false;
    RegisterPaneKind("SEARCH", kind);
}
