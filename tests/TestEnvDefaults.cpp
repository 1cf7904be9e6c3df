// Linked into every test: gives each test process the environment it expects
// (headless Qt, where the build and the sources are) even when it is started
// by hand rather than by ctest. Values already set are kept, but for the
// user's data folder: every test process gets a fresh one of its own (removed
// at its end), so that no test ever reads or writes the real user's data.
// GStreamer's plugin registry goes there too when the caller names none.
// Without a desktop session (no XDG_RUNTIME_DIR) the process gets a runtime
// folder of its own too, removed at its end: the toolkit would otherwise make
// one in the temporary folder that every test leaves behind.
// Sound goes to the tests' own sound server, or nowhere: GStreamer's JACK
// elements, which it tries where no PulseAudio answers, would open a JACK
// client, and that leaves its database in /dev/shm, server or none.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {
struct TestEnvDefaults {
    TestEnvDefaults() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("LUMORA_BUILD_DIR", LUMORA_BUILD_DIR_DEFAULT, 0);
        setenv("LUMORA_SOURCE_DIR", LUMORA_SOURCE_DIR_DEFAULT, 0);
        if (MakeFolder("lumora-test-home-XXXXXX", userData)) {
            setenv("LUMORA_DATA_DIR", userData.c_str(), 1);
            // GStreamer keeps its plugin registry in the user's home otherwise.
            setenv("GST_REGISTRY", (userData + "/gstreamer-registry.bin").c_str(), 0);
        } else {
            // Never the real user's folder: a folder that cannot be made fails loudly.
            setenv("LUMORA_DATA_DIR", "/nonexistent/lumora-test-home", 1);
        }
        KeepFromJack();
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if ((!runtime || !*runtime) && MakeFolder("lumora-test-runtime-XXXXXX", runtimeFolder))
            setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
    }
    ~TestEnvDefaults() {
        // Only by the process that made them, not by a forked child ending.
        if (getpid() != owner) return;
        std::error_code ignored;
        if (!userData.empty()) std::filesystem::remove_all(userData, ignored);
        if (!runtimeFolder.empty()) std::filesystem::remove_all(runtimeFolder, ignored);
    }
    // The JACK elements ranked below any choice, added to the ranks the caller set.
    static void KeepFromJack() {
        const char* ranks = std::getenv("GST_PLUGIN_FEATURE_RANK");
        if (ranks && std::string(ranks).find("jackaudiosink:") != std::string::npos) return;
        std::string value = ranks && *ranks ? std::string(ranks) + "," : std::string();
        setenv("GST_PLUGIN_FEATURE_RANK", (value + "jackaudiosink:NONE,jackaudiosrc:NONE").c_str(), 1);
    }
    // A new folder (owner-only) in the temporary folder; false when it cannot be made.
    static bool MakeFolder(const char* pattern, std::string& made) {
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + pattern;
        if (!mkdtemp(folder.data())) return false;
        made = folder;
        return true;
    }
    std::string userData;
    std::string runtimeFolder;
    pid_t owner = getpid();
};
const TestEnvDefaults defaults;
}  // namespace
