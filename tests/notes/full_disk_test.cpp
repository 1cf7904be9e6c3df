// A note typed while the disk of the data folder fills up, in the real
// program on a copy of the built data, its data folder a small memory
// filesystem of the run's own: the editor opened on a new note, or on a note
// already stored, then the disk filled, the text typed key by key and the
// editor closed by Esc. The store is refused and said (a full disk: make
// room, then try again); the editor stays open with every character typed,
// and the note's row keeps what it held, neither emptied nor written in
// part. Once room is made, the next Esc stores the whole text and closes it.
// The same for a quit the user asks for (the main window's close, its exit
// button): the quit is abandoned, the editor stays with its text, and a
// later quit stores it. A quit that cannot wait (a termination, a hang-up,
// the session's end) keeps the text in a file named on standard error, ends
// with a failure status, and never says "try again".
#include "tests/common/MainWindowFixture.h"
#include "tests/common/NoteRun.h"
#include "tests/common/PrivateMounts.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/ShellRuns.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace notes_full_disk {

using fixture::KeptInFile;
using fixture::Keys;
using fixture::kPlaceANote;
using fixture::LongText;
using fixture::NoteText;
using fixture::Shown;

// The words of the box in the simplified script (the English locale's).
const QString kTextNotStored = "笔记内容没有保存";
const QString kDiskFull = "磁盘已满";
const QString kMakeRoom = "请在磁盘上留出空间，然后再试一次。";

class NoteOnAFullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fixture::BuiltDataWindow::Built("version.txt")) GTEST_SKIP() << "the data set is not built";
        QString why;
        unshare_ = fixture::UnshareForMounts(&why);
        if (unshare_.isEmpty()) GTEST_SKIP() << "no memory filesystem for the run: " << why.toStdString();
    }

    // A run on the built data whose user file was made by a first start,
    // kept aside (`database`) to be copied into the memory filesystem.
    void NewRun() {
        run_ = std::make_unique<fixture::ProgramRun>();
        ASSERT_TRUE(fixture::CopyTree(fixture::BuiltDataDir(), run_->Folder().Data()));
        ASSERT_TRUE(run_->WriteSettingsFile(fixture::kQuietStart));
        run_->SetEnvironment("LUMORA_LCID", "1033");
        run_->SetSetting("DisplayMode", "1");
        run_->SetSetting("Version1", QString::number(fixture::kBuiltKjv));
        run_->SetSetting("Code1", "43:3:1");
        ASSERT_EQ(run_->Run("key:Escape", {"x"}), 0) << "the first start";
        database_ = run_->File("vorla-before.idx");
        ASSERT_TRUE(QFile::rename(run_->UserData() + "vorla.idx", database_));
        dir_ = run_->File("drive");
        ASSERT_TRUE(QDir().mkpath(dir_));
        ASSERT_TRUE(fixture::MakeNapPipe(dir_ + "/nap"));
    }

    // Runs the program with `actions` (the files it makes and waits for in
    // $dir) in a mount namespace where the data folder is a 2 MB memory
    // filesystem. The run says "opened" when the disk is to fill, "refused"
    // when room is to be made; the user's file is copied out into $dir at
    // the refusal (refused.idx) and at the end (after.idx). With `signal`,
    // the run says "typed" when the program is to get that signal (the disk
    // still full). What it writes on standard error is kept (said_). Exit
    // code.
    int RunOnASmallDisk(QString actions, const QString& signal = "") {
        const QString script =
            QString(fixture::kShellRuns) + fixture::kShellNap +
            "mount -t tmpfs -o size=2m tmpfs \"$0\" || exit 97; cp \"$1\" \"$0/vorla.idx\" || exit 98\n"
            "data=$0 dir=$2 signal=$3 naps=$2/nap; shift 3\n"
            // The program ends with this script: a run past its deadline
            // (Finish kills the script) leaves nothing running.
            "setpriv --pdeathsig KILL \"$@\" & app=$!\n"
            // What the program says, waited for while it runs (it has not
            // ended, its status not yet taken): a loaded machine may take
            // minutes over the typing, and the run's own deadline bounds it.
            // Once the program has ended it runs no more, though the
            // script has not yet taken its status.
            "said() { while [ ! -e \"$dir/$1\" ]; do runs $app || return 1; nap 0.05; done; }\n"
            "said opened && { head -c 4m /dev/zero > \"$data/fill\" 2>/dev/null; touch \"$dir/full\"; }\n"
            "[ -z \"$signal\" ] || { said typed && kill -$signal $app; }\n"
            "said refused && { cp \"$data/vorla.idx\" \"$dir/refused.idx\"; rm -f \"$data/fill\"; touch \"$dir/room\"; }\n"
            "wait $app; status=$?\n"
            "cp \"$data/vorla.idx\" \"$dir/after.idx\"; exit $status\n";
        const QStringList wrapper = QStringList{"unshare"} + unshare_ +
                                    QStringList{"bash", "-c", script, run_->UserData(), database_, dir_, signal};
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        run_->StartUnder(process, wrapper, actions.replace("$dir", dir_), {"x"}, "offscreen");
        const int status = fixture::Finish(process, 240000);  // 4,300 keys typed, and two waits for the disk
        said_ = QString::fromLocal8Bit(process.readAllStandardError());
        return status;
    }

    QString Said(const QString& name) const { return fixture::ActionFile(dir_, name); }

    std::unique_ptr<fixture::ProgramRun> run_;
    QStringList unshare_;
    QString database_, dir_;
    QString said_;  // the last run's standard error
};

