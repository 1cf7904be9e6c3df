// The real Ketrin, started headless beside a small data folder: it reaches
// idle and quits by every road with the settings written; bad input ends it
// with the right message and touches nothing of the user's.
#include "tests/common/ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kRunTimeoutMs = 30000;

struct RunResult {
    bool finished = false;
    int exitCode = -1;
    QStringList messages;  // "title<TAB>text" lines of the message-box log
    bool reachedIdle = false;
};

// A program folder with the real executable beside its data folder, its own
// settings folder, message-box log and idle marker.
class KetrinFolder {
public:
    // The version the first pane shows is "kjv".
    explicit KetrinFolder(const QString& edition = "Ketrin") : program_({}, edition) {}

    const fixture::ProgramFolder& Folder() const { return program_.Folder(); }
    QString App() const { return Folder().App(); }
    QString Data() const { return Folder().Data(); }
    // The user's main database, made from Data() + "vorla.idx" at the first start.
    QString UserMainDb() const { return program_.UserData() + "vorla.idx"; }
    QString Log() const { return program_.MessageBoxLog(); }
    QString IdleMarker() const { return Folder().Config() + "../idle"; }

    void SetSetting(const QString& key, const QString& value) const { program_.SetSetting(key, value); }
    QString StoredSetting(const QString& key) const { return program_.StoredSetting(key); }

    // Starts the program; `actions` run once it is idle (see the main window's test hook).
    void Start(QProcess& process, const QStringList& args, const QString& actions,
               const QString& platform = "offscreen") const {
        program_.Start(process, actions, args, platform);
    }

    RunResult Finish(QProcess& process, int timeoutMs = kRunTimeoutMs) const {
        RunResult run;
        run.finished = process.waitForFinished(timeoutMs);
        if (!run.finished) {
            process.kill();
            process.waitForFinished(5000);
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        QFile log(Log());
        if (log.open(QIODevice::ReadOnly))
            run.messages = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
        run.reachedIdle = QFile::exists(IdleMarker());
        return run;
    }

    RunResult RunToEnd(const QStringList& args, const QString& actions) const {
        QProcess process;
        Start(process, args, actions);
        return Finish(process);
    }

    bool WaitForIdle(int timeoutMs = kRunTimeoutMs) const {
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(IdleMarker()) && clock.elapsed() < timeoutMs) QThread::msleep(50);
        return QFile::exists(IdleMarker());
    }

    QString IdleThenEsc() const { return "touch:" + IdleMarker() + ";key:Escape"; }
    QString IdleThen(const QString& action) const { return "touch:" + IdleMarker() + ";" + action; }

private:
    fixture::ProgramRun program_;
};

// ---- Reaching idle and quitting ----------------------------------------------------

TEST(KetrinEndToEnd, LogoRoadReachesIdleAndEscWritesTheSettings) {
    KetrinFolder k;
    const RunResult run = k.RunToEnd({}, k.IdleThenEsc());
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.reachedIdle);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
    EXPECT_EQ(k.StoredSetting("DisplayMode"), "1");
    EXPECT_EQ(k.StoredSetting("NotPlayLogoAviFlag"), "False");
    EXPECT_FALSE(k.StoredSetting("Code1").isEmpty());
}

TEST(KetrinEndToEnd, PalvoTooReachesIdleAndQuitsWithTheSettingsWritten) {
    KetrinFolder k("Palvo");
    const RunResult run = k.RunToEnd({}, k.IdleThenEsc());
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.reachedIdle);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
    EXPECT_EQ(k.StoredSetting("DisplayMode"), "1");
}

TEST(KetrinEndToEnd, ACommandLineSkipsTheLogoAndTheFlagIsStored) {
    KetrinFolder k;
    const RunResult run = k.RunToEnd({"nologo"}, k.IdleThenEsc());
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.reachedIdle);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(k.StoredSetting("NotPlayLogoAviFlag"), "True");
}

TEST(KetrinEndToEnd, EveryOtherRoadOutAlsoWritesTheSettings) {
    // The window manager's close, and the application quitting.
    for (const QString road : {"close", "quit"}) {
        KetrinFolder k;
        const RunResult run = k.RunToEnd({"x"}, k.IdleThen(road));
        ASSERT_TRUE(run.finished) << road.toStdString();
        EXPECT_TRUE(run.reachedIdle) << road.toStdString();
        EXPECT_EQ(run.exitCode, 0) << road.toStdString();
        EXPECT_EQ(k.StoredSetting("DisplayMode"), "1") << road.toStdString();
    }
}

