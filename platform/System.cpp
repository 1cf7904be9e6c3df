#include "platform/System.h"

#include "platform/PrivateFolder.h"

#include "platform/CodePage.h"
#include "platform/FileLock.h"
#include "platform/ProgramHooks.h"
#include "platform/QuitFromOutside.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRegion>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QTranslator>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <vector>

namespace platform {
namespace {

// The outline drawn for a drag: thin, input-transparent, above everything.
class DragFrameOverlay : public QWidget {
public:
    DragFrameOverlay()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void Place(const QRect& rect) {
        QRect normal = rect.normalized();
        if (normal.width() < 1) normal.setWidth(1);
        if (normal.height() < 1) normal.setHeight(1);
        setGeometry(normal);
        // Only the rim is part of the window, so what lies under stays visible
        // without a compositor.
        QRegion outer(0, 0, normal.width(), normal.height());
        QRect inner(kThickness, kThickness, normal.width() - 2 * kThickness, normal.height() - 2 * kThickness);
        setMask(inner.isValid() ? outer.subtracted(QRegion(inner)) : outer);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));  // the dotted focus look
    }

private:
    static constexpr int kThickness = 2;
};

// Moves a window after the pointer while the left button stays down.
class MoveByHandFilter : public QObject {
public:
    MoveByHandFilter(QWidget* window, QPoint pointerStart, std::function<void()> onEnd)
        : window_(window), pointerStart_(pointerStart), windowStart_(window->pos()), onEnd_(std::move(onEnd)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseMove && event->type() != QEvent::MouseButtonRelease) return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (window_) window_->move(windowStart_ + (mouse->globalPosition().toPoint() - pointerStart_));
        bool released = event->type() == QEvent::MouseButtonRelease || !(mouse->buttons() & Qt::LeftButton);
        if (released && !done_) {
            done_ = true;
            deleteLater();  // the move ends with the button
            if (onEnd_) onEnd_();
        }
        return true;  // the window sees no mouse events while it is moved
    }

    bool Done() const { return done_; }

private:
    QPointer<QWidget> window_;
    QPoint pointerStart_;
    QPoint windowStart_;
    std::function<void()> onEnd_;
    bool done_ = false;
};

// The end of a move the window manager runs: the first sign that the button
// is up again (its release, or a move, hover or entry without it) while the
// window is the one moved.
class SystemMoveEndFilter : public QObject {
public:
    SystemMoveEndFilter(QWidget* window, std::function<void()> onEnd) : window_(window), onEnd_(std::move(onEnd)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_ || !window_) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != window_) return false;
        bool ended = false;
        switch (event->type()) {
            case QEvent::MouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonRelease:
                ended = true;
                break;
            case QEvent::MouseMove:
                ended = !(static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton);
                break;
            case QEvent::Enter:
            case QEvent::HoverMove:
            case QEvent::WindowActivate:
                ended = !(QGuiApplication::mouseButtons() & Qt::LeftButton);
                break;
            default:
                break;
        }
        if (ended) Finish();
        return false;
    }

    void Finish() {
        if (done_) return;
        done_ = true;
        deleteLater();
        if (onEnd_) onEnd_();
    }

private:
    QPointer<QWidget> window_;
    std::function<void()> onEnd_;
    bool done_ = false;
};

struct SystemState {
    int lcidOverride = 0;
    std::optional<QString> tempPathOverride;
    std::optional<QString> fallbackTempPathOverride;
    std::optional<QString> userDataOverride;
    DesktopOpener desktopOpener;
    ProcessLauncher processLauncher;
    std::unique_ptr<InstanceLock> instanceLock;
    int folderLockFd = -1;  // the folder's lock on the main database, where the lock file cannot serve
    bool hourglassOn = false;
    // Not owned by this static: it may outlive the application object.
    QPointer<DragFrameOverlay> dragFrame;
    QPointer<MoveByHandFilter> moveByHand;
    bool systemMoveAllowed = true;
};

SystemState& SystemModule() {
    static SystemState state;
    return state;
}

bool HasGuiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

// ---- Locale ----

