#include "tests/common/SoundServer.h"

#include "tests/common/ProcessState.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fixture {

namespace {

// A client can connect to the server's socket at `path`.
bool Answers(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    if (size_t(name.size()) >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    const bool connected = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

class SoundServer {
public:
    // Empty when the server answers, else the reason it does not.
    QString Start() {
        if (!folder_.isValid()) return "no folder for the sound server in the temporary folder: " + folder_.errorString();
        const QString socket = folder_.filePath("native");
        if (QFile::encodeName(socket).size() >= qsizetype(sizeof(sockaddr_un{}.sun_path)))
            return "the sound server's socket path is too long for a socket: " + socket;
        QFile script(folder_.filePath("server.pa"));
        if (!script.open(QIODevice::WriteOnly)) return "cannot write the sound server's script: " + script.errorString();
        script.write("load-module module-null-sink sink_name=lumora_null\n"
                     "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                     QFile::encodeName(socket) + "\nset-default-sink lumora_null\n");
        script.close();

        // Everything the server keeps (its cookie, its state) in the folder;
        // -n: none of the machine's configured modules, only the script's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* key : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH"})
            env.insert(key, folder_.path());
        env.insert("PULSE_STATE_PATH", folder_.filePath("state"));
        env.remove("PULSE_SERVER");
        server_.setProcessEnvironment(env);
        server_.setWorkingDirectory(folder_.path());
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // The server must not outlive a test process that dies, also where
        // the test held it (a stopped process takes no TERM until it runs
        // again). In a session of its own: a signal to the test's process
        // group never lets a held server go on (the kernel continues every
        // member of a group it finds orphaned with one of them stopped, and
        // a runner may signal the group it runs the tests in).
        server_.setChildProcessModifier([] {
            ::setsid();
            prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        // In the foreground, as a user's server also under root (CI), where
        // it only warns; no real-time scheduling to ask a system service for.
        server_.start("pulseaudio", {"-n", "--daemonize=no", "--system=no", "--exit-idle-time=-1",
                                     "--use-pid-file=no", "--realtime=no", "--high-priority=no",
                                     "--log-target=stderr", "--log-level=error", "-F", script.fileName()});
        if (!server_.waitForStarted(10000))
            return "the sound server (pulseaudio, of the install step's packages) did not start: " +
                   server_.errorString();
        const QDeadlineTimer deadline(15000);
        while (!Answers(socket)) {
            if (server_.waitForFinished(50))
                return "the sound server ended at its start: " + QString::fromLocal8Bit(server_.readAll());
            if (deadline.hasExpired()) return "the sound server did not answer on " + socket + " in 15 s";
        }
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
        qputenv("PULSE_COOKIE", QFile::encodeName(folder_.filePath("cookie")));
        qputenv("GST_REGISTRY", QFile::encodeName(folder_.filePath("gstreamer-registry.bin")));
        return {};
    }
    // Held, the server has stopped once this returns true; let go, it had
    // stayed stopped until then (false, with the test failed, when something
    // else let it go on meanwhile).
    bool Hold(bool held) {
        if (server_.state() != QProcess::Running) return false;
        if (!held && held_ && !Stopped()) ADD_FAILURE() << "the held sound server ran again before the test let it go";
        held_ = held;
        if (::kill(pid_t(server_.processId()), held ? SIGSTOP : SIGCONT) != 0) return false;
        // A stop takes effect once the server's threads come to it.
        for (const QDeadlineTimer deadline(10000); held && !Stopped(); QThread::msleep(5))
            if (deadline.hasExpired()) return false;
        return true;
    }
    bool Stopped() const { return server_.state() == QProcess::Running && ProcessState(server_.processId()) == 'T'; }
    // Lets a server still held go on, whoever ran it meanwhile.
    void LetGo() {
        if (!held_ || server_.state() != QProcess::Running) return;
        held_ = false;
        ::kill(pid_t(server_.processId()), SIGCONT);
    }
    // Killed, as a desktop's sound server that crashes or is restarted,
    // and started anew on the same socket.
    QString Restart() {
        if (server_.state() != QProcess::NotRunning) {
            Hold(false);
            server_.kill();
            if (!server_.waitForFinished(30000)) return "the killed sound server did not end in 30 s";
        }
        return Start();
    }
    ~SoundServer() {
        if (server_.state() == QProcess::NotRunning) return;
        Hold(false);  // a held server cannot end
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir folder_{QDir::tempPath() + "/lumora-sound-XXXXXX"};
    QProcess server_;
    bool held_ = false;
};

std::unique_ptr<SoundServer>& Server() {
    static std::unique_ptr<SoundServer> server;
    return server;
}
QString& StartFailure() {
    static QString failure;
    return failure;
}

// Stops the server after the last test, while the toolkit still runs.
class SoundServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Server().reset(); }
};
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new SoundServerEnvironment);

// A test that ends with the server held (an assertion failed between its
// hold and its let-go) leaves it answering for the tests after it.
class LetGoAtEachTestsEnd : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (Server()) Server()->LetGo();
    }
};
[[maybe_unused]] const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new LetGoAtEachTestsEnd);
    return true;
}();

}  // namespace

