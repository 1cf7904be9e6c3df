#pragma once
// A child process killed with SIGKILL inside a chosen step of its work.
//
// The child is the test program itself, started afresh for the running test
// alone (a process made by fork() of a test that runs threads could inherit a
// lock some other thread held, and wait for it forever). The test body sees
// InKilledChild() and does the child's work; each step begins with
// ReportStep, a line "<letter> <generation>" to the parent. At the entry the
// parent chose the child waits until the parent lets it go on, then says so;
// the parent kills it after a delay of its choice, reaps it, and reads what it
// reported last. So each kill lands in the step asked for, or before the step
// began, or after it ended, and the steps the child reached tell which, on a
// fast machine as on a loaded one.
//
// What callers may rely on:
//  - the child runs with a temporary folder of its own (TMPDIR), removed with
//    the KilledChild, so nothing it made is left when it is killed; it runs
//    the current test alone, whatever the run's sharding, and ends with the
//    parent;
//  - every wait has a deadline; a wait that fails gives back what it waited
//    for and what the child said, as the text of the failure.
#include "tests/common/TestChild.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

namespace fixture {

namespace killed_child {
inline constexpr const char* kArguments = "LUMORA_KILLED_CHILD";   // the child's arguments, one a line
inline constexpr const char* kPause = "LUMORA_KILLED_CHILD_PAUSE";  // "<letter> <entry>"
inline constexpr const char* kStepMark = "lumora-step ";
inline constexpr const char* kGoneOn = "lumora-step-gone-on";

// Writes `line` whole to standard output; a write that fails ends the child.
inline void Say(const QByteArray& line) {
    for (qsizetype done = 0; done < line.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, line.constData() + done, size_t(line.size() - done));
        if (n <= 0) _exit(2);
        done += n;
    }
}
}  // namespace killed_child

// Whether this process is a killed child (the test body does the child's work).
inline bool InKilledChild() { return qEnvironmentVariableIsSet(killed_child::kArguments); }

// The arguments the parent gave the child.
inline QStringList KilledChildArguments() {
    return qEnvironmentVariable(killed_child::kArguments).split('\n');
}

// In the child: the step `letter` of `generation` begins. At the entry the
// parent chose, waits until the parent lets it go on.
inline void ReportStep(char letter, int generation) {
    static std::map<char, int> entries;
    killed_child::Say(killed_child::kStepMark + QByteArray(1, letter) + ' ' + QByteArray::number(generation) + '\n');
    const QStringList pause = qEnvironmentVariable(killed_child::kPause).split(' ');
    if (pause.size() != 2 || pause[0] != QChar(letter) || ++entries[letter] != pause[1].toInt()) return;
    char go = 0;
    if (::read(STDIN_FILENO, &go, 1) != 1) _exit(2);  // the parent is gone
    killed_child::Say(QByteArray(killed_child::kGoneOn) + '\n');
}

struct ChildStep {
    char letter = 0;
    int generation = 0;
};

class KilledChild {
public:
    // Where the kill landed, by the steps the child reported.
    enum class Landed { BeforeTheStep, InTheStep, AfterTheStep };

    // Starts the child with `arguments`; it pauses at its `entry`-th entry
    // (from 1) of step `letter`.
    KilledChild(const QStringList& arguments, char letter, int entry) : pause_(letter), entry_(entry) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcessEnvironment env = TestChildEnvironment(temp_.path());
        env.insert(killed_child::kArguments, arguments.join('\n'));
        env.insert(killed_child::kPause, QString(QChar(letter)) + ' ' + QString::number(entry));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // The child must not outlive a test that dies.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process_.start(QFile::symLinkTarget("/proc/self/exe"),
                       {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    }
    ~KilledChild() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }
    KilledChild(const KilledChild&) = delete;
    KilledChild& operator=(const KilledChild&) = delete;

    // Waits until the child pauses at the chosen entry: empty then, else what
    // went wrong.
    QString AwaitPause(int deadlineMs = 120000) {
        if (!temp_.isValid()) return "no temporary folder for the child: " + temp_.errorString();
        if (!process_.waitForStarted(deadlineMs)) return "the child did not start: " + process_.errorString();
        const QDeadlineTimer deadline(deadlineMs);
        for (;;) {
            Take(process_.readAllStandardOutput());
            if (entries_ >= entry_) return {};
            const QString what = QString("the child to reach step %1 for the %2. time").arg(QChar(pause_)).arg(entry_);
            if (process_.state() == QProcess::NotRunning) {
                Take(process_.readAllStandardOutput());
                if (entries_ >= entry_) return {};
                return Waited(what + QString(", but it ended (exit %1)").arg(process_.exitCode()));
            }
            if (deadline.hasExpired()) return Waited(what + QString(" in %1 s").arg(deadlineMs / 1000));
            process_.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        }
    }

    // Lets the paused child go on, kills it `delay` later and reaps it; then
    // reads what it reported last. Empty when it died of the kill, else what
    // went wrong.
    QString GoOnAndKill(std::chrono::microseconds delay, int deadlineMs = 60000) {
        process_.write("g");
        if (!process_.waitForBytesWritten(deadlineMs)) return Waited("the child to be let go on");
        std::this_thread::sleep_for(delay);
        process_.kill();
        if (!process_.waitForFinished(deadlineMs)) return Waited("the killed child to end");
        Take(process_.readAllStandardOutput());
        if (process_.exitStatus() != QProcess::CrashExit)
            return Waited(QString("the kill, but the child ended by itself (exit %1)").arg(process_.exitCode()));
        return {};
    }

    Landed Where() const {
        if (afterPause_ > 0) return Landed::AfterTheStep;
        return goneOn_ ? Landed::InTheStep : Landed::BeforeTheStep;
    }
    // The steps the child began, in order.
    const std::vector<ChildStep>& Steps() const { return steps_; }

private:
    void Take(const QByteArray& output) {
        pending_ += output;
        for (qsizetype nl; (nl = pending_.indexOf('\n')) >= 0;) {
            const QByteArray line = pending_.left(nl);
            pending_.remove(0, nl + 1);
            const qsizetype mark = line.indexOf(killed_child::kStepMark);
            if (line.contains(killed_child::kGoneOn)) {
                goneOn_ = true;
            } else if (mark >= 0) {
                const QByteArray step = line.mid(mark + qsizetype(qstrlen(killed_child::kStepMark)));
                if (step.size() < 3) continue;
                steps_.push_back({step[0], step.mid(2).toInt()});
                if (entries_ >= entry_) ++afterPause_;
                else if (step[0] == pause_) ++entries_;
            } else {
                said_ += line + '\n';
            }
        }
    }
    QString Waited(const QString& what) const {
        return "waited for " + what + "; the child said:\n" + QString::fromLocal8Bit(said_ + pending_);
    }

    QTemporaryDir temp_;
    QProcess process_;
    char pause_;
    int entry_;
    int entries_ = 0;     // entries of the pause step reported
    int afterPause_ = 0;  // steps begun after the pause
    bool goneOn_ = false;
    QByteArray pending_, said_;
    std::vector<ChildStep> steps_;
};

}  // namespace fixture