int LcidFromLocaleName(const QString& name) {
    static const std::map<QString, int> table = {
        {"zh_TW", 1028}, {"zh_CN", 2052}, {"zh_HK", 3076}, {"zh_SG", 4100}, {"zh_MO", 5124},
        {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105}, {"en_NZ", 5129},
        {"de_DE", 1031}, {"fr_FR", 1036}, {"es_ES", 3082}, {"it_IT", 1040}, {"ja_JP", 1041},
        {"ko_KR", 1042}, {"nl_NL", 1043}, {"pt_BR", 1046}, {"pt_PT", 2070}, {"ru_RU", 1049},
    };
    QString key = name.section('.', 0, 0).section('@', 0, 0);  // "zh_TW.UTF-8" -> "zh_TW"
    auto found = table.find(key);
    return found == table.end() ? 0 : found->second;
}

QString ProcessLocaleName() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) return value;
    }
    return QStringLiteral("C");
}

int SystemDefaultLcid() {
    if (SystemModule().lcidOverride > 0) return SystemModule().lcidOverride;
    bool ok = false;
    int fromEnv = qEnvironmentVariable("LUMORA_LCID").toInt(&ok);
    if (ok && fromEnv > 0) return fromEnv;
    int lcid = LcidFromLocaleName(ProcessLocaleName());
    return lcid > 0 ? lcid : 1033;
}

void SetSystemLcidForTests(int lcid) { SystemModule().lcidOverride = lcid; }

namespace {

// The toolkit's translations of the menus, buttons and dialogs it shows
// itself, and of nothing else: the reason it gives for a failed file
// operation stays the system's words, as every other reason the program
// gives is.
class ToolkitWidgetsTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        static const QByteArrayList kShownByTheToolkit = {
            "QWidgetTextControl", "QLineEdit",   "QUnicodeControlCharacterMenu", "QScrollBar",
            "QPlatformTheme",     "QDialogButtonBox", "QMessageBox",        "QFontDialog", "QFontDatabase"};
        if (!context || !kShownByTheToolkit.contains(QByteArray(context))) return {};
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};

}  // namespace

bool UseToolkitLanguage(const QString& localeName) {
    if (!QCoreApplication::instance()) return false;
    // One translator for the run, owned by the application: it goes with it.
    static QPointer<QTranslator> translator;
    if (translator) QCoreApplication::removeTranslator(translator);
    else translator = new ToolkitWidgetsTranslator(QCoreApplication::instance());
    if (!translator->load("qtbase_" + localeName, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
    return QCoreApplication::installTranslator(translator);
}

// ---- Standard descriptors ----

void OpenClosedStandardDescriptors() {
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as those below it are open.
        const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

// ---- Folders ----

QString SystemTempPath() {
    if (SystemModule().tempPathOverride) return *SystemModule().tempPathOverride;
    return EnvironmentFileName("TMPDIR").value_or(QString());
}

QString FallbackTempPath() {
    if (SystemModule().fallbackTempPathOverride) return *SystemModule().fallbackTempPathOverride;
    return "/tmp";
}

void SetTempPathForTests(const std::optional<QString>& path) { SystemModule().tempPathOverride = path; }
void SetFallbackTempPathForTests(const std::optional<QString>& path) {
    SystemModule().fallbackTempPathOverride = path;
}

bool CanCreateFileIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(".lumora-XXXXXX"));
    return probe.open();  // removed again with `probe`
}

QString SystemReason(int error) { return QString::fromLocal8Bit(strerror(error)); }

QByteArray ResolvedAsFarAsThere(const QByteArray& path) {
    QByteArray there = path, rest;
    for (;;) {
        char resolved[PATH_MAX];
        if (::realpath(there.constData(), resolved)) {
            QByteArray shown(resolved);
            if (!rest.isEmpty()) shown += (shown.endsWith('/') ? QByteArray() : QByteArray("/")) + rest;
            return shown;
        }
        const qsizetype slash = there.lastIndexOf('/');
        if (slash <= 0) return path;
        rest = there.mid(slash + 1) + (rest.isEmpty() ? QByteArray() : '/' + rest);
        there.truncate(slash);
    }
}

namespace {

QByteArray PasswdHome() {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? QByteArray(entry->pw_dir) : QByteArray();
}

QString WithSlash(QString folder) {
    folder = QDir::fromNativeSeparators(folder);
    return folder.endsWith('/') ? folder : folder + '/';
}

// A value's bytes as a name; nullopt when the toolkit would name another file.
std::optional<QString> AsFileName(const QByteArray& bytes) {
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) != bytes) return std::nullopt;
    return decoded;
}

