#include "normalizer/logparser/tokens/number_token.h"

#include "normalizer/logparser/token_properties.h"
#include "values/ascii.h"

namespace zv::siem::normalizer::logparser::core {

namespace {

// One past the last digit of "-?[0-9]+" at begin, or null when there is no digit.
const char* numberEnd(const char* begin, const char* end) {
    if (begin == end) return nullptr;
    const char* p = begin + (*begin == '-' ? 1 : 0);
    const char* digits = p;
    while (p != end && utils::isAsciiDigit(*p)) ++p;
    return p == digits ? nullptr : p;
}

}  // namespace

NumberToken::NumberToken(const utils::Dynamic::Dictionary* properties)
    : reference_(referenceProperty(properties)) {}

MatchResult NumberToken::match(const char* begin, const char* end,
                               AbstractNormalizationContext&) const {
    const char* last = numberEnd(begin, end);
    return last ? MatchResult{true, last} : MatchResult{false, begin};
}

void NumberToken::store(const char* begin, const char* end,
                        AbstractNormalizationContext& context) const {
    // The range is what match consumed: the digits, without a second scan.
    if (begin != end) storeCapturedText(context, reference_, begin, end);
}

}  // namespace zv::siem::normalizer::logparser::core
