// The user's data file lost while a note is typed in the real program, on a
// real X server under a real window manager (evilwm), typed and quit by the
// X server's own input: the data folder removed (and restored from a backup
// before the quit, as a user who read the box does), the file moved away,
// or the home that holds it renamed. Esc in the editor says that the change
// was not stored and keeps the text in the editor; then every way the user
// quits ends the program: the exit button, the window manager's close of the
// main window, and Esc in the main window (the first closes the editor, its
// text kept in a file it names, the next the notes window, the last quits).
// The text is kept whole in a new file only the user may read, that file
// and the reason named on standard error, and the status is 1. With the file
// moved back before the quit, the quit stores the text as usual. With the
// home renamed, the lock file went with it: the end says so, last.
#include "tests/common/NoteRun.h"
#include "tests/common/ScreenRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace data_file_gone_quit {

// The words in the simplified script (the English locale's): the box at the
// editor's close and the reason, the line or box of the kept file, and the
// end's box of a lock file that went with the home.
const QString kTextNotStored = "笔记内容没有保存";
const QString kFileGone = "数据文件在程序运行时被删除或移走了";
const QString kKeptInFile = "已另存到文件：";
const QString kLockMovedAway = "建立的锁定文件已不在原处";
const QString kKeptLine = "笔记内容没有保存到数据文件（" + kFileGone + "），" + kKeptInFile;

const char* const kEditor = "202x150";
const char* const kNotesWindow = "171x55";
const QString kTyped = "Kept whole\nto the last line";

// How the data file goes ($data its folder, $home the home holding it,
// $backup a copy made before the run), and what the user does before the
// quit.
struct Loss {
    const char* name;
    const char* lose;
    const char* restore;
    bool stores;  // the file is back before the quit: the quit stores the text
    // The data folder's lock file went with it: the end says so in a box of its own, the last.
    bool lockMoved = false;
};
const Loss kLosses[] = {
    {"FolderRemovedThenRestoredFromABackup", "rm -rf \"$data\"", "mkdir -p \"$data\" && cp \"$backup\" \"$data/vorla.idx\"",
     false},
    {"FileMoved", "mv \"$data/vorla.idx\" \"$data/vorla-moved.idx\"", "", false},
    {"HomeRenamed", "mv \"$home\" \"$home-renamed\"", "", false, true},
    {"FileMovedAndBack", "mv \"$data/vorla.idx\" \"$data/vorla-moved.idx\"",
     "mv \"$data/vorla-moved.idx\" \"$data/vorla.idx\"", true},
};

// A way the user quits, the editor still open with the text; the main
// window gets the keyboard by a click on the bare bar under the exit button.
// The window manager closes the window it gave the focus last, which it
// does as the pointer comes into a window: the pointer comes into the main
// window from the editor.
struct Way {
    const char* name;
    const char* quit;
    int boxes;  // the boxes of the run: the refusal's, and the kept file's when the editor closed before the quit
};
const Way kWays[] = {
    {"ExitButton", "click_at main 64 17", 1},
    {"WindowManagersClose",
     "xdotool mousemove --window \"$(window EDITOR)\" 100 60\nclick_at main 64 58\nkeyboard_in main\n"
     "xdotool key ctrl+alt+Escape",
     1},
    {"EscInTheMainWindow",
     "click_at main 64 58\nkeyboard_in main\nxdotool key Escape\ngone EDITOR\nsettle\nxdotool key Escape\n"
     "gone NOTES\nsettle\nxdotool key Escape",
     2},
};

struct Case {
    Loss loss;
    Way way;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.loss.name << "_" << c.way.name; }

// Every loss by every way; the file back before the quit by the exit button.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Loss& loss : kLosses) {
        for (const Way& way : kWays) {
            cases.push_back({loss, way});
            if (loss.stores) break;
        }
    }
    return cases;
}

// The note placed (the notes window open) and typed by the keyboard, the
// data file lost, Esc in the editor, then the quit; the drive waits (60 s)
// for the program to end.
const char* const kDrive = R"sh(
wait_for ready
click_at main 300 200
keyboard_in EDITOR
xdotool type --delay 30 'Kept whole'
xdotool key Return
xdotool type --delay 30 'to the last line'
settle
LOSE
keyboard_in EDITOR
xdotool key Escape
settle
has_window EDITOR || fail "the editor to stay open with its text after the refusal"
RESTORE
QUIT
ends_within 60 ' at the quit'
)sh";

