#include "values/date_time.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "values/ascii.h"
#include "values/calendar.h"
#include "values/digit_pairs.h"
#include "values/dynamic_string.h"

namespace zv::siem::utils {

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerDay = 86400 * kMsPerSecond;
constexpr int64_t kSecondsPerDay = 86400;

// A millisecond count split into a day count and the time of that day.
struct Split {
    int64_t days;
    int32_t hour, minute, second, millisecond;
};

// Floor division and its remainder (b > 0): a count before 1970 yields a negative day count
// and a time of day in range, never negative fields. Neither step can overflow.
constexpr int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return a % b < 0 ? q - 1 : q;
}

constexpr int64_t floorMod(int64_t a, int64_t b) {
    const int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// msOfDay lies in [0, kMsPerDay): unsigned 32-bit divisions, the cheapest, serve.
Split splitDay(int64_t days, int64_t msOfDay) {
    const auto ms = static_cast<uint32_t>(msOfDay);
    Split s;
    s.days = days;
    s.millisecond = static_cast<int32_t>(ms % 1000);
    const uint32_t seconds = ms / 1000;
    s.second = static_cast<int32_t>(seconds % 60);
    s.minute = static_cast<int32_t>(seconds / 60 % 60);
    s.hour = static_cast<int32_t>(seconds / 3600);
    return s;
}

Split splitLocal(int64_t localMilliseconds) {
    return splitDay(floorDiv(localMilliseconds, kMsPerDay), floorMod(localMilliseconds, kMsPerDay));
}

// The UTC view is local - offset * 1000, which overflows 64 bits for the invalid marker or a
// huge offset. Splitting both terms into whole days and a remainder first keeps every step in
// range: the day counts stay below 2^47 and the remainders below one day each.
Split splitUtc(int64_t localMilliseconds, int64_t offsetSeconds) {
    int64_t days = floorDiv(localMilliseconds, kMsPerDay) - floorDiv(offsetSeconds, kSecondsPerDay);
    int64_t ms = floorMod(localMilliseconds, kMsPerDay) -
                 floorMod(offsetSeconds, kSecondsPerDay) * kMsPerSecond;
    if (ms < 0) {
        ms += kMsPerDay;
        --days;
    }
    return splitDay(days, ms);
}

Split splitView(const DateTime& value, bool local) {
    return local ? splitLocal(value.localMilliseconds)
                 : splitUtc(value.localMilliseconds, value.offsetSeconds);
}

struct Date {
    int32_t year, month, day;
};

Date toDate(int64_t days) {
    Date d;
    kCalendar.daysToDate(days, d.year, d.month, d.day);
    return d;
}

// Checks year, month, day and time of day; on success stores the wall-clock milliseconds.
bool localFromComponents(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                         int32_t second, int32_t millisecond, int64_t& out) {
    if (year < Calendar::kFirstYear || year > Calendar::kLastYear) return false;
    if (month < 0 || month > 11) return false;
    if (day < 1 || day > kCalendar.monthLength(year, month)) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999) {
        return false;
    }
    const int64_t days = kCalendar.daysSinceEpoch(year, month, day);
    out = days * kMsPerDay + hour * int64_t{3600000} + minute * int64_t{60000} +
          second * kMsPerSecond + millisecond;
    return true;
}

