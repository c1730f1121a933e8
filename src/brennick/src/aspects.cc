#include "brennick/src/aspects.h"

#include <fcntl.h>

#include <charconv>
#include <chrono>
#include <ios>
#include <optional>
#include <stdexcept>

#include "brennick/src/stop_signals.h"
#include "values/json_writer.h"

namespace zv::siem::brennick {

using utils::Dynamic;

namespace {

void appendUnsigned(std::string& out, uint64_t value) {
    char digits[20];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Messages per second of `iterations` runs that took `nanoseconds` in all.
uint64_t rate(uint64_t iterations, uint64_t nanoseconds) {
    // Without a measured time the rate has no value: 0 stands in for it.
    return nanoseconds == 0 ? 0 : iterations * 1000000000 / nanoseconds;
}

}  // namespace

void PrintAllNormalizedMsgsAspect::onNormalized(const Dynamic::Dictionary&,
                                                const Dynamic::Dictionary& event) {
    // Written in place; a write that throws leaves no half event held.
    out_->writeLine([&event](utils::TextArea& area) { utils::writeCompactJson(event, area); });
}

void CollectStatisticsAspect::onNormalized(const Dynamic::Dictionary&, const Dynamic::Dictionary&) {
    ++normalized_;
    ++total_;
}

void CollectStatisticsAspect::onNotNormalized(const Dynamic::Dictionary&) { ++total_; }

void CollectStatisticsAspect::onFinish() { printStatistics(normalized_, total_, *out_); }

void printStatistics(uint64_t normalized, uint64_t total, std::ostream& out) {
    const uint64_t notNormalized = total - normalized;
    const auto percent = [total](uint64_t count) {
        return total == 0 ? 0.0 : static_cast<double>(count) / static_cast<double>(total) * 100;
    };
    const std::ios_base::fmtflags flags = out.flags();
    const std::streamsize precision = out.precision();
    out.setf(std::ios_base::fixed, std::ios_base::floatfield);
    out.precision(2);
    out << "Normalized:     " << normalized << " (" << percent(normalized) << "%)\n"
        << "Not normalized: " << notNormalized << " (" << percent(notNormalized) << "%)\n"
        << "Total:          " << total << "\n";
    out.flags(flags);
    out.precision(precision);
}

std::unique_ptr<OutputBuffer> openOutputFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("brennick: can't open file for write access: " + path);
    return std::make_unique<OutputBuffer>(fd, "file " + path, true);
}

void DumpNotNormalizedMsgsAspect::onNotNormalized(const Dynamic::Dictionary& message) {
    file_->writeLine([&message](utils::TextArea& area) { utils::writeCompactJson(message, area); });
}

void MeasureEpsAspect::onNormalized(const Dynamic::Dictionary& message,
                                    const Dynamic::Dictionary& event) {
    writeLine(message, &event);
}

void MeasureEpsAspect::onNotNormalized(const Dynamic::Dictionary& message) {
    writeLine(message, nullptr);
}

std::optional<uint64_t> MeasureEpsAspect::measure(const Dynamic::Dictionary& message) {
    const std::optional<uint64_t> nanoseconds = timeRuns(message);
    if (!nanoseconds) return std::nullopt;
    return rate(iterations_, *nanoseconds);
}

std::optional<uint64_t> MeasureEpsAspect::timeRuns(const Dynamic::Dictionary& message) {
    uint64_t nanoseconds = 0;
    Clock::time_point stop = Clock::now();  // of the run before, at first the start
    for (uint64_t i = 0; i < iterations_; ++i) {
        // A count can keep one message busy for hours: a stop signal ends it between two runs.
        if (stopSignal() != 0) return std::nullopt;
        // What earlier lines and this message gave goes out on the way through a long measurement.
        writeOutIfDue(stop);
        // The copy is made and released outside the timed span.
        Dynamic::Dictionary copy = message;
        const Clock::time_point start = Clock::now();
        runner_->normalize(copy);
        stop = Clock::now();
        nanoseconds += static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count());
    }
    return nanoseconds;
}

void MeasureEpsAspect::writeOutIfDue(Clock::time_point now, bool due) {
    if (!due && now - lastWriteOut_ < kWriteOutSpell) return;
    writeOut_();
    lastWriteOut_ = now;
}

void MeasureEpsAspect::writeLine(const Dynamic::Dictionary& message,
                                 const Dynamic::Dictionary* event) {
    const std::optional<uint64_t> nanoseconds = timeRuns(message);
    // A measurement cut short by a stop signal gives no line.
    if (!nanoseconds) return;
    line_.assign("{\"eps\":");
    appendUnsigned(line_, rate(iterations_, *nanoseconds));
    line_.append(",\"raw\":");
    utils::writeCompactJson(message, line_);
    if (event != nullptr) {
        line_.append(",\"normalized\":");
        utils::writeCompactJson(*event, line_);
    }
    line_.append("}\n");
    out_->append(line_);
    out_->commit();
    // The line of a long measurement goes out at once; short ones gather into batches.
    writeOutIfDue(Clock::now(), std::chrono::nanoseconds(*nanoseconds) >= kWriteOutSpell);
}

void notifyAspectsNormalized(AspectList& list, const Dynamic::Dictionary& message,
                             const Dynamic::Dictionary& event) {
    for (const auto& aspect : list) aspect->onNormalized(message, event);
}

void notifyAspectsNotNormalized(AspectList& list, const Dynamic::Dictionary& message) {
    for (const auto& aspect : list) aspect->onNotNormalized(message);
}

void notifyAspectsFinish(AspectList& list) {
    for (const auto& aspect : list) aspect->onFinish();
}

}  // namespace zv::siem::brennick
