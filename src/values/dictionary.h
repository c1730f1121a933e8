// Dynamic::Dictionary: map from Dynamic::String keys to Dynamic values. A chained hash table of
// exactly 53 buckets that never grows; a key's bucket is its 64-bit FNV-1a hash (bytes up to the
// first NUL, each sign-extended) modulo 53, and a new entry goes to the front of its bucket.
// Iteration runs bucket 0 to 52, newest entry first: this order is the member order of every JSON
// object the system writes. Freed nodes stay on a free list until the dictionary dies.
// The bucket table is made at the first insert and keeps a mask of the buckets in use, so an
// empty dictionary costs no memory and a walk visits only the chains that exist. Past
// kIndexThreshold entries a side index finds keys in expected constant time whatever their
// buckets: it files a key under the same hash taken over every byte, so that names differing only
// after a NUL do not collide there. The chains, and so the order, stay exactly as they are.
// A moved-from dictionary may only be destroyed, cleared or move-assigned to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "values/arg_ref.h"
#include "values/dynamic_string.h"

namespace zv::siem::utils {

class Dynamic;
class DictionaryKey;

class DynamicDictionary {
  public:
    static constexpr uint64_t kBucketCount = 53;
    static_assert(kBucketCount <= 64, "the bucket mask is one 64-bit word");
    // A dictionary that reaches this many entries gets a side index for its lookups.
    static constexpr uint64_t kIndexThreshold = 48;

    // Defined after Dynamic (dynamic.h): {next, key, value}.
    struct Node;
    class SideIndex;

    // The chains. Only the heads of the buckets whose bit is set in `occupied` are valid.
    struct Table {
        uint64_t occupied;
        // The buckets that may hold a key beginning with '$' (every one that does, perhaps more):
        // removing the "$" fields then scans only these chains.
        uint64_t dollarBuckets;
        SideIndex* index;  // null below kIndexThreshold entries
        Node* heads[kBucketCount];
    };

    template <bool Const>
    class BasicIterator {
      public:
        using NodeRef = std::conditional_t<Const, const Node&, Node&>;
        using NodePtr = std::conditional_t<Const, const Node*, Node*>;

        BasicIterator() noexcept = default;
        BasicIterator(const Table* table, uint64_t bucket, NodePtr node) noexcept
            : table_(table), bucket_(bucket), node_(node) {}
        // clang-format off
        template <bool OtherConst>
            requires(Const && !OtherConst)
        BasicIterator(const BasicIterator<OtherConst>& other) noexcept
            : table_(other.table()), bucket_(other.bucket()), node_(other.node()) {}
        // clang-format on

        NodeRef operator*() const noexcept { return *node_; }
        NodePtr operator->() const noexcept { return node_; }
        BasicIterator& operator++() noexcept;
        // The end position is recognised by its node alone (kDictionaryEndNode).
        bool operator==(const BasicIterator& other) const noexcept { return node_ == other.node_; }

        const Table* table() const noexcept { return table_; }
        uint64_t bucket() const noexcept { return bucket_; }
        NodePtr node() const noexcept { return node_; }

      private:
        const Table* table_ = nullptr;
        uint64_t bucket_ = 0;
        NodePtr node_ = nullptr;
    };
    using iterator = BasicIterator<false>;
    using const_iterator = BasicIterator<true>;

    DynamicDictionary() noexcept = default;
    DynamicDictionary(const DynamicDictionary& other);
    DynamicDictionary(DynamicDictionary&& other) noexcept;
    DynamicDictionary& operator=(const DynamicDictionary& other);
    // Source and target must be distinct; the source keeps its own free list.
    DynamicDictionary& operator=(DynamicDictionary&& other) noexcept;
    // Inline for the dictionaries that never held anything or were moved from: values move
    // containers around all the time.
    ~DynamicDictionary() {
        if (table_ != nullptr || freeList_ != nullptr) release();
    }
    // Exchanges everything, free lists included.
    void swap(DynamicDictionary& other) noexcept;