// The path without "." and ".." steps; ".." at the root is the root itself
// ("/../x" is "/x"), which the toolkit's cleaning keeps as it stands.
QString CleanPath(const QString& path) {
    QString clean = QDir::cleanPath(path);
    while (clean == "/.." || clean.startsWith("/../")) clean = clean.size() == 3 ? QStringLiteral("/") : clean.mid(3);
    return clean;
}

// The filesystem root is no one's home: the user's files never go there.
bool IsHome(const QByteArray& folder) {
    const QString name = QFile::decodeName(folder);
    return QDir::isAbsolutePath(name) && CleanPath(name) != "/";
}

UserFolder Unnamable(const QString& source, const QByteArray& bytes) {
    return {QString(), source + " names a folder whose name is not UTF-8 text (" + QFile::decodeName(bytes) + ")",
            FolderProblem::NotText};
}

// The folder the program's own variable names: a relative one under the
// current folder; never the root, where the user's files would lie among the
// system's.
UserFolder OwnVariableFolder(const UserFolderRule& rule, const QString& own, const QByteArray& currentBytes) {
    QString folder = own;
    if (!QDir::isAbsolutePath(folder)) {
        const auto current = AsFileName(currentBytes);
        if (currentBytes.isEmpty() || !current || !QDir::isAbsolutePath(*current))
            return {QString(),
                    QString("%1 names a folder inside the current folder, which cannot be named: "
                            "give the folder's full path")
                        .arg(rule.ownVariable),
                    FolderProblem::CurrentFolderUnnamable};
        folder = *current + "/" + folder;
    }
    folder = CleanPath(folder);
    if (folder == "/")
        return {QString(), QString("%1 names the filesystem root: name a folder of your own").arg(rule.ownVariable),
                FolderProblem::Root};
    return {WithSlash(folder), QString()};
}

QByteArray CurrentFolder() {
    char buffer[PATH_MAX + 1];
    return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray();
}

}  // namespace

std::optional<QString> EnvironmentFileName(const char* name) { return AsFileName(qgetenv(name)); }

UserFolder UserFolderFrom(const UserFolderRule& rule, const UserFolderSources& sources) {
    if (!sources.own.isEmpty()) {
        const auto own = AsFileName(sources.own);
        return own ? OwnVariableFolder(rule, *own, sources.current) : Unnamable(rule.ownVariable, sources.own);
    }
    if (QDir::isAbsolutePath(QFile::decodeName(sources.xdg))) {
        const auto xdg = AsFileName(sources.xdg);
        if (!xdg) return Unnamable(rule.xdgVariable, sources.xdg);
        return {WithSlash(CleanPath(*xdg + "/Lumora")), QString()};
    }
    const bool fromEnvironment = IsHome(sources.home);
    const QByteArray& homeBytes = fromEnvironment ? sources.home : sources.passwdHome;
    if (!IsHome(homeBytes))
        return {QString(), QString("no home folder: set HOME or %1").arg(rule.ownVariable), FolderProblem::NoHome};
    const auto home = AsFileName(homeBytes);
    if (!home) return Unnamable(fromEnvironment ? "HOME" : "the user database's home", homeBytes);
    return {WithSlash(CleanPath(*home + "/" + rule.underHome)), QString(), FolderProblem::None, CleanPath(*home)};
}

UserFolder ChooseUserFolder(const UserFolderRule& rule) {
    UserFolderSources sources{qgetenv(rule.ownVariable), qgetenv(rule.xdgVariable), qgetenv("HOME"), {}};
    // The user database is asked only when the environment names no home
    // (settings are looked up many times a run).
    if (!IsHome(sources.home)) sources.passwdHome = PasswdHome();
    if (!sources.own.isEmpty() && !sources.own.startsWith('/')) sources.current = CurrentFolder();
    return UserFolderFrom(rule, sources);
}

QString UserDataFolderFrom(const QString& lumoraDataDir, const QString& xdgDataHome, const QString& home,
                           const QString& passwdHome) {
    return UserFolderFrom(kUserDataRule, {QFile::encodeName(lumoraDataDir), QFile::encodeName(xdgDataHome),
                                          QFile::encodeName(home), QFile::encodeName(passwdHome)})
        .path;
}

