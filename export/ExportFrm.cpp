#include "export/ExportFrm.h"

#include "startup/StepLog.h"

namespace ExportFrm {
namespace {
struct ExportFrmState {
    int ExportFrmOpen = 0;  // -1 from load to unload
    bool shown = false;
};
ExportFrmState& State() {
    static ExportFrmState state;
    return state;
}
}  // namespace

void Show() {
    State().ExportFrmOpen = -1;
    State().shown = true;
}

void Hide() {
    LogStep("ExportFrm.Hide");
    State().shown = false;
}

void Refresh() {}

void Unload() {
    LogStep("ExportFrm.Unload");
    State().shown = false;
    State().ExportFrmOpen = 0;
}

bool IsLoaded() { return State().ExportFrmOpen == -1; }

bool IsShown() { return IsLoaded() && State().shown; }

}  // namespace ExportFrm
