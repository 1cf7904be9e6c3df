// The notice of a kept note file at a start that shows the tips window: the
// real program on a real X server, bare and under a window manager, the
// notice answered as a user answers it. Once the start has shown all it
// shows (the logo gone or never there, the main window and the tips window
// up), the notice stands above every window of the program, and a real click
// on its OK closes it, leaving the tips window as it was; so does the window
// manager's close (evilwm's Ctrl+Alt+Esc, which closes the window the pointer
// gave the keyboard to). Editions and languages take turns, the logo on or off.
#include "tests/common/ScreenRun.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>

namespace kept_note_notice {

// The tips window's size.
constexpr char kTips[] = "324x180";

// How the notice is answered; on bare X, with no window manager, a click.
enum class Answer { Click, WindowManagersClose };

struct Case {
    const char* edition;
    int lcid;
    bool logo;
    Answer answer;
};

constexpr Case kCases[] = {{"Ketrin", 1033, false, Answer::Click},
                           {"Ketrin2", 1033, true, Answer::Click},
                           {"Palvo2", 1028, true, Answer::WindowManagersClose},
                           {"Ketrin", 1033, true, Answer::WindowManagersClose}};

std::string Named(const Case& c) {
    return std::string(c.edition) + " " + std::to_string(c.lcid) + (c.logo ? ", the logo" : ", no logo") +
           (c.answer == Answer::Click ? ", a click" : ", the window manager's close");
}

// The notice up and the tips window shown, the program settled: the stacking
// then; the notice answered ($answer), which must close it; the stacking
// after. The box's size and its OK's place come from $ok_file.
const char* const kDrive = R"sh(
wait_until "the notice to come up" 60 sh -c '[ -s "$0" ]' "$ok_file"
set -- $(head -n 1 "$ok_file")
window "$tips" > /dev/null
window "$1" > /dev/null
echo "$1" > "$dir/box"
settle
stacking > "$dir/stacking"
if [ "$answer" = close ] && [ -n "$window_manager" ]; then
  xdotool mousemove --window "$(window "$1")" 20 20
  keyboard_in "$1"
  xdotool key ctrl+alt+Escape
else
  click_at "$1" "$2" "$3"
fi
gone "$1"
settle
stacking > "$dir/after"
touch "$dir/done"
)sh";

class KeptNoteNoticeOverTheTips : public ::testing::TestWithParam<fixture::Screen>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(GetParam().windowManager); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
    }

    // A run of `c` on John 3 with the tips at start, a note text an earlier
    // run kept in the data folder; false when it could not be laid out.
    bool Prepare(const Case& c) {
        if (!NewRun({{"DisplayMode", "1"},
                     {"Version1", QString::number(fixture::kBuiltKjv)},
                     {"Code1", "43:3:1"},
                     {"LoadTipsFlag", "True"}},
                    c.edition))
            return false;
        run_->ShowRealMessageBoxes();
        run_->SetEnvironment("LUMORA_LCID", QString::number(c.lcid));
        // Every other folder a kept file may lie in is the run's own.
        const QString home = run_->File("home"), tmp = run_->File("tmp");
        run_->SetEnvironment("HOME", home);
        run_->SetEnvironment("TMPDIR", tmp);
        kept_ = run_->UserData() + "lumora-note-7.txt";
        QFile file(kept_);
        return QDir().mkpath(home) && QDir().mkpath(tmp) && QDir().mkpath(run_->UserData()) &&
               file.open(QIODevice::WriteOnly) && file.write("kept") == 4 &&
               file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    QString kept_;
};

TEST_P(KeptNoteNoticeOverTheTips, StandsAboveEveryWindowAndItsAnswerClosesIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(Named(c));
        ASSERT_TRUE(Prepare(c));
        const QString drive =
            QString("ok_file='%1'\ntips='%2'\nanswer=%3\n")
                .arg(run_->BoxOkButtonsFile(), kTips, c.answer == Answer::Click ? "click" : "close") +
            kDrive;
        const int status = Drive(GetParam().windowManager, "await:$dir/done;quit", drive, QSize(1280, 900), 180000,
                                 c.logo ? QStringList{} : QStringList{"nologo"});
        EXPECT_EQ(status, 0) << output_.toStdString();
        const QStringList boxes = run_->BoxesShown();
        EXPECT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        if (boxes.size() != 1) continue;  // the next case all the same
        EXPECT_TRUE(boxes[0].endsWith(" " + kept_)) << "the notice names the kept file: " << boxes[0].toStdString();
        const QStringList stacked = Lines("stacking").join(' ').split(' ');
        const QString box = Lines("box").join(' ');
        EXPECT_TRUE(stacked.contains(kTips)) << "the tips window came: " << Text("stacking");
        EXPECT_EQ(stacked.first().toStdString(), box.toStdString()) << "the notice is not on top of " << Text("stacking");
        const QStringList after = Lines("after").join(' ').split(' ');
        EXPECT_FALSE(after.contains(box)) << "the answer did not close the notice: " << Text("after");
        EXPECT_TRUE(after.contains(kTips)) << Text("after");
        EXPECT_TRUE(QFile::exists(kept_)) << "the kept file is the user's to remove";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, KeptNoteNoticeOverTheTips, ::testing::ValuesIn(fixture::kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace kept_note_notice
