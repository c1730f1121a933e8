#include "normalizer/logparser/text_parse_tree_node.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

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
// The inline frames of a path are left uninitialised: a walk fills only those it uses.
static_assert(std::is_trivially_default_constructible_v<Frame>);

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

// The (token, position) pairs that the walk has given up: the token matched there, and every way
// on through its children failed. An open-addressing set of pointer pairs; the first slots live
// in the object and are cleared only when the first pair comes, so a walk that never gives a
// token up pays nothing for it.
class FailedPairs {
  public:
    FailedPairs() = default;
    FailedPairs(const FailedPairs&) = delete;
    FailedPairs& operator=(const FailedPairs&) = delete;

    bool contains(const TextParseTreeNode* node, const char* at) const noexcept {
        if (count_ == 0) return false;
        for (size_t i = slotOf(node, at);; i = (i + 1) & mask_) {
            const Pair& pair = pairs_[i];
            if (pair.node == node && pair.at == at) return true;
            if (pair.node == nullptr) return false;
        }
    }

    // Precondition: the pair is not in the set.
    void insert(const TextParseTreeNode* node, const char* at) {
        if (count_ == 0 && pairs_ == inline_) std::memset(inline_, 0, sizeof inline_);
        // At most half full, so that a probe ends soon at an empty slot.
        if (2 * (count_ + 1) > mask_ + 1) grow();
        place(node, at);
        ++count_;
    }

  private:
    struct Pair {
        const TextParseTreeNode* node;
        const char* at;
    };
    static_assert(std::is_trivially_default_constructible_v<Pair>);
    static constexpr size_t kInline = 32;

    size_t slotOf(const TextParseTreeNode* node, const char* at) const noexcept {
        const uint64_t mixed = (reinterpret_cast<uintptr_t>(node) * 0x9E3779B97F4A7C15ULL) ^
                               reinterpret_cast<uintptr_t>(at);
        return static_cast<size_t>((mixed * 0xC2B2AE3D27D4EB4FULL) >> 32) & mask_;
    }
    void place(const TextParseTreeNode* node, const char* at) noexcept {
        size_t i = slotOf(node, at);
        while (pairs_[i].node != nullptr) i = (i + 1) & mask_;
        pairs_[i] = Pair{node, at};
    }
    void grow() {
        const size_t capacity = 2 * (mask_ + 1);
        auto larger = std::make_unique<Pair[]>(capacity);  // value-initialised: all empty
        Pair* const old = pairs_;
        const size_t oldCapacity = mask_ + 1;
        pairs_ = larger.get();
        mask_ = capacity - 1;
        for (size_t i = 0; i < oldCapacity; ++i)
            if (old[i].node != nullptr) place(old[i].node, old[i].at);
        heap_ = std::move(larger);
    }

    Pair inline_[kInline];
    Pair* pairs_ = inline_;
    size_t mask_ = kInline - 1;
    size_t count_ = 0;
    std::unique_ptr<Pair[]> heap_;
};

// The texts that the stores of one successful path put in front of the same entry.
// storeCapturedText puts each new text in front of the entry's STRING; done one store at a time
// that copies the whole text so far on every store, quadratic for a token that loops over a long
// body. While a path stores, a join is active: an entry that receives a text in front of a STRING
// holds a marker (a SLICE pointing at the join; no token stores a SLICE) and its texts are kept
// aside as views of their bytes, which live in the body or in the tokens; finish writes each
// entry once, in time linear in its text. A token that assigns the entry overwrites the marker,
// which drops the texts kept for it as it would have dropped the joined text.
class CapturedTextJoin {
  public:
    CapturedTextJoin() noexcept : previous_(active_) { active_ = this; }
    CapturedTextJoin(const CapturedTextJoin&) = delete;
    CapturedTextJoin& operator=(const CapturedTextJoin&) = delete;
    // After a store threw, the entries are written all the same: the stores made before it stay,
    // as they would one by one. Only when that fails too (no memory) does an entry that still
    // holds its marker get back the STRING it held before.
    ~CapturedTextJoin() {
        try {
            finish();
        } catch (...) {
            for (size_t i = 0; i < entries_.size(); ++i)
                if (holdsMarker(*entries_[i].value, i))
                    *entries_[i].value = std::move(entries_[i].base);
        }
        active_ = previous_;
    }

    // The join of the path storing now on this thread, or null.
    static CapturedTextJoin* active() noexcept { return active_; }

    // Takes the text [begin, end) that goes in front of the value when the value is a STRING or
    // an entry of this join; false (nothing taken) for any other value.
    bool take(Dynamic& value, const char* begin, const char* end) {
        const size_t length = static_cast<size_t>(end - begin);
        size_t index;
        if (value.kind() == Dynamic::SLICE && value.slicePayload().data() == marker()) {
            index = static_cast<size_t>(value.slicePayload().size());
        } else if (value.kind() == Dynamic::STRING) {
            index = entries_.size();
            Entry& entry = entries_.emplace_back(Entry{&value, std::move(value.asString()), 0, 0});
            entry.length = entry.base.length();
            value = Dynamic(utils::Slice(marker(), index));
        } else {
            return false;
        }
        pieces_.push_back(Piece{index, begin, length});
        entries_[index].length += length + 1;
        return true;
    }

    // Writes every entry that still holds its marker: its texts in message order (the reverse of
    // the stores), each followed by one space, then the old STRING. The join is empty afterwards.
    // Nearly every path joins nothing, and asks no more than that.
    void finish() {
        if (!entries_.empty()) writeEntries();
    }

