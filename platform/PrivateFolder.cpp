#include "platform/PrivateFolder.h"

#include "platform/System.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QByteArray Native(const QString& folder) {
    QString path = folder;
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    return QFile::encodeName(path);
}

}  // namespace

bool IsPrivateFolder(const QString& folder) {
    if (folder.isEmpty()) return false;
    struct stat info {};
    // lstat: a link in the folder's place is never taken for the folder.
    if (::lstat(Native(folder).constData(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

bool MakePrivateFolder(const QString& folder, QString* reason) {
    if (folder.isEmpty()) return false;
    const QByteArray path = Native(folder);
    if (::mkdir(path.constData(), 0700) == 0) {
        // The umask may have taken the owner's own rights.
        if (::chmod(path.constData(), 0700) == 0 && IsPrivateFolder(folder)) return true;
        if (reason) *reason = SystemReason(errno);
        return false;
    }
    const int error = errno;
    if (error == EEXIST && IsPrivateFolder(folder)) return true;
    if (reason)
        *reason = error == EEXIST ? QStringLiteral("the name is taken by another user's folder, a link or a file")
                                  : SystemReason(error);
    return false;
}

bool IsTakenFromTheUser(const QString& folder) {
    struct stat info {};
    return !folder.isEmpty() && ::lstat(Native(folder).constData(), &info) == 0 && !IsPrivateFolder(folder);
}

QString MakeFreshPrivateFolder(const QString& prefix, QString* reason) {
    QByteArray pattern = QFile::encodeName(prefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        if (reason) *reason = SystemReason(errno);
        return QString();
    }
    return QFile::decodeName(pattern);
}

QString UserKeyedFolderName(const QString& prefix, const QString& key) {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return prefix + '-' + QString::number(::geteuid()) + '-' + QString::fromLatin1(hash);
}

namespace {
constexpr char kRuntimeFolderPrefix[] = "lumora-runtime-";

// The folder that stands, made by the one RunsRuntimeFolder there is, the
// run's hold on it (-1: none), and the session's XDG_RUNTIME_DIR it stands
// in for (null: unset).
struct RuntimeFolderState {
    QTemporaryDir* folder = nullptr;
    int hold = -1;
    std::optional<QByteArray> sessionsFolder;
};

RuntimeFolderState& RuntimeFolderModule() {
    static RuntimeFolderState state;
    return state;
}

void RemoveRuntimeFolder(QTemporaryDir& folder) {
    RuntimeFolderState& s = RuntimeFolderModule();
    if (qgetenv("XDG_RUNTIME_DIR") == QFile::encodeName(folder.path())) {
        if (s.sessionsFolder)
            qputenv("XDG_RUNTIME_DIR", *s.sessionsFolder);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    folder.remove();
    s.folder = nullptr;
    if (s.hold >= 0) ::close(s.hold);
    s.hold = -1;
}

// An open descriptor of `folder`, which the system closes however the
// process ends (SIGKILL too), and which started programs do not inherit.
int OpenFolder(const QString& folder) {
    return ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// How a run's hold on its fresh folder went: held, taken from under it by
// another start's clearing (which had its lock first), or not to be had on
// this filesystem (no start clears it then either).
enum class Hold { Held, Taken, NoLocks };

Hold HoldFolder(const QString& folder, int& hold) {
    hold = OpenFolder(folder);
    if (hold < 0) return Hold::Taken;
    if (::flock(hold, LOCK_EX | LOCK_NB) != 0) {
        const bool taken = errno == EWOULDBLOCK;
        ::close(hold);
        hold = -1;
        return taken ? Hold::Taken : Hold::NoLocks;
    }
    // Cleared between its making and the lock: the name may be gone or made anew.
    struct stat held {}, named {};
    if (::fstat(hold, &held) == 0 && ::lstat(Native(folder).constData(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        return Hold::Held;
    ::close(hold);
    hold = -1;
    return Hold::Taken;
}

// What the program's libraries put in a run's runtime folder: the sound
// library's folder, which it makes (private, empty) as it looks for a
// server there. (A server it started would keep its socket in it: such a
// folder is no longer only the library's.)
constexpr char kSoundLibrarysFolder[] = "pulse";

// Whether `folder` holds nothing, or nothing but the sound library's folder
// as the library makes it.
bool HoldsOnlyWhatLibrariesPut(const QString& folder) {
    const QDir::Filters all = QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList names = QDir(folder).entryList(all);
    if (names.isEmpty()) return true;
    const QString sound = folder + '/' + kSoundLibrarysFolder;
    return names == QStringList{kSoundLibrarysFolder} && IsPrivateFolder(sound) && QDir(sound).isEmpty(all);
}

// Removes the runtime folders in `temp` that runs of this user's left when
// killed: private, held by no run, and empty or holding only what the
// program's libraries put there, which goes with them. Another user's, a
// link, one open to others or one that holds anything else stays.
void ClearRuntimeFoldersOfGoneRuns(const QString& temp) {
    const QDir dir(temp);
    const QStringList names = dir.entryList({QString(kRuntimeFolderPrefix) + '*'},
                                            QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString folder = dir.filePath(name);
        if (!IsPrivateFolder(folder)) continue;
        const int fd = OpenFolder(folder);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && HoldsOnlyWhatLibrariesPut(folder)) {
            // rmdir takes an empty folder alone.
            ::rmdir(Native(folder + '/' + kSoundLibrarysFolder).constData());
            ::rmdir(Native(folder).constData());
        }
        ::close(fd);
    }
}

// A D-Bus address's escaping of a path: bytes other than these go as %XX.
QByteArray DBusEscaped(const QByteArray& path) {
    QByteArray escaped;
    for (const char c : path) {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_/.\\*", c))
            escaped += c;
        else
            escaped += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    }
    return escaped;
}

// The machine's id as the sound library reads it for its folder's name: the
// first line of the first machine-id file that opens, else the host's name.
QString SoundLibrarysMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = file.readLine(33).trimmed();
        if (!line.isEmpty()) return QString::fromUtf8(line);
        break;
    }
    return QSysInfo::machineHostName();
}

// Where the sound library keeps a user's server's socket when no runtime
// folder is named: "<machine id>-runtime" in its configuration folder, a
// link to a folder in the temporary folder that it takes only when that is
// a real folder of the user's with mode 0700. "" where there is none such
// (no server was started so): the library would find none there either.
QString SoundLibrarysFallbackFolder() {
    const QString config = qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME") ? QDir::homePath() + "/.config"
                                                                          : qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString target = QFileInfo(config + "/pulse/" + SoundLibrarysMachineId() + "-runtime").symLinkTarget();
    struct stat info {};
    if (target.isEmpty() || ::lstat(Native(target).constData(), &info) != 0) return QString();
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700 ? target : QString();
}

// The sound library looks for the user's server in the runtime folder the
// session names (under "pulse"), or, where it names none, in a fallback of
// its own. Once a folder of the run's own stands in, it is led to the same
// place through its own variable (where the session set none).
void KeepFindingSessionsSoundServer(const std::optional<QString>& named) {
    if (!qEnvironmentVariableIsEmpty("PULSE_RUNTIME_PATH")) return;
    const QString folder = named ? QDir(*named).absolutePath() + "/pulse" : SoundLibrarysFallbackFolder();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(folder));
}

// The session's bus, whose socket the libraries look for in the runtime
// folder the session named: found there still, through its own variable
// (where the session set none), once a folder of the run's own stands in
// for it. Its programs find it as before, from the variable they get back.
void KeepFindingSessionBus(const QString& named) {
    const QString folder = QDir(named).absolutePath();
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && QFileInfo::exists(folder + "/bus"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + DBusEscaped(QFile::encodeName(folder + "/bus")));
}
}  // namespace

RunsRuntimeFolder::RunsRuntimeFolder(const QString& pattern) {
    // Another start clears a fresh folder only before its run holds it:
    // such a run makes another (a few times at most).
    int hold = -1;
    Hold held = Hold::Taken;
    for (int tries = 0; tries < 5 && held == Hold::Taken; ++tries) {
        // QTemporaryDir makes it readable by the owner alone, as the toolkit wants it.
        folder_.emplace(pattern);
        if (!folder_->isValid()) break;
        held = HoldFolder(folder_->path(), hold);
        if (held == Hold::Taken) folder_->setAutoRemove(false);  // the name is no longer this run's
    }
    if (held == Hold::Taken) {
        folder_.reset();
        return;
    }
    RuntimeFolderState& s = RuntimeFolderModule();
    s.folder = &*folder_;
    s.hold = hold;
    s.sessionsFolder.reset();
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) s.sessionsFolder = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder_->path()));
}

RunsRuntimeFolder::~RunsRuntimeFolder() {
    if (folder_ && RuntimeFolderModule().folder == &*folder_) RemoveRuntimeFolder(*folder_);
}

void RemoveRunsRuntimeFolder() {
    if (QTemporaryDir* folder = RuntimeFolderModule().folder) RemoveRuntimeFolder(*folder);
}

std::unique_ptr<RunsRuntimeFolder> PrivateRuntimeFolderWhenNone() {
    const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!named.isEmpty() && ToolkitTakesRuntimeFolder(named)) return nullptr;
    const bool unset = !qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    ClearRuntimeFoldersOfGoneRuns(QDir::tempPath());
    auto folder = std::make_unique<RunsRuntimeFolder>(QDir::tempPath() + '/' + kRuntimeFolderPrefix + "XXXXXX");
    if (!folder->Made()) return nullptr;
    // (An empty name leads the sound library to no server of the user's.)
    if (unset) KeepFindingSessionsSoundServer(std::nullopt);
    if (!named.isEmpty()) {
        KeepFindingSessionsSoundServer(named);
        KeepFindingSessionBus(named);
    }
    return folder;
}

QString RunsOwnRuntimeFolder() {
    const QTemporaryDir* folder = RuntimeFolderModule().folder;
    return folder ? folder->path() : QString();
}

QProcessEnvironment EnvironmentForChildren() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const RuntimeFolderState& s = RuntimeFolderModule();
    if (RunsOwnRuntimeFolder().isEmpty() || env.value("XDG_RUNTIME_DIR") != RunsOwnRuntimeFolder()) return env;
    if (s.sessionsFolder)
        env.insert("XDG_RUNTIME_DIR", QFile::decodeName(*s.sessionsFolder));
    else
        env.remove("XDG_RUNTIME_DIR");
    return env;
}

}  // namespace platform
