// DictionaryKey: a dictionary key with its hash and bucket worked out once, for the names that
// are known before the messages come (the runner's and the context's fixed fields, a token's
// reference, a formula's variables). Looking one up, storing under it and erasing it hash
// nothing. The text cannot change once the hash is taken; a dictionary copies it into a node only
// when it inserts the key.
#pragma once

#include <cstdint>
#include <utility>

#include "values/dictionary.h"
#include "values/dynamic_string.h"

namespace zv::siem::utils {

class DictionaryKey {
  public:
    DictionaryKey() : DictionaryKey(DynamicString()) {}
    explicit DictionaryKey(DynamicString text) noexcept : text_(std::move(text)) {
        const uint64_t hash = DynamicDictionary::hash(text_.data(), text_.length());
        indexHash_ = DynamicDictionary::indexHash(text_.data(), text_.length(), hash);
        bucket_ = hash % DynamicDictionary::kBucketCount;
    }
    explicit DictionaryKey(const char* text) : DictionaryKey(DynamicString(text)) {}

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
