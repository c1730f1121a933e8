// WordToken ("WORD"): either the exact word of its "value" property (literal mode, case-sensitive,
// the byte after it not examined), or, without a value, a run of Unicode letters, numbers and "_"
// (kWordPattern). Stores the matched text under "reference" through storeCapturedText.
#pragma once

#include <cstdint>

#include "normalizer/logparser/text_parse_tree_node.h"
#include "values/dictionary_key.h"

namespace zv::siem::normalizer::logparser::core {

class WordToken : public TextParseTreeNode {
  public:
    // Reads "value", then "reference", leniently (a non-STRING counts as absent). Never fails.
    explicit WordToken(const utils::Dynamic::Dictionary* properties);

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const override;
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override;
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::DictionaryKey reference_;
    utils::Dynamic::String value_;
    // The literal's first 8 bytes (fewer when it is shorter) and the mask of the bytes it has,
    // compared with one load where 8 bytes of text are left.
    uint64_t head_ = 0;
    uint64_t headMask_ = 0;
};

}  // namespace zv::siem::normalizer::logparser::core
