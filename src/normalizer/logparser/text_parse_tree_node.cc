#include "normalizer/logparser/text_parse_tree_node.h"

#include <cstddef>
#include <utility>

#include "normalizer/logparser/blank_bytes.h"

namespace zv::siem::normalizer::logparser::core {

using utils::Dynamic;

namespace {

// One matched token on the path being tried.
struct Frame {
    const TextParseTreeNode* node;
    const char* begin;     // after the blank skip: what match received
    const char* position;  // what match returned
    size_t nextChild;
};

// The walk keeps its path here rather than on the call stack, so that a long path (a consuming
// self-loop over a large body) costs heap memory, not native stack. Short paths, the usual case,
// stay in the inline frames and allocate nothing.
class Path {
public:
    bool empty() const noexcept { return size_ == 0; }
    size_t size() const noexcept { return size_; }
    Frame& top() noexcept { return at(size_ - 1); }
    Frame& at(size_t i) noexcept { return i < kInline ? inline_[i] : overflow_[i - kInline]; }

    void push(const Frame& frame) {
        if (size_ < kInline) {
            inline_[size_] = frame;
        } else {
            overflow_.push_back(frame);
        }
        ++size_;
    }
    void pop() noexcept {
        --size_;
        if (size_ >= kInline) overflow_.pop_back();
    }

private:
    static constexpr size_t kInline = 48;
    Frame inline_[kInline];
    size_t size_ = 0;
    std::vector<Frame> overflow_;
};

// True when the node already sits on the path at the same position. Such a re-entry would make the
// walk repeat itself forever (the same tokens at the same position choose the same way again), so
// it counts as not matched. Positions along the path never decrease, so the frames at this
// position are the top ones and the search stops at the first lower position.
bool reentered(Path& path, const TextParseTreeNode* node, const char* begin) {
    for (size_t i = path.size(); i > 0; --i) {
        const Frame& frame = path.at(i - 1);
        if (frame.begin != begin) return false;
        if (frame.node == node) return true;
    }
    return false;
}

}  // namespace

void TextParseTreeNode::addChild(TextParseTreeNode& child) { children_.push_back(&child); }

const FormulaProgram* TextParseTreeNode::parse(const char* begin, const char* end,
                                               AbstractNormalizationContext& context) const {
    Path path;
    const TextParseTreeNode* node = this;
    const char* from = begin;
    for (;;) {
        // Try `node` at `from`; on a match it either ends the walk or joins the path.
        const char* at = skipBlanks(from, end);
        if (!reentered(path, node, at)) {
            const MatchResult result = node->match(at, end, context);
            if (result.matched) {
                if (!node->children_.empty()) {
                    path.push(Frame{node, at, result.position, 0});
                } else if (const FormulaProgram* program = node->formula()) {
                    // Success: the path stores from the END token upward, so texts that
                    // storeCapturedText puts in front end up in message order.
                    for (size_t i = path.size(); i > 0; --i) {
                        const Frame& frame = path.at(i - 1);
                        if (frame.node->hasReference())
                            frame.node->store(frame.begin, frame.position, context);
                    }
                    return program;
                }
            }
        }
        // Next untried child of the deepest token that still has one.
        for (;;) {
            if (path.empty()) return nullptr;
            Frame& frame = path.top();
            const auto& children = frame.node->children_;
            if (frame.nextChild < children.size()) {
                node = children[frame.nextChild++];
                from = frame.position;
                break;
            }
            path.pop();
        }
    }
}

void storeCapturedText(AbstractNormalizationContext& context, const Dynamic::String& reference,
                       const char* begin, const char* end) {
    Dynamic& entry = context.record()[reference];
    const auto size = static_cast<size_t>(end - begin);
    if (entry.kind() == Dynamic::STRING) {
        Dynamic::String& old = entry.asString();
        Dynamic::String text(begin, size);
        text.append(' ');
        text.append(old);
        old = std::move(text);
    } else {
        entry = Dynamic(Dynamic::String(begin, size));
    }
}

}  // namespace zv::siem::normalizer::logparser::core
