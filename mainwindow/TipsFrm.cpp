#include "mainwindow/TipsFrm.h"

#include "startup/StepLog.h"

namespace TipsFrm {
namespace {
struct TipsFrmState {
    int TipsFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
TipsFrmState& State() {
    static TipsFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().TipsFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("TipsFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("TipsFrm.Unload");
    State().shown = false;
    State().TipsFrmOpen = 0;
}

bool IsLoaded() { return State().TipsFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace TipsFrm
