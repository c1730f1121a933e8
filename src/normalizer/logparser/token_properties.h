// Lenient reading of vertex properties by the token constructors: a property's text when its value
// is a STRING, the fallback when the property is absent, of another kind, or the dictionary
// pointer is null.
#pragma once

#include "values/dictionary_key.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::logparser::core {

utils::Dynamic::String stringProperty(const utils::Dynamic::Dictionary* properties,
                                      const char* name, const char* fallback = "");

// The "reference" property: the record key a token stores under, hashed once when the token is
// made; an empty text means it stores nothing.
inline utils::DictionaryKey referenceProperty(const utils::Dynamic::Dictionary* properties) {
    return utils::DictionaryKey(stringProperty(properties, "reference"));
}

}  // namespace zv::siem::normalizer::logparser::core
