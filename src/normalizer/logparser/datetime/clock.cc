#include "normalizer/logparser/datetime/clock.h"

#include <chrono>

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

int32_t Clock::currentYear() const { return utils::kCalendar.yearOfSeconds(nowSeconds()); }

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

}  // namespace zv::siem::normalizer::logparser::core
