// A first start (no setting skips the logo, no command line): the start-up
// logo is up when the start says something in a message box. The real program
// on a real X server, bare and under a window manager, the box answered as a
// user answers it: a real Enter, or a real click on its OK. A notice that
// lets the program go on (the data folder cannot be locked, the user's file
// cannot be written, the user's file cannot be read and is moved aside) is
// followed by the main window, which only reads the user's data where the
// notice said so: a note placed there is refused, saying why. A notice that
// ends the program (the data folder cannot be made) still ends it. Ketrin,
// Palvo and Ketrin2 take turns.
#include "tests/common/ScreenRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace logo_notice {

// The logo's size: the box is seen up over it.
constexpr char kLogo[] = "385x247";

enum class Notice { NoLocks, ReadOnlyFile, DamagedFile, FolderNotMade };
enum class Answer { Enter, Click };

struct Case {
    Notice notice;
    Answer answer;
    const char* edition;
};

// Each notice answered both ways, the editions taking turns so that each
// answers both ways too.
constexpr Case kCases[] = {
    {Notice::NoLocks, Answer::Enter, "Ketrin"},        {Notice::NoLocks, Answer::Click, "Palvo"},
    {Notice::ReadOnlyFile, Answer::Enter, "Ketrin2"},  {Notice::ReadOnlyFile, Answer::Click, "Ketrin"},
    {Notice::DamagedFile, Answer::Enter, "Palvo"},     {Notice::DamagedFile, Answer::Click, "Ketrin2"},
    {Notice::FolderNotMade, Answer::Enter, "Ketrin"},  {Notice::FolderNotMade, Answer::Click, "Palvo"},
};

std::string Named(const Case& c) {
    static const char* const notices[] = {"the folder cannot be locked", "the user's file cannot be written",
                                          "the user's file cannot be read", "the data folder cannot be made"};
    return std::string(notices[int(c.notice)]) + (c.answer == Answer::Enter ? ", Enter, " : ", a click, ") +
           c.edition;
}

// Once the program is idle (its main window up): the notes window opened, a
// click in John 3 places a note; then the session ends.
const char* const kPlaceANoteAndQuit = "touch:$dir/idle;settle;click:12;shown:SelNotePadFrm;mouse:MainFrm:300,200;"
                                       "settle;quit";

// `answer N enter|click`: the run's box N answered as a user does, Enter
// once the box has the keyboard, or a click on its OK button; then it goes.
// The box's size and its button's place come from $ok_file, a line a box.
const char* const kAnswer = R"sh(
answer() {
  wait_until "message box $1 to come up" 60 sh -c '[ -e "$0" ] && [ "$(wc -l < "$0")" -ge "$1" ]' "$ok_file" "$1"
  set -- $(sed -n "$1p" "$ok_file") "$2"
  case "$4" in
    enter) keyboard_in "$1"; xdotool key Return ;;
    click) click_at "$1" "$2" "$3" ;;
  esac
  gone "$1"
}
)sh";

class NoticeOverTheLogo : public ::testing::TestWithParam<fixture::Screen>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(GetParam().windowManager); !refused.isEmpty())
            GTEST_SKIP() << refused.toStdString();
    }

    // A new run of `c`'s edition on John 3 in one pane, whose start will say
    // `c`'s notice; false when it could not be laid out.
    bool Prepare(const Case& c) {
        if (!NewRun({{"DisplayMode", "1"}, {"Version1", QString::number(fixture::kBuiltKjv)}, {"Code1", "43:3:1"}},
                    c.edition))
            return false;
        run_->ShowRealMessageBoxes();
        userFile_ = run_->UserData() + "vorla.idx";
        if (c.notice == Notice::FolderNotMade) {
            // A plain file where the data folder's path needs a folder.
            const QString plain = run_->File("plain");
            run_->UseUserDataFolder(plain + "/data/");
            return QFile(plain).open(QIODevice::WriteOnly);
        }
        if (!QDir().mkpath(run_->UserData())) return false;
        switch (c.notice) {
        case Notice::NoLocks: run_->LockNothingUnder(run_->UserData()); return true;
        case Notice::ReadOnlyFile:
            // The file a first start makes: a copy of the bundled one.
            return QFile::copy(run_->Folder().Data() + "vorla.idx", userFile_) &&
                   ::chmod(QFile::encodeName(userFile_).constData(), 0444) == 0;
        case Notice::DamagedFile: {
            QFile file(userFile_);
            return file.open(QIODevice::WriteOnly) && file.write(QByteArray(8192, 'x')) == 8192;
        }
        case Notice::FolderNotMade: break;
        }
        return false;
    }

    // The drive: the box up over the logo, answered; for a notice the
    // program goes on after, the main window up (idle), and where the
    // user's data is only read, the box refusing the note answered too.
    static QString DriveScript(const Case& c, const QString& okFile) {
        const QString how = c.answer == Answer::Enter ? "enter" : "click";
        QString drive = "ok_file='" + okFile + "'\n" + kAnswer +
                        "wait_until \"message box 1 to come up\" 60 sh -c '[ -e \"$0\" ]' \"$ok_file\"\n" +
                        "has_window " + kLogo + " || fail \"the logo under the first box\"\n" + "answer 1 " + how +
                        "\n";
        if (c.notice == Notice::FolderNotMade) return drive;
        drive += "wait_for idle\n";
        if (c.notice == Notice::NoLocks || c.notice == Notice::ReadOnlyFile) drive += "answer 2 enter\n";
        return drive;
    }

    QString userFile_;
};

