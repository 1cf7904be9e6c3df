// The note editor closed by a real window manager (evilwm's close, the
// WM_DELETE_WINDOW message it sends to the window with the focus) while the
// disk of the data folder is full: the real program on a real X server, its
// data folder a small memory filesystem of the run's own. The text pasted
// into the editor is refused and said (a full disk: make room, then try
// again); the editor stays shown with every character, the note's row keeps
// what it held. Once room is made, the window manager's next close stores
// the whole text and the editor goes; the session's end then ends the
// program in order. And the X server ended under the program (bare X) while
// the disk refuses the text: the text is kept in a file named on standard
// error, and the program ends with its failure status. And where the user
// cannot make room, the real box of the refusal (a close's or a quit's)
// keeps the text by its default, and gives it up when the user chooses so:
// the editor goes, or the quit goes on, the note's row as it was.
#include "tests/common/NoteRun.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ScreenRun.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace notes_full_disk_screen {

using fixture::KeptInFile;
using fixture::kPlaceANote;
using fixture::NoteText;
using fixture::Shown;

const QString kMakeRoom = "请在磁盘上留出空间，然后再试一次。";

// The script that runs the program in a mount namespace of its own, its data
// folder ($0) a 2 MB memory filesystem holding a copy of the user's file ($1).
// Beside it, for the drive ($2 its folder): "fill" fills the disk ("full"
// answers), "make-room" copies the user's file out (refused.idx) and frees
// the disk ("room"), "copy-out" copies it out again (after.idx, "copied"),
// each waited for while the program runs (the drive's waits have deadlines).
// It ends in an exec of the program, so that the drive's $app is the program.
const char* const kSmallDisk = R"sh(
mount -t tmpfs -o size=2m tmpfs "$0" || exit 97; cp "$1" "$0/vorla.idx" || exit 98
data=$0 dir=$2 program=$$; shift 2
naps=$dir/nap
asked() { while [ ! -e "$dir/$1" ]; do kill -0 $program 2>/dev/null || exit 0; nap 0.05; done; }
(
asked fill; head -c 4m /dev/zero > "$data/fill" 2>/dev/null; touch "$dir/full"
asked make-room; cp "$data/vorla.idx" "$dir/refused.idx"; rm -f "$data/fill"; touch "$dir/room"
asked copy-out; cp "$data/vorla.idx" "$dir/after.idx"; touch "$dir/copied"
) &
exec "$@"
)sh";

// The disk filled, the long text pasted into the editor and the editor
// closed (CLOSE the keys) on the full disk.
const char* const kTypeOnAFullDiskAndClose = R"sh(
wait_for opened
touch "$dir/fill"; wait_for full
paste_in 202x150 "$(cat "$dir/typed")"
settle
keyboard_in 202x150
xdotool key CLOSE
)sh";

// evilwm's close of the window with the focus: Ctrl+Alt+Escape.
const QString kDrive = QString(kTypeOnAFullDiskAndClose).replace("CLOSE", "ctrl+alt+Escape") + R"sh(
settle
touch "$dir/closed"; wait_for told
touch "$dir/make-room"; wait_for room
keyboard_in 202x150
xdotool key ctrl+alt+Escape
gone 202x150
touch "$dir/copy-out"
)sh";

class NoteOnAFullDiskOnScreen : public ::testing::Test, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(true); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        QString why;
        unshare_ = fixture::UnshareForMounts(&why);
        if (unshare_.isEmpty()) GTEST_SKIP() << "no memory filesystem for the run: " << why.toStdString();
    }

    // What the program wrote into the drive's file, without the file's last line break.
    QString DriveFile(const QString& name) const { return fixture::ActionFile(folder_, name); }

    // A run on the built data whose user file, made by a first start, is
    // kept aside to be copied into the memory filesystem; the text to paste
    // (about 4,300 characters, more than a full disk takes) in the drive's
    // file "typed". The wrapper that runs the program on the small disk.
    QStringList NewRunOnASmallDisk() {
        EXPECT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", QString::number(fixture::kBuiltKjv)}, {"Code1", "43:3:1"}}));
        EXPECT_EQ(run_->Run("key:Escape", {"x"}), 0) << "the first start makes the user's file";
        const QString database = run_->File("vorla-before.idx");
        EXPECT_TRUE(QFile::rename(run_->UserData() + "vorla.idx", database));
        typed_ = fixture::LongText();
        QFile text(folder_ + "/typed");
        EXPECT_TRUE(text.open(QIODevice::WriteOnly) && text.write(typed_.toUtf8()) == typed_.size());
        return QStringList{"unshare"} + unshare_ + QStringList{"bash", "-c", QString(fixture::kShellNap) + kSmallDisk, run_->UserData(), database, folder_};
    }

    QStringList unshare_;
    QString typed_;
};

TEST_F(NoteOnAFullDiskOnScreen, TheWindowManagersCloseOfTheEditorKeepsTheTextUntilALaterCloseStoresIt) {
    const QStringList wrapper = NewRunOnASmallDisk();
    if (HasFatalFailure()) return;
    const QString actions = kPlaceANote +
                            "touch:$dir/opened;await:$dir/closed;text:NotePadFrm:$dir/kept-text;touch:$dir/told;"
                            "await:$dir/copied;quit";
    ASSERT_EQ(Drive(true, actions, kDrive, QSize(1280, 900), 240000, {"nologo"}, wrapper), 0) << output_.toStdString();
    const QStringList boxes = fixture::Boxes(*run_);
    ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes[0].contains(kMakeRoom)) << boxes[0].toStdString();
    const QString kept = DriveFile("kept-text"), refused = NoteText(folder_ + "/refused.idx"),
                  after = NoteText(folder_ + "/after.idx");
    EXPECT_TRUE(kept == typed_) << "after the close the editor shows every character: " << Shown(kept);
    EXPECT_TRUE(refused.isEmpty()) << "the refused store left the note as it was: " << Shown(refused);
    EXPECT_TRUE(after == typed_) << "once room was made, the next close stored the text: " << Shown(after);
}

