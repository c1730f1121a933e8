// AbstractNormalizationContext: the per-message object through which the tokens of the log-line
// parser, the formula run and the plugins reach the message's record, its corrections and the trace
// output. One context serves one message and the sub-messages normalized inside it; it is neither
// copied nor moved, and the record it hands out must outlive it. Implementations fill their caches
// on first use, so even the readers are non-const. What a reader keeps between calls to save work
// is reached through the context too, never kept per thread, so that two contexts never see each
// other's.
#pragma once

#include <cstdint>
#include <vector>

#include "values/dynamic.h"

namespace zv::siem::normalizer {

namespace logparser::core {
class LastSyslogRead;
}
class PlainXmlBuffers;

class AbstractNormalizationContext {
  public:
    AbstractNormalizationContext(const AbstractNormalizationContext&) = delete;
    AbstractNormalizationContext& operator=(const AbstractNormalizationContext&) = delete;
    virtual ~AbstractNormalizationContext() = default;

    // Seconds added to every parsed date-time (correction "time_delta"; 0 when absent).
    virtual int64_t timeDelta() = 0;
    // Seconds east of UTC in which zone-less date-times are written (correction "time_zone").
    virtual int64_t timeZone() = 0;
    // The UTC offset in seconds of a zone abbreviation found in a message.
    virtual int64_t timeZoneOffset(utils::Slice zone) = 0;
    // The date-time layout ids (1 to 12) to try, in order; never empty. Valid for the context's
    // life.
    virtual const std::vector<int32_t>& expectedDatetimeFormats() = 0;
    // Fields added to the record where it has none of that name. Valid for the context's life.
    virtual const utils::Dynamic::Dictionary& fieldDefaults() = 0;
    // The year of the message's receive time, 0 when unknown.
    virtual int32_t receiveYear() = 0;
    // The record being normalized; tokens store into it.
    virtual utils::Dynamic::Dictionary& record() = 0;

    // Trace hooks, called by traced tokens right after each match attempt. `begin` is where the
    // match began, `position` where the token's text ends; the child ids are [first, last).
    virtual void traceMatched(int64_t id, const char* begin, const char* position,
                              const int64_t* childIdsFirst, const int64_t* childIdsLast) = 0;
    virtual void traceEndMatched(int64_t id) = 0;
    virtual void traceNotMatched(int64_t id) = 0;

    // The SYSLOG date-time that the last match read, for the store that follows it
    // (logparser/datetime/last_syslog_read.h), owned by the context; null when the context keeps
    // none, and every store then reads its text afresh.
    logparser::core::LastSyslogRead* lastSyslogRead() const noexcept { return lastSyslogRead_; }
    // The plain XML reader's buffers (import/plain_xml_reader.h), owned by the runner that made
    // the context and reused message after message; null when there are none, and each read then
    // has its own.
    PlainXmlBuffers* plainXmlBuffers() const noexcept { return plainXmlBuffers_; }
    // True when the context knows that the message has no corrections: no time delta or zone,
    // every date-time layout expected, no field defaults. Readers may then skip asking the
    // virtual operations above. False when it does not know, and they ask.
    bool withoutCorrections() const noexcept { return withoutCorrections_; }

  protected:
    AbstractNormalizationContext() = default;
    // The objects must outlive the context.
    AbstractNormalizationContext(logparser::core::LastSyslogRead* lastSyslogRead,
                                 PlainXmlBuffers* plainXmlBuffers) noexcept
        : lastSyslogRead_(lastSyslogRead), plainXmlBuffers_(plainXmlBuffers) {}
    // Only a context whose correction readers give their defaults for a message without
    // corrections, and that knows the message has none, sets it.
    void setWithoutCorrections(bool value) noexcept { withoutCorrections_ = value; }

  private:
    logparser::core::LastSyslogRead* lastSyslogRead_ = nullptr;
    PlainXmlBuffers* plainXmlBuffers_ = nullptr;
    bool withoutCorrections_ = false;
};

}  // namespace zv::siem::normalizer
