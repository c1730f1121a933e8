#include "values/dictionary.h"

#include <emmintrin.h>

#include <cassert>
#include <cstring>
#include <memory>
#include <new>

#include "values/block_cache.h"
#include "values/dictionary_key.h"
#include "values/dynamic.h"

namespace zv::siem::utils {

// Constant-initialised, so it exists before any dynamic initialiser that builds a dictionary.
constinit DynamicDictionary::Node kDictionaryEndNode{};

namespace {

using Node = DynamicDictionary::Node;
using Table = DynamicDictionary::Table;

constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

constexpr uint64_t bucketBit(uint64_t bucket) noexcept { return uint64_t{1} << bucket; }

// The buckets in use after the given one.
constexpr uint64_t bucketsAfter(uint64_t occupied, uint64_t bucket) noexcept {
    return occupied & ~((uint64_t{2} << bucket) - 1);
}

uint64_t lowestBucket(uint64_t buckets) noexcept {
    return static_cast<uint64_t>(__builtin_ctzll(buckets));
}

inline uint64_t mixByte(uint64_t h, char byte) noexcept {
    // The byte is taken as signed and sign-extended before the XOR: 0xC3 mixes in as
    // 0xFFFFFFFFFFFFFFC3. This decides every key's bucket and so the iteration order.
    return (h ^ static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(byte)))) *
           kFnvPrime;
}

// The two hashes of a key: `chain` (up to the first NUL) picks its bucket, `index` (over every
// byte) files it in the side index.
struct KeyHash {
    uint64_t chain;
    uint64_t index;
};

// The hashes of a key that has a NUL at `nul`, given the hash of the bytes before it: the index
// hash takes in the rest too. Out of line, as nearly no key has one.
[[gnu::noinline]] KeyHash hashPastNul(uint64_t h, const char* nul, const char* end) noexcept {
    const uint64_t chain = h;
    for (const char* p = nul; p != end; ++p) h = mixByte(h, *p);
    return {chain, h};
}

// The hashes of a key. Most keys are inline: the 16 bytes of the inline buffer hold the key's
// NUL, so one compare finds the first NUL, and the bytes before it are mixed without a test each.
// Longer keys end in a NUL too, so the walk up to the first NUL needs no length test. Only a key
// with a NUL inside has bytes left after that walk, which the index hash takes in as well.
KeyHash keyHash(const DynamicString& key) noexcept {
    uint64_t h = kFnvOffsetBasis;
    const char* p = key.data();
    const char* const end = p + key.length();
    if (key.isInline()) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned nuls =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_setzero_si128())));
        const char* const nul = p + __builtin_ctz(nuls | 0x10000u);
        for (; nul - p >= 4; p += 4) {
            h = mixByte(mixByte(mixByte(mixByte(h, p[0]), p[1]), p[2]), p[3]);
        }
        for (; p != nul; ++p) h = mixByte(h, *p);
    } else {
        for (; *p != '\0'; ++p) h = mixByte(h, *p);
    }
    if (p != end) [[unlikely]]
        return hashPastNul(h, p, end);
    return {h, h};
}

// Free-list nodes are bare storage (key and value destroyed); the link to the next free node
// sits in the storage's first bytes.
Node* freeLink(Node* storage) noexcept {
    Node* next;
    std::memcpy(&next, static_cast<void*>(storage), sizeof next);
    return next;
}

void setFreeLink(Node* storage, Node* next) noexcept {
    std::memcpy(static_cast<void*>(storage), &next, sizeof next);
}

Node* allocateNode() { return static_cast<Node*>(takeBlock(sizeof(Node))); }

void deallocateNode(Node* storage) noexcept { giveBlock(storage, sizeof(Node)); }

// The first `length` bytes of two inline texts (at most 15), each read as its 16-byte block, the
// bytes past the length masked off.
inline bool sameInlineBytes(const char* a, const char* b, uint64_t length) noexcept {
    const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(left, right)));
    const unsigned wanted = (1u << length) - 1;
    return (equal & wanted) == wanted;
}

// Key equality on the lookup path, kept inline: length first, then the bytes. Two inline keys
// (nearly every key) are compared as one 16-byte block each, so that a lookup makes no library
// call.
inline bool sameKey(const DynamicString& a, const DynamicString& b) noexcept {
    const uint64_t length = a.length();
    if (length != b.length()) return false;
    if (a.isInline() && b.isInline()) return sameInlineBytes(a.data(), b.data(), length);
    return std::memcmp(a.data(), b.data(), length) == 0;
}