// The sscanf "%d" conversion: skips white space, takes an optional sign and at least one digit.
// Saturates at the 64-bit limits instead of overflowing. Returns false when no digit follows.
bool scanInteger(const char*& p, int64_t& out) {
    const char* s = p;
    while (isAsciiSpace(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (!isAsciiDigit(*s)) return false;
    int64_t v = 0;
    bool saturated = false;
    for (; isAsciiDigit(*s); ++s) {
        const int digit = *s - '0';
        // Accumulate toward the sign so that the smallest 64-bit value is reachable.
        if (!saturated && (__builtin_mul_overflow(v, 10, &v) ||
                           __builtin_add_overflow(v, negative ? -digit : digit, &v))) {
            saturated = true;
        }
    }
    if (saturated) v = negative ? INT64_MIN : INT64_MAX;
    out = v;
    p = s;
    return true;
}

// The "%d:%d" scan of the rest of the text: the count of numbers read (0, 1 or 2).
int scanPair(const char* p, int64_t& first, int64_t& second) {
    if (!scanInteger(p, first)) return 0;
    if (*p != ':') return 1;
    ++p;
    return scanInteger(p, second) ? 2 : 1;
}

int64_t saturatingMul(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return r;
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return a < 0 ? INT64_MIN : INT64_MAX;
    return r;
}

int64_t offsetFromHoursMinutes(int64_t hours, int64_t minutes) {
    // The minutes take the sign of the hours; a zero hour keeps them positive.
    const int64_t m = hours < 0 ? saturatingMul(minutes, -1) : minutes;
    return saturatingMul(saturatingAdd(saturatingMul(hours, 60), m), 60);
}

}  // namespace

DateTime DateTime::fromComponents(int32_t year, int32_t month, int32_t day, int32_t hour,
                                  int32_t minute, int32_t second, int32_t millisecond,
                                  int32_t zoneHours, int32_t zoneMinutes) noexcept {
    DateTime result(kInvalid, kInvalid);
    if (zoneHours < -11 || zoneHours > 14) return result;
    if (zoneMinutes < 0 || zoneMinutes > 59) return result;
    int64_t local;
    if (!localFromComponents(year, month, day, hour, minute, second, millisecond, local)) {
        return result;
    }
    const int32_t m = zoneHours >= 0 ? zoneMinutes : -zoneMinutes;
    result.localMilliseconds = local;
    result.offsetSeconds = (zoneHours * int64_t{60} + m) * 60;
    return result;
}

void DateTime::assign(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                      int32_t second, int32_t millisecond, const int64_t& offset) noexcept {
    int64_t local;
    if (!localFromComponents(year, month, day, hour, minute, second, millisecond, local)) return;
    // Read the offset before writing: it may be a reference to this value's own field.
    const int64_t newOffset = offset;
    localMilliseconds = local;
    offsetSeconds = newOffset;
}

void DateTime::setYear(int32_t newYear) {
    const Split s = splitLocal(localMilliseconds);
    const Date d = toDate(s.days);
    assign(newYear, d.month, d.day, s.hour, s.minute, s.second, s.millisecond, offsetSeconds);
}

DynamicString dateTimeText(const DateTime& value) {
    return value.hasCalendarDay(true) ? value.toString() : DynamicString();
}

bool DateTime::hasCalendarDay(bool local) const noexcept {
    if (!isValid()) return false;
    const int64_t days = splitView(*this, local).days;
    return days >= 0 && days <= Calendar::kLastDay;
}

int32_t DateTime::year(bool local) const { return toDate(splitView(*this, local).days).year; }

int32_t DateTime::month(bool local) const { return toDate(splitView(*this, local).days).month; }

int32_t DateTime::day(bool local) const { return toDate(splitView(*this, local).days).day; }

// The time getters run the calendar conversion too, so every getter refuses the same values.
int32_t DateTime::hour(bool local) const {
    const Split s = splitView(*this, local);
    toDate(s.days);
    return s.hour;
}

int32_t DateTime::minute(bool local) const {
    const Split s = splitView(*this, local);
    toDate(s.days);
    return s.minute;
}

int32_t DateTime::second(bool local) const {
    const Split s = splitView(*this, local);
    toDate(s.days);
    return s.second;
}

namespace {

// Two digits of a value from 0 to 99.
char* twoDigits(char* at, int64_t value) {
    std::memcpy(at, kDigitPairs + 2 * value, 2);
    return at + 2;
}

// The text of a valid date-time from its split and its date.
size_t writeSplitText(const Split& s, const Date& d, int64_t offsetSeconds, char* text) {
    // The seconds of the offset are dropped; an offset under one minute either way is "Z" (nearly
    // every time: no division then).
    int64_t h = 0;
    int64_t m = 0;
    if (offsetSeconds <= -60 || offsetSeconds >= 60) {
        h = offsetSeconds / 3600;
        m = offsetSeconds / 60 % 60;
    }
    if (d.year >= 0 && d.year <= 9999 && h > -100 && h < 100) {
        // Every event carries a time: the common case is written by hand, byte for byte what the
        // formats below give, without the cost of a formatted print.
        char* at = text;
        if (d.year >= 1000) {
            at = twoDigits(at, d.year / 100);
            at = twoDigits(at, d.year % 100);
        } else {
            if (d.year >= 100) *at++ = static_cast<char>('0' + d.year / 100 % 10);
            if (d.year >= 10) *at++ = static_cast<char>('0' + d.year / 10 % 10);
            *at++ = static_cast<char>('0' + d.year % 10);
        }
        *at++ = '-';
        at = twoDigits(at, d.month + 1);
        *at++ = '-';
        at = twoDigits(at, d.day);
        *at++ = 'T';
        at = twoDigits(at, s.hour);
        *at++ = ':';
        at = twoDigits(at, s.minute);
        *at++ = ':';
        at = twoDigits(at, s.second);
        if (h == 0 && m == 0) {
            *at++ = 'Z';
        } else {
            *at++ = offsetSeconds < 0 ? '-' : '+';
            at = twoDigits(at, h < 0 ? -h : h);
            *at++ = ':';
            at = twoDigits(at, m < 0 ? -m : m);
        }
        return static_cast<size_t>(at - text);
    }
    int n = std::snprintf(text, DateTime::kTextCapacity, "%d-%02d-%02dT%02d:%02d:%02d", d.year,
                          d.month + 1, d.day, s.hour, s.minute, s.second);
    if (h == 0 && m == 0) {
        text[n++] = 'Z';
    } else {
        // Negating h cannot overflow: h is a 64-bit value divided by 3600.
        n += std::snprintf(text + n, DateTime::kTextCapacity - n, "%c%02lld:%02lld",
                           offsetSeconds < 0 ? '-' : '+', static_cast<long long>(h < 0 ? -h : h),
                           static_cast<long long>(m < 0 ? -m : m));
    }
    return static_cast<size_t>(n);
}

}  // namespace

DynamicString DateTime::toString() const {
    char text[kTextCapacity];
    return DynamicString(text, writeText(text));
}

size_t DateTime::writeText(char* text) const {
    if (!isValid()) throw std::runtime_error("DateTime instance is in an invalid state.");
    const Split s = splitLocal(localMilliseconds);
    return writeSplitText(s, toDate(s.days), offsetSeconds, text);
}

size_t DateTime::writeCalendarText(char* text) const noexcept {
    if (!isValid()) return 0;
    const Split s = splitLocal(localMilliseconds);
    if (s.days < 0 || s.days > Calendar::kLastDay) return 0;
    return writeSplitText(s, toDate(s.days), offsetSeconds, text);
}

int64_t parseTimeZoneOffset(const std::string& zone) {
    const char* text = zone.c_str();
    int64_t h = 0;
    int64_t m = 0;
    if (zone.compare(0, 3, "GMT") == 0 && scanPair(text + 3, h, m) == 2) {
        return offsetFromHoursMinutes(h, m);
    }
    switch (scanPair(text, h, m)) {
        case 2:
            return offsetFromHoursMinutes(h, m);
        case 1:
            // One number is read as hhmm.
            return saturatingAdd(saturatingMul(h / 100, 3600), (h % 100) * 60);
        default:
            return 0;
    }
}

int32_t currentYear() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return kCalendar.yearOfSeconds(std::chrono::floor<std::chrono::seconds>(now).count());
}

}  // namespace zv::siem::utils