QString StartSoundServer() {
    if (!Server()) {
        Server() = std::make_unique<SoundServer>();
        StartFailure() = Server()->Start();
    }
    return StartFailure();
}

QString RestartSoundServer() {
    if (!Server()) return "no sound server of the test's own runs";
    return Server()->Restart();
}

QString StartFreshSoundServer() {
    Server().reset();
    return StartSoundServer();
}

bool HoldSoundServer(bool held) { return Server() && Server()->Hold(held); }

bool SoundServerStopped() { return Server() && Server()->Stopped(); }

UsersSoundServer::UsersSoundServer(const QString& home, const QString& temp) { failure_ = Start(home, temp); }

QString UsersSoundServer::Start(const QString& home, const QString& temp) {
    if (!QDir().mkpath(home) || !QDir().mkpath(temp)) return "cannot make " + home + " and " + temp;
    const QString scriptPath = temp + "/users-server.pa";
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly)) return "cannot write the sound server's script: " + script.errorString();
    // The protocol's socket where the server's runtime folder is, and the
    // cookie it asks its clients for in HOME's configuration folder.
    script.write("load-module module-null-sink sink_name=lumora_null\n"
                 "load-module module-native-protocol-unix\n"
                 "set-default-sink lumora_null\n");
    script.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* key : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH",
                            "PULSE_SERVER", "PULSE_COOKIE"})
        env.remove(key);
    env.insert("HOME", home);
    env.insert("TMPDIR", temp);
    QProcess daemon;
    daemon.setProcessEnvironment(env);
    daemon.setWorkingDirectory(temp);
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    // Its start returns once the server is up (or failed); no real-time
    // scheduling to ask a system service for.
    daemon.start("pulseaudio", {"-D", "-n", "--exit-idle-time=120", "--realtime=no", "--high-priority=no",
                                "--log-level=error", "-F", scriptPath});
    if (!daemon.waitForStarted(10000))
        return "the sound server (pulseaudio, of the install step's packages) did not start: " + daemon.errorString();
    if (!daemon.waitForFinished(60000)) {
        daemon.kill();
        daemon.waitForFinished(5000);
        return "pulseaudio -D did not return in 60 s";
    }
    if (daemon.exitStatus() != QProcess::NormalExit || daemon.exitCode() != 0)
        return "pulseaudio -D failed: " + QString::fromLocal8Bit(daemon.readAll());
    // The client library's fallback: HOME's .config/pulse/<machine id>-runtime.
    const QStringList links =
        QDir(home + "/.config/pulse").entryList({"*-runtime"}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    if (links.size() != 1) return "no runtime folder of the server's in " + home + "/.config/pulse";
    // Where the link leads (a socket's path has a short limit).
    const QString runtime = QFileInfo(home + "/.config/pulse/" + links.front()).canonicalFilePath();
    cookie_ = home + "/.config/pulse/cookie";
    QFile pidFile(runtime + "/pid");
    if (pidFile.open(QIODevice::ReadOnly)) pid_ = pidFile.readAll().trimmed().toLongLong();
    if (pid_ <= 0 || ::kill(pid_t(pid_), 0) != 0) return "the sound server is not running (no pid in " + runtime + ")";
    socket_ = runtime + "/native";
    const QDeadlineTimer deadline(15000);
    while (!Answers(socket_)) {
        if (deadline.hasExpired()) return "the sound server did not answer on " + socket_ + " in 15 s";
        QThread::msleep(20);
    }
    return {};
}

