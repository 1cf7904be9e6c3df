// Every tool window on the screen: the real Ketrin on a real X server
// (Xvfb, 1600 x 900), bare and under a small window manager (evilwm). The main
// window restored and dragged by its left bar (the X server's own input,
// xdotool) far to the right, so that most of it lies past the screen's right
// edge; each tool window the toolbar opens then opens wholly on the screen.
#include "tests/common/ScreenRun.h"

#include <QRect>
#include <QSize>
#include <gtest/gtest.h>

namespace tool_windows_on_screen {

const QSize kScreen(1600, 900);
constexpr QPoint kMainDraggedTo(1200, 320);

// The toolbar buttons of the tool windows: the About box, the chooser, the
// search, the bookmarks, the export, the notes, the mark palette, the tips
// and the colour tool.
const int kToolWindowButtons[] = {0, 7, 8, 10, 11, 12, 15, 18, 19};

class ToolWindowsOnScreen : public ::testing::TestWithParam<fixture::Screen>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(GetParam().windowManager); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
    }
};

TEST_P(ToolWindowsOnScreen, EachOpensWhollyOnTheScreenBesideAMainWindowMostlyPastItsEdge) {
    ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}}));
    // The left bar pressed 400 pixels down (below its buttons), the pointer
    // taken to where it brings the window's corner to kMainDraggedTo, and
    // away from the window; each step once the program has taken the last.
    QString drive = QString(R"sh(wait_for ready
main=$(window main)
xdotool mousemove --window $main 40 400 mousedown 1
settle
xdotool mousemove 700 500
settle
xdotool mousemove %1 %2
settle
xdotool mouseup 1
settle
xdotool mousemove 5 5
settle
place_of main main.place
others() {
  for id in $(xdotool search --onlyvisible --pid $app 2>/dev/null); do
    [ "$id" = "$main" ] || xdotool getwindowgeometry --shell $id 2>/dev/null
  done
}
one_other() { [ "$(others | grep -c '^WIDTH=')" = 1 ]; }
touch "$dir/dragged"
)sh")
                        .arg(kMainDraggedTo.x() + 40)
                        .arg(kMainDraggedTo.y() + 400);
    QString actions = "click:3;settle;touch:$dir/ready;await:$dir/dragged";
    for (const int button : kToolWindowButtons) {
        drive += QString(R"sh(wait_for opened.%1
wait_until "the window of button %1" 30 one_other
others > "$dir/window.%1"
touch "$dir/measured.%1"
)sh")
                     .arg(button);
        actions += QString(";click:%1;settle;touch:$dir/opened.%1;await:$dir/measured.%1;click:%1;settle").arg(button);
    }
    actions += ";quit";
    ASSERT_EQ(Drive(GetParam().windowManager, actions, drive, kScreen), 0) << output_.toStdString();
    const QRect main = Geometry("main.place");
    ASSERT_NEAR(main.x(), kMainDraggedTo.x(), 10) << "the main window was dragged there";
    ASSERT_GT(main.right(), kScreen.width()) << "most of it lies past the screen's right edge";
    const QRect screen(QPoint(0, 0), kScreen);
    for (const int button : kToolWindowButtons) {
        const QRect window = Geometry(QString("window.%1").arg(button));
        ASSERT_GT(window.width(), 0) << "button " << button;
        EXPECT_TRUE(screen.contains(window)) << "the window of button " << button << " at " << window.x() << ", "
                                             << window.y() << " (" << window.width() << " x " << window.height()
                                             << ") is not wholly on the screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolWindowsOnScreen, ::testing::ValuesIn(fixture::kScreens),
                         [](const ::testing::TestParamInfo<fixture::Screen>& info) { return std::string(info.param.name); });

}  // namespace tool_windows_on_screen
