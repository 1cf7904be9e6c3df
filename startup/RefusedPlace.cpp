#include "startup/RefusedPlace.h"

#include "platform/Settings.h"
#include "platform/System.h"
#include "startup/UserDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

struct PlaceFinding {
    enum Kind {
        Lacks,               // a permission the user lacks (`lacks`); `chownFirst`: the place is another user's (`owner`)
        NotYours,            // another user's place the program advises no change of (`owner`)
        ReadOnlyFilesystem,  // on a filesystem mounted read-only (`mount`)
        NotAFolder,          // stands where the path needs a folder
        DiskFull,            // its disk has no room (`mount`)
    };
    Kind kind = Lacks;
    QByteArray path;  // where its links lead
    mode_t lacks = 0;  // what the user lacks now
    mode_t chmod = 0;  // what a chmod must give (after the chown, with `chownFirst`)
    bool chownFirst = false;
    QString owner;
    QString mount;
    PlaceOf of = PlaceOf::Data;  // whose need found it
    // With `chownFirst`: the program's own folder, which may not be searched,
    // is given with all it holds (what a run with sudo left in it).
    bool whole = false;
};

struct PlaceReading {
    QList<PlaceFinding> findings;  // in the order of the walk; a place found twice is said once
};

// The program's own files, in its settings and data folders.
constexpr const char* kOwnFiles[] = {"Lumora.ini", "system.ini", "vorla.idx", "Lumora.lock", "Lumora.tmp"};

// Interface texts, with the English said where the loaded texts lack them.
struct Words {
    int code;
    const char* english;
};
constexpr Words kRunThese{547, "Run these commands, in this order, then try again:"};
constexpr Words kLacks{548, "No permission to %1:"};
constexpr Words kRead{549, "read"};
constexpr Words kWrite{550, "write"};
constexpr Words kSearch{551, "enter"};
constexpr Words kChownFirst{552, "This place belongs to the user %1, not to you (%2): only its owner or the "
                                 "administrator can change its permissions, so sudo chown gives it to you first."};
constexpr Words kNotYours{553, "This place belongs to the user %1, not to you (%2), and it is not one of this "
                               "program's own files or folders in your home folder, so no change of its owner or "
                               "permissions is advised: set %3 to a folder of your own, or ask its owner to let "
                               "you use it."};
constexpr Words kReadOnly{554, "The filesystem is read-only (mount point: %1):"};
// The system's reasons' own advice (startup/SystemReasons.cpp), said the same in every box.
constexpr Words kReadOnlyAdvice{413, "Mount the filesystem writable, or use a folder on another disk."};
constexpr Words kNotAFolder{418, "A part of the path is not a folder"};
constexpr Words kNotAFolderAdvice{419, "Remove or rename the file that takes the folder's name, or use another folder."};
constexpr Words kDiskFull{558, "The disk is full (mount point: %1):"};
constexpr Words kDiskFullAdvice{415, "Make room on the disk, then try again."};

QString Say(const Words& words, const TextSource& text) {
    const QString local = text ? text(words.code) : QString();
    return local.isEmpty() ? QString::fromUtf8(words.english) : local;
}

const char* VariableOf(PlaceOf of) { return of == PlaceOf::Settings ? "LUMORA_CONFIG_DIR" : "LUMORA_DATA_DIR"; }

QString UserName(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid)) return QFile::decodeName(entry->pw_name);
    return QString::number(uid);
}

QByteArray Joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QByteArray Resolved(const QByteArray& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.constData(), resolved) ? QByteArray(resolved) : path;
}

// `path`, made absolute, as the user finds it (the part that is there resolved).
QByteArray Canonical(const QString& path) {
    return platform::ResolvedAsFarAsThere(QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path))));
}

bool Under(const QByteArray& path, const QByteArray& folder) {
    return path.size() > folder.size() && path.startsWith(folder) && (folder.endsWith('/') || path[folder.size()] == '/');
}

