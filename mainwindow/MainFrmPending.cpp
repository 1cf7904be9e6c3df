#include <QString>

#include "mainwindow/MainFrmPending.h"
#include "panes/WindowBas.h"


// The search results replace these; no result tree is shown yet.
void ClickResultNode(int, const QString&) {}
void GotoFindVerse(int, const QString&) {}
void ToggleAllResultNodes(int) {}
void BuildResultTree() {}
void ShowFindResultWindow() {}
QString GetResultSelectorText(int) { return QString(); }

// The notes replace this; no note is placed yet.
void AddNote(int, float, float) {}


// The search results replace these: one version with one target until then.
namespace {
struct FindViewStandIn {
    int CurVersion = 1, CurTarget = 1, TestamentFilter = 1, CountMode = 1;
};
FindViewStandIn& FindView() {
    static FindViewStandIn view;
    return view;
}
}  // namespace
int& FindCurVersion() { return FindView().CurVersion; }
int FindHitVersionCount() { return 1; }
int& FindCurTarget() { return FindView().CurTarget; }
int FindHitTargetCount() { return 1; }
int& FindTestamentFilter() { return FindView().TestamentFilter; }
int& FindCountMode() { return FindView().CountMode; }


