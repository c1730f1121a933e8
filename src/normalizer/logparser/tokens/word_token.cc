#include "normalizer/logparser/tokens/word_token.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "normalizer/logparser/re2_text.h"
#include "normalizer/logparser/token_properties.h"
#include "values/ascii.h"

namespace zv::siem::normalizer::logparser::core {

namespace {

// One compiled pattern for every WORD token of every graph, built at first use.
const re2::RE2& wordPattern() {
    static const re2::RE2 kWordPattern(R"([\pL\pN_]+)");
    return kWordPattern;
}

bool isAsciiWordByte(char c) {
    return utils::isAsciiLetter(c) || utils::isAsciiDigit(c) || c == '_';
}

// The length kWordPattern consumes at begin. Over ASCII the pattern's classes are exactly letters,
// digits and "_", so a run that stops at an ASCII byte (or the end) is the pattern's match; only a
// run that meets a byte from 0x80 up needs RE2 to decide on the UTF-8 character there.
size_t wordLength(const char* begin, const char* end) {
    const char* p = begin;
    while (p != end && isAsciiWordByte(*p)) ++p;
    if (p == end || static_cast<unsigned char>(*p) < 0x80) return static_cast<size_t>(p - begin);
    return consumedLength(wordPattern(), begin, end);
}

}  // namespace

WordToken::WordToken(const utils::Dynamic::Dictionary* properties)
    : value_(stringProperty(properties, "value")) {
    reference_ = referenceProperty(properties);
    const size_t headLength = std::min<size_t>(value_.length(), 8);
    std::memcpy(&head_, value_.data(), headLength);
    headMask_ = headLength == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * headLength)) - 1;
}

MatchResult WordToken::match(const char* begin, const char* end,
                             AbstractNormalizationContext&) const {
    const size_t length = value_.length();
    if (length != 0) {
        // Most failing alternatives differ in the first byte: test it before the rest. Literals
        // are short words, compared in place rather than through a library call.
        const char* word = value_.data();
        const auto left = static_cast<size_t>(end - begin);
        if (left < length) return {false, begin};
        size_t i = 0;
        if (left >= 8) {
            // Most failing alternatives differ early: up to 8 bytes in one comparison.
            uint64_t text;
            std::memcpy(&text, begin, 8);
            if (((text ^ head_) & headMask_) != 0) return {false, begin};
            i = 8;
        }
        for (; i < length; ++i)
            if (begin[i] != word[i]) return {false, begin};
        return {true, begin + length};
    }
    const size_t consumed = wordLength(begin, end);
    return {consumed > 0, begin + consumed};
}

void WordToken::store(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const {
    if (!value_.empty()) {
        storeCapturedText(context, reference_, value_.data(), value_.end());
        return;
    }
    // The range is what match consumed, so the pattern need not run again.
    storeCapturedText(context, reference_, begin, end);
}

}  // namespace zv::siem::normalizer::logparser::core
