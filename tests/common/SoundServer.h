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
//    tests have run, and it ends with the test process should that die;
//  - kSoundServerMonitor names the source that records what its null output
//    plays (parec -d ...); HoldSoundServer stops the running server in its
//    tracks (as a sound output that hangs) or lets it go on; false when no
//    server runs;
//  - an OutputRecording records what the null output plays from the moment
//    it is made (parec of the monitor), and tells whether that has carried
//    sound yet: a sample beyond a faint noise (the silence a player writes
//    is all zeros).
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace fixture {

QString StartSoundServer();

inline constexpr char kSoundServerMonitor[] = "lumora_null.monitor";
bool HoldSoundServer(bool held);

class OutputRecording {
public:
    OutputRecording();
    ~OutputRecording() { End(); }
    // False when parec (of pulseaudio's utilities) did not start.
    bool Started();
    // Reads what has come, without waiting: true once a sample was sound.
    bool Heard();
    // Waits up to `ms` for sound, and then for `thenSeconds` more of the
    // recording; true when both came.
    bool Hears(int ms, int thenSeconds = 0);
    qint64 Bytes() const { return bytes_; }
    void End();

private:
    static constexpr qint64 kBytesASecond = 8000 * 2;  // 8 kHz, 16-bit, mono
    QProcess parec_;
    QByteArray pending_;
    qint64 bytes_ = 0;
    bool heard_ = false;
};

}  // namespace fixture
