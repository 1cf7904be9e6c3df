#pragma once
// What the tests of the real Ketrin2 reading aloud share: a program folder
// with the built data and recordings, its settings for one pane, the message
// that a reading plays no sound, the lit word on a grab of the screen, busy
// loops on every core, and the files through which a test and a run tell
// each other they may go on (the run's "touch:" and "await:" actions).
#include "tests/common/MainWindowFixture.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/SoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <signal.h>
#include <sys/prctl.h>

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

// `perCore` shell loops for every core, kept busy until the object goes (or
// three minutes at most, or with the test process should that die).
class BusyCores {
public:
    explicit BusyCores(int perCore = 1) {
        for (int k = std::max(1, QThread::idealThreadCount()) * perCore; k > 0; --k) {
            auto loop = std::make_unique<QProcess>();
            loop->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
            // timeout passes a SIGTERM on to the loop.
            loop->start("timeout", {"180", "sh", "-c", "while :; do :; done"});
            loops_.push_back(std::move(loop));
        }
    }
    bool Running() {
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
    std::vector<std::unique_ptr<QProcess>> loops_;
};

inline void Touch(const QString& path) { QFile(path).open(QIODevice::WriteOnly); }

using fixture::WaitForFile;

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