// The user's own home, where links lead: the home folder the program uses,
// where the user owns it; "" else (another user's home, root's, or none).
QByteArray OwnHome() {
    const QByteArray home = Resolved(QFile::encodeName(QDir::homePath()));
    struct stat info {};
    if (home.isEmpty() || home == "/" || ::stat(home.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return QByteArray();
    return home;
}

// The program's settings and data folders, as the user finds them.
QList<QByteArray> ProgramFolders() {
    QList<QByteArray> folders;
    for (const QString& folder : {settings::ConfigFolder(), platform::UserDataFolder()})
        if (!folder.isEmpty()) folders << Canonical(folder);
    return folders;
}

// Whether `path` (resolved) is one of the program's own places within the
// user's own home: the only places a chown is advised for.
bool MayAdviseChown(const QByteArray& path) {
    const QByteArray home = OwnHome();
    if (home.isEmpty() || !Under(path, home)) return false;
    const qsizetype slash = path.lastIndexOf('/');
    for (const QByteArray& own : ProgramFolders()) {
        // The folder itself, or one made for it between the home and it.
        if (path == own || Under(own, path)) return true;
        if (path.left(slash > 0 ? slash : 1) != own) continue;
        for (const char* name : kOwnFiles)
            if (path.mid(slash + 1) == name) return true;
    }
    return false;
}

// The mount point of the filesystem `path` (resolved) lies on, from the
// process's mount table: the longest mount point above it.
QString MountPointOf(const QByteArray& path) {
    QFile table("/proc/self/mountinfo");
    QByteArray best = "/";
    if (!table.open(QIODevice::ReadOnly)) return QStringLiteral("/");
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5) continue;
        // Blanks and the like are written as octal escapes ("\040").
        QByteArray point;
        const QByteArray& raw = fields[4];
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 3 < raw.size()) {
                point += char(raw.mid(i + 1, 3).toInt(nullptr, 8));
                i += 3;
            } else {
                point += raw[i];
            }
        }
        if ((path == point || Under(path, point)) && point.size() >= best.size()) best = point;
    }
    return QFile::decodeName(best);
}

bool DiskFull(const QByteArray& path) {
    struct statvfs disk {};
    if (::statvfs(path.constData(), &disk) != 0 || disk.f_blocks == 0) return false;
    const auto available = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    return available == 0 || (disk.f_files != 0 && disk.f_favail == 0);
}

class Walk {
public:
    explicit Walk(PlaceReading& reading) : reading_(reading) {}

    void Read(const PlaceNeed& need) {
        of_ = need.of;
        const QByteArray path = need.path;
        QByteArray at = "/";
        const QList<QByteArray> parts = path.split('/');
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts[i].isEmpty()) continue;
            if (!Check(at, S_IXUSR)) {
                // Nothing under it can be looked at: the program's own folder, given
                // to the user, is given whole, with what a run with sudo left in it.
                MarkWhole(at);
                return;
            }
            const bool last = i == parts.size() - 1;
            const QByteArray next = Joined(at, parts[i]);
            struct stat info {};
            if (::stat(next.constData(), &info) != 0) {
                // Made from the nearest folder that is there, which takes the new entry.
                if (errno == ENOENT && need.folder) Check(at, S_IWUSR | S_IXUSR);
                return;
            }
            if ((!last || need.folder) && !S_ISDIR(info.st_mode)) {
                Add({PlaceFinding::NotAFolder, Resolved(next)});
                return;
            }
            at = Resolved(next);
        }
        Check(at, need.bits);
    }

