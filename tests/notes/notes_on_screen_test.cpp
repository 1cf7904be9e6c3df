// Notes placed, stepped through and edited on a real X server (Xvfb, on a
// display it picks itself), bare and under a small window manager (evilwm),
// with the X server's own input (xdotool) as a user gives it:
//  - notes placed by clicks in both layouts of one chapter are stepped
//    through by the notes window's arrow in reading order, whatever verse
//    numbers each layout counts before a verse's text;
//  - a click that closes the pane menu only closes it: it places no note;
//  - the note editor dragged fast past a screen edge ends at the edge, and
//    resized fast past its size limits ends at the limit;
//  - the toolkit's own right-button menu of the editor's text speaks the
//    interface's language (simplified or traditional Chinese).
#include "tests/common/ScreenRun.h"

#include <QLibraryInfo>
#include <QRect>
#include <QSize>
#include <QTranslator>
#include <gtest/gtest.h>

#include <tuple>

namespace notes_on_screen {

// The windows as the program sizes them (client pixels).
const char* const kEditor = "202x150";
const char* const kNotesWindow = "171x55";
constexpr QPoint kNextArrow(141, 40);  // the notes window's ▶
const QSize kScreen(1280, 900);

class NotesOnScreen : public ::testing::TestWithParam<fixture::Screen>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(GetParam().windowManager); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
    }

    // The Chinese sample (version 1) at `code` in one pane, or in two side by
    // side, the first verse by verse and the second by paragraph.
    void NewRun(const QString& code, bool twoLayouts) {
        QMap<QString, QString> settings = {{"DisplayMode", twoLayouts ? "2" : "1"}};
        for (const QString pane : {"1", "2"}) {
            settings["Version" + pane] = "1";
            settings["Code" + pane] = code;
            settings["LockFlag" + pane] = "False";
        }
        if (twoLayouts) {
            settings["WinClosed2"] = "False";
            settings["ParaghFlag1_1"] = "False";
            settings["ParaghFlag1_2"] = "True";
        }
        ASSERT_TRUE(ScreenRun::NewRun(settings));
    }

    // A settle while the editor shows may take the program's longest look
    // (its caret blinks): such runs get more time.
    int RunOnScreen(const QString& actions, const QString& drive, int deadlineMs = 180000) {
        return Drive(GetParam().windowManager, actions, drive, kScreen, deadlineMs);
    }
};

// Genesis 1 in both layouts, the notes window open: "a" on the second
// character of verse 13 by paragraph, "b" on its first character verse by
// verse, "c" on verse 12's first character verse by verse, placed in that
// order by clicks (each editor closed by Esc). "c", placed last, is current;
// the arrow steps to "b", then to "a".
TEST_P(NotesOnScreen, TheArrowStepsThroughNotesOfBothLayoutsInReadingOrder) {
    NewRun("1:1:12", true);
    const QString drive = QString(R"sh(no_editor() { ! has_window %1; }
wait_for ready
for n in a b c; do
  click_at main $(cat "$dir/$n.at")
  wait_until "the editor of note $n" 30 has_window %1
  touch "$dir/$n.placed"; wait_for $n.id
  xdotool key Escape
  wait_until "the editor of note $n to close" 30 no_editor
done
for step in 1 2; do
  click_at %2 %3 %4
  settle
  touch "$dir/step$step"; wait_for step$step.id
done
touch "$dir/done"
)sh")
                              .arg(kEditor, kNotesWindow)
                              .arg(kNextArrow.x())
                              .arg(kNextArrow.y());
    ASSERT_EQ(RunOnScreen("click:12;settle;charat:2:13:2:$dir/a.at;charat:1:13:1:$dir/b.at;charat:1:12:1:$dir/c.at;"
                          "touch:$dir/ready;"
                          "await:$dir/a.placed;note:$dir/a.id;await:$dir/b.placed;note:$dir/b.id;"
                          "await:$dir/c.placed;note:$dir/c.id;"
                          "await:$dir/step1;note:$dir/step1.id;await:$dir/step2;note:$dir/step2.id;"
                          "await:$dir/done;quit",
                          drive),
              0)
        << output_.toStdString();
    const std::string a = Text("a.id"), b = Text("b.id"), c = Text("c.id");
    ASSERT_EQ(StoredNoteCount(), 3);
    ASSERT_TRUE(a != b && b != c && a != c) << a << " " << b << " " << c;
    EXPECT_EQ(Text("step1.id"), b) << "from verse 12 the arrow steps to verse 13's first character (" << b
                                   << "), not its second (" << a << ")";
    EXPECT_EQ(Text("step2.id"), a) << "and then to its second";
}

