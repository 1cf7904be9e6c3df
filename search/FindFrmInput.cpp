// What the search window does with a release of the mouse: the match-case
// tick, the buttons, the choice of the version, the scope ticks with their
// book groups and testaments, and the range boxes that open the chooser as a
// picker; and the conditions as the chooser and the history set them.
#include "search/FindFrmState.h"

#include "mainwindow/MainFrm.h"
#include "navigation/SelBibleFrm.h"
#include "platform/System.h"
#include "startup/MainBas.h"
#include "startup/StepLog.h"
#include "startup/VersionBas.h"

using namespace platform;

namespace FindFrm {
namespace {

constexpr int kOldTestamentItem = 2;
constexpr int kNewTestamentItem = 3;
constexpr int kFirstOldGroup = 4;
constexpr int kLastOldGroup = 8;
constexpr int kFirstNewGroup = 9;
constexpr int kLastOldBook = 39;

void SetBusy(int flag) { MainBas().BusyFlag = flag; }

bool AllTicked(int first, int last) {
    for (int k = first; k <= last; ++k) {
        if (FindBas().SelFind[k].Ticked != -1) return false;
    }
    return true;
}

void SetTicked(int k, int ticked, std::vector<int>& changed) {
    TickItem& item = FindBas().SelFind[k];
    if (item.Ticked == ticked) return;
    item.Ticked = ticked;
    changed.push_back(k);
}

// ---- Actions ----------------------------------------------------------------------------

void ToggleMatchCase() {
    FindBasState& f = FindBas();
    f.MatchCaseFlag = f.MatchCaseFlag == -1 ? 0 : -1;
    PaintMatchCaseTick();
    RefreshWindow();
}

void FindButton() {
    SetBusy(-1);
    SetHourglass(true);
    if (SelBibleFrm::IsLoaded()) {
        ShowFromTo(FindBas().PickerMode);
        CloseRangePicker();
    }
    ShowImgButn(kFindButn, skin::kButtonHover);
    DoEvents();
    BeginFind();
    SetBusy(0);
    SetHourglass(false);
    if (Frm()) Frm()->SetFormCursor(0);
}

// The tag goes at the end of the text whatever the caret or selection, and
// the caret ends after it.
void OperatorButton(int button) {
    FindFrmState& s = State();
    SetBusy(-1);
    ShowImgButn(button, skin::kButtonHover);
    DoEvents();
    if (s.Combo1) {
        const QString text = s.Combo1->Text();
        if (OperatorMayFollow(text)) {
            const QString joined = text + OperatorTag(button);
            s.Combo1->SetText(joined);
            s.Combo1->SetSelection(int(joined.size()), 0);
        }
    }
    SetBusy(0);
}

void ChooseVersion(int version) {
    VersionBasState& v = VersionBas();
    if (version < 1 || version > v.VersionCount || v.VersionTable[version].FindChecked == -1) return;
    for (int i = 1; i <= v.VersionCount; ++i) {
        if (v.VersionTable[i].FindChecked != -1) continue;
        v.VersionTable[i].FindChecked = 0;
        PaintVersionRadio(i);
        break;
    }
    v.VersionTable[version].FindChecked = -1;
    PaintVersionRadio(version);
    // The chosen version is never hovered.
    if (State().face.CurVersionItem == version) {
        ShowVersionItem(version, false);
        State().face.CurVersionItem = 0;
    }
    RefreshWindow();
}

void ClickSelFind(int k) {
    for (int item : ToggleSelFind(k)) ShowSelFindTick(item);
    const FindBasState& f = FindBas();
    if (f.SelFind[k].Ticked == -1) {
        // ToggleSelFind gave the range up; the boxes show it.
        ShowFromTo(1);
        ShowFromTo(2);
    }
    RefreshWindow();
}

void RangeBox(int mode) {
    FindFrmState& s = State();
    if (SelBibleFrm::IsLoaded()) {
        // The box being picked loses its picking colour.
        const int picking = FindBas().PickerMode;
        CloseRangePicker();
        if (picking == 1 || picking == 2) ShowFromTo(picking);
        return;
    }
    SetBusy(-1);
    FindBas().PickerMode = mode;
    const RECT box = mode == 1 ? s.face.FromBox : s.face.ToBox;
    const HBRUSH picking = CreateSolidBrush(RGB(152, 252, 202));
    FillRect(FrmDc(), box, picking);
    DeleteObject(picking);
    RefreshWindow();
    // The chooser clears BusyFlag at its first activation.
    SelBibleFrm::Show();
    if (auto* chooser = qobject_cast<SkinForm*>(SelBibleFrm::Widget())) chooser->SetOwner(Frm());
}

}  // namespace

// ---- Mouse release ---------------------------------------------------------------------------

void FormMouseUp(int button, int, int x, int y) {
    FindFrmState& s = State();
    if (button != kLeftButton || Busy() || !Frm()) return;
    const Face& face = s.face;
    const TickItem& matchCase = face.MatchCaseItem;
    if (matchCase.Left < x && x < matchCase.Right && matchCase.Top < y && y < matchCase.Bottom) {
        ToggleMatchCase();
    } else if (face.CurButn >= 1 && face.CurButn <= kButnSum) {
        switch (face.CurButn) {
            case kCloseButn: CloseByUser(); break;
            case kFindButn: FindButton(); break;
            default: OperatorButton(face.CurButn); break;
        }
    } else if (skin::InsideButton(face.FromBox, x, y)) {
        RangeBox(1);
    } else if (skin::InsideButton(face.ToBox, x, y)) {
        RangeBox(2);
    } else if (face.CurSelFind > 0) {
        ClickSelFind(face.CurSelFind);
    } else if (face.CurVersionItem > 0) {
        ChooseVersion(face.CurVersionItem);
    }
}

void CloseByUser() {
    FindFrmState& s = State();
    SetBusy(-1);
    if (Frm()) Frm()->SetFormCursor(0);
    if (MainFrm::IsLoaded()) MainFrm::Show();
    Hide();
    Refresh();
    SetBusy(0);
    Unload();
}

void CloseRangePicker() {
    SelBibleFrm::Hide();
    SelBibleFrm::Refresh();
    SelBibleFrm::Unload();
}

// ---- Conditions -------------------------------------------------------------------------------

std::vector<int> ToggleSelFind(int k) {
    FindBasState& f = FindBas();
    std::vector<int> changed;
    if (k < 1 || k > kSelFindCount) return changed;
    const int state = f.SelFind[k].Ticked == -1 ? 0 : -1;
    SetTicked(k, state, changed);
    int firstChild = 0, lastChild = -1;
    if (k == 1) firstChild = 2, lastChild = kSelFindCount;
    else if (k == kOldTestamentItem) firstChild = kFirstOldGroup, lastChild = kLastOldGroup;
    else if (k == kNewTestamentItem) firstChild = kFirstNewGroup, lastChild = kSelFindCount;
    for (int child = firstChild; child <= lastChild; ++child) SetTicked(child, state, changed);
    if (k >= kFirstOldGroup && k <= kLastOldGroup)
        SetTicked(kOldTestamentItem, AllTicked(kFirstOldGroup, kLastOldGroup) ? -1 : 0, changed);
    if (k >= kFirstNewGroup) SetTicked(kNewTestamentItem, AllTicked(kFirstNewGroup, kSelFindCount) ? -1 : 0, changed);
    if (k >= 2) SetTicked(1, AllTicked(2, kSelFindCount) ? -1 : 0, changed);
    if (state == -1) {
        f.FromBook = f.FromChapter = f.FromVerse = 0;
        f.ToBook = f.ToChapter = f.ToVerse = 0;
    }
    return changed;
}

void SetBibleZone() {
    LogStep("FindFrm.SetBibleZone");
    FindBasState& f = FindBas();
    if (f.FromBook > 0 || f.ToBook > 0) return;
    for (int k = 1; k <= kSelFindCount; ++k) {
        if (f.SelFind[k].Ticked == -1) continue;
        f.SelFind[k].Ticked = -1;
        ShowSelFindTick(k);
    }
    RefreshWindow();
}

void ClearBibleZone() {
    LogStep("FindFrm.ClearBibleZone");
    FindBasState& f = FindBas();
    for (int k = 1; k <= kSelFindCount; ++k) {
        if (f.SelFind[k].Ticked != -1) continue;
        f.SelFind[k].Ticked = 0;
        ShowSelFindTick(k);
    }
    RefreshWindow();
}

namespace {

// "book:chapter" into the two numbers; an empty text or a book that is not a
// number gives 0 (the end is not set). A set end without a chapter ("40",
// "40:0") begins at the book's first chapter: chapter 0 holds no verse, and
// the range box shows the chapter that is searched.
void ReadRangeEnd(const QString& text, int& book, int& chapter) {
    book = chapter = 0;
    if (text.isEmpty()) return;
    const int colon = int(text.indexOf(':'));
    book = (colon < 0 ? text : text.left(colon)).trimmed().toInt();
    chapter = colon < 0 ? 0 : text.mid(colon + 1).trimmed().toInt();
    if (book >= 1 && chapter < 1) chapter = 1;
}

}  // namespace

void SetConditionAccordingtoCurFindRec() {
    FindBasState& f = FindBas();
    if (f.CurFindRec < 1 || f.CurFindRec > f.FindHistoryCount || f.CurFindRec > f.FindHistory.size()) return;
    const FindRec& rec = f.FindHistory[f.CurFindRec - 1];
    VersionBasState& v = VersionBas();
    for (int i = 1; i <= v.VersionCount; ++i) v.VersionTable[i].FindChecked = v.VersionTable[i].Id == rec.Version ? -1 : 0;
    for (int k = 1; k <= kSelFindCount && k <= rec.SelFind.size(); ++k)
        f.SelFind[k].Ticked = rec.SelFind[k - 1] == QLatin1Char('1') ? -1 : 0;
    ReadRangeEnd(rec.From, f.FromBook, f.FromChapter);
    ReadRangeEnd(rec.To, f.ToBook, f.ToChapter);
}

bool OperatorMayFollow(const QString& text) {
    const QString upper = text.toUpper();
    if (upper.isEmpty()) return false;
    return !upper.endsWith(QLatin1String("<AND>")) && !upper.endsWith(QLatin1String("<OR>")) &&
           !upper.endsWith(QLatin1String("<NOT>"));
}

}  // namespace FindFrm
