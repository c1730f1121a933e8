/*
 * Each factory stores the start year and month twice, as the fields the caller may overwrite and
 * as the fallback, so commit can retry with the start value when the fields form no date-time.
 */
#include "normalizer/logparser/datetime/date_time_builder.h"

#include "normalizer/logparser/datetime/clock.h"

namespace zv::siem::normalizer::logparser::core {

DateTimeBuilder::DateTimeBuilder(utils::DateTime& target, int32_t year, int32_t month0)
    : year(year), month0(month0), startYear_(year), startMonth0_(month0), target_(target) {}

DateTimeBuilder DateTimeBuilder::forYear(utils::DateTime& target, int32_t year) {
    return DateTimeBuilder(target, year, 0);
}

DateTimeBuilder DateTimeBuilder::forMonthOfCurrentYear(utils::DateTime& target, int32_t month,
                                                       const Clock& clock) {
    // The clock's current year is read when the builder is made, not when it commits.
    return DateTimeBuilder(target, clock.currentYear(), month);
}

// The start value is worked out only when the fields form no date-time.
void DateTimeBuilder::commit() noexcept {
    utils::DateTime built(utils::DateTime::kInvalid, utils::DateTime::kInvalid);
    built.assign(year, month0, day, hour, minute, second, 0, offsetSeconds);
    // For example, month0 12 from an unknown month name makes the first assign invalid, so the
    // first day of the start month at 00:00:00 is tried instead.
    if (!built.isValid()) built.assign(startYear_, startMonth0_, 1, 0, 0, 0, 0, 0);
    if (built.isValid()) target_ = built;
}

}  // namespace zv::siem::normalizer::logparser::core
