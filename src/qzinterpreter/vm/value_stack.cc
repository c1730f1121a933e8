/*
 * Grows the entry array and manages the chunked store of temporaries. Entries start in an inline
 * array of 64 and double onto the heap. Temporaries fill chunk k, which holds 32 << k values:
 * chunk 0 is inline, and later chunks are allocated on first use and kept until destruction, so a
 * temporary's address stays valid. Pushes, pops and replacements keep Temporary entries in step
 * with temporaries, so dropTemporary always destroys the newest one.
 */
#include "qzinterpreter/vm/value_stack.h"

#include <cstring>
#include <memory>
#include <new>

namespace zv::siem::qzinterpreter {

using utils::Dynamic;

ValueStack::ValueStack() noexcept : entries_(inlineEntries_) {
    chunks_[0] = reinterpret_cast<Dynamic*>(inlineTemporaries_);
}

// Destroys live temporaries newest first, then frees each heap chunk with the aligned delete that
// matches its aligned new. Chunk 0 is inline and is skipped.
ValueStack::~ValueStack() {
    while (temporaryCount_ > 0) dropTemporary();
    for (uint64_t k = 1; k < chunksMade_; ++k) {
        ::operator delete (chunks_[k], std::align_val_t{alignof(Dynamic)});
    }
    if (entries_ != inlineEntries_) delete[] entries_;
}

// Doubles the capacity, for example from 64 to 128. memcpy is enough because an entry is a pointer
// and an enum. Temporaries stay where they are, so the pointers remain valid.
void ValueStack::growEntries() {
    const uint64_t capacity = capacity_ * 2;
    StackEntry* grown = new StackEntry[capacity];
    std::memcpy(grown, entries_, size_ * sizeof(StackEntry));
    if (entries_ != inlineEntries_) delete[] entries_;
    entries_ = grown;
    capacity_ = capacity;
}

Dynamic* ValueStack::newTemporary(Dynamic&& value) {
    uint64_t chunk = chunk_;
    uint64_t used = used_;
    // Chunk k is full at 32 << k values; chunk 1, for instance, holds 64.
    if (used == (kInlineTemporaries << chunk)) {
        // The current chunk is full: go on in the next one, made on first use and kept until the
        // stack dies, so a temporary never moves.
        ++chunk;
        // A chunk that was made earlier and later emptied is reused rather than allocated again.
        if (chunk == chunksMade_) {
            chunks_[chunk] = static_cast<Dynamic*>(
                ::operator new ((kInlineTemporaries << chunk) * sizeof(Dynamic),
                                std::align_val_t{alignof(Dynamic)}));
            chunksMade_ = chunk + 1;
        }
        used = 0;
    }
    // The counters change only after the value is built, so a throwing move leaves the stack
    // unchanged.
    Dynamic* slot = new (&chunks_[chunk][used]) Dynamic(std::move(value));
    chunk_ = chunk;
    used_ = used + 1;
    ++temporaryCount_;
    return slot;
}

void ValueStack::dropTemporary() noexcept {
    std::destroy_at(newestTemporary());
    --temporaryCount_;
    // When a heap chunk empties, the previous chunk becomes current and is full. used_ reaches 0
    // only in chunk 0.
    if (--used_ == 0 && chunk_ > 0) {
        --chunk_;
        used_ = kInlineTemporaries << chunk_;
    }
}

void ValueStack::pushValue(Dynamic value) {
    // Grows first, so a throwing growEntries leaves no temporary without an entry.
    if (size_ == capacity_) growEntries();
    Dynamic* slot = newTemporary(std::move(value));
    entries_[size_++] = {slot, EntryKind::Temporary};
}

void ValueStack::replaceTopWithReference(const Dynamic* value) noexcept {
    StackEntry& top = entries_[size_ - 1];
    // By the ordering rule, a Temporary top refers to the newest temporary.
    if (top.kind == EntryKind::Temporary) dropTemporary();
    top = {value, EntryKind::Borrowed};
}

void ValueStack::replaceTopWithValue(Dynamic value) {
    StackEntry& top = entries_[size_ - 1];
    // Assigns into the existing temporary, so its position among the temporaries is unchanged.
    if (top.kind == EntryKind::Temporary) {
        *const_cast<Dynamic*>(top.value) = std::move(value);
        return;
    }
    top = {newTemporary(std::move(value)), EntryKind::Temporary};
}

void ValueStack::swapTop() noexcept {
    StackEntry& top = entries_[size_ - 1];
    StackEntry& second = entries_[size_ - 2];
    // A mixed pair can swap entries, since only one of them refers to a temporary.
    if (top.kind == EntryKind::Temporary && second.kind == EntryKind::Temporary) {
        // Exchanging the entries would put the older temporary above the newer one.
        const_cast<Dynamic*>(top.value)->swap(*const_cast<Dynamic*>(second.value));
        return;
    }
    std::swap(top, second);
}

}  // namespace zv::siem::qzinterpreter
