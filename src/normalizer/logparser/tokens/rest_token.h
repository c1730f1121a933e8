// RestToken ("REST"): matches everything that is left, also nothing. Stores the rest without its
// trailing blank bytes through storeCapturedText, an empty rest included.
#pragma once

#include "normalizer/logparser/text_parse_tree_node.h"
#include "values/dictionary_key.h"

namespace zv::siem::normalizer::logparser::core {

class RestToken : public TextParseTreeNode {
  public:
    // Reads "reference" leniently. Never fails.
    explicit RestToken(const utils::Dynamic::Dictionary* properties);

    MatchResult match(const char*, const char* end, AbstractNormalizationContext&) const override {
        return {true, end};
    }
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override;
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::DictionaryKey reference_;
};

}  // namespace zv::siem::normalizer::logparser::core
