#pragma once
// What the tests of the real Ketrin2 reading aloud share: a program folder
// with the built data and recordings, its settings for one pane, the message
// that a reading plays no sound, the lit word on a grab of the screen, busy
// loops on every core, and the files through which a test and a run tell
// each other they may go on (the run's "touch:" and "await:" actions), and
// a program readied to read with a sound server of the test's own.
#include "tests/common/BusyLoopTurns.h"
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/SoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPointF>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace readings {

// One pane at a verse of `code` ("book:chapter:verse"): the KJV, or with
// `chinese` the first version's characters read in Mandarin.
inline QString OnePane(const QString& code = "1:1:1", bool loop = false, bool chinese = false) {
    const int version = chinese ? 1 : fixture::kBuiltKjv;
    QString settings = QString(R"([Lumora%202.0]
DisplayMode=1
NotPlayLogoAviFlag=True
LoadTipsFlag=False
LoopPlayFlag=%1
WinClosed1=False
WinClosed2=True
WinClosed3=True
WinClosed4=True
Version1=%2
Code1=%3
Volume1=%4
Chapter1=%5
ParaghFlag%2_1=False
)")
                           .arg(loop ? "True" : "False")
                           .arg(version)
                           .arg(code, code.section(':', 0, 0), code.section(':', 1, 1));
    if (chinese) settings += "Nature1_1=BIBLE\nSoundMode1=2\n";
    return settings;
}
inline QString OneKjvPane(const QString& code = "1:1:1") { return OnePane(code); }

// A Ketrin2 folder with the built data and recordings; false when the data
// set has none (the test is then skipped) or they could not be copied.
inline bool HasRecordings() {
    return fixture::BuiltDataWindow::Built("pos.dll") &&
           QDir(QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("sound")).exists();
}
inline bool WithRecordings(fixture::ProgramRun& program) {
    const QString sound = QDir(qEnvironmentVariable("LUMORA_BUILD_DIR")).filePath("sound");
    return HasRecordings() && fixture::CopyTree(fixture::BuiltDataDir(), program.Folder().Data()) &&
           fixture::CopyTree(sound, program.Folder().App() + "sound");
}

// The message that the reading plays no sound, in both scripts, from the
// interface texts the data set is built from.
inline QStringList SilentReadingMessages() {
    QFile table(qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/tools/databuilder/sources/main/string.tsv");
    if (!table.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : table.readAll().split('\n'))
        if (line.startsWith("390\t")) return QString::fromUtf8(line).split('\t').mid(1, 2);
    return {};
}

// The run logged `times` messages, each that the reading plays no sound.
inline void ExpectToldTheReadingIsSilent(const fixture::ProgramRun& program, int times = 1) {
    const QStringList told = fixture::LoggedMessages(program);
    const QStringList silent = SilentReadingMessages();
    ASSERT_EQ(silent.size(), 2) << "no interface text 390";
    ASSERT_EQ(told.size(), times) << told.join('|').toStdString();
    for (const QString& message : told)
        EXPECT_TRUE(message.endsWith(silent[0]) || message.endsWith(silent[1])) << message.toStdString();
}

// The centre of the pixels in the highlight colour of the reading, or an
// invalid point when the face shows none.
inline QPointF LitCentre(const QImage& face) {
    double x = 0, y = 0;
    int n = 0;
    for (int row = 0; row < face.height(); ++row)
        for (int column = 0; column < face.width(); ++column) {
            const QRgb p = face.pixel(column, row);
            if (qRed(p) > 220 && qGreen(p) > 100 && qGreen(p) < 190 && qBlue(p) < 140) x += column, y += row, ++n;
        }
    return n < 5 ? QPointF(-1, -1) : QPointF(x / n, y / n);
}

// `perCore` shell loops for every core (only for core `onlyCore`, given
// one), kept busy until the object goes (or three minutes at most, or with
// the test process should that die). They start once no test on the machine
// holds a QuietMachine, or with the test's own `quiet` (BusyLoopTurns.h).
class BusyCores {
public:
    explicit BusyCores(int perCore = 1, int onlyCore = -1) {
        shared_.emplace();
        if (shared_->Held()) Start(perCore, onlyCore);
    }
    BusyCores(int perCore, const fixture::QuietMachine& quiet) {
        if (quiet.Held()) Start(perCore, -1);
    }
    // False also where no turn came (no loops were started).
    bool Running() {
        if (loops_.empty()) return false;
        for (auto& loop : loops_)
            if (!loop->waitForStarted(10000)) return false;
        return true;
    }
    ~BusyCores() {
        for (auto& loop : loops_) loop->terminate();
        for (auto& loop : loops_)
            if (!loop->waitForFinished(5000)) loop->kill();
    }

private:
    void Start(int perCore, int onlyCore) {
        const int cores = onlyCore >= 0 ? 1 : std::max(1, QThread::idealThreadCount());
        for (int k = cores * perCore; k > 0; --k) {
            auto loop = std::make_unique<QProcess>();
            loop->setChildProcessModifier([onlyCore] {
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                if (onlyCore < 0) return;
                cpu_set_t core;
                CPU_ZERO(&core);
                CPU_SET(onlyCore, &core);
                sched_setaffinity(0, sizeof core, &core);
            });
            // timeout passes a SIGTERM on to the loop.
            loop->start("timeout", {"180", "sh", "-c", "while :; do :; done"});
            loops_.push_back(std::move(loop));
        }
    }
    std::optional<fixture::SharedLoops> shared_;
    std::vector<std::unique_ptr<QProcess>> loops_;
};

// The last of the cores this process may run on.
inline int LastCore() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 0;
    for (int core = CPU_SETSIZE - 1; core > 0; --core)
        if (CPU_ISSET(core, &cores)) return core;
    return 0;
}

// The ids of the threads named `named` of process `pid`.
inline QStringList ThreadsNamed(qint64 pid, const QByteArray& named) {
    const QString tasks = QString("/proc/%1/task").arg(pid);
    QStringList found;
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks + "/" + thread + "/comm");
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == named) found << thread;
    }
    return found;
}

