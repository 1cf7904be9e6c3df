// The outline pane ("OUTLINE") as a kind of pane: its own load, frame,
// fitting, item spacing and copy, filled into the pane kinds at start.
#include "navigation/OutLineBas.h"

#include "navigation/OutlineCopy.h"
#include "panes/PaneKinds.h"
#include "panes/WindowBas.h"

namespace {

void LoadOutlineWindow(int position) {
    InitOutLineWindow(position);
    LoadOutLine(position);
}

}  // namespace

void RegisterOutlinePaneKind() {
    PaneKind kind;
    kind.Load = LoadOutlineWindow;
    kind.LayoutFrame = InitOutLineWindow;
    // A new size lays the outline out afresh from its first line.
    kind.Relayout = LoadWindowContent;
    kind.SameItem = IsInSameOutLineItem;
    kind.CopyItems = OutlineItemsForCopy;
    RegisterPaneKind("OUTLINE", kind);
}
