#include "normalizer/logparser/datetime/date_time_builder.h"

#include "normalizer/logparser/datetime/clock.h"

namespace zv::siem::normalizer::logparser::core {

DateTimeBuilder::DateTimeBuilder(utils::DateTime& target, int32_t year, int32_t month0)
    : year(year), month0(month0), target_(target) {
    target_.assign(year, month0, 1, 0, 0, 0, 0, offsetSeconds);
}

DateTimeBuilder DateTimeBuilder::forYear(utils::DateTime& target, int32_t year) {
    return DateTimeBuilder(target, year, 0);
}

DateTimeBuilder DateTimeBuilder::forMonthOfCurrentYear(utils::DateTime& target, int32_t month,
                                                       const Clock& clock) {
    return DateTimeBuilder(target, clock.currentYear(), month);
}

void DateTimeBuilder::commit() noexcept {
    target_.assign(year, month0, day, hour, minute, second, 0, offsetSeconds);
}

}  // namespace zv::siem::normalizer::logparser::core
