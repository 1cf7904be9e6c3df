// The real program on a real X server (Xvfb) that ends under it, as a logout
// that ends X before its clients, a dropped remote session or an ended
// virtual server do: before the main window is up, with it up, with a note
// being typed in the note editor, with search results shown, and in Ketrin2
// while a reading plays. The program ends in order: the typed note stored,
// the settings written (of the reading layout), the lock file removed, one
// line of its own on standard error, and a plain failure status (1), never a
// crash. And a test killed mid-run takes its program with it.
#include "platform/Dao.h"
#include "startup/Passwords.h"
#include "tests/common/ScreenRun.h"
#include "tests/readings/ProgramReading.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

namespace lost_display {

// The drive's line just before it ends the X server: what the program says
// after it is read from there on.
const char* const kXServerEnds = "drive: the X server ends now";

// Ends the X server and waits until it no longer answers.
const char* const kEndXServer = R"sh(
end_x_server() {
  echo "drive: the X server ends now" >&2
  kill $x_server
  clock; start=$now
  while xprop -root >/dev/null 2>&1; do
    clock; [ $((now - start)) -ge 30 ] && fail "the X server to end (waited 30 s)"
    sleep 0.1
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
};

// The program's line on the lost display, under the edition's title: the
// interface text in simplified script (the runs' locale is English), from
// the texts the data set is built from, its display any.
QRegularExpression DisplayLostLine(const Moment& m) {
    QFile table(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tools/databuilder/sources/main/string.tsv");
    QString text = "(no interface text 450)";
    if (table.open(QIODevice::ReadOnly))
        for (const QByteArray& line : table.readAll().split('\n'))
            if (line.startsWith("450\t")) text = QString::fromUtf8(line).section('\t', 2, 2);
    const QString title = QString(m.edition) == "Ketrin2" ? "Lumora 2.0" : "Lumora 1.0";
    return QRegularExpression("^" + QRegularExpression::escape(title + ": " + text).replace("%1", ":[0-9]+") + "$");
}

class LostDisplay : public ::testing::TestWithParam<Moment>, protected fixture::ScreenRun {
protected:
    void SetUp() override {
        if (const QString refused = Refused(false); !refused.isEmpty()) GTEST_SKIP() << refused.toStdString();
        const Moment& m = GetParam();
        if (QString(m.edition) == "Ketrin2") {
            if (!readings::HasRecordings()) GTEST_SKIP() << "the data set has no recordings";
            const QString failure = fixture::StartSoundServer();
            ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
            ASSERT_TRUE(NewRun({}, m.edition));
            ASSERT_TRUE(readings::WithRecordings(*run_));
            ASSERT_TRUE(run_->WriteSettingsFile(readings::OneKjvPane().toUtf8()));
        } else {
            ASSERT_TRUE(NewRun({{"DisplayMode", "1"}, {"Version1", "1"}, {"Code1", "1:1:1"},
                                {"NotPlayLogoAviFlag", m.logo ? "False" : "True"}}));
        }
        if (*m.pause) run_->SetEnvironment("LUMORA_TEST_START_PAUSE", QString(m.pause) + ":" + folder_ + "/paused");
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
};

TEST_P(LostDisplay, TheProgramEndsInOrder) {
    const Moment& m = GetParam();
    const QStringList args = m.logo ? QStringList() : QStringList{"nologo"};
    const QString drive = QString(kEndXServer) + QString(m.drive).replace("TYPED_NOTE", kTypedNote);
    const int status = Drive(false, m.actions, drive, QSize(1280, 900), 180000, args);
    const std::string output = output_.toStdString();
    ASSERT_NE(status, -1) << "the run did not end by itself:\n"
                          << output << fixture::LoggedMessages(*run_).join('\n').toStdString();
    EXPECT_LT(status, 128) << "ended by signal " << status - 128 << ":\n" << output;
    EXPECT_EQ(status, 1) << "a plain failure status:\n" << output;
    EXPECT_FALSE(QFile::exists(run_->UserData() + "Lumora.lock")) << "the lock file was left";
    if (m.windowUp) {
        EXPECT_FALSE(run_->StoredSetting("CurMarkColor").isEmpty()) << "the settings were not written";
        EXPECT_EQ(run_->StoredSetting("DisplayMode").toStdString(), "1") << "the reading layout, one pane";
    }
    if (QString(m.name) == "WhileANoteIsTyped")
        EXPECT_EQ(StoredNoteTexts().join('|').toStdString(), kTypedNote) << "the typed note was not stored";
    const QStringList said = SaidAfterTheEnd();
    ASSERT_EQ(said.size(), 1) << "one line of the program's own: " << said.join('\n').toStdString();
    EXPECT_TRUE(DisplayLostLine(m).match(said[0]).hasMatch())
        << "the program's own line, under its title: " << said[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Moments, LostDisplay, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

// Whether process `pid` runs (a process that ended and waits to be reaped does not).
bool Runs(qint64 pid) {
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype state = text.lastIndexOf(')') + 2;  // after the command's name, which may hold anything
    return state < text.size() && text[state] != 'Z';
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

}  // namespace lost_display