TEST_F(NoteOnAFullDisk, TheTypedTextStaysInTheEditorUntilItIsStored) {
    const QString typed = LongText();
    const QString place = kPlaceANote;
    const struct {
        const char* what;
        QString open;    // the actions that open the editor, its text box pressed
        QString stored;  // the note's text before the disk fills
    } cases[] = {
        {"a new note", place, ""},
        // Typed and stored, the notes window closed, then opened again by a
        // double click on its icon (whose top left corner is the click's point).
        {"a note already stored, appended to",
         place + "keys:NotePadFrm:k e p t;keys:NotePadFrm:Escape;settle;click:12;settle;"
                 "dblclick:MainFrm:305,206;shown:NotePadFrm;press:NotePadFrm:100,60;keys:NotePadFrm:Ctrl+End;",
         "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        if (HasFatalFailure()) return;
        const QString actions = c.open + "text:NotePadFrm:$dir/opened-text;touch:$dir/opened;await:$dir/full;" +
                                "keys:NotePadFrm:" + Keys(typed) + ";keys:NotePadFrm:Escape;settle;" +
                                "text:NotePadFrm:$dir/kept-text;touch:$dir/refused;await:$dir/room;" +
                                "keys:NotePadFrm:Escape;settle;text:NotePadFrm:$dir/closed-text;quit";
        ASSERT_EQ(RunOnASmallDisk(actions), 0);
        ASSERT_EQ(Said("opened-text").toStdString(), c.stored.toStdString()) << "the editor opened on the note";
        const QStringList boxes = fixture::Boxes(*run_);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        for (const QString& words : {kTextNotStored, kDiskFull, kMakeRoom})
            EXPECT_TRUE(boxes[0].contains(words)) << words.toStdString() << " in " << boxes[0].toStdString();
        const QString whole = c.stored + typed;
        const QString kept = Said("kept-text"), refused = NoteText(dir_ + "/refused.idx"),
                      after = NoteText(dir_ + "/after.idx");
        EXPECT_TRUE(kept == whole) << "after the box the editor is open with every character typed: " << Shown(kept);
        EXPECT_TRUE(refused == c.stored) << "the refused store left the note as it was: " << Shown(refused);
        EXPECT_TRUE(after == whole) << "once room was made, Esc stored the text: " << Shown(after);
        EXPECT_EQ(Said("closed-text").toStdString(), "<no file>") << "and closed the editor";
    }
}

TEST_F(NoteOnAFullDisk, AQuitTheUserAsksForWaitsForTheNoteTheDiskRefused) {
    const QString typed = LongText();
    const struct {
        const char* what;
        const char* quit;
    } cases[] = {
        {"the window manager's close of the main window", "close"},
        {"the exit button", "click:4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        if (HasFatalFailure()) return;
        const QString quit = c.quit;
        const QString actions = kPlaceANote + "touch:$dir/opened;await:$dir/full;keys:NotePadFrm:" + Keys(typed) +
                                ";" + quit + ";settle;text:NotePadFrm:$dir/kept-text;touch:$dir/refused;" +
                                "await:$dir/room;" + quit;
        ASSERT_EQ(RunOnASmallDisk(actions), 0) << said_.toStdString();
        const QStringList boxes = fixture::Boxes(*run_);
        ASSERT_EQ(boxes.size(), 1) << boxes.join('|').toStdString();
        EXPECT_TRUE(boxes[0].contains(kMakeRoom)) << boxes[0].toStdString();
        const QString kept = Said("kept-text"), refused = NoteText(dir_ + "/refused.idx"),
                      after = NoteText(dir_ + "/after.idx");
        EXPECT_TRUE(kept == typed) << "the quit was abandoned, the editor open with every character typed: "
                                   << Shown(kept);
        EXPECT_TRUE(refused.isEmpty()) << "the refused store left the note as it was: " << Shown(refused);
        EXPECT_TRUE(after == typed) << "once room was made, the next quit stored the text: " << Shown(after);
    }
}

TEST_F(NoteOnAFullDisk, AQuitThatCannotWaitKeepsTheRefusedTextInAFileItNames) {
    const QString typed = LongText();
    const struct {
        const char* what;
        const char* signal;  // sent once the text is typed, or ""
        const char* quit;    // the action after the typing
    } cases[] = {
        {"a termination", "TERM", ""},
        {"a hang-up", "HUP", ""},
        {"the session's end", "", "quit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewRun();
        if (HasFatalFailure()) return;
        const QString actions = kPlaceANote + "touch:$dir/opened;await:$dir/full;keys:NotePadFrm:" + Keys(typed) +
                                ";settle;touch:$dir/typed;" + c.quit;
        EXPECT_EQ(RunOnASmallDisk(actions, c.signal), 1) << "the status says the text was not stored";
        EXPECT_EQ(fixture::LoggedMessages(*run_).join('|').toStdString(), "") << "no box at the end";
        EXPECT_FALSE(said_.contains(kMakeRoom)) << "never \"try again\" as the program ends: " << said_.toStdString();
        const QString file = KeptInFile(said_);
        ASSERT_FALSE(file.isEmpty()) << "a line names the file the text was kept in: " << said_.toStdString();
        EXPECT_FALSE(file.startsWith(run_->UserData())) << "not on the full disk: " << file.toStdString();
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(kept.readAll());
        EXPECT_TRUE(text == typed) << "the file holds every character typed: " << Shown(text);
        kept.close();
        EXPECT_TRUE(QFile::remove(file));
        const QString after = NoteText(dir_ + "/after.idx");
        EXPECT_TRUE(after.isEmpty()) << "the note's row was left as it was: " << Shown(after);
    }
}

}  // namespace notes_full_disk