// The X server ends under the program while the editor holds the text the
// full disk refuses (bare X: a window manager would end with it).
TEST_F(NoteOnAFullDiskOnScreen, ALostDisplayKeepsTheRefusedTextInAFileItNames) {
    const QStringList wrapper = NewRunOnASmallDisk();
    if (HasFatalFailure()) return;
    const char* const drive = R"sh(
wait_for opened
touch "$dir/fill"; wait_for full
paste_in 202x150 "$(cat "$dir/typed")"
settle
kill $x_server
)sh";
    EXPECT_EQ(Drive(false, kPlaceANote + "touch:$dir/opened", drive, QSize(1280, 900), 240000, {"nologo"},
                    wrapper),
              1);
    EXPECT_FALSE(output_.contains(kMakeRoom)) << "never \"try again\" as the program ends: " << output_.toStdString();
    EXPECT_EQ(fixture::LoggedMessages(*run_).join('|').toStdString(), "") << "no box as the program ends";
    const QString file = KeptInFile(output_);
    ASSERT_FALSE(file.isEmpty()) << "a line names the file the text was kept in: " << output_.toStdString();
    EXPECT_FALSE(file.startsWith(run_->UserData())) << "not on the full disk: " << file.toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << file.toStdString();
    const QString text = QString::fromUtf8(kept.readAll());
    EXPECT_TRUE(text == typed_) << "the file holds every character: " << Shown(text);
    kept.close();
    EXPECT_TRUE(QFile::remove(file));
}


struct Answer {
    const char* name;
    const char* close;   // the keys that close the editor
    const char* answer;  // what the user does once the refusal's box is up; makes room before the text is given up
    int boxes;           // of the refusal, each saying to make room
    bool editorRead;     // the run wrote the editor's text, after the default kept it, into "kept-text"
};
void PrintTo(const Answer& a, std::ostream* out) { *out << a.name; }

const Answer kAnswers[] = {
    // Given up at the window manager's close: the editor goes, and the exit
    // button's quit ends the program with no box more.
    {"GivenUpAtTheWindowManagersClose", "ctrl+alt+Escape",
     "give_up\ngone 202x150\nsettle\ntouch \"$dir/make-room\"; wait_for room\n"
     "click_at main 64 17\nends_within 60 ' at the quit'\n",
     1, false},
    // Esc's box kept the text by its default (Enter), shown whole in the
    // editor; the exit button's quit waits with its own box, where the text
    // is given up and the program ends.
    {"KeptByTheDefaultThenGivenUpAtTheQuit", "Escape",
     "keyboard_in \"$box\"\nxdotool key Return\ngone \"$box\"\nsettle\n"
     "has_window 202x150 || fail 'the editor to stay with its text'\n"
     "touch \"$dir/asked\"; wait_for read\nclick_at main 64 17\n"
     "box 2\ntouch \"$dir/make-room\"; wait_for room\ngive_up\nends_within 60 ' at the quit'\n",
     2, true},
};

class GivingUpANoteOnAFullDisk : public NoteOnAFullDiskOnScreen, public ::testing::WithParamInterface<Answer> {};

TEST_P(GivingUpANoteOnAFullDisk, TheBoxsDefaultKeepsTheTextAndItsOtherChoiceGivesItUp) {
    const Answer& a = GetParam();
    const QStringList wrapper = NewRunOnASmallDisk();
    if (HasFatalFailure()) return;
    run_->ShowRealMessageBoxes();
    const QString drive = "ok_file='" + run_->BoxOkButtonsFile() + "'\n" + fixture::kNoteBoxAnswers +
                          QString(kTypeOnAFullDiskAndClose).replace("CLOSE", a.close) +
                          "box 1  # the refusal's\n" + a.answer;
    const QString actions =
        kPlaceANote + "touch:$dir/opened;await:$dir/asked;text:NotePadFrm:$dir/kept-text;touch:$dir/read";
    const int status = Drive(true, actions, drive, QSize(1280, 900), 240000, {"nologo"}, wrapper);
    EXPECT_EQ(status, 0) << "the user gave the text up: no failure to tell\n" << output_.toStdString();
    const QStringList boxes = run_->BoxesShown();
    EXPECT_EQ(boxes.size(), a.boxes) << boxes.join('|').toStdString();
    for (const QString& box : boxes) EXPECT_TRUE(box.contains(kMakeRoom)) << box.toStdString();
    if (a.editorRead) {
        const QString kept = DriveFile("kept-text");
        EXPECT_TRUE(kept == typed_) << "the default kept the text in the editor: " << Shown(kept);
    }
    const QString stored = NoteText(folder_ + "/refused.idx");
    EXPECT_TRUE(stored.isEmpty()) << "the note's row as it was: " << Shown(stored);
    EXPECT_TRUE(KeptInFile(output_).isEmpty()) << "nothing kept in a file: " << output_.toStdString();
    EXPECT_FALSE(output_.contains("已经丢失")) << "nothing said lost: " << output_.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Answers, GivingUpANoteOnAFullDisk, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace notes_full_disk_screen
