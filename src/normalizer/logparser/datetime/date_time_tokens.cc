// The tokens whose layouts the hand-written readers recognize and read: the reader that decides
// the match also delivers the fields of the value.
#include "normalizer/logparser/datetime/date_time_tokens.h"

#include <algorithm>

#include "normalizer/logparser/datetime/clock.h"
#include "normalizer/logparser/datetime/date_time_builder.h"
#include "normalizer/logparser/datetime/date_time_corrections.h"
#include "normalizer/logparser/datetime/date_time_readers.h"
#include "normalizer/logparser/datetime/last_syslog_read.h"

namespace zv::siem::normalizer::logparser::core {

using utils::DateTime;
using utils::Dynamic;
using utils::Slice;

namespace {

// The zone pointers are set only when readZone found letters. Otherwise both are null and the
// slice is empty.
Slice zoneLetters(const DateTimeReaderState& s) {
    return Slice(s.zoneBegin, static_cast<uint64_t>(s.zoneEnd - s.zoneBegin));
}

// The fields of a layout that writes its month as a number (1 for January).
void setNumericFields(DateTimeBuilder& b, const DateTimeReaderState& s) {
    // The month is written 1 to 12, so "03" becomes 2. There is no range check, so "00" gives -1.
    b.month0 = s.month - 1;
    b.day = s.day;
    b.hour = s.hour;
    b.minute = s.minute;
    b.second = s.second;
}

// The value of a layout with a four-digit year, a numeric month and no zone of its own: the
// message's time delta, then its time zone.
Dynamic numericZonelessValue(bool (*read)(DateTimeReaderState&, const char*, const char*),
                             const char* begin, const char* end,
                             AbstractNormalizationContext& context) {
    DateTimeReaderState s{};
    // A failed read gives an empty Dynamic.
    if (!read(s, begin, end)) return {};
    DateTime value;
    {
        // The builder's block closes before the value is shifted.
        DateTimeBuilder b = DateTimeBuilder::forYear(value, s.year);
        setNumericFields(b, s);
    }
    // In this path the delta is added first and the zone subtracted after. The SYSLOG path does
    // the reverse.
    addToWallClock(value, context.timeDelta());
    subtractFromWallClock(value, context.timeZone());
    return value;
}

template <class Result>
int64_t coveredLength(Result result, const DateTimeReaderState& s) {
    // Every result enum has NotRecognized = 0, and for bool false is 0. Anything else counts as
    // recognized. -1 means no match.
    return static_cast<int32_t>(result) != 0 ? s.length : -1;
}

}  // namespace

bool expectsDatetimeFormat(AbstractNormalizationContext& context, DatetimeFormat format) {
    // Without corrections the list is the default one, which holds every layout.
    if (context.withoutCorrections()) return true;
    const std::vector<int32_t>& formats = context.expectedDatetimeFormats();
    // The format is compared against the int32 entries of the expected list.
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// SYSLOG

int64_t DateTimeSyslogToken::recognize(const char* begin, const char* end) {
    // Nothing is kept, so value parses again.
    return recognizeSyslogKeeping(begin, end, nullptr);
}

int64_t recognizeSyslogKeeping(const char* begin, const char* end, LastSyslogRead* keep) {
    DateTimeReaderState s{};
    const SyslogReadResult result = parseSyslogDateTime(s, begin, end);
    // The result and state are kept even when not recognized.
    if (keep != nullptr) keep->keep(begin, result, s);
    return coveredLength(result, s);
}

Dynamic DateTimeSyslogToken::value(const char* begin, const char* end,
                                   AbstractNormalizationContext& context) {
    return syslogDateTimeValue(begin, end, context, systemClock());
}

Dynamic syslogDateTimeValue(const char* begin, const char* end,
                            AbstractNormalizationContext& context, const Clock& clock) {
    DateTimeReaderState s{};
    SyslogReadResult result;
    const LastSyslogRead* kept = context.lastSyslogRead();
    // Parses from scratch when nothing was kept or when take returns false.
    if (kept == nullptr || !kept->take(begin, end, result, s)) {
        result = parseSyslogDateTime(s, begin, end);
    }
    if (result == SyslogReadResult::NotRecognized) return {};
    // Depends on the enum order: YearZoneLetters to YearNoZone are 1 to 3, below every NoYear
    // result. NotRecognized has already returned.
    const bool hasYear = result <= SyslogReadResult::YearNoZone;
    const bool letters = result == SyslogReadResult::YearZoneLetters ||
                         result == SyslogReadResult::NoYearZoneLetters;
    const bool numeric = result == SyslogReadResult::YearNumericOffset ||
                         result == SyslogReadResult::NoYearNumericOffset;
    int64_t offsetSeconds = 0;
    if (letters) {
        // The letters are resolved by the context. An unknown zone gives whatever offset
        // timeZoneOffset returns.
        offsetSeconds = context.timeZoneOffset(zoneLetters(s));
    } else if (numeric) {
        // "+03:00" gives 180 * 60 = 10800 seconds.
        offsetSeconds = s.offsetMinutes * int64_t{60};
    }
    // The message's time zone applies to a text without a zone of its own.
    const int64_t zone = letters || numeric ? 0 : context.timeZone();
    const int64_t delta = context.timeDelta();
    if (!hasYear) {
        // Year completion reads the date in the clock's current year, shifts its wall clock and
        // gives it the receive year. Without a shift that is the date read in the receive year,
        // one calendar conversion instead of three, whenever the date exists there (the unknown
        // receive year 0 has none): a date of the receive year exists in every year but for
        // February 29, which goes the long way. syslog_year_test.cc holds both ways to the rule.
        const int32_t receiveYear = context.receiveYear();
        // The SYSLOG month is the index 0 to 11, so month 1 with day 29 is February 29.
        if (zone == 0 && delta == 0 && !(s.month == 1 && s.day == 29)) {
            // Starts invalid. If assign cannot build the date, isValid fails and the long way
            // below is taken.
            DateTime value(DateTime::kInvalid, DateTime::kInvalid);
            value.assign(receiveYear, s.month, s.day, s.hour, s.minute, s.second, 0, offsetSeconds);
            if (value.isValid()) {
                moveFarAheadSyslogDateBack(value, clock);
                return value;
            }
        }
    }
    DateTime value;
    {
        DateTimeBuilder b = hasYear ? DateTimeBuilder::forYear(value, s.year)
                                    : DateTimeBuilder::forMonthOfCurrentYear(value, s.month, clock);
        // The SYSLOG month is already 0-based, so no 1 is subtracted here, unlike in
        // setNumericFields.
        b.month0 = s.month;
        b.day = s.day;
        b.hour = s.hour;
        b.minute = s.minute;
        b.second = s.second;
        b.offsetSeconds = offsetSeconds;
    }
    // The zone is applied before the delta, and the year is completed last, from the shifted wall
    // clock.
    subtractFromWallClock(value, zone);
    addToWallClock(value, delta);
    if (!hasYear) completeSyslogYear(value, context.receiveYear(), clock);
    return value;
}

// WINDOWS_CIM

int64_t DateTimeWindowsCimToken::recognize(const char* begin, const char* end) {
    DateTimeReaderState s{};
    // The bool result goes to coveredLength, where true counts as recognized.
    return coveredLength(parseWindowsCimDateTime(s, begin, end), s);
}

Dynamic DateTimeWindowsCimToken::value(const char* begin, const char* end,
                                       AbstractNormalizationContext& context) {
    DateTimeReaderState s{};
    if (!parseWindowsCimDateTime(s, begin, end)) return {};
    DateTime value;
    {
        DateTimeBuilder b = DateTimeBuilder::forYear(value, s.year);
        setNumericFields(b, s);
        // CIM offsets are minutes, so "+180" gives 10800 seconds.
        b.offsetSeconds = s.offsetMinutes * int64_t{60};
    }
    addToWallClock(value, context.timeDelta());
    return value;
}

// ISO8601

int64_t DateTimeIso8601Token::recognize(const char* begin, const char* end) {
    DateTimeReaderState s{};
    return coveredLength(parseIso8601DateTime(s, begin, end), s);
}

Dynamic DateTimeIso8601Token::value(const char* begin, const char* end,
                                    AbstractNormalizationContext& context) {
    DateTimeReaderState s{};
    const Iso8601ReadResult result = parseIso8601DateTime(s, begin, end);
    if (result == Iso8601ReadResult::NotRecognized) return {};
    DateTime value;
    {
        DateTimeBuilder b = DateTimeBuilder::forYear(value, s.year);
        setNumericFields(b, s);
        // With Utc the offset stays 0. Only NumericOffset uses the minutes read.
        if (result == Iso8601ReadResult::NumericOffset) b.offsetSeconds = s.offsetMinutes * 60;
    }
    // Only a text without Z or an offset takes the message's zone.
    if (result == Iso8601ReadResult::NoZone) subtractFromWallClock(value, context.timeZone());
    addToWallClock(value, context.timeDelta());
    return value;
}

// MMDDYYYY_HHMMSS

int64_t DateTimeMmDdYyHhMmSsToken::recognize(const char* begin, const char* end) {
    DateTimeReaderState s{};
    return coveredLength(parseMmDdYyyyDateTime(s, begin, end), s);
}

Dynamic DateTimeMmDdYyHhMmSsToken::value(const char* begin, const char* end,
                                         AbstractNormalizationContext& context) {
    DateTimeReaderState s{};
    const MmDdYyyyReadResult result = parseMmDdYyyyDateTime(s, begin, end);
    if (result == MmDdYyyyReadResult::NotRecognized) return {};
    DateTime value;
    {
        DateTimeBuilder b = DateTimeBuilder::forYear(value, s.year);
        setNumericFields(b, s);
        if (result == MmDdYyyyReadResult::ZoneLetters) {
            // The letters are resolved by the context, as for SYSLOG.
            b.offsetSeconds = context.timeZoneOffset(zoneLetters(s));
        } else if (result == MmDdYyyyReadResult::NumericOffset) {
            b.offsetSeconds = s.offsetMinutes * int64_t{60};
        }
    }
    // The zone is subtracted before the delta is added, the same order as ISO 8601.
    if (result == MmDdYyyyReadResult::NoZone) subtractFromWallClock(value, context.timeZone());
    addToWallClock(value, context.timeDelta());
    return value;
}

// YYYYMMDD_HHMMSS

int64_t DateTimeYyMmDdHhMmSsToken::recognize(const char* begin, const char* end) {
    DateTimeReaderState s{};
    // The reader's bool result maps directly to the covered length or -1.
    return parseYyyyMmDdDateTime(s, begin, end) ? s.length : -1;
}

Dynamic DateTimeYyMmDdHhMmSsToken::value(const char* begin, const char* end,
                                         AbstractNormalizationContext& context) {
    // The reader is passed by pointer, so the YYYYMMDD and DDMMYYYY tokens share one value path.
    return numericZonelessValue(parseYyyyMmDdDateTime, begin, end, context);
}

// DDMMYYYY_HHMMSS

int64_t DateTimeDdMmYyHhMmSsToken::recognize(const char* begin, const char* end) {
    DateTimeReaderState s{};
    return parseDdMmYyyyDateTime(s, begin, end) ? s.length : -1;
}

Dynamic DateTimeDdMmYyHhMmSsToken::value(const char* begin, const char* end,
                                         AbstractNormalizationContext& context) {
    return numericZonelessValue(parseDdMmYyyyDateTime, begin, end, context);
}

// SAP_PO

int64_t DateTimeSapPoToken::recognize(const char* begin, const char* end) {
    DateTimeReaderState s{};
    return parseSapPoDateTime(s, begin, end) ? s.length : -1;
}

Dynamic DateTimeSapPoToken::value(const char* begin, const char* end,
                                  AbstractNormalizationContext& context) {
    DateTimeReaderState s{};
    if (!parseSapPoDateTime(s, begin, end)) return {};
    DateTime value;
    {
        DateTimeBuilder b = DateTimeBuilder::forYear(value, s.year);
        setNumericFields(b, s);
        // The SAP offset is read without a colon: "+0300" gives 180 minutes, which is 10800
        // seconds.
        b.offsetSeconds = s.offsetMinutes * int64_t{60};
    }
    // The SAP text always has its own offset, so the message zone is not applied.
    addToWallClock(value, context.timeDelta());
    return value;
}

}  // namespace zv::siem::normalizer::logparser::core
