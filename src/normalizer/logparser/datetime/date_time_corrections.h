// The per-message corrections of a date-time value: shifts of its wall clock by whole seconds
// and the year completion of a syslog date written without a year. Every shift is checked: a
// result that overflows, or leaves the years 1970 to 9999, becomes the invalid state, and a value
// in the invalid state stays invalid, so no later step reads the calendar out of its range.
#pragma once

#include <cstdint>

#include "values/date_time.h"

namespace zv::siem::normalizer::logparser::core {

class Clock;

// Add or subtract seconds * 1000 to or from the local milliseconds; the UTC offset is kept.
void addToWallClock(utils::DateTime& value, int64_t seconds);
void subtractFromWallClock(utils::DateTime& value, int64_t seconds);

// After the corrections of a syslog date without a year: the receive year (when not 0) becomes
// the year, and a value 172,800 seconds or more ahead of the clock's now moves to the year before
// the clock's current year. Dates that do not exist in the new year are left unchanged.
void completeSyslogYear(utils::DateTime& value, int32_t receiveYear, const Clock& clock);
// The second step of completeSyslogYear alone, for a valid value that has its year already.
void moveFarAheadSyslogDateBack(utils::DateTime& value, const Clock& clock);

}  // namespace zv::siem::normalizer::logparser::core
