// The user's data file out of reach while the real program runs on a real X
// server (Xvfb, on a display it picks itself), driven by the X server's own
// input (xdotool) as a user drives it:
//  - a plain click on a note's icon moves nothing, so it asks nothing of the
//    data file and says nothing, and a double-click on it opens the note,
//    with the data folder removed under the program and with the folder
//    read-only from the start (the program only reads the data then);
//  - a search run after the data folder was removed shows its results, and
//    the box saying that the history could not take it names why, what to
//    do and the data file;
//  - the home folder renamed under the program (the data folder in it
//    moved so): the quit says that its lock file is no longer where it made
//    it, and where it lies now.
#include "tests/common/ScreenRun.h"
#include "tests/startup/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>

namespace data_gone_screen {

// The words of the program's boxes in the simplified script (the English
// locale's), from the interface texts.
const QString kNoteNotMoved = "笔记没有移动";
const QString kHistoryNotStored = "这次查找无法存入查找记录";
const QString kFileGone = "数据文件在程序运行时被删除或移走了";
const QString kNotKept = "这次的更改没有保存";
const QString kLockMovedAway = "建立的锁定文件已不在原处";
const QString kLockLiesNow = "现在的位置：";

// The main window as the program sizes it (client pixels); the drive's
// functions below name it, the notes window (171x55) and the note editor
// (202x150) by their sizes too.
const char* const kMainWindow = "1280x900";

// The Chinese sample's Genesis 1 in one pane; the run's actions open the
// notes window, then wait for the drive to be done.
const QMap<QString, QString> kOnePane = {{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}};
const char* const kNotesWindowOpen = "click:12;settle;touch:$dir/ready;await:$dir/done;quit";

// The drive's functions for a note and the boxes ($boxes: the file every
// real box adds a line to once it is up).
const char* const kNoteFunctions = R"sh(
boxes_up() { if [ -f "$boxes" ]; then wc -l < "$boxes"; else echo 0; fi; }
# A window beside the main window, the notes window and the editor: a box.
box_shown() {
  box=""
  for size in $(sizes); do
    case $size in 1280x900 | 171x55 | 202x150) ;; *) box=$size; break ;; esac
  done
  [ -n "$box" ]
}
# The box shown ($box) closed by its default button, from the keyboard.
close_shown_box() { keyboard_in $box; xdotool key Return; gone $box; }
close_box() { wait_until "a box to show" 30 box_shown; close_shown_box; }
# A click in the text at 300,200 places a note there, its icon's top left
# corner at the click; its editor, left empty, is closed by Esc.
place_note() {
  click_at main 300 200
  keyboard_in 202x150
  xdotool key Escape
  gone 202x150
  settle
}
# A plain click on the note's icon, then a double-click on it: what boxes
# came up after the click, and the windows once the double-click opened
# the note's editor (as they are after 30 s where it did not).
click_then_double_click() {
  before=$(boxes_up)
  click_at main 306 206
  settle
  echo $(( $(boxes_up) - before )) > "$dir/boxes-after-click"
  # A box up would take the double-click: closed, so that the double-click
  # is seen on its own.
  if box_shown; then close_shown_box; fi
  double_click_at main 306 206
  shown opened "1280x900 171x55 202x150"
}
)sh";

// Where the note's data lies out of reach.
struct Reach {
    const char* name;  // of the test case
    bool readOnlyFromStart;  // else the data folder removed while the program runs
};
void PrintTo(const Reach& r, std::ostream* out) { *out << r.name; }

const Reach kReaches[] = {{"TheDataFolderRemoved", false}, {"TheDataFolderReadOnlyFromTheStart", true}};

class NoteIconOutOfReach : public ::testing::TestWithParam<Reach>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        ASSERT_TRUE(NewRun(kOnePane));
        // Real boxes: one that is up holds every click on the main window.
        run_->ShowRealMessageBoxes();
    }
    void TearDown() override {
        if (run_) ::chmod(QFile::encodeName(run_->UserData()).constData(), 0700);
    }

    QString Top() const { return QDir::cleanPath(run_->Folder().Config() + ".."); }
    QString Script(const QString& steps) const {
        return QString("boxes='%1'\ndata='%2'\n").arg(run_->BoxesShownFile(), run_->UserData()) + kNoteFunctions + steps;
    }
};

