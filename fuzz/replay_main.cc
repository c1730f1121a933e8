// The replay driver of a fuzz target built without libFuzzer: hands every file of the directories
// named on the command line (and every file named directly) to LLVMFuzzerTestOneInput once, in
// name order, so that the seed corpus and the inputs that once found a fault run in every test
// run. A directory that does not exist is skipped (a target may have no regressions yet); a run
// that replays no input at all fails, so a mistyped path cannot pass unnoticed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> inputsOf(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> inputs;
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    } else if (std::filesystem::is_regular_file(path)) {
        inputs.push_back(path);
    } else {
        std::printf("skipped (absent): %s\n", path.c_str());
    }
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const auto& input : inputsOf(argv[i])) {
            std::ifstream file(input, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
            if (file.bad()) {
                std::printf("cannot read %s\n", input.c_str());
                return 1;
            }
            // A copy of exactly the file's size, so that a read past its end is caught.
            std::vector<uint8_t> data(bytes.begin(), bytes.end());
            std::printf("replaying %s\n", input.c_str());
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(data.data(), data.size());
            ++replayed;
        }
    }
    std::printf("%zu inputs replayed\n", replayed);
    return replayed == 0 ? 1 : 0;
}
