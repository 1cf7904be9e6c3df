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
//    server runs.
#include <QString>

namespace fixture {

QString StartSoundServer();

inline constexpr char kSoundServerMonitor[] = "lumora_null.monitor";
bool HoldSoundServer(bool held);

}  // namespace fixture
