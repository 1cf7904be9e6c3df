// The note editor under a menu, on a real X server (Xvfb), bare and under a
// small window manager (evilwm), driven by the X server's own input
// (xdotool) as a user drives it: a note placed by a click on the notes window's
// pane, its text typed as keys, its icon double-clicked, then a right click
// that opens the pane menu (beside the icon) or the note menu (on it). The
// menu, a window of its own, stands over part of the editor; for more than a
// second the rest of the screen, the editor's text too, stays as it was.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/ScreenDrive.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QRect>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <ostream>

namespace {

constexpr QPoint kNoteClick(300, 200);  // places the note; its icon stands here
constexpr QPoint kOnIcon(308, 210);
constexpr QRgb kMenuColour = qRgb(214, 221, 227);
constexpr int kShots = 3;

struct MenuCase {
    const char* name;  // of the test case
    QPoint rightClick;  // client pixels of the main window
    bool windowManager;
};
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

const MenuCase kCases[] = {
    {"ThePaneMenuBesideTheIcon", QPoint(250, 200), false},
    {"ThePaneMenuBesideTheIconUnderAWindowManager", QPoint(250, 200), true},
    {"TheNoteMenuOnTheIcon", kOnIcon, false},
};

// Once the program is idle with the note's editor open (the ready file), the
// drive types the note's text, double-clicks its icon, says so (typed) and
// waits for the program's shot without the menu (shot0), then right-clicks,
// waits for the menu to show and the program to settle, and says so
// (clicked).
QString Drive(const MenuCase& c) {
    return QString(R"sh(wait_for ready
keyboard_in 202x150
xdotool type --delay 10 "The text fills the editor line after line, so that what the menu leaves uncovered shows some of it."
settle
double_click_at main %1 %2
settle
touch "$dir/typed"; wait_for shot0
before=$(sizes | wc -w)
xdotool mousemove --window "$(window main)" %3 %4 click 3
wait_until "the menu to show" 30 shown_as "#$((before + 1))"
settle
touch "$dir/clicked"
)sh")
        .arg(kOnIcon.x())
        .arg(kOnIcon.y())
        .arg(c.rightClick.x())
        .arg(c.rightClick.y());
}

// The box of the pixels that have the menu's colour in `shot` and not in `before`.
QRect MenuBox(const QImage& before, const QImage& shot) {
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixel(x, y) == kMenuColour && before.pixel(x, y) != kMenuColour) box |= QRect(x, y, 1, 1);
    return box;
}

// Pixels outside `menu` (its frame included) and the note's icon (drawn as
// the current note's after a right click on it) that differ between the shots.
int ChangedOutside(const QImage& before, const QImage& shot, const QRect& menu) {
    const QRect framed = menu.adjusted(-2, -2, 2, 2);
    const QRect icon(kNoteClick - QPoint(2, 2), QSize(22, 24));
    int changed = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!framed.contains(x, y) && !icon.contains(x, y) && shot.pixel(x, y) != before.pixel(x, y)) ++changed;
    return changed;
}

// Dark pixels (text) of `shot` inside `area`.
int DarkPixels(const QImage& shot, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (QColor(shot.pixel(x, y)).lightness() < 100) ++dark;
    return dark;
}

class EditorUnderAMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(EditorUnderAMenu, TheEditorKeepsDrawingItsTextWhileAMenuStandsOverIt) {
    const MenuCase& c = GetParam();
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty() ||
        QStandardPaths::findExecutable("xwininfo").isEmpty())
        GTEST_SKIP() << "Xvfb, xdotool or xwininfo is not installed";
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    if (c.windowManager)
        if (const QString refused = fixture::ScreenDrive::WindowManagerRefused(); !refused.isEmpty())
            GTEST_SKIP() << "no window manager runs here: " << refused.toStdString();
    fixture::ProgramRun run;
    ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
    run.SetSetting("DisplayMode", "1");
    run.SetSetting("Version1", "1");
    run.SetSetting("Code1", "1:1:1");
    run.SetSetting("LoadTipsFlag", "False");
    const QString folder = run.File("drive");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The notes window opened, a note placed (its editor opens with the keyboard).
    QString actions = QString("settle;click:12;settle;mouse:MainFrm:%1,%2;settle;touch:%3/ready;"
                              "await:%3/typed;grab:%3/shot0.png;touch:%3/shot0;await:%3/clicked")
                          .arg(kNoteClick.x())
                          .arg(kNoteClick.y())
                          .arg(folder);
    // The time is the point here: the shots stand 0.45 s apart from when the
    // menu stands, so that for more than a second nothing but the menu changes.
    for (int i = 1; i <= kShots; ++i) actions += QString(";wait:450;grab:%1/shot%2.png").arg(folder).arg(i);
    actions += ";quit";
    fixture::ScreenDrive drive(run, folder);
    const int exitCode = drive.Run(c.windowManager, actions, Drive(c));
    EXPECT_EQ(drive.NoWindowManager().toStdString(), "") << "the window manager ran before, not now";
    ASSERT_EQ(drive.DriveFailure().toStdString(), "") << drive.Output().toStdString();
    ASSERT_EQ(exitCode, 0) << drive.Output().toStdString();

    const QImage before(folder + "/shot0.png");
    ASSERT_FALSE(before.isNull()) << "no shot before the right click";
    // The editor beside the icon, its text typed: dark pixels right of and below the icon.
    const QRect editorText(kOnIcon.x() + 12, kOnIcon.y() + 30, 180, 100);
    ASSERT_GT(DarkPixels(before, editorText), 300) << "the typed text is not in the editor";
    for (int i = 1; i <= kShots; ++i) {
        SCOPED_TRACE(i);
        const QImage shot(QString("%1/shot%2.png").arg(folder).arg(i));
        ASSERT_EQ(shot.size(), before.size());
        const QRect menu = MenuBox(before, shot);
        ASSERT_FALSE(menu.isEmpty()) << "no menu on the screen";
        EXPECT_TRUE(menu.intersects(editorText)) << "the menu does not stand over the editor";
        // The editor's caret may blink: one thin line of pixels at most.
        EXPECT_LT(ChangedOutside(before, shot, menu), 40);
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, EditorUnderAMenu, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

}  // namespace
