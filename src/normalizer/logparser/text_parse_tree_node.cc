#include "normalizer/logparser/text_parse_tree_node.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "normalizer/logparser/blank_bytes.h"

namespace zv::siem::normalizer::logparser::core {

using utils::Dynamic;

namespace {

// One matched token on the path being tried, with its children still to try.
struct Frame {
    const TextParseTreeNode* node;
    const char* begin;     // after the blank skip: what match received
    const char* position;  // what match returned
    TextParseTreeNode* const* nextChild;
    TextParseTreeNode* const* lastChild;
};

// The walk keeps its path here rather than on the call stack, so that a long path (a consuming
// self-loop over a large body) costs heap memory, not native stack. Short paths, the usual case,
// stay in the inline frames and allocate nothing; a longer one moves to one growing heap block.
class Path {
public:
    Path() = default;
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    bool empty() const noexcept { return size_ == 0; }
    size_t size() const noexcept { return size_; }
    Frame& top() noexcept { return frames_[size_ - 1]; }
    Frame& at(size_t i) noexcept { return frames_[i]; }

    void push(const Frame& frame) {
        if (size_ == capacity_) grow();
        frames_[size_++] = frame;
    }
    void pop() noexcept { --size_; }

private:
    static constexpr size_t kInline = 48;

    void grow() {
        auto larger = std::make_unique<Frame[]>(capacity_ * 2);
        std::copy(frames_, frames_ + size_, larger.get());
        heap_ = std::move(larger);
        frames_ = heap_.get();
        capacity_ *= 2;
    }

    Frame inline_[kInline];
    Frame* frames_ = inline_;
    size_t size_ = 0;
    size_t capacity_ = kInline;
    std::unique_ptr<Frame[]> heap_;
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
                    const auto& children = node->children_;
                    path.push(Frame{node, at, result.position, children.data(),
                                    children.data() + children.size()});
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
            if (frame.nextChild != frame.lastChild) {
                node = *frame.nextChild++;
                from = frame.position;
                break;
            }
            path.pop();
        }
    }
}

void storeCapturedText(AbstractNormalizationContext& context, const Dynamic::String& reference,
                       const char* begin, const char* end) {
    // One lookup: a new key takes the text directly, without a NIL entry first.
    Dynamic text(Dynamic::String(begin, static_cast<size_t>(end - begin)));
    auto [entry, inserted] = context.record().insert(
        utils::ArgRef<Dynamic::String>::copy(reference), utils::ArgRef<Dynamic>::move(text));
    if (inserted) return;
    Dynamic& value = entry->value;
    if (value.kind() == Dynamic::STRING) {
        Dynamic::String& joined = text.asString();
        joined.append(' ');
        joined.append(value.asString());
        value.asString().swap(joined);
    } else {
        value = std::move(text);
    }
}

}  // namespace zv::siem::normalizer::logparser::core
