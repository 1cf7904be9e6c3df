// The note editor under a menu, on a real X server (Xvfb) driven by the X
// server's own input (xdotool): a note placed by a click on the notes window's
// pane, its text typed as keys, its icon double-clicked, then a right click
// that opens the pane menu (beside the icon) or the note menu (on it). The
// menu, a window of its own, stands over part of the editor; for more than a
// second the rest of the screen, the editor's text too, stays as it was.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/XServer.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

constexpr QPoint kNoteClick(300, 200);  // places the note; its icon stands here
constexpr QPoint kOnIcon(308, 210);
constexpr QRgb kMenuColour = qRgb(214, 221, 227);
constexpr int kShots = 3;

struct MenuCase {
    const char* what;
    QPoint rightClick;  // client pixels of the main window
    bool windowManager;
};

// Once the program is idle (the ready file), the script types the note's
// text, double-clicks its icon, says so (typed) and waits for the program's
// shot without the menu (shot0), then right-clicks and says so (clicked).
QString DriveScript(const QString& folder, const MenuCase& c) {
    return QString(R"(wm=""
if [ -n "%6" ]; then evilwm >/dev/null 2>&1 & wm=$!; fi
"$@" &
app=$!
wait_for() { i=0; while [ ! -e "$1" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; }
wait_for '%1/ready'
main=""; widest=0
for id in $(xdotool search --onlyvisible --pid $app); do
  eval $(xdotool getwindowgeometry --shell $id)
  if [ "$WIDTH" -gt "$widest" ]; then widest=$WIDTH; main=$id; fi
done
xdotool type --delay 10 "The text fills the editor line after line, so that what the menu leaves uncovered shows some of it."
sleep 0.3
xdotool mousemove --window "$main" %2 %3
sleep 0.2
xdotool click --repeat 2 --delay 80 1
sleep 0.8
touch '%1/typed'
wait_for '%1/shot0'
xdotool mousemove --window "$main" %4 %5
xdotool click 3
touch '%1/clicked'
wait $app
status=$?
if [ -n "$wm" ]; then kill $wm; fi
exit $status
)")
        .arg(folder)
        .arg(kOnIcon.x())
        .arg(kOnIcon.y())
        .arg(c.rightClick.x())
        .arg(c.rightClick.y())
        .arg(c.windowManager ? "wm" : "");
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

TEST(EditorUnderAMenu, TheEditorKeepsDrawingItsTextWhileAMenuStandsOverIt) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty() ||
        QStandardPaths::findExecutable("evilwm").isEmpty())
        GTEST_SKIP() << "Xvfb, xdotool or evilwm is not installed";
    if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
    const MenuCase cases[] = {
        {"the pane menu beside the icon", QPoint(250, 200), false},
        {"the pane menu beside the icon, under a window manager", QPoint(250, 200), true},
        {"the note menu on the icon", kOnIcon, false},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::ProgramRun run;
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run.Folder().Data()));
        run.SetSetting("DisplayMode", "1");
        run.SetSetting("Version1", "1");
        run.SetSetting("Code1", "1:1:1");
        run.SetSetting("LoadTipsFlag", "False");
        const QString folder = run.File("drive");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The notes window opened, a note placed (its editor opens with the focus).
        QString actions = QString("wait:300;click:12;wait:300;mouse:MainFrm:%1,%2;wait:500;touch:%3/ready;"
                                  "await:%3/typed;grab:%3/shot0.png;touch:%3/shot0;await:%3/clicked")
                              .arg(kNoteClick.x())
                              .arg(kNoteClick.y())
                              .arg(folder);
        for (int i = 1; i <= kShots; ++i) actions += QString(";wait:450;grab:%1/shot%2.png").arg(folder).arg(i);
        actions += ";quit";
        const fixture::XServer x("1280x900x24");
        ASSERT_TRUE(x.Failure().isEmpty()) << x.Failure().toStdString();
        run.SetEnvironment("DISPLAY", x.Display());
        QProcess ketrin;
        ketrin.setProcessChannelMode(QProcess::MergedChannels);
        run.StartUnder(ketrin, {"sh", "-c", DriveScript(folder, c), "sh"}, actions, {"nologo"}, "xcb");
        ASSERT_TRUE(ketrin.waitForFinished(90000));
        ASSERT_EQ(ketrin.exitCode(), 0) << ketrin.readAll().toStdString();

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
}

}  // namespace
