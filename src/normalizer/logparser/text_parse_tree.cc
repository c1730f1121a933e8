/*
 * Builds the tree from its token map.
 */
#include "normalizer/logparser/text_parse_tree.h"

#include <utility>

#include "normalizer/logparser/map_at.h"

namespace zv::siem::normalizer::logparser::core {

// tokens_ is initialised before root_, so the root is looked up in the moved map.
TextParseTree::TextParseTree(TokenMap tokens, int64_t rootId)
    : tokens_(std::move(tokens)), root_(mapAt(tokens_, rootId).get()) {}

}  // namespace zv::siem::normalizer::logparser::core
