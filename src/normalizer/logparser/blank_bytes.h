// The blank bytes of the log-line parser: NUL, TAB, LF, CR and SPACE. The walk skips them before
// every token, REST trims them, and the CSV and key-value splitters skip and trim them. VT, FF and
// bytes from 0x80 up are not blank. (The STRING token has a terminator set of its own.)
#pragma once

#include <cstdint>

namespace zv::siem::normalizer::logparser::core {

inline constexpr uint64_t kBlankMask = (uint64_t{1} << 0x00) | (uint64_t{1} << 0x09) |
                                       (uint64_t{1} << 0x0A) | (uint64_t{1} << 0x0D) |
                                       (uint64_t{1} << 0x20);

inline bool isBlank(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 && ((kBlankMask >> byte) & 1) != 0;
}

// The first byte at or after begin that is not blank, or end.
inline const char* skipBlanks(const char* begin, const char* end) noexcept {
    while (begin != end && isBlank(*begin)) ++begin;
    return begin;
}

// end moved back over blank bytes, never before begin.
inline const char* trimBlanksBack(const char* begin, const char* end) noexcept {
    while (end != begin && isBlank(end[-1])) --end;
    return end;
}

}  // namespace zv::siem::normalizer::logparser::core
