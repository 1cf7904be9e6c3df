// A note's text that nothing can keep, on the real program on a real X
// server under a real window manager, the editor and the box driven by the
// X server's own input: the data file read-only (no try in the run stores
// the text) and every folder a kept file may go to on one full disk of the
// run's own. Esc in the editor shows the box that says the text stays in the
// editor. Its default (Enter) keeps it there, shown whole; an explicit
// choice in that box gives the text up: the editor closes, and at a quit the
// program ends. Nothing is kept in a file, nothing is said lost.
#include "tests/common/NoteRun.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ScreenRun.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kept_nowhere_screen {

const QString kStaysInEditor = "文字仍留在笔记的编辑窗口中。";
const char* const kEditor = "202x150";

// The start's box that says the data file is only read, answered; the
// note's editor opened by the run's actions; its text box clicked and typed,
// Esc there. The answer to the box that says nothing keeps the text follows.
const char* const kTypeAndClose = R"sh(
box 1
click_at "$box" "$keep_x" "$keep_y"
gone "$box"
wait_for ready
click_at EDITOR 100 60
keyboard_in EDITOR
xdotool type --delay 30 'Hi'
settle
xdotool key Escape
)sh";

struct Case {
    const char* name;
    const char* answer;  // what the user does once the first box is up
    int boxes;  // that say nothing keeps the text
    bool editorRead;  // the run wrote the editor's text, after the default kept it, into "kept"
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    // Given up at the editor's close: the editor goes, the program runs on
    // until the exit button ends it, with no box more.
    {"GivenUpAtTheEditorsClose",
     "box 2\ngive_up\ngone EDITOR\nsettle\nclick_at main 64 17\n"
     "ends_within 60 ' at the quit'\n",
     1, false},
    // The default kept the text (Enter), shown whole in the editor; the exit
    // button's quit waits with its own box, where it is given up.
    {"KeptByTheDefaultThenGivenUpAtTheQuit",
     "box 2\nkeyboard_in \"$box\"\nxdotool key Return\ngone \"$box\"\nsettle\n"
     "has_window EDITOR || fail 'the editor to stay with its text'\n"
     "touch \"$dir/asked\"; wait_for read\nclick_at main 64 17\n"
     "box 3\ngive_up\nends_within 60 ' at the quit'\n",
     2, true},
};

class NoteKeptNowhereOnScreen : public ::testing::TestWithParam<Case>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(true); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        if (const QString refused = fixture::PrivateTmpRefusal(); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
        ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", QString::number(fixture::kBuiltKjv)}, {"Code1", "43:3:1"}}));
        // On the same screen as the run that opens it again where it stands.
        ASSERT_EQ(Drive(true, "settle;" + fixture::kPlaceANote + "keys:NotePadFrm:Escape;settle;quit",
                        "ends_within 120 ' once a note is placed'"),
                  0)
            << "the first run places a note\n" << output_.toStdString();
        database_ = run_->File("vorla-placed.idx");
        ASSERT_TRUE(QFile::copy(run_->UserData() + "vorla.idx", database_));
        run_->ShowRealMessageBoxes();
    }

    QString database_;
};

TEST_P(NoteKeptNowhereOnScreen, TheBoxsDefaultKeepsTheTextAndItsOtherChoiceGivesItUp) {
    const Case& c = GetParam();
    const QStringList wrapper = fixture::OnAFullDiskDataOnlyRead(*run_, database_);
    ASSERT_FALSE(wrapper.isEmpty()) << "the folders beside the run";
    const QString drive = "ok_file='" + run_->BoxOkButtonsFile() + "'\n" + fixture::kNoteBoxAnswers +
                          QString(kTypeAndClose).replace("EDITOR", kEditor) + QString(c.answer).replace("EDITOR", kEditor);
    const QString actions = "settle;click:12;settle;dblclick:MainFrm:305,206;shown:NotePadFrm;touch:$dir/ready;"
                            "await:$dir/asked;press:NotePadFrm:100,60;text:NotePadFrm:$dir/kept;touch:$dir/read";
    const int status = Drive(true, actions, drive, QSize(1280, 900), 180000, {"nologo"}, wrapper);
    EXPECT_EQ(status, 0) << "the user gave the text up: no failure to tell\n" << output_.toStdString();
    const QStringList boxes = run_->BoxesShown().mid(1);
    EXPECT_EQ(boxes.size(), c.boxes) << boxes.join('|').toStdString();
    for (const QString& box : boxes) EXPECT_TRUE(box.contains(kStaysInEditor)) << box.toStdString();
    if (c.editorRead) EXPECT_EQ(fixture::ActionFile(folder_, "kept"), "Hi") << "the default kept the text in the editor";
    EXPECT_TRUE(fixture::KeptInFile(output_).isEmpty()) << "nothing kept in a file: " << output_.toStdString();
    EXPECT_FALSE(output_.contains("已经丢失")) << "nothing said lost: " << output_.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, NoteKeptNowhereOnScreen, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace kept_nowhere_screen
