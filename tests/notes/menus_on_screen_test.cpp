// The pane menu and the note editor's text menu on a real X server (Xvfb, on a
// display it picks itself), bare and under a small window manager (evilwm),
// driven by the X server's own input (xdotool) as a user drives it:
//  - Esc closes a shown pane menu, and only the menu, wherever the keyboard
//    is: in the main window, in the menu a window manager gave it to as the
//    pointer rested in it, or in the note editor;
//  - after the toolkit's menu of the editor's text is dismissed by a click in
//    a pane, the next clicks on that same spot, the pointer never moved
//    (its moves went to the menu), each place a note, and the pointer
//    resting there shows that spot's look at once, as it does where a click
//    on a button of the window's bars dismissed the menu.
#include "tests/common/ScreenRun.h"

#include <QString>
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>
#include <tuple>

namespace menus_on_screen {

// The windows as the program sizes them (client pixels).
const char* const kMainWindow = "1280x900";
const char* const kEditor = "202x150";
constexpr QPoint kNoteClick(300, 200);  // a click in the pane's text places a note here
constexpr QPoint kInEditorText(100, 70);
constexpr QPoint kPaneText(500, 600);  // in the pane's text, away from the editor and its menus
constexpr QPoint kChooserButton(40, 49);      // on the bar on the left
constexpr QPoint kBottomBarButton(1211, 885);  // on the bar at the bottom, the second from the right

QString Arg(const QPoint& p) { return QString("%1 %2").arg(p.x()).arg(p.y()); }

// Where the keyboard is when Esc is pressed over a shown pane menu.
struct KeyboardPlace {
    const char* name;   // of the test case
    bool inEditor;      // a click in an open note editor's text gives it the keyboard
    const char* shown;  // the windows left once the menu is closed
};
void PrintTo(const KeyboardPlace& p, std::ostream* out) { *out << p.name; }

const KeyboardPlace kKeyboardPlaces[] = {
    {"WhereTheMenuOpened", false, kMainWindow},
    {"InTheNoteEditor", true, "1280x900 171x55 202x150"},
};

class EscOverThePaneMenu : public ::testing::TestWithParam<std::tuple<fixture::Screen, KeyboardPlace>>,
                           protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(std::get<0>(GetParam()).windowManager); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}}));
    }
};

// The pane menu opened by a right click in the pane's text, the pointer left
// where it opened (a window manager that follows the pointer gives the menu
// the keyboard), or with a note's editor open, a click in the editor's text
// after it (the editor has the keyboard, the menu stays). Esc closes the menu
// and leaves the rest as it was: the program runs on, the editor stays open.
TEST_P(EscOverThePaneMenu, EscClosesTheMenuOnly) {
    const auto& [screen, place] = GetParam();
    const QString openEditor =
        place.inEditor ? QString("click_at main %1\nwindow %2 >/dev/null; settle\n").arg(Arg(kNoteClick), kEditor)
                       : QString();
    const QString intoEditor =
        place.inEditor ? QString("click_at %1 %2\nkeyboard_in %1\nsettle\n").arg(kEditor, Arg(kInEditorText))
                       : QString();
    const QString drive = QString(R"sh(wait_for ready
%1before=$(sizes | wc -w)
xdotool mousemove --window "$(window main)" %2 click 3
wait_until "the pane menu to show" 30 shown_as "#$((before + 1))"
settle
%3shown_as "#$((before + 1))" || fail "the pane menu to stay"
xdotool key Escape
shown closed "%4"
touch "$dir/done"
)sh")
                              .arg(openEditor, Arg(kPaneText), intoEditor, place.shown);
    const QString notesWindow = place.inEditor ? "click:12;settle;" : "";
    ASSERT_EQ(Drive(screen.windowManager, notesWindow + "touch:$dir/ready;await:$dir/done;quit", drive,
                    QSize(1280, 900), 300000),
              0)
        << output_.toStdString();
    EXPECT_EQ(Text("closed"), place.shown) << "Esc closed the pane menu, and nothing else";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, EscOverThePaneMenu,
    ::testing::Combine(::testing::ValuesIn(fixture::kScreens), ::testing::ValuesIn(kKeyboardPlaces)),
    [](const ::testing::TestParamInfo<std::tuple<fixture::Screen, KeyboardPlace>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

class AfterTheEditorsMenu : public ::testing::TestWithParam<fixture::Screen>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(GetParam().windowManager); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        // Genesis 1 of the Chinese sample in one pane.
        ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}}));
    }

    int RunOnScreen(const QString& actions, const QString& drive) {
        return Drive(GetParam().windowManager, actions, drive, QSize(1280, 900), 300000);
    }

    // The drive up to a settled program with a note's editor open ($editor):
    // a note placed by a click opens it.
    static QString OpenTheEditor() {
        return QString(R"sh(wait_for ready
click_at main %1
editor=$(window %2)
settle
)sh")
            .arg(Arg(kNoteClick), kEditor);
    }

    // Then up to a settled program after the dismissal: a right click in the
    // editor's text opens the toolkit's menu ("menu" and `name`), a click at
    // `spot` of the main window dismisses it ("dismissed" and `name`).
    static QString DismissTheEditorsMenuAt(QPoint spot, const QString& name = {}) {
        return QString(R"sh(xdotool mousemove --window $editor %1 click 3
shown menu%3 "#4"
click_at main %2
shown dismissed%3 "#3"
settle
)sh")
            .arg(Arg(kInEditorText), Arg(spot), name);
    }

    static QString DismissTheEditorsMenu() { return OpenTheEditor() + DismissTheEditorsMenuAt(kPaneText); }

    void ExpectTheMenuDismissedOnly(const QString& name = {}) {
        ASSERT_EQ(Lines("menu" + name).size(), 4)
            << Text("menu" + name) << ": the main window, the notes window, the editor, the menu";
        EXPECT_EQ(Text("dismissed" + name), "1280x900 171x55 202x150") << "the click only dismissed the menu";
    }
};

