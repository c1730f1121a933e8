// Dictionary insert and find on a record of 30 fields, the size of a typical normalized event;
// and a record of thousands of members filled from their names as bytes, as a reader fills it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "values/dynamic.h"

namespace {

using zv::siem::utils::Dynamic;

// clang-format off
constexpr const char* kFieldNames[] = {
    "body", "mime", "uuid", "time", "type",
    "event_src.host", "event_src.ip", "event_src.vendor", "event_src.title", "event_src.category",
    "src.ip", "src.port", "src.host", "dst.ip", "dst.port",
    "dst.host", "subject", "subject.name", "subject.domain", "object",
    "object.name", "object.path", "action", "status", "reason",
    "importance", "category.generic", "category.high", "input_id", "recv_time",
};
// clang-format on
constexpr size_t kFields = sizeof kFieldNames / sizeof kFieldNames[0];
// Times Dictionary insert, find and find of absent keys on thirty field names, and a fill of
// thousands of members through findOrAdd with hashes computed from raw bytes. Each benchmark first
// checks the dictionary's answers once and skips with an error if one is wrong, then times only
// the operation. buildRecord gives each name its position as its value, which BM_DictionaryFind30
// uses to check that each lookup found the right member.
static_assert(kFields == 30);

std::vector<Dynamic::String> fieldNames() {
    std::vector<Dynamic::String> names;
    for (const char* name : kFieldNames) names.emplace_back(name);
    return names;
}

// Inserts in list order with values counting from 0, so the value stored for kFieldNames[i] is i.
Dynamic::Dictionary buildRecord(const std::vector<Dynamic::String>& names) {
    Dynamic::Dictionary record;
    int64_t number = 0;
    for (const Dynamic::String& name : names) record.insert(name, Dynamic(number++));
    return record;
}

void BM_DictionaryInsert30(benchmark::State& state) {
    const std::vector<Dynamic::String> names = fieldNames();
    if (buildRecord(names).count() != kFields) return state.SkipWithError("a field was lost");
    for (auto _ : state) {
        // Each iteration builds a new dictionary from empty, so the time includes its allocation
        // and destruction as well as the thirty inserts.
        Dynamic::Dictionary record = buildRecord(names);
        benchmark::DoNotOptimize(record.count());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFields));
}
BENCHMARK(BM_DictionaryInsert30);

void BM_DictionaryFind30(benchmark::State& state) {
    const std::vector<Dynamic::String> names = fieldNames();
    const Dynamic::Dictionary record = buildRecord(names);
    // Every lookup must find its name, and the value must equal the name's position in the list.
    int64_t expected = 0;
    for (const Dynamic::String& name : names) {
        const Dynamic* value = record.findValue(name);
        if (value == nullptr || value->asNumber() != expected++) {
            return state.SkipWithError("a field was not found");
        }
    }
    for (auto _ : state) {
        for (const Dynamic::String& name : names) benchmark::DoNotOptimize(record.findValue(name));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFields));
}
BENCHMARK(BM_DictionaryFind30);

void BM_DictionaryFindMissing30(benchmark::State& state) {
    // Each name plus the suffix _x, as in body_x. The name is absent from the record but shares
    // its first bytes with a stored name.
    std::vector<Dynamic::String> missing;
    for (const char* name : kFieldNames) {
        missing.emplace_back(name);
        missing.back().append("_x");
    }
    const Dynamic::Dictionary record = buildRecord(fieldNames());
    for (const Dynamic::String& name : missing) {
        if (record.contains(name)) return state.SkipWithError("a missing field was found");
    }
    for (auto _ : state) {
        for (const Dynamic::String& name : missing)
            benchmark::DoNotOptimize(record.findValue(name));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFields));
}
BENCHMARK(BM_DictionaryFindMissing30);

// state.range(0) members named "k<i>", or with state.range(1) "k\0<i>": names that differ only
// after a NUL, which share one chain hash and so one bucket, added through findOrAdd as the JSON
// reader adds a body's members.
void BM_DictionaryFillFromBytes(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    // std::string("k") + '\0' makes the two-byte prefix k, NUL; a bare literal would stop at the
    // NUL and give only k. For i = 7 the name is the three bytes k, NUL, 7.
    const std::string prefix = state.range(1) != 0 ? std::string("k") + '\0' : "k";
    state.SetLabel(state.range(1) != 0 ? "names k\\u0000<i>" : "names k<i>");
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    const auto fill = [&names] {
        Dynamic::Dictionary record;
        for (const std::string& name : names) {
            // The hash covers the name's full bytes and is handed to findOrAdd. The first member
            // of its result points to the value slot, whether found or newly added.
            const auto hash = Dynamic::Dictionary::hash(name.data(), name.size());
            *record.findOrAdd(name.data(), name.size(), hash).first = Dynamic(int64_t{1});
        }
        return record;
    };
    // A count below state.range(0) means two names were taken as one key. For the NUL names, that
    // would mean the bytes after the NUL were ignored.
    if (fill().count() != count) return state.SkipWithError("a member was lost");
    for (auto _ : state) {
        Dynamic::Dictionary record = fill();
        benchmark::DoNotOptimize(record.count());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
}
// 4000 plain names, and 4000 names with a NUL after the k.
BENCHMARK(BM_DictionaryFillFromBytes)->Args({4000, 0})->Args({4000, 1});

}  // namespace
