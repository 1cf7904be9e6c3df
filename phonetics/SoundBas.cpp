#include "phonetics/SoundBas.h"

#include "mainwindow/MainFrm.h"
#include "panes/WindowBas.h"
#include "panes/WindowDraw.h"
#include "panes/WindowScroll.h"
#include "phonetics/SoundFind.h"
#include "phonetics/SoundUnits.h"
#include "platform/Dao.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"
#include "startup/BibleBas.h"
#include "startup/MainBas.h"
#include "startup/Public.h"
#include "startup/TextTables.h"

#include <QFileInfo>
#include <cmath>
#include <exception>

SoundBasState& SoundBas() {
    static SoundBasState state;
    return state;
}

void ResetSoundBasForTests() {
    SoundBas() = SoundBasState();
    ResetSoundFindForTests();
}

platform::Mci& MainMci() {
    SoundBasState& s = SoundBas();
    if (!s.Mci) s.Mci = platform::CreateMci();
    return *s.Mci;
}

void CloseMainMci() {
    SoundBasState& s = SoundBas();
    if (!s.Mci) return;
    if (!s.Mci->FileName.isEmpty()) {
        s.Mci->Command("stop");
        s.Mci->Command("close");
    }
    // The control goes with the window: a media player left to the module's
    // static state would be torn down at the process's exit, after the
    // application and the sound system's own objects it still uses.
    s.Mci.reset();
}

void RegisterMp3MciDriver() {
    // The Windows folder's stand-in is the program's own configuration folder.
    const QString folder = GetWindowsFolder();
    if (folder.isEmpty()) return;  // no settings folder: nowhere to keep it
    settings::WritePrivateProfileString("MCI", "mp3audio", "mciqtz.drv", folder + "system.ini");
}

qint64 UnitsToMs(qint64 units) { return (units * 10 + 1) / 3; }

qint64 MsToUnits(qint64 ms) {
    const qint64 tenths = ms * 3;
    qint64 t = tenths / 10;
    const qint64 rest = tenths % 10;
    if (rest > 5 || (rest == 5 && (t % 2) != 0)) ++t;
    return t;
}

