// The seed corpus of a fuzz target as a plain test: every file of the folders
// (or the files) named on the command line goes once through the target's
// LLVMFuzzerTestOneInput, in name order. A crash or a sanitizer finding fails
// the run; so does a folder without seeds, which would test nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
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
