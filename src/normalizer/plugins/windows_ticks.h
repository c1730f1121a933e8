// Windows ticks: 100-nanosecond intervals since 1601-01-01T00:00:00 UTC, as in the Windows file
// time. The constants that the two tick plugins convert with.
#pragma once

#include <cstdint>

namespace zv::siem::normalizer::details {

// Milliseconds from 1601-01-01T00:00:00 to 1970-01-01T00:00:00 UTC.
inline constexpr int64_t kWindowsEpochToUnixMs = 11644473600000;
inline constexpr int64_t kTicksPerMs = 10000;
// The most milliseconds since 1970 that a tick count may give: 10000-12-31T20:59:59 UTC.
inline constexpr int64_t kLargestTicksDateTimeMs = 253433912399000;

}  // namespace zv::siem::normalizer::details
