// The notes window, the note editor and a footnote pop-up in use on a real X
// server (Xvfb, on a display it picks itself), bare and under a small window
// manager (evilwm), driven by the X server's own input (xdotool) as a user
// drives them:
//  - the editor closed by its close box leaves the notes window above the
//    main window (a window manager may ignore that it belongs to it, and with
//    none nothing keeps it there), and so does the main window raised from
//    outside; with the notes window gone, a click in a pane places no note;
//  - a note's editor opened again from its icon, after the notes window
//    stepped to another note, leaves that note the current one;
//  - Esc closes the editor or the pop-up that has the keyboard, and Esc in
//    the main window closes the tool window on top first.
#include "tests/common/ScreenRun.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <gtest/gtest.h>

namespace {

// The windows as the program sizes them (client pixels).
const char* const kEditor = "202x150";
const char* const kNotesWindow = "171x55";
constexpr QPoint kNoteA(300, 200);   // a click in the pane places a note; its icon stands here
constexpr QPoint kIconA(308, 210);   // on that icon
constexpr QPoint kNoteB(600, 400);   // a note later in the chapter
constexpr QPoint kCloseBox(7, 7);    // the editor's close box
constexpr QPoint kNextArrow(141, 40);  // the notes window's ▶
constexpr QPoint kLeftStrip(37, 500);  // the main window's left strip, where a click does nothing
constexpr QPoint kFootnoteMarker(290, 128);  // "(a)" after "God" in the WEB's Genesis 1:1

class ToolWindowsInUse : public ::testing::TestWithParam<fixture::Screen>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(GetParam().windowManager); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
    }

    // A fresh program folder on the built data, Genesis 1 in one pane of
    // `version` (1 the Chinese sample, 4 the WEB with its footnotes).
    void NewRun(int version = 1) {
        ASSERT_TRUE(ScreenRun::NewRun(
            {{"DisplayMode", "1"}, {"Version1", QString::number(version)}, {"Code1", "1:1:1"}, {"CommentFlag1", "True"}}));
    }

    // Runs the program on the screen with `actions` (run once it is idle; $dir
    // stands for the run's folder) while `drive` plays the user (the functions
    // of fixture::kDriveFunctions at hand); the exit code.
    int RunOnScreen(const QString& actions, const QString& drive) { return Drive(GetParam().windowManager, actions, drive); }

    QString Path(const QString& name) const { return folder_ + "/" + name; }

    // The top left corner of a window from xdotool's shell form of its geometry.
    QPoint PlaceIn(const QString& name) const { return Geometry(name).topLeft(); }

    QImage Shot(const QString& name) const { return QImage(Path(name)).convertToFormat(QImage::Format_RGB32); }
};

QString Arg(const QPoint& p) { return QString("%1 %2").arg(p.x()).arg(p.y()); }

