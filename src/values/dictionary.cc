#include "values/dictionary.h"

#include <cassert>
#include <cstring>
#include <new>

#include "values/block_cache.h"
#include "values/dynamic.h"

namespace zv::siem::utils {

// Constant-initialised, so it exists before any dynamic initialiser that builds a dictionary.
constinit DynamicDictionary::Node kDictionaryEndNode{};

namespace {

using Node = DynamicDictionary::Node;

constexpr uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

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

constexpr size_t kBucketArrayBytes = sizeof(Node*) * DynamicDictionary::kBucketCount;

Node* allocateNode() { return static_cast<Node*>(takeBlock(sizeof(Node))); }

void deallocateNode(Node* storage) noexcept { giveBlock(storage, sizeof(Node)); }

// Key equality on the lookup path, kept inline: length first, then the bytes.
inline bool sameKey(const DynamicString& a, const DynamicString& b) noexcept {
    return a.length() == b.length() && std::memcmp(a.data(), b.data(), a.length()) == 0;
}

}  // namespace

uint64_t DynamicDictionary::hash(const char* data, uint64_t length) noexcept {
    uint64_t h = kFnvOffsetBasis;
    for (const char* end = data + length; data != end && *data != '\0'; ++data) {
        // The byte is taken as signed and sign-extended before the XOR: 0xC3 mixes in as
        // 0xFFFFFFFFFFFFFFC3. This decides every key's bucket and so the iteration order.
        h ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(*data)));
        h *= kFnvPrime;
    }
    return h;
}

uint64_t DynamicDictionary::bucketOf(const DynamicString& key) noexcept {
    // A key always ends in a NUL, so the walk up to the first NUL needs no length test.
    uint64_t h = kFnvOffsetBasis;
    for (const char* p = key.data(); *p != '\0'; ++p) {
        h ^= static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(*p)));
        h *= kFnvPrime;
    }
    return h % kBucketCount;
}

void DynamicDictionary::allocateBuckets() {
    buckets_ = static_cast<Node**>(takeBlock(kBucketArrayBytes));
    std::memset(static_cast<void*>(buckets_), 0, kBucketArrayBytes);
}

void DynamicDictionary::releaseBuckets() noexcept {
    giveBlock(buckets_, kBucketArrayBytes);
    buckets_ = nullptr;
}

void DynamicDictionary::releaseFreeList() noexcept {
    while (freeList_ != nullptr) {
        Node* next = freeLink(freeList_);
        deallocateNode(freeList_);
        freeList_ = next;
    }
}

