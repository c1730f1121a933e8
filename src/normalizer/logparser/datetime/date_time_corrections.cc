/*
 * Shifts a date-time's local milliseconds and completes syslog years. Both shifts go through
 * shiftWallClock, which multiplies and adds with overflow checks and invalidates any result
 * outside the calendar. completeSyslogYear sets the receive year first and then applies
 * moveFarAheadSyslogDateBack, which compares the instant with the clock.
 */
#include "normalizer/logparser/datetime/date_time_corrections.h"

#include "normalizer/logparser/datetime/clock.h"
#include "values/calendar.h"

namespace zv::siem::normalizer::logparser::core {

namespace {

constexpr int64_t kMsPerDay = 86400000;
// One past the last millisecond of 9999-12-31.
constexpr int64_t kEndOfCalendarMs = (utils::Calendar::kLastDay + 1) * kMsPerDay;

void invalidate(utils::DateTime& value) {
    value = utils::DateTime(utils::DateTime::kInvalid, utils::DateTime::kInvalid);
}

// factor is 1000 or -1000.
void shiftWallClock(utils::DateTime& value, int64_t seconds, int64_t factor) {
    // An invalid value stays invalid, and a zero shift changes nothing.
    if (!value.isValid() || seconds == 0) return;
    int64_t ms;
    int64_t local;
    if (__builtin_mul_overflow(seconds, factor, &ms) ||
        __builtin_add_overflow(value.localMilliseconds, ms, &local) || local < 0 ||
        local >= kEndOfCalendarMs) {
        invalidate(value);
        return;
    }
    value.localMilliseconds = local;
}

}  // namespace

void addToWallClock(utils::DateTime& value, int64_t seconds) {
    shiftWallClock(value, seconds, 1000);
}

void subtractFromWallClock(utils::DateTime& value, int64_t seconds) {
    shiftWallClock(value, seconds, -1000);
}

void completeSyslogYear(utils::DateTime& value, int32_t receiveYear, const Clock& clock) {
    if (!value.isValid()) return;
    if (receiveYear != 0) value.setYear(receiveYear);
    moveFarAheadSyslogDateBack(value, clock);
}

void moveFarAheadSyslogDateBack(utils::DateTime& value, const Clock& clock) {
    const int64_t now = clock.nowSeconds();
    int64_t instant;
    int64_t ahead;
    // The offset comes from the context and is not bounded; an instant that cannot be computed
    // is left alone.
    if (__builtin_sub_overflow(value.localMilliseconds / 1000, value.offsetSeconds, &instant) ||
        __builtin_sub_overflow(instant, now, &ahead)) {
        return;
    }
    // The division truncates, so the year moves only when the value is at least 172,800 seconds
    // ahead; 100,000 seconds ahead gives 1, and the year stays.
    if (ahead / 86400 > 1) value.setYear(clock.currentYear() - 1);
}

}  // namespace zv::siem::normalizer::logparser::core
