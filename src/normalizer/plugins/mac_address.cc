/*
 * Rewrites a MAC address text as six upper-case hexadecimal pairs joined by colons. Plain and
 * dotted notations are copied pair by pair into a fresh string of 17 colons, while the separated
 * notation is rewritten in place. Each function indexes up to its notation's length, which the
 * caller must check first.
 */
#include "normalizer/plugins/mac_address.h"

#include <cstdint>
#include <utility>

#include "values/ascii.h"

namespace zv::siem::normalizer::details {
namespace {

using utils::Dynamic;

constexpr uint64_t kCanonicalLength = 17;

using utils::isAsciiHexDigit;

char upper(char c) noexcept {
    return (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Copies the pair at from[0..1] upper-cased to to[0..1] when both are digits.
bool copyPair(const char* from, char* to) noexcept {
    if (!isAsciiHexDigit(from[0]) || !isAsciiHexDigit(from[1])) return false;
    to[0] = upper(from[0]);
    to[1] = upper(from[1]);
    return true;
}

}  // namespace

bool normalizeMacPlainHex(Dynamic::String& text) {
    Dynamic::String canonical(kCanonicalLength, ':');
    bool fits = true;
    // Pair i is read at 2i and written at 3i, leaving the colons at 2, 5, 8, 11 and 14 in place.
    for (uint64_t i = 0; i < 6 && fits; ++i) fits = copyPair(&text[2 * i], &canonical[3 * i]);
    text = std::move(canonical);
    return fits;
}

bool normalizeMacDotted(Dynamic::String& text) {
    Dynamic::String canonical(kCanonicalLength, ':');
    bool fits = true;
    for (uint64_t g = 0; g < 3 && fits; ++g) {
        const uint64_t at = 5 * g;
        // Groups start at 0, 5 and 10, each after a dot except the first; each group's two pairs
        // go to 6g and 6g+3 of the canonical text.
        fits = (g == 0 || text[at - 1] == '.') && copyPair(&text[at], &canonical[6 * g]) &&
               copyPair(&text[at + 2], &canonical[6 * g + 3]);
    }
    text = std::move(canonical);
    return fits;
}

bool normalizeMacSeparated(Dynamic::String& text) {
    const char separator = text[2];
    if (separator != ':' && separator != '-') return false;
    for (uint64_t i = 0; i < 6; ++i) {
        const uint64_t at = 3 * i;
        if (i != 0) {
            if (text[at - 1] != separator) return false;
            text[at - 1] = ':';
        }
        if (!copyPair(&text[at], &text[at])) return false;
    }
    return true;
}

}  // namespace zv::siem::normalizer::details