// The notes window open (a click in the text places a note): a right click
// in the text opens the pane menu; a left click elsewhere in the text closes
// it and places nothing. The next click there places a note.
TEST_P(NotesOnScreen, AClickThatClosesThePaneMenuOnlyClosesIt) {
    NewRun("1:1:1", false);
    const QString drive = QString(R"sh(wait_for ready
xdotool mousemove --window "$(window main)" 600 400 click 3
shown menu "#3"
click_at main 500 600
shown closed "#2"
settle
sizes > "$dir/after-close"
click_at main 500 600
shown placed "#3"
touch "$dir/done"
)sh");
    ASSERT_EQ(RunOnScreen("click:12;settle;touch:$dir/ready;await:$dir/done;quit", drive), 0) << output_.toStdString();
    ASSERT_EQ(Lines("menu").size(), 3) << Text("menu") << ": the main window, the notes window and the menu";
    EXPECT_EQ(Text("after-close"), "1280x900 171x55") << "the click closed the menu and opened nothing";
    EXPECT_EQ(Text("placed"), "1280x900 171x55 202x150") << "the next click places a note, its editor open";
    EXPECT_EQ(StoredNoteCount(), 1) << "only the note of the click after the menu closed";
}

// The editor (opened on a note placed by a click) dragged by its title strip
// in one fast move past the screen's top left corner, then past its bottom
// right corner; its grip dragged fast past the largest size, then past the
// smallest. Each drag ends at the edge or the limit, not at the last step
// taken before it.
TEST_P(NotesOnScreen, AFastDragOfTheEditorEndsAtTheScreensEdgeAndAtItsSizeLimits) {
    NewRun("1:1:1", false);
    // evilwm moves the pointer to a window it maps: the pointer is placed
    // before each press.
    const QString drive = QString(R"sh(wait_for ready
click_at main 300 200
editor=$(window %1)
settle
drag() { xdotool mousemove --window $editor $1 $2 mousedown 1 mousemove $3 $4 mouseup 1; settle; }
drag 100 8 0 0
xdotool getwindowgeometry --shell $editor > "$dir/top-left"
drag 195 144 %2 %3
xdotool getwindowgeometry --shell $editor > "$dir/largest"
editor=$(window 350x300)
drag 345 295 0 0
xdotool getwindowgeometry --shell $editor > "$dir/smallest"
editor=$(window 50x50)
drag 25 8 %2 %3
xdotool getwindowgeometry --shell $editor > "$dir/bottom-right"
touch "$dir/done"
)sh")
                              .arg(kEditor)
                              .arg(kScreen.width() - 1)
                              .arg(kScreen.height() - 1);
    ASSERT_EQ(RunOnScreen("click:12;settle;touch:$dir/ready;await:$dir/done;quit", drive, 420000), 0)
        << output_.toStdString();
    // The editor can neither touch the screen's left or top edge nor pass its
    // right or bottom edge (a window manager's border may stand around it).
    const QRect topLeft = Geometry("top-left");
    EXPECT_GE(topLeft.x(), 1);
    EXPECT_LE(topLeft.x(), 3) << "dragged past the left edge, the editor ends beside it";
    EXPECT_GE(topLeft.y(), 1);
    EXPECT_LE(topLeft.y(), 3) << "dragged past the top edge, the editor ends below it";
    EXPECT_EQ(Geometry("largest").size(), QSize(350, 300)) << "resized past the largest size";
    EXPECT_EQ(Geometry("smallest").size(), QSize(50, 50)) << "resized past the smallest size";
    const QRect bottomRight = Geometry("bottom-right");
    EXPECT_LE(bottomRight.right(), kScreen.width() - 2);
    EXPECT_GE(bottomRight.right(), kScreen.width() - 4) << "dragged past the right edge, the editor ends beside it";
    EXPECT_LE(bottomRight.bottom(), kScreen.height() - 2);
    EXPECT_GE(bottomRight.bottom(), kScreen.height() - 4) << "dragged past the bottom edge, the editor ends above it";
}

