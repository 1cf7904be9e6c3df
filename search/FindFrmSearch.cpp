// Starting a search from the search window: the conditions completed, the
// query run over the chosen version, every refusal shown in one message box,
// and a search with hits stored, kept and handed to the results pane.
#include "search/FindFrmState.h"

#include "mainwindow/MainFrm.h"
#include "search/FindResults.h"
#include "search/FindTree.h"
#include "phonetics/SoundBas.h"
#include "platform/MsgBox.h"
#include "platform/System.h"
#include "search/FindView.h"
#include "startup/MainBas.h"
#include "startup/StoreFailure.h"
#include "startup/TextTables.h"
#include "startup/VersionBas.h"

#include <optional>

using namespace platform;

namespace FindFrm {
namespace {

constexpr int kEmptyQueryText = 111;
constexpr int kNoHitText = 110;
constexpr int kNoTermText = 180;
constexpr int kSearchFailedText = 181;

// A history record may name a version that is not installed: the first one
// is taken then.
void EnsureOneVersionChosen() {
    VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) {
        if (v.VersionTable[i].FindChecked == -1) return;
    }
    if (v.VersionCount < 1) return;
    v.VersionTable[1].FindChecked = -1;
    PaintVersionRadio(1);
}

// Neither ticks nor a range: the whole Bible.
void EnsureSomeScope() {
    FindBasState& f = FindBas();
    if (f.FromBook > 0 || f.ToBook > 0) return;
    for (int k = 1; k <= kSelFindCount; ++k) {
        if (f.SelFind[k].Ticked == -1) return;
    }
    for (int k = 1; k <= kSelFindCount; ++k) {
        f.SelFind[k].Ticked = -1;
        ShowSelFindTick(k);
    }
}

void Tell(const QString& text) {
    if (Frm()) Frm()->SetFormCursor(0);
    MsgBox(text, MainBas().WindowTitle);
}

// Whether a run ended without results, and what the window then says ("" for
// nothing: a version file that cannot be opened has been reported by the
// registry of open databases, and one fault gives one box).
std::optional<QString> RefusalText(FindStatus status) {
    switch (status) {
        case FindStatus::NoTerm: return UiString(kNoTermText);
        case FindStatus::OpenFailed: return QString();
        case FindStatus::DatabaseFailed: return UiString(kSearchFailedText);
        case FindStatus::Done: break;
    }
    if (FindBas().FindHitCount == 0) return UiString(kNoHitText);
    return std::nullopt;
}

// The results are shown even when the history cannot take the search; the
// reader is told that it was not stored, and why, as every refused store of
// the user's data is told.
void ShowResults() {
    FindBasState& f = FindBas();
    f.CurFindRec = SaveFindRecord(f.TypedFindCondition);
    if (f.CurFindRec == 0) {
        if (Frm()) Frm()->SetFormCursor(0);
        ReportStoreFailure(StoreFault::FindHistory);
    }
    KeepFindResult();
    ReleaseFindWork();
    SetUpFindView();
    BuildResultTree();
    StopPlay();
    ShowFindResultWindow();
}

}  // namespace

void BeginFind() {
    FindFrmState& s = State();
    if (!Frm() || !s.Combo1) return;
    EnsureOneVersionChosen();
    FindBasState& f = FindBas();
    f.FindItemCount = 1;
    f.FindItem[1].Offered = -1;
    f.FindItem[1].Ticked = -1;
    EnsureSomeScope();
    RefreshWindow();
    const QString query = s.Combo1->Text();
    if (query.isEmpty()) {
        Tell(UiString(kEmptyQueryText));
        return;
    }
    PrepareFindRun(query);
    if (const std::optional<QString> refusal = RefusalText(RunFind())) {
        if (!refusal->isEmpty()) Tell(*refusal);
        ReleaseFindWork();
        return;
    }
    ShowResults();
    if (Frm()) Frm()->SetFormCursor(0);
    SetHourglass(false);
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
    Unload();
}

}  // namespace FindFrm
