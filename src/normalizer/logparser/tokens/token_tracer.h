// TokenTracer<T>: a token of class T that also reports the outcome of each match attempt to the
// context's trace hooks: a match with its length and all child ids (tried or not), an END match
// without either, a miss with the id alone. What the walk finds and stores is unchanged. Every
// token of a tree built with trace level 1 is one; a tracer's children must be tracers too.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "normalizer/logparser/text_parse_tree_node.h"
#include "normalizer/logparser/tokens/end_token.h"
#include "normalizer/logparser/tokens/format_token.h"
#include "values/dynamic.h"

namespace zv::siem::normalizer::details {

class BaseTokenTracer {
  public:
    // The id is the vertex's NUMBER "id"; otherwise throws std::runtime_error "TokenTracer: can't
    // determine the token id from properties set:\n" and the properties as compact JSON.
    explicit BaseTokenTracer(const utils::Dynamic::Dictionary* properties);
    virtual ~BaseTokenTracer() = default;

    int64_t id() const noexcept { return id_; }
    const std::vector<int64_t>& childIds() const noexcept { return childIds_; }

  protected:
    // Appends the child's id; std::bad_cast when the child is no tracer.
    void recordChild(const logparser::core::TextParseTreeNode& child);

    void reportMatch(AbstractNormalizationContext& context, const char* begin,
                     const char* position) const {
        context.traceMatched(id_, begin, position, childIds_.data(),
                             childIds_.data() + childIds_.size());
    }

  private:
    int64_t id_;
    std::vector<int64_t> childIds_;
};

template <class T>
class TokenTracer final : public BaseTokenTracer, public T {
  public:
    // The id is checked before T is constructed; extra arguments go to T's constructor.
    template <class... Extra>
    explicit TokenTracer(const utils::Dynamic::Dictionary* properties, Extra&&... extra)
        : BaseTokenTracer(properties), T(properties, std::forward<Extra>(extra)...) {}

    void addChild(logparser::core::TextParseTreeNode& child) override {
        recordChild(child);
        T::addChild(child);
    }

    // The trace lists every attempt, so the walk over a traced tree skips none.
    bool reportsMatchAttempts() const override { return true; }

    logparser::core::MatchResult match(const char* begin, const char* end,
                                       AbstractNormalizationContext& context) const override {
        const logparser::core::MatchResult r = T::match(begin, end, context);
        if (!r.matched) {
            context.traceNotMatched(id());
        } else if constexpr (std::is_base_of_v<logparser::core::EndToken, T>) {
            context.traceEndMatched(id());
        } else if constexpr (std::is_base_of_v<logparser::core::FormatToken, T>) {
            reportMatch(context, begin, begin);
        } else {
            reportMatch(context, begin, r.position);
        }
        return r;
    }
};

}  // namespace zv::siem::normalizer::details