// The interface's language as the system's locale gives it, and the
// toolkit's translations of that language.
struct Language {
    const char* name;  // of the test case
    int lcid;
    const char* translations;
};
const Language kLanguages[] = {{"Simplified", 2052, "qtbase_zh_CN"}, {"Traditional", 1028, "qtbase_zh_TW"}};

class ToolkitWords : public ::testing::TestWithParam<std::tuple<fixture::Screen, Language>>,
                     protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(std::get<0>(GetParam()).windowManager); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        if (!translator_.load(std::get<1>(GetParam()).translations, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            GTEST_SKIP() << "the toolkit's translations are not installed (" << std::get<1>(GetParam()).translations
                         << ")";
    }
    // The text of a menu item of the toolkit's text boxes, translated.
    QString Translated(const char* english) const { return translator_.translate("QWidgetTextControl", english); }

    QTranslator translator_;
};

// A note placed by a click opens the editor; a right click in its text opens
// the toolkit's menu, whose items are read as the program shows them.
TEST_P(ToolkitWords, TheEditorsRightButtonMenuSpeaksTheInterfacesLanguage) {
    const auto& [screen, language] = GetParam();
    ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}}));
    run_->SetEnvironment("LUMORA_LCID", QString::number(language.lcid));
    const QString drive = QString(R"sh(wait_for ready
click_at main 300 200
editor=$(window %1)
settle
xdotool mousemove --window $editor 100 70 click 3
shown menu "#4"
touch "$dir/menu-open"; wait_for menu.txt
xdotool key Escape
touch "$dir/done"
)sh")
                              .arg(kEditor);
    ASSERT_EQ(Drive(screen.windowManager, "click:12;settle;touch:$dir/ready;await:$dir/menu-open;menu:$dir/menu.txt;"
                                        "await:$dir/done;quit",
                  drive, QSize(1280, 900), 300000),
              0)
        << output_.toStdString();
    QStringList shown;
    for (const QString& item : Lines("menu.txt")) shown << item.section('\t', 0, 0);  // the shortcut after a tab
    for (const char* english : {"&Undo", "Cu&t", "&Paste", "Select All"}) {
        const QString translated = Translated(english);
        ASSERT_FALSE(translated.isEmpty()) << english;
        EXPECT_TRUE(shown.contains(translated)) << english << " is not shown as " << translated.toStdString()
                                                << "; shown: " << shown.join(" | ").toStdString();
        EXPECT_FALSE(shown.contains(english)) << english;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ScreensAndLanguages, ToolkitWords, ::testing::Combine(::testing::ValuesIn(fixture::kScreens), ::testing::ValuesIn(kLanguages)),
    [](const ::testing::TestParamInfo<std::tuple<fixture::Screen, Language>>& info) {
        return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

INSTANTIATE_TEST_SUITE_P(Screens, NotesOnScreen, ::testing::ValuesIn(fixture::kScreens),
                         [](const ::testing::TestParamInfo<fixture::Screen>& info) { return std::string(info.param.name); });

}  // namespace notes_on_screen
