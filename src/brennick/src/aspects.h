// Aspects: the consumers of the line loop's outcomes. For every message that reaches the runner
// the loop tells each aspect of the list, in order, that it was normalized (with the input message
// and the event) or not (with the input message alone), and at the normal end of input that the
// run finishes. Four aspects: printing the events, counting statistics, storing the messages that
// were not normalized in a file, and measuring the normalization rate. The list owns its aspects;
// the streams, output buffers and the runner they refer to must outlive it. Single-threaded.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "brennick/src/output_buffer.h"
#include "normalizer/normalizer_runner.h"
#include "values/dynamic.h"

namespace zv::siem::brennick {

class AbstractAspect {
  public:
    virtual ~AbstractAspect() = default;
    virtual void onNormalized(const utils::Dynamic::Dictionary& message,
                              const utils::Dynamic::Dictionary& event) = 0;
    virtual void onNotNormalized(const utils::Dynamic::Dictionary& message) = 0;
    virtual void onFinish() = 0;
};

// Writes each event as one compact JSON line into the output buffer (standard output), which
// hands it on whole with the lines around it.
class PrintAllNormalizedMsgsAspect : public AbstractAspect {
  public:
    explicit PrintAllNormalizedMsgsAspect(OutputBuffer& out) : out_(&out) {}

    void onNormalized(const utils::Dynamic::Dictionary& message,
                      const utils::Dynamic::Dictionary& event) override;
    void onNotNormalized(const utils::Dynamic::Dictionary&) override {}
    void onFinish() override {}

  private:
    OutputBuffer* out_;
};

// Counts the messages that reached the runner and, at the end, writes the three statistics lines.
class CollectStatisticsAspect : public AbstractAspect {
  public:
    explicit CollectStatisticsAspect(std::ostream& out) : out_(&out) {}

    void onNormalized(const utils::Dynamic::Dictionary&,
                      const utils::Dynamic::Dictionary&) override;
    void onNotNormalized(const utils::Dynamic::Dictionary&) override;
    void onFinish() override;

  private:
    std::ostream* out_;
    uint64_t normalized_ = 0;
    uint64_t total_ = 0;
};

// Writes every message that was not normalized, as parsed, as one compact JSON line into the
// output buffer of its file (made by openOutputFile), a record and its line feed together.
class DumpNotNormalizedMsgsAspect : public AbstractAspect {
  public:
    explicit DumpNotNormalizedMsgsAspect(OutputBuffer& file) : file_(&file) {}

    void onNormalized(const utils::Dynamic::Dictionary&,
                      const utils::Dynamic::Dictionary&) override {}
    void onNotNormalized(const utils::Dynamic::Dictionary& message) override;
    void onFinish() override {}

  private:
    OutputBuffer* file_;
};

// Normalizes every message `iterations` more times on fresh copies, timing only the runner, and
// writes {"eps":E,"raw":message,"normalized":event} (the last member for normalized messages
// only) as one line. The lines go out in batches, but a measurement can take minutes, so the
// aspect also calls `writeOut` (which hands on everything gathered, its lines and what the
// messages gave the other outputs): right after a line whose measurement took kWriteOutSpell or
// more, and otherwise whenever kWriteOutSpell has passed since its last call, looked at after
// every line and before every repetition.
class MeasureEpsAspect : public AbstractAspect {
  public:
    static constexpr std::chrono::nanoseconds kWriteOutSpell = std::chrono::milliseconds(100);

    MeasureEpsAspect(normalizer::NormalizerRunner& runner, uint64_t iterations, OutputBuffer& out,
                     std::function<void()> writeOut)
        : runner_(&runner), iterations_(iterations), out_(&out), writeOut_(std::move(writeOut)) {}

    void onNormalized(const utils::Dynamic::Dictionary& message,
                      const utils::Dynamic::Dictionary& event) override;
    void onNotNormalized(const utils::Dynamic::Dictionary& message) override;
    void onFinish() override {}

    // Messages per second: iterations * 10^9 / the summed nanoseconds of the timed runs, truncated;
    // 0 when the sum is 0 (no iterations, or runs below the clock's resolution); none when a stop
    // signal came before the last run.
    std::optional<uint64_t> measure(const utils::Dynamic::Dictionary& message);

  private:
    using Clock = std::chrono::steady_clock;

    // The summed nanoseconds of the timed runs, or none when a stop signal came before the last.
    std::optional<uint64_t> timeRuns(const utils::Dynamic::Dictionary& message);
    void writeLine(const utils::Dynamic::Dictionary& message,
                   const utils::Dynamic::Dictionary* event);
    // Calls writeOut_ when kWriteOutSpell has passed since its last call (or `due` holds).
    void writeOutIfDue(Clock::time_point now, bool due = false);

    normalizer::NormalizerRunner* runner_;
    uint64_t iterations_;
    OutputBuffer* out_;
    std::function<void()> writeOut_;
    Clock::time_point lastWriteOut_;  // the clock's epoch at first: the first look writes out
    std::string line_;                // reused for every benchmark line
};

using AspectList = std::vector<std::unique_ptr<AbstractAspect>>;

// Appends a new aspect made from the given one (moved when passed as an rvalue) and returns the
// list.
template <typename Aspect>
AspectList& addAspect(AspectList& list, Aspect&& aspect) {
    list.push_back(std::make_unique<std::decay_t<Aspect>>(std::forward<Aspect>(aspect)));
    return list;
}

void notifyAspectsNormalized(AspectList& list, const utils::Dynamic::Dictionary& message,
                             const utils::Dynamic::Dictionary& event);
void notifyAspectsNotNormalized(AspectList& list, const utils::Dynamic::Dictionary& message);
void notifyAspectsFinish(AspectList& list);

// "Normalized:     ", "Not normalized: " and "Total:          " lines with the counts and the two
// percentages (fixed, two decimals, 0 when the total is 0). The stream's format is restored.
void printStatistics(uint64_t normalized, uint64_t total, std::ostream& out);

// The output buffer of a file opened for writing on the path, creating the file or emptying an
// existing one; it owns the descriptor. Throws
// std::runtime_error("brennick: can't open file for write access: " + path).
std::unique_ptr<OutputBuffer> openOutputFile(const std::string& path);

}  // namespace zv::siem::brennick