TEST(KetrinEndToEnd, ASecondInstanceEndsAtOnceAndTheSessionsEndWritesTheSettings) {
    KetrinFolder k;
    QProcess first;
    k.Start(first, {"x"}, "touch:" + k.IdleMarker());  // then up, idle, until ended
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(k.WaitForIdle());

    // At once: before its window comes up (it never gets to make this file,
    // nor to quit by Esc once idle).
    const QString secondIdle = k.App() + "second-idle";
    QProcess second;
    k.Start(second, {"x"}, "touch:" + secondIdle + ";key:Escape");
    const RunResult ended = k.Finish(second);
    ASSERT_TRUE(ended.finished);
    EXPECT_EQ(ended.exitCode, 0);
    EXPECT_FALSE(QFile::exists(secondIdle)) << "the second copy came up";
    EXPECT_TRUE(ended.messages.isEmpty()) << ended.messages.join('|').toStdString();
    EXPECT_TRUE(k.StoredSetting("DisplayMode").isEmpty());  // the second copy wrote nothing
    EXPECT_EQ(first.state(), QProcess::Running);

    // The end of the desktop session stops the first with SIGTERM.
    first.terminate();
    const RunResult run = k.Finish(first);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join('|').toStdString();
    EXPECT_EQ(k.StoredSetting("DisplayMode"), "1");
}

TEST(KetrinEndToEnd, OnAScreenWiderThan2184PixelsTheWindowFillsTheWorkArea) {
    KetrinFolder k;
    // An offscreen screen of 2560 x 1440 pixels: 38,400 twips across.
    const QString config = k.App() + "screen.json";
    QFile json(config);
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 2560, "height": 1440,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    json.close();
    const QString shot = k.App() + "face.png";
    QProcess process;
    k.Start(process, {"x"}, k.IdleThen("grab:" + shot + ";key:Escape"), "offscreen:configfile=" + config);
    const RunResult run = k.Finish(process);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0);
    const QImage face(shot);
    EXPECT_EQ(face.size(), QSize(2560, 1440));
    // The right end of the bottom bar sits at the right edge, not off screen.
    EXPECT_NE(face.pixel(2559 - 100, 1439 - 12), face.pixel(1200, 700));
}

// ---- Bad input: a message, the end, nothing written ---------------------------------------

struct FailureCase {
    const char* name;
    std::function<void(const KetrinFolder&)> spoil;
    std::function<QString(const KetrinFolder&)> message;  // "title<TAB>text"
};

void RebuildMainDb(const KetrinFolder& k, const fixture::MainDbContent& content,
                   const QString& password = fixture::kMainPassword) {
    QFile::remove(k.Data() + "vorla.idx");
    fixture::BuildMainDb(k.Data() + "vorla.idx", content, password);
}

QString CantOpen(const KetrinFolder& k) { return "Lumora 1.0\tCan't open " + k.Data() + "vorla.idx"; }
// A failure after the bundled file opened is the user's copy's.
QString CantOpenCopy(const KetrinFolder& k) { return "Lumora 1.0\tCan't open " + k.UserMainDb(); }

// The fixture's main database without one of its start-up tables.
void RebuildMainDbWithout(const KetrinFolder& k, bool fixture::MainDbContent::*table) {
    fixture::MainDbContent content;
    content.*table = false;
    RebuildMainDb(k, content);
}

const FailureCase kFailures[] = {
    {"no data folder", [](const KetrinFolder& k) { QDir(k.Data()).removeRecursively(); },
     [](const KetrinFolder&) { return QString("Lumora 1.0\tPlease setup again!"); }},
    {"no vorla.idx", [](const KetrinFolder& k) { k.Folder().RemoveDataFile("vorla.idx"); },
     [](const KetrinFolder&) { return QString("Lumora 1.0\tPlease setup again!"); }},
    {"vorla.idx not a database",
     [](const KetrinFolder& k) { k.Folder().WriteDataFile("vorla.idx", QByteArray(4096, 'x')); }, CantOpen},
    {"wrong password", [](const KetrinFolder& k) { RebuildMainDb(k, {}, "not-the-password"); }, CantOpen},
    {"no string table", [](const KetrinFolder& k) { RebuildMainDbWithout(k, &fixture::MainDbContent::stringTable); },
     CantOpenCopy},
    {"no volume table", [](const KetrinFolder& k) { RebuildMainDbWithout(k, &fixture::MainDbContent::volumeTable); },
     CantOpenCopy},
    {"no contentsign table", [](const KetrinFolder& k) { RebuildMainDbWithout(k, &fixture::MainDbContent::contentSignTable); },
     CantOpenCopy},
    {"no version.txt", [](const KetrinFolder& k) { k.Folder().RemoveDataFile("version.txt"); },
     [](const KetrinFolder& k) { return "Lumora 1.0\tCan't find " + k.Data() + "version.txt"; }},
};

