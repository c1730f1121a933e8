// JSON reading into Dynamic and compact writing, beside RapidJSON's own document parse and write
// of the same texts. The texts are message records built around the loghub sample lines.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "values/json_reader.h"
#include "values/json_writer.h"

namespace {

using zv::siem::utils::Dynamic;

// Builds one JSON message of eleven members per line of five loghub sample files. It times reading
// them into Dynamic against RapidJSON's document parse, and compact writing of Dynamic records
// against RapidJSON's writer, both over the same records and over RapidJSON's own documents.
// messages() builds the texts once for all benchmarks, and each benchmark skips when none were
// found. The checks run before timing: member count after reading, read-back after writing, and
// byte equality of the two writers. Writers run either on 64 evenly spread records or on all of
// them.
constexpr const char* kSources[] = {"Apache", "HDFS", "Linux", "OpenSSH", "Windows"};
// The members each built message carries: body, mime, uuid, source, host, time, severity,
// sequence, received, tags and origin.
constexpr size_t kMembers = 11;

// One record per log line, with the members a message typically carries.
std::vector<std::string> buildMessages() {
    std::vector<std::string> messages;
    for (const char* source : kSources) {
        const std::string file = std::string(source) + "_2k.log";
        // A missing file yields no lines, so that source adds no messages.
        std::ifstream in(std::string(BRENNICK_SHARED_DATA "/loghub/") + source + "/" + file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            char uuid[40];
            // Both products are unsigned int and wrap. The hex fields give at most 8 and exactly
            // 12 digits, 36 characters in all, which fits the 40-byte buffer.
            std::snprintf(uuid, sizeof uuid, "%08x-7d3e-4c1a-9b2f-%012x", number * 2654435761u,
                          number * 40503u);
            rapidjson::StringBuffer buffer;
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            writer.StartObject();
            writer.Key("body");
            writer.String(line.data(), static_cast<rapidjson::SizeType>(line.size()));
            writer.Key("mime");
            writer.String("text/plain");
            writer.Key("uuid");
            writer.String(uuid);
            writer.Key("source");
            writer.String(source);
            writer.Key("host");
            writer.String("collector-03.example.net");
            writer.Key("time");
            writer.String("2024-03-18T09:41:27+01:00");
            writer.Key("severity");
            writer.Int(number % 8);
            writer.Key("sequence");
            writer.Int64((int64_t{1} << 40) | number);
            writer.Key("received");
            // A double with a fraction, so every message also carries a non-integer number.
            writer.Double(1710751287.125 + number * 0.001);
            writer.Key("tags");
            writer.StartArray();
            writer.String("loghub");
            writer.String(source);
            writer.Bool(number % 2 == 0);
            writer.EndArray();
            writer.Key("origin");
            writer.StartObject();
            writer.Key("file");
            writer.String(file.c_str());
            writer.Key("line");
            writer.Int(number);
            writer.EndObject();
            writer.EndObject();
            messages.emplace_back(buffer.GetString(), buffer.GetSize());
        }
    }
    return messages;
}

const std::vector<std::string>& messages() {
    // Built on first use and shared by every benchmark in the file.
    static const std::vector<std::string> built = buildMessages();
    return built;
}

size_t totalBytes(const std::vector<std::string>& texts) {
    size_t bytes = 0;
    for (const std::string& text : texts) bytes += text.size();
    return bytes;
}

Dynamic read(const std::string& text) {
    Dynamic seed;
    return zv::siem::utils::parseJson(text.data(), text.size(), seed, true);
}

// A message reads correctly only when it gives a dictionary with all eleven members.
bool readsAsRecord(const Dynamic& value) {
    return value.kind() == Dynamic::DICTIONARY && value.asDictionary().count() == kMembers;
}

// Each run first checks what it is about to time.
bool haveMessages(benchmark::State& state) {
    if (messages().empty()) state.SkipWithError("loghub samples not found");
    return !messages().empty();
}

void report(benchmark::State& state, const std::vector<std::string>& texts) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(texts)));
}

