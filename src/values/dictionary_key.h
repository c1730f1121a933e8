// DictionaryKey: a dictionary key with its hash and bucket worked out once, for the names that
// are known before the messages come (the runner's and the context's fixed fields, a token's
// reference, a formula's variables). Looking one up, storing under it and erasing it hash
// nothing. The text cannot change once the hash is taken; a dictionary copies it into a node only
// when it inserts the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "values/dictionary.h"
#include "values/dynamic_string.h"

namespace zv::siem::utils {

class DictionaryKey {
  public:
    DictionaryKey() : DictionaryKey(DynamicString()) {}
    explicit DictionaryKey(DynamicString text) noexcept : text_(std::move(text)) {
        // Read through the const view: a constant's bytes stay borrowed.
        const char* const bytes = std::as_const(text_).data();
        const uint64_t hash = DynamicDictionary::hash(bytes, text_.length());
        indexHash_ = DynamicDictionary::indexHash(bytes, text_.length(), hash);
        bucket_ = hash % DynamicDictionary::kBucketCount;
    }
    explicit DictionaryKey(const char* text) : DictionaryKey(DynamicString(text)) {}
    // A key over a string literal. When the text is too long to be inline, the key and its
    // copies in nodes borrow the literal's bytes (DynamicString::constant) instead of each taking
    // a block of its own.
    template <size_t N>
    static DictionaryKey literal(const char (&text)[N]) {
        if constexpr (N - 1 <= DynamicString::kInlineCapacity) return DictionaryKey(text);
        return DictionaryKey(DynamicString::constant(text, N - 1));
    }

    const DynamicString& text() const noexcept { return text_; }
    // The hash the side index files the key under (DynamicDictionary::indexHash).
    uint64_t indexHash() const noexcept { return indexHash_; }
    uint64_t bucket() const noexcept { return bucket_; }

  private:
    DynamicString text_;
    uint64_t indexHash_;
    uint64_t bucket_;
};

}  // namespace zv::siem::utils
