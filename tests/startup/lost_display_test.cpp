// The real program on a real X server (Xvfb) that ends under it, as a logout
// that ends X before its clients, a dropped remote session or an ended
// virtual server do: before the main window is up, with it up, with a note
// being typed in the note editor, with search results shown, with a message
// box up, and in Ketrin2 while a reading plays; also with the toolkit's
// messages turned off (QT_LOGGING_RULES), in a session without a runtime
// folder and started with "-display". The program ends in order: the typed
// note stored, the settings written (of the reading layout), the lock file
// and its own runtime folder removed, one line of its own on standard error
// (naming the display it opened), and a plain failure status (1), never a
// crash; also when the display goes while a box holds the quit before the
// quit wrote the settings; in the editions that hold text as GBK too, and
// with a typed note the disk refuses kept in a file. A lock file the end
// cannot remove (the data folder made read-only, the home renamed under the
// program) is said before that line. With a runtime folder named that the
// toolkit refuses, nothing is left in the temporary folder, at a quit or a
// lost display, and the session's sound server and bus there are still
// found. A display that cannot be reached at the start is said on one line,
// leaving nothing; a program started with its standard descriptors closed
// quits in order on a stop. And a test killed mid-run takes its program
// with it.
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tests/common/ProcessState.h"
#include "tests/common/ScreenRun.h"
#include "tests/common/XServer.h"
#include "tests/readings/ProgramReading.h"
#include "tests/startup/Unprivileged.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <ostream>

namespace lost_display {

// The drive's line just before it ends the X server: what the program says
// after it is read from there on.
const char* const kXServerEnds = "drive: the X server ends now";

// Ends the X server and waits until it no longer answers. A window manager
// the run has must still run then: it may end with the server, never before.
const char* const kEndXServer = R"sh(
end_x_server() {
  if [ "$window_manager" = yes ]; then
    wm=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# //p')
    [ -n "$wm" ] && xwininfo -id "$wm" >/dev/null 2>&1 || fail "the window manager to run until the X server ends"
  fi
  echo "drive: the X server ends now" >&2
  kill $x_server
  clock; start=$now
  while xprop -root >/dev/null 2>&1; do
    clock; [ $((now - start)) -ge 30 ] && fail "the X server to end (waited 30 s)"
    nap
  done
}
)sh";

const char* const kTypedNote = "typed as the display went";

// A moment at which the X server ends.
struct Moment {
    const char* name;     // of the test case
    const char* edition;  // "Ketrin", or "Ketrin2" that reads aloud
    const char* pause;    // a start moment held until the X server has ended, or ""
    bool logo;            // started without "nologo", the logo shown at start
    const char* actions;  // once the program is idle
    const char* drive;    // up to the X server's end (end_x_server); TYPED_NOTE stands for kTypedNote
    bool windowUp;        // the settings were read, so they are written
    const char* rules = "";          // QT_LOGGING_RULES: the toolkit's messages a user turned off
    bool noRuntimeFolder = false;    // started without XDG_RUNTIME_DIR (after su, from cron, over ssh)
    bool windowManager = false;      // run under evilwm, which ends with the X server
    bool displayOption = false;      // started with "-display NAME", DISPLAY unset
};
void PrintTo(const Moment& m, std::ostream* out) { *out << m.name; }

