#include "mainwindow/DIYFrm.h"

#include "startup/StepLog.h"

namespace DIYFrm {
namespace {
struct DIYFrmState {
    int DIYFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
DIYFrmState& State() {
    static DIYFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().DIYFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("DIYFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("DIYFrm.Unload");
    State().shown = false;
    State().DIYFrmOpen = 0;
}

bool IsLoaded() { return State().DIYFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace DIYFrm