    // Looks the key up first; when present nothing is moved or copied and the old value stays.
    std::pair<iterator, bool> insert(ArgRef<DynamicString> key, ArgRef<Dynamic> value);
    std::pair<iterator, bool> insert(const DictionaryKey& key, ArgRef<Dynamic> value);
    // Inserts NIL under a missing key; returns the stored value.
    Dynamic& operator[](ArgRef<DynamicString> key);
    Dynamic& operator[](const DictionaryKey& key);
    // One lookup: a present key gets the value (moved when movable), a missing one is inserted.
    // Returns the stored value.
    Dynamic& insertOrAssign(ArgRef<DynamicString> key, ArgRef<Dynamic> value);
    Dynamic& insertOrAssign(const DictionaryKey& key, ArgRef<Dynamic> value);
    Dynamic& insertOrAssign(const DictionaryKey& key, Dynamic&& value);
    // Inserts under a key that the caller knows is missing (a record filled from empty with
    // distinct keys), without looking it up first. Returns the stored value.
    Dynamic& insertMissing(const DictionaryKey& key, ArgRef<Dynamic> value);
    // For readers that take keys from a text: the key as bytes, with its hash(). A present key
    // gives its value and false, and nothing is built; a missing one is added with a NIL value,
    // its key built from the bytes in place, and gives that value and true.
    std::pair<Dynamic*, bool> findOrAdd(const char* key, uint64_t length, uint64_t hash);
    // For stores of captured text: a present key gives its value and false, and nothing is
    // built; a missing one is added with a STRING of the bytes, built in its node, and gives that
    // value and true.
    std::pair<Dynamic*, bool> findOrAddText(const DictionaryKey& key, const char* text,
                                            uint64_t length);
    // Conveniences over insert/operator[]: the key and value are copied.
    std::pair<iterator, bool> insert(const DynamicString& key, const Dynamic& value);
    std::pair<iterator, bool> insert(DynamicString&& key, Dynamic&& value);
    Dynamic& operator[](const DynamicString& key);

    iterator find(const DynamicString& key) noexcept;
    const_iterator find(const DynamicString& key) const noexcept;
    iterator find(const DictionaryKey& key) noexcept;
    // Null when the key is missing.
    Dynamic* findValue(const DynamicString& key) noexcept;
    const Dynamic* findValue(const DynamicString& key) const noexcept;
    Dynamic* findValue(const DictionaryKey& key) noexcept;
    const Dynamic* findValue(const DictionaryKey& key) const noexcept;
    bool contains(const DynamicString& key) const noexcept;

    // Returns the position of the entry that follows in iteration order.
    iterator erase(iterator position) noexcept;
    bool erase(const DynamicString& key) noexcept;
    bool erase(const DictionaryKey& key) noexcept;
    // Erases, in one pass, every entry whose key begins with the byte.
    void eraseKeysStartingWith(char first) noexcept;
    // Whether some key begins with the byte.
    bool hasKeyStartingWith(char first) const noexcept;
    // Keeps the bucket table and the nodes (on the free list) for the entries to come.
    void clear() noexcept;

    bool operator==(const DynamicDictionary& other) const;

    uint64_t count() const noexcept { return count_; }
    uint64_t size() const noexcept { return count_; }
    bool empty() const noexcept { return count_ == 0; }

    iterator begin() noexcept;
    iterator end() noexcept;
    const_iterator begin() const noexcept;
    const_iterator end() const noexcept;

    // Null while nothing was ever inserted (and in a moved-from dictionary).
    const Table* table() const noexcept { return table_; }

    // The hash of a key and its bucket (bytes up to the first NUL, sign-extended).
    static uint64_t hash(const char* data, uint64_t length) noexcept;
    static uint64_t bucketOf(const DynamicString& key) noexcept;
    // The hash the side index files a key under: the same over every byte, NULs included. `hash`
    // is the key's hash(), which this equals for a key without a NUL.
    static uint64_t indexHash(const char* data, uint64_t length, uint64_t hash) noexcept;

