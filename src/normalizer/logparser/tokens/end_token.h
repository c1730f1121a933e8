// EndToken ("END"): the leaf that ends a successful path. It matches only where nothing is left of
// the body (the walk has skipped trailing blanks) and owns the compiled formula of its vertex,
// which the walk hands back. It refuses children.
#pragma once

#include <memory>

#include "normalizer/logparser/text_parse_tree_node.h"

namespace zv::siem::normalizer::logparser::core {

inline constexpr const char* kEndTokenChildError =
    "EndToken::addChild, EndToken should not have any child.";

class EndToken : public TextParseTreeNode {
  public:
    // Compiles the "formula" property (NIL when absent or properties is null) with the maker,
    // whose errors pass through. Precondition: the maker is not empty.
    EndToken(const utils::Dynamic::Dictionary* properties,
             const normalizer::FormulaProgramMaker& makeFormulaProgram);

    // Throws std::runtime_error kEndTokenChildError.
    void addChild(TextParseTreeNode& child) override;
    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext&) const override {
        return {begin == end, begin};
    }
    void store(const char*, const char*, AbstractNormalizationContext&) const override {}
    bool hasReference() const override { return false; }
    const FormulaProgram* formula() const override { return program_.get(); }

  private:
    std::unique_ptr<FormulaProgram> program_;
};

}  // namespace zv::siem::normalizer::logparser::core
