// ValueStack: the operand stack of one run of the virtual machine. Entries point at values: a
// Borrowed entry at a constant or another value that outlives the run, a VariableRef entry at a
// value inside a namespace dictionary, a Temporary entry at a value the stack owns in its store
// of temporaries. Counted from the top, the k-th Temporary entry refers to the k-th newest
// temporary; every operation keeps that. Temporaries never move while they live, so entries
// may hold their addresses. The first entries and temporaries live inside the object itself, so
// a short run allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "values/dynamic.h"

namespace zv::siem::qzinterpreter {

enum class EntryKind : int32_t {
    Borrowed = 0,
    Temporary = 1,
    VariableRef = 2,
};

struct StackEntry {
    const utils::Dynamic* value;
    EntryKind kind;
};

class ValueStack {
  public:
    ValueStack() noexcept;
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;
    // Drops every entry and destroys every temporary.
    ~ValueStack();

    uint64_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    // Depth 0 is the top. No depth is checked.
    const StackEntry& entryAt(uint64_t depth) const noexcept { return entries_[size_ - 1 - depth]; }
    const utils::Dynamic& valueAt(uint64_t depth) const noexcept { return *entryAt(depth).value; }
    const utils::Dynamic& topValue() const noexcept { return valueAt(0); }

    // The value at depth 0 (1) when its entry is Temporary, else null. Only these values may be
    // changed or moved from.
    utils::Dynamic* ownedTop() noexcept { return owned(0); }
    utils::Dynamic* ownedSecond() noexcept { return owned(1); }

    // A Borrowed or VariableRef entry for a value owned elsewhere.
    void pushReference(const utils::Dynamic* value, EntryKind kind) { pushEntry({value, kind}); }
    // The value becomes the newest temporary under a new Temporary top entry.
    void pushValue(utils::Dynamic value);

    void popValue() noexcept {
        if (entries_[--size_].kind == EntryKind::Temporary) dropTemporary();
    }
    void popTwo() noexcept {
        popValue();
        popValue();
    }
    void popThree() noexcept {
        popValue();
        popValue();
        popValue();
    }

    // The top entry becomes a Borrowed entry for the value (its temporary, if any, destroyed).
    void replaceTopWithReference(const utils::Dynamic* value) noexcept;
    // The top entry's own temporary receives the value when it is Temporary; otherwise the value
    // becomes a new temporary and the top entry refers to it. The value may have been moved out
    // of the top's own value.
    void replaceTopWithValue(utils::Dynamic value);

    // Exchanges depth 0 and 1: two Temporary entries exchange their values, any other pair its
    // entries.
    void swapTop() noexcept;

    // Destroys the newest temporary (its entry must already be gone or be replaced).
    void dropTemporary() noexcept;

    uint64_t temporaryCount() const noexcept { return temporaryCount_; }

  private:
    static constexpr uint64_t kInlineEntries = 64;
    static constexpr uint64_t kInlineTemporaries = 32;
    // Chunk k holds kInlineTemporaries << k temporaries; chunk 0 is inline.
    static constexpr uint64_t kChunkCount = 40;

    utils::Dynamic* owned(uint64_t depth) noexcept {
        const StackEntry& entry = entryAt(depth);
        return entry.kind == EntryKind::Temporary ? const_cast<utils::Dynamic*>(entry.value)
                                                  : nullptr;
    }
    void pushEntry(StackEntry entry) {
        if (size_ == capacity_) growEntries();
        entries_[size_++] = entry;
    }
    void growEntries();
    utils::Dynamic* newTemporary(utils::Dynamic&& value);
    utils::Dynamic* newestTemporary() noexcept { return &chunks_[chunk_][used_ - 1]; }

    StackEntry* entries_;
    uint64_t size_ = 0;
    uint64_t capacity_ = kInlineEntries;

    // Only the first chunksMade_ are set: a stack is made for every formula run, and most runs
    // never leave the inline chunk, so the table is not cleared up front.
    utils::Dynamic* chunks_[kChunkCount];
    uint64_t chunksMade_ = 1;
    uint64_t chunk_ = 0;  // the chunk that holds the newest temporary
    uint64_t used_ = 0;   // temporaries alive in that chunk; 0 only when there are none at all
    uint64_t temporaryCount_ = 0;

    StackEntry inlineEntries_[kInlineEntries];
    alignas(utils::Dynamic) unsigned char inlineTemporaries_[kInlineTemporaries *
                                                             sizeof(utils::Dynamic)];
};

}  // namespace zv::siem::qzinterpreter
