// A read-only data file (vorla.idx, chmod 0444) in the real program on a
// real X server, its real boxes answered with the X server's own input: a
// note placed, or a colour mark laid over a dragged selection, is refused
// through the program's own store, and its one box says what was refused
// and comes to the read-only file's words (they name the file). The user
// then makes the file writable (chmod u+w) while the program runs, as that
// box advises, and does the same again: this run still only reads the file,
// and the second box says the same words as the first, with no command left
// to run. What those
// words hold (why, what to do, no word of the search history) the
// in-process ReadOnlyDataFileStore test checks.
#include "tests/common/MainWindowFixture.h"
#include "tests/common/NoteRun.h"
#include "tests/common/ScreenRun.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace read_only_file_boxes {

// A store refused by the read-only file, done twice in one run.
struct Case {
    const char* name;
    // The program's own actions that ready the store (run once the start's
    // box is answered); they end by touching $dir/ready.
    const char* ready;
    // The drive's steps that ask for the store, as a user does it.
    const char* store;
    // What was not stored, in the words of the English locale's column.
    const char* refused;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    // The notes window opened: a click in the text places a note.
    {"ANote", "click:12;shown:SelNotePadFrm;settle;touch:$dir/ready", "click_at main 300 200\n", "笔记没有加入："},
    // A drag from verse 1 into verse 2 selects; the mark button colours it.
    {"AColourMark",
     "settle;charat:1:1:1:$dir/from;charat:1:2:5:$dir/to;butn:13:$dir/button;touch:$dir/ready",
     "read x1 y1 < \"$dir/from\"; read x2 y2 < \"$dir/to\"; read bx by < \"$dir/button\"\n"
     "main_id=$(window main)\n"
     "xdotool mousemove --window $main_id $x1 $y1 mousedown 1 mousemove --window $main_id $((x1 + 8)) $y1 "
     "mousemove --window $main_id $x2 $y2 mouseup 1\n"
     "settle\n"
     "click_at main $bx $by\n",
     "颜色标记没有保存："},
};

// Box 1 is the start's (the file is only read); then the store, its box
// answered; the file made writable; the store again, its box answered.
const char* const kDrive = R"sh(
box 1
click_at "$box" "$keep_x" "$keep_y"
gone "$box"
touch "$dir/started"
wait_for ready
STORE
box 2
click_at "$box" "$keep_x" "$keep_y"
gone "$box"
settle
chmod u+w "$data_file" || fail "the chmod u+w of $data_file"
STORE
box 3
click_at "$box" "$keep_x" "$keep_y"
gone "$box"
touch "$dir/done"
ends_within 60
)sh";

class ReadOnlyFileBoxes : public ::testing::TestWithParam<Case>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", QString::number(fixture::kBuiltKjv)}, {"Code1", "43:3:1"}}));
        dataFile_ = run_->UserData() + "vorla.idx";
        ASSERT_TRUE(QDir().mkpath(run_->UserData()));
        ASSERT_TRUE(QFile::copy(run_->Folder().Data() + "vorla.idx", dataFile_));
        ASSERT_TRUE(QFile::setPermissions(dataFile_, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        run_->ShowRealMessageBoxes();
    }
    QString dataFile_;
};

TEST_P(ReadOnlyFileBoxes, EveryRefusalSaysTheFileWhyAndWhatToDoEvenAfterTheChmod) {
    const Case& c = GetParam();
    const QString drive = "ok_file='" + run_->BoxOkButtonsFile() + "'\ndata_file='" + dataFile_ + "'\n" +
                          fixture::kNoteBoxAnswers + QString(kDrive).replace("STORE", c.store);
    const QString actions = "await:$dir/started;" + QString(c.ready) + ";await:$dir/done;quit";
    const int status = Drive(false, actions, drive);
    ASSERT_NE(status, -1) << "the program ended by itself\n" << output_.toStdString();
    EXPECT_TRUE(fixture::FileMode(dataFile_) & 0200) << "the drive made the file writable";

    const QStringList boxes = run_->BoxesShown();
    ASSERT_EQ(boxes.size(), 3) << "the start's box and one box each refusal: " << boxes.join('|').toStdString();
    const QString first = boxes[1], again = boxes[2];
    // After the chmod the file needs nothing more: the same words, without the command.
    EXPECT_TRUE(first.startsWith(again) && first.contains("chmod u+w") && !again.contains("chmod"))
        << "the refusal after the chmod says the same words\n  the first: " << first.toStdString()
        << "\n  the next:  " << again.toStdString();
    ASSERT_TRUE(first.startsWith(c.refused)) << "what was refused: " << first.toStdString();
    EXPECT_TRUE(first.mid(QString(c.refused).size()).contains(dataFile_))
        << "the read-only file's words, naming it: " << first.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadOnlyFileBoxes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace read_only_file_boxes
