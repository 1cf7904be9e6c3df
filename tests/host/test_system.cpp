// System services: locale number, clipboard, viewer launch, single instance,
// hourglass, screen, drag frame and moving a borderless window.
#include "platform/System.h"

#include "platform/CodePage.h"
#include "platform/FileLock.h"
#include "platform/ProgramHooks.h"
#include "platform/SkinForm.h"
#include "startup/Public.h"
#include "tests/common/TestChild.h"

#include "test_host_app.h"

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <vector>

using namespace platform;

namespace {

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override { HostApp(); }
    void TearDown() override {
        SetSystemLcidForTests(0);
        SetProcessLauncherForTests(nullptr);
        SetSystemMoveAllowedForTests(true);
        SetHourglass(false);
        codepage::SetCharsPerHanzi(1);
        qunsetenv("LUMORA_LCID");
        qunsetenv("LUMORA_TEXT_VIEWER");
    }
};

TEST_F(SystemTest, LocaleNumbers) {
    struct Case {
        const char* name;
        int lcid;
    } cases[] = {{"zh_TW", 1028}, {"zh_CN", 2052}, {"zh_HK", 3076}, {"zh_SG", 4100},
                 {"en_US", 1033}, {"zh_TW.UTF-8", 1028}, {"xx_YY", 0}, {"C", 0}};
    for (const Case& c : cases) EXPECT_EQ(LcidFromLocaleName(c.name), c.lcid) << c.name;
}

TEST_F(SystemTest, LocaleOverrides) {
    qputenv("LUMORA_LCID", "2052");
    EXPECT_EQ(SystemDefaultLcid(), 2052);
    SetSystemLcidForTests(1028);
    EXPECT_EQ(SystemDefaultLcid(), 1028) << "the test override wins";
    SetSystemLcidForTests(0);
    qputenv("LUMORA_LCID", "junk");
    int lcid = SystemDefaultLcid();
    EXPECT_GT(lcid, 0) << "a bad value falls back to the process locale";
}

TEST_F(SystemTest, ClipboardHoldsProgramTextAsUnicode) {
    codepage::SetCharsPerHanzi(2);
    QString held = codepage::ToProgramText(QString::fromUtf8("太初有道 In the beginning"));
    ClipboardClear();
    ClipboardSetText(held);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("太初有道 In the beginning"));
    EXPECT_EQ(ClipboardGetText(), held);
    ClipboardClear();
    EXPECT_EQ(ClipboardGetText(), "");
}