void BM_ParseJson(benchmark::State& state) {
    if (!haveMessages(state)) return;
    const auto& texts = messages();
    for (const std::string& text : texts) {
        if (!readsAsRecord(read(text))) return state.SkipWithError("a message did not read");
    }
    for (auto _ : state) {
        for (const std::string& text : texts) benchmark::DoNotOptimize(read(text));
    }
    report(state, texts);
}
BENCHMARK(BM_ParseJson);

// One array of 10,000 FLOATs spread over magnitudes 1e-30 to 1e30, as the writer prints them
// (shortest digits, mostly 15 to 17 of them): the number-heavy case of reading.
const std::string& floatArray() {
    static const std::string text = [] {
        // The fixed seed makes the array the same on every run: mantissas in [1, 10) times powers
        // of ten from 1e-30 to 1e30.
        std::mt19937_64 random(42);
        std::uniform_real_distribution<double> mantissa(1.0, 10.0);
        std::uniform_int_distribution<int> exponent(-30, 30);
        Dynamic::List numbers;
        for (int i = 0; i < 10000; ++i) {
            numbers.push_back(Dynamic(mantissa(random) * std::pow(10.0, exponent(random))));
        }
        std::string out;
        // Written by this library's own writer, so the reader is timed on exactly the number forms
        // that writer produces.
        zv::siem::utils::writeCompactJson(Dynamic(std::move(numbers)), out);
        return out;
    }();
    return text;
}

void BM_ParseJsonFloats(benchmark::State& state) {
    const std::string& text = floatArray();
    const Dynamic check = read(text);
    if (check.kind() != Dynamic::LIST || check.asList().size() != 10000) {
        return state.SkipWithError("the array did not read");
    }
    for (auto _ : state) benchmark::DoNotOptimize(read(text));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 10000));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseJsonFloats);

void BM_RapidJsonDomParse(benchmark::State& state) {
    if (!haveMessages(state)) return;
    const auto& texts = messages();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            // No check precedes this loop. A new Document per text puts its setup and teardown
            // inside the time.
            rapidjson::Document document;
            document.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(document.MemberCount());
        }
    }
    report(state, texts);
}
BENCHMARK(BM_RapidJsonDomParse);

// The writers run over the first `count` records (all of them for 0). A few dozen records stay
// in the cache, as the event that the line loop has just built does; all ten thousand do not,
// and then every walk waits on memory.
std::vector<Dynamic> recordsToWrite(int64_t count) {
    const auto& texts = messages();
    const size_t size = count == 0 ? texts.size() : std::min(texts.size(), size_t(count));
    // Spread over every source's lines.
    std::vector<Dynamic> values;
    // Index i * N / size picks evenly spaced texts, and a count above N is clamped first. With
    // 10000 texts and count 64, it takes 0, 156, 312 and so on.
    for (size_t i = 0; i < size; ++i) values.push_back(read(texts[i * texts.size() / size]));
    return values;
}

// RapidJSON's compact SAX writer driven over a Dynamic, as the writer used to be built.
void writeWithRapidJson(const Dynamic& value, rapidjson::Writer<rapidjson::StringBuffer>& writer) {
    // NUMBER always goes through Int64 and FLOAT through Double. Any kind not listed, NIL and
    // DATETIME included, is written as null.
    switch (value.kind()) {
        case Dynamic::BOOL:
            writer.Bool(value.asBool());
            return;
        case Dynamic::NUMBER:
            writer.Int64(value.asNumber());
            return;
        case Dynamic::FLOAT:
            writer.Double(value.asFloat());
            return;
        case Dynamic::STRING:
            writer.String(value.asString().data(),
                          static_cast<rapidjson::SizeType>(value.asString().length()));
            return;
        case Dynamic::DICTIONARY:
            writer.StartObject();
            // Members are written in the dictionary's iteration order. BM_RapidJsonWrite's byte
            // check passes only if writeCompactJson uses the same order.
            for (const auto& node : value.asDictionary()) {
                writer.Key(node.key.data(), static_cast<rapidjson::SizeType>(node.key.length()));
                writeWithRapidJson(node.value, writer);
            }
            writer.EndObject();
            return;
        case Dynamic::LIST:
            writer.StartArray();
            for (const Dynamic& element : value.asList()) writeWithRapidJson(element, writer);
            writer.EndArray();
            return;
        default:
            writer.Null();
    }
}

