#include "values/calendar.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zv::siem::utils {

namespace {

constexpr std::array<uint8_t, 12> kCommonMonthLengths = {31, 28, 31, 30, 31, 30,
                                                         31, 31, 30, 31, 30, 31};
constexpr std::array<uint8_t, 12> kLeapMonthLengths = {31, 29, 31, 30, 31, 30,
                                                       31, 31, 30, 31, 30, 31};

constexpr bool isLeapYear(int32_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr int64_t kSecondsPerDay = 86400;

}  // namespace

// Dynamic initialisation: built once before main, read-only afterwards.
const Calendar kCalendar;

Calendar::Calendar() {
    for (size_t i = 0; i + 1 < 12; ++i) {
        commonMonthStarts_[i + 1] =
            static_cast<uint16_t>(commonMonthStarts_[i] + kCommonMonthLengths[i]);
        leapMonthStarts_[i + 1] = static_cast<uint16_t>(leapMonthStarts_[i] + kLeapMonthLengths[i]);
    }
    int32_t days = 0;
    for (int32_t i = 0; i < kYears; ++i) {
        const bool leap = isLeapYear(kFirstYear + i);
        yearStartDays_[i] = days;
        yearStartSeconds_[i] = days * kSecondsPerDay;
        monthStarts_[i] = leap ? &leapMonthStarts_ : &commonMonthStarts_;
        monthLengths_[i] = leap ? &kLeapMonthLengths : &kCommonMonthLengths;
        days += leap ? 366 : 365;
    }
}

int32_t Calendar::daysSinceEpoch(int32_t year, int32_t month, int32_t day) const noexcept {
    const int32_t i = year - kFirstYear;
    return yearStartDays_[i] + (*monthStarts_[i])[month] + day - 1;
}

int32_t Calendar::monthLength(int32_t year, int32_t month) const noexcept {
    return (*monthLengths_[year - kFirstYear])[month];
}

void Calendar::daysToDate(int64_t days, int32_t& year, int32_t& month, int32_t& day) const {
    // Counts before 1970 lie outside the tables just as counts past 9999 do.
    if (days < 0 || days > kLastDay) {
        throw std::runtime_error("provided number of days: (" + std::to_string(days) +
                                 ") can't be represented by the current implementation.");
    }
    // Every event's time is written through here, so the date comes by arithmetic rather than
    // a search of the tables: the count is shifted to days since 0000-03-01, split into 400-year
    // eras and years that begin in March (so that the leap day ends a year), and the month is
    // read off the day of that year, March being 0.
    // The count is checked, so every step fits unsigned 32-bit arithmetic, whose divisions by
    // constants are the cheapest.
    const uint32_t shifted = static_cast<uint32_t>(days) + 719468;  // 1970-01-01 is day 719468
    const uint32_t era = shifted / 146097;
    const uint32_t dayOfEra = shifted - era * 146097;
    const uint32_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const uint32_t marchMonth = (5 * dayOfYear + 2) / 153;
    day = static_cast<int32_t>(dayOfYear - (153 * marchMonth + 2) / 5 + 1);
    month = static_cast<int32_t>(marchMonth < 10 ? marchMonth + 2 : marchMonth - 10);
    year = static_cast<int32_t>(yearOfEra + era * 400 + (month <= 1 ? 1 : 0));
}

void Calendar::dayOfYearToMonthDay(int32_t dayOfYear, const std::array<uint16_t, 12>& starts,
                                   int32_t& month, int32_t& day) const noexcept {
    const auto after = std::upper_bound(starts.begin(), starts.end(), dayOfYear);
    month = static_cast<int32_t>(after - starts.begin()) - 1;
    day = dayOfYear - starts[month] + 1;
}

int32_t Calendar::yearOfSeconds(int64_t seconds) const noexcept {
    const auto after =
        std::upper_bound(yearStartSeconds_.begin(), yearStartSeconds_.end(), seconds);
    if (after == yearStartSeconds_.begin()) return kFirstYear;
    return kFirstYear + static_cast<int32_t>(after - yearStartSeconds_.begin()) - 1;
}

}  // namespace zv::siem::utils