namespace {

// "The reading plays no sound: ...", when the player plays nothing.
constexpr int kReadingSilentText = 390;

bool Release1() { return MainBas().ReleaseVersion == "1.0"; }

bool ShownPane(int position) { return position >= 1 && position <= WindowBas().WinCount; }

void SetFollowTimer(bool on) { MainFrm::SetFollowTimer(on); }

// The play button shows the state: pause while playing, play otherwise.
void ShowPlayState() {
    MainFrm::SetReadingToolTips();
    MainFrm::SetPlayPauseButn();
}

// A reading that no longer plays: the timer off, the button back to play.
void EndReading() {
    SetFollowTimer(false);
    SoundBasState& s = SoundBas();
    if (s.Playing == -1) {
        s.Playing = 0;
        ShowPlayState();
    }
}

void UnlightCurrent() {
    SoundBasState& s = SoundBas();
    if (s.CurSoundUnit > 0) HighlightSoundUnit(s.CurSoundUnit, false);
    s.CurSoundUnit = 0;
}

// The recording of the pane's chapter; "" for a version without one or a
// file that does not exist.
QString RecordingOf(int position) {
    if (!ShownPane(position)) return {};
    const WindowRec& r = PaneAt(position);
    const QString path = RecordingPath(MainBas().SoundPath, PaneVoice(position), r.Volume, r.Chapter);
    return (!path.isEmpty() && QFileInfo(path).isFile()) ? path : QString();
}

void OpenDevice(const QString& path) {
    platform::Mci& mci = MainMci();
    if (mci.FileName == path) return;
    if (!mci.FileName.isEmpty()) mci.Command("close");
    mci.FileName = path;
    mci.Command("Open");
}

void BuildUnitsWhenNone(int position) {
    if (PaneAt(position).SoundUnitCount == 0) BuildSoundUnitsOf(position);
}

// The first voiced unit from the point, by the pane's kind; the current unit
// for a kind without a search.
int CandidateAt(qint32 line, qint32 word) {
    const int found = FindVoicedUnit(line, word);
    return found < 0 ? SoundBas().CurSoundUnit : found;
}

void StartAtUnit(int unit) {
    SoundBasState& s = SoundBas();
    const WindowRec& r = PaneAt(s.SoundPane);
    if (r.SoundUnitCount == 0) throw std::runtime_error("the pane has no sound units");
    if (unit <= 0 || unit > r.SoundUnitCount) {
        unit = 0;
        for (int k = 1; k <= r.SoundUnitCount; ++k)
            if (r.SoundUnits[size_t(k)].StartPos > 0) { unit = k; break; }
    }
    s.CurSoundUnit = unit;
    platform::Mci& mci = MainMci();
    mci.From = UnitsToMs(r.SoundUnits[size_t(unit)].StartPos);
    HighlightSoundUnit(unit, true);
    s.NextSoundUnit = unit + 1;
    s.LastSoundUnit = unit;
    mci.Command("play");
    SetFollowTimer(true);
}

// Runs a start; any error takes the one failure path.
template <class Start>
void Guarded(Start start) {
    try {
        start();
    } catch (const std::exception&) {
        EndReading();
    }
}

// The candidate of a start by the play button: after the last highlighted
// unit when a pause is pending, else from the verse pointer.
int ResumeCandidate(const WindowRec& r) {
    const SoundBasState& s = SoundBas();
    if (s.ResumeUnit >= 1 && s.ResumeUnit <= r.SoundUnitCount) {
        const qint32 last = (s.LastSoundUnit >= 1 && s.LastSoundUnit <= r.SoundUnitCount)
                                ? r.SoundUnits[size_t(s.LastSoundUnit)].StartPos
                                : 0;
        for (int k = 1; k <= r.SoundUnitCount; ++k)
            if (r.SoundUnits[size_t(k)].StartPos > last) return k;
    }
    return CandidateAt(r.CurVerseLine, 0);
}

void Pause() {
    SoundBasState& s = SoundBas();
    SetFollowTimer(false);
    MainMci().Command("pause");
    s.Playing = 0;
    s.ResumeUnit = s.NextSoundUnit;
    UnlightCurrent();
    ShowPlayState();
}

// The pane the play button reads: the active one when recorded, else the first
// recorded shown pane, made active. 0 when none.
int ChoosePane() {
    WindowBasState& w = WindowBas();
    auto recorded = [](int k) { return PaneVoice(k) != ReadingVoice::None; };
    if (ShownPane(w.ActiveWin) && recorded(w.ActiveWin)) return w.ActiveWin;
    if (w.WinCount <= 1) {
        SetFollowTimer(false);
        return 0;
    }
    for (int k = 1; k <= w.WinCount; ++k) {
        if (!recorded(k)) continue;
        const int former = w.ActiveWin;
        w.ActiveWin = k;
        MainFrm::SetActiveWindow(former, true);
        MainFrm::SetActiveWindow(k, false);
        MainFrm::RefreshForm();
        return k;
    }
    return 0;
}

void NextChapter(WindowRec& r) {
    const auto& sums = BibleBas().VolChapterSum;
    const int last = (r.Volume >= 1 && r.Volume < int(sums.size())) ? sums[size_t(r.Volume)] : 0;
    if (++r.Chapter > last) {
        r.Chapter = 1;
        r.Volume = r.Volume >= 66 ? 1 : r.Volume + 1;
    }
    r.Verse = 1;
    r.Code = QString("%1:%2:1").arg(r.Volume).arg(r.Chapter);
}

// The recording has run out: stop, and under loop play go on with the next chapter.
void EndOfChapter() {
    SoundBasState& s = SoundBas();
    platform::Mci& mci = MainMci();
    SetFollowTimer(false);
    mci.Command("stop");
    if (!s.LoopPlayFlag) {
        s.Playing = 0;
        ShowPlayState();
        return;
    }
    mci.Command("close");
    WindowRec& r = PaneAt(s.SoundPane);
    NextChapter(r);
    LoadWindowContent(s.SoundPane);
    DrawWindowText(s.SoundPane, false);
    if (r.LockFlag && WindowBas().WinCount > WindowBas().FirstWin) SyncLinkedWindows(s.SoundPane, true, -1);
    MainFrm::RefreshForm();
    PlayChapter();
}

}  // namespace

bool HasRecordedPane() {
    for (int k = 1; k <= WindowBas().WinCount; ++k)
        if (PaneVoice(k) != ReadingVoice::None) return true;
    return false;
}

void PlayPause() {
    SoundBasState& s = SoundBas();
    if (s.Playing == -1) {
        Guarded(Pause);
        return;
    }
    const int pane = ChoosePane();
    if (pane == 0) return;
    const QString path = RecordingOf(pane);
    if (path.isEmpty()) return;
    Guarded([&] {
        s.SoundPane = pane;
        s.Playing = -1;
        ShowPlayState();
        OpenDevice(path);
        BuildUnitsWhenNone(pane);
        StartAtUnit(ResumeCandidate(PaneAt(pane)));
    });
}

void PlayFromPoint(int slot, const QString& hotSpot) {
    SoundBasState& s = SoundBas();
    const QString rest = hotSpot.section(':', 1);
    const QString wordText = rest.section(':', 0, 0), lineText = rest.section(':', 1);
    const qint32 word = qint32(std::nearbyint(wordText.toDouble()));
    const qint32 line = qint32(std::nearbyint(lineText.section(':', 0, 0).toDouble()));
    if (s.Playing == -1 && s.SoundPane == slot) {
        Guarded([&] {
            SetFollowTimer(false);
            MainMci().Command("pause");
            UnlightCurrent();
            StartAtUnit(CandidateAt(line, word));
        });
        return;
    }
    const bool stoppedAnother = s.Playing == -1;
    if (stoppedAnother) {
        SetFollowTimer(false);
        MainMci().Command("stop");
        MainMci().Command("close");
        s.ResumeUnit = 0;
        UnlightCurrent();
        s.SoundPane = slot;
    }
    const QString path = RecordingOf(slot);
    if (path.isEmpty()) {
        if (stoppedAnother) EndReading();  // the reading that played has ended
        return;
    }
    Guarded([&] {
        s.SoundPane = slot;
        s.Playing = -1;
        ShowPlayState();
        OpenDevice(path);
        BuildUnitsWhenNone(slot);
        StartAtUnit(CandidateAt(line, word));
    });
}