private:
    // Whether `at` grants `bits`: what it lacks is added as a finding.
    bool Check(const QByteArray& at, mode_t bits) {
        mode_t lacks = 0;
        bool readOnly = false;
        for (const auto& [bit, mode] : {std::pair{S_IRUSR, R_OK}, std::pair{S_IWUSR, W_OK}, std::pair{S_IXUSR, X_OK}}) {
            if (!(bits & bit) || ::faccessat(AT_FDCWD, at.constData(), mode, AT_EACCESS) == 0) continue;
            // EPERM (an immutable file) is no mode a chmod or chown could give.
            if (errno == EROFS) readOnly = true;
            else if (errno == EACCES) lacks |= bit;
        }
        // A file whose owner took every write permission away is not written,
        // even where the system would let the superuser.
        struct stat info {};
        if ((bits & S_IWUSR) && !readOnly && ::stat(at.constData(), &info) == 0 && S_ISREG(info.st_mode) &&
            !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
            lacks |= S_IWUSR;
        if (readOnly) Add({PlaceFinding::ReadOnlyFilesystem, at, 0, 0, false, QString(), MountPointOf(at)});
        if (lacks) AddLack(at, lacks);
        if (!readOnly && (bits & S_IWUSR) && DiskFull(at))
            Add({PlaceFinding::DiskFull, at, 0, 0, false, QString(), MountPointOf(at)});
        return !readOnly && !lacks;
    }

    void AddLack(const QByteArray& at, mode_t lacks) {
        struct stat info {};
        if (::stat(at.constData(), &info) != 0 || info.st_uid == ::geteuid()) {
            Add({PlaceFinding::Lacks, at, lacks, lacks});
            return;
        }
        const QString owner = UserName(info.st_uid);
        if (!MayAdviseChown(at)) {
            Add({PlaceFinding::NotYours, at, lacks, 0, false, owner});
            return;
        }
        // Once the user's, the place grants its owner's bits: a chmod gives what they lack.
        Add({PlaceFinding::Lacks, at, lacks, lacks & ~mode_t(info.st_mode & S_IRWXU), true, owner});
    }

    void MarkWhole(const QByteArray& folder) {
        for (PlaceFinding& known : reading_.findings)
            if (known.path == folder && known.chownFirst && ProgramFolders().contains(folder)) known.whole = true;
    }

    // A place found again adds only what it lacks besides.
    void Add(const PlaceFinding& finding) {
        for (PlaceFinding& known : reading_.findings) {
            if (known.kind != finding.kind || known.path != finding.path) continue;
            known.lacks |= finding.lacks;
            known.chmod |= finding.chmod;
            return;
        }
        reading_.findings << finding;
        reading_.findings.last().of = of_;
    }

    PlaceReading& reading_;
    PlaceOf of_ = PlaceOf::Data;
};

QString BitWords(mode_t bits, const TextSource& text) {
    QStringList words;
    if (bits & S_IRUSR) words << Say(kRead, text);
    if (bits & S_IWUSR) words << Say(kWrite, text);
    if (bits & S_IXUSR) words << Say(kSearch, text);
    return words.join(QStringLiteral("、"));
}

QString BitLetters(mode_t bits) {
    QString letters;
    if (bits & S_IRUSR) letters += 'r';
    if (bits & S_IWUSR) letters += 'w';
    if (bits & S_IXUSR) letters += 'x';
    return letters;
}

QString SayFinding(const PlaceFinding& f, const TextSource& text) {
    const QString place = QFile::decodeName(f.path);
    const QString me = UserName(::geteuid()), variable = QString::fromLatin1(VariableOf(f.of));
    switch (f.kind) {
    case PlaceFinding::Lacks:
        return Say(kLacks, text).arg(BitWords(f.lacks, text)) + "\n" + place +
               (f.chownFirst ? "\n" + Say(kChownFirst, text).arg(f.owner, me) : QString());
    case PlaceFinding::NotYours:
        return Say(kLacks, text).arg(BitWords(f.lacks, text)) + "\n" + place + "\n" +
               Say(kNotYours, text).arg(f.owner, me, variable);
    case PlaceFinding::ReadOnlyFilesystem:
        return Say(kReadOnly, text).arg(f.mount) + "\n" + place + "\n" + Say(kReadOnlyAdvice, text);
    case PlaceFinding::NotAFolder:
        return Say(kNotAFolder, text) + QStringLiteral("：\n") + place + "\n" + Say(kNotAFolderAdvice, text);
    case PlaceFinding::DiskFull:
        return Say(kDiskFull, text).arg(f.mount) + "\n" + place + "\n" + Say(kDiskFullAdvice, text);
    }
    return QString();
}

