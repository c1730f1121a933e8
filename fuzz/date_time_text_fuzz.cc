// The date-time texts: the seven layout readers, the twelve date-time tokens (recognizer and
// value with the message's corrections) and the zone offset reader over arbitrary text. The
// first three bytes pick the corrections (time zone, time delta, receive time) from small
// tables; the rest is the text, read in place so that a read past its end is caught. A valid
// value that a token builds must have a text form: the event writer prints it.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

#include "fuzz_check.h"
#include "normalizer/context/normalization_context.h"
#include "normalizer/logparser/datetime/date_time_readers.h"
#include "normalizer/logparser/datetime/date_time_tokens.h"
#include "normalizer/logparser/datetime/datetime_format.h"
#include "values/date_time.h"
#include "values/value_text.h"

namespace core = zv::siem::normalizer::logparser::core;
using zv::siem::utils::Dynamic;

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// clang-format off
// Index 0 of each table leaves the correction out.
constexpr int64_t kTimeZones[8] = {0, 0, 10800, -18000, 50400, -50400, kMax, kMin};
constexpr int64_t kTimeDeltas[8] = {0, 1, -1, 3600, 86400 * 366, -86400 * 366 * 30, kMax, kMin};
constexpr const char* kReceiveTimes[8] = {nullptr, "2019-03-12T10:11:12Z", "0000-01-01T00:00:00Z",
                                          "1970-01-01T00:00:00Z", "9999-12-31T23:59:59Z",
                                          "2024-02-29T00:00:00Z", "abcd-01-01", "2019"};
// clang-format on

// The recognizers in the order of the format ids.
using Recognizer = int64_t (*)(const char* begin, const char* end);
constexpr Recognizer kRecognizers[] = {
#define BRENNICK_DATETIME_RECOGNIZER(id, Name, Token) &core::Token::recognize,
    BRENNICK_DATETIME_LAYOUTS(BRENNICK_DATETIME_RECOGNIZER)
#undef BRENNICK_DATETIME_RECOGNIZER
};

Dynamic::Dictionary makeRecord(uint8_t zone, uint8_t delta, uint8_t receive) {
    Dynamic::Dictionary corrections;
    if (zone % 8 != 0) {
        corrections.insert(Dynamic::String("time_zone"), Dynamic(kTimeZones[zone % 8]));
    }
    if (delta % 8 != 0) {
        corrections.insert(Dynamic::String("time_delta"), Dynamic(kTimeDeltas[delta % 8]));
    }
    Dynamic::Dictionary record;
    record.insert(Dynamic::String("corrections"), Dynamic(std::move(corrections)));
    if (kReceiveTimes[receive % 8] != nullptr) {
        record.insert(Dynamic::String("recv_time"), Dynamic(kReceiveTimes[receive % 8]));
    }
    return record;
}

void checkPrintable(const Dynamic& value, const char* begin, const char* end, int32_t format) {
    if (value.kind() != Dynamic::DATETIME || !value.asDateTime().isValid()) return;
    try {
        value.asDateTime().toString();
    } catch (const std::runtime_error& error) {
        zv::siem::fuzz::failCheck(core::kDatetimeFormatNames[format - 1],
                                  std::string_view(begin, end - begin), error.what());
    }
}

void readAllLayouts(const char* begin, const char* end) {
    {
        core::DateTimeReaderState state{};
        core::parseSyslogDateTime(state, begin, end);
    }
    {
        core::DateTimeReaderState state{};
        core::parseWindowsCimDateTime(state, begin, end);
    }
    {
        core::DateTimeReaderState state{};
        core::parseIso8601DateTime(state, begin, end);
    }
    {
        core::DateTimeReaderState state{};
        core::parseMmDdYyyyDateTime(state, begin, end);
    }
    {
        core::DateTimeReaderState state{};
        core::parseYyyyMmDdDateTime(state, begin, end);
    }
    {
        core::DateTimeReaderState state{};
        core::parseDdMmYyyyDateTime(state, begin, end);
    }
    {
        core::DateTimeReaderState state{};
        core::parseSapPoDateTime(state, begin, end);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const char* begin = reinterpret_cast<const char*>(data) + 3;
    const char* end = reinterpret_cast<const char*>(data) + size;

    readAllLayouts(begin, end);
    zv::siem::utils::parseTimeZoneOffset(std::string(begin, end));

    Dynamic::Dictionary record = makeRecord(data[0], data[1], data[2]);
    zv::siem::utils::BasicNormalizationContext context(record);
    for (int32_t format = 1; format <= core::kDatetimeFormatCount; ++format) {
        const int64_t length = kRecognizers[format - 1](begin, end);
        if (length > end - begin) {
            zv::siem::fuzz::failCheck("a recognizer covers more than the text",
                                      std::string_view(begin, end - begin),
                                      core::kDatetimeFormatNames[format - 1]);
        }
        const Dynamic value = core::dateTimeValueFunction(format)(begin, end, context);
        checkPrintable(value, begin, end, format);
        zv::siem::utils::toText(value);
    }
    return 0;
}
