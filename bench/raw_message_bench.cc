// Raw-line wrapping on real sshd lines: the message dictionary that the line loop makes of each
// line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "brennick/src/raw_message.h"

namespace {

using zv::siem::brennick::wrapRawMessageObject;

// The member count that the first line's dictionary must have. A wrapper that builds a different
// shape is skipped instead of timed.
constexpr size_t kMembers = 10;

const std::vector<std::string>& lines() {
    // Read once, on the first call, and kept for the whole process. A missing file leaves the
    // vector empty instead of failing, and the benchmark turns that into a skip.
    static const std::vector<std::string> read = [] {
        std::vector<std::string> result;
        std::ifstream in(BRENNICK_SHARED_DATA "/loghub/OpenSSH/OpenSSH_2k.log");
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }();
    return read;
}

size_t totalBytes(const std::vector<std::string>& texts) {
    size_t bytes = 0;
    for (const std::string& text : texts) bytes += text.size();
    return bytes;
}

void BM_WrapRawMessageObject(benchmark::State& state) {
    const auto& input = lines();
    if (input.empty()) return state.SkipWithError("OpenSSH sample not found");
    // Only the first line is checked for its member count before timing starts.
    if (wrapRawMessageObject(input[0], "text/plain", "sshd").count() != kMembers) {
        return state.SkipWithError("the message has not its ten members");
    }
    for (auto _ : state) {
        for (const std::string& line : input) {
            benchmark::DoNotOptimize(wrapRawMessageObject(line, "text/plain", "sshd"));
        }
    }
    // Each iteration wraps every line once, so items are iterations times the line count.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(input)));
}
BENCHMARK(BM_WrapRawMessageObject);

}  // namespace