QString UserDataFolder() {
    if (SystemModule().userDataOverride) return WithSlash(*SystemModule().userDataOverride);
    return ChooseUserFolder(kUserDataRule).path;
}

QString UserDataFolderProblem() {
    if (SystemModule().userDataOverride) return QString();
    return ChooseUserFolder(kUserDataRule).problem;
}

FolderProblem UserDataFolderProblemKind() {
    if (SystemModule().userDataOverride) return FolderProblem::None;
    return ChooseUserFolder(kUserDataRule).kind;
}

QString UserDataFolderHome() {
    if (SystemModule().userDataOverride) return QString();
    return ChooseUserFolder(kUserDataRule).home;
}

void SetUserDataFolderForTests(const std::optional<QString>& folder) { SystemModule().userDataOverride = folder; }

namespace {

// Why `path`, which mkdir found taken, is no folder: the system's reason for
// following its name (a loop of links, a link to nothing), else ENOTDIR for
// a file or the like standing there; 0 when it is a folder.
int NotAFolderError(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

bool MakeUserDataFolder(QString* reason) {
    const QString folder = UserDataFolder();
    if (folder.isEmpty()) return false;
    if (QFileInfo(folder).isDir()) return true;
    // Built from the root down: a relative name would be made there.
    if (!QDir::isAbsolutePath(folder)) {
        if (reason) *reason = SystemReason(EINVAL);
        return false;
    }
    // Made a level at a time, so that the level that fails gives the reason.
    const QStringList levels = QDir::cleanPath(folder).split('/', Qt::SkipEmptyParts);
    QString path;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        path += '/' + levels[i];
        const mode_t mode = i + 1 == levels.size() ? 0700 : 0777;  // the system's umask applies to the folders above
        if (::mkdir(QFile::encodeName(path).constData(), mode) == 0 || errno == EEXIST) continue;
        if (reason) *reason = SystemReason(errno);
        return false;
    }
    if (const int error = NotAFolderError(folder)) {
        if (reason) *reason = SystemReason(error);
        return false;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// ---- Clipboard ----

void ClipboardClear() {
    if (HasGuiApplication()) QGuiApplication::clipboard()->clear();
}

void ClipboardSetText(const QString& programText) {
    if (HasGuiApplication()) QGuiApplication::clipboard()->setText(codepage::ToUnicode(programText));
}

QString ClipboardGetText() {
    if (!HasGuiApplication()) return {};
    return codepage::ToProgramText(QGuiApplication::clipboard()->text());
}

// ---- The environment ----

namespace {

// The variables set for this process alone.
QStringList& OwnVariables() {
    static QStringList names;
    return names;
}

// The environment a program this one starts gets: the children's (without
// the run's own runtime folder) less what was set for this process alone.
QProcessEnvironment ChildEnvironment() {
    QProcessEnvironment environment = EnvironmentForChildren();
    for (const QString& name : OwnVariables()) environment.remove(name);
    return environment;
}

}  // namespace

void SetOwnEnvironmentVariable(const char* name, const QByteArray& value) {
    if (!OwnVariables().contains(QLatin1String(name))) OwnVariables() << QLatin1String(name);
    qputenv(name, value);
}

// ---- Desktop ----

namespace {

// Openers still running. Not owned by a module's state that tests reset: one
// still running when the program ends is left to go on (it may wait for the
// browser it started), never killed by a destructor. The list itself is never
// destroyed either: the process objects it holds stay reachable to the very
// end, as the program means them to, and the sanitized build's leak check
// does not take them for lost.
std::vector<QProcess*>& RunningOpeners() {
    static auto* openers = new std::vector<QProcess*>;
    return *openers;
}

// An opener that ends as the program quits may end after the main loop has
// stopped, where a deferred delete never runs: the application then deletes
// it with itself. One still running has no owner: its program outlives this
// one, as a detached start's does.
void EndOpener(QProcess* opener) {
    auto& openers = RunningOpeners();
    openers.erase(std::remove(openers.begin(), openers.end(), opener), openers.end());
    opener->setParent(QCoreApplication::instance());
    opener->deleteLater();
}

bool Report(const OpenFailed& onFailure, OpenFailure::Kind kind, const QString& program, int exitStatus = 0) {
    if (onFailure) onFailure(OpenFailure{kind, program, exitStatus});
    return false;
}

// Starts `program` and watches it without blocking: its exit status is the
// only word xdg-open gives when no browser or viewer could be found.
bool StartOpener(const QString& program, const QStringList& arguments, const OpenFailed& onFailure) {
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) return Report(onFailure, OpenFailure::Kind::NotFound, program);
    if (!QCoreApplication::instance()) {
        QProcess detached;
        detached.setProgram(found);
        detached.setArguments(arguments);
        detached.setProcessEnvironment(ChildEnvironment());
        return detached.startDetached() || Report(onFailure, OpenFailure::Kind::NotStarted, program);
    }
    auto* opener = new QProcess;
    opener->setProgram(found);
    opener->setArguments(arguments);
    opener->setProcessEnvironment(ChildEnvironment());
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    // A session of its own, as a detached start gives: Ctrl+C in the
    // program's terminal does not reach the browser it starts.
    opener->setChildProcessModifier([] { ::setsid(); });
    const bool isXdgOpen = QFileInfo(program).fileName() == "xdg-open";
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, program, onFailure](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;  // a crash also ends in finished()
        EndOpener(opener);
        if (!QCoreApplication::closingDown()) Report(onFailure, OpenFailure::Kind::NotStarted, program);
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, program, onFailure, isXdgOpen](int status, QProcess::ExitStatus how) {
                         EndOpener(opener);
                         if ((how == QProcess::NormalExit && status == 0) || QCoreApplication::closingDown()) return;
                         if (how == QProcess::NormalExit && status == 3 && isXdgOpen)
                             Report(onFailure, OpenFailure::Kind::NoHandler, program, status);
                         else
                             Report(onFailure, OpenFailure::Kind::Failed, program,
                                    how == QProcess::NormalExit ? status : -1);
                     });
    RunningOpeners().push_back(opener);
    opener->start();
    return true;
}

}  // namespace