  private:
    [[gnu::noinline]] void writeEntries() {
        std::vector<Dynamic::String> texts(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i)
            if (holdsMarker(*entries_[i].value, i))
                texts[i] = Dynamic::String(entries_[i].length, ' ');
        for (size_t p = pieces_.size(); p > 0; --p) {
            const Piece& piece = pieces_[p - 1];
            Entry& entry = entries_[piece.entry];
            // No text: the entry was assigned over since (a joined text is never empty).
            if (texts[piece.entry].empty()) continue;
            std::memcpy(texts[piece.entry].data() + entry.written, piece.begin, piece.length);
            entry.written += piece.length + 1;
        }
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& entry = entries_[i];
            if (!holdsMarker(*entry.value, i)) continue;
            std::memcpy(texts[i].data() + entry.written, entry.base.data(), entry.base.length());
            *entry.value = Dynamic(std::move(texts[i]));
        }
        entries_.clear();
        pieces_.clear();
    }

    struct Entry {
        Dynamic* value;        // the record's entry: nodes stay put while the path stores
        Dynamic::String base;  // the STRING the entry held before its first kept text
        size_t length;         // of the joined text
        size_t written;        // bytes of the joined text placed so far
    };
    struct Piece {
        size_t entry;
        const char* begin;
        size_t length;
    };

    const char* marker() const noexcept { return reinterpret_cast<const char*>(this); }
    bool holdsMarker(const Dynamic& value, size_t index) const noexcept {
        return value.kind() == Dynamic::SLICE && value.slicePayload().data() == marker() &&
               value.slicePayload().size() == index;
    }

    static thread_local CapturedTextJoin* active_;
    CapturedTextJoin* previous_;
    std::vector<Entry> entries_;
    std::vector<Piece> pieces_;
};

thread_local CapturedTextJoin* CapturedTextJoin::active_ = nullptr;

}  // namespace

void TextParseTreeNode::addChild(TextParseTreeNode& child) {
    children_.push_back(&child);
    child.storesAsChild_ = child.hasReference();
}

// Why a pair that was given up may be skipped for the rest of the walk. The walk ends at its first
// END token, so it keeps this invariant: from a given-up pair, every way to an END token passes
// through a pair that is on the path now. It holds when a pair is given up, since each of its
// children was then on the path, given up before, or not matched (a way that comes back to the
// pair is cut at its last visit); pushing keeps it, and a pop is such a giving up. So a given-up
// pair met again would fail again, whatever the re-entry rule cut while it was explored, and the
// walk that skips it finds the same path, stores the same values and returns the same formula.
// Each pair then joins the path at most once, which bounds a walk by tokens times positions where
// the full walk can take time exponential in the body. The skip also skips match calls, so a tree
// whose tokens report every attempt (trace mode) walks in full and its report stays the same.
const FormulaProgram* TextParseTreeNode::parse(const char* begin, const char* end,
                                               AbstractNormalizationContext& context) const {
    const bool remember = !reportsMatchAttempts();
    Path path;
    FailedPairs failed;
    const TextParseTreeNode* node = this;
    const char* from = begin;
    for (;;) {
        // Try `node` at `from`; on a match it either ends the walk or joins the path.
        const char* at = skipBlanks(from, end);
        if (!reentered(path, node, at) && !failed.contains(node, at)) {
            const MatchResult result = node->match(at, end, context);
            if (result.matched) {
                if (!node->children_.empty()) {
                    const auto& children = node->children_;
                    path.push(Frame{node, at, result.position, children.data(),
                                    children.data() + children.size()});
                } else if (const FormulaProgram* program = node->formula()) {
                    // Success: the path stores from the END token upward, so texts that
                    // storeCapturedText puts in front end up in message order.
                    CapturedTextJoin join;
                    for (size_t i = path.size(); i > 1; --i) {
                        const Frame& frame = path.at(i - 1);
                        assert(frame.node->storesAsChild_ == frame.node->hasReference());
                        if (frame.node->storesAsChild_)
                            frame.node->store(frame.begin, frame.position, context);
                    }
                    // The first frame is this token, which may be no token's child.
                    if (!path.empty() && hasReference())
                        store(path.at(0).begin, path.at(0).position, context);
                    join.finish();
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
            if (remember) failed.insert(frame.node, frame.begin);
            path.pop();
        }
    }
}

namespace {

// storeCapturedText where the entry was there already: the text goes in front of its STRING (kept
// aside while a path stores), or replaces any other value. Out of line, so that the usual store
// into a new entry saves and restores no more registers than its one lookup needs.
[[gnu::noinline]] void putTextInFront(Dynamic& value, const char* begin, const char* end) {
    if (CapturedTextJoin* join = CapturedTextJoin::active(); join && join->take(value, begin, end))
        return;
    Dynamic text(Dynamic::String(begin, static_cast<size_t>(end - begin)));
    if (value.kind() == Dynamic::STRING) {
        Dynamic::String& joined = text.asString();
        joined.append(' ');
        joined.append(value.asString());
        value.asString().swap(joined);
    } else {
        value = std::move(text);
    }
}

}  // namespace

void storeCapturedText(AbstractNormalizationContext& context, const utils::DictionaryKey& reference,
                       const char* begin, const char* end) {
    // One lookup: a new key gets the text built in its entry, without a NIL entry first.
    const auto length = static_cast<size_t>(end - begin);
    auto [entry, inserted] = context.record().findOrAddText(reference, begin, length);
    if (!inserted) putTextInFront(*entry, begin, end);
}

}  // namespace zv::siem::normalizer::logparser::core
