/*
 * Reverses the byte order of a NUMBER over a fixed width. One template does the work, and three
 * wrappers fix the width to 2, 4 or 8 bytes.
 */
#include "normalizer/plugins/flip_endianness.h"

#include <cstdint>
#include <limits>

namespace zv::siem::normalizer::details {
namespace {

using utils::Dynamic;

template <class Unsigned>
Dynamic flip(const Dynamic& value) {
    if (value.kind() != Dynamic::NUMBER) return {};
    const int64_t number = value.asNumber();
    if (number < 0 || static_cast<uint64_t>(number) > std::numeric_limits<Unsigned>::max()) {
        return {};
    }
    uint64_t rest = static_cast<uint64_t>(number);
    uint64_t reversed = 0;
    // Each round moves the lowest remaining byte into the bottom of reversed; for 16 bits, 0x1234
    // (4660) gives 0x34 and then 0x3412 (13330).
    for (size_t i = 0; i < sizeof(Unsigned); ++i, rest >>= 8)
        reversed = reversed << 8 | (rest & 0xFF);
    // Only the 64-bit width can reach the sign bit.
    if (reversed > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return {};
    return Dynamic(static_cast<int64_t>(reversed));
}

}  // namespace

Dynamic flipEndianness16(const Dynamic& value) { return flip<uint16_t>(value); }
Dynamic flipEndianness32(const Dynamic& value) { return flip<uint32_t>(value); }
Dynamic flipEndianness64(const Dynamic& value) { return flip<uint64_t>(value); }

}  // namespace zv::siem::normalizer::details