// Puts thread `tid` on the cores given, at nice 19 where `lowest` (else
// back at 0, where the system lets a user raise it). Empty when done (or
// the thread has ended), else why not.
inline QString PlaceThread(pid_t tid, const cpu_set_t& cores, bool lowest) {
    const QString thread = QString::number(tid);
    if (sched_setaffinity(tid, sizeof cores, &cores) != 0 && errno != ESRCH)
        return "the system refused to move thread " + thread + ": " + strerror(errno);
    if (setpriority(PRIO_PROCESS, id_t(tid), lowest ? 19 : 0) != 0 && errno != ESRCH && lowest)
        return "the system refused thread " + thread + " the lowest priority: " + strerror(errno);
    return {};
}

// The cores of this process, or only `core` where that is 0 or more.
inline bool CoresFor(int core, cpu_set_t& cores) {
    if (core < 0) return sched_getaffinity(0, sizeof cores, &cores) == 0;
    CPU_ZERO(&cores);
    CPU_SET(core, &cores);
    return true;
}

// The threads named `named` of process `pid` on core `core` at the lowest
// priority a user may give (nice 19), where busy loops hold them back: they
// run, late (threads they make later inherit both); with `core` -1, every
// thread of the process let go again: on all the cores of this process, at
// the normal priority where the system lets a user raise it. Empty when
// done, else why not (none of that name yet, or the system refused).
inline QString HoldBack(qint64 pid, int core, const QByteArray& named = {}) {
    cpu_set_t cores;
    if (!CoresFor(core, cores)) return "the test's own cores are not known";
    const QString tasks = QString("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (pid <= 0 || threads.isEmpty()) return "no threads listed in " + tasks;
    const QStringList namedOnes = ThreadsNamed(pid, named);
    bool found = false;
    for (const QString& thread : threads) {
        if (core >= 0 && !namedOnes.contains(thread)) continue;
        found = true;
        if (QString refused = PlaceThread(thread.toInt(), cores, core >= 0); !refused.isEmpty()) return refused;
    }
    return found ? QString() : "no thread named " + QString::fromUtf8(named) + " in " + tasks;
}

// Every thread of process `pid` but its first (the window's) and those
// named `kept` held back as HoldBack does, on core `core`; `held` gains the
// names of those newly held. Called again and again, it catches the
// threads made since. Empty when done, else why not.
inline QString HoldBackAllBut(qint64 pid, int core, const QByteArray& kept, QMap<QString, QByteArray>& held) {
    cpu_set_t cores;
    if (!CoresFor(core, cores)) return "the test's own cores are not known";
    const QString tasks = QString("/proc/%1/task").arg(pid);
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (thread.toLongLong() == pid || held.contains(thread)) continue;
        QFile comm(tasks + "/" + thread + "/comm");
        if (!comm.open(QIODevice::ReadOnly)) continue;  // ended
        const QByteArray name = comm.readAll().trimmed();
        if (name == kept) continue;
        if (QString refused = PlaceThread(thread.toInt(), cores, true); !refused.isEmpty()) return refused;
        held.insert(thread, name);
    }
    return {};
}

inline void Touch(const QString& path) { QFile(path).open(QIODevice::WriteOnly); }

using fixture::WaitForFile;

enum class Server { Running, Fresh };

// Readies `program` to read aloud with `settings`, its recordings copied and
// a sound server of the test's own answering (`Fresh`: one started anew);
// given `screen`, an offscreen screen for it. A failure fails the test.
inline void ReadyToRead(fixture::ProgramRun& program, const QString& settings, Server server, QString* screen = nullptr) {
    ASSERT_TRUE(WithRecordings(program));
    const QString failure = server == Server::Fresh ? fixture::StartFreshSoundServer() : fixture::StartSoundServer();
    ASSERT_TRUE(failure.isEmpty()) << "the real player needs a sound server: " << failure.toStdString();
    ASSERT_TRUE(program.WriteSettingsFile(settings.toUtf8()));
    if (!screen) return;
    *screen = program.OffscreenScreen(1200, 800);
    ASSERT_FALSE(screen->isEmpty());
}

// Waits up to `ms` for the run to log a message box.
inline bool WaitForMessage(const fixture::ProgramRun& program, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!program.MessageBoxShown()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

}  // namespace readings