const Moment kMoments[] = {
    {"WhileTheDataIsRead", "Ketrin", "data", false, "", "wait_for paused\nend_x_server\nrm \"$dir/paused\"\n", false},
    {"WhileTheLogoShows", "Ketrin", "logo", true, "", "wait_for paused\nend_x_server\nrm \"$dir/paused\"\n", false},
    {"WithTheMainWindowUp", "Ketrin", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n", true},
    // The notes window open, a click in the text places a note and opens its
    // editor, and the user types into it.
    {"WhileANoteIsTyped", "Ketrin", "", false, "click:12;settle;touch:$dir/ready",
     "wait_for ready\nclick_at main 300 200\nkeyboard_in 202x150\nxdotool type --delay 30 'TYPED_NOTE'\nsettle\nend_x_server\n",
     true},
    // The search window opened, a search pasted into it and run: its results
    // show in the panes, a layout of their own, which the settings never keep.
    // Typed, a character off the keyboard goes on a key mapped for it only
    // for the moment, which a busy program may look up after the key has
    // been mapped back (and so type nothing).
    {"WhileSearchResultsShow", "Ketrin", "", false, "click:8;shown:FindFrm;touch:$dir/ready",
     "wait_for ready\nfind=$(sizes | tr ' ' '\\n' | grep -vx 1280x900)\n"
     "paste_in $find 神\nxdotool key Return\ngone $find\nsettle\nend_x_server\n",
     true},
    // Play pressed: the reading's stream runs on the test's sound server.
    {"WhileAReadingPlays", "Ketrin2", "", false, "click:20;touch:$dir/ready",
     "wait_for ready\nwait_until \"the reading to play\" 30 sh -c 'pactl list sink-inputs | grep -q \"Corked: no\"'\n"
     "end_x_server\n",
     true},
    // The toolkit's warnings turned off, as users quiet a noisy toolkit, in
    // each form of the rules: the toolkit says nothing before its end.
    {"WithTheToolkitsWarningsOff", "Ketrin", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n", true,
     "*.warning=false"},
    {"WithItsDefaultWarningsOff", "Ketrin", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n", true,
     "default.warning=false"},
    {"WithItsPlatformMessagesOff", "Ketrin", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n",
     true, "qt.qpa.*=false"},
    {"WithEveryMessageOff", "Ketrin", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n", true,
     "*=false"},
    {"WithoutARuntimeFolder", "Ketrin", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n", true, "",
     true},
    {"WhileTheDataIsReadWithoutARuntimeFolder", "Ketrin", "data", false, "",
     "wait_for paused\nend_x_server\nrm \"$dir/paused\"\n", false, "", true},
    // The search run on an empty text: its box is up, in its own event loop.
    {"WhileABoxIsUpWithWarningsOff", "Ketrin", "", false, "click:8;shown:FindFrm;touch:$dir/ready",
     "wait_for ready\nfind=$(sizes | tr ' ' '\\n' | grep -vx 1280x900)\nkeyboard_in $find\nxdotool key Return\n"
     "wait_until \"the box to be up\" 30 test -s \"$boxes\"\nend_x_server\n",
     true, "*.warning=false", true},
    {"WhileABoxIsUpUnderAWindowManagerWithWarningsOff", "Ketrin", "", false, "click:8;shown:FindFrm;touch:$dir/ready",
     "wait_for ready\nfind=$(sizes | tr ' ' '\\n' | grep -vx 1280x900)\nkeyboard_in $find\nxdotool key Return\n"
     "wait_until \"the box to be up\" 30 test -s \"$boxes\"\nend_x_server\n",
     true, "*.warning=false", true, true},
    {"WhileANoteIsTypedWithWarningsOff", "Ketrin", "", false, "click:12;settle;touch:$dir/ready",
     "wait_for ready\nclick_at main 300 200\nkeyboard_in 202x150\nxdotool type --delay 30 'TYPED_NOTE'\nsettle\nend_x_server\n",
     true, "*.warning=false", true},
    // The editions that hold text as GBK, their end told after the
    // toolkit's exit has begun to end the thread's objects (its warning
    // turned off), with and without a runtime folder of the session's.
    {"PalvoWithTheToolkitsWarningsOff", "Palvo", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n",
     true, "*.warning=false", true},
    {"PalvoWithItsDefaultWarningsOff", "Palvo", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n",
     true, "default.warning=false"},
    {"PalvoWithEveryMessageOff", "Palvo", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n", true,
     "*=false", true},
    {"Palvo2WithTheToolkitsWarningsOff", "Palvo2", "", false, "touch:$dir/ready",
     "wait_for ready\nsettle\nend_x_server\n", true, "*.warning=false"},
    {"Palvo2WithItsDefaultWarningsOff", "Palvo2", "", false, "touch:$dir/ready",
     "wait_for ready\nsettle\nend_x_server\n", true, "default.warning=false", true},
    {"Palvo2WithEveryMessageOff", "Palvo2", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n",
     true, "*=false"},
    // The line names the display the program opened, not $DISPLAY.
    {"StartedWithADisplayOption", "Ketrin", "", false, "touch:$dir/ready", "wait_for ready\nsettle\nend_x_server\n", true,
     "", false, false, true},
};

// An interface text in simplified script (the runs' locale is English),
// from the texts the data set is built from.
QString InterfaceText(const char* number) {
    QFile table(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tools/databuilder/sources/main/string.tsv");
    if (table.open(QIODevice::ReadOnly))
        for (const QByteArray& line : table.readAll().split('\n'))
            if (line.startsWith(QByteArray(number) + '\t')) return QString::fromUtf8(line).section('\t', 2, 2);
    return QString("(no interface text %1)").arg(number);
}

// A line of the program's own under the edition's title, `text` as a
// pattern (its parts escaped by the caller).
QRegularExpression OwnLine(const Moment& m, const QString& text) {
    const QString title = QString(m.edition).endsWith('2') ? "Lumora 2.0" : "Lumora 1.0";
    return QRegularExpression("^" + QRegularExpression::escape(title + ": ") + text + "$");
}

// The program's line on the lost display, naming `display` (any one where empty).
QRegularExpression DisplayLostLine(const Moment& m, const QString& display = {}) {
    const QString named = display.isEmpty() ? QString(":[0-9]+") : QRegularExpression::escape(display);
    return OwnLine(m, QRegularExpression::escape(InterfaceText("450")).replace("\\%1", named));
}

class LostDisplay : public ::testing::TestWithParam<Moment>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        const Moment& m = GetParam();
        if (const QString refused = Refused(m.windowManager); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        windowManagerEndsWithTheServer_ = m.windowManager;
        if (QString(m.edition) == "Ketrin2") {
            if (!readings::HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
            const QString failure = fixture::StartSoundServer();
            ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
            ASSERT_TRUE(NewRun({}, m.edition));
            ASSERT_TRUE(readings::WithRecordings(*run_));
            ASSERT_TRUE(run_->WriteSettingsFile(readings::OneKjvPane().toUtf8()));
        } else {
            ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"},
                                {"NotPlayLogoAviFlag", m.logo ? "False" : "True"}},
                               m.edition));
        }
        if (*m.pause) run_->SetEnvironment("LUMORA_TEST_START_PAUSE", QString(m.pause) + ":" + folder_ + "/paused");
        if (*m.rules) run_->SetEnvironment("QT_LOGGING_RULES", m.rules);
        run_->ShowRealMessageBoxes();
        // A temporary folder of the run's own: what the program leaves there is its alone.
        temporary_ = run_->File("tmp");
        ASSERT_TRUE(QDir().mkpath(temporary_));
        run_->SetEnvironment("TMPDIR", temporary_);
        if (m.noRuntimeFolder) run_->SetEnvironment("XDG_RUNTIME_DIR", QString());
    }

    // The program's own runtime folders left in its temporary folder.
    QStringList RuntimeFoldersLeft() const {
        return QDir(temporary_).entryList({"lumora-runtime-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
    }

    // What the program wrote once the drive ended the X server, one entry a line.
    QStringList SaidAfterTheEnd() const {
        const qsizetype at = output_.indexOf(kXServerEnds);
        if (at < 0) return {"(the drive did not end the X server)"};
        return output_.mid(at + qsizetype(strlen(kXServerEnds))).split('\n', Qt::SkipEmptyParts);
    }

    // The texts of the notes stored in the run's user data.
    QStringList StoredNoteTexts() const {
        auto db = dao::OpenDatabase(run_->UserData() + "vorla.idx", true, true, MainDbConnect());
        auto rs = db->OpenRecordset("NotePad", dao::dbOpenTable);
        QStringList texts;
        for (; !rs->Eof(); rs->MoveNext()) texts << rs->Fields("content").UnicodeText();
        rs->Close();
        db->Close();
        return texts;
    }

    QString temporary_;
};

TEST_P(LostDisplay, TheProgramEndsInOrder) {
    const Moment& m = GetParam();
    const QStringList args = m.logo ? QStringList() : QStringList{"nologo"};
    const QString drive = QString("boxes='%1'\n").arg(run_->BoxesShownFile()) + kEndXServer +
                          QString(m.drive).replace("TYPED_NOTE", kTypedNote);
    // The display the run's server has, given as the option, the variable unset.
    const QString displayFile = folder_ + "/display";
    const QStringList wrapper =
        m.displayOption ? QStringList{"sh", "-c",
                                      QString("echo \"$DISPLAY\" > '%1'; d=$DISPLAY; unset DISPLAY; "
                                              "exec \"$0\" -display \"$d\" \"$@\"")
                                          .arg(displayFile)}
                        : QStringList();
    const int status = Drive(m.windowManager, m.actions, drive, QSize(1280, 900), 180000, args, wrapper);
    const std::string output = output_.toStdString();
    ASSERT_NE(status, -1) << "the run did not end by itself:\n"
                          << output << fixture::LoggedMessages(*run_).join('\n').toStdString();
    EXPECT_LT(status, 128) << "ended by signal " << status - 128 << ":\n" << output;
    EXPECT_EQ(status, 1) << "a plain failure status:\n" << output;
    EXPECT_FALSE(QFile::exists(run_->UserData() + "Lumora.lock")) << "the lock file was left";
    EXPECT_EQ(RuntimeFoldersLeft().join(' ').toStdString(), "") << "the run's own runtime folder was left";
    if (m.windowUp) {
        EXPECT_FALSE(run_->StoredSetting("CurMarkColor").isEmpty()) << "the settings were not written";
        EXPECT_EQ(run_->StoredSetting("DisplayMode").toStdString(), "1") << "the reading layout, one pane";
    }
    if (QString(m.name) == "WhileANoteIsTyped")
        EXPECT_EQ(StoredNoteTexts().join('|').toStdString(), kTypedNote) << "the typed note was not stored";
    const QStringList said = SaidAfterTheEnd();
    ASSERT_EQ(said.size(), 1) << "one line of the program's own: " << said.join('\n').toStdString();
    QString display;
    if (m.displayOption) {
        QFile named(displayFile);
        ASSERT_TRUE(named.open(QIODevice::ReadOnly)) << "the run wrote no display";
        display = QString::fromLocal8Bit(named.readAll()).trimmed();
    }
    EXPECT_TRUE(DisplayLostLine(m, display).match(said[0]).hasMatch())
        << "the program's own line, under its title, naming " << (display.isEmpty() ? "a display" : display.toStdString())
        << ": " << said[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moments, LostDisplay, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

// The quit asked for (the main window closed) while a note is typed in the
// editor, and the note's store refused (the data file may grow no more, as
// on a full disk): its box is up inside the quit, before the quit wrote the
// settings, when the X server ends. The settings are written still, and the
// program ends in order, its own line on the display last.
class LostDuringTheQuit : public ::testing::Test, protected fixture::ScreenRun {};

TEST_F(LostDuringTheQuit, TheSettingsTheQuitHadNotWrittenAreWritten) {
    if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    if (QStandardPaths::findExecutable("prlimit").isEmpty()) GTEST_SKIP() << "prlimit is not installed";
    const Moment m{"DuringTheQuit", "Ketrin", "", false, "", "", true};
    ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}, {"NotPlayLogoAviFlag", "True"}}));
    run_->ShowRealMessageBoxes();
    // Once the note is typed no file of the program's may grow past 3000
    // bytes: the settings file fits, the data file's journal does not. A
    // write beyond fails (EFBIG) instead of ending the program.
    const QString drive = QString("boxes='%1'\n").arg(run_->BoxesShownFile()) + kEndXServer +
                          "wait_for ready\nclick_at main 300 200\nkeyboard_in 202x150\n"
                          "xdotool type --delay 30 'refused'\nsettle\nprlimit --pid $app --fsize=3000\n"
                          "touch \"$dir/typed\"\nwait_until 'the box to be up' 30 test -s \"$boxes\"\nend_x_server\n";
    const auto before = std::signal(SIGXFSZ, SIG_IGN);
    const int status = Drive(false, "click:12;settle;touch:$dir/ready;await:$dir/typed;close", drive);
    std::signal(SIGXFSZ, before);
    ASSERT_NE(status, -1) << "the run did not end by itself:\n" << output_.toStdString();
    EXPECT_EQ(status, 1) << "a plain failure status:\n" << output_.toStdString();
    EXPECT_EQ(run_->BoxesShown().size(), 1) << "the note's box: " << run_->BoxesShown().join('|').toStdString();
    EXPECT_FALSE(QFile::exists(run_->UserData() + "Lumora.lock")) << "the lock file was left";
    EXPECT_FALSE(run_->StoredSetting("CurMarkColor").isEmpty()) << "the settings were not written";
    EXPECT_EQ(run_->StoredSetting("DisplayMode").toStdString(), "1") << "the reading layout, one pane";
    const qsizetype at = output_.indexOf(kXServerEnds);
    const QStringList said = output_.mid(at).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(at >= 0 && said.size() >= 2) << output_.toStdString();
    EXPECT_TRUE(DisplayLostLine(m).match(said.last()).hasMatch()) << "the program's own line last: " << said.last().toStdString();
}

