// The title strip's arrows and drop-down glyph: step the version, the chapter
// across books or the content kind of a pane; step the search results' view;
// show or hide the title items that overflow the first row.
#include "mainwindow/MainFrm.h"
#include "mainwindow/ChooserServices.h"
#include "mainwindow/MainFrmState.h"

#include "mainwindow/UndoBas.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "phonetics/SoundBas.h"
#include "phonetics/SoundUnits.h"
#include "platform/System.h"
#include "search/FindResults.h"
#include "search/FindTree.h"
#include "search/FindView.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/VersionBas.h"

namespace MainFrm {

namespace {

// Linked panes follow the pane whose title strip stepped (unless it is locked).
void FollowLinkedAfterTitleStep(int position) {
    const WindowBasState& w = WindowBas();
    if (PaneAt(position).LockFlag == -1 && w.WinCount > w.FirstWin) SyncLinkedWindows(position, true, -1);
}

void StepVersion(int position, int arrow) {
    WindowBasState& w = WindowBas();
    const int count = VersionBas().VersionCount;
    PushUndo();
    int version = PaneAt(position).Version + (arrow == 1 ? -1 : 1);
    if (version < 1) version = count;
    if (version > count) version = 1;
    const VersionBasState& v = VersionBas();
    const bool hasOutline = version >= 1 && version <= count && v.VersionTable[size_t(version)].HasOutline;
    if (w.WinCount == 1 && w.FirstWin == 0 && !hasOutline) {
        CloseOneWindow(0);
        if (position < w.FirstWin) position = w.FirstWin;
    }
    CloseWindow(position);
    WindowRec& r = PaneAt(position);
    r.WinClosed = 0;  // released for the new version, the pane stays open
    r.Version = version;
    LoadWindowContent(position);
    DrawWindowText(position, false);
    FollowLinkedAfterTitleStep(position);
}

void StepChapter(int position, int arrow) {
    WindowRec& r = PaneAt(position);
    const auto& chapters = BibleBas().VolChapterSum;
    PushUndo();
    if (arrow == 5) {
        if (--r.Chapter < 1) {
            if (--r.Volume < 1) r.Volume = 66;
            r.Chapter = chapters[size_t(r.Volume)];
        }
    } else if (++r.Chapter > chapters[size_t(r.Volume)]) {
        if (++r.Volume > 66) r.Volume = 1;
        r.Chapter = 1;
    }
    r.Code = QString("%1:%2:1").arg(r.Volume).arg(r.Chapter);
    LoadWindowContent(position);
    DrawWindowText(position, false);
    FollowLinkedAfterTitleStep(position);
}

void StepKind(int position, int arrow) {
    const WindowBasState& w = WindowBas();
    WindowRec& r = PaneAt(position);
    VersionBasState& v = VersionBas();
    if (r.Version < 1 || r.Version > v.VersionCount) return;
    PushUndo();
    const int i = arrow == 7 ? GetPrevNatureIndex(r.Nature, r.Version) : GetNextNatureIndex(r.Nature, r.Version);
    VersionRec& version = v.VersionTable[size_t(r.Version)];
    const QString kind = (i >= 1 && i <= version.NatureCount) ? version.Natures[size_t(i)].Code : r.Nature;
    const int record = RecordIndexAt(position);
    if (record >= 0 && record <= 4) version.Nature[size_t(record)] = kind;
    r.Nature = kind;
    if (kind != "BIBLE" && w.WinCount == 1 && w.FirstWin == 0) ArrangeWindowSize();
    LoadWindowContent(position);
    DrawWindowText(position, false);
    FollowLinkedAfterTitleStep(position);
}

// The pane's reading voice: 2 is Mandarin, any other value Cantonese, so both
// arrows exchange the two. Only the title strip shows it; the text stays.
void StepVoice(int position) {
    WindowRec& r = PaneAt(position);
    r.SoundMode = r.SoundMode == 2 ? 1 : 2;
    DropSoundUnits(position);  // their timings were the other voice's
    LayoutWindowFrame(position);
    DrawWindowText(position, false);
}

void EndTitleCommand(int position, int arrow) {
    DisplayTitleButn(position, arrow, true);
    RefreshForm();
    if (PictHelpVisible()) ScrollTimerTick();
    MainBas().BusyFlag = 0;
    platform::SetHourglass(false);
}

int StepWrapped(int value, int delta, int count) {
    value += delta;
    if (value < 1) return count;
    if (value > count) return 1;
    return value;
}

}  // namespace

void TitleButnClick(int position, int arrow) {
    MainBas().BusyFlag = -1;
    if (arrow == 3 || arrow == 4 || arrow < 1 || arrow > 10) {
        // The book is changed through the chooser; these arrows only show the
        // neighbouring books' names.
        MainBas().BusyFlag = 0;
        platform::SetHourglass(false);
        return;
    }
    StopPlay();  // what the pane shows changes: a reading of it ends first
    if (arrow == 1 || arrow == 2) StepVersion(position, arrow);
    else if (arrow == 5 || arrow == 6) StepChapter(position, arrow);
    else if (arrow == 7 || arrow == 8) StepKind(position, arrow);
    else if ((arrow == 9 || arrow == 10) && MainBas().ReleaseVersion != "1.0") StepVoice(position);
    // The outline pane may have gone: the pane is then at the first position.
    const int shown = position < WindowBas().FirstWin ? WindowBas().FirstWin : position;
    EndTitleCommand(shown, arrow);
}

void SearchTitleButnClick(int position, int arrow) {
    MainBas().BusyFlag = -1;
    FindViewState& view = FindView();
    switch (arrow) {
        case 7: case 8: view.TestamentFilter = StepWrapped(view.TestamentFilter, arrow == 7 ? -1 : 1, 3); break;
        case 9: case 10: view.ResultMode = view.ResultMode == 1 ? 2 : 1; break;
        default: break;  // arrows 3 to 6 are never shown: one version, one target
    }
    BuildResultTree();
    ShowFindResultWindow();
    if (PictHelpVisible()) ScrollTimerTick();
    DisplayTitleButn(position, arrow, true);
    RefreshForm();
    MainBas().BusyFlag = 0;
    platform::SetHourglass(false);
}

void DropdownWindowTitle(int position) {
    MainBas().BusyFlag = -1;
    UpdatePositionText(position);
    WindowRec& r = PaneAt(position);
    const qint32 top = r.Scroll.Value;
    r.DropDownFlag = r.DropDownFlag == -1 ? 0 : -1;
    LoadWindowContent(position);
    if (r.LineCount <= r.LinesPerPage) {
        r.Scroll.Value = 1;
        r.HasScroll = 0;
    } else {
        r.Scroll.Value = top;
        if (top + r.LinesPerPage - 1 > r.LineCount) r.Scroll.Value = r.LineCount - r.LinesPerPage + 1;
    }
    DrawWindowText(position, true);
    MainBas().BusyFlag = 0;
}

}  // namespace MainFrm