bool OpenUrlOrFile(const QString& pathOrAddress, OpenFailed onFailure) {
    if (pathOrAddress.isEmpty()) return false;
    if (SystemModule().desktopOpener)
        return SystemModule().desktopOpener(pathOrAddress) ||
               Report(onFailure, OpenFailure::Kind::NotStarted, "xdg-open");
    static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]+:");
    // "c:..." is not a scheme here: a one-letter prefix is never matched above.
    const bool isAddress = scheme.match(pathOrAddress).hasMatch();
    if (isAddress && !QUrl(pathOrAddress, QUrl::StrictMode).isValid()) return false;
    // An absolute path or an address never starts with "-": xdg-open cannot
    // take it for an option.
    const QString target = isAddress ? QUrl(pathOrAddress, QUrl::StrictMode).toString(QUrl::FullyEncoded)
                                     : QFileInfo(pathOrAddress).absoluteFilePath();
    return StartOpener("xdg-open", {target}, onFailure);
}

bool WaitForOpeners(int ms) {
    const QDeadlineTimer deadline(ms);
    while (!RunningOpeners().empty() && !deadline.hasExpired()) {
        // Its end is handled inside the wait (finished() reports a failure
        // and drops it from the list), or by the events after it.
        QProcess* opener = RunningOpeners().front();
        if (opener->state() != QProcess::NotRunning)
            opener->waitForFinished(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
        QCoreApplication::processEvents();
    }
    return RunningOpeners().empty();
}

void SetDesktopOpenerForTests(DesktopOpener opener) { SystemModule().desktopOpener = std::move(opener); }

bool OpenInTextViewer(const QString& file, OpenFailed onFailure) {
    if (file.isEmpty()) return false;
    QString viewer = qEnvironmentVariable("LUMORA_TEXT_VIEWER");
    if (viewer.isEmpty()) viewer = "xdg-open";
    // An absolute path never starts with "-", so the viewer cannot take it for an option.
    QStringList arguments{QFileInfo(file).absoluteFilePath()};
    if (SystemModule().processLauncher)
        return SystemModule().processLauncher(viewer, arguments) ||
               Report(onFailure, OpenFailure::Kind::NotStarted, viewer);
    return StartOpener(viewer, arguments, onFailure);
}

void SetProcessLauncherForTests(ProcessLauncher launcher) { SystemModule().processLauncher = std::move(launcher); }

// ---- Single instance ----

namespace {

// Whether `path` still names the file open as `fd`; Unreachable (errno
// set) where the path cannot be looked at, such as a folder on it that may
// not be searched.
enum class Naming { Named, NotNamed, Unreachable };
Naming NamingOf(int fd, const QString& path) {
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0) return Naming::Unreachable;
    if (::lstat(QFile::encodeName(path).constData(), &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Naming::NotNamed : Naming::Unreachable;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino ? Naming::Named : Naming::NotNamed;
}

// Whether `fd` is still the file named `path`: a copy that was ending may
// have removed the file between our open and our lock.
bool StillNamed(int fd, const QString& path) { return NamingOf(fd, path) == Naming::Named; }

// Whether the file open as `fd` still has a name somewhere (not removed).
bool StillLinked(int fd) {
    struct stat opened {};
    return ::fstat(fd, &opened) == 0 && opened.st_nlink > 0;
}

// Where the file open as `fd` lies now, as the system tells it; "" where it
// does not (no /proc), or names no longer that file.
QString WhereOpenFileLies(int fd) {
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target) return QString();
    const QString path = QFile::decodeName(QByteArray(target, int(length)));
    return NamingOf(fd, path) == Naming::Named ? path : QString();
}

// Who holds the lock, for people reading the file; a full disk only leaves
// it empty, the lock holds all the same.
void WriteHolder(int fd) {
    const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n' +
                            QFile::encodeName(QCoreApplication::applicationName()) + '\n' +
                            QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.constData(), size_t(text.size()), 0) < 0) {
        // nothing to do: see above
    }
}

}  // namespace