// A note typed in an edition that holds text as GBK, its store refused when
// the X server ends (the data file may grow no more, as on a full disk),
// the toolkit's warnings off and no runtime folder named: the text is kept
// in a file that a line of the program's names, before its line on the
// display; the lock and its runtime folder go.
class LostWithANoteTheDiskRefuses : public ::testing::Test, protected fixture::ScreenRun {};

TEST_F(LostWithANoteTheDiskRefuses, TheTextIsKeptInAFileALineNames) {
    if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    if (QStandardPaths::findExecutable("prlimit").isEmpty()) GTEST_SKIP() << "prlimit is not installed";
    const Moment m{"NoteRefused", "Palvo", "", false, "", "", true};
    ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}, {"NotPlayLogoAviFlag", "True"}},
                       m.edition));
    run_->ShowRealMessageBoxes();
    run_->SetEnvironment("QT_LOGGING_RULES", "*.warning=false");
    run_->SetEnvironment("XDG_RUNTIME_DIR", QString());
    const QString temporary = run_->File("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    run_->SetEnvironment("TMPDIR", temporary);
    // Once the note is typed no file of the program's may grow past 3000
    // bytes: the settings file and the kept text fit, the data file's
    // journal does not (EFBIG, as SIGXFSZ is ignored).
    const QString drive = QString(kEndXServer) + "wait_for ready\nclick_at main 300 200\nkeyboard_in 202x150\n" +
                          "xdotool type --delay 30 '" + kTypedNote + "'\nsettle\n" +
                          "prlimit --pid $app --fsize=3000\nend_x_server\n";
    const auto before = std::signal(SIGXFSZ, SIG_IGN);
    const int status = Drive(false, "click:12;settle;touch:$dir/ready", drive);
    std::signal(SIGXFSZ, before);
    ASSERT_NE(status, -1) << "crashed, or did not end by itself:\n" << output_.toStdString();
    EXPECT_EQ(status, 1) << "a plain failure status:\n" << output_.toStdString();
    EXPECT_FALSE(QFile::exists(run_->UserData() + "Lumora.lock")) << "the lock file was left";
    const QStringList runtimeLeft = QDir(temporary).entryList({"lumora-runtime-*"}, QDir::AllEntries | QDir::Hidden);
    EXPECT_EQ(runtimeLeft.join(' ').toStdString(), "") << "the run's own runtime folder was left";
    const qsizetype at = output_.indexOf(kXServerEnds);
    const QStringList said = output_.mid(at + qsizetype(strlen(kXServerEnds))).split('\n', Qt::SkipEmptyParts);
    ASSERT_TRUE(at >= 0 && said.size() == 2) << "two lines of the program's own:\n" << output_.toStdString();
    const QRegularExpressionMatch kept =
        OwnLine(m, QRegularExpression::escape(InterfaceText("460"))
                       .replace(QRegularExpression::escape("%1"), ".*")
                       .replace(QRegularExpression::escape("%2"), "(/.*\\.txt)"))
            .match(said[0]);
    ASSERT_TRUE(kept.hasMatch()) << "a line names the file the text is kept in: " << said[0].toStdString();
    QFile file(kept.captured(1));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kept.captured(1).toStdString();
    EXPECT_EQ(file.readAll().toStdString(), kTypedNote) << "the file holds the text typed";
    EXPECT_TRUE(DisplayLostLine(m).match(said[1]).hasMatch()) << "the program's own line last: " << said[1].toStdString();
}

