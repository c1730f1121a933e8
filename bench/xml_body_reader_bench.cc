// Reading XML message bodies: the 1,000 real Windows event records, each read into an empty
// record with trimming on, as the XML import does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "normalizer/import/xml_body_reader.h"

namespace {

using zv::siem::utils::Dynamic;

const std::vector<std::string>& records() {
    static const std::vector<std::string> read = [] {
        std::vector<std::string> result;
        std::ifstream in(BRENNICK_SHARED_DATA "/windows-events-xml/events.xml.lines");
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }();
    return read;
}

// The buffers serve record after record, as the runner's serve message after message.
Dynamic readRecord(const std::string& body, zv::siem::normalizer::PlainXmlBuffers& buffers) {
    Dynamic::Dictionary record;
    return zv::siem::normalizer::parseXml(body.data(), body.size(), record, true, buffers);
}

void BM_ParseXmlWindowsEvents(benchmark::State& state) {
    const auto& bodies = records();
    if (bodies.empty()) return state.SkipWithError("Windows event records not found");
    zv::siem::normalizer::PlainXmlBuffers buffers;
    uint64_t bytes = 0;
    for (const std::string& body : bodies) {
        bytes += body.size();
        const Dynamic result = readRecord(body, buffers);
        if (result.kind() != Dynamic::DICTIONARY || !result.asDictionary().contains("$Event")) {
            return state.SkipWithError("a record did not read");
        }
    }
    for (auto _ : state) {
        for (const std::string& body : bodies) benchmark::DoNotOptimize(readRecord(body, buffers));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * bodies.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ParseXmlWindowsEvents);

}  // namespace