// Pixels that differ between two shots inside `area`.
int Differing(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

TEST_P(ToolWindowsInUse, TheNotesWindowStaysAboveTheMainWindowWhenTheEditorCloses) {
    NewRun();
    // A note placed (its editor opens) and closed by the close box; its
    // editor opened again from the icon and closed so; then Esc (the main
    // window has the keyboard) closes the notes window, and a click in the
    // pane after that places nothing.
    const QString drive = QString(R"sh(wait_for ready
place_of %1 notes.place
click_at main %2
window %3 >/dev/null; settle
click_at %3 %4
gone %3; settle
double_click_at main %5
window %3 >/dev/null; settle
click_at %3 %4
gone %3; settle
touch "$dir/closed"; wait_for grabbed
xdotool key Escape
shown escaped "1280x900"
click_at main %6; settle
touch "$dir/done"
)sh")
                              .arg(kNotesWindow, Arg(kNoteA), kEditor, Arg(kCloseBox), Arg(kIconA), Arg(kNoteB));
    ASSERT_EQ(RunOnScreen(
                      "settle;click:12;settle;grab:$dir/open.png;touch:$dir/ready;await:$dir/closed;"
                      "settle;grab:$dir/closed.png;touch:$dir/grabbed;await:$dir/done;quit",
                      drive),
              0)
        << output_.toStdString();
    const QPoint notes = PlaceIn("notes.place");
    ASSERT_GE(notes.x(), 0) << output_.toStdString();
    const QImage open = Shot("open.png"), closed = Shot("closed.png");
    ASSERT_EQ(open.size(), QSize(1280, 900));
    ASSERT_EQ(closed.size(), open.size());
    // Its title strip (the count below it changed with the note).
    const QRect title(notes, QSize(171, 26));
    EXPECT_EQ(Differing(open, closed, title), 0) << "the notes window is not in view after the editor closed";
    EXPECT_EQ(Text("escaped"), "1280x900") << "Esc closed the notes window";
    EXPECT_EQ(StoredNoteCount(), 1) << "only the note placed while the notes window showed";
}

// Raised from outside (as a window manager raises a window it activates on
// a click), the main window has the notes window come back above it.
TEST_P(ToolWindowsInUse, TheNotesWindowComesBackAboveTheMainWindowRaisedFromOutside) {
    NewRun();
    // The notes window clicked (it has the keyboard), then the main window
    // raised and given the keyboard from outside: the window manager asked to
    // raise and activate it (evilwm raises what a client asks it to, not
    // what it activates), or on bare X raised and focused as a desktop tool
    // does. Once the main window has the keyboard, the notes window must come
    // back on top.
    const QString drive = QString(R"sh(wait_for ready
place_of %1 notes.place
click_at %1 60 10
settle
main=$(window main)
if [ -n "$window_manager" ]; then
  xdotool windowraise $main windowactivate --sync $main
else
  xdotool windowraise $main windowfocus --sync $main
fi
notes_on_top() { [ "$(stacking | cut -d' ' -f1)" = %1 ]; }
wait_until "the notes window on top of the main window again" 30 notes_on_top
settle
touch "$dir/raised"; wait_for grabbed
)sh")
                              .arg(kNotesWindow);
    ASSERT_EQ(RunOnScreen(
                      "click:12;settle;grab:$dir/open.png;touch:$dir/ready;await:$dir/raised;"
                      "grab:$dir/raised.png;touch:$dir/grabbed;quit",
                      drive),
              0)
        << output_.toStdString();
    const QPoint notes = PlaceIn("notes.place");
    ASSERT_GE(notes.x(), 0) << output_.toStdString();
    const QImage open = Shot("open.png"), raised = Shot("raised.png");
    ASSERT_EQ(open.size(), QSize(1280, 900));
    ASSERT_EQ(raised.size(), open.size());
    EXPECT_EQ(Differing(open, raised, QRect(notes, QSize(171, 55))), 0)
        << "the notes window is not in view after the main window was raised";
}

TEST_P(ToolWindowsInUse, ANoteOpenedAgainFromItsIconStaysTheCurrentNote) {
    NewRun();
    // Notes 1 (A) and 2 (B); A's editor opened from its icon (A current),
    // the notes window stepped to B, A's icon double-clicked again. The
    // pointer rests away from the icon at every shot.
    const QString drive = QString(R"sh(wait_for ready
click_at main %1
window %3 >/dev/null; settle
click_at main %2
window %3 >/dev/null; settle
click_at %3 %4
gone %3; settle
double_click_at main %5
window %3 >/dev/null; settle
xdotool mousemove --window "$(window main)" 700 860; settle
touch "$dir/first"; wait_for first.grabbed
click_at %6 %7; settle
xdotool mousemove --window "$(window main)" 700 860; settle
touch "$dir/stepped"; wait_for stepped.grabbed
double_click_at main %5
window %3 >/dev/null; settle
xdotool mousemove --window "$(window main)" 700 860; settle
place_of main main.place
touch "$dir/again"; wait_for again.grabbed
)sh")
                              .arg(Arg(kNoteB), Arg(kNoteA), kEditor, Arg(kCloseBox), Arg(kIconA), kNotesWindow,
                                   Arg(kNextArrow));
    ASSERT_EQ(RunOnScreen(
                      "settle;click:12;settle;touch:$dir/ready;"
                      "await:$dir/first;grab:$dir/first.png;touch:$dir/first.grabbed;"
                      "await:$dir/stepped;grab:$dir/stepped.png;touch:$dir/stepped.grabbed;"
                      "await:$dir/again;grab:$dir/again.png;touch:$dir/again.grabbed;quit",
                      drive),
              0)
        << output_.toStdString();
    const QPoint main = PlaceIn("main.place");
    ASSERT_GE(main.x(), 0) << output_.toStdString();
    const QImage first = Shot("first.png"), stepped = Shot("stepped.png"), again = Shot("again.png");
    ASSERT_FALSE(first.isNull() || stepped.isNull() || again.isNull());
    const QRect icon(main + kNoteA - QPoint(2, 2), QSize(22, 24));
    ASSERT_GT(Differing(first, stepped, icon), 0) << "stepping to the other note leaves A's icon as it was";
    EXPECT_EQ(Differing(first, again, icon), 0) << "A's icon is not drawn as the current note's";
    EXPECT_EQ(StoredNoteCount(), 2);
}

TEST_P(ToolWindowsInUse, EscClosesTheNoteEditorThatHasTheKeyboardThenTheNotesWindowThenTheProgram) {
    NewRun();
    const QString drive = QString(R"sh(wait_for ready
click_at main %1
shown placed "1280x900 171x55 202x150"
keyboard_in 202x150; settle
xdotool key Escape
shown esc1 "1280x900 171x55"
settle
xdotool key Escape
shown esc2 "1280x900"
settle
xdotool key Escape
clock; start=$now
while running && [ $((now - start)) -lt 30 ]; do nap; clock; done
if running; then echo running > "$dir/esc3"; kill $app; else echo ended > "$dir/esc3"; fi
)sh")
                              .arg(Arg(kNoteA));
    // No quit: the third Esc ends the program.
    const int exitCode = RunOnScreen("settle;click:12;settle;touch:$dir/ready", drive);
    EXPECT_EQ(Text("placed"), "1280x900 171x55 202x150");
    EXPECT_EQ(Text("esc1"), "1280x900 171x55") << "the first Esc closes the editor";
    EXPECT_EQ(Text("esc2"), "1280x900") << "the second the notes window";
    EXPECT_EQ(Text("esc3"), "ended") << "the third the program";
    EXPECT_EQ(exitCode, 0) << output_.toStdString();
    EXPECT_EQ(StoredNoteCount(), 1);
}

TEST_P(ToolWindowsInUse, EscInTheMainWindowClosesTheToolWindowOnTopFirst) {
    NewRun();
    // The editor opens over the notes window; a click on the main window's
    // left strip gives the main window the keyboard.
    const QString drive = QString(R"sh(wait_for ready
click_at main %1
window 202x150 >/dev/null; settle
click_at main %2
keyboard_in main; settle
shown clicked "1280x900 171x55 202x150"
xdotool key Escape
shown esc1 "1280x900 171x55"
settle
xdotool key Escape
shown esc2 "1280x900"
touch "$dir/done"
)sh")
                              .arg(Arg(kNoteA), Arg(kLeftStrip));
    ASSERT_EQ(RunOnScreen("settle;click:12;settle;touch:$dir/ready;await:$dir/done;quit", drive), 0)
        << output_.toStdString();
    EXPECT_EQ(Text("clicked"), "1280x900 171x55 202x150");
    EXPECT_EQ(Text("esc1"), "1280x900 171x55") << "the editor, on top, closes first";
    EXPECT_EQ(Text("esc2"), "1280x900");
}

TEST_P(ToolWindowsInUse, EscClosesAFootnotePopUpThatHasTheKeyboardAndItsMenuFirst) {
    NewRun(4);
    // The pointer rests on the marker: the pop-up opens; a short drag of
    // the pop-up (which keeps it open) gives it the keyboard. Esc closes
    // it; opened again, a right click on it opens its menu, and Esc closes
    // the menu, then the pop-up.
    const QString drive = QString(R"sh(popup() { shown_windows | awk '{ split($2, size, "x"); if (size[1] + 0 < 1000) { print $1; exit } }'; }
wait_for ready
xdotool mousemove --window "$(window main)" %1
shown popped "#2"; settle
id=$(popup)
xdotool mousemove --window $id 20 20 mousedown 1 mousemove_relative 5 5 mousemove_relative 10 10 mouseup 1
wait_until "the pop-up to have the keyboard" 30 focused $id; settle
shown dragged "#2"
xdotool key Escape
shown esc1 "1280x900"
xdotool mousemove --window "$(window main)" %2; settle
xdotool mousemove --window "$(window main)" %1
shown reopened "#2"; settle
xdotool mousemove --window "$(popup)" 20 20 click 3
shown menu "#3"; settle
xdotool key Escape
shown esc2 "#2"
settle
xdotool key Escape
shown esc3 "1280x900"
touch "$dir/done"
)sh")
                              .arg(Arg(kFootnoteMarker), Arg(kFootnoteMarker + QPoint(0, 300)));
    ASSERT_EQ(RunOnScreen("settle;touch:$dir/ready;await:$dir/done;quit", drive), 0)
        << output_.toStdString();
    ASSERT_EQ(Lines("popped").size(), 2) << Text("popped") << ": the pop-up did not open";
    EXPECT_EQ(Text("dragged"), Text("popped")) << "the drag keeps the pop-up open";
    EXPECT_EQ(Text("esc1"), "1280x900") << "Esc closed the pop-up";
    ASSERT_EQ(Lines("menu").size(), 3) << Text("menu") << ": the pop-up and its menu did not open";
    EXPECT_EQ(Text("esc2"), Text("popped")) << "the first Esc closes the menu alone";
    EXPECT_EQ(Text("esc3"), "1280x900") << "the second the pop-up";
}

INSTANTIATE_TEST_SUITE_P(Screens, ToolWindowsInUse, ::testing::ValuesIn(fixture::kScreens),
                         [](const ::testing::TestParamInfo<fixture::Screen>& info) { return std::string(info.param.name); });

}  // namespace
