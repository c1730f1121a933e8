// The tokens whose layouts a TokenParser recognizes (SEDO: a pattern) and whose values are read
// from the groups of a regular expression.
#include <re2/re2.h>

#include <cstring>
#include <string>
#include <string_view>

#include "normalizer/logparser/datetime/date_time_builder.h"
#include "normalizer/logparser/datetime/date_time_corrections.h"
#include "normalizer/logparser/datetime/date_time_token_parsers.h"
#include "normalizer/logparser/datetime/date_time_tokens.h"
#include "normalizer/logparser/re2_text.h"

namespace zv::siem::normalizer::logparser::core {

using utils::DateTime;
using utils::Dynamic;
using utils::Slice;

namespace {

// clang-format off
// Built before main and only read afterwards.
const re2::RE2 kCompactDateTimePattern(R"((\d{4})(\d{2})(\d{2})(\d{2})(\d{2})(\d{2}))");
// Month name, day, time and a four-digit year, for SYSLOG_HUAWEI; it is tried before the
// milliseconds variant.
const re2::RE2 kSyslogYearPattern(
    R"(([a-zA-Z]{3})\s+(\d{1,2})\s+(\d{1,2}):(\d{1,2}):(\d{1,2})\s+(\d{4}))");
// The same layout with three millisecond digits after ':', '.' or ',' before the year, which then
// becomes group 7.
const re2::RE2 kSyslogMillisYearPattern(
    R"(([a-zA-Z]{3})\s+(\d{1,2})\s+(\d{1,2}):(\d{1,2}):(\d{1,2})[:.,](\d{3})\s+(\d{4}))");
// Day, month name and year written without separators, then the time, for CHECKPOINT_OPSEC.
const re2::RE2 kDayMonYearPattern(
    R"((\d{1,2})([a-zA-Z]{3})(\d{4})\s+(\d{1,2}):(\d{1,2}):(\d{1,2}))");

// Compiled at their first use.
const re2::RE2& syslogNexusPattern() {
    // Groups 1 to 6 are the year, month name, day and time; milliseconds are matched but not
    // captured. Group 7 is two to four capital letters followed by a byte that is not a word
    // character or '-', or by the end. Group 8 is a ±hh:mm offset.
    static const re2::RE2 kSyslogNexusPattern(
        R"((\d{4})\s+([a-zA-Z]{3})\s+(\d{1,2})\s+(\d{1,2}):(\d{1,2}):(\d{1,2})(?:\.\d{3})?)"
        R"((?:\s+([A-Z]{2,4})(?:[^\w\-]|$)|([+-]\d{2}:\d{2}))?)");
    // Initialized once, even when first called from several threads.
    return kSyslogNexusPattern;
}

const re2::RE2& sedoMatchPattern() {
    // Used only to measure the length that recognize reports; its group is not read.
    static const re2::RE2 kSedoMatchPattern(
        R"(\d{1,2}/[a-zA-Z]{3}/\d{4}:\d{2}:\d{2}:\d{2}(\s+[+\-]\d{4})?)");
    return kSedoMatchPattern;
}

const re2::RE2& sedoValuePattern() {
    // The same layout with every field captured; group 7, the offset, is optional.
    static const re2::RE2 kSedoValuePattern(
        R"((\d{1,2})/([a-zA-Z]{3})/(\d{4}):(\d{2}):(\d{2}):(\d{2})(?:\s+([+\-]\d{4}))?)");
    return kSedoValuePattern;
}

// The index of a name in this table is its month0.
constexpr const char kMonthAbbreviations[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// clang-format on

// Case-sensitive; 12 for a name that is not in the table.
int32_t monthIndex(std::string_view name) {
    int32_t i = 0;
    while (i < 12 && name != kMonthAbbreviations[i]) ++i;
    // For example, "mar" matches no row and gives 12, which no month accepts, so the builder falls
    // back to its start value.
    return i;
}

// A group of at most a few ASCII digits, as the patterns guarantee.
int32_t decimal(std::string_view digits) {
    int32_t value = 0;
    // There is no sign or range check; "07" gives 7.
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

template <class Parser>
int64_t recognizedLength(const char* begin, const char* end) {
    // A new parser for each call, so no state carries over; -1 means that no layout was
    // recognized.
    Parser parser;
    return parser.run(begin, end) ? static_cast<int64_t>(parser.length()) : -1;
}

}  // namespace

// SYSLOG_NEXUS

int64_t DateTimeSyslogNexusToken::recognize(const char* begin, const char* end) {
    // The length comes from the TokenParser, while value reads the text again with a pattern.
    return recognizedLength<DateTimeSyslogNexusTokenParser>(begin, end);
}

Dynamic DateTimeSyslogNexusToken::value(const char* begin, const char* end,
                                        AbstractNormalizationContext& context) {
    std::string_view g[8];
    // When the text does not match, the default Dynamic is returned.
    if (!consumeGroups(syslogNexusPattern(), begin, end, g, 8)) return {};
    const std::string_view letters = g[6];
    const std::string_view offset = g[7];
    DateTime value;
    {
        DateTimeBuilder b = DateTimeBuilder::forYear(value, decimal(g[0]));
        b.month0 = monthIndex(g[1]);
        b.day = decimal(g[2]);
        b.hour = decimal(g[3]);
        b.minute = decimal(g[4]);
        b.second = decimal(g[5]);
        if (!offset.empty()) {
            // "GMT" in front makes "+03:00" read as hours and minutes.
            b.offsetSeconds = utils::parseTimeZoneOffset("GMT" + std::string(offset));
        } else {
            // Without a numeric offset, the zone letters, which may be empty, are looked up
            // through the context.
            b.offsetSeconds = context.timeZoneOffset(Slice(letters.data(), letters.size()));
        }
    }
    // Only a date with neither zone letters nor an offset is taken as written in the context's
    // zone; subtracting 3600 turns a local 10:00 into 09:00.
    if (letters.empty() && offset.empty()) subtractFromWallClock(value, context.timeZone());
    // Both shifts are checked, so either one may leave the value invalid.
    addToWallClock(value, context.timeDelta());
    return value;
}

// SYSLOG_HUAWEI

int64_t DateTimeSyslogHuaweiToken::recognize(const char* begin, const char* end) {
    return recognizedLength<DateTimeSyslogHuaweiTokenParser>(begin, end);
}

Dynamic DateTimeSyslogHuaweiToken::value(const char* begin, const char* end,
                                         AbstractNormalizationContext& context) {
    std::string_view g[7];
    int32_t milliseconds = 0;
    std::string_view year;
    // The milliseconds layout is tried only when the year-only layout fails.
    if (consumeGroups(kSyslogYearPattern, begin, end, g, 6)) {
        year = g[5];
    } else if (consumeGroups(kSyslogMillisYearPattern, begin, end, g, 7)) {
        milliseconds = decimal(g[5]);
        year = g[6];
    } else {
        return {};
    }
    // Built directly, with its milliseconds: components out of range give the invalid state.
    DateTime value =
        DateTime::fromComponents(decimal(year), monthIndex(g[0]), decimal(g[1]), decimal(g[2]),
                                 decimal(g[3]), decimal(g[4]), milliseconds, 0, 0);
    // Here the delta is added before the zone is subtracted, and the zone is subtracted whatever
    // the text says. Each shift checks its own range, so the order can decide whether the value
    // turns invalid.
    addToWallClock(value, context.timeDelta());
    subtractFromWallClock(value, context.timeZone());
    return value;
}

// CHECKPOINT_OPSEC

int64_t DateTimeCheckpointOpsecToken::recognize(const char* begin, const char* end) {
    return recognizedLength<DateTimeCheckpointOpsecTokenParser>(begin, end);
}

Dynamic DateTimeCheckpointOpsecToken::value(const char* begin, const char* end,
                                            AbstractNormalizationContext& context) {
    std::string_view g[6];
    // The groups are day, month name, year, hour, minute and second, so g[2] is the year and g[0]
    // the day.
    if (!consumeGroups(kDayMonYearPattern, begin, end, g, 6)) return {};
    DateTime value;
    {
        DateTimeBuilder b = DateTimeBuilder::forYear(value, decimal(g[2]));
        b.month0 = monthIndex(g[1]);
        b.day = decimal(g[0]);
        b.hour = decimal(g[3]);
        b.minute = decimal(g[4]);
        b.second = decimal(g[5]);
    }
    // No zone is read from this text, so the context's zone is always subtracted, and the delta is
    // added after it.
    subtractFromWallClock(value, context.timeZone());
    addToWallClock(value, context.timeDelta());
    return value;
}

// SAP

int64_t DateTimeSapToken::recognize(const char* begin, const char* end) {
    return recognizedLength<DateTimeSapTokenParser>(begin, end);
}

Dynamic DateTimeSapToken::value(const char* begin, const char* end,
                                AbstractNormalizationContext& context) {
    std::string_view g[6];
    if (!consumeGroups(kCompactDateTimePattern, begin, end, g, 6)) return {};
    DateTime value;
    {
        DateTimeBuilder b = DateTimeBuilder::forYear(value, decimal(g[0]));
        // The text holds months 1 to 12, so "00" gives -1 and the builder falls back to January of
        // the year.
        b.month0 = decimal(g[1]) - 1;
        b.day = decimal(g[2]);
        b.hour = decimal(g[3]);
        b.minute = decimal(g[4]);
        b.second = decimal(g[5]);
    }
    subtractFromWallClock(value, context.timeZone());
    addToWallClock(value, context.timeDelta());
    return value;
}

// SEDO

int64_t DateTimeSedoToken::recognize(const char* begin, const char* end) {
    // consumedLength gives 0 for no match; the pattern never matches an empty text.
    const size_t length = consumedLength(sedoMatchPattern(), begin, end);
    return length == 0 ? -1 : static_cast<int64_t>(length);
}

Dynamic DateTimeSedoToken::value(const char* begin, const char* end,
                                 AbstractNormalizationContext& context) {
    std::string_view g[7];
    // The groups are day, month name, year, hour, minute, second and an optional offset.
    if (!consumeGroups(sedoValuePattern(), begin, end, g, 7)) return {};
    const std::string_view offset = g[6];
    DateTime value;
    {
        DateTimeBuilder b = DateTimeBuilder::forYear(value, decimal(g[2]));
        b.month0 = monthIndex(g[1]);
        b.day = decimal(g[0]);
        b.hour = decimal(g[3]);
        b.minute = decimal(g[4]);
        b.second = decimal(g[5]);
        if (!offset.empty()) {
            // "+hhmm": v = ±hhmm, and (v / 100) hours and (v % 100) minutes, both with v's sign.
            const int32_t v =
                offset[0] == '-' ? -decimal(offset.substr(1)) : decimal(offset.substr(1));
            // For example, "-0530" gives v = -530, and -5 * 3600 + -30 * 60 = -19,800 seconds.
            b.offsetSeconds = (v / 100) * int64_t{3600} + (v % 100) * int64_t{60};
        }
    }
    // A text with its own offset keeps it; only a text without one is shifted by the context's
    // zone.
    if (offset.empty()) subtractFromWallClock(value, context.timeZone());
    addToWallClock(value, context.timeDelta());
    return value;
}

}  // namespace zv::siem::normalizer::logparser::core