// The runtime folder the session names refused by the toolkit: another
// user's (as "su" without "-" leaves it), or open to others. The program
// runs on one of its own instead, so that nothing stays in the temporary
// folder at a quit (Esc) or on a lost display (no "runtime-<user>" of the
// toolkit's) and the toolkit says nothing of the refused folder.
struct RefusedRuntime {
    const char* name;   // of the test case
    bool anotherUsers;  // else mode 0755
    bool displayLost;   // else a quit
};
void PrintTo(const RefusedRuntime& r, std::ostream* out) { *out << r.name; }

const RefusedRuntime kRefusedRuntimes[] = {
    {"AnotherUsersAtAQuit", true, false},
    {"AnotherUsersOnALostDisplay", true, true},
    {"OpenToOthersAtAQuit", false, false},
    {"OpenToOthersOnALostDisplay", false, true},
};

class RefusedRuntimeFolder : public ::testing::TestWithParam<RefusedRuntime>, protected fixture::ScreenRun {};

TEST_P(RefusedRuntimeFolder, NothingIsLeftInTheTemporaryFolder) {
    if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    const RefusedRuntime& r = GetParam();
    if (r.anotherUsers && (::geteuid() != 0 || !fixture::Nobody()))
        GTEST_SKIP() << "a folder is given to another user (\"nobody\") by root alone";
    ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}, {"NotPlayLogoAviFlag", "True"}}));
    const QString temporary = run_->File("tmp");
    const QString named = run_->File("runtime");
    ASSERT_TRUE(QDir().mkpath(temporary) && QDir().mkpath(named));
    const QFile::Permissions owners = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions others = QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(named, r.anotherUsers ? owners : owners | others));
    if (r.anotherUsers) ASSERT_TRUE(fixture::GiveTree(named, fixture::Nobody()->pw_uid, fixture::Nobody()->pw_gid));
    run_->SetEnvironment("TMPDIR", temporary);
    run_->SetEnvironment("XDG_RUNTIME_DIR", named);
    const QString drive = r.displayLost ? QString(kEndXServer) + "wait_for ready\nsettle\nend_x_server\n"
                                        : QString("wait_for ready\nkeyboard_in main\nxdotool key Escape\n");
    const int status = Drive(false, "touch:$dir/ready", drive);
    ASSERT_NE(status, -1) << "crashed, or did not end by itself:\n" << output_.toStdString();
    EXPECT_EQ(status, r.displayLost ? 1 : 0) << output_.toStdString();
    EXPECT_EQ(fixture::EntriesIn(temporary).toStdString(), "") << "left in the temporary folder";
    EXPECT_EQ(fixture::EntriesIn(named).toStdString(), "") << "put into the refused folder";
    EXPECT_FALSE(output_.contains("runtime directory")) << "the toolkit's warning:\n" << output_.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Folders, RefusedRuntimeFolder, ::testing::ValuesIn(kRefusedRuntimes),
                         [](const ::testing::TestParamInfo<RefusedRuntime>& info) { return std::string(info.param.name); });

