// Helpers of the date-time token tests: a fixed clock, a record built from JSON, and the text of
// a date-time value.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "normalizer/logparser/datetime/clock.h"
#include "values/dynamic.h"
#include "values/json_reader.h"

namespace zv::siem::normalizer::logparser::core::testing {

class FixedClock final : public Clock {
  public:
    explicit FixedClock(int64_t seconds) : seconds_(seconds) {}
    int64_t nowSeconds() const override { return seconds_; }

  private:
    int64_t seconds_;
};

// Seconds since 1970 of a UTC calendar time (month from 1).
inline int64_t utcSeconds(int32_t year, int32_t month, int32_t day, int32_t hour = 0,
                          int32_t minute = 0, int32_t second = 0) {
    const utils::DateTime t =
        utils::DateTime::fromComponents(year, month - 1, day, hour, minute, second, 0, 0, 0);
    return t.localMilliseconds / 1000;
}

inline utils::Dynamic::Dictionary recordFromJson(const std::string& json) {
    utils::Dynamic seed;
    utils::Dynamic value = utils::parseJson(json.data(), json.size(), seed, false);
    if (value.kind() != utils::Dynamic::DICTIONARY) throw std::runtime_error("bad JSON: " + json);
    return std::move(value.asDictionary());
}

// "NIL", "invalid", or the text form of a DATETIME.
inline std::string valueText(const utils::Dynamic& value) {
    if (value.kind() == utils::Dynamic::NIL) return "NIL";
    if (value.kind() != utils::Dynamic::DATETIME)
        return std::string("kind ") + utils::kindName(value.kind());
    if (!value.asDateTime().isValid()) return "invalid";
    return value.asDateTime().toString().toStdString();
}

}  // namespace zv::siem::normalizer::logparser::core::testing
