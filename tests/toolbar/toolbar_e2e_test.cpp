// The real Ketrin started headless: its toolbar buttons pressed with the
// mouse switch the display mode and the text colour, and the exit button
// quits, but only over its picture. The settings written at exit show the
// effect.
#include "tests/common/ProgramRun.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A mouse press and release at a client point of the main window.
QString PressAt(QPoint p) { return QString("press:MainFrm:%1,%2").arg(p.x()).arg(p.y()); }

TEST(ToolbarEndToEnd, ButtonsPressedWithTheMouseActAndTheExitButtonQuitsOnlyOverItsPicture) {
    fixture::ProgramRun program;
    program.SetSetting("DisplayMode", "1");
    program.SetSetting("FontColorId1", "2");
    // The maximised window fills the work area of the same headless screen.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const int W = work.width();
    const int H = work.height();
    const QPoint exitButton(56 + 8, 8 + 9);
    const QPoint belowExit(56 + 8, 8 + 50);  // the bare left bar under it
    const QPoint displayMode(22 + 17, 208 + 18);
    const QPoint nextTextColour(W - 80 + 11, H - 25 + 10);
    const QString idle = program.File("idle");
    const QString alive = program.File("alive");
    // Each press is answered (the program settled) before the next; one that
    // quit would end the run before "alive" is made.
    const QStringList actions = {
        "touch:" + idle,  PressAt(belowExit),      "settle", "touch:" + alive,
        PressAt(displayMode), "settle",            PressAt(nextTextColour), "settle",
        PressAt(exitButton),
    };
    ASSERT_EQ(program.Run(actions.join(';')), 0);
    ASSERT_TRUE(QFile::exists(idle));
    EXPECT_TRUE(QFile::exists(alive)) << "a press below the exit picture is no exit";
    EXPECT_EQ(program.StoredSetting("DisplayMode"), "2");
    EXPECT_EQ(program.StoredSetting("FontColorId1"), "3");
}

}  // namespace