// The session's sound server and bus, whose sockets lie in the runtime
// folder the session names, as the toolkit refuses it (open to others):
// the program, on a runtime folder of its own, still finds them there
// (where the session's variables name neither), and leaves nothing in the
// temporary folder. Ketrin2's reading plays to the test's sound server; the
// program's accessibility bridge connects to a bus of the test's own as the
// program starts, before its window is ready, where the toolkit joins a
// session bus at all: it does not where AT_SPI_BUS_ADDRESS names the
// accessibility bus (the program is started without it), and where it joins
// none even when the bus is named plainly, the test cannot judge.
struct SessionSocket {
    const char* name;  // of the test case
    bool sound;        // else the bus
};
void PrintTo(const SessionSocket& c, std::ostream* out) { *out << c.name; }

class SocketsInARefusedRuntimeFolder : public ::testing::TestWithParam<SessionSocket>, protected fixture::ScreenRun {
protected:
    // A bus of the test's own at `socket`, with no services to start; empty
    // when it answers, else why not.
    QString StartBus(const QString& socket) {
        const QString config = run_->File("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return "cannot write " + config;
        file.write("<busconfig><type>session</type><listen>unix:path=" + QString(socket).toHtmlEscaped().toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                   "<allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        bus_.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address"});
        if (!bus_.waitForStarted(10000)) return "dbus-daemon did not start: " + bus_.errorString();
        const QDeadlineTimer deadline(30000);
        while (!bus_.canReadLine() && bus_.state() == QProcess::Running && !deadline.hasExpired()) bus_.waitForReadyRead(100);
        if (!bus_.canReadLine()) return "dbus-daemon did not say its address: " + QString::fromLocal8Bit(bus_.readAll());
        return {};
    }
    // The drive's step, once the program's window is ready, that marks
    // (with the file "on-bus") whether the program is on the bus at `socket`:
    // one of the bus's connections is the program's process.
    static QString OnTheBus(const QString& socket) {
        return QString("ask() { DBUS_SESSION_BUS_ADDRESS='unix:path=%1' dbus-send --session --print-reply "
                       "--dest=org.freedesktop.DBus "
                       "/org/freedesktop/DBus org.freedesktop.DBus.\"$@\"; }\n"
                       "for name in $(ask ListNames | sed -n 's/^ *string \"\\(:[^\"]*\\)\"$/\\1/p'); do\n"
                       "  ask GetConnectionUnixProcessID string:\"$name\" | grep -qx \" *uint32 $app\" && "
                       "touch \"$dir/on-bus\"\n"
                       "done\n")
            .arg(socket);
    }
    bool WasOnTheBus() const { return QFile::exists(folder_ + "/on-bus"); }
    // Whether the toolkit joins the bus at `socket` where the session names
    // it plainly, with a runtime folder it takes: a run of its own.
    bool JoinsABusNamedPlainly(const QString& socket) {
        refusedRun_ = std::move(run_);  // its folder holds the bus
        if (!NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}, {"NotPlayLogoAviFlag", "True"}}))
            return false;
        const QString temporary = run_->File("tmp"), runtime = run_->File("runtime");
        if (!QDir().mkpath(temporary) || !QDir().mkpath(runtime) ||
            !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        run_->SetEnvironment("TMPDIR", temporary);
        run_->SetEnvironment("XDG_RUNTIME_DIR", runtime);
        run_->SetEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket);
        run_->SetEnvironment("AT_SPI_BUS_ADDRESS", QString());
        const int status = Drive(false, "touch:$dir/ready",
                                 "wait_for ready\n" + OnTheBus(socket) + "keyboard_in main\nxdotool key Escape\n");
        EXPECT_EQ(status, 0) << "the run with the bus named plainly:\n" << output_.toStdString();
        return WasOnTheBus();
    }
    void TearDown() override {
        bus_.kill();
        bus_.waitForFinished(10000);
    }
    QProcess bus_;
    std::unique_ptr<fixture::ProgramRun> refusedRun_;
};