void PlayChapter() {
    SoundBasState& s = SoundBas();
    const QString path = RecordingOf(s.SoundPane);
    if (path.isEmpty()) {
        EndReading();  // no next recording: the reading ends here
        return;
    }
    Guarded([&] {
        platform::Mci& mci = MainMci();
        mci.FileName = path;
        mci.Command("Open");
        BuildUnitsWhenNone(s.SoundPane);
        StartAtUnit(CandidateAt(PaneAt(s.SoundPane).CurVerseLine, 0));
    });
}

void StopPlay() {
    SoundBasState& s = SoundBas();
    if (s.Playing != -1) return;
    SetFollowTimer(false);
    MainMci().Command("stop");
    s.Playing = 0;
    s.ResumeUnit = 0;
    if (s.CurSoundUnit > 0 && s.SoundPane > 0) UnlightCurrent();
    ShowPlayState();
}

void PrepareSoundUnits() {
    SoundBasState& s = SoundBas();
    if (s.Playing == 0 || !ShownPane(s.SoundPane)) return;
    Guarded([&] { BuildUnitsWhenNone(s.SoundPane); });
}

void FollowReading() {
    SoundBasState& s = SoundBas();
    MainBasState& m = MainBas();
    if (m.BusyFlag == -1) return;
    if (!s.Mci || s.Mci->Length() == 0 || s.Playing == 0 || !ShownPane(s.SoundPane)) {
        SetFollowTimer(false);
        return;
    }
    platform::Mci& mci = *s.Mci;
    if (mci.Failed()) {  // the player plays nothing: no word is lit over silence
        s.ResumeUnit = 0;
        UnlightCurrent();
        EndReading();
        // Stopped before it is said: a server that answers again while the
        // box is up must not play the reading on under it. (The player's
        // commands never wait on the server.)
        mci.Command("stop");
        platform::MsgBox(UiString(kReadingSilentText), MainBas().WindowTitle);
        return;
    }
    m.BusyFlag = -1;
    const qint64 position = mci.Position();
    const qint64 t = MsToUnits(position);
    // The player's own end of the media counts as the end of the recording
    // too, also while a unit is lit whose end the timings put past it.
    const bool atEnd = position >= mci.Length() || mci.EndOfMedia();
    if (s.CurSoundUnit > 0) s.LastSoundUnit = s.CurSoundUnit;
    const WindowRec& r = PaneAt(s.SoundPane);
    if (s.CurSoundUnit > 0 && s.CurSoundUnit <= r.SoundUnitCount &&
        (t >= r.SoundUnits[size_t(s.CurSoundUnit)].EndPos || atEnd)) {
        HighlightSoundUnit(s.CurSoundUnit, false);
        s.NextSoundUnit = s.CurSoundUnit + 1;
        s.CurSoundUnit = 0;
    }
    if (s.CurSoundUnit < 1 && atEnd) {
        Guarded(EndOfChapter);
        m.BusyFlag = 0;
        return;
    }
    if (s.CurSoundUnit == 0) {
        for (int k = std::max(s.NextSoundUnit, 1); k <= r.SoundUnitCount; ++k) {
            const SoundUnit& u = r.SoundUnits[size_t(k)];
            if (u.StartPos <= t && t <= u.EndPos) {
                s.CurSoundUnit = k;
                s.LastSoundUnit = k;  // a pause before the next tick resumes after this one
                HighlightSoundUnit(k, true);
                break;
            }
        }
    }
    m.BusyFlag = 0;
}

void FollowReadingAfterScroll(int position) {
    SoundBasState& s = SoundBas();
    if (s.Playing != -1 || s.SoundPane != position) return;
    const WindowRec& r = PaneAt(position);
    const qint32 line = GetSoundUnitLine(position, s.LastSoundUnit);
    if (r.FirstDrawnLine <= line && line <= r.LastDrawnLine) return;
    Guarded([&] {
        SetFollowTimer(false);
        MainMci().Command("pause");
        s.CurSoundUnit = CandidateAt(r.FirstDrawnLine, 0);
        StartAtUnit(s.CurSoundUnit);
    });
}

void ReadingPaneScrolled(int position) {
    SoundBasState& s = SoundBas();
    if (s.SoundPane != position) return;
    FollowReadingAfterScroll(position);
    s.ResumeUnit = 0;
}

void ToggleLoopPlay() {
    SoundBasState& s = SoundBas();
    s.LoopPlayFlag = s.LoopPlayFlag ? 0 : -1;
    MainFrm::SetReadingToolTips();
    MainFrm::SetLoopNotLoopButn();
}
