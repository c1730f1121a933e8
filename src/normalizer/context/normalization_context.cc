/*
 * Gives the normalizer its view of one message record. The constructor moves the "corrections"
 * dictionary out of the record and reads the receive year from "recv_time". The accessors then
 * read the time delta, time zone, expected date-time formats and field defaults from those
 * corrections the first time each is asked for, and cache the result. A correction that is absent
 * or of the wrong kind gives its neutral value: 0, every format, or no defaults. The free
 * functions map format names to one-based ids and a receive time to its year.
 */
#include "normalizer/context/normalization_context.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "normalizer/logparser/datetime/datetime_format.h"
#include "values/calendar.h"

namespace zv::siem::utils {

namespace {

using normalizer::logparser::core::kDatetimeFormatCount;
using normalizer::logparser::core::kDatetimeFormatNames;

// The span of the calendar in seconds (1970-01-01 to the end of 9999): a correction beyond it
// cannot give a writable date-time, and clamping keeps the millisecond arithmetic of the date-time
// tokens from overflowing.
constexpr int64_t kCorrectionLimit = (Calendar::kLastDay + 1) * 86400;

// The keys every message is asked for, made once rather than from text on each message.
const DictionaryKey kCorrectionsKey("corrections");
const DictionaryKey kReceiveTimeKey("recv_time");
const Dynamic::String kTimeDeltaKey(Dynamic::String::InlineLiteral{}, "time_delta");
const Dynamic::String kTimeZoneKey(Dynamic::String::InlineLiteral{}, "time_zone");
const Dynamic::String kFieldDefaultsKey("field_defaults");
const Dynamic::String kExpectedFormatsKey("expected_datetime_formats");

}  // namespace

BasicNormalizationContext::BasicNormalizationContext(Dynamic::Dictionary& record,
                                                     normalizer::PlainXmlBuffers* plainXmlBuffers)
    : AbstractNormalizationContext(&lastSyslogRead_, plainXmlBuffers), messageRecord_(record) {
    // Most messages carry no corrections: one lookup then, the second only to take them out.
    Dynamic* corrections = messageRecord_.findValue(kCorrectionsKey);
    if (corrections != nullptr && corrections->kind() == Dynamic::DICTIONARY) {
        // The value is moved out before the erase, because the erase destroys the value the
        // pointer refers to; afterwards record() returns the message without "corrections".
        corrections_ = std::move(corrections->asDictionary());
        messageRecord_.erase(kCorrectionsKey);
    }
    setWithoutCorrections(corrections_.empty());
    const Dynamic* receiveTime = messageRecord_.findValue(kReceiveTimeKey);
    if (receiveTime != nullptr && receiveTime->kind() == Dynamic::STRING) {
        // For "2024-05-01T00:00:00Z" this sets recvYear_ to 2024; a recv_time that is missing or
        // not a string leaves recvYear_ untouched.
        recvYear_ = yearFromReceiveTime(receiveTime->asString());
    }
}

int64_t BasicNormalizationContext::numberCorrection(const Dynamic::String& key,
                                                    std::optional<int64_t>& cache) {
    if (!cache) {
        // Most messages carry no corrections: no lookup then.
        const Dynamic* value = corrections_.empty() ? nullptr : corrections_.findValue(key);
        // After the first call the cache holds the answer, so a missing or non-number correction
        // is looked up once and gives 0; a number beyond the calendar span comes back as
        // ±kCorrectionLimit.
        cache = value != nullptr && value->kind() == Dynamic::NUMBER
                    ? std::clamp<int64_t>(value->asNumber(), -kCorrectionLimit, kCorrectionLimit)
                    : 0;
    }
    return *cache;
}

int64_t BasicNormalizationContext::timeDelta() {
    return numberCorrection(kTimeDeltaKey, timeDeltaCache_);
}

int64_t BasicNormalizationContext::timeZone() {
    return numberCorrection(kTimeZoneKey, timeZoneCache_);
}

int64_t BasicNormalizationContext::timeZoneOffset(Slice zone) {
    // Only the exact bytes "MSK" are recognised, giving 10800 seconds (three hours); any other
    // zone, including lowercase "msk", gives 0.
    return zone.size() == 3 && std::memcmp(zone.data(), "MSK", 3) == 0 ? 10800 : 0;
}

const std::vector<int32_t>& BasicNormalizationContext::expectedDatetimeFormats() {
    if (formatsInUse_ == nullptr) {
        const Dynamic* names =
            corrections_.empty() ? nullptr : corrections_.findValue(kExpectedFormatsKey);
        if (names != nullptr && names->kind() == Dynamic::LIST) {
            for (const Dynamic& name : names->asList()) {
                if (name.kind() != Dynamic::STRING) continue;
                const int32_t id = datetimeFormatFromName(name.asString());
                // Names that match no format give 0 and are skipped; duplicates are kept, in the
                // order they are listed.
                if (id != 0) parsedFormats_.push_back(id);
            }
        }
        // An empty list, or one with only unknown names, falls back to every format. Because
        // formatsInUse_ is set here, the list is parsed only once and parsedFormats_ is never
        // appended to twice.
        formatsInUse_ = parsedFormats_.empty() ? &defaultDatetimeFormats() : &parsedFormats_;
    }
    return *formatsInUse_;
}

const Dynamic::Dictionary& BasicNormalizationContext::fieldDefaults() {
    if (!fieldDefaultsCache_) {
        // Emplaced before the lookup, so a missing or non-dictionary value is cached as an empty
        // dictionary and not searched for again.
        fieldDefaultsCache_.emplace();
        const Dynamic* defaults =
            corrections_.empty() ? nullptr : corrections_.findValue(kFieldDefaultsKey);
        if (defaults != nullptr && defaults->kind() == Dynamic::DICTIONARY) {
            *fieldDefaultsCache_ = defaults->asDictionary();
        }
    }
    return *fieldDefaultsCache_;
}

int32_t BasicNormalizationContext::receiveYear() { return recvYear_; }

Dynamic::Dictionary& BasicNormalizationContext::record() { return messageRecord_; }

// The tracing hooks do nothing in this context: matching records no trace.
void BasicNormalizationContext::traceMatched(int64_t, const char*, const char*, const int64_t*,
                                             const int64_t*) {}

void BasicNormalizationContext::traceEndMatched(int64_t) {}

void BasicNormalizationContext::traceNotMatched(int64_t) {}

int32_t datetimeFormatFromName(const Dynamic::String& name) {
    // Ids are one-based so that 0 can mean no match; the name at index 0 gives id 1.
    for (int32_t i = 0; i < kDatetimeFormatCount; ++i) {
        // Compares the whole name, embedded NUL bytes included.
        if (name.view() == kDatetimeFormatNames[i]) return i + 1;
    }
    return 0;
}

const std::vector<int32_t>& defaultDatetimeFormats() {
    static const std::vector<int32_t> formats = [] {
        std::vector<int32_t> ids(kDatetimeFormatCount);
        // Ids 1 to kDatetimeFormatCount in table order, the same ids datetimeFormatFromName
        // returns.
        std::iota(ids.begin(), ids.end(), 1);
        return ids;
    }();
    return formats;
}

int32_t yearFromReceiveTime(const Dynamic::String& receiveTime) {
    // More than four bytes are needed, so "2024" alone gives 0. A non-digit among the first four
    // bytes also gives 0.
    if (receiveTime.size() <= 4) return 0;
    int32_t year = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = receiveTime.data()[i];
        if (c < '0' || c > '9') return 0;
        year = year * 10 + (c - '0');
    }
    return year;
}

}  // namespace zv::siem::utils
