// BasicNormalizationContext: the normalization context of an ordinary run, built on the runner's
// stack for one message over its record (which must outlive the context). Construction moves a
// "corrections" object out of the record and reads the receive year from "recv_time"; each
// correction is read at its first use and kept; without any, the context says so
// (withoutCorrections). It keeps the last SYSLOG date-time a match read, and hands out the plain
// XML reader's buffers it was given (which must outlive it; may be null). The trace hooks do
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "normalizer/interfaces/abstract_normalization_context.h"
#include "normalizer/logparser/datetime/last_syslog_read.h"
#include "values/dynamic.h"

namespace zv::siem::utils {

class BasicNormalizationContext : public normalizer::AbstractNormalizationContext {
  public:
    explicit BasicNormalizationContext(Dynamic::Dictionary& record,
                                       normalizer::PlainXmlBuffers* plainXmlBuffers = nullptr);

    // The correction readers are final: withoutCorrections() speaks for them.
    int64_t timeDelta() final;
    int64_t timeZone() final;
    // 10800 for exactly "MSK", 0 for every other text.
    int64_t timeZoneOffset(Slice zone) override;
    const std::vector<int32_t>& expectedDatetimeFormats() final;
    const Dynamic::Dictionary& fieldDefaults() final;
    int32_t receiveYear() override;
    Dynamic::Dictionary& record() override;

    void traceMatched(int64_t id, const char* begin, const char* position,
                      const int64_t* childIdsFirst, const int64_t* childIdsLast) override;
    void traceEndMatched(int64_t id) override;
    void traceNotMatched(int64_t id) override;

  private:
    int64_t numberCorrection(const Dynamic::String& key, std::optional<int64_t>& cache);

    Dynamic::Dictionary& messageRecord_;
    Dynamic::Dictionary corrections_;
    std::optional<int64_t> timeDeltaCache_;
    std::optional<int64_t> timeZoneCache_;
    std::optional<Dynamic::Dictionary> fieldDefaultsCache_;
    std::vector<int32_t> parsedFormats_;
    const std::vector<int32_t>* formatsInUse_ = nullptr;
    int32_t recvYear_ = 0;
    normalizer::logparser::core::LastSyslogRead lastSyslogRead_;
};

// The id 1 to 12 of a date-time layout name ("DATETIME_SYSLOG", ...), byte-exact; 0 otherwise.
int32_t datetimeFormatFromName(const Dynamic::String& name);

// The ids 1 to 12 in order: one list for the process, built at its first use.
const std::vector<int32_t>& defaultDatetimeFormats();

// The decimal value of the first four bytes when the text is longer than four bytes and they are
// all digits; 0 otherwise (and "0000..." gives 0, which counts as no year).
int32_t yearFromReceiveTime(const Dynamic::String& receiveTime);

}  // namespace zv::siem::utils
