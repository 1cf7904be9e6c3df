// The outline pane ("OUTLINE") as a kind of pane: its own load, frame,
// fitting, item spacing and copy, filled into the pane kinds at start.
#include "navigation/OutLineBas.h"

#include "navigation/OutlineCopy.h"
#include "panes/PaneKinds.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"

namespace {

void LoadOutlineWindow(int position) {
    InitOutLineWindow(position);
    LoadOutLine(position);
}

// A linked outline shows the version and book of the pane that moved.
void FollowMovedPane(int moved, int target, bool) {
    WindowRec& t = PaneAt(target);
    const WindowRec& m = PaneAt(moved);
    if (t.Version != m.Version || t.Volume != m.Volume) {
        t.Version = m.Version;
        t.Volume = m.Volume;
        LoadWindowContent(target);
        DrawWindowText(target, false);
    }
}

}  // namespace

void RegisterOutlinePaneKind() {
    PaneKind kind;
    kind.WholeBook = true;
    kind.Load = LoadOutlineWindow;
    kind.LayoutFrame = InitOutLineWindow;
    // A new size lays the outline out afresh from its first line.
    kind.Relayout = LoadWindowContent;
    kind.SameItem = IsInSameOutLineItem;
    kind.CopyItems = OutlineItemsForCopy;
    kind.LeadsLinkedPanes = false;
    kind.FollowLinked = FollowMovedPane;
    RegisterPaneKind("OUTLINE", kind);
}