TEST_F(SystemTest, TextViewerStartsWithAnArgumentListNeverAShell) {
    QString program;
    QStringList arguments;
    SetProcessLauncherForTests([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    EXPECT_TRUE(OpenInTextViewer("/tmp/txt001.txt"));
    EXPECT_EQ(program, "xdg-open");
    EXPECT_EQ(arguments, QStringList{"/tmp/txt001.txt"});

    qputenv("LUMORA_TEXT_VIEWER", "/usr/bin/viewer; rm -rf ~");
    EXPECT_TRUE(OpenInTextViewer("/tmp/a b;$(x).txt"));
    EXPECT_EQ(program, "/usr/bin/viewer; rm -rf ~") << "the setting names one program, not a command line";
    EXPECT_EQ(arguments, QStringList{"/tmp/a b;$(x).txt"}) << "the name is one argument as it is";

    EXPECT_TRUE(OpenInTextViewer("-n.txt"));
    EXPECT_EQ(arguments, QStringList{QDir::current().absoluteFilePath("-n.txt")}) << "never taken for an option";
    EXPECT_FALSE(OpenInTextViewer(""));
}

// A viewer that ends outside the main loop (the program is quitting, the
// export tool waits for it) is deleted with the application: a deferred
// delete asked for then never runs, and the ended opener would be left.
TEST_F(SystemTest, AViewerThatEndsOutsideTheMainLoopGoesWithTheApplication) {
    const QString done = QStandardPaths::findExecutable("true");
    ASSERT_FALSE(done.isEmpty()) << "no true(1) to stand in for a viewer";
    qputenv("LUMORA_TEXT_VIEWER", done.toLocal8Bit());
    const auto ownedEndedOpeners = [] {
        int ended = 0;
        for (const QProcess* p : QCoreApplication::instance()->findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
            ended += p->state() == QProcess::NotRunning;
        return ended;
    };
    const int before = ownedEndedOpeners();
    ASSERT_TRUE(OpenInTextViewer("viewed.txt"));
    ASSERT_TRUE(WaitForOpeners(30000)) << "the viewer never ended";
    EXPECT_EQ(ownedEndedOpeners(), before + 1) << "the ended viewer's process object has no owner: it is left";
}

TEST_F(SystemTest, ASecondLockObjectFails) {
    QTemporaryDir dir;
    QString path = dir.path() + "/Lumora.lock";
    InstanceLock first(path);
    InstanceLock second(path);
    EXPECT_TRUE(first.TryLock());
    EXPECT_FALSE(second.TryLock());
    first.Unlock();
    EXPECT_TRUE(second.TryLock());
}

// Run in a child process by the next test: holds the lock until killed.
TEST(LockHolder, HoldsTheLockForAnotherProcess) {
    QString path = qEnvironmentVariable("LUMORA_HOLD_LOCK");
    if (path.isEmpty()) GTEST_SKIP() << "only run as the child of ASecondProcessEndsAtOnce";
    InstanceLock lock(path);
    std::cout << (lock.TryLock() ? "locked" : "refused") << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

TEST_F(SystemTest, ASecondProcessEndsAtOnce) {
    QTemporaryDir dir;
    QString path = dir.path() + "/Lumora.lock";
    QProcess child;
    QProcessEnvironment env = TestChildEnvironment(dir.path());
    env.insert("LUMORA_HOLD_LOCK", path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=LockHolder.HoldsTheLockForAnotherProcess"});
    ASSERT_TRUE(child.waitForStarted(5000));
    QByteArray said;
    while (!said.contains("locked") && !said.contains("refused") && child.waitForReadyRead(10000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("locked")) << said.toStdString();

    InstanceLock mine(path);
    EXPECT_FALSE(mine.TryLock()) << "the first copy holds the lock";

    child.kill();
    ASSERT_TRUE(child.waitForFinished(60000)) << "waited 60 s for the killed holder to end";
    EXPECT_TRUE(mine.TryLock()) << "a lock left by a dead process is taken over";
}

// The data folder's lock, claimed in a folder of its own with the lock call
// standing in for the system's where `call` is given.
class FolderClaim {
public:
    explicit FolderClaim(std::function<int(int, bool)> call = nullptr) {
        SetUserDataFolderForTests(dir_.path());
        Hooks().lockCall = std::move(call);
    }
    ~FolderClaim() {
        ReleaseSingleInstance();
        Hooks().lockCall = nullptr;
        SetUserDataFolderForTests(std::nullopt);
    }
    QString File(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Only "another holds it" means another copy runs; any other error of the
// lock call (a network filesystem without a lock service, a descriptor it
// will not lock, EACCES with no holder the system names: a security policy)
// is a folder that cannot be locked, with the system's reason, and leaves no
// lock file of its own behind.
TEST_F(SystemTest, OnlyALockHeldElsewhereMeansAnotherCopyEveryOtherErrorIsAReason) {
    struct Case {
        int error;
        InstanceClaim::Kind kind;
    };
    const Case cases[] = {{ENOLCK, InstanceClaim::Unavailable}, {EBADF, InstanceClaim::Unavailable},
                          {EINVAL, InstanceClaim::Unavailable}, {EIO, InstanceClaim::Unavailable},
                          {EACCES, InstanceClaim::Unavailable}, {EAGAIN, InstanceClaim::HeldElsewhere}};
    for (const Case& c : cases) {
        SCOPED_TRACE(strerror(c.error));
        FolderClaim folder([&c](int, bool) { return c.error; });
        const InstanceClaim claim = AcquireSingleInstance();
        EXPECT_EQ(claim.kind, c.kind);
        if (c.kind == InstanceClaim::Unavailable) {
            EXPECT_EQ(claim.problem, InstanceClaim::LockRefused);
            EXPECT_EQ(claim.error, c.error);
            EXPECT_TRUE(claim.reason.contains(QString::fromLocal8Bit(strerror(c.error)))) << claim.reason.toStdString();
            EXPECT_FALSE(QFile::exists(folder.File("Lumora.lock"))) << "a lock file that was not locked stays";
        }
    }
}

// EACCES from the lock call with a holder in the way is that holder's lock:
// the system names it, and the second copy ends as for any held lock.
TEST_F(SystemTest, ARefusalWithAHolderTheSystemNamesIsAHeldLock) {
    FolderClaim folder;
    const int holder = ::open(QFile::encodeName(folder.File("Lumora.lock")).constData(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(TryLockByte(holder, LockByte::Folder, true), 0);
    Hooks().lockCall = [](int, bool) { return EACCES; };
    EXPECT_EQ(AcquireSingleInstance().kind, InstanceClaim::HeldElsewhere);
    ::close(holder);
    ReleaseSingleInstance();
    const InstanceClaim refused = AcquireSingleInstance();
    EXPECT_EQ(refused.kind, InstanceClaim::Unavailable) << "with no holder it is a refusal";
    EXPECT_EQ(refused.error, EACCES);
}

// An exclusive lock on a network filesystem needs a descriptor open for
// writing, which a folder never is: the lock lies on the lock file.
TEST_F(SystemTest, TheFoldersLockIsAnExclusiveLockOnTheLockFileOpenForWriting) {
    std::vector<std::pair<int, bool>> calls;  // access mode, exclusive
    FolderClaim folder([&calls](int fd, bool exclusive) {
        calls.emplace_back(::fcntl(fd, F_GETFL) & O_ACCMODE, exclusive);
        return 0;
    });
    EXPECT_EQ(AcquireSingleInstance().kind, InstanceClaim::Taken);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(int(O_RDWR), true));
    QFile lock(folder.File("Lumora.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readLine().trimmed(), QByteArray::number(qint64(::getpid()))) << "the file names its holder";
}

// Once the folder's lock is ours no other copy runs on it: a file a killed
// copy left is stale whatever process now has the id it names (here a live
// one: this test's own).
TEST_F(SystemTest, ALeftLockFileNamingALiveProcessIsTakenOver) {
    FolderClaim folder;
    {
        QFile lock(folder.File("Lumora.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(qint64(::getpid())) + '\n' +
                   QFile::encodeName(QFile::symLinkTarget("/proc/self/exe")) + '\n' +
                   QSysInfo::machineHostName().toUtf8() + '\n');
    }
    const InstanceClaim claim = AcquireSingleInstance();
    EXPECT_EQ(claim.kind, InstanceClaim::Taken) << claim.reason.toStdString();
    ReleaseSingleInstance();
    EXPECT_FALSE(QFile::exists(folder.File("Lumora.lock"))) << "an orderly end takes it away";
}

// Where no lock file can be made, the folder is held on the main database, so
// that a second copy still finds the first; the reason is the system's.
TEST_F(SystemTest, WithoutALockFileTheFolderIsHeldOnTheMainDatabase) {
    FolderClaim folder;
    ASSERT_TRUE(QDir().mkdir(folder.File("Lumora.lock")));  // no file can be made under that name
    {
        QFile db(folder.File("vorla.idx"));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    }
    const InstanceClaim claim = AcquireSingleInstance();
    EXPECT_EQ(claim.kind, InstanceClaim::Unavailable);
    EXPECT_EQ(claim.problem, InstanceClaim::LockFileNotAFile);
    EXPECT_TRUE(claim.reason.contains(QString::fromLocal8Bit(strerror(EISDIR)))) << claim.reason.toStdString();
    const int other = ::open(QFile::encodeName(folder.File("vorla.idx")).constData(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_TRUE(HeldByAnother(TryLockByte(other, LockByte::Folder, true))) << "a second copy is kept out";
    ::close(other);
}

TEST_F(SystemTest, ProgramLockLivesInTheUsersDataFolder) {
    EXPECT_EQ(InstanceLock::DefaultPath(), UserDataFolder() + "Lumora.lock");
}

// Sets environment variables for one test and gives back what was there.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(std::initializer_list<const char*> names) {
        for (const char* name : names) saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    ~EnvironmentGuard() {
        for (const Saved& s : saved_) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

// Where the user's data lives: the program's own variable, else an absolute
// XDG_DATA_HOME, else the home ($HOME, else the user database's), and never
// the filesystem root.
TEST_F(SystemTest, TheUserDataFolderComesFromTheEnvironmentOrTheUserDatabaseAndNeverTheRoot) {
    struct Case {
        const char *lumora, *xdg, *home, *passwd, *folder;
    };
    const Case cases[] = {
        {"/d", "/x", "/h", "/p", "/d/"},
        {"", "/x", "/h", "/p", "/x/Lumora/"},
        {"", "relative", "/h", "/p", "/h/.local/share/Lumora/"},
        {"", "", "/h/", "/p", "/h/.local/share/Lumora/"},
        {"", "", "", "/p", "/p/.local/share/Lumora/"},  // HOME unset
        {"", "", "/", "/p", "/p/.local/share/Lumora/"},
        {"", "", "relative", "/p", "/p/.local/share/Lumora/"},
        {"", "", "", "/", ""},  // no home anywhere: no folder, never "/.local"
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1|%2|%3|%4").arg(c.lumora, c.xdg, c.home, c.passwd).toStdString());
        EXPECT_EQ(UserDataFolderFrom(c.lumora, c.xdg, c.home, c.passwd), QString(c.folder));
    }
}

// The settings folder follows the same rule as the data folder, an empty
// variable counting as unset; a value whose bytes are no UTF-8 text gives no
// folder and says which variable named it, never a folder of another name.
TEST_F(SystemTest, BothUserFoldersFollowOneRuleOverTheEnvironmentsBytes) {
    struct Case {
        const UserFolderRule& rule;
        QByteArray own, xdg, home, passwd;
        const char* folder;
        const char* problem;  // a part of it
    };
    const QByteArray latin1 = "/h/caf\xe9";
    const Case cases[] = {
        {kUserConfigRule, "/c", "/x", "/h", "/p", "/c/", ""},
        {kUserConfigRule, "", "/x", "/h", "/p", "/x/Lumora/", ""},
        {kUserConfigRule, "", "", "/h", "/p", "/h/.config/Lumora/", ""},
        {kUserConfigRule, "", "", "", "/p", "/p/.config/Lumora/", ""},
        {kUserConfigRule, "", "", "/", "/p", "/p/.config/Lumora/", ""},
        {kUserConfigRule, "", "", "/", "/", "", "no home folder: set HOME or LUMORA_CONFIG_DIR"},
        {kUserConfigRule, "", "", "", "", "", "no home folder: set HOME or LUMORA_CONFIG_DIR"},
        {kUserDataRule, "", "", "", "/", "", "no home folder: set HOME or LUMORA_DATA_DIR"},
        {kUserConfigRule, "/h/d\xc3\xa9j\xc3\xa0", "", "", "", "/h/d\xc3\xa9j\xc3\xa0/", ""},  // UTF-8 stays
        {kUserConfigRule, latin1, "/x", "/h", "/p", "", "LUMORA_CONFIG_DIR names a folder whose name is not UTF-8"},
        {kUserDataRule, latin1, "/x", "/h", "/p", "", "LUMORA_DATA_DIR names a folder whose name is not UTF-8"},
        {kUserConfigRule, "", latin1, "/h", "/p", "", "XDG_CONFIG_HOME names"},
        {kUserDataRule, "", latin1, "/h", "/p", "", "XDG_DATA_HOME names"},
        {kUserDataRule, "", "", latin1, "/p", "", "HOME names"},
        {kUserDataRule, "", "", "", latin1, "", "the user database's home names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.rule.ownVariable + QString("|%1|%2|%3|%4").arg(c.own, c.xdg, c.home, c.passwd)).toStdString());
        const UserFolder chosen = UserFolderFrom(c.rule, {c.own, c.xdg, c.home, c.passwd});
        EXPECT_EQ(QFile::encodeName(chosen.path), QByteArray(c.folder));
        if (*c.folder) EXPECT_EQ(chosen.problem, QString());
        else EXPECT_TRUE(chosen.problem.contains(c.problem)) << chosen.problem.toStdString();
    }
}

// A relative folder in the program's variable lies in the current folder, as
// a shell user means it, for both folders alike; the root is never a folder
// of the user's, and a relative folder with no current folder to name is
// refused, never made from the root.
TEST_F(SystemTest, ARelativeFolderVariableLiesInTheCurrentFolderAndTheRootIsRefused) {
    struct Case {
        const UserFolderRule& rule;
        QByteArray own, current;
        const char* folder;
        const char* problem;  // a part of it
    };
    const Case cases[] = {
        {kUserDataRule, "reldata/sub", "/w/x", "/w/x/reldata/sub/", ""},
        {kUserConfigRule, "relcfg", "/w/x", "/w/x/relcfg/", ""},
        {kUserDataRule, "./d/../e/", "/w", "/w/e/", ""},
        {kUserDataRule, "/a//b/", "/w", "/a/b/", ""},
        {kUserDataRule, "/", "/w", "", "LUMORA_DATA_DIR names the filesystem root"},
        {kUserConfigRule, "//", "/w", "", "LUMORA_CONFIG_DIR names the filesystem root"},
        {kUserDataRule, "/a/..", "/w", "", "LUMORA_DATA_DIR names the filesystem root"},
        {kUserDataRule, ".", "/", "", "LUMORA_DATA_DIR names the filesystem root"},
        {kUserDataRule, "reldata", "", "", "LUMORA_DATA_DIR names a folder inside the current folder"},
        {kUserConfigRule, "relcfg", "/w/caf\xe9", "", "LUMORA_CONFIG_DIR names a folder inside the current folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.rule.ownVariable + QString("|%1|%2").arg(c.own, c.current)).toStdString());
        UserFolderSources sources{c.own, "/x", "/h", "/p"};
        sources.current = c.current;
        const UserFolder chosen = UserFolderFrom(c.rule, sources);
        EXPECT_EQ(QFile::encodeName(chosen.path), QByteArray(c.folder));
        if (*c.folder) EXPECT_EQ(chosen.problem, QString());
        else EXPECT_TRUE(chosen.problem.contains(c.problem)) << chosen.problem.toStdString();
    }
}

// The process's own environment and user, read as bytes.
TEST_F(SystemTest, TheSettingsFolderComesFromTheEnvironmentAndAnEmptyVariableIsUnset) {
    EnvironmentGuard guard{"HOME", "XDG_CONFIG_HOME", "LUMORA_CONFIG_DIR"};
    qputenv("HOME", "/h");
    qputenv("XDG_CONFIG_HOME", "");
    qputenv("LUMORA_CONFIG_DIR", "");
    EXPECT_EQ(ChooseUserFolder(kUserConfigRule).path, "/h/.config/Lumora/");
    qputenv("LUMORA_CONFIG_DIR", "/c/caf\xe9");
    EXPECT_EQ(ChooseUserFolder(kUserConfigRule).path, QString());
    EXPECT_TRUE(ChooseUserFolder(kUserConfigRule).problem.contains("LUMORA_CONFIG_DIR")) << "never /c/caf\uFFFD";
}

TEST_F(SystemTest, WithoutHomeInTheEnvironmentTheUserDatabasesHomeHoldsTheData) {
    EnvironmentGuard guard{"HOME", "XDG_DATA_HOME", "LUMORA_DATA_DIR"};
    SetUserDataFolderForTests(std::nullopt);
    qunsetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("LUMORA_DATA_DIR");
    const passwd* me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    const QString home = QFile::decodeName(me->pw_dir);
    EXPECT_EQ(UserDataFolder(), home == "/" ? QString() : QDir::cleanPath(home + "/.local/share/Lumora") + "/");
}

TEST_F(SystemTest, SessionBusCluesComeFromTheAddressTheRuntimeFolderAndThePath) {
    EnvironmentGuard guard{"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"};
    QTemporaryDir runtime, tools;
    ASSERT_TRUE(runtime.isValid() && tools.isValid());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    qputenv("PATH", tools.path().toLocal8Bit());
    SessionBusClues clues = SessionBusCluesOfThisSystem();
    EXPECT_TRUE(clues.address.isEmpty());
    EXPECT_FALSE(clues.runtimeBusExists);
    EXPECT_FALSE(clues.autolauncherFound);

    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus");
    QFile bus(runtime.filePath("bus"));
    ASSERT_TRUE(bus.open(QIODevice::WriteOnly));
    bus.close();
    QFile launcher(tools.filePath("dbus-launch"));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.close();
    launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    clues = SessionBusCluesOfThisSystem();
    EXPECT_EQ(clues.address, "unix:path=/run/user/1000/bus");
    EXPECT_TRUE(clues.runtimeBusExists);
    EXPECT_TRUE(clues.autolauncherFound);

    qunsetenv("XDG_RUNTIME_DIR");  // no runtime folder: no bus there
    EXPECT_FALSE(SessionBusCluesOfThisSystem().runtimeBusExists);
}

TEST_F(SystemTest, OnlyAnAutolaunchWithoutDbusLaunchIsInVain) {
    struct Case {
        const char* address;
        bool runtimeBus, launcher, inVain;
    };
    for (const Case c : {Case{"", false, false, true}, Case{"unix:path=/tmp/bus", false, false, false},
                         Case{"", true, false, false}, Case{"", false, true, false},
                         Case{"autolaunch:", false, false, false}, Case{"", true, true, false}}) {
        const SessionBusClues clues{c.address, c.runtimeBus, c.launcher};
        EXPECT_EQ(SessionBusOnlyByAutolaunchInVain(clues), c.inVain)
            << c.address << " " << c.runtimeBus << " " << c.launcher;
    }
}

TEST_F(SystemTest, ConnectingAccessibilityLeavesTheBusAddressAsItWas) {
    EnvironmentGuard guard{"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "PATH"};
    QTemporaryDir empty;
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("PATH", empty.path().toLocal8Bit());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    ConnectAccessibility();
    EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) << "a child process inherits nothing";
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    ConnectAccessibility();
    EXPECT_EQ(qgetenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nonexistent/bus");
}

TEST_F(SystemTest, HourglassDoesNotStack) {
    SetHourglass(true);
    SetHourglass(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetHourglass(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "one clear ends it";
    SetHourglass(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(IsHourglassOn());
}

TEST_F(SystemTest, ScreenAndWindowUnderAPoint) {
    auto work = ScreenWorkArea();
    auto whole = ScreenRect();
    ASSERT_TRUE(work && whole);
    EXPECT_TRUE(whole->contains(*work));
    SkinForm form;
    form.MoveTo(50, 60, 200, 100);
    form.Show();
    EXPECT_EQ(WindowFromPoint(QPoint(150, 110)), &form);
    EXPECT_EQ(WindowFromPoint(QPoint(10, 10)), nullptr);
}

TEST_F(SystemTest, DragFrameFollowsAndGoes) {
    EXPECT_FALSE(DragFrameRect());
    BeginDragFrame(QRect(10, 20, 300, 200));
    EXPECT_EQ(DragFrameRect(), QRect(10, 20, 300, 200));
    MoveDragFrame(QRect(15, 25, 310, 190));
    EXPECT_EQ(DragFrameRect(), QRect(15, 25, 310, 190));
    SkinForm under;
    under.MoveTo(0, 0, 400, 400);
    under.Show();
    EXPECT_EQ(WindowFromPoint(QPoint(16, 100)), &under) << "the frame takes no input";
    EndDragFrame();
    EXPECT_FALSE(DragFrameRect());
}

TEST_F(SystemTest, DragFormMovesTheWindowByHandUntilRelease) {
    SetSystemMoveAllowedForTests(false);
    SkinForm form;
    form.MoveTo(100, 100, 200, 150);
    form.Show();
    QStringList seen;
    form.onMove = [&](int left, int top) { seen << QString("moved %1 %2").arg(left).arg(top); };
    form.onMouseMove = [&](int, int, int, int) { seen << "form move"; };
    form.onMouseUp = [&](int, int, int, int) { seen << "form up"; };

    QPoint start = QCursor::pos();
    DragForm(&form);
    EXPECT_EQ(Public().ApiResult, 1);
    EXPECT_TRUE(IsWindowMoveByHandActive());
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QPoint local = form.mapFromGlobal(global);
        QMouseEvent event(type, QPointF(local), QPointF(global), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &event);
    };
    send(QEvent::MouseMove, start + QPoint(20, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(form.pos(), QPoint(120, 130));
    send(QEvent::MouseButtonRelease, start + QPoint(25, 35), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form.pos(), QPoint(125, 135));
    EXPECT_FALSE(IsWindowMoveByHandActive());
    EXPECT_EQ(seen.last(), "moved 125 135") << "the move event reports the new place";
    EXPECT_FALSE(seen.contains("form move")) << "the window sees no mouse events while moved";
    EXPECT_FALSE(seen.contains("form up"));

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    send(QEvent::MouseMove, start + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(form.pos(), QPoint(125, 135)) << "the move ended with the button";
    EXPECT_TRUE(seen.contains("form move"));
}

// The data folder moved away (renamed, as with its home) while its lock is
// held: the end removes nothing under the old name (a lock file another copy
// has made there since stays) and gives where its own was made and where it
// lies now, left there for that folder's next start.
TEST_F(SystemTest, ALockFileMovedAwayWithItsFolderIsLeftWhereItWentAndSaid) {
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "a new lock file under the old name" : "nothing under the old name");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath("data"), moved = dir.filePath("moved");
        ASSERT_TRUE(QDir().mkdir(folder));
        SetUserDataFolderForTests(folder);
        ASSERT_EQ(AcquireSingleInstance().kind, InstanceClaim::Taken);
        ASSERT_TRUE(QDir().rename(folder, moved));
        if (another) {
            ASSERT_TRUE(QDir().mkdir(folder));
            QFile other(folder + "/Lumora.lock");
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        }
        const LockFileLeft left = ReleaseSingleInstance();
        SetUserDataFolderForTests(std::nullopt);
        EXPECT_EQ(left.file.toStdString(), (folder + "/Lumora.lock").toStdString()) << "where it was made";
        EXPECT_TRUE(left.movedAway);
        EXPECT_EQ(left.error, 0);
        EXPECT_EQ(left.liesNow.toStdString(), (QFileInfo(moved).canonicalFilePath() + "/Lumora.lock").toStdString())
            << "where it lies now";
        EXPECT_TRUE(QFile::exists(moved + "/Lumora.lock")) << "left where it went";
        EXPECT_EQ(QFile::exists(folder + "/Lumora.lock"), another) << "another copy's file under the old name stays";
    }
}

}  // namespace
