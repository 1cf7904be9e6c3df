// Linked into every test: gives each test process the environment it expects
// (headless Qt, where the build and the sources are) even when it is started
// by hand rather than by ctest. Values already set are kept, but for the
// user's data folder: every test process gets a fresh one of its own (removed
// at its end), so that no test ever reads or writes the real user's data.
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
        const char* tmp = std::getenv("TMPDIR");
        std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumora-test-home-XXXXXX";
        if (mkdtemp(folder.data())) {
            userData = folder;
            setenv("LUMORA_DATA_DIR", folder.c_str(), 1);
        } else {
            // Never the real user's folder: a folder that cannot be made fails loudly.
            setenv("LUMORA_DATA_DIR", "/nonexistent/lumora-test-home", 1);
        }
    }
    ~TestEnvDefaults() {
        // Only by the process that made it, not by a forked child ending.
        if (userData.empty() || getpid() != owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(userData, ignored);
    }
    std::string userData;
    pid_t owner = getpid();
};
const TestEnvDefaults defaults;
}  // namespace