// A stored key against a key given as bytes.
inline bool sameKey(const DynamicString& a, const char* b, uint64_t length) noexcept {
    return a.length() == length && std::memcmp(a.data(), b, length) == 0;
}

// A present key takes the offered value: moved when movable (unless it is the stored value
// itself), copied otherwise.
void assignValue(Dynamic& slot, ArgRef<Dynamic> value) {
    if (!value.movable) {
        slot = *value.object;
    } else if (&slot != value.object) {
        slot = std::move(*value.object);
    }
}

}  // namespace

// Open addressing with linear probing over {hash, node} slots, never more than half full, keyed
// by the index hash (over every byte of the key). A hash's home slot comes from its high bits
// after a multiplication, since the low bits of FNV-1a mix poorly. Only the dictionary that owns
// it changes it.
class DynamicDictionary::SideIndex {
  public:
    explicit SideIndex(uint64_t capacity)
        : slots_(new Slot[capacity]()), mask_(capacity - 1), shift_(64 - log2(capacity)) {}

    // Out of line: inlined, its loop made every lookup of the small dictionaries save and
    // restore more registers.
    [[gnu::noinline]] Node* find(const DynamicString& key, uint64_t hash) const noexcept {
        for (uint64_t i = home(hash);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.node == nullptr) return nullptr;
            if (slot.hash == hash && sameKey(slot.node->key, key)) return slot.node;
        }
    }
    Node* find(const char* key, uint64_t length, uint64_t hash) const noexcept {
        for (uint64_t i = home(hash);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.node == nullptr) return nullptr;
            if (slot.hash == hash && sameKey(slot.node->key, key, length)) return slot.node;
        }
    }

    // Makes room for one more node, so that the add after it cannot fail.
    void reserveOne() {
        if ((used_ + 1) * 2 > mask_ + 1) grow();
    }
    void add(uint64_t hash, Node* node) noexcept {
        place(hash, node);
        ++used_;
    }

    void remove(uint64_t hash, const Node* node) noexcept {
        uint64_t hole = home(hash);
        while (slots_[hole].node != node) hole = (hole + 1) & mask_;
        // Backward-shift deletion: a later slot of the same run moves into the hole when the hole
        // lies between its home and itself, so every node stays reachable from its home.
        for (uint64_t i = (hole + 1) & mask_; slots_[i].node != nullptr; i = (i + 1) & mask_) {
            if (((i - home(slots_[i].hash)) & mask_) >= ((i - hole) & mask_)) {
                slots_[hole] = slots_[i];
                hole = i;
            }
        }
        slots_[hole] = Slot{};
        --used_;
    }

    // Room for twice the count, at least 128 slots.
    static uint64_t capacityFor(uint64_t count) noexcept {
        uint64_t capacity = 128;
        while (capacity < count * 2) capacity *= 2;
        return capacity;
    }

  private:
    struct Slot {
        uint64_t hash;
        Node* node;
    };

    static uint64_t log2(uint64_t power) noexcept {
        return static_cast<uint64_t>(__builtin_ctzll(power));
    }
    uint64_t home(uint64_t hash) const noexcept { return (hash * 0x9e3779b97f4a7c15ull) >> shift_; }
    void place(uint64_t hash, Node* node) noexcept {
        uint64_t i = home(hash);
        while (slots_[i].node != nullptr) i = (i + 1) & mask_;
        slots_[i] = Slot{hash, node};
    }
    void grow() {
        const uint64_t capacity = (mask_ + 1) * 2;
        std::unique_ptr<Slot[]> old =
            std::exchange(slots_, std::unique_ptr<Slot[]>(new Slot[capacity]()));
        const uint64_t oldCapacity = mask_ + 1;
        mask_ = capacity - 1;
        shift_ = 64 - log2(capacity);
        for (uint64_t i = 0; i < oldCapacity; ++i) {
            if (old[i].node != nullptr) place(old[i].hash, old[i].node);
        }
    }

    std::unique_ptr<Slot[]> slots_;
    uint64_t mask_;
    uint64_t shift_;
    uint64_t used_ = 0;
};

