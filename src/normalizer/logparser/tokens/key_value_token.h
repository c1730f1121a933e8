// KeyValueToken ("KEYVALUE"): the whole rest of the body as a list of key-value pairs. It matches
// when the rest holds its internal separator (an empty separator never occurs, so such a token
// never matches); on the successful path it assigns splitKeyValues's dictionary under
// "reference", overwriting. Without a "value_delimiter" property the separators come from
// "kv_comma" and "kv_equals" (nearest-separator mode); with one, from "external_separator" and
// "internal_separator" (next-key mode, unless the delimiter is the byte 255).
#pragma once

#include <cstdint>
#include <string>

#include "normalizer/logparser/text_parse_tree_node.h"
#include "values/dictionary_key.h"

namespace zv::siem::normalizer::logparser::core {

// "Invalid KEYVALUE token: the property '" + key + "' is not found." (the reason is not used).
std::string makeKeyValuePropertyError(const std::string& key, const std::string& reason);
// A copy of the property's text; throws std::runtime_error when it is absent or not a STRING.
utils::Dynamic::String requiredStringProperty(const utils::Dynamic::Dictionary& properties,
                                              const char* name);

class KeyValueToken : public TextParseTreeNode {
  public:
    // Strict; throws std::runtime_error with the fixed texts. properties is not null.
    explicit KeyValueToken(const utils::Dynamic::Dictionary* properties);

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const override;
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override;
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::Dynamic::String externalSeparator_;
    utils::Dynamic::String internalSeparator_;
    uint8_t valueDelimiter_;
    utils::DictionaryKey reference_;
};

}  // namespace zv::siem::normalizer::logparser::core
