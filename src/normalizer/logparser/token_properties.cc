/*
 * Reads one named vertex property as text, with a fallback.
 */
#include "normalizer/logparser/token_properties.h"

namespace zv::siem::normalizer::logparser::core {

using utils::Dynamic;

Dynamic::String stringProperty(const Dynamic::Dictionary* properties, const char* name,
                               const char* fallback) {
    // A null dictionary skips the lookup, leaving only the fallback.
    const Dynamic* value = properties ? properties->findValue(Dynamic::String(name)) : nullptr;
    return utils::lookupStringOr(value, Dynamic::String(fallback));
}

}  // namespace zv::siem::normalizer::logparser::core