DynamicDictionary::Node* DynamicDictionary::makeNode() {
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

DynamicDictionary::Node* DynamicDictionary::findInChain(Node* head,
                                                        const DynamicString& key) const noexcept {
    for (Node* node = head; node != nullptr; node = node->next) {
        if (sameKey(node->key, key)) return node;
    }
    return nullptr;
}

DynamicDictionary::DynamicDictionary() { allocateBuckets(); }

DynamicDictionary::DynamicDictionary(const DynamicDictionary& other) {
    allocateBuckets();
    try {
        cloneBuckets(other);
    } catch (...) {
        clear();
        releaseFreeList();
        releaseBuckets();
        throw;
    }
}

DynamicDictionary::DynamicDictionary(DynamicDictionary&& other) noexcept
    : count_(other.count_), buckets_(other.buckets_), freeList_(other.freeList_) {
    other.count_ = 0;
    other.buckets_ = nullptr;
    other.freeList_ = nullptr;
}

DynamicDictionary& DynamicDictionary::operator=(const DynamicDictionary& other) {
    if (this == &other) return *this;
    clear();
    // A moved-from dictionary may be assigned to: it gets a fresh bucket array.
    if (buckets_ == nullptr) allocateBuckets();
    cloneBuckets(other);
    return *this;
}

DynamicDictionary& DynamicDictionary::operator=(DynamicDictionary&& other) noexcept {
    assert(this != &other);
    clear();
    releaseBuckets();
    count_ = other.count_;
    buckets_ = other.buckets_;
    other.count_ = 0;
    other.buckets_ = nullptr;
    return *this;
}

DynamicDictionary::~DynamicDictionary() {
    if (buckets_ != nullptr) {
        // Stops at the last entry: a small dictionary leaves most buckets unvisited.
        uint64_t left = count_;
        for (uint64_t b = 0; b < kBucketCount && left != 0; ++b) {
            for (Node* node = buckets_[b]; node != nullptr; --left) {
                Node* next = node->next;
                node->~Node();
                deallocateNode(node);
                node = next;
            }
        }
    }
    releaseFreeList();
    releaseBuckets();
}

void DynamicDictionary::cloneBuckets(const DynamicDictionary& other) {
    // count_ follows the nodes linked so far, so a failed allocation leaves a consistent
    // (partial) dictionary behind.
    if (other.count_ == 0) return;
    for (uint64_t b = 0; b < kBucketCount; ++b) {
        Node** tail = &buckets_[b];
        for (const Node* source = other.buckets_[b]; source != nullptr; source = source->next) {
            Node* storage = makeNode();
            Node* node;
            try {
                node =
                    ::new (static_cast<void*>(storage)) Node{nullptr, source->key, source->value};
            } catch (...) {
                pushFreeNode(storage);
                throw;
            }
            *tail = node;
            tail = &node->next;
            ++count_;
        }
    }
}

std::pair<DynamicDictionary::iterator, bool> DynamicDictionary::insert(ArgRef<DynamicString> key,
                                                                       ArgRef<Dynamic> value) {
    assert(buckets_ != nullptr);
    // Bucket and lookup use the offered key before anything is moved out of it.
    const uint64_t bucket = bucketOf(*key.object);
    if (Node* found = findInChain(buckets_[bucket], *key.object)) {
        return {iterator(buckets_, bucket, found), false};
    }
    Node* storage = makeNode();
    Node* node;
    try {
        node = ::new (static_cast<void*>(storage))
            Node{buckets_[bucket], key.construct(), value.construct()};
    } catch (...) {
        pushFreeNode(storage);
        throw;
    }
    buckets_[bucket] = node;
    ++count_;
    return {iterator(buckets_, bucket, node), true};
}

Dynamic& DynamicDictionary::operator[](ArgRef<DynamicString> key) {
    assert(buckets_ != nullptr);
    const uint64_t bucket = bucketOf(*key.object);
    if (Node* found = findInChain(buckets_[bucket], *key.object)) return found->value;
    Node* storage = makeNode();
    Node* node;
    try {
        node =
            ::new (static_cast<void*>(storage)) Node{buckets_[bucket], key.construct(), Dynamic()};
    } catch (...) {
        pushFreeNode(storage);
        throw;
    }
    buckets_[bucket] = node;
    ++count_;
    return node->value;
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
    const uint64_t bucket = bucketOf(key);
    if (count_ != 0) {
        if (Node* found = findInChain(buckets_[bucket], key))
            return iterator(buckets_, bucket, found);
    }
    return iterator(buckets_, bucket, &kDictionaryEndNode);
}

DynamicDictionary::const_iterator DynamicDictionary::find(const DynamicString& key) const noexcept {
    return const_cast<DynamicDictionary*>(this)->find(key);
}

Dynamic* DynamicDictionary::findValue(const DynamicString& key) noexcept {
    if (count_ == 0) return nullptr;
    Node* found = findInChain(buckets_[bucketOf(key)], key);
    return found == nullptr ? nullptr : &found->value;
}

const Dynamic* DynamicDictionary::findValue(const DynamicString& key) const noexcept {
    return const_cast<DynamicDictionary*>(this)->findValue(key);
}

bool DynamicDictionary::contains(const DynamicString& key) const noexcept {
    return findValue(key) != nullptr;
}

DynamicDictionary::iterator DynamicDictionary::erase(iterator position) noexcept {
    const uint64_t bucket = position.bucket();
    Node* target = position.node();
    Node** link = &buckets_[bucket];
    while (*link != target) {
        assert(*link != nullptr);
        link = &(*link)->next;
    }
    Node* next = target->next;
    *link = next;
    --count_;
    target->~Node();  // the value, then the key
    pushFreeNode(target);

    if (next != nullptr) return iterator(buckets_, bucket, next);
    for (uint64_t b = bucket + 1; b < kBucketCount; ++b) {
        if (buckets_[b] != nullptr) return iterator(buckets_, b, buckets_[b]);
    }
    return end();
}

bool DynamicDictionary::erase(const DynamicString& key) noexcept {
    iterator position = find(key);
    if (position == end()) return false;
    erase(position);
    return true;
}

void DynamicDictionary::clear() noexcept {
    if (buckets_ == nullptr || count_ == 0) {
        count_ = 0;
        return;
    }
    for (uint64_t b = 0; b < kBucketCount && count_ != 0; ++b) {
        while (Node* head = buckets_[b]) {
            buckets_[b] = head->next;
            head->~Node();
            pushFreeNode(head);
            --count_;
        }
    }
}

bool DynamicDictionary::chainsEqual(const Node* mine, const Node* theirs) {
    for (; mine != nullptr; mine = mine->next) {
        const Node* match = theirs;
        while (match != nullptr && !sameKey(match->key, mine->key)) match = match->next;
        if (match == nullptr || !(match->value == mine->value)) return false;
    }
    return true;
}

bool DynamicDictionary::operator==(const DynamicDictionary& other) const {
    if (count_ != other.count_) return false;
    if (count_ == 0) return true;
    for (uint64_t b = 0; b < kBucketCount; ++b) {
        const Node* mine = buckets_[b];
        const Node* theirs = other.buckets_[b];
        if (mine == nullptr && theirs == nullptr) continue;
        if (mine == nullptr || theirs == nullptr) return false;
        if (!chainsEqual(mine, theirs)) return false;
    }
    return true;
}

DynamicDictionary::iterator DynamicDictionary::begin() noexcept {
    if (count_ != 0) {
        for (uint64_t b = 0; b < kBucketCount; ++b) {
            if (buckets_[b] != nullptr) return iterator(buckets_, b, buckets_[b]);
        }
    }
    return end();
}

DynamicDictionary::iterator DynamicDictionary::end() noexcept {
    return iterator(buckets_, kBucketCount, &kDictionaryEndNode);
}

DynamicDictionary::const_iterator DynamicDictionary::begin() const noexcept {
    return const_cast<DynamicDictionary*>(this)->begin();
}

DynamicDictionary::const_iterator DynamicDictionary::end() const noexcept {
    return const_cast<DynamicDictionary*>(this)->end();
}

}  // namespace zv::siem::utils