TEST_P(SocketsInARefusedRuntimeFolder, AreFoundThere) {
    if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    const SessionSocket& c = GetParam();
    QString drive = "wait_for ready\n";
    if (c.sound) {
        if (!readings::HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
        const QString failure = fixture::StartSoundServer();
        ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
        ASSERT_TRUE(NewRun({}, "Ketrin2"));
        ASSERT_TRUE(readings::WithRecordings(*run_));
        ASSERT_TRUE(run_->WriteSettingsFile(readings::OneKjvPane().toUtf8()));
    } else {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            QStandardPaths::findExecutable("dbus-send").isEmpty())
            GTEST_SKIP() << "dbus-daemon or dbus-send is not installed";
        ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}, {"NotPlayLogoAviFlag", "True"}}));
    }
    const QString temporary = run_->File("tmp");
    const QString named = run_->File("runtime");
    ASSERT_TRUE(QDir().mkpath(temporary) && QDir().mkpath(named));
    const QFile::Permissions owners = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions others = QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(named, owners | others));
    if (c.sound) {
        // The test's server where a session's would be: its socket linked in.
        const QString server = qEnvironmentVariable("PULSE_SERVER").mid(int(strlen("unix:")));
        ASSERT_TRUE(QDir().mkpath(named + "/pulse") && QFile::setPermissions(named + "/pulse", owners));
        ASSERT_TRUE(QFile::link(server, named + "/pulse/native"));
        run_->SetEnvironment("PULSE_SERVER", QString());
        drive += QString("wait_until \"the reading to play\" 30 sh -c 'pactl -s unix:%1 list sink-inputs | "
                         "grep -q \"Corked: no\"'\n")
                     .arg(server);
    } else {
        const QString failure = StartBus(named + "/bus");
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        run_->SetEnvironment("DBUS_SESSION_BUS_ADDRESS", QString());
        // With it the bridge would go straight to the accessibility bus, never to the session's.
        run_->SetEnvironment("AT_SPI_BUS_ADDRESS", QString());
        drive += OnTheBus(named + "/bus");
    }
    run_->SetEnvironment("TMPDIR", temporary);
    run_->SetEnvironment("XDG_RUNTIME_DIR", named);
    const int status = Drive(false, c.sound ? "click:20;touch:$dir/ready" : "touch:$dir/ready",
                             drive + "keyboard_in main\nxdotool key Escape\n");
    ASSERT_NE(status, -1) << "crashed, or did not end by itself:\n" << output_.toStdString();
    EXPECT_EQ(status, 0) << output_.toStdString();
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString(), "")
        << "left in the temporary folder";
    if (c.sound || WasOnTheBus()) return;
    if (!JoinsABusNamedPlainly(named + "/bus"))
        GTEST_SKIP() << "the toolkit joins no session bus here, not even one the session names plainly (its "
                        "accessibility bridge is what joins one), so whether the bus in the refused folder is found "
                        "cannot be seen";
    ADD_FAILURE() << "the program was not on the bus in the refused folder, though it joins one named plainly";
}

INSTANTIATE_TEST_SUITE_P(Sockets, SocketsInARefusedRuntimeFolder,
                         ::testing::Values(SessionSocket{"TheSoundServers", true}, SessionSocket{"TheBuses", false}),
                         [](const ::testing::TestParamInfo<SessionSocket>& info) { return std::string(info.param.name); });

// Started with standard input, output and error closed, as some launchers
// and session managers start programs: the X connection must not take
// descriptor 2, where a text said on standard error (a box's, closed by the
// stop) would go into it. With a box up (the search run on an empty text),
// or in Ketrin2 while a reading plays, a termination or hang-up quits in
// order within the wait: status 0, the settings written, the lock gone.
struct ClosedStart {
    const char* name;  // of the test case
    int signal;
    bool reading;  // Ketrin2 playing; else Ketrin with a box up
};
void PrintTo(const ClosedStart& c, std::ostream* out) { *out << c.name; }

const ClosedStart kClosedStarts[] = {
    {"TERMWhileABoxIsUp", SIGTERM, false},
    {"HUPWhileABoxIsUp", SIGHUP, false},
    {"TERMWhileAReadingPlays", SIGTERM, true},
};

class ClosedDescriptors : public ::testing::TestWithParam<ClosedStart>, protected fixture::ScreenRun {};

TEST_P(ClosedDescriptors, AStopQuitsInOrder) {
    if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    const ClosedStart& c = GetParam();
    QString actions, drive;
    if (c.reading) {
        if (!readings::HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
        const QString failure = fixture::StartSoundServer();
        ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
        ASSERT_TRUE(NewRun({}, "Ketrin2"));
        ASSERT_TRUE(readings::WithRecordings(*run_));
        ASSERT_TRUE(run_->WriteSettingsFile(readings::OneKjvPane().toUtf8()));
        actions = "click:20;touch:$dir/ready";
        drive = "wait_for ready\n"
                "wait_until \"the reading to play\" 30 sh -c 'pactl list sink-inputs | grep -q \"Corked: no\"'\n";
    } else {
        ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}, {"NotPlayLogoAviFlag", "True"}}));
        actions = "click:8;shown:FindFrm;touch:$dir/ready";
        drive = QString("wait_for ready\nfind=$(sizes | tr ' ' '\\n' | grep -vx 1280x900)\n"
                        "keyboard_in $find\nxdotool key Return\nwait_until 'the box to be up' 30 test -s '%1'\n")
                    .arg(run_->BoxesShownFile());
    }
    run_->ShowRealMessageBoxes();
    standardDescriptorsClosed_ = true;
    const int status = Drive(false, actions, drive + "kill -" + sigabbrev_np(c.signal) + " $app\n", QSize(1280, 900), 90000);
    EXPECT_EQ(status, 0) << "held, or not ended in order:\n" << output_.toStdString();
    EXPECT_FALSE(QFile::exists(run_->UserData() + "Lumora.lock")) << "the lock file was left";
    EXPECT_FALSE(run_->StoredSetting("CurMarkColor").isEmpty()) << "the settings were not written";
    EXPECT_EQ(run_->BoxesShown().size(), c.reading ? 0 : 1) << run_->BoxesShown().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Starts, ClosedDescriptors, ::testing::ValuesIn(kClosedStarts),
                         [](const ::testing::TestParamInfo<ClosedStart>& info) { return std::string(info.param.name); });

