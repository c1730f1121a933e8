// Calendar: precomputed Gregorian tables for the years 1970 to 9999 and the conversions that
// DateTime needs. kCalendar is the one instance, built before main and only read afterwards.
// Months count from 0, days of the month from 1.
#pragma once

#include <array>
#include <cstdint>

namespace zv::siem::utils {

class Calendar {
  public:
    static constexpr int32_t kFirstYear = 1970;
    static constexpr int32_t kLastYear = 9999;
    static constexpr int64_t kLastDay = 2932896;  // 9999-12-31

    Calendar();

    // No checks: the caller passes a year of 1970..9999, a month of 0..11 and a valid day.
    int32_t daysSinceEpoch(int32_t year, int32_t month, int32_t day) const noexcept;
    int32_t monthLength(int32_t year, int32_t month) const noexcept;
    // Throws std::runtime_error("provided number of days: (N) can't be represented by the
    // current implementation.") past 9999-12-31. Counts before 1970 throw the same error.
    void daysToDate(int64_t days, int32_t& year, int32_t& month, int32_t& day) const;
    void dayOfYearToMonthDay(int32_t dayOfYear, const std::array<uint16_t, 12>& starts,
                             int32_t& month, int32_t& day) const noexcept;
    // The year containing that second; counts before 1970 give 1970.
    int32_t yearOfSeconds(int64_t seconds) const noexcept;

  private:
    static constexpr int32_t kYears = kLastYear - kFirstYear + 1;

    std::array<uint16_t, 12> commonMonthStarts_{};
    std::array<uint16_t, 12> leapMonthStarts_{};
    std::array<int64_t, kYears> yearStartSeconds_{};
    std::array<int32_t, kYears> yearStartDays_{};
    std::array<const std::array<uint16_t, 12>*, kYears> monthStarts_{};
    std::array<const std::array<uint8_t, 12>*, kYears> monthLengths_{};
};

extern const Calendar kCalendar;

}  // namespace zv::siem::utils