TEST_P(NoticeOverTheLogo, TheMainWindowFollowsANoticeThatLetsTheProgramGoOnAndOneThatEndsItEndsIt) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(Named(c));
        ASSERT_TRUE(Prepare(c));
        const QByteArray before = fixture::FileDigest(userFile_);
        const bool ends = c.notice == Notice::FolderNotMade;
        const int status = Drive(GetParam().windowManager, kPlaceANoteAndQuit,
                                DriveScript(c, run_->BoxOkButtonsFile()), QSize(1280, 900), 180000, {});
        EXPECT_EQ(status, ends ? 1 : 0) << output_.toStdString();
        EXPECT_EQ(QFile::exists(folder_ + "/idle"), !ends) << "the main window came up";
        const QStringList boxes = run_->BoxesShown();
        const bool refused = c.notice == Notice::NoLocks || c.notice == Notice::ReadOnlyFile;
        EXPECT_EQ(boxes.size(), refused ? 2 : 1) << boxes.join('|').toStdString();
        if (boxes.size() != (refused ? 2 : 1)) continue;  // the next case all the same
        EXPECT_TRUE(boxes[0].contains(run_->UserData())) << boxes[0].toStdString();
        switch (c.notice) {
        case Notice::NoLocks:
            EXPECT_TRUE(boxes[0].contains("文件系统不支持锁定")) << boxes[0].toStdString();
            // The refusal says why: the folder cannot be locked, for want of locks.
            EXPECT_TRUE(boxes[1].startsWith("笔记没有加入：数据文件无法写入。")) << boxes[1].toStdString();
            EXPECT_TRUE(boxes[1].contains("文件系统不支持锁定")) << boxes[1].toStdString();
            EXPECT_FALSE(QFileInfo::exists(userFile_)) << "a user's file made in a folder that cannot be locked";
            break;
        case Notice::ReadOnlyFile:
            EXPECT_TRUE(boxes[0].contains("无法写入，程序只读取它")) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[1].startsWith("笔记没有加入：数据文件无法写入。")) << boxes[1].toStdString();
            // Which file, and what to do, as the search history's refusal says it.
            EXPECT_TRUE(boxes[1].contains(userFile_) && boxes[1].contains("chmod u+w")) << boxes[1].toStdString();
            EXPECT_EQ(fixture::FileDigest(userFile_), before) << "the file only read was changed";
            break;
        case Notice::DamagedFile:
            EXPECT_TRUE(boxes[0].contains(userFile_ + ".unreadable")) << boxes[0].toStdString();
            EXPECT_EQ(fixture::FileDigest(userFile_ + ".unreadable"),
                      QCryptographicHash::hash(QByteArray(8192, 'x'), QCryptographicHash::Sha256))
                << "the unreadable file kept as it was";
            EXPECT_EQ(StoredNoteCount(), 1) << "the note placed in the new file";
            break;
        case Notice::FolderNotMade: break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, NoticeOverTheLogo, ::testing::ValuesIn(fixture::kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace logo_notice
