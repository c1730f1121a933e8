// DateTimeBuilder: collects the fields of one date-time on the stack of a value function and
// writes them into a DateTime when it goes out of scope: the fields when they form a date-time of
// the years 1970 to 9999, else the start value that creation names (the first of a month, offset
// 0), else (a start year out of range) nothing. Milliseconds are always 0. The target must outlive
// the builder and is not read or written before it goes.
#pragma once

#include <cstdint>

#include "values/date_time.h"

namespace zv::siem::normalizer::logparser::core {

class Clock;

class DateTimeBuilder {
  public:
    // January 1 of the year, 00:00:00, offset 0.
    static DateTimeBuilder forYear(utils::DateTime& target, int32_t year);
    // The first day of the month (0 for January) in the clock's current year, 00:00:00, offset 0.
    static DateTimeBuilder forMonthOfCurrentYear(utils::DateTime& target, int32_t month,
                                                 const Clock& clock);

    DateTimeBuilder(const DateTimeBuilder&) = delete;
    DateTimeBuilder& operator=(const DateTimeBuilder&) = delete;
    ~DateTimeBuilder() { commit(); }

    int32_t year;
    int32_t month0;
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int64_t offsetSeconds = 0;

  private:
    DateTimeBuilder(utils::DateTime& target, int32_t year, int32_t month0);
    void commit() noexcept;

    int32_t startYear_;
    int32_t startMonth0_;
    utils::DateTime& target_;
};

}  // namespace zv::siem::normalizer::logparser::core
