// The date-time tokens on their hot paths: match (the format check and the recognizer, run at
// every position where the walk tries the token) and value (run once per stored date-time), for
// a reader-based layout (SYSLOG, over the OpenSSH sample's line heads when present), ISO 8601 and
// a pattern-based layout (SYSLOG_NEXUS). Reports texts per second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "normalizer/context/normalization_context.h"
#include "normalizer/logparser/datetime/date_time_tokens.h"

namespace {

namespace core = zv::siem::normalizer::logparser::core;
using zv::siem::utils::BasicNormalizationContext;
using zv::siem::utils::Dynamic;

// Times the match and value entry points of three date-time tokens over lists of texts, each a
// date-time followed by the rest of a log line. syslogTexts reads the shared sample file; isoTexts
// and nexusTexts generate theirs. matchTexts and valueTexts take any token type, throw if any text
// fails before timing, then time every text once per iteration. Each keeps one empty record and
// context for its whole run.
std::vector<std::string> syslogTexts() {
    std::vector<std::string> texts;
    std::ifstream in(BRENNICK_SHARED_DATA "/loghub/OpenSSH/OpenSSH_2k.log");
    for (std::string line; std::getline(in, line);) texts.push_back(line);
    // A missing or empty file gives no lines, so a thousand syslog-style lines are made instead.
    // The day 1 + i % 28 runs from 1 to 28, and the seconds 10 + i % 50 run from 10 to 59, so they
    // stay two digits without padding.
    if (texts.empty()) {
        for (int i = 0; i < 1000; ++i) {
            texts.push_back("Dec " + std::to_string(1 + i % 28) + " 06:55:" +
                            std::to_string(10 + i % 50) + " LabSZ sshd[24200]: message");
        }
    }
    return texts;
}

std::vector<std::string> isoTexts() {
    std::vector<std::string> texts;
    // The day 10 + i % 19 runs from 10 to 28 and the seconds from 10 to 59, so every field already
    // has two digits. Each text carries a .123 fraction and a +03:00 offset.
    for (int i = 0; i < 1000; ++i) {
        texts.push_back("2019-03-" + std::to_string(10 + i % 19) +
                        "T10:11:" + std::to_string(10 + i % 50) + ".123+03:00 host message");
    }
    return texts;
}

std::vector<std::string> nexusTexts() {
    std::vector<std::string> texts;
    // Same day and second ranges as isoTexts, in a year, month-name, day layout with a fraction
    // and a zone name.
    for (int i = 0; i < 1000; ++i) {
        texts.push_back("2019 Mar " + std::to_string(10 + i % 19) +
                        " 10:11:" + std::to_string(10 + i % 50) + ".123 MSK host message");
    }
    return texts;
}

template <class Token>
void matchTexts(benchmark::State& state, const std::vector<std::string>& texts) {
    // The record and context are shared by the check and by every timed call.
    Dynamic::Dictionary record;
    BasicNormalizationContext context(record);
    const Token token(nullptr);
    for (const std::string& t : texts) {
        // Every text must match before timing starts; a failure throws rather than skipping the
        // benchmark.
        if (!token.match(t.data(), t.data() + t.size(), context).matched) {
            throw std::logic_error("not matched: " + t);
        }
    }
    for (auto _ : state) {
        for (const std::string& t : texts) {
            benchmark::DoNotOptimize(token.match(t.data(), t.data() + t.size(), context));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

template <class Token>
void valueTexts(benchmark::State& state, const std::vector<std::string>& texts) {
    Dynamic::Dictionary record;
    BasicNormalizationContext context(record);
    for (const std::string& t : texts) {
        const Dynamic v = Token::value(t.data(), t.data() + t.size(), context);
        // Every text must give a valid DATETIME before any timing starts.
        if (v.kind() != Dynamic::DATETIME || !v.asDateTime().isValid()) {
            throw std::logic_error("no value: " + t);
        }
    }
    for (auto _ : state) {
        for (const std::string& t : texts) {
            benchmark::DoNotOptimize(Token::value(t.data(), t.data() + t.size(), context));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void BM_SyslogMatch(benchmark::State& s) {
    matchTexts<core::DateTimeSyslogToken>(s, syslogTexts());
}
void BM_SyslogValue(benchmark::State& s) {
    valueTexts<core::DateTimeSyslogToken>(s, syslogTexts());
}
void BM_Iso8601Match(benchmark::State& s) { matchTexts<core::DateTimeIso8601Token>(s, isoTexts()); }
void BM_Iso8601Value(benchmark::State& s) { valueTexts<core::DateTimeIso8601Token>(s, isoTexts()); }
void BM_NexusMatch(benchmark::State& s) {
    matchTexts<core::DateTimeSyslogNexusToken>(s, nexusTexts());
}
void BM_NexusValue(benchmark::State& s) {
    valueTexts<core::DateTimeSyslogNexusToken>(s, nexusTexts());
}

BENCHMARK(BM_SyslogMatch);
BENCHMARK(BM_SyslogValue);
BENCHMARK(BM_Iso8601Match);
BENCHMARK(BM_Iso8601Value);
BENCHMARK(BM_NexusMatch);
BENCHMARK(BM_NexusValue);

}  // namespace
