/*
 * Recognizes a STRING by stepping over bytes until a terminator. Each byte is tested against a
 * 64-bit mask with one shift.
 */
#include "normalizer/logparser/tokens/string_token.h"

#include <cstdint>

namespace zv::siem::normalizer::logparser::core {

namespace {

constexpr uint64_t kTerminatorMask = (uint64_t{1} << 0x00) | (uint64_t{1} << 0x09) |
                                     (uint64_t{1} << 0x0A) | (uint64_t{1} << 0x0C) |
                                     (uint64_t{1} << 0x0D) | (uint64_t{1} << 0x20);

bool isTerminator(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // The byte <= 0x20 test keeps the shift below 64. Bytes from 0x80 up read as unsigned and are
    // never terminators.
    return byte <= 0x20 && ((kTerminatorMask >> byte) & 1) != 0;
}

}  // namespace

bool StringTokenParser::exec() {
    // A terminator at the start consumes one byte and fails, so an empty string never matches. At
    // the end, peek's 0 is NUL, which stops the loop.
    if (isTerminator(peek())) {
        ++cursor_;
        return false;
    }
    do {
        ++cursor_;
    } while (!isTerminator(peek()));
    return true;
}

}  // namespace zv::siem::normalizer::logparser::core