void BM_WriteCompactJson(benchmark::State& state) {
    if (!haveMessages(state)) return;
    const std::vector<Dynamic> values = recordsToWrite(state.range(0));
    // Written texts read back to records of the same size: the writer is not broken.
    std::vector<std::string> written(values.size());
    // Each record is written into its own string and must read back as an eleven-member record.
    for (size_t i = 0; i < values.size(); ++i) {
        zv::siem::utils::writeCompactJson(values[i], written[i]);
        if (!readsAsRecord(read(written[i]))) return state.SkipWithError("a record did not write");
    }
    // One string is cleared and refilled for every record. clear keeps the capacity, so after the
    // first pass the loop times writing rather than growth.
    std::string out;
    for (auto _ : state) {
        for (const Dynamic& value : values) {
            out.clear();
            zv::siem::utils::writeCompactJson(value, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Bytes are counted on the written texts, not on the input messages.
    report(state, written);
}
// 64 spread records or, with 0, all of them.
BENCHMARK(BM_WriteCompactJson)->Arg(64)->Arg(0);

// The same records through RapidJSON's own writer into a reused buffer.
void BM_RapidJsonWrite(benchmark::State& state) {
    if (!haveMessages(state)) return;
    const std::vector<Dynamic> values = recordsToWrite(state.range(0));
    rapidjson::StringBuffer buffer;
    std::vector<std::string> written;
    for (const Dynamic& value : values) {
        buffer.Clear();
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writeWithRapidJson(value, writer);
        written.emplace_back(buffer.GetString(), buffer.GetSize());
        std::string ours;
        zv::siem::utils::writeCompactJson(value, ours);
        // Both writers must produce identical bytes for every record before timing.
        if (ours != written.back()) return state.SkipWithError("the writers disagree");
    }
    for (auto _ : state) {
        for (const Dynamic& value : values) {
            buffer.Clear();
            // A fresh writer for each record, over the cleared buffer.
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            writeWithRapidJson(value, writer);
            benchmark::DoNotOptimize(buffer.GetString());
        }
    }
    report(state, written);
}
BENCHMARK(BM_RapidJsonWrite)->Arg(64)->Arg(0);

// RapidJSON writing its own documents (contiguous pool memory) into a reused buffer.
void BM_RapidJsonDomWrite(benchmark::State& state) {
    if (!haveMessages(state)) return;
    const auto& all = messages();
    // The same selection as recordsToWrite, so for a given argument all three writer benchmarks
    // see the same lines.
    const size_t count = state.range(0) == 0 ? all.size() : size_t(state.range(0));
    std::vector<std::string> texts;
    for (size_t i = 0; i < std::min(count, all.size()); ++i) {
        texts.push_back(all[i * all.size() / std::min(count, all.size())]);
    }
    std::vector<rapidjson::Document> documents(texts.size());
    // Parsed once, outside the loop; only Accept into the buffer is timed.
    for (size_t i = 0; i < texts.size(); ++i) documents[i].Parse(texts[i].data(), texts[i].size());
    rapidjson::StringBuffer buffer;
    for (auto _ : state) {
        for (const rapidjson::Document& document : documents) {
            buffer.Clear();
            rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
            document.Accept(writer);
            benchmark::DoNotOptimize(buffer.GetString());
        }
    }
    // Bytes are counted on the original texts.
    report(state, texts);
}
BENCHMARK(BM_RapidJsonDomWrite)->Arg(64)->Arg(0);

}  // namespace