TEST_P(NoteIconOutOfReach, AClickMovesNothingAndADoubleClickOpensTheNote) {
    QStringList asUser;
    QString drive;
    if (GetParam().readOnlyFromStart) {
        // Modes bind the user; the folder read-only once the note is stored.
        QString refused;
        asUser = fixture::AsAUserModesBind(Top(), &refused);
        if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        run_->SetEnvironment("XDG_RUNTIME_DIR", QString());
        run_->SetEnvironment("TMPDIR", Top() + "/tmp");
        run_->SetEnvironment("HOME", Top() + "/home");
        ASSERT_TRUE(QDir().mkpath(Top() + "/tmp") && QDir().mkpath(Top() + "/home"));
        ASSERT_TRUE(QDir().mkpath(folder_ + "/settle"));  // the drive's, made by the test
        ASSERT_EQ(Drive(false, kNotesWindowOpen, Script("wait_for ready\nplace_note\ntouch \"$dir/done\"\n"),
                        QSize(1280, 900), 180000, {"nologo"}, asUser),
                  0)
            << output_.toStdString();
        ASSERT_EQ(StoredNoteCount(), 1) << "the note placed";
        for (const QString& name : {"ready", "done"}) QFile::remove(folder_ + "/" + name);
        QFile::remove(run_->BoxesShownFile());
        ASSERT_EQ(::chmod(QFile::encodeName(run_->UserData()).constData(), 0500), 0);
        // The start says that the data is only read: that box closed first.
        drive = "close_box\nwait_for ready\n";
    } else {
        drive = "wait_for ready\nplace_note\nrm -rf \"$data\"\n";
    }
    drive += "click_then_double_click\ntouch \"$dir/done\"\n";
    const int status = Drive(false, kNotesWindowOpen, Script(drive), QSize(1280, 900), 180000, {"nologo"}, asUser);
    EXPECT_EQ(status, 0) << output_.toStdString();
    EXPECT_EQ(Text("boxes-after-click"), "0") << "the click on the icon said: " << run_->BoxesShown().join('|').toStdString();
    EXPECT_FALSE(run_->BoxesShown().join('\n').contains(kNoteNotMoved)) << run_->BoxesShown().join('|').toStdString();
    EXPECT_EQ(Text("opened"), "1280x900 171x55 202x150") << "the double-click opened the note's editor";
    if (!GetParam().readOnlyFromStart)
        EXPECT_FALSE(QFileInfo::exists(run_->UserData() + "vorla.idx")) << "no new data file made behind the user's back";
}

INSTANTIATE_TEST_SUITE_P(Reaches, NoteIconOutOfReach, ::testing::ValuesIn(kReaches),
                         [](const ::testing::TestParamInfo<Reach>& info) { return std::string(info.param.name); });

class DataGoneOnScreen : public ::testing::Test, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    }
};

// The data folder removed, then a search pasted into the search window and
// run: the results show, and the one box says that the history did not take
// the search, why, what to do, and the data file on a line of its own.
TEST_F(DataGoneOnScreen, ASearchTheHistoryCannotTakeSaysWhyAndNamesTheDataFile) {
    ASSERT_TRUE(NewRun(kOnePane));
    const QString drive = QString("wait_for ready\nrm -rf '%1'\n"
                                  "find=$(sizes | tr ' ' '\\n' | grep -vx 1280x900)\n"
                                  "paste_in $find 神\nxdotool key Return\ngone $find\nsettle\n"
                                  "sizes > \"$dir/results\"\ntouch \"$dir/done\"\n")
                              .arg(run_->UserData());
    ASSERT_EQ(Drive(false, "click:8;shown:FindFrm;touch:$dir/ready;await:$dir/done;quit", drive), 0)
        << output_.toStdString();
    EXPECT_EQ(Text("results"), kMainWindow) << "the search window closed on its results";
    const QStringList lines = fixture::LoggedMessages(*run_);
    // A logged box's first line holds its title and a tab; its text's later lines follow.
    EXPECT_EQ(lines.filter("\t").size(), 1) << "one box: " << lines.join('|').toStdString();
    const QString box = lines.join('\n');
    for (const QString& words : {kHistoryNotStored, kFileGone, kNotKept, "\n" + run_->UserData() + "vorla.idx"})
        EXPECT_TRUE(box.contains(words)) << words.toStdString() << " in " << box.toStdString();
    EXPECT_FALSE(QFileInfo::exists(run_->UserData() + "vorla.idx")) << "no new data file made behind the user's back";
}

// The data folder under the home (no data folder named), the home renamed
// while the program runs, then Esc quits it: its box says that the lock
// file is no longer where it made it, and where it lies now, where it is
// left.
TEST_F(DataGoneOnScreen, TheQuitSaysTheLockFileMovedAwayWithTheRenamedHome) {
    ASSERT_TRUE(NewRun(kOnePane));
    ASSERT_TRUE(QDir().mkpath(run_->Folder().Config() + "../home"));
    // As the system names the file's place now: no link on the way.
    const QString home = QFileInfo(run_->Folder().Config() + "../home").canonicalFilePath();
    run_->SetEnvironment("HOME", home);
    run_->SetEnvironment("LUMORA_DATA_DIR", QString());
    run_->SetEnvironment("XDG_DATA_HOME", QString());
    const QString drive = QString("wait_for ready\nsettle\ntest -e '%1/.local/share/Lumora/Lumora.lock' || fail 'the "
                                  "lock file in the home'\nmv '%1' '%1.renamed'\nkeyboard_in main\nxdotool key Escape\n")
                              .arg(home);
    ASSERT_EQ(Drive(false, "touch:$dir/ready", drive), 0) << output_.toStdString();
    const QString made = home + "/.local/share/Lumora/Lumora.lock";
    const QString now = home + ".renamed/.local/share/Lumora/Lumora.lock";
    const QString box = fixture::LoggedMessages(*run_).join('\n');
    for (const QString& words : {kLockMovedAway, "\n" + made + "\n", kLockLiesNow + "\n" + now})
        EXPECT_TRUE(box.contains(words)) << words.toStdString() << " in " << box.toStdString();
    EXPECT_TRUE(QFileInfo::exists(now)) << "left where it lies, as said";
    EXPECT_FALSE(QFileInfo::exists(made)) << "nothing made again in the old home";
}

}  // namespace data_gone_screen
