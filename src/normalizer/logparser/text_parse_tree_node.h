// TextParseTreeNode: the interface of every token of a TEXT token tree, and the parse walk over it.
// A token holds non-owning pointers to its children (the TextParseTree owns every token once); a
// child may be shared and may even lead back to its parent. Tokens hold no per-message state: after
// the tree is built they are only read, so one tree serves every message.
#pragma once

#include <vector>

#include "normalizer/interfaces/abstract_normalization_context.h"
#include "normalizer/interfaces/formula_program.h"
#include "values/dictionary_key.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::logparser::core {

using AbstractNormalizationContext = normalizer::AbstractNormalizationContext;
using FormulaProgram = normalizer::FormulaProgram;

struct MatchResult {
    bool matched = false;
    // Where the token's text ends; read only when matched.
    const char* position = nullptr;
};

class TextParseTreeNode {
  public:
    TextParseTreeNode() = default;
    TextParseTreeNode(const TextParseTreeNode&) = delete;
    TextParseTreeNode& operator=(const TextParseTreeNode&) = delete;
    virtual ~TextParseTreeNode() = default;

    // Appends the child (children are tried in the order added) and notes the child's
    // hasReference() for the walk. Called only while building, with the child fully built.
    virtual void addChild(TextParseTreeNode& child);
    // Examines bytes from begin (never at or after end, the end of the whole body). When matched,
    // begin <= position <= end. Never writes the record.
    virtual MatchResult match(const char* begin, const char* end,
                              AbstractNormalizationContext& context) const = 0;
    // Writes the token's value into the record. Called by the walk only when hasReference(), for a
    // token on the successful path, with the begin its match received and the position it returned.
    virtual void store(const char* begin, const char* end,
                       AbstractNormalizationContext& context) const = 0;
    // Fixed once the token is built: its parent's addChild notes it for the walk.
    virtual bool hasReference() const = 0;
    // The END token's compiled formula; null for every other token.
    virtual const FormulaProgram* formula() const { return nullptr; }
    // True for a token that reports each match attempt (the tracers of trace mode): the walk from
    // such a root makes every attempt, and skips none that it knows would fail.
    virtual bool reportsMatchAttempts() const { return false; }

    const std::vector<TextParseTreeNode*>& children() const noexcept { return children_; }

    // Matches the body [begin, end) against the tree below this token: depth-first, first child
    // that reaches an END token wins. Returns that END token's formula, or null when no path
    // matches. Only the tokens on the successful path store, from the END token upward.
    // A token already on the path at the same position counts as not matched. Unless this token
    // reports match attempts, a (token, position) pair whose every way on has failed is not tried
    // again in the same walk, so the walk takes at most tokens x positions steps; the outcome is
    // the same either way. Exceptions of match and store pass through; stores already made stay.
    const FormulaProgram* parse(const char* begin, const char* end,
                                AbstractNormalizationContext& context) const;

  private:
    std::vector<TextParseTreeNode*> children_;
    // hasReference() as its parent's addChild found it (false until then): the stores of a
    // successful path read it instead of making one virtual call per token, and assert that it
    // still equals hasReference(). The root of a walk may have no parent, so the walk asks the
    // root itself.
    bool storesAsChild_ = false;
};

// The store of the text-capturing tokens: the record's entry under reference becomes the bytes
// [begin, end), followed by one space and the old text when the entry already held a STRING.
// While the walk's successful path stores, the texts put in front of one entry are kept aside
// and the entry is written once after the path's last store: the same text, in linear time.
void storeCapturedText(AbstractNormalizationContext& context, const utils::DictionaryKey& reference,
                       const char* begin, const char* end);

}  // namespace zv::siem::normalizer::logparser::core