InstanceLock::InstanceLock(const QString& lockPath) : path_(lockPath) {}

InstanceLock::~InstanceLock() { Unlock(); }

bool InstanceLock::TryLock() {
    if (fd_ >= 0) return true;
    const QByteArray name = QFile::encodeName(path_);
    // A few rounds at most: each repeat follows a file another copy removed
    // while ending.
    for (int round = 0; round < 8; ++round) {
        bool made = true;
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) {
            made = false;
            fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) continue;
        }
        if (fd < 0) {
            error_ = errno;
            lockCallFailed_ = false;
            return false;
        }
        RunHook(Hooks().betweenLockOpenAndLock);
        const int error = TryLockByte(fd, LockByte::Folder, true);
        // A copy that is ending removes its lock file before it lets go of
        // the lock: a held file that no longer has the name is no running
        // copy's, and the name is tried again.
        if (HeldByAnother(error) && !StillNamed(fd, path_)) {
            ::close(fd);
            continue;
        }
        if (error != 0) {
            // A file of ours that cannot be locked is not left behind.
            if (made && !HeldByAnother(error)) ::unlink(name.constData());
            ::close(fd);
            error_ = error;
            lockCallFailed_ = true;
            return false;
        }
        if (!StillNamed(fd, path_)) {
            ::close(fd);
            continue;
        }
        fd_ = fd;
        error_ = 0;
        leftOver_ = !made;
        WriteHolder(fd_);
        return true;
    }
    error_ = EAGAIN;  // the file came and went all along: copies start and end there
    lockCallFailed_ = true;
    return false;
}

int InstanceLock::Unlock() {
    if (fd_ < 0) return 0;
    movedAway_ = false;
    liesNow_.clear();
    // Removed while still locked, never after: once the lock is gone another
    // copy may hold this file, and removing it then would let a third make a
    // new one beside it. A copy that opened it meanwhile finds it gone, once
    // it has the lock or is refused it, and starts over.
    int error = 0;
    switch (NamingOf(fd_, path_)) {
        case Naming::Named:
            error = ::unlink(QFile::encodeName(path_).constData()) == 0 || errno == ENOENT ? 0 : errno;
            break;
        case Naming::Unreachable: error = errno; break;
        case Naming::NotNamed:
            // Removed with its folder, or moved away with it: left there, and said.
            movedAway_ = StillLinked(fd_);
            if (movedAway_) liesNow_ = WhereOpenFileLies(fd_);
            break;
    }
    ::close(fd_);
    fd_ = -1;
    return error;
}

bool InstanceLock::IsLocked() const { return fd_ >= 0; }

QString InstanceLock::DefaultPath() { return UserDataFolder() + "Lumora.lock"; }

bool InstanceLock::HeldElsewhere() const { return fd_ < 0 && lockCallFailed_ && HeldByAnother(error_); }

