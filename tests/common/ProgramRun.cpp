/*
 * Runs a test build of the program as a child process in a folder of its own, and reads back what
 * it left behind. The constructor fills that folder; settings go straight into the settings file,
 * while environment entries and the user data folder are only remembered. StartUnder turns these
 * into the child's environment, so set them before a start. Run goes through Start, and Start
 * through StartUnder with an empty wrapper. The free functions below wait for a child or a file
 * and read logs, images and databases.
 */
#include "tests/common/ProgramRun.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QThread>

#include <sqlite3.h>

#include <csignal>
#include <sys/prctl.h>

namespace fixture {

namespace {
// Longer than the deadline of any step a run waits in (settle: 30 s), so
// that such a step says it waited in vain before the run is stopped.
constexpr int kRunTimeoutMs = 60000;
}

ProgramRun::ProgramRun(const VersionDbContent& kjv, const QString& edition)
    : edition_(edition), userData_(folder_.UserData()) {
    EnsureApp();
    // The test build of the program: the shipped one has no test hooks.
    const QString exe = qEnvironmentVariable("LUMORA_BUILD_DIR") + "/tests/programs/" + edition_;
    QFile::copy(exe, folder_.App() + edition_);
    QFile::setPermissions(folder_.App() + edition_, QFile::permissions(exe));
    WriteVersionDb(folder_.Data() + "kjv.idx", kjv);
}

void ProgramRun::SetSetting(const QString& key, const QString& value) const {
    // The destructor of QSettings writes the change out, so the file is up to date on return and a
    // program started next reads it.
    QSettings ini(folder_.Config() + "Lumora.ini", QSettings::IniFormat);
    ini.setValue(SettingsGroup() + key, value);
}

QString ProgramRun::StoredSetting(const QString& key) const {
    QSettings ini(folder_.Config() + "Lumora.ini", QSettings::IniFormat);
    return ini.value(SettingsGroup() + key).toString();
}

QString ProgramRun::SettingsGroup() const { return edition_.endsWith('2') ? "Lumora 2.0/" : "Lumora 1.0/"; }

// Entries are applied in the order given, so the last one for a key wins. A null value removes the
// variable, an empty one sets it to empty text.
void ProgramRun::SetEnvironment(const QString& key, const QString& value) { environment_.append({key, value}); }

// Nothing is created or copied here. The path is the one the child sees, which may exist only
// inside its wrapper's mounts.
void ProgramRun::UseUserDataFolder(const QString& folder) { userData_ = folder; }

QString ProgramRun::File(const QString& name) const { return folder_.App() + name; }

bool ProgramRun::WriteSettingsFile(const QByteArray& text) const {
    QFile ini(folder_.Config() + "Lumora.ini");
    return ini.open(QIODevice::WriteOnly) && ini.write(text) == text.size();
}

// Gives the platform text to pass to Start, or an empty one when the screen file could not be
// written in full.
QString ProgramRun::OffscreenScreen(int width, int height) const {
    const QString config = File("screen.json");
    QFile screen(config);
    const QByteArray json = QString(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                                .arg(width)
                                .arg(height)
                                .toUtf8();
    if (!screen.open(QIODevice::WriteOnly) || screen.write(json) != json.size()) return {};
    return "offscreen:configfile=" + config;
}

// Beside the settings folder, not through it: a run whose settings folder it may not pass through logs too.
QString ProgramRun::MessageBoxLog() const { return QDir::cleanPath(folder_.Config() + "../msgbox.log"); }

bool ProgramRun::MessageBoxShown() const { return QFile::exists(MessageBoxLog()); }

namespace {
QString BoxesShownFile(const ProgramFolder& folder) { return folder.Config() + "../boxes-shown"; }
QString BoxOkButtonsFile(const ProgramFolder& folder) { return folder.Config() + "../box-ok-buttons"; }
}  // namespace

void ProgramRun::ShowRealMessageBoxes() {
    // The null value takes out the log path that StartUnder puts in by default.
    SetEnvironment("LUMORA_MSGBOX_LOG", QString());
    // The namespace is spelled out because the members of the same name would hide these
    // functions.
    SetEnvironment("LUMORA_MSGBOX_SHOWN", fixture::BoxesShownFile(folder_));
    SetEnvironment("LUMORA_MSGBOX_OK", fixture::BoxOkButtonsFile(folder_));
}

QString ProgramRun::BoxesShownFile() const { return fixture::BoxesShownFile(folder_); }

QString ProgramRun::BoxOkButtonsFile() const { return fixture::BoxOkButtonsFile(folder_); }

void ProgramRun::LockNothingUnder(const QString& folder) {
    const QString shim = qEnvironmentVariable("LUMORA_BUILD_DIR") + "/tests/no_locks_shim.so";
    const QString preloaded = qEnvironmentVariable("LD_PRELOAD");
    // A library already preloaded stays in front of the shim instead of being replaced.
    SetEnvironment("LD_PRELOAD", preloaded.isEmpty() ? shim : preloaded + ":" + shim);
    // The shim compares with the resolved path of the open file, so links must be resolved here
    // too. The folder must exist by now: a missing one gives an empty path, and the shim then
    // refuses no lock.
    SetEnvironment("NO_LOCKS_UNDER", QFileInfo(folder).canonicalFilePath());
    // The sanitized programs: the shim comes before the sanitizers' runtime.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    SetEnvironment("ASAN_OPTIONS", (asan.isEmpty() ? QString() : asan + ":") + "verify_asan_link_order=0");
}

QStringList ProgramRun::BoxesShown() const {
    QFile shown(BoxesShownFile());
    if (!shown.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(shown.readAll()).split('\n', Qt::SkipEmptyParts);
}

void ProgramRun::Start(QProcess& process, const QString& actions, const QStringList& args,
                       const QString& platform) const {
    StartUnder(process, {}, actions, args, platform);
}

void ProgramRun::StartUnder(QProcess& process, const QStringList& wrapper, const QString& actions,
                            const QStringList& args, const QString& platform) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("LUMORA_CONFIG_DIR", folder_.Config());
    env.insert("LUMORA_DATA_DIR", userData_);
    env.insert("LUMORA_MSGBOX_LOG", MessageBoxLog());
    env.insert("LUMORA_LCID", "1033");
    env.insert("LUMORA_TEST_ACTIONS", actions);
    // A test that points its own process at another program folder would otherwise pass that on to
    // the child.
    env.remove("LUMORA_APP_DIR");
    // Comes after the defaults above, so that a run can replace or remove any of them.
    for (const auto& [key, value] : environment_) value.isNull() ? env.remove(key) : env.insert(key, value);
    process.setProcessEnvironment(env);
    // Killed with the test (a test runner's time limit): the program never
    // runs on alone, nor finds the test's X server gone.
    process.setChildProcessModifier([before = process.childProcessModifier()] {
        // Setting a modifier replaces the previous one, so the caller's is called from here. This
        // runs in the child between fork and exec, where only async-signal-safe calls are allowed.
        if (before) before();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
    if (wrapper.isEmpty()) {
        process.setProgram(folder_.App() + edition_);
        process.setArguments(args);
    } else {
        process.setProgram(wrapper.first());
        // With the wrapper "unshare -rm sh", unshare is the program and its arguments are -rm, sh,
        // the executable's path, then args.
        process.setArguments(wrapper.mid(1) + QStringList{folder_.App() + edition_} + args);
    }
    process.start();
}

// Gives the exit code, or -1 when the program did not start, crashed or ran out of time.
int ProgramRun::Run(const QString& actions, const QStringList& args) const {
    QProcess process;
    // The program's own word on a wait that ran out shows in the test's output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Start(process, actions, args);
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Counts dark pixels (grey below 150) and the bands of neighbouring rows that hold some. Rows with
// 0, 3, 2, 0 and 4 dark pixels give 9 pixels in 2 bands. The area must lie within the image.
Ink InkIn(const QImage& face, const QRect& area) {
    Ink ink;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int row = 0;
        for (int x = area.left(); x <= area.right(); ++x) row += qGray(face.pixel(x, y)) < 150;
        ink.pixels += row;
        if (row > 0 && !inBand) ++ink.bands;
        inBand = row > 0;
    }
    return ink;
}

bool WaitForFile(const QString& path, int ms) {
    const QDeadlineTimer deadline(ms);
    // Looked at before the deadline, so a file already there counts even with 0 ms. Existence
    // alone is awaited: its writer may not have finished.
    while (!QFile::exists(path)) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(10);
    }
    return true;
}

int Finish(QProcess& process, int ms) {
    if (!process.waitForFinished(ms)) {
        process.kill();
        process.waitForFinished(5000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList LoggedMessages(const ProgramRun& run) {
    QFile log(run.MessageBoxLog());
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

QStringList Boxes(const ProgramRun& run) {
    QStringList boxes;
    for (const QString& line : LoggedMessages(run)) {
        // A line with a tab opens a new box, and the text up to the first tab is dropped; a line
        // without one continues the box before. "x\tSaved", "twice", "y\tDone" give "Saved\ntwice"
        // and "Done".
        if (line.contains('\t') || boxes.isEmpty()) boxes << line.section('\t', 1);
        else boxes.last() += '\n' + line;
    }
    return boxes;
}

// Empty only when the file cannot be opened; a file of no bytes still has a digest.
QByteArray FileDigest(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

QString EntriesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(' ');
}

// Gives an empty text on success, else the error. Opening creates a missing database file, and
// statements completed before a failing one stay in effect unless a transaction encloses them.
QString RunSql(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    QString error;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) error = "cannot open";
    char* message = nullptr;
    if (error.isEmpty() && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
        error = QString::fromUtf8(message ? message : "failed");
    sqlite3_free(message);
    // Needed after a failed open too, since SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return error;
}

}  // namespace fixture