class DataFileGoneQuit : public ::testing::TestWithParam<Case>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(true); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", QString::number(fixture::kBuiltKjv)}, {"Code1", "43:3:1"}}));
        // The data folder in a home of the run's own, found by the usual rule.
        home_ = QDir::cleanPath(run_->Folder().Config() + "../home");
        ASSERT_TRUE(QDir().mkpath(home_));
        run_->SetEnvironment("HOME", home_);
        run_->SetEnvironment("LUMORA_DATA_DIR", QString());
        run_->SetEnvironment("XDG_DATA_HOME", QString());
        run_->UseUserDataFolder(home_ + "/.local/share/Lumora/");
        const QString tmp = run_->File("tmp");
        ASSERT_TRUE(QDir().mkpath(tmp));
        run_->SetEnvironment("TMPDIR", tmp);
        ASSERT_EQ(run_->Run("key:Escape"), 0) << "the first start makes the user's file";
        backup_ = run_->File("vorla-backup.idx");
        ASSERT_TRUE(QFile::copy(run_->UserData() + "vorla.idx", backup_));
    }

    QString home_, backup_;
};

TEST_P(DataFileGoneQuit, TheQuitEndsTheProgramAndKeepsTheTextInAFileItNames) {
    const Case& c = GetParam();
    const QString data = QDir::cleanPath(run_->UserData());
    const QString drive = QString("data='%1' home='%2' backup='%3'\n").arg(data, home_, backup_) +
                          QString(kDrive)
                              .replace("LOSE", c.loss.lose)
                              .replace("RESTORE", c.loss.restore)
                              .replace("QUIT", c.way.quit)
                              .replace("EDITOR", kEditor)
                              .replace("NOTES", kNotesWindow);
    const int status = Drive(true, "settle;click:12;settle;touch:$dir/ready", drive, QSize(1280, 900), 180000);
    ASSERT_NE(status, -1) << output_.toStdString();
    const QStringList boxes = fixture::Boxes(*run_);
    ASSERT_GE(boxes.size(), 1) << output_.toStdString();
    for (const QString& words : {kTextNotStored, kFileGone})
        EXPECT_TRUE(boxes[0].contains(words)) << "Esc in the editor: " << boxes[0].toStdString();
    const QString file = fixture::KeptInFile(output_);
    if (c.loss.stores) {
        EXPECT_EQ(status, 0) << output_.toStdString();
        EXPECT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        EXPECT_TRUE(file.isEmpty()) << "nothing kept elsewhere: " << output_.toStdString();
        const QString stored = fixture::NoteText(run_->UserData() + "vorla.idx");
        EXPECT_TRUE(stored == kTyped) << "the file back, the quit stored the text: " << fixture::Shown(stored);
        return;
    }
    EXPECT_EQ(status, 1) << "the status says the text was not stored\n" << output_.toStdString();
    EXPECT_EQ(boxes.size(), c.way.boxes + (c.loss.lockMoved ? 1 : 0)) << boxes.join('|').toStdString();
    if (c.loss.lockMoved) EXPECT_TRUE(boxes.last().contains(kLockMovedAway)) << boxes.last().toStdString();
    ASSERT_FALSE(file.isEmpty()) << "a line names the file the text was kept in: " << output_.toStdString();
    EXPECT_TRUE(output_.contains(kKeptLine + file)) << "the line says why: " << output_.toStdString();
    if (c.way.boxes == 2) EXPECT_TRUE(boxes[1].contains(kKeptInFile + file)) << boxes[1].toStdString();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << file.toStdString();
    const QString text = QString::fromUtf8(kept.readAll());
    EXPECT_TRUE(text == kTyped) << "the file holds the text whole: " << fixture::Shown(text);
    EXPECT_EQ(fixture::FileMode(file), 0600) << "only the user may read it";
}

INSTANTIATE_TEST_SUITE_P(LossesAndWays, DataFileGoneQuit, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.loss.name) + "_" + info.param.way.name;
                         });

}  // namespace data_file_gone_quit