uint64_t DynamicDictionary::hash(const char* data, uint64_t length) noexcept {
    uint64_t h = kFnvOffsetBasis;
    const char* const end = data + length;
    // Eight bytes at a time while none of them is a NUL (the word test finds a zero byte).
    for (; end - data >= 8; data += 8) {
        uint64_t word;
        std::memcpy(&word, data, sizeof word);
        if (((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0) break;
        h = mixByte(mixByte(mixByte(mixByte(h, data[0]), data[1]), data[2]), data[3]);
        h = mixByte(mixByte(mixByte(mixByte(h, data[4]), data[5]), data[6]), data[7]);
    }
    if (end - data >= 4) {
        uint32_t word;
        std::memcpy(&word, data, sizeof word);
        if (((word - 0x01010101u) & ~word & 0x80808080u) == 0) {
            h = mixByte(mixByte(mixByte(mixByte(h, data[0]), data[1]), data[2]), data[3]);
            data += 4;
        }
    }
    for (; data != end && *data != '\0'; ++data) h = mixByte(h, *data);
    return h;
}

uint64_t DynamicDictionary::indexHash(const char* data, uint64_t length, uint64_t hash) noexcept {
    const void* nul = std::memchr(data, '\0', length);
    if (nul == nullptr) return hash;
    return hashPastNul(hash, static_cast<const char*>(nul), data + length).index;
}

uint64_t DynamicDictionary::bucketOf(const DynamicString& key) noexcept {
    return keyHash(key).chain % kBucketCount;
}

void DynamicDictionary::makeTable() {
    // Only the mask is cleared: a head is read only while its bucket's bit is set.
    table_ = static_cast<Table*>(takeBlock(sizeof(Table)));
    table_->occupied = 0;
    table_->dollarBuckets = 0;
    table_->index = nullptr;
}

void DynamicDictionary::releaseTable() noexcept {
    if (table_ == nullptr) return;
    releaseIndex();
    giveBlock(table_, sizeof(Table));
    table_ = nullptr;
}

void DynamicDictionary::buildIndex() {
    // The index only speeds lookups up: without memory for it the chains still answer.
    SideIndex* index = new (std::nothrow) SideIndex(SideIndex::capacityFor(count_));
    if (index == nullptr) return;
    for (uint64_t rest = table_->occupied; rest != 0; rest &= rest - 1) {
        for (Node* node = table_->heads[lowestBucket(rest)]; node != nullptr; node = node->next) {
            index->add(keyHash(node->key).index, node);
        }
    }
    table_->index = index;
}

void DynamicDictionary::releaseIndex() noexcept {
    delete table_->index;
    table_->index = nullptr;
}

void DynamicDictionary::releaseFreeList() noexcept {
    while (freeList_ != nullptr) {
        Node* next = freeLink(freeList_);
        deallocateNode(freeList_);
        freeList_ = next;
    }
}

[[gnu::always_inline]] inline DynamicDictionary::Node* DynamicDictionary::makeNode() {
    if (freeList_ != nullptr) {
        Node* storage = freeList_;
        freeList_ = freeLink(storage);
        return storage;
    }
    return allocateNode();
}

void DynamicDictionary::pushFreeNode(Node* node) noexcept {
    setFreeLink(node, freeList_);
    freeList_ = node;
}

template <class... Args>
[[gnu::always_inline]] inline DynamicDictionary::Node* DynamicDictionary::buildNode(
    Args&&... args) {
    Node* storage = makeNode();
    try {
        return ::new (static_cast<void*>(storage)) Node(std::forward<Args>(args)...);
    } catch (...) {
        pushFreeNode(storage);
        throw;
    }
}

// Every case of a lookup: through the side index, or along the chain with any two keys.
DynamicDictionary::Node* DynamicDictionary::findNodeAnyKey(const DynamicString& key,
                                                           uint64_t indexHash,
                                                           uint64_t bucket) const noexcept {
    const Table* table = table_;
    if (table->index != nullptr) return table->index->find(key, indexHash);
    for (Node* node = table->heads[bucket]; node != nullptr; node = node->next) {
        if (sameKey(node->key, key)) return node;
    }
    return nullptr;
}

[[gnu::always_inline]] inline bool DynamicDictionary::chainsOnly() const noexcept {
    return table_ != nullptr && table_->index == nullptr;
}

[[gnu::always_inline]] inline bool DynamicDictionary::findInlineKey(const DynamicString& key,
                                                                    uint64_t bucket,
                                                                    Node*& found) const noexcept {
    const Table* table = table_;
    found = nullptr;
    if ((table->occupied & bucketBit(bucket)) == 0) return true;
    if (!chainsOnly() || !key.isInline()) return false;
    const uint64_t length = key.length();
    for (Node* node = table->heads[bucket]; node != nullptr; node = node->next) {
        if (node->key.length() != length) continue;
        if (!node->key.isInline()) return false;
        if (sameInlineBytes(std::as_const(node->key).data(), key.data(), length)) {
            found = node;
            return true;
        }
    }
    return true;
}

[[gnu::always_inline]] inline bool DynamicDictionary::noKeyOfLength(
    uint64_t length, uint64_t bucket) const noexcept {
    const Table* table = table_;
    if ((table->occupied & bucketBit(bucket)) == 0) return true;
    for (const Node* node = table->heads[bucket]; node != nullptr; node = node->next) {
        if (node->key.length() == length) return false;
    }
    return true;
}

[[gnu::always_inline]] inline DynamicDictionary::Node* DynamicDictionary::findNode(
    const DynamicString& key, uint64_t indexHash, uint64_t bucket) const noexcept {
    if (table_ == nullptr) return nullptr;
    Node* found;
    if (findInlineKey(key, bucket, found)) [[likely]]
        return found;
    return findNodeAnyKey(key, indexHash, bucket);
}

[[gnu::always_inline]] inline void DynamicDictionary::linkIntoChain(Node* node,
                                                                    uint64_t bucket) noexcept {
    Table* table = table_;
    if ((table->occupied & bucketBit(bucket)) != 0) node->next = table->heads[bucket];
    table->heads[bucket] = node;
    table->occupied |= bucketBit(bucket);
    // Through the const view, so that a constant key keeps its borrowed bytes.
    if (std::as_const(node->key).data()[0] == '$') table->dollarBuckets |= bucketBit(bucket);
    ++count_;
}

[[gnu::always_inline]] inline void DynamicDictionary::linkNode(Node* node, uint64_t indexHash,
                                                               uint64_t bucket) {
    linkIntoChain(node, bucket);
    Table* table = table_;
    if (table->index != nullptr) [[unlikely]] {
        table->index->add(indexHash, node);
    } else if (count_ >= kIndexThreshold) [[unlikely]] {
        buildIndex();
    }
}

[[gnu::always_inline]] inline DynamicDictionary::Node* DynamicDictionary::takeNodeForKeyBytes(
    const DictionaryKey& key) noexcept {
    // Below the threshold, so that no side index is due.
    Node* node = freeList_;
    if (node == nullptr || count_ + 1 >= kIndexThreshold) return nullptr;
    freeList_ = freeLink(node);
    std::memcpy(static_cast<void*>(&node->key), &key.text(), sizeof(DynamicString));
    node->next = nullptr;
    return node;
}

[[gnu::always_inline]] inline Dynamic* DynamicDictionary::assignBytes(
    const DictionaryKey& key, const Dynamic& value) noexcept {
    if (!chainsOnly() || !key.text().isInline() || !value.copiesAsBytes()) return nullptr;
    Node* found;
    if (!findInlineKey(key.text(), key.bucket(), found)) return nullptr;
    // Most stores add: a record is filled from empty for every message.
    if (found != nullptr) [[unlikely]] {
        if (!found->value.copiesAsBytes()) return nullptr;
        if (&found->value != &value) {
            std::memcpy(static_cast<void*>(&found->value), &value, sizeof(Dynamic));
        }
        return &found->value;
    }
    Node* node = takeNodeForKeyBytes(key);
    if (node == nullptr) return nullptr;
    std::memcpy(static_cast<void*>(&node->value), &value, sizeof(Dynamic));
    linkIntoChain(node, key.bucket());
    return &node->value;
}

template <class... Args>
[[gnu::always_inline]] inline DynamicDictionary::Node* DynamicDictionary::addNode(
    uint64_t indexHash, uint64_t bucket, Args&&... args) {
    if (table_ == nullptr) [[unlikely]]
        makeTable();
    if (table_->index != nullptr) [[unlikely]]
        table_->index->reserveOne();
    Node* node = buildNode(std::forward<Args>(args)...);
    linkNode(node, indexHash, bucket);
    return node;
}

[[gnu::always_inline]] inline DynamicDictionary::Node* DynamicDictionary::addNode(
    ArgRef<DynamicString> key, ArgRef<Dynamic> value, uint64_t indexHash, uint64_t bucket) {
    return addNode(indexHash, bucket, key, value);
}

[[gnu::always_inline]] inline DynamicDictionary::Node* DynamicDictionary::addNode(
    const DictionaryKey& key, ArgRef<Dynamic> value) {
    return addNode(ArgRef<DynamicString>::copy(key.text()), value, key.indexHash(), key.bucket());
}

DynamicDictionary::Node* DynamicDictionary::unlinkNode(Node* node, uint64_t bucket) noexcept {
    Table* table = table_;
    Node** link = &table->heads[bucket];
    while (*link != node) {
        assert(*link != nullptr);
        link = &(*link)->next;
    }
    Node* next = node->next;
    *link = next;
    if (table->heads[bucket] == nullptr) table->occupied &= ~bucketBit(bucket);
    if (table->index != nullptr) table->index->remove(keyHash(node->key).index, node);
    --count_;
    node->~Node();  // the value, then the key
    pushFreeNode(node);
    return next;
}

void DynamicDictionary::destroyChains() noexcept {
    if (table_ == nullptr) return;
    for (uint64_t rest = table_->occupied; rest != 0; rest &= rest - 1) {
        for (Node* node = table_->heads[lowestBucket(rest)]; node != nullptr;) {
            Node* next = node->next;
            node->~Node();
            deallocateNode(node);
            node = next;
        }
    }
}

DynamicDictionary::DynamicDictionary(const DynamicDictionary& other) {
    try {
        cloneBuckets(other);
    } catch (...) {
        clear();
        releaseFreeList();
        releaseTable();
        throw;
    }
}

DynamicDictionary::DynamicDictionary(DynamicDictionary&& other) noexcept
    : count_(other.count_), table_(other.table_), freeList_(other.freeList_) {
    other.count_ = 0;
    other.table_ = nullptr;
    other.freeList_ = nullptr;
}

DynamicDictionary& DynamicDictionary::operator=(const DynamicDictionary& other) {
    if (this == &other) return *this;
    clear();
    cloneBuckets(other);
    return *this;
}

DynamicDictionary& DynamicDictionary::operator=(DynamicDictionary&& other) noexcept {
    assert(this != &other);
    clear();
    releaseTable();
    count_ = other.count_;
    table_ = other.table_;
    other.count_ = 0;
    other.table_ = nullptr;
    return *this;
}

void DynamicDictionary::swap(DynamicDictionary& other) noexcept {
    std::swap(count_, other.count_);
    std::swap(table_, other.table_);
    std::swap(freeList_, other.freeList_);
}

void DynamicDictionary::release() noexcept {
    destroyChains();
    releaseFreeList();
    releaseTable();
}

void DynamicDictionary::cloneBuckets(const DynamicDictionary& other) {
    // This dictionary is empty. count_ follows the nodes linked so far, so a failed allocation
    // leaves a consistent (partial) dictionary behind.
    if (other.count_ == 0) return;
    if (table_ == nullptr) makeTable();
    Table* table = table_;
    table->dollarBuckets |= other.table_->dollarBuckets;
    for (uint64_t rest = other.table_->occupied; rest != 0; rest &= rest - 1) {
        const uint64_t b = lowestBucket(rest);
        Node** tail = &table->heads[b];
        for (const Node* source = other.table_->heads[b]; source != nullptr;
             source = source->next) {
            Node* node;
            if (!source->key.ownsBlock() && source->value.copiesAsBytes()) {
                // Neither key nor value owns memory (the prepared members of a wrapped line):
                // the node is copied as its bytes, without the copy constructors' dispatch.
                node = makeNode();
                std::memcpy(static_cast<void*>(node), source, sizeof(Node));
                node->next = nullptr;
            } else {
                node = buildNode(source->key, source->value);
            }
            *tail = node;
            tail = &node->next;
            table->occupied |= bucketBit(b);
            ++count_;
        }
    }
    if (count_ >= kIndexThreshold) buildIndex();
}

std::pair<DynamicDictionary::iterator, bool> DynamicDictionary::insert(ArgRef<DynamicString> key,
                                                                       ArgRef<Dynamic> value) {
    // Bucket and lookup use the offered key before anything is moved out of it.
    const KeyHash h = keyHash(*key.object);
    const uint64_t bucket = h.chain % kBucketCount;
    if (Node* found = findNode(*key.object, h.index, bucket)) {
        return {iterator(table_, bucket, found), false};
    }
    Node* node = addNode(key, value, h.index, bucket);
    return {iterator(table_, bucket, node), true};
}

std::pair<DynamicDictionary::iterator, bool> DynamicDictionary::insert(const DictionaryKey& key,
                                                                       ArgRef<Dynamic> value) {
    if (Node* found = findNode(key.text(), key.indexHash(), key.bucket())) {
        return {iterator(table_, key.bucket(), found), false};
    }
    Node* node = addNode(key, value);
    return {iterator(table_, key.bucket(), node), true};
}

Dynamic& DynamicDictionary::operator[](ArgRef<DynamicString> key) {
    const KeyHash h = keyHash(*key.object);
    const uint64_t bucket = h.chain % kBucketCount;
    if (Node* found = findNode(*key.object, h.index, bucket)) return found->value;
    Dynamic nil;
    return addNode(key, ArgRef<Dynamic>::move(nil), h.index, bucket)->value;
}

Dynamic& DynamicDictionary::operator[](const DictionaryKey& key) {
    if (Node* found = findNode(key.text(), key.indexHash(), key.bucket())) return found->value;
    Dynamic nil;
    return addNode(key, ArgRef<Dynamic>::move(nil))->value;
}

Dynamic& DynamicDictionary::insertOrAssign(ArgRef<DynamicString> key, ArgRef<Dynamic> value) {
    const KeyHash h = keyHash(*key.object);
    const uint64_t bucket = h.chain % kBucketCount;
    if (Node* found = findNode(*key.object, h.index, bucket)) {
        assignValue(found->value, value);
        return found->value;
    }
    return addNode(key, value, h.index, bucket)->value;
}

Dynamic& DynamicDictionary::insertOrAssign(const DictionaryKey& key, ArgRef<Dynamic> value) {
    if (Dynamic* stored = assignBytes(key, *value.object)) return *stored;
    return storeAnyCase(key, value);
}

Dynamic& DynamicDictionary::storeAnyCase(const DictionaryKey& key, ArgRef<Dynamic> value) {
    // A constant key (the runner's "taxonomy_version") with a value copied as its bytes, in a
    // table with chainsOnly(), where no key of its length shares its bucket (so it is missing):
    // added as assignBytes adds, without copying through the constructors.
    const DynamicString& text = key.text();
    if (chainsOnly() && !text.isInline() && !text.ownsBlock() && value.object->copiesAsBytes() &&
        noKeyOfLength(text.length(), key.bucket())) {
        if (Node* node = takeNodeForKeyBytes(key)) {
            std::memcpy(static_cast<void*>(&node->value), value.object, sizeof(Dynamic));
            linkIntoChain(node, key.bucket());
            return node->value;
        }
    }
    if (Node* found = findNode(key.text(), key.indexHash(), key.bucket())) {
        assignValue(found->value, value);
        return found->value;
    }
    return addNode(key, value)->value;
}

Dynamic& DynamicDictionary::insertMissing(const DictionaryKey& key, ArgRef<Dynamic> value) {
    assert(findNode(key.text(), key.indexHash(), key.bucket()) == nullptr);
    return addNode(key, value)->value;
}

std::pair<Dynamic*, bool> DynamicDictionary::findOrAdd(const char* key, uint64_t length,
                                                       uint64_t hash) {
    const uint64_t bucket = hash % kBucketCount;
    if (table_ != nullptr) {
        if (!chainsOnly()) [[unlikely]]
            return findOrAddIndexed(key, length, indexHash(key, length, hash), bucket);
        if ((table_->occupied & bucketBit(bucket)) != 0) {
            for (Node* node = table_->heads[bucket]; node != nullptr; node = node->next) {
                if (sameKey(node->key, key, length)) return {&node->value, false};
            }
        }
    }
    // No side index takes the node: linking it builds one from the keys if it reaches the
    // threshold, so the index hash is not needed here.
    return {&addNode(hash, bucket, key, length)->value, true};
}

std::pair<Dynamic*, bool> DynamicDictionary::findOrAddIndexed(const char* key, uint64_t length,
                                                              uint64_t indexHash, uint64_t bucket) {
    if (Node* found = table_->index->find(key, length, indexHash)) return {&found->value, false};
    return {&addNode(indexHash, bucket, key, length)->value, true};
}

std::pair<Dynamic*, bool> DynamicDictionary::findOrAddText(const DictionaryKey& key,
                                                           const char* text, uint64_t length) {
    // The common case, which makes no call, as in assignBytes: an inline key and an inline text,
    // chainsOnly(), a free node for a new entry.
    Node* found;
    if (chainsOnly() && key.text().isInline() && length <= DynamicString::kInlineCapacity &&
        findInlineKey(key.text(), key.bucket(), found)) {
        if (found != nullptr) return {&found->value, false};
        if (Node* node = takeNodeForKeyBytes(key)) {
            ::new (static_cast<void*>(&node->value)) Dynamic(DynamicString(text, length));
            linkIntoChain(node, key.bucket());
            return {&node->value, true};
        }
    }
    return findOrAddTextAnyCase(key, text, length);
}

std::pair<Dynamic*, bool> DynamicDictionary::findOrAddTextAnyCase(const DictionaryKey& key,
                                                                  const char* text,
                                                                  uint64_t length) {
    if (Node* found = findNode(key.text(), key.indexHash(), key.bucket()))
        return {&found->value, false};
    return {&addNode(key.indexHash(), key.bucket(), key.text(), text, length)->value, true};
}

Dynamic& DynamicDictionary::insertOrAssign(const DictionaryKey& key, Dynamic&& value) {
    if (Dynamic* stored = assignBytes(key, value)) return *stored;
    return storeAnyCase(key, ArgRef<Dynamic>::move(value));
}

std::pair<DynamicDictionary::iterator, bool> DynamicDictionary::insert(const DynamicString& key,
                                                                       const Dynamic& value) {
    return insert(ArgRef<DynamicString>::copy(key), ArgRef<Dynamic>::copy(value));
}

std::pair<DynamicDictionary::iterator, bool> DynamicDictionary::insert(DynamicString&& key,
                                                                       Dynamic&& value) {
    return insert(ArgRef<DynamicString>::move(key), ArgRef<Dynamic>::move(value));
}

Dynamic& DynamicDictionary::operator[](const DynamicString& key) {
    return (*this)[ArgRef<DynamicString>::copy(key)];
}

DynamicDictionary::iterator DynamicDictionary::find(const DynamicString& key) noexcept {
    const KeyHash h = keyHash(key);
    const uint64_t bucket = h.chain % kBucketCount;
    Node* found = findNode(key, h.index, bucket);
    return iterator(table_, bucket, found != nullptr ? found : &kDictionaryEndNode);
}

DynamicDictionary::const_iterator DynamicDictionary::find(const DynamicString& key) const noexcept {
    return const_cast<DynamicDictionary*>(this)->find(key);
}

DynamicDictionary::iterator DynamicDictionary::find(const DictionaryKey& key) noexcept {
    Node* found = findNode(key.text(), key.indexHash(), key.bucket());
    return iterator(table_, key.bucket(), found != nullptr ? found : &kDictionaryEndNode);
}

Dynamic* DynamicDictionary::findValue(const DynamicString& key) noexcept {
    if (count_ == 0) return nullptr;
    const KeyHash h = keyHash(key);
    Node* found = findNode(key, h.index, h.chain % kBucketCount);
    return found == nullptr ? nullptr : &found->value;
}

const Dynamic* DynamicDictionary::findValue(const DynamicString& key) const noexcept {
    return const_cast<DynamicDictionary*>(this)->findValue(key);
}

Dynamic* DynamicDictionary::findValue(const DictionaryKey& key) noexcept {
    Node* found = findNode(key.text(), key.indexHash(), key.bucket());
    return found == nullptr ? nullptr : &found->value;
}

const Dynamic* DynamicDictionary::findValue(const DictionaryKey& key) const noexcept {
    return const_cast<DynamicDictionary*>(this)->findValue(key);
}

bool DynamicDictionary::contains(const DynamicString& key) const noexcept {
    return findValue(key) != nullptr;
}

DynamicDictionary::iterator DynamicDictionary::erase(iterator position) noexcept {
    const uint64_t bucket = position.bucket();
    if (Node* next = unlinkNode(position.node(), bucket)) return iterator(table_, bucket, next);
    const uint64_t rest = bucketsAfter(table_->occupied, bucket);
    if (rest == 0) return end();
    const uint64_t b = lowestBucket(rest);
    return iterator(table_, b, table_->heads[b]);
}

bool DynamicDictionary::erase(const DynamicString& key) noexcept {
    const KeyHash h = keyHash(key);
    const uint64_t bucket = h.chain % kBucketCount;
    Node* found = findNode(key, h.index, bucket);
    if (found == nullptr) return false;
    unlinkNode(found, bucket);
    return true;
}

bool DynamicDictionary::erase(const DictionaryKey& key) noexcept {
    Node* found = findNode(key.text(), key.indexHash(), key.bucket());
    if (found == nullptr) return false;
    unlinkNode(found, key.bucket());
    return true;
}

namespace {

// Whether the key begins with the byte. The first byte is read without a length test (an empty key
// holds its NUL there).
inline bool startsWith(const DynamicString& key, char first) noexcept {
    return key.data()[0] == first && !key.empty();
}

}  // namespace

void DynamicDictionary::eraseKeysStartingWith(char first) noexcept {
    if (count_ == 0) return;
    Table* table = table_;
    uint64_t buckets = table->occupied;
    if (first == '$') {
        buckets &= table->dollarBuckets;
        table->dollarBuckets = 0;  // none is left after this call
    }
    // Kept in locals over the loop: destroying a value (a call the compiler cannot see through)
    // never changes this dictionary's index, count or free list.
    SideIndex* const index = table->index;
    uint64_t erased = 0;
    Node* freeList = freeList_;
    for (uint64_t rest = buckets; rest != 0; rest &= rest - 1) {
        const uint64_t b = lowestBucket(rest);
        // Most chains hold no such key: a read-only scan finds the first one, if any.
        Node** link = &table->heads[b];
        while (*link != nullptr && !startsWith((*link)->key, first)) link = &(*link)->next;
        if (*link == nullptr) continue;
        while (Node* node = *link) {
            if (!startsWith(node->key, first)) {
                link = &node->next;
                continue;
            }
            *link = node->next;
            if (index != nullptr) index->remove(keyHash(node->key).index, node);
            ++erased;
            node->~Node();
            setFreeLink(node, freeList);
            freeList = node;
        }
        if (table->heads[b] == nullptr) table->occupied &= ~bucketBit(b);
    }
    count_ -= erased;
    freeList_ = freeList;
}

bool DynamicDictionary::hasKeyStartingWith(char first) const noexcept {
    if (count_ == 0) return false;
    uint64_t buckets = table_->occupied;
    // A "$" key can lie only in the buckets marked for one (mostly none).
    if (first == '$') buckets &= table_->dollarBuckets;
    for (uint64_t rest = buckets; rest != 0; rest &= rest - 1) {
        for (const Node* node = table_->heads[lowestBucket(rest)]; node != nullptr;
             node = node->next) {
            if (startsWith(node->key, first)) return true;
        }
    }
    return false;
}

void DynamicDictionary::clear() noexcept {
    if (count_ == 0) return;
    Table* table = table_;
    // The free list in a local over the loop, as destroying a value never changes it.
    Node* freeList = freeList_;
    for (uint64_t rest = table->occupied; rest != 0; rest &= rest - 1) {
        for (Node* node = table->heads[lowestBucket(rest)]; node != nullptr;) {
            Node* next = node->next;
            node->~Node();
            setFreeLink(node, freeList);
            freeList = node;
            node = next;
        }
    }
    freeList_ = freeList;
    table->occupied = 0;
    table->dollarBuckets = 0;
    releaseIndex();
    count_ = 0;
}

bool DynamicDictionary::chainsEqual(const Node* mine, const DynamicDictionary& other) const {
    for (; mine != nullptr; mine = mine->next) {
        const KeyHash h = keyHash(mine->key);
        const Node* match = other.findNode(mine->key, h.index, h.chain % kBucketCount);
        if (match == nullptr || !(match->value == mine->value)) return false;
    }
    return true;
}

bool DynamicDictionary::operator==(const DynamicDictionary& other) const {
    if (count_ != other.count_) return false;
    if (count_ == 0) return true;
    // Equal sets of keys fill the same buckets.
    if (table_->occupied != other.table_->occupied) return false;
    for (uint64_t rest = table_->occupied; rest != 0; rest &= rest - 1) {
        if (!chainsEqual(table_->heads[lowestBucket(rest)], other)) return false;
    }
    return true;
}

DynamicDictionary::iterator DynamicDictionary::begin() noexcept {
    if (count_ == 0) return end();
    const uint64_t b = lowestBucket(table_->occupied);
    return iterator(table_, b, table_->heads[b]);
}

DynamicDictionary::iterator DynamicDictionary::end() noexcept {
    return iterator(table_, kBucketCount, &kDictionaryEndNode);
}

DynamicDictionary::const_iterator DynamicDictionary::begin() const noexcept {
    return const_cast<DynamicDictionary*>(this)->begin();
}

DynamicDictionary::const_iterator DynamicDictionary::end() const noexcept {
    return const_cast<DynamicDictionary*>(this)->end();
}

}  // namespace zv::siem::utils
