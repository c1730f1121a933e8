// Raw-line wrapping and the read of its result, on real sshd lines: the wrap into a reused
// buffer, the wrap returning a new text, the same message built as a dictionary and written as
// JSON, and reading the wrapped text with parseJson beside RapidJSON's own document parse.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "brennick/src/raw_message.h"
#include "values/json_reader.h"
#include "values/value_text.h"

namespace {

using zv::siem::utils::Dynamic;
using zv::siem::brennick::wrapRawMessageObject;

constexpr size_t kMembers = 10;

const std::vector<std::string>& lines() {
    static const std::vector<std::string> read = [] {
        std::vector<std::string> result;
        std::ifstream in(BRENNICK_SHARED_DATA "/loghub/OpenSSH/OpenSSH_2k.log");
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }();
    return read;
}

const std::vector<std::string>& wrappedLines() {
    static const std::vector<std::string> wrapped = [] {
        std::vector<std::string> result;
        for (const std::string& line : lines()) {
            result.push_back(zv::siem::brennick::wrapRawMessage(line, "text/plain", "sshd"));
        }
        return result;
    }();
    return wrapped;
}

Dynamic read(const std::string& text) {
    Dynamic seed;
    return zv::siem::utils::parseJson(text.data(), text.size(), seed, true);
}

bool haveLines(benchmark::State& state) {
    if (lines().empty()) state.SkipWithError("OpenSSH sample not found");
    return !lines().empty();
}

size_t totalBytes(const std::vector<std::string>& texts) {
    size_t bytes = 0;
    for (const std::string& text : texts) bytes += text.size();
    return bytes;
}

// Bytes are those of the input lines for the wraps, of the wrapped texts for the reads.
void report(benchmark::State& state, const std::vector<std::string>& texts) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * totalBytes(texts)));
}

bool wrapsAsMessage(const std::string& text) {
    const Dynamic message = read(text);
    return message.kind() == Dynamic::DICTIONARY && message.asDictionary().count() == kMembers;
}

void BM_WrapRawMessageIntoBuffer(benchmark::State& state) {
    if (!haveLines(state)) return;
    std::string out;
    zv::siem::brennick::wrapRawMessage(lines().front(), "text/plain", "sshd", out);
    if (!wrapsAsMessage(out)) return state.SkipWithError("a line did not wrap");
    for (auto _ : state) {
        for (const std::string& line : lines()) {
            zv::siem::brennick::wrapRawMessage(line, "text/plain", "sshd", out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    report(state, lines());
}
BENCHMARK(BM_WrapRawMessageIntoBuffer);

void BM_WrapRawMessage(benchmark::State& state) {
    if (!haveLines(state)) return;
    const std::string mime = "text/plain";
    const std::string tag = "sshd";
    for (auto _ : state) {
        for (const std::string& line : lines()) {
            benchmark::DoNotOptimize(zv::siem::brennick::wrapRawMessage(line, mime, tag));
        }
    }
    report(state, lines());
}
BENCHMARK(BM_WrapRawMessage);

// The message object built member by member and written by the value system's JSON writer.
std::string wrapThroughDictionary(const std::string& line) {
    Dynamic::Dictionary message;
    message["uuid"] = Dynamic(zv::siem::brennick::generateMessageUuid());
    message["input_id"] = Dynamic("00000000-0000-0000-0000-000000000000");
    message["task_id"] = Dynamic("00000000-0000-0000-0000-000000000000");
    message["normalized"] = Dynamic(false);
    message["recv_time"] = Dynamic("1970-01-01T00:00:00Z");
    message["recv_ipv4"] = Dynamic("0.0.0.0");
    message["type"] = Dynamic("raw");
    message["body"] = Dynamic(Dynamic::String(line));
    message["mime"] = Dynamic("text/plain");
    message["tag"] = Dynamic("sshd");
    return zv::siem::utils::toText(Dynamic(std::move(message))).toStdString();
}

void BM_WrapThroughDictionary(benchmark::State& state) {
    if (!haveLines(state)) return;
    if (!wrapsAsMessage(wrapThroughDictionary(lines().front()))) {
        return state.SkipWithError("a line did not wrap");
    }
    for (auto _ : state) {
        for (const std::string& line : lines()) {
            benchmark::DoNotOptimize(wrapThroughDictionary(line));
        }
    }
    report(state, lines());
}
BENCHMARK(BM_WrapThroughDictionary);

void BM_ParseWrappedMessage(benchmark::State& state) {
    if (!haveLines(state)) return;
    const auto& texts = wrappedLines();
    for (const std::string& text : texts) {
        if (!wrapsAsMessage(text)) return state.SkipWithError("a wrapped line did not read");
    }
    for (auto _ : state) {
        for (const std::string& text : texts) benchmark::DoNotOptimize(read(text));
    }
    report(state, texts);
}
BENCHMARK(BM_ParseWrappedMessage);

// What the line loop does in place of wrapping and reading: the message dictionary made directly.
void BM_WrapRawMessageObject(benchmark::State& state) {
    if (!haveLines(state)) return;
    const auto& input = lines();
    if (wrapRawMessageObject(input[0], "text/plain", "sshd").count() != kMembers) {
        return state.SkipWithError("the message has not its ten members");
    }
    for (auto _ : state) {
        for (const std::string& line : input) {
            benchmark::DoNotOptimize(wrapRawMessageObject(line, "text/plain", "sshd"));
        }
    }
    report(state, input);
}
BENCHMARK(BM_WrapRawMessageObject);

void BM_RapidJsonParseWrappedMessage(benchmark::State& state) {
    if (!haveLines(state)) return;
    const auto& texts = wrappedLines();
    for (auto _ : state) {
        for (const std::string& text : texts) {
            rapidjson::Document document;
            document.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(document.MemberCount());
        }
    }
    report(state, texts);
}
BENCHMARK(BM_RapidJsonParseWrappedMessage);

}  // namespace
