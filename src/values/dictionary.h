// Dynamic::Dictionary: map from Dynamic::String keys to Dynamic values. A chained hash table of
// exactly 53 buckets that never grows; a key's bucket is its 64-bit FNV-1a hash (bytes up to the
// first NUL, each sign-extended) modulo 53, and a new entry goes to the front of its bucket.
// Iteration runs bucket 0 to 52, newest entry first: this order is the member order of every JSON
// object the system writes. Freed nodes stay on a free list until the dictionary dies.
// A moved-from dictionary may only be destroyed, cleared or move-assigned to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "values/arg_ref.h"
#include "values/dynamic_string.h"

namespace zv::siem::utils {

class Dynamic;

class DynamicDictionary {
public:
    static constexpr uint64_t kBucketCount = 53;

    // Defined after Dynamic (dynamic.h): {next, key, value}.
    struct Node;

    template <bool Const>
    class BasicIterator {
    public:
        using NodeRef = std::conditional_t<Const, const Node&, Node&>;
        using NodePtr = std::conditional_t<Const, const Node*, Node*>;

        BasicIterator() noexcept = default;
        BasicIterator(Node* const* buckets, uint64_t bucket, NodePtr node) noexcept
            : buckets_(buckets), bucket_(bucket), node_(node) {}
        template <bool OtherConst>
            requires(Const && !OtherConst)
        BasicIterator(const BasicIterator<OtherConst>& other) noexcept
            : buckets_(other.buckets()), bucket_(other.bucket()), node_(other.node()) {}

        NodeRef operator*() const noexcept { return *node_; }
        NodePtr operator->() const noexcept { return node_; }
        BasicIterator& operator++() noexcept;
        // The end position is recognised by its node alone (kDictionaryEndNode).
        bool operator==(const BasicIterator& other) const noexcept { return node_ == other.node_; }

        Node* const* buckets() const noexcept { return buckets_; }
        uint64_t bucket() const noexcept { return bucket_; }
        NodePtr node() const noexcept { return node_; }

    private:
        Node* const* buckets_ = nullptr;
        uint64_t bucket_ = 0;
        NodePtr node_ = nullptr;
    };
    using iterator = BasicIterator<false>;
    using const_iterator = BasicIterator<true>;

    DynamicDictionary();
    DynamicDictionary(const DynamicDictionary& other);
    DynamicDictionary(DynamicDictionary&& other) noexcept;
    DynamicDictionary& operator=(const DynamicDictionary& other);
    // Source and target must be distinct; the source keeps its own free list.
    DynamicDictionary& operator=(DynamicDictionary&& other) noexcept;
    ~DynamicDictionary();

    // Looks the key up first; when present nothing is moved or copied and the old value stays.
    std::pair<iterator, bool> insert(ArgRef<DynamicString> key, ArgRef<Dynamic> value);
    // Inserts NIL under a missing key; returns the stored value.
    Dynamic& operator[](ArgRef<DynamicString> key);
    // Conveniences over insert/operator[]: the key and value are copied.
    std::pair<iterator, bool> insert(const DynamicString& key, const Dynamic& value);
    std::pair<iterator, bool> insert(DynamicString&& key, Dynamic&& value);
    Dynamic& operator[](const DynamicString& key);

    iterator find(const DynamicString& key) noexcept;
    const_iterator find(const DynamicString& key) const noexcept;
    // Null when the key is missing.
    Dynamic* findValue(const DynamicString& key) noexcept;
    const Dynamic* findValue(const DynamicString& key) const noexcept;
    bool contains(const DynamicString& key) const noexcept;

    // Returns the position of the entry that follows in iteration order.
    iterator erase(iterator position) noexcept;
    bool erase(const DynamicString& key) noexcept;
    void clear() noexcept;

    bool operator==(const DynamicDictionary& other) const;

    uint64_t count() const noexcept { return count_; }
    uint64_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }

    iterator begin() noexcept;
    iterator end() noexcept;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;

    // The hash of a key and its bucket (bytes up to the first NUL, sign-extended).
    static uint64_t hash(const char* data, uint64_t length) noexcept;
    static uint64_t bucketOf(const DynamicString& key) noexcept;

private:
    Node* makeNode();
    void pushFreeNode(Node* node) noexcept;
    Node* findInChain(Node* head, const DynamicString& key) const noexcept;
    void cloneBuckets(const DynamicDictionary& other);
    static bool chainsEqual(const Node* mine, const Node* theirs);
    void allocateBuckets();
    void releaseFreeList() noexcept;
    void releaseBuckets() noexcept;

    uint64_t count_ = 0;
    Node** buckets_ = nullptr;
    Node* freeList_ = nullptr;
};

}  // namespace zv::siem::utils
