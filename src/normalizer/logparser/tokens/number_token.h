// NumberToken ("NUMBER"): an optional "-" and one or more ASCII digits; the byte after the digits
// is not examined. Stores the digits as text (not a NUMBER) through storeCapturedText.
#pragma once

#include "normalizer/logparser/text_parse_tree_node.h"
#include "values/dictionary_key.h"

namespace zv::siem::normalizer::logparser::core {

class NumberToken : public TextParseTreeNode {
  public:
    // Reads "reference" leniently. Never fails.
    explicit NumberToken(const utils::Dynamic::Dictionary* properties);

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const override;
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override;
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::DictionaryKey reference_;
};

}  // namespace zv::siem::normalizer::logparser::core