UsersSoundServer::~UsersSoundServer() {
    if (pid_ <= 0 || ::kill(pid_t(pid_), SIGTERM) != 0) return;
    // Not this process's child: gone once the system no longer knows it (or it is a zombie of another).
    const QDeadlineTimer deadline(10000);
    while (ProcessState(pid_) != 0 && ProcessState(pid_) != 'Z' && !deadline.hasExpired()) QThread::msleep(20);
    if (ProcessState(pid_) != 0 && ProcessState(pid_) != 'Z') ::kill(pid_t(pid_), SIGKILL);
}

OutputRecording::OutputRecording(const QString& server, const QString& cookie) {
    if (!server.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PULSE_SERVER", server);
        env.insert("PULSE_COOKIE", cookie);
        parec_.setProcessEnvironment(env);
    }
    // A short latency: what the output plays comes within some milliseconds.
    parec_.start("parec", {"-d", kSoundServerMonitor, "--raw", "--format=s16le", "--rate=8000", "--channels=1",
                           "--latency-msec=10"});
}

bool OutputRecording::Started() { return parec_.waitForStarted(10000); }

void OutputRecording::ReadMore(int waitMs) {
    if (waitMs > 0 && parec_.state() == QProcess::Running) parec_.waitForReadyRead(waitMs);
    const qint64 before = all_.size();
    all_ += parec_.readAllStandardOutput();
    bytes_ = all_.size();
    if (!heard_) heard_ = FirstLoudFrom(before) >= 0;
}

qint64 OutputRecording::FirstLoudFrom(qint64 from) const {
    for (qint64 k = std::max<qint64>(from - from % 2, 0); k + 1 < all_.size(); k += 2)
        if (Loud(qint16(quint8(all_[k]) | quint8(all_[k + 1]) << 8))) return k;
    return -1;
}

bool OutputRecording::Heard() {
    ReadMore(0);
    return heard_;
}

bool OutputRecording::Hears(int ms, int thenSeconds) {
    const QDeadlineTimer deadline(ms);
    qint64 until = -1;
    while (!deadline.hasExpired() && parec_.state() == QProcess::Running) {
        if (heard_ && until < 0) until = bytes_ + thenSeconds * kBytesASecond;
        if (heard_ && bytes_ >= until) break;
        ReadMore(100);
    }
    return heard_ && bytes_ >= until;
}

qint64 OutputRecording::SoundAfter(qint64 from) {
    ReadMore(0);
    return FirstLoudFrom(from);
}

bool OutputRecording::QuietFor(int quietMs) {
    ReadMore(0);
    const qint64 from = bytes_ - BytesFor(quietMs);
    return from >= 0 && FirstLoudFrom(from) < 0;
}

qint64 OutputRecording::WaitForSoundAfter(qint64 from, int ms) {
    const QDeadlineTimer deadline(ms);
    for (qint64 scanned = from;;) {
        if (const qint64 at = SoundAfter(scanned); at >= 0) return at;
        scanned = std::max(scanned, bytes_ - 1);
        if (deadline.hasExpired() || parec_.state() != QProcess::Running) return -1;
        ReadMore(50);
    }
}

bool OutputRecording::WaitForBytes(qint64 bytes, int ms) {
    const QDeadlineTimer deadline(ms);
    for (ReadMore(0); bytes_ < bytes; ReadMore(50))
        if (deadline.hasExpired() || parec_.state() != QProcess::Running) return false;
    return true;
}

bool OutputRecording::WaitForQuiet(int quietMs, int ms) {
    const QDeadlineTimer deadline(ms);
    for (;;) {
        if (QuietFor(quietMs)) return true;
        if (deadline.hasExpired() || parec_.state() != QProcess::Running) return false;
        ReadMore(50);
    }
}

void OutputRecording::End() {
    if (parec_.state() == QProcess::NotRunning) return;
    parec_.kill();
    parec_.waitForFinished(5000);
}

}  // namespace fixture
