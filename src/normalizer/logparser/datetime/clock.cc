#include "normalizer/logparser/datetime/clock.h"

#include <chrono>
#include <limits>

#include "values/calendar.h"

namespace zv::siem::normalizer::logparser::core {

namespace {

class SystemClock final : public Clock {
  public:
    int64_t nowSeconds() const override {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::floor<std::chrono::seconds>(now).count();
    }
};

}  // namespace

int32_t Clock::currentYear() const {
    // Every syslog date without a year asks for it; the year depends on the second alone, so it
    // is worked out once for each second read (per thread, whatever the clock).
    thread_local int64_t second = std::numeric_limits<int64_t>::min();
    thread_local int32_t year = 0;
    const int64_t now = nowSeconds();
    if (now != second) {
        year = utils::kCalendar.yearOfSeconds(now);
        second = now;
    }
    return year;
}

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace zv::siem::normalizer::logparser::core
