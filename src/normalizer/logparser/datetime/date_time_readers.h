// The seven hand-written date-time readers. Each reads one layout forward from the start of a text,
// never at or past its end, and reports whether (and how) the layout was recognized, the bytes it
// covers and the fields as written (no range checks; fractions of a second are skipped, never
// kept). The caller hands in a zeroed state record on its stack (`DateTimeReaderState state{};`); a
// field of an element that is absent stays 0. Nothing allocates.
#pragma once

#include <cstdint>

namespace zv::siem::normalizer::logparser::core {

struct DateTimeReaderState {
    const char* cursor = nullptr;
    const char* end = nullptr;
    // Digits accumulate here (value * 10 + digit) before they go to a field.
    int32_t scratch = 0;
    // Bytes covered, set when the reader succeeds.
    int32_t length = 0;

    int32_t year = 0;
    // SYSLOG: the index 0 to 11 of the month name; every other layout: the month as written.
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    // Signed: negative for a "-" offset.
    int32_t offsetMinutes = 0;
    // The zone letters in the text, when the layout has them.
    const char* zoneBegin = nullptr;
    const char* zoneEnd = nullptr;
};

enum class SyslogReadResult : int32_t {
    NotRecognized = 0,
    YearZoneLetters = 1,
    YearNumericOffset = 2,
    YearNoZone = 3,
    NoYearZoneLetters = 4,
    NoYearNumericOffset = 5,
    NoYearNoZone = 6,
};

enum class Iso8601ReadResult : int32_t {
    NotRecognized = 0,
    Utc = 1,
    NumericOffset = 2,
    NoZone = 3,
};

enum class MmDdYyyyReadResult : int32_t {
    NotRecognized = 0,
    NoZone = 1,
    ZoneLetters = 2,
    NumericOffset = 3,
};

// "Mar 12 2019 10:11:12 MSK", "Mar  5 10:11:12.5+03:00", ...
SyslogReadResult parseSyslogDateTime(DateTimeReaderState& state, const char* begin,
                                     const char* end);
// "20190312101112.123456+180": exactly 25 bytes.
bool parseWindowsCimDateTime(DateTimeReaderState& state, const char* begin, const char* end);
// "2019-03-12T10:11:12.5+03:00" or "20190312T101112Z".
Iso8601ReadResult parseIso8601DateTime(DateTimeReaderState& state, const char* begin,
                                       const char* end);
// "03/12/2019 10:11:12.123 MSK": any byte separates the fields.
MmDdYyyyReadResult parseMmDdYyyyDateTime(DateTimeReaderState& state, const char* begin,
                                         const char* end);
// "2019-03-12 10:11:12.123": any byte but "T" between date and time.
bool parseYyyyMmDdDateTime(DateTimeReaderState& state, const char* begin, const char* end);
// "12.03.2019 10:11:12.123".
bool parseDdMmYyyyDateTime(DateTimeReaderState& state, const char* begin, const char* end);
// "2019 03 12 10:11:12:123#+0300": exactly 29 bytes.
bool parseSapPoDateTime(DateTimeReaderState& state, const char* begin, const char* end);

}  // namespace zv::siem::normalizer::logparser::core
