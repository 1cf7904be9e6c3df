#pragma once
// A sound server of the test program's own: PulseAudio with one null output
// (it plays in real time and throws the sound away), for the tests where the
// real media player plays the real recordings.
//
// What callers may rely on:
//  - StartSoundServer starts the server at its first call, in a folder of its
//    own inside the temporary folder, and points this process (and the
//    programs it starts) at it: PULSE_SERVER and PULSE_COOKIE lead to that
//    folder, and so does GST_REGISTRY, the media framework's plugin cache;
//    later calls find it running. It returns an empty string when the server
//    answers, else why it could not be started (a test that needs the server
//    fails with that reason);
//  - the server is stopped and its folder removed once the test program's
//    tests have run, and it ends with the test process should that die
//    (held or not);
//  - kSoundServerMonitor names the source that records what its null output
//    plays (parec -d ...); HoldSoundServer stops the running server in its
//    tracks (as a sound output that hangs; once it returns, the server has
//    stopped) or lets it go on; false when no server runs. The server runs
//    in a session of its own: only the test lets a held server go on (the
//    test fails should anything else), and SoundServerStopped tells whether
//    it is stopped now. A server still held when a test ends (one that
//    failed between its hold and its let-go) is let go on then;
//  - StartFreshSoundServer stops a server this process runs and starts a
//    new one, as a sound server that has just started (at an address of
//    its own, which programs started later are given);
//  - RestartSoundServer kills the running server (as a desktop's sound
//    server that crashed or is restarted) and starts a new one at the same
//    address, which programs already running reach; empty when it answers;
//  - a UsersSoundServer is a server as a user whose session names no
//    runtime folder starts one (pulseaudio -D, XDG_RUNTIME_DIR unset), with
//    the given HOME and TMPDIR: its socket lies where the client library's
//    own fallback finds it (a link in HOME's configuration folder to a
//    private folder in the temporary folder); one null output as above. It
//    answers once made, else Failure() says why; it is stopped when the
//    object goes, and ends by itself two minutes after its last client
//    left, should the test process die;
//  - an OutputRecording records what the null output plays from the moment
//    it is made (parec of the monitor; of the server at `server`, with its
//    `cookie`, given one), and tells whether that has carried
//    sound yet: a sample beyond a faint noise (the silence a player writes
//    is all zeros). It keeps what it recorded: 8,000 16-bit samples a
//    second, one channel; places in it are counted in bytes from its start.
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace fixture {

QString StartSoundServer();
QString StartFreshSoundServer();
QString RestartSoundServer();

inline constexpr char kSoundServerMonitor[] = "lumora_null.monitor";
bool HoldSoundServer(bool held);
bool SoundServerStopped();

class UsersSoundServer {
public:
    UsersSoundServer(const QString& home, const QString& temp);
    ~UsersSoundServer();
    UsersSoundServer(const UsersSoundServer&) = delete;
    UsersSoundServer& operator=(const UsersSoundServer&) = delete;
    // Empty when it answers.
    QString Failure() const { return failure_; }
    // Its address, as PULSE_SERVER takes it, and the cookie its clients show.
    QString Address() const { return "unix:" + socket_; }
    QString Cookie() const { return cookie_; }

private:
    QString Start(const QString& home, const QString& temp);
    QString failure_, socket_, cookie_;
    qint64 pid_ = 0;
};

class OutputRecording {
public:
    explicit OutputRecording(const QString& server = {}, const QString& cookie = {});
    ~OutputRecording() { End(); }
    // False when parec (of pulseaudio's utilities) did not start.
    bool Started();
    // Reads what has come, without waiting: true once a sample was sound.
    bool Heard();
    // Waits up to `ms` for sound, and then for `thenSeconds` more of the
    // recording; true when both came.
    bool Hears(int ms, int thenSeconds = 0);
    qint64 Bytes() const { return bytes_; }
    // Reads what has come, without waiting: the first byte at or after
    // `from` that is sound, or -1; whether the last `quietMs` were quiet.
    qint64 SoundAfter(qint64 from);
    bool QuietFor(int quietMs);
    // Waits up to `ms` for sound recorded at or after byte `from`; the byte
    // where it came, or -1. (The waits below block the thread: a test whose
    // player runs on its own events waits with SoundAfter and QuietFor.)
    qint64 WaitForSoundAfter(qint64 from, int ms);
    // Waits up to `ms` until `bytes` have been recorded.
    bool WaitForBytes(qint64 bytes, int ms);
    // Waits up to `ms` until the last `quietMs` recorded carried no sound.
    bool WaitForQuiet(int quietMs, int ms);
    // What was recorded from byte `from` on (samples as recorded).
    QByteArray Recorded(qint64 from = 0) const { return all_.mid(from - from % 2); }
    static constexpr qint64 BytesFor(qint64 ms) { return ms * kBytesASecond / 1000; }
    static constexpr qint64 MsFor(qint64 bytes) { return bytes * 1000 / kBytesASecond; }
    // A sample loud enough to be sound, not the faint noise of silence.
    static bool Loud(qint16 sample) { return sample > 300 || sample < -300; }
    void End();

private:
    static constexpr qint64 kBytesASecond = 8000 * 2;  // 8 kHz, 16-bit, mono
    void ReadMore(int waitMs);
    qint64 FirstLoudFrom(qint64 from) const;
    QProcess parec_;
    QByteArray all_;
    qint64 bytes_ = 0;
    bool heard_ = false;
};

}  // namespace fixture
