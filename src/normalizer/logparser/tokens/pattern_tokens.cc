#include "normalizer/logparser/tokens/pattern_tokens.h"

#include <re2/re2.h>

#include "normalizer/logparser/re2_text.h"
#include "normalizer/logparser/token_properties.h"

namespace zv::siem::normalizer::logparser::core {

template <class Pattern>
PatternToken<Pattern>::PatternToken(const utils::Dynamic::Dictionary* properties)
    : reference_(referenceProperty(properties)) {}

template <class Pattern>
MatchResult PatternToken<Pattern>::match(const char* begin, const char* end,
                                         AbstractNormalizationContext&) const {
    static const re2::RE2 pattern(Pattern::kText);
    const size_t length = consumedLength(pattern, begin, end);
    return {length > 0, begin + length};
}

template <class Pattern>
void PatternToken<Pattern>::store(const char* begin, const char* end,
                                  AbstractNormalizationContext& context) const {
    // None of the patterns looks past its match, so running it again over the matched range
    // would yield that whole range: the range is stored as it is.
    storeCapturedText(context, reference_, begin, end);
}

template class PatternToken<DateMMDDYYYYPattern>;
template class PatternToken<DurationPattern>;
template class PatternToken<LiteralPattern>;
template class PatternToken<MacAddrPattern>;
template class PatternToken<NtUserPattern>;
template class PatternToken<TimeHHMMSSPattern>;
template class PatternToken<WordDashPattern>;

}  // namespace zv::siem::normalizer::logparser::core
