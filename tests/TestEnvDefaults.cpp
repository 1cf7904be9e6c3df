// Linked into every test: gives each test process the environment it expects
// (headless Qt, where the build and the sources are) even when it is started
// by hand rather than by ctest. Values already set are kept.
#include <cstdlib>

namespace {
struct TestEnvDefaults {
    TestEnvDefaults() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("LUMORA_BUILD_DIR", LUMORA_BUILD_DIR_DEFAULT, 0);
        setenv("LUMORA_SOURCE_DIR", LUMORA_SOURCE_DIR_DEFAULT, 0);
    }
};
const TestEnvDefaults defaults;
}  // namespace