// A display the program cannot reach at its start: none named, one where no
// X server runs, one whose server ended just before, one whose server ends
// after the program has found it there and before the toolkit connects to it
// (the start held at that moment). The program says so on
// one line naming it, under its title, and ends with a plain failure status
// (1): no crash and no core file, nothing made that stays (no lock, no
// runtime folder of its own).
struct Unreachable {
    const char* name;  // of the test case
    enum { Unset, NoServer, EndedServer, EndsAsTheApplicationIsMade } display;
};
void PrintTo(const Unreachable& u, std::ostream* out) { *out << u.name; }

const Unreachable kUnreachable[] = {
    {"NoDisplayNamed", Unreachable::Unset},
    {"ADisplayWhereNoServerRuns", Unreachable::NoServer},
    {"ADisplayWhoseServerJustEnded", Unreachable::EndedServer},
    {"ADisplayWhoseServerEndsAsTheToolkitConnects", Unreachable::EndsAsTheApplicationIsMade},
};

class UnreachableDisplay : public ::testing::TestWithParam<Unreachable> {};

TEST_P(UnreachableDisplay, TheProgramSaysSoOnOneLineAndLeavesNothing) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    fixture::ProgramRun run;
    ASSERT_TRUE(run.WriteSettingsFile(fixture::kQuietStart));
    // A display of the test's own: one that another test's server may take
    // over as soon as this one has ended would have the program reach it.
    const fixture::DisplayClaim claim;
    ASSERT_TRUE(claim.Failure().isEmpty()) << claim.Failure().toStdString();
    QString display;
    if (GetParam().display != Unreachable::Unset) display = claim.Display();
    std::optional<fixture::XServer> x;
    if (GetParam().display == Unreachable::EndedServer || GetParam().display == Unreachable::EndsAsTheApplicationIsMade) {
        x.emplace("640x480x24", claim.Display());
        ASSERT_TRUE(x->Failure().isEmpty()) << x->Failure().toStdString();
    }
    const bool endsLater = GetParam().display == Unreachable::EndsAsTheApplicationIsMade;
    if (!endsLater) x.reset();
    run.SetEnvironment("DISPLAY", display);  // null: none
    run.SetEnvironment("XDG_RUNTIME_DIR", QString());
    QTemporaryDir work;  // the program's working and temporary folder: a core file would land here
    ASSERT_TRUE(work.isValid());
    run.SetEnvironment("TMPDIR", work.path());
    QTemporaryDir meeting;  // where the held start says so
    ASSERT_TRUE(meeting.isValid());
    const QString paused = meeting.filePath("paused");
    if (endsLater) run.SetEnvironment("LUMORA_TEST_START_PAUSE", "application:" + paused);
    QProcess process;
    process.setWorkingDirectory(work.path());
    run.Start(process, "", {"nologo"}, "xcb");
    if (endsLater) {
        const bool held = fixture::WaitForFile(paused);
        x.reset();  // ended, and waited for
        QFile::remove(paused);
        ASSERT_TRUE(held) << "the start was not held before the application object";
    }
    const int status = fixture::Finish(process);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "crashed: " << errors.toStdString();
    EXPECT_EQ(status, 1) << errors.toStdString();
    const QStringList said = errors.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(said.size(), 1) << "one line of the program's own: " << errors.toStdString();
    EXPECT_TRUE(said[0].startsWith("Lumora 1.0: ")) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(display.isEmpty() ? QString("DISPLAY") : display))
        << "the line names the display: " << said[0].toStdString();
    EXPECT_FALSE(QFile::exists(run.UserData() + "Lumora.lock")) << "the lock file was left";
    EXPECT_EQ(fixture::EntriesIn(work.path()).toStdString(), "")
        << "left in its working and temporary folder (a core file, its runtime folder)";
}

INSTANTIATE_TEST_SUITE_P(Displays, UnreachableDisplay, ::testing::ValuesIn(kUnreachable),
                         [](const ::testing::TestParamInfo<Unreachable>& info) { return std::string(info.param.name); });

// Whether process `pid` runs (a process that ended and waits to be reaped does not).
bool Runs(qint64 pid) {
    const char state = fixture::ProcessState(pid);
    return state != 0 && state != 'Z';
}

// The test run as a test runner runs it, in a process of its own, is killed
// once its program is up (as a runner's time limit kills it): where this
// variable names a file, this is that test, and it writes "PROGRAM LOCKFILE"
// there once its program is up.
constexpr char kKilledTestMark[] = "LUMORA_KILLED_TEST_MARK";

class ATestKilledMidRun : public ::testing::Test, protected fixture::ScreenRun {};