// A note placed by a click opens its editor; a right click in the editor's
// text opens the toolkit's menu, and a click in the pane's text dismisses it
// (placing nothing). Then, with the pointer never moved from that spot, a
// click places a note there (the editor moves to it), and once Esc has closed
// the editor, another click places one again.
TEST_P(AfterTheEditorsMenu, EachClickOnTheSpotThatDismissedItPlacesANote) {
    const QString drive = DismissTheEditorsMenu() + QString(R"sh(touch "$dir/dismissed"; wait_for dismissed.id
click_at main %2
settle
touch "$dir/second"; wait_for second.id
xdotool key Escape
gone %1
settle
click_at main %2
shown third "#3"
settle
touch "$dir/done"
)sh")
                                                        .arg(kEditor, Arg(kPaneText));
    ASSERT_EQ(RunOnScreen("click:12;settle;touch:$dir/ready;await:$dir/dismissed;note:$dir/dismissed.id;"
                          "await:$dir/second;note:$dir/second.id;await:$dir/done;quit",
                          drive),
              0)
        << output_.toStdString();
    ExpectTheMenuDismissedOnly();
    EXPECT_NE(Text("second.id"), Text("dismissed.id")) << "the second click placed a note, now the current one";
    EXPECT_EQ(Text("third"), "1280x900 171x55 202x150") << "the click after Esc placed a note, its editor open";
    EXPECT_EQ(StoredNoteCount(), 3) << "the first note and those of the two clicks after the menu";
}

// A spot of the main window where a click dismisses the editor's text menu,
// and a spot off it that the pointer then moves to and back from.
struct DismissingSpot {
    const char* name;
    QPoint at;
    QPoint off;
};

const DismissingSpot kDismissingSpots[] = {
    {"in the pane's text", kPaneText, kPaneText + QPoint(12, 12)},
    {"on a button of the bar on the left (the chooser's)", kChooserButton, kPaneText},
    {"on a button of the bar at the bottom", kBottomBarButton, kPaneText},
};

// Right after the click that dismissed the editor's text menu, the pointer
// resting where it clicked shows the look of that spot, the same as once the
// pointer has moved off the spot and back, not the arrow the menu left: in
// the pane's text (with the notes window open, the note page that a click
// there places), and on the buttons of the bars (the hand). The menu is
// opened and dismissed at each spot in turn.
TEST_P(AfterTheEditorsMenu, ThePointerShowsTheLookOfTheSpotThatDismissedIt) {
    QString drive = OpenTheEditor(), actions = "click:12;settle;touch:$dir/ready;";
    for (int i = 0; i < int(std::size(kDismissingSpots)); ++i) {
        const DismissingSpot& spot = kDismissingSpots[i];
        const QString n = QString::number(i);
        drive += DismissTheEditorsMenuAt(spot.at, n) + QString(R"sh(touch "$dir/dismissed%1"; wait_for dismissed%1.cursor
xdotool mousemove --window "$(window main)" %3
settle
xdotool mousemove --window "$(window main)" %2
settle
touch "$dir/moved%1"; wait_for moved%1.cursor
)sh")
                                                           .arg(n, Arg(spot.at), Arg(spot.off));
        actions += QString("await:$dir/dismissed%1;cursor:$dir/dismissed%1.cursor;await:$dir/moved%1;"
                           "cursor:$dir/moved%1.cursor;")
                       .arg(n);
    }
    drive += "touch \"$dir/done\"\n";
    ASSERT_EQ(RunOnScreen(actions + "await:$dir/done;quit", drive), 0) << output_.toStdString();
    for (int i = 0; i < int(std::size(kDismissingSpots)); ++i) {
        SCOPED_TRACE(std::string("the menu dismissed ") + kDismissingSpots[i].name);
        const QString n = QString::number(i);
        ExpectTheMenuDismissedOnly(n);
        EXPECT_NE(Text("moved" + n + ".cursor"), "shape 0") << "the spot's own look is no arrow";
        EXPECT_EQ(Text("dismissed" + n + ".cursor"), Text("moved" + n + ".cursor"))
            << "right after the dismissal the pointer looks as a move to the same spot makes it look";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, AfterTheEditorsMenu, ::testing::ValuesIn(fixture::kScreens),
                         [](const ::testing::TestParamInfo<fixture::Screen>& info) { return std::string(info.param.name); });

}  // namespace menus_on_screen
