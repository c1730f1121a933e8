// Short makers of values for the tables of the VM tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

#include "values/dynamic.h"

namespace zv::siem::qzinterpreter::testing {

// The ends of the NUMBER range.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

inline utils::Dynamic Nil() { return utils::Dynamic(); }
inline utils::Dynamic B(bool v) { return utils::Dynamic(v); }
inline utils::Dynamic N(int64_t v) { return utils::Dynamic(v); }
inline utils::Dynamic F(double v) { return utils::Dynamic(v); }
inline utils::Dynamic S(const char* v) { return utils::Dynamic(v); }
inline utils::Dynamic Lst(std::initializer_list<utils::Dynamic> items) {
    return utils::Dynamic(utils::Dynamic::List(items));
}
inline utils::Dynamic Dict(std::initializer_list<std::pair<const char*, utils::Dynamic>> items) {
    utils::Dynamic::Dictionary d;
    for (const auto& [key, value] : items) d.insert(utils::Dynamic::String(key), value);
    return utils::Dynamic(std::move(d));
}
inline utils::Dynamic Dt(int64_t localMs, int64_t offsetS) {
    return utils::Dynamic(utils::DateTime(localMs, offsetS));
}
// Year, month 1-12, day, hour, minute, second in a zone of whole hours.
inline utils::Dynamic At(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                         int32_t second, int32_t zoneHours = 0, int32_t zoneMinutes = 0) {
    return utils::Dynamic(utils::DateTime::fromComponents(year, month - 1, day, hour, minute,
                                                          second, 0, zoneHours, zoneMinutes));
}

}  // namespace zv::siem::qzinterpreter::testing
