// The seed corpus of a fuzz target as a plain test: every file of the folders
// (or the files) named on the command line goes once through the target's
// LLVMFuzzerTestOneInput, in name order. A crash or a sanitizer finding fails
// the run; so does a folder without seeds, which would test nothing.
// The targets keep what they make to the end of the process, as a fuzzer
// wants: the run gives them a temporary folder of its own, removed at exit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> SeedFiles(const std::filesystem::path& place) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(place)) {
        for (const auto& entry : std::filesystem::directory_iterator(place)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(place)) {
        files.push_back(place);
    }
    return files;
}

// This process's own temporary folder (and runtime folder, where there is
// none), removed at exit after every static object made during the run is gone
// (a settings store among them writes what is pending as it goes).
std::string& PrivateTemporaryFolder() {
    static std::string folder;
    return folder;
}

void RemovePrivateTemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(PrivateTemporaryFolder(), ignored);
}

void UsePrivateTemporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumora-seeds-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    PrivateTemporaryFolder() = pattern;
    std::atexit(RemovePrivateTemporaryFolder);
    setenv("TMPDIR", pattern.c_str(), 1);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
}

int RunSeeds(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <seed folder or file>...\n", argv[0]);
        return 2;
    }
    int seeds = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& file : SeedFiles(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::printf("seed %s (%zu bytes)\n", file.c_str(), bytes.size());
            std::fflush(stdout);  // the last seed named is the one that crashed
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++seeds;
        }
    }
    if (seeds == 0) {
        std::fprintf(stderr, "no seed files found\n");
        return 1;
    }
    std::printf("%d seeds ran\n", seeds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    UsePrivateTemporaryFolder();
    return RunSeeds(argc, argv);
}
