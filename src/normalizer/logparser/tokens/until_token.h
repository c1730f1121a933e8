// UntilToken ("UNTIL"): everything up to and including the first occurrence of its stop string.
// On the successful path it assigns the text before the stop string (untrimmed) to the record
// entry under "reference", overwriting what was there; an empty text stores nothing.
#pragma once

#include <string>

#include "normalizer/logparser/text_parse_tree_node.h"
#include "values/dictionary_key.h"

namespace zv::siem::normalizer::logparser::core {

inline constexpr const char* kUntilEmptyStopError =
    "Token UNTIL must be parametrized with non-empty stop-string.";

// "QZ Linq: can't query element: " + key + ", reason: " + reason.
std::string makeLinqQueryError(const std::string& key, const std::string& reason);

class UntilToken : public TextParseTreeNode {
  public:
    // Strict: "reference", when present, must be a STRING; "value" must be present, a STRING and
    // not empty. Throws std::runtime_error with the fixed texts otherwise. properties is not null.
    explicit UntilToken(const utils::Dynamic::Dictionary* properties);

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const override;
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override;
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::DictionaryKey reference_;
    utils::Dynamic::String stopString_;
};

}  // namespace zv::siem::normalizer::logparser::core
