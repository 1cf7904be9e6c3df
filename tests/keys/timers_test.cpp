// The commentary pop-up's leave check and the reading follower's timer.
#include "tests/keys/WindowFixture.h"

#include "mainwindow/MainFrmState.h"
#include "navigation/CommentFrm.h"
#include "navigation/CommentPopUp.h"
#include "startup/MainBas.h"

namespace keystest {
namespace {

// Drives two main-window timers by hand, firing ticks with FireForTests so that the results depend
// on tick counts and not on elapsed time. Most tests call ShowAndActivate, then OpenPopUp, then
// set the pointer, marker, drag or busy state that a tick reads. That state is shared with the
// program, so it is reset both before and after each test.
class Timers : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ResetCommentPopUpForTests();
    }
    // A test that stops at a failed ASSERT can leave the pop-up loaded, so it is unloaded here
    // before the window goes.
    void TearDown() override {
        if (CommentFrm::IsLoaded()) CommentFrm::Unload();
        ResetCommentPopUpForTests();
        WindowTest::TearDown();
    }
    // Zeroes the leave count, so a test's first tick away from the pop-up counts as 1.
    void OpenPopUp() {
        CommentFrm::Show();
        CommentPopUp().CommentLeaveCount = 0;
        timer().SetInterval(100);
        timer().SetEnabled(true);
    }
    platform::Timer& timer() { return MainFrm::State().CheckCommentTimer; }
};

TEST_F(Timers, ThePopUpClosesOnTheFourthTickAwayFromIt) {
    ShowAndActivate();
    OpenPopUp();
    for (int tick = 1; tick <= 3; ++tick) {
        ASSERT_TRUE(timer().FireForTests());
        EXPECT_TRUE(CommentFrm::IsLoaded()) << tick;
    }
    ASSERT_TRUE(timer().FireForTests());
    EXPECT_FALSE(CommentFrm::IsLoaded());
    EXPECT_FALSE(timer().Enabled());
    EXPECT_EQ(MainBas().BusyFlag, 0);
}

TEST_F(Timers, BackOnThePopUpRestartsTheCountAndAMarkerHoldsIt) {
    ShowAndActivate();
    OpenPopUp();
    timer().FireForTests();
    timer().FireForTests();
    CommentPopUp().StandInPointerOver = true;
    timer().FireForTests();
    EXPECT_EQ(CommentPopUp().CommentLeaveCount, 0);
    CommentPopUp().StandInPointerOver = false;
    MainFrm::State().HoverTag = "C12";
    // Ten ticks are well past the four that close an abandoned pop-up, so a marker that failed to
    // hold the count would show.
    for (int i = 0; i < 10; ++i) timer().FireForTests();
    EXPECT_TRUE(CommentFrm::IsLoaded()) << "resting on a marker neither counts nor restarts";
    EXPECT_EQ(CommentPopUp().CommentLeaveCount, 0);
    MainFrm::State().HoverTag.clear();
    CommentPopUp().CommentDragging = -1;
    for (int i = 0; i < 10; ++i) timer().FireForTests();
    EXPECT_TRUE(CommentFrm::IsLoaded()) << "while dragged the count stays 0";
    CommentPopUp().CommentDragging = 0;
    for (int i = 0; i < 4; ++i) timer().FireForTests();
    EXPECT_FALSE(CommentFrm::IsLoaded());
}

TEST_F(Timers, TheLeaveCheckWaitsWhileBusyAndStopsWithoutAPopUp) {
    ShowAndActivate();
    OpenPopUp();
    MainBas().BusyFlag = -1;
    // Six ticks would close the pop-up if busy ticks were counted.
    for (int i = 0; i < 6; ++i) timer().FireForTests();
    EXPECT_TRUE(CommentFrm::IsLoaded());
    MainBas().BusyFlag = 0;
    CommentFrm::Unload();
    timer().FireForTests();
    EXPECT_FALSE(timer().Enabled());
}

TEST_F(Timers, TheReadingFollowerStopsAtItsFirstTickUnderRelease1) {
    ShowAndActivate();
    platform::Timer& t = MainFrm::State().CheckTimer;
    EXPECT_EQ(t.Interval(), 5);
    t.SetEnabled(true);
    ASSERT_TRUE(t.FireForTests());
    EXPECT_FALSE(t.Enabled());
}

}  // namespace
}  // namespace keystest