// A test's program ends with the test, before the X server the test started
// does: it never lives on to find that server gone (and, as it did, crash
// on it). A program so left ends in order by itself, its lock file removed;
// one ended with its test leaves that file as a kill does.
TEST_F(ATestKilledMidRun, TakesItsProgramWithIt) {
    if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    if (const QString mark = qEnvironmentVariable(kKilledTestMark); !mark.isEmpty()) {
        ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}}));
        const QString drive = QString("wait_for ready\necho \"$app %1\" > '%2.part'\nmv '%2.part' '%2'\n"
                                      "wait_until 'the test to be killed' 600 false\n")
                                  .arg(run_->UserData() + "Lumora.lock", mark);
        Drive(false, "touch:$dir/ready", drive, QSize(1280, 900), 600000);
        return;
    }
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    ASSERT_TRUE(QDir().mkpath(top.filePath("tmp")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kKilledTestMark, top.filePath("up"));
    env.insert("TMPDIR", top.filePath("tmp"));
    env.remove("GTEST_TOTAL_SHARDS");
    env.remove("GTEST_SHARD_INDEX");
    QProcess test;
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::MergedChannels);
    test.setStandardOutputFile(top.filePath("test.log"));
    test.start("/proc/self/exe", {"--gtest_filter=ATestKilledMidRun.TakesItsProgramWithIt"});
    ASSERT_TRUE(test.waitForStarted(30000));
    const QDeadlineTimer up(120000);
    while (!QFile::exists(top.filePath("up")) && test.state() != QProcess::NotRunning && !up.hasExpired())
        test.waitForFinished(50);
    const auto log = [&top] {
        QFile file(top.filePath("test.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    };
    ASSERT_TRUE(QFile::exists(top.filePath("up"))) << "the test's program did not come up:\n" << log();
    ASSERT_EQ(::kill(pid_t(test.processId()), SIGKILL), 0);
    ASSERT_TRUE(test.waitForFinished(30000));
    QFile upFile(top.filePath("up"));
    ASSERT_TRUE(upFile.open(QIODevice::ReadOnly));
    const QStringList said = QString::fromUtf8(upFile.readAll()).trimmed().split(' ');
    ASSERT_EQ(said.size(), 2) << said.join(' ').toStdString();
    const qint64 program = said[0].toLongLong();
    const QDeadlineTimer gone(30000);
    while (Runs(program) && !gone.hasExpired()) QThread::msleep(20);
    ASSERT_FALSE(Runs(program)) << "the program runs on after its test was killed";
    EXPECT_TRUE(QFile::exists(said[1])) << "the program lived on after its test was killed, to find its X server gone";
}

// The X server ends while the data folder's lock file cannot be removed:
// the folder made read-only meanwhile (run as a user whom modes bind), or
// the home that holds it renamed under the program (no data folder named).
// The end says so on standard error as the orderly end says it in a box,
// naming the file, before its own line on the display, and ends as before.
struct LockLeft {
    const char* name;  // of the test case
    bool homeRenamed;  // else the data folder made read-only
};
void PrintTo(const LockLeft& l, std::ostream* out) { *out << l.name; }

const LockLeft kLocksLeft[] = {{"TheDataFolderMadeReadOnly", false}, {"TheHomeRenamed", true}};

class LockLeftAtTheEnd : public ::testing::TestWithParam<LockLeft>, protected fixture::ScreenRun {};

TEST_P(LockLeftAtTheEnd, TheEndSaysItOnStandardError) {
    if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
    const Moment m{"LockLeft", "Ketrin", "", false, "", "", true};
    ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"}, {"NotPlayLogoAviFlag", "True"}}));
    windowManagerEndsWithTheServer_ = true;
    // As the system names a file's place now: no link on the way.
    const QString top = QFileInfo(run_->Folder().Config() + "..").canonicalFilePath();
    const QString home = top + "/home";
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(top + "/tmp"));
    run_->SetEnvironment("HOME", home);
    run_->SetEnvironment("TMPDIR", top + "/tmp");
    run_->SetEnvironment("XDG_RUNTIME_DIR", QString());
    QStringList asUser;
    QString lockFile, liesNow, step, said;
    if (GetParam().homeRenamed) {
        run_->SetEnvironment("LUMORA_DATA_DIR", QString());
        run_->SetEnvironment("XDG_DATA_HOME", QString());
        lockFile = home + "/.local/share/Lumora/Lumora.lock";
        liesNow = home + ".renamed/.local/share/Lumora/Lumora.lock";
        step = QString("mv '%1' '%1.renamed'\n").arg(home);
        said = "建立的锁定文件已不在原处";
    } else {
        QString refused;
        asUser = fixture::AsAUserModesBind(top, &refused);
        if (!refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        ASSERT_TRUE(QDir().mkpath(folder_ + "/settle"));  // the drive's, made by the test
        lockFile = liesNow = run_->UserData() + "Lumora.lock";
        step = QString("chmod 0500 '%1'\n").arg(run_->UserData());
        said = "程序结束时无法删除文件夹中的锁定文件";
    }
    const QString drive = QString(kEndXServer) + "wait_for ready\nsettle\ntest -e '" + lockFile +
                          "' || fail 'the lock file'\n" + step + "end_x_server\n";
    const int status = Drive(false, "touch:$dir/ready", drive, QSize(1280, 900), 180000, {"nologo"}, asUser);
    ::chmod(QFile::encodeName(run_->UserData()).constData(), 0700);
    EXPECT_EQ(status, 1) << "a plain failure status:\n" << output_.toStdString();
    const QStringList lines = output_.mid(output_.indexOf(kXServerEnds)).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << output_.toStdString();
    const QString text = lines.mid(1, lines.size() - 2).join('\n');
    EXPECT_TRUE(text.startsWith("Lumora 1.0: ")) << "said under the program's title: " << text.toStdString();
    for (const QString& words : {said, "\n" + lockFile})
        EXPECT_TRUE(text.contains(words)) << words.toStdString() << " in what was said:\n" << text.toStdString();
    if (GetParam().homeRenamed) EXPECT_TRUE(text.contains("\n" + liesNow)) << "where it lies now: " << text.toStdString();
    EXPECT_TRUE(DisplayLostLine(m).match(lines.last()).hasMatch())
        << "the program's own line on the display last: " << lines.last().toStdString();
    EXPECT_TRUE(QFile::exists(liesNow)) << "left, as said";
}

INSTANTIATE_TEST_SUITE_P(Ways, LockLeftAtTheEnd, ::testing::ValuesIn(kLocksLeft),
                         [](const ::testing::TestParamInfo<LockLeft>& info) { return std::string(info.param.name); });

}  // namespace lost_display
