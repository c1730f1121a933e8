/*
 * Tests the calendar's conversions between day counts since 1970-01-01, dates with zero-based
 * months, and seconds, over 1970 through 9999-12-31. Table rows pin edge values, the out-of-range
 * error text and the leap rules. One test walks every day from 0 to kLastDay and checks both
 * directions against std::chrono's civil calendar, plus monthLength and yearOfSeconds at each
 * month and year start.
 */
#include "values/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace zv::siem::utils {
namespace {

namespace chr = std::chrono;

std::string dateText(int32_t year, int32_t month, int32_t day) {
    // No zero padding, and the month stays zero-based, so December 7, 2018 prints as 2018-11-7.
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
}

std::string daysToDateText(int64_t days) {
    int32_t year = 0, month = 0, day = 0;
    try {
        // An out-of-range count throws runtime_error, and its text becomes the result, so success
        // rows and error rows share one table.
        kCalendar.daysToDate(days, year, month, day);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return dateText(year, month, day);
}

std::string dayCountError(const std::string& count) {
    return "provided number of days: (" + count +
           ") can't be represented by the current implementation.";
}

TEST(CalendarTest, DaysToDateGivesYearZeroBasedMonthAndDay) {
    struct Case {
        int64_t days;
        std::string expected;
    };
    // Worked row: 789 is 365 + 365 + 59, which lands in leap year 1972 after January's 31 days and
    // 28 more, so it is February 29, 1972-1-29. 2932897 is one past the last day, 2932896, and so
    // is the first count refused.
    const Case cases[] = {
        {0, "1970-0-1"},
        {59, "1970-2-1"},
        {364, "1970-11-31"},
        {365, "1971-0-1"},
        {789, "1972-1-29"},
        {10957, "2000-0-1"},
        {17872, "2018-11-7"},
        {24837, "2038-0-1"},
        {2932532, "9999-0-1"},
        {2932896, "9999-11-31"},
        {2932897, dayCountError("2932897")},
        // Counts before 1970 are refused with the same error.
        {-1, dayCountError("-1")},
        // The count stays 64-bit: 2^32 + 17872 must not wrap to 2018-12-07.
        {4294985168, dayCountError("4294985168")},
        {std::numeric_limits<int64_t>::max(), dayCountError("9223372036854775807")},
        {std::numeric_limits<int64_t>::min(), dayCountError("-9223372036854775808")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(daysToDateText(c.days), c.expected) << "days " << c.days;
    }
}

TEST(CalendarTest, DaysSinceEpochAndMonthLengthReadTheTables) {
    EXPECT_EQ(kCalendar.daysSinceEpoch(1970, 0, 1), 0);
    // 11016 is 10957 for 2000-01-01, plus 31 for January, plus 28, reaching February 29 in month
    // 1.
    EXPECT_EQ(kCalendar.daysSinceEpoch(2000, 1, 29), 11016);
    EXPECT_EQ(kCalendar.daysSinceEpoch(9999, 11, 31), Calendar::kLastDay);

    struct Case {
        int32_t year, month, length;
    };
    // 2000 is a leap year as a multiple of 400, while 2100 is a multiple of 100 only and is not;
    // month 3 is April.
    const Case cases[] = {
        {2000, 1, 29}, {2100, 1, 28}, {2016, 1, 29}, {2018, 1, 28}, {2018, 3, 30}, {2018, 11, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kCalendar.monthLength(c.year, c.month), c.length) << c.year << "-" << c.month;
    }
}

TEST(CalendarTest, YearOfSecondsFindsTheYearHoldingTheSecond) {
    struct Case {
        int64_t seconds;
        int32_t year;
    };
    // Seconds before 1970 give 1970 and seconds past 9999 give 9999, with no error as daysToDate
    // raises; 31536000 is 365 times 86400, the first second of 1971.
    const Case cases[] = {
        {0, 1970},
        {31535999, 1970},
        {31536000, 1971},
        {2145916799, 2037},
        {2145916800, 2038},
        {2147483647, 2038},
        // Past the 32-bit range of seconds.
        {4102444800, 2100},
        {253370764799, 9998},
        {253370764800, 9999},
        {std::numeric_limits<int64_t>::max(), 9999},
        // Before 1970.
        {-1, 1970},
        {std::numeric_limits<int64_t>::min(), 1970},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kCalendar.yearOfSeconds(c.seconds), c.year) << "seconds " << c.seconds;
    }
}

// Every day of the calendar against the standard library's civil calendar.
TEST(CalendarTest, EveryDayAgreesWithTheStandardCivilCalendar) {
    for (int64_t days = 0; days <= Calendar::kLastDay; ++days) {
        const chr::year_month_day ref{chr::sys_days{chr::days{days}}};
        const auto refYear = static_cast<int32_t>(int{ref.year()});
        // std::chrono months run from 1, the calendar's from 0.
        const auto refMonth = static_cast<int32_t>(unsigned{ref.month()}) - 1;
        const auto refDay = static_cast<int32_t>(unsigned{ref.day()});
        int32_t year = 0, month = 0, day = 0;
        kCalendar.daysToDate(days, year, month, day);
        if (year != refYear || month != refMonth || day != refDay ||
            kCalendar.daysSinceEpoch(refYear, refMonth, refDay) != days) {
            // FAIL is fatal and returns from the test, so one mismatch ends the walk instead of
            // reporting every day after it.
            FAIL() << "days " << days << ": " << dateText(year, month, day) << " expected "
                   << dateText(refYear, refMonth, refDay);
        }
        if (refDay == 1) {
            const chr::year_month_day_last last{ref.year(), chr::month_day_last{ref.month()}};
            ASSERT_EQ(kCalendar.monthLength(refYear, refMonth),
                      static_cast<int32_t>(unsigned{last.day()}))
                << dateText(refYear, refMonth, refDay);
            // On January 1 the day's first second must fall in the new year and the second before
            // it in the old one, except in 1970, where -1 gives 1970.
            if (refMonth == 0) {
                // days * 86400 stays below about 2.6e11, far inside int64_t.
                ASSERT_EQ(kCalendar.yearOfSeconds(days * 86400), refYear);
                ASSERT_EQ(kCalendar.yearOfSeconds(days * 86400 - 1),
                          refYear == 1970 ? 1970 : refYear - 1);
            }
        }
    }
}

}  // namespace
}  // namespace zv::siem::utils
