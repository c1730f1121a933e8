/*
 * Gives REST a lenient reference reading and a store that cuts trailing blanks off the consumed
 * rest before saving it.
 */
#include "normalizer/logparser/tokens/rest_token.h"

#include "normalizer/logparser/blank_bytes.h"
#include "normalizer/logparser/token_properties.h"

namespace zv::siem::normalizer::logparser::core {

RestToken::RestToken(const utils::Dynamic::Dictionary* properties)
    : reference_(referenceProperty(properties)) {}

// Only the tail is trimmed, so blanks inside the rest are kept.
void RestToken::store(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const {
    // The walk skipped the leading blanks already.
    storeCapturedText(context, reference_, begin, trimBlanksBack(begin, end));
}

}  // namespace zv::siem::normalizer::logparser::core