namespace {

QString ProblemReason(InstanceClaim::Problem problem, int error) {
    QString reason;
    switch (problem) {
        case InstanceClaim::LockFileNotMade: reason = "the lock file cannot be made"; break;
        case InstanceClaim::LockFileNotAFile:
            // Opened without following links, a link under the name gives
            // ELOOP, whose words ("too many levels of symbolic links") mislead.
            if (error == ELOOP) return "Lumora.lock there is a symbolic link, not a lock file";
            reason = "Lumora.lock there is a folder or a link, not a lock file";
            break;
        case InstanceClaim::LockRefused:
            reason = error == EACCES ? "the system refuses to lock the lock file" : "the lock file cannot be locked";
            break;
        case InstanceClaim::LeftOverNotRemovable:
            reason = "the lock left by a copy that ended cannot be removed";
            break;
        case InstanceClaim::None: return QString();
    }
    return error ? reason + ": " + SystemReason(error) : reason;
}

// The user's main database in the data folder (startup/UserDatabase.h).
constexpr char kMainDatabaseFile[] = "vorla.idx";

// The folder's lock taken on the main database instead of the lock file:
// 0 when taken, else the error of the open or of the lock call (an
// "is held" error only from the lock call).
int LockOnMainDatabase(SystemState& s, const QString& folder, bool* lockCalled) {
    *lockCalled = false;
    if (s.folderLockFd >= 0) return 0;
    const QByteArray name = QFile::encodeName(folder + kMainDatabaseFile);
    const int fd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    *lockCalled = true;
    const int error = TryLockByte(fd, LockByte::Folder, true);
    if (error != 0) {
        ::close(fd);
        return error;
    }
    s.folderLockFd = fd;
    return 0;
}

// Whether something other than a plain file (a folder, a link) has the name.
bool NamesNoPlainFile(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

// Whether new files can be made in `folder`; else the reason in `error`.
bool FolderWritable(const QString& folder, int* error) {
    if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) return true;
    *error = errno;
    return false;
}

InstanceClaim Unavailable(InstanceClaim claim, InstanceClaim::Problem problem, int error) {
    claim.kind = InstanceClaim::Unavailable;
    claim.problem = problem;
    claim.error = error;
    claim.reason = ProblemReason(problem, error);
    return claim;
}

}  // namespace

InstanceClaim AcquireSingleInstance() {
    SystemState& s = SystemModule();
    InstanceClaim claim;
    claim.folder = UserDataFolder();
    if (!MakeUserDataFolder()) return claim;
    if (!s.instanceLock) s.instanceLock = std::make_unique<InstanceLock>(claim.folder + "Lumora.lock");
    InstanceLock& lock = *s.instanceLock;
    if (lock.TryLock()) {
        // Held by us, so no other copy runs here: a file that was there is
        // one a killed copy left, whatever process now has its id. It only
        // matters where it cannot be removed at the end.
        int error = 0;
        if (lock.FoundLeftOver() && !FolderWritable(claim.folder, &error))
            return Unavailable(claim, InstanceClaim::LeftOverNotRemovable, error);
        return claim;
    }
    if (lock.HeldElsewhere()) {
        claim.kind = InstanceClaim::HeldElsewhere;
        return claim;
    }
    bool lockCalled = false;
    const int onDatabase = LockOnMainDatabase(s, claim.folder, &lockCalled);
    if (onDatabase != 0 && lockCalled && HeldByAnother(onDatabase)) {
        claim.kind = InstanceClaim::HeldElsewhere;
        return claim;
    }
    InstanceClaim::Problem problem =
        lock.LockCallFailed() ? InstanceClaim::LockRefused : InstanceClaim::LockFileNotMade;
    if (problem == InstanceClaim::LockFileNotMade && NamesNoPlainFile(claim.folder + "Lumora.lock"))
        problem = InstanceClaim::LockFileNotAFile;
    return Unavailable(claim, problem, lock.Error());
}

LockFileLeft ReleaseSingleInstance() {
    SystemState& s = SystemModule();
    LockFileLeft left;
    if (s.instanceLock && s.instanceLock->IsLocked()) {
        left.error = s.instanceLock->Unlock();
        left.movedAway = s.instanceLock->MovedAway();
        left.liesNow = s.instanceLock->LiesNow();
        if (left.error || left.movedAway) left.file = s.instanceLock->Path();
    }
    s.instanceLock.reset();
    if (s.folderLockFd >= 0) ::close(s.folderLockFd);
    s.folderLockFd = -1;
    return left;
}

