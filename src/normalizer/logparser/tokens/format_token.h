// FormatToken ("FORMAT"): the root of every TEXT token tree. It matches everywhere without
// consuming, stores nothing and reads no property; it only carries the children below it.
#pragma once

#include "normalizer/logparser/text_parse_tree_node.h"

namespace zv::siem::normalizer::logparser::core {

class FormatToken : public TextParseTreeNode {
  public:
    FormatToken() = default;
    // The properties are not read; the form matches the other tokens' makers.
    explicit FormatToken(const utils::Dynamic::Dictionary* /*properties*/) {}

    MatchResult match(const char* begin, const char*,
                      AbstractNormalizationContext&) const override {
        return {true, begin};
    }
    void store(const char*, const char*, AbstractNormalizationContext&) const override {}
    bool hasReference() const override { return false; }
};

}  // namespace zv::siem::normalizer::logparser::core