  private:
    Node* makeNode();
    void pushFreeNode(Node* node) noexcept;
    // Takes a node and builds it from args; a throwing build gives the node back.
    template <class... Args>
    Node* buildNode(Args&&... args);
    // Whether the paths that make no call may serve: a table exists and has no side index. They
    // link new nodes into the chains alone, without their index hash, while a side index must
    // file every node under it. Once built, the index stays until clear(), also after the count
    // drops below kIndexThreshold again. Each of those paths asks this, so the rule is here alone.
    bool chainsOnly() const noexcept;
    // `indexHash` is the key's indexHash(), read only when the side index exists.
    Node* findNode(const DynamicString& key, uint64_t indexHash, uint64_t bucket) const noexcept;
    // The common lookup, which makes no call: an inline key along a chain of inline keys, in a
    // table (which exists) whose bucket is empty or that has chainsOnly() (the chains hold every
    // node, but a side index finds a key sooner). Sets found (null when the key is missing) and
    // returns true; false when the case is another, for findNodeAnyKey.
    bool findInlineKey(const DynamicString& key, uint64_t bucket, Node*& found) const noexcept;
    // Whether the bucket holds no key of that length (the table exists): a key of that length is
    // then missing, without comparing any bytes.
    bool noKeyOfLength(uint64_t length, uint64_t bucket) const noexcept;
    // findNode's general case; the table exists and the bucket is in use.
    Node* findNodeAnyKey(const DynamicString& key, uint64_t indexHash,
                         uint64_t bucket) const noexcept;
    // insertOrAssign's common case, which makes no call: an inline or constant key, a value that
    // is copied as its bytes (Dynamic::copiesAsBytes), chainsOnly(), and either a found value
    // that owns no memory or a free node for a new entry that keeps the count below
    // kIndexThreshold. Returns the stored value, or null when the case is another.
    Dynamic* assignBytes(const DictionaryKey& key, const Dynamic& value) noexcept;
    // insertOrAssign in every case.
    Dynamic& storeAnyCase(const DictionaryKey& key, ArgRef<Dynamic> value);
    // findOrAddText in every case.
    std::pair<Dynamic*, bool> findOrAddTextAnyCase(const DictionaryKey& key, const char* text,
                                                   uint64_t length);
    // A free node for a new entry under a key that owns no block, with the key's bytes, when that
    // needs no call: the free list has one and the count stays below kIndexThreshold. Null
    // otherwise; the caller builds the value and links the node (linkIntoChain).
    Node* takeNodeForKeyBytes(const DictionaryKey& key) noexcept;
    // Takes a node for a new entry, builds it from the arguments (key and value, or the key's
    // bytes) and links it at the front of its bucket. The key was looked up and found missing.
    template <class... Args>
    Node* addNode(uint64_t indexHash, uint64_t bucket, Args&&... args);
    Node* addNode(ArgRef<DynamicString> key, ArgRef<Dynamic> value, uint64_t indexHash,
                  uint64_t bucket);
    Node* addNode(const DictionaryKey& key, ArgRef<Dynamic> value);
    // findOrAdd in a dictionary with a side index.
    [[gnu::noinline]] std::pair<Dynamic*, bool> findOrAddIndexed(const char* key, uint64_t length,
                                                                 uint64_t indexHash,
                                                                 uint64_t bucket);
    // Links a node whose key and value are built, at the front of its bucket (and into the side
    // index, under `indexHash`, when there is one).
    void linkNode(Node* node, uint64_t indexHash, uint64_t bucket);
    // linkNode's part for the chains, mask and count, without the side index.
    void linkIntoChain(Node* node, uint64_t bucket) noexcept;
    // Unlinks the node from its chain (and the side index) and frees it; returns its successor
    // in the chain.
    Node* unlinkNode(Node* node, uint64_t bucket) noexcept;
    void destroyChains() noexcept;
    void release() noexcept;
    void cloneBuckets(const DynamicDictionary& other);
    bool chainsEqual(const Node* mine, const DynamicDictionary& other) const;
    void makeTable();
    void buildIndex();
    void releaseIndex() noexcept;
    void releaseFreeList() noexcept;
    void releaseTable() noexcept;

    uint64_t count_ = 0;
    Table* table_ = nullptr;
    Node* freeList_ = nullptr;
};

}  // namespace zv::siem::utils