// ---- Events and pointer ----

void DoEvents() {
    const NestedLoop nested;  // a quit from outside waits until this returns
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

SessionBusClues SessionBusCluesOfThisSystem() {
    SessionBusClues clues;
    clues.address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    clues.runtimeBusExists = !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
    clues.autolauncherFound = !QStandardPaths::findExecutable("dbus-launch").isEmpty();
    return clues;
}

bool SessionBusOnlyByAutolaunchInVain(const SessionBusClues& clues) {
    return clues.address.isEmpty() && !clues.runtimeBusExists && !clues.autolauncherFound;
}

void ConnectAccessibility() {
    if (!HasGuiApplication()) return;
    // "disabled:" is no transport the library knows: it fails at once. The
    // bridge connects while asked (the call below waits for it), so the
    // variable is gone again before any child process could inherit it.
    const bool inVain = SessionBusOnlyByAutolaunchInVain(SessionBusCluesOfThisSystem());
    if (inVain) qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QAccessible::isActive();  // asking makes the platform's bridge
    if (inVain) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void SetHourglass(bool on) {
    SystemState& s = SystemModule();
    if (on == s.hourglassOn || !HasGuiApplication()) return;
    if (on)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
    s.hourglassOn = on;
}

bool IsHourglassOn() { return SystemModule().hourglassOn; }

// ---- Screen ----

std::optional<QRect> ScreenWorkArea() {
    if (!HasGuiApplication() || !QGuiApplication::primaryScreen()) return std::nullopt;
    return QGuiApplication::primaryScreen()->availableGeometry();
}

std::optional<QRect> ScreenRect() {
    if (!HasGuiApplication() || !QGuiApplication::primaryScreen()) return std::nullopt;
    return QGuiApplication::primaryScreen()->geometry();
}

QPoint CursorPos() { return QCursor::pos(); }

QWidget* WindowFromPoint(const QPoint& screenPoint) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return QApplication::topLevelAt(screenPoint);
}

// ---- Drag frame ----

void BeginDragFrame(const QRect& screenRect) {
    SystemState& s = SystemModule();
    if (!s.dragFrame) s.dragFrame = new DragFrameOverlay();
    s.dragFrame->Place(screenRect);
    s.dragFrame->show();
    s.dragFrame->raise();
}

void MoveDragFrame(const QRect& screenRect) {
    SystemState& s = SystemModule();
    if (!s.dragFrame || !s.dragFrame->isVisible()) {
        BeginDragFrame(screenRect);
        return;
    }
    s.dragFrame->Place(screenRect);
}

void EndDragFrame() {
    SystemState& s = SystemModule();
    if (s.dragFrame) s.dragFrame->hide();
}

std::optional<QRect> DragFrameRect() {
    SystemState& s = SystemModule();
    if (!s.dragFrame || !s.dragFrame->isVisible()) return std::nullopt;
    return s.dragFrame->geometry();
}

// ---- Moving a borderless window ----

bool StartWindowMove(QWidget* window, std::function<void()> onEnd) {
    if (!window || !QCoreApplication::instance()) return false;
    SystemState& s = SystemModule();
    window = window->window();
    if (s.systemMoveAllowed && window->windowHandle() && window->windowHandle()->startSystemMove()) {
        if (onEnd) {
            auto* filter = new SystemMoveEndFilter(window, std::move(onEnd));
            filter->setParent(window);
            QCoreApplication::instance()->installEventFilter(filter);
        }
        return true;
    }
    if (s.moveByHand) s.moveByHand->deleteLater();
    auto* filter = new MoveByHandFilter(window, QCursor::pos(), std::move(onEnd));
    filter->setParent(window);
    QCoreApplication::instance()->installEventFilter(filter);
    s.moveByHand = filter;
    return true;
}

bool IsWindowMoveByHandActive() {
    SystemState& s = SystemModule();
    return s.moveByHand && !s.moveByHand->Done();
}

void SetSystemMoveAllowedForTests(bool allowed) { SystemModule().systemMoveAllowed = allowed; }

}  // namespace platform