class KetrinFailure : public ::testing::TestWithParam<int> {};

TEST_P(KetrinFailure, ShowsItsMessageEndsAndWritesNothing) {
    const FailureCase& c = kFailures[GetParam()];
    // Both roads: through the logo and directly.
    for (const QStringList& args : {QStringList(), QStringList{"x"}}) {
        KetrinFolder k;
        c.spoil(k);
        const RunResult run = k.RunToEnd(args, k.IdleThenEsc());
        const std::string where = std::string(c.name) + (args.isEmpty() ? " (logo)" : " (direct)");
        ASSERT_TRUE(run.finished) << where;
        EXPECT_FALSE(run.reachedIdle) << where;
        EXPECT_NE(run.exitCode, 0) << where;
        EXPECT_EQ(run.messages, QStringList{c.message(k)}) << where << ": " << run.messages.join('|').toStdString();
        EXPECT_TRUE(k.StoredSetting("DisplayMode").isEmpty()) << where;
        EXPECT_TRUE(k.StoredSetting("NotPlayLogoAviFlag").isEmpty()) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KetrinFailure, ::testing::Range(0, int(std::size(kFailures))),
                         [](const auto& info) {
                             std::string name = kFailures[info.param].name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// ---- Bad input the program lives with ---------------------------------------------------

struct SurvivableCase {
    const char* name;
    std::function<void(const KetrinFolder&)> spoil;
    const char* quit;  // how the test ends the run
};

const SurvivableCase kSurvivable[] = {
    {"malformed version.txt lines",
     [](const KetrinFolder& k) {
         k.Folder().WriteDataFile("version.txt", "no comma here\n\n   \nkjv,kjv,King James Version\n,,,,,,\n"
                                                 "kjv,kjv,King James Version,kjv,0,0,0\n");
         // The pane shows the one whole line; the others name no database.
         k.SetSetting("Version1", "3");
     },
     "key:Escape"},
    {"no hzsign table",
     [](const KetrinFolder& k) {
         fixture::MainDbContent c;
         c.hzSignTables = false;
         RebuildMainDb(k, c);
     },
     "key:Escape"},
    {"no pysign.txt", [](const KetrinFolder& k) { k.Folder().RemoveDataFile("pysign.txt"); }, "key:Escape"},
    {"garbage settings",
     [](const KetrinFolder& k) {
         for (const char* key : {"DisplayMode", "WinRate1", "WinRate2", "Volume1", "Chapter1", "FontSize1",
                                 "CurMarkColor", "SelBibleAreaId", "NotPlayLogoAviFlag"})
             k.SetSetting(key, "#%&garbage");
         k.SetSetting("LoadTipsFlag", "maybe");
         k.SetSetting("DisplayMode", "99999");
     },
     // "LoadTipsFlag" falls back to true: the tips at start must not keep Esc from quitting.
     "key:Escape"},
};

class KetrinSurvives : public ::testing::TestWithParam<int> {};

TEST_P(KetrinSurvives, RunsToIdleAndQuitsNormally) {
    const SurvivableCase& c = kSurvivable[GetParam()];
    KetrinFolder k;
    c.spoil(k);
    const RunResult run = k.RunToEnd({}, k.IdleThen(c.quit));
    ASSERT_TRUE(run.finished) << c.name;
    EXPECT_TRUE(run.reachedIdle) << c.name;
    EXPECT_EQ(run.exitCode, 0) << c.name;
    EXPECT_TRUE(run.messages.isEmpty()) << c.name << ": " << run.messages.join('|').toStdString();
    EXPECT_EQ(k.StoredSetting("DisplayMode"), "1") << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, KetrinSurvives, ::testing::Range(0, int(std::size(kSurvivable))),
                         [](const auto& info) {
                             std::string name = kSurvivable[info.param].name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
