// The main window's self-acting timers: the commentary pop-up's leave check
// and the follower of a recorded reading (release "2.0").
#include "mainwindow/MainFrmState.h"

#include "navigation/CommentFrm.h"
#include "navigation/CommentPopUp.h"
#include "platform/System.h"
#include "startup/MainBas.h"

namespace MainFrm {

namespace {

constexpr int kLeaveTicks = 3;  // the fourth tick away closes the pop-up

void CloseCommentPopUp() {
    MainBasState& m = MainBas();
    CommentPopUpState& c = CommentPopUp();
    m.BusyFlag = -1;
    State().CheckCommentTimer.SetEnabled(false);
    if (c.NotepadSent == -1) c.NotepadSent = 0;  // the text viewer keeps the front
    else Show();
    CommentFrm::Hide();
    CommentFrm::Refresh();
    CommentFrm::Unload();
    platform::DoEvents();
    m.BusyFlag = 0;
}

}  // namespace

void CheckCommentTimerTick() {
    if (MainBas().BusyFlag == -1) return;
    MainFrmState& s = State();
    CommentPopUpState& c = CommentPopUp();
    if (!CommentFrm::IsLoaded()) {
        s.CheckCommentTimer.SetEnabled(false);
        return;
    }
    if (c.CommentDragging == -1 || PointerOverCommentPopUp()) {
        c.CommentLeaveCount = 0;
        return;
    }
    if (s.HoverTag.startsWith('C')) return;  // resting on a marker: neither counts nor restarts
    if (++c.CommentLeaveCount <= kLeaveTicks) return;
    CloseCommentPopUp();
}

void CheckTimerTick() {
    MainFrmState& s = State();
    if (MainBas().BusyFlag == -1) return;
    // Release "1.0" plays nothing: whatever started the timer, it stops here.
    // (The reading follower of release "2.0" comes with the phonetic text.)
    s.CheckTimer.SetEnabled(false);
}

void ConnectInputTimers() {
    MainFrmState& s = State();
    s.CheckCommentTimer.SetInterval(100);
    s.CheckCommentTimer.onTick = CheckCommentTimerTick;
    s.CheckTimer.SetInterval(5);
    s.CheckTimer.onTick = CheckTimerTick;
}

}  // namespace MainFrm
