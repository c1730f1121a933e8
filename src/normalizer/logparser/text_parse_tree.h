// TextParseTree: the token tree of one TEXT rule. It owns every token exactly once, shared ones
// included, in a map keyed by vertex id, and points at the root, the FORMAT token. Move-only;
// the root pointer stays valid across moves.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "normalizer/logparser/text_parse_tree_node.h"

namespace zv::siem::normalizer::logparser::core {

using TokenMap = std::map<int64_t, std::unique_ptr<TextParseTreeNode>>;

class TextParseTree {
  public:
    // Throws std::out_of_range "invalid map<K, T> key" when rootId is not in the map.
    TextParseTree(TokenMap tokens, int64_t rootId);
    TextParseTree(TextParseTree&&) noexcept = default;
    TextParseTree& operator=(TextParseTree&&) noexcept = default;

    const TokenMap& tokens() const noexcept { return tokens_; }
    const TextParseTreeNode& root() const noexcept { return *root_; }

    // The walk from the root over the whole body; see TextParseTreeNode::parse.
    const FormulaProgram* parse(const char* begin, const char* end,
                                AbstractNormalizationContext& context) const {
        return root_->parse(begin, end, context);
    }

  private:
    TokenMap tokens_;
    TextParseTreeNode* root_;
};

}  // namespace zv::siem::normalizer::logparser::core
