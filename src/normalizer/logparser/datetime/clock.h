// Clock: where the date-time values read the current calendar time (the current year of a syslog
// date without a year, and "now" for its year completion). Production code uses systemClock();
// tests hand a fixed clock to the value functions so that their results do not depend on the day.
#pragma once

#include <cstdint>

namespace zv::siem::normalizer::logparser::core {

class Clock {
  public:
    virtual ~Clock() = default;
    // Whole seconds since 1970-01-01T00:00:00Z.
    virtual int64_t nowSeconds() const = 0;
    // The UTC year of nowSeconds() (1970 for a time before 1970).
    int32_t currentYear() const;
};

// The system's real-time clock; one object for the process.
const Clock& systemClock();

}  // namespace zv::siem::normalizer::logparser::core
