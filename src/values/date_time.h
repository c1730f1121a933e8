// DateTime: a wall-clock time with millisecond resolution in some zone plus that zone's UTC
// offset, for the years 1970 to 9999. A plain value of two 64-bit fields; the invalid state holds
// INT64_MIN in localMilliseconds. Builders never throw; the text form and the getters may throw
// the calendar's error for a value outside the calendar, which callers rule out first with
// hasCalendarDay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

namespace zv::siem::utils {

class DynamicString;

struct DateTime {
    static constexpr int64_t kInvalid = std::numeric_limits<int64_t>::min();

    // Milliseconds since 1970-01-01T00:00:00 counted in the value's own zone.
    int64_t localMilliseconds = 0;
    // Offset from UTC in seconds, east positive.
    int64_t offsetSeconds = 0;

    constexpr DateTime() noexcept = default;
    constexpr DateTime(int64_t localMs, int64_t offsetS) noexcept
        : localMilliseconds(localMs), offsetSeconds(offsetS) {}

    // Months count from 0, days from 1. Returns the invalid state for unacceptable components.
    static DateTime fromComponents(int32_t year, int32_t month, int32_t day, int32_t hour,
                                   int32_t minute, int32_t second, int32_t millisecond,
                                   int32_t zoneHours, int32_t zoneMinutes) noexcept;
    // Replaces both fields when the components are acceptable; otherwise changes nothing.
    void assign(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                int32_t second, int32_t millisecond, const int64_t& offsetSeconds) noexcept;
    void setYear(int32_t year);

    bool isValid() const noexcept { return localMilliseconds != kInvalid; }
    // Valid, and its day in the wall-clock view (local) or the UTC view within the years 1970 to
    // 9999: only then do the text form (local) and the getters of that view have an answer.
    bool hasCalendarDay(bool local) const noexcept;

    // Components of the wall clock (local) or of the UTC instant (!local).
    int32_t year(bool local) const;
    int32_t month(bool local) const;
    int32_t day(bool local) const;
    int32_t hour(bool local) const;
    int32_t minute(bool local) const;
    int32_t second(bool local) const;
    int32_t utcOffset() const noexcept { return static_cast<int32_t>(offsetSeconds); }

    // Throws std::runtime_error("DateTime instance is in an invalid state.") when invalid.
    DynamicString toString() const;
    // The same text written to out, which has room for kTextCapacity bytes; returns its length.
    // Throws as toString does, before anything is written.
    static constexpr size_t kTextCapacity = 64;
    size_t writeText(char* out) const;
    // writeText for a value with a calendar day in the wall-clock view (hasCalendarDay(true));
    // for any other nothing is written and the length is 0.
    size_t writeCalendarText(char* out) const noexcept;
};

// The text form, or the empty text for a value that has none (invalid, or its wall-clock day
// outside the calendar): what an event and the rule language's string conversion show of it.
DynamicString dateTimeText(const DateTime& value);

// Offset in seconds read from zone text ("GMT+3:00", "-05:30", "+0530", ...); 0 when no number.
int64_t parseTimeZoneOffset(const std::string& zone);

// The UTC year of the current calendar time.
int32_t currentYear();

}  // namespace zv::siem::utils