// Every place of the program's: the lock file and the data file in the data
// folder, the settings file in the settings folder.
QList<PlaceNeed> ProgramPlaces() {
    QList<PlaceNeed> needs;
    if (!platform::UserDataFolder().isEmpty())
        needs << FileToReadAndWrite(platform::InstanceLock::DefaultPath(), PlaceOf::Data)
              << FileToReadAndWrite(UserMainDbPath(), PlaceOf::Data);
    if (const QString settings = settings::SettingsFile(); !settings.isEmpty())
        needs << FileToReadAndWrite(settings, PlaceOf::Settings);
    return needs;
}

// The commands the reading advises, in the order they must run: every chown, then every chmod.
QStringList AdvisedCommands(const PlaceReading& reading) {
    QStringList chowns, chmods;
    const QString me = ShellWordOf(QFile::encodeName(UserName(::geteuid())));
    for (const PlaceFinding& f : reading.findings) {
        if (f.kind != PlaceFinding::Lacks) continue;
        if (f.chownFirst) chowns << "sudo chown " + (f.whole ? QStringLiteral("-R ") : QString()) + me + " " + ShellWordOf(f.path);
        if (f.chmod) chmods << "chmod u+" + BitLetters(f.chmod) + " " + ShellWordOf(f.path);
    }
    return chowns + chmods;
}

}  // namespace

QString ShellWordOf(const QByteArray& bytes) {
    static const QByteArray kPlain = "/._-+,:@%=";
    bool plain = !bytes.isEmpty();
    for (const char c : bytes)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kPlain.contains(c)))
            plain = false;
    if (plain) return QString::fromLatin1(bytes);
    // Quoted; a byte that is no UTF-8 is given by printf (as octal), which
    // every POSIX shell joins to the word.
    QString word = "'";
    qsizetype i = 0;
    while (i < bytes.size()) {
        // The longest stretch that decodes whole.
        qsizetype end = i;
        while (end < bytes.size()) {
            const unsigned char c = bytes[end];
            const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
            if (length == 0 || end + length > bytes.size()) break;
            const QString decoded = QString::fromUtf8(bytes.mid(end, length));
            if (decoded.contains(QChar::ReplacementCharacter)) break;
            end += length;
        }
        word += QString::fromUtf8(bytes.mid(i, end - i)).replace("'", "'\\''");
        if (end < bytes.size()) {
            word += QStringLiteral("'\"$(printf '\\%1')\"'").arg(uint(uchar(bytes[end])), 3, 8, QChar('0'));
            ++end;
        }
        i = end;
    }
    return word + "'";
}

QString MountPointOf(const QString& path) { return MountPointOf(Canonical(path)); }

QList<PlaceNeed> FileToReadAndWrite(const QString& file, PlaceOf of) {
    // The folder where its links lead: the files beside it are made there.
    const QByteArray real = Canonical(file);
    const qsizetype slash = real.lastIndexOf('/');
    return {{real.left(slash > 0 ? slash : 1), S_IWUSR | S_IXUSR, true, of}, {real, S_IRUSR | S_IWUSR, false, of}};
}

QList<PlaceNeed> FolderToMakeAndWrite(const QString& folder, PlaceOf of) {
    return {{Canonical(folder), S_IWUSR | S_IXUSR, true, of}};
}

QString SayRefusedPlaces(const QList<PlaceNeed>& needs, const TextSource& text) {
    PlaceReading reading;
    Walk walk(reading);
    for (const PlaceNeed& need : needs + ProgramPlaces()) walk.Read(need);
    QStringList paragraphs;
    for (const PlaceFinding& f : reading.findings) paragraphs << SayFinding(f, text);
    const QStringList commands = AdvisedCommands(reading);
    if (!commands.isEmpty()) paragraphs << Say(kRunThese, text) + "\n" + commands.join('\n');
    return paragraphs.join('\n');
}
