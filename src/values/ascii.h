// ASCII byte classes and case folding, the same whatever the locale: only bytes below 0x80 have a
// class or a case, so bytes from 0x80 up (UTF-8 sequences included) are never letters, digits or
// spaces and never fold.
#pragma once

#include <string_view>

namespace zv::siem::utils {

constexpr bool isAsciiDigit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr bool isAsciiHexDigit(char c) noexcept {
    return isAsciiDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

constexpr bool isAsciiUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }

constexpr bool isAsciiLetter(char c) noexcept { return isAsciiUpper(c) || (c >= 'a' && c <= 'z'); }

// The white space of the C locale: space, tab, line feed, vertical tab, form feed, carriage
// return.
constexpr bool isAsciiSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char toAsciiLower(char c) noexcept {
    return isAsciiUpper(c) ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The same length and the same bytes once A to Z are lower-cased.
constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (toAsciiLower(a[i]) != toAsciiLower(b[i])) return false;
    }
    return true;
}

}  // namespace zv::siem::utils
