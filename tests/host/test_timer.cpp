// Timer controls: interval and enabled as the forms use them.
#include "platform/Timer.h"

#include "test_host_app.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using platform::Timer;

namespace {

TEST(TimerTest, FiresForTestsOnlyWhenRunning) {
    HostApp();
    Timer timer;
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    EXPECT_FALSE(timer.FireForTests()) << "off at the start";
    // Being enabled is not enough: with the interval still 0, FireForTests returns false and
    // leaves the handler uncalled, which the later count of exactly 1 confirms.
    timer.SetEnabled(true);
    EXPECT_FALSE(timer.FireForTests()) << "an interval of 0 never fires";
    timer.SetInterval(500);
    EXPECT_TRUE(timer.FireForTests());
    EXPECT_EQ(ticks, 1);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.FireForTests());
    EXPECT_EQ(ticks, 1);
}

TEST(TimerTest, AHandlerCanSwitchItsTimerOffOrChangeIt) {
    HostApp();
    Timer timer;
    timer.SetInterval(500);
    timer.SetEnabled(true);
    // The handler changes the very timer whose tick is running, so the new interval has to outlast
    // the tick and leave the timer enabled.
    timer.onTick = [&] { timer.SetInterval(100); };  // 500 ms first, then 100 ms
    timer.FireForTests();
    EXPECT_EQ(timer.Interval(), 100);
    EXPECT_TRUE(timer.Enabled());
    timer.onTick = [&] { timer.SetEnabled(false); };
    timer.FireForTests();
    EXPECT_FALSE(timer.IsRunning());
}

TEST(TimerTest, RealTicksArriveOnTheEventLoop) {
    HostApp();
    Timer timer;
    int ticks = 0;
    timer.onTick = [&] { ++ticks; };
    timer.SetInterval(5);
    timer.SetEnabled(true);
    QElapsedTimer clock;
    // The 2000 ms limit makes missing ticks end in a failed check instead of an endless loop.
    clock.start();
    while (ticks < 2 && clock.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(ticks, 2);
    timer.SetEnabled(false);
    int before = ticks;
    // 30 ms is six intervals of 5 ms, enough for a tick still due to show up in the count.
    clock.restart();
    while (clock.elapsed() < 30) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ticks, before) << "no tick after switching off";
}

}  // namespace
