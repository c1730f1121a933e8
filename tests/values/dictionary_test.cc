#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "values/dynamic.h"

namespace zv::siem::utils {
namespace {

using S = DynamicString;
using Dictionary = DynamicDictionary;

S keyBytes(const char* data, size_t size) { return S(data, size); }
// Every byte of the text, NULs included (S(std::string) stops at the first NUL).
S keyBytes(const std::string& text) { return S(text.data(), text.size()); }

std::vector<std::string> keysInOrder(const Dictionary& d) {
    std::vector<std::string> keys;
    for (const auto& entry : d) keys.emplace_back(entry.key.view());
    return keys;
}

Dictionary build(const std::vector<S>& keys) {
    Dictionary d;
    int64_t n = 0;
    for (const S& key : keys) d.insert(key, Dynamic(n++));
    return d;
}

// FNV-1a one byte at a time, each byte sign-extended: up to the first NUL (a key's hash, which
// picks its bucket) or over every byte (its index hash).
uint64_t fnvReference(const char* data, size_t length, bool throughNul) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < length && (throughNul || data[i] != '\0'); ++i) {
        h = (h ^ static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(data[i])))) *
            0x100000001b3ull;
    }
    return h;
}

uint64_t bucketReference(const std::string& key) {
    return fnvReference(key.data(), key.size(), false) % Dictionary::kBucketCount;
}

TEST(DictionaryTest, HashSignExtendsEachByteAndStopsAtNul) {
    struct Case {
        S key;
        uint64_t hash;  // 0: not checked
        uint64_t bucket;
    };
    const Case cases[] = {
        {"", 0xcbf29ce484222325ull, 6},
        {"a", 0xaf63dc4c8601ec8cull, 34},
        {"abc", 0xe71fa2190541574bull, 11},
        {"body", 0, 43},
        {"type", 0, 43},
        {"mime", 0, 2},
        {"time", 0, 29},
        {"\xC3\xA9", 0x080d7307b4cc3001ull, 1},  // 0x0ac21707b7181e01 / 33 unsigned
        {keyBytes("a\0zz", 4), 0xaf63dc4c8601ec8cull, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.view()));
        if (c.hash != 0) {
            EXPECT_EQ(Dictionary::hash(c.key.data(), c.key.length()), c.hash);
        }
        EXPECT_EQ(Dictionary::bucketOf(c.key), c.bucket);
        EXPECT_EQ(Dictionary::hash(c.key.data(), c.key.length()) % 53, c.bucket);
    }
    EXPECT_EQ(Dictionary::hash("abc", 2), Dictionary::hash("ab", 2));  // the length bounds it too

    // Against a byte-at-a-time FNV-1a: a NUL at every place of a key read four bytes at a time,
    // among bytes whose word arithmetic borrows (0x01, 0x80, 0xFF). The hash stops at the NUL,
    // the index hash takes in every byte. So do the hashes taken of a stored key (an inline one
    // as its 16-byte block), which pick its bucket and find it through the side index.
    std::vector<std::string> keys;
    for (const char fill : {'a', '\x01', '\x80', '\xFF'}) {
        for (size_t length = 0; length <= 19; ++length) {
            for (size_t nul = 0; nul <= length; ++nul) {
                std::string key(length, fill);
                if (nul < length) key[nul] = '\0';
                if (length > 1) key[length - 1] = '\x81';
                SCOPED_TRACE(std::to_string(length) + " bytes, NUL at " + std::to_string(nul));
                const uint64_t hash = Dictionary::hash(key.data(), length);
                EXPECT_EQ(hash, fnvReference(key.data(), length, false));
                EXPECT_EQ(Dictionary::indexHash(key.data(), length, hash),
                          fnvReference(key.data(), length, true));
                EXPECT_EQ(Dictionary::bucketOf(keyBytes(key)), bucketReference(key));
                keys.push_back(key);
            }
        }
    }
    // Filed under the index hash of a hashed key and found by that of the key's text, and the
    // other way round.
    Dictionary byKey;
    Dictionary byText;
    for (const std::string& key : keys) {
        byKey.insert(DictionaryKey(keyBytes(key)), ArgRef<Dynamic>::copy(Dynamic()));
        byText.insert(keyBytes(key), Dynamic());
    }
    ASSERT_NE(byKey.table()->index, nullptr);
    for (const std::string& key : keys) {
        EXPECT_EQ(byKey.find(keyBytes(key))->key, keyBytes(key));
        EXPECT_EQ(byText.find(DictionaryKey(keyBytes(key)))->key, keyBytes(key));
    }
}

TEST(DictionaryTest, NamesThatDifferOnlyAfterANulShareTheirBucketButNotTheirIndexHash) {
    // The hash stops at the NUL, so both names sit in one bucket (the order depends on it);
    // the side index files them apart, so that many such names are not one long probe run.
    for (const std::string& prefix : {std::string("k\0", 2), std::string(40, 'n') + '\0'}) {
        const DictionaryKey first(keyBytes(prefix + "1"));
        const DictionaryKey second(keyBytes(prefix + "2"));
        EXPECT_EQ(first.bucket(), second.bucket());
        EXPECT_NE(first.indexHash(), second.indexHash());
        EXPECT_EQ(Dictionary::bucketOf(first.text()), first.bucket());
    }
}

TEST(DictionaryTest, IterationRunsByBucketNewestFirst) {
    struct Case {
        std::vector<S> inserted;
        std::vector<std::string> iterated;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, {"a", "c", "b"}},
        {{"body", "type"}, {"type", "body"}},
        {{"type", "body"}, {"body", "type"}},
        {{"a", "\xC3\xA9"}, {"\xC3\xA9", "a"}},  // bucket 1 by the sign-extended hash
        {{"mime", "time", "body", "type", "a"}, {"mime", "time", "a", "type", "body"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const Dictionary d = build(c.inserted);
        EXPECT_EQ(keysInOrder(d), c.iterated);
        EXPECT_EQ(d.count(), c.inserted.size());
    }
}

TEST(DictionaryTest, ExistingKeyKeepsOldValueAndOfferedValue) {
    Dictionary d;
    d.insert(S("k"), Dynamic(S("first value, long enough for the heap")));
    S key("k");
    Dynamic offered(S("offered value, also long enough for the heap"));
    const auto [position, inserted] =
        d.insert(ArgRef<S>::move(key), ArgRef<Dynamic>::move(offered));
    EXPECT_FALSE(inserted);
    EXPECT_EQ(position->value.asString(), "first value, long enough for the heap");
    EXPECT_EQ(offered.asString(), "offered value, also long enough for the heap");
    EXPECT_EQ(key, S("k"));
    EXPECT_EQ(d.count(), 1u);
}

TEST(DictionaryTest, MovedKeyIsStoredUnderItsOwnBucket) {
    // A heap key moved in is empty afterwards; the entry must still sit in the key's bucket.
    Dictionary d;
    const S original("a key that is longer than fifteen bytes");
    S key = original;
    Dynamic value(int64_t{7});
    const auto [position, inserted] = d.insert(ArgRef<S>::move(key), ArgRef<Dynamic>::move(value));
    EXPECT_TRUE(inserted);
    EXPECT_EQ(position.bucket(), Dictionary::bucketOf(original));
    EXPECT_EQ(position->key, original);
    ASSERT_NE(d.findValue(original), nullptr);
    EXPECT_EQ(d.findValue(original)->asNumber(), 7);

    S other("another key that is longer than fifteen bytes");
    Dynamic& stored = d[ArgRef<S>::move(other)];
    EXPECT_EQ(stored.kind(), Dynamic::NIL);
    EXPECT_TRUE(d.contains(S("another key that is longer than fifteen bytes")));
}

TEST(DictionaryTest, SubscriptInsertsNilOnlyWhenMissing) {
    Dictionary d;
    d[S("x")] = Dynamic(int64_t{1});
    EXPECT_EQ(d.count(), 1u);
    EXPECT_EQ(d[S("x")].asNumber(), 1);
    EXPECT_EQ(d.count(), 1u);
    EXPECT_EQ(d[S("y")].kind(), Dynamic::NIL);
    EXPECT_EQ(d.count(), 2u);
}

TEST(DictionaryTest, MissingKeyGivesTheSharedEndNode) {
    Dictionary d = build({"a"});
    const auto position = d.find(S("abc"));
    EXPECT_TRUE(position == d.end());
    EXPECT_EQ(position.node(), &kDictionaryEndNode);
    EXPECT_EQ(position.bucket(), 11u);
    EXPECT_EQ(position->key, S(""));
    EXPECT_EQ(position->value.kind(), Dynamic::NIL);
    EXPECT_EQ(d.findValue(S("abc")), nullptr);
    EXPECT_FALSE(d.erase(S("abc")));
    EXPECT_EQ(d.count(), 1u);
    EXPECT_TRUE(Dictionary().find(S("a")) == Dictionary().end());
}

TEST(DictionaryTest, KeysEqualUpToNulAreDistinctEntriesOfOneBucket) {
    const S x1 = keyBytes(
                "x\0"
                "1",
                3),
            x2 = keyBytes(
                "x\0"
                "2",
                3),
            x("x");
    Dictionary d = build({x1, x2, x});
    EXPECT_EQ(d.count(), 3u);
    EXPECT_EQ(Dictionary::bucketOf(x1), Dictionary::bucketOf(x));
    EXPECT_EQ(d.findValue(x1)->asNumber(), 0);
    EXPECT_EQ(d.findValue(x2)->asNumber(), 1);
    EXPECT_EQ(d.findValue(x)->asNumber(), 2);
}

TEST(DictionaryTest, EraseWhileIteratingVisitsEveryEntryOnce) {
    // a(34), c(42), type and body (43), b(46): body ends its chain, b ends the table.
    struct Case {
        const char* erased;  // the entry erased when the walk reaches it
        std::vector<std::string> afterwards;
        const char* next;  // the key at the returned position, null for the end
    };
    const Case cases[] = {
        {"body", {"a", "c", "type", "b"}, "b"},
        {"type", {"a", "c", "body", "b"}, "body"},
        {"b", {"a", "c", "type", "body"}, nullptr},
        {"a", {"c", "type", "body", "b"}, "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.erased);
        Dictionary d = build({"a", "b", "c", "body", "type"});
        std::vector<std::string> visited;
        for (auto it = d.begin(); it != d.end();) {
            visited.emplace_back(it->key.view());
            if (it->key == c.erased) {
                it = d.erase(it);
                if (c.next == nullptr) {
                    EXPECT_TRUE(it == d.end());
                } else {
                    EXPECT_EQ(it->key, S(c.next));
                }
            } else {
                ++it;
            }
        }
        EXPECT_EQ(visited, (std::vector<std::string>{"a", "c", "type", "body", "b"}));
        EXPECT_EQ(keysInOrder(d), c.afterwards);
        EXPECT_EQ(d.count(), 4u);
    }

    Dictionary all = build({"a", "b", "c", "body", "type"});
    for (auto it = all.begin(); it != all.end();) it = all.erase(it);
    EXPECT_EQ(all.count(), 0u);
    EXPECT_TRUE(all.begin() == all.end());
}

TEST(DictionaryTest, FreedNodesAreReusedBeforeAllocating) {
    Dictionary d = build({"a", "b"});
    const auto* lastFreed = d.find(S("b")).node();  // bucket 46, cleared after "a" (34)
    d.clear();
    EXPECT_EQ(d.count(), 0u);
    EXPECT_TRUE(d.begin() == d.end());
    const auto [position, inserted] = d.insert(S("zzz"), Dynamic(true));
    EXPECT_TRUE(inserted);
    EXPECT_EQ(position.node(), lastFreed);

    const auto* erased = d.find(S("zzz")).node();
    EXPECT_TRUE(d.erase(S("zzz")));
    EXPECT_EQ(d.insert(S("q"), Dynamic()).first.node(), erased);

    // Copy assignment reuses the target's freed nodes too.
    Dictionary target = build({"m"});
    const auto* targetNode = target.begin().node();
    const Dictionary n = build({"n"});
    target = n;
    EXPECT_EQ(target.begin().node(), targetNode);
    EXPECT_EQ(keysInOrder(target), std::vector<std::string>{"n"});
}

TEST(DictionaryTest, CopiesKeepOrderAndStandAlone) {
    Dictionary source = build({"body", "type", "a", "zz", "x"});
    source.insert(S("nested"), Dynamic(build({"p", "q"})));
    Dictionary copy(source);
    EXPECT_EQ(keysInOrder(copy), keysInOrder(source));
    EXPECT_TRUE(copy == source);
    copy.insert(S("new"), Dynamic());
    copy[S("nested")].asDictionary().insert(S("r"), Dynamic());
    EXPECT_EQ(source.count(), 6u);
    EXPECT_FALSE(source.contains(S("new")));
    EXPECT_EQ(source.findValue(S("nested"))->asDictionary().count(), 2u);

    Dictionary& alias = source;
    source = alias;
    EXPECT_EQ(source.count(), 6u);
    EXPECT_EQ(keysInOrder(source), keysInOrder(Dictionary(source)));
}

// A copy takes the nodes whose key and value own no memory as their bytes, and copies the others
// through their constructors: every heap text, container and shared list is the copy's own.
TEST(DictionaryTest, CopiesOwnEveryBlockAndBorrowOnlyConstants) {
    static const char kConstant[] = "a constant text longer than fifteen bytes";
    const std::string longText(40, 'x');
    Dictionary source;
    source.insert(S("inline"), Dynamic(S("short text")));
    source.insert(S("a key longer than fifteen bytes"), Dynamic(int64_t{7}));
    source.insert(S("heap"), Dynamic(S(longText)));
    source.insert(S("constant"), Dynamic(S::constant(kConstant, sizeof kConstant - 1)));
    source.insert(S("nested"), Dynamic(build({"p", "q"})));
    source.insert(S("list"), Dynamic(Dynamic::List{Dynamic(S(longText))}));
    source.insert(S("shared"), Dynamic::sharedList({Dynamic(S(longText))}));
    source.insert(S("time"), Dynamic(DateTime()));
    auto copy = std::make_unique<Dictionary>(source);
    ASSERT_TRUE(*copy == source);
    EXPECT_EQ(keysInOrder(*copy), keysInOrder(source));
    // Changing the source's texts in place leaves the copy's alone.
    source.findValue(S("heap"))->asString()[0] = 'y';
    source.findValue(S("constant"))->asString()[0] = 'A';
    source.findValue(S("list"))->asList()[0].asString()[0] = 'y';
    source.findValue(S("shared"))->asList()[0].asString()[0] = 'y';
    EXPECT_EQ(copy->findValue(S("heap"))->asString().view(), longText);
    EXPECT_EQ(copy->findValue(S("constant"))->asString().view(), kConstant);
    EXPECT_EQ(copy->findValue(S("list"))->asList()[0].asString().view(), longText);
    EXPECT_EQ(copy->findValue(S("shared"))->asList()[0].asString().view(), longText);
    // Each frees its own blocks (a block shared by mistake is freed twice under the sanitizer).
    copy.reset();
    EXPECT_EQ(source.findValue(S("heap"))->asString()[0], 'y');
    EXPECT_TRUE(source.contains(S("a key longer than fifteen bytes")));
}

TEST(DictionaryTest, EqualityIsBySetOfEntries) {
    struct Entry {
        S key;
        Dynamic value;
    };
    auto make = [](const std::vector<Entry>& entries) {
        Dictionary d;
        for (const Entry& e : entries) d.insert(e.key, e.value);
        return d;
    };
    struct Case {
        const char* name;
        Dictionary a, b;
        bool equal;
    };
    const Case cases[] = {
        {"same entries, other order", make({{"body", 1}, {"type", 2}, {"a", 3}}),
         make({{"a", 3}, {"type", 2}, {"body", 1}}), true},
        {"number versus float", make({{"n", 1}}), make({{"n", 1.0}}), false},
        {"other count", make({{"a", 1}}), make({{"a", 1}, {"b", 1}}), false},
        {"other key, same count", make({{"a", 1}}), make({{"b", 1}}), false},
        {"other key in the same bucket", make({{"body", 1}}), make({{"type", 1}}), false},
        {"empty", Dictionary(), Dictionary(), true},
        {"nested", make({{"d", Dynamic(make({{"x", "y"}}))}}),
         make({{"d", Dynamic(make({{"x", "y"}}))}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(DictionaryTest, ThousandKeysAreAllFoundAgain) {
    Dictionary d;
    for (int i = 0; i < 1000; ++i) {
        const std::string key = "key number " + std::to_string(i);
        EXPECT_TRUE(d.insert(S(key), Dynamic(int64_t{i})).second);
    }
    EXPECT_EQ(d.count(), 1000u);
    for (int i = 0; i < 1000; i += 2) EXPECT_TRUE(d.erase(S("key number " + std::to_string(i))));
    for (int i = 0; i < 1000; ++i) {
        const Dynamic* value = d.findValue(S("key number " + std::to_string(i)));
        if (i % 2 == 0) {
            EXPECT_EQ(value, nullptr) << i;
        } else {
            ASSERT_NE(value, nullptr) << i;
            EXPECT_EQ(value->asNumber(), i);
        }
    }
    uint64_t walked = 0;
    for (auto it = d.begin(); it != d.end(); ++it) ++walked;
    EXPECT_EQ(walked, 500u);
}

TEST(DictionaryTest, MovedFromDictionaryCanBeClearedAndAssigned) {
    Dictionary source = build({"a", "b"});
    Dictionary taken(std::move(source));
    EXPECT_EQ(source.count(), 0u);
    EXPECT_EQ(keysInOrder(taken), (std::vector<std::string>{"a", "b"}));
    source.clear();
    source = build({"c"});
    EXPECT_EQ(keysInOrder(source), std::vector<std::string>{"c"});

    Dictionary moveTarget = build({"x"});
    moveTarget = std::move(source);
    EXPECT_EQ(keysInOrder(moveTarget), std::vector<std::string>{"c"});
    source = taken;  // copy assignment into a moved-from dictionary
    EXPECT_EQ(keysInOrder(source), (std::vector<std::string>{"a", "b"}));
}

// The chains the plain way: 53 lists of keys with their values, newest first, each key in the
// bucket that the byte-at-a-time hash gives.
class ChainModel {
  public:
    using Entry = std::pair<std::string, Dynamic>;

    bool insert(const std::string& key, const Dynamic& value) {
        if (find(key) != nullptr) return false;
        auto& chain = chains_[bucketReference(key)];
        chain.insert(chain.begin(), {key, value});
        ++size_;
        return true;
    }
    void assign(const std::string& key, const Dynamic& value) {
        if (Dynamic* slot = find(key)) {
            *slot = value;
        } else {
            insert(key, value);
        }
    }
    bool erase(const std::string& key) {
        auto& chain = chains_[bucketReference(key)];
        const auto it = std::find_if(chain.begin(), chain.end(),
                                     [&](const Entry& entry) { return entry.first == key; });
        if (it == chain.end()) return false;
        chain.erase(it);
        --size_;
        return true;
    }
    void eraseStartingWith(char first) {
        for (auto& chain : chains_) {
            size_ -= std::erase_if(chain, [&](const Entry& entry) {
                return !entry.first.empty() && entry.first[0] == first;
            });
        }
    }
    void clear() { *this = ChainModel(); }
    Dynamic* find(const std::string& key) {
        for (Entry& entry : chains_[bucketReference(key)]) {
            if (entry.first == key) return &entry.second;
        }
        return nullptr;
    }
    // Every entry in iteration order, with its bucket.
    std::vector<std::pair<uint64_t, const Entry*>> entries() const {
        std::vector<std::pair<uint64_t, const Entry*>> all;
        for (uint64_t b = 0; b < chains_.size(); ++b) {
            for (const Entry& entry : chains_[b]) all.emplace_back(b, &entry);
        }
        return all;
    }
    std::vector<std::string> order() const {
        std::vector<std::string> keys;
        for (const auto& [bucket, entry] : entries()) keys.push_back(entry->first);
        return keys;
    }
    size_t size() const { return size_; }

  private:
    std::array<std::vector<Entry>, Dictionary::kBucketCount> chains_;
    size_t size_ = 0;
};

// Keys that all fall into one bucket, whatever their number.
std::vector<std::string> keysOfBucket(uint64_t bucket, size_t count) {
    std::vector<std::string> keys;
    for (uint64_t n = 0; keys.size() < count; ++n) {
        std::string key = "k" + std::to_string(n);
        if (Dictionary::bucketOf(keyBytes(key)) == bucket) keys.push_back(std::move(key));
    }
    return keys;
}

// Every key of the universe is found, or not, as the model says, with its value.
void expectSameAsModel(Dictionary& d, ChainModel& model, const std::vector<std::string>& universe) {
    EXPECT_EQ(keysInOrder(d), model.order());
    EXPECT_EQ(d.count(), model.order().size());
    for (const std::string& key : universe) {
        const Dynamic* expected = model.find(key);
        const Dynamic* found = d.findValue(keyBytes(key));
        ASSERT_EQ(found != nullptr, expected != nullptr) << key;
        if (expected != nullptr) {
            EXPECT_TRUE(*found == *expected) << key;
        }
        EXPECT_EQ(d.findValue(DictionaryKey(keyBytes(key))), found) << key;
    }
}

TEST(DictionaryTest, LargeDictionariesKeepTheChainsOrderAndFindEveryKey) {
    // Keys crowded into one bucket, keys spread over all of them, "$" keys, and short and long
    // keys that differ only after a NUL, through the side index's build (past the threshold),
    // growth, removals and clear, against the plain chains.
    std::vector<std::string> universe = keysOfBucket(7, 400);
    for (int i = 0; i < 400; ++i) universe.push_back("spread " + std::to_string(i));
    for (int i = 0; i < 100; ++i) universe.push_back("$" + std::to_string(i));
    for (int i = 0; i < 100; ++i) {
        universe.push_back(std::string("k") + '\0' + std::to_string(i));
        universe.push_back(std::string("a name past the inline bytes") + '\0' + std::to_string(i));
    }
    std::mt19937 random(1678);
    std::shuffle(universe.begin(), universe.end(), random);

    Dictionary d;
    ChainModel model;
    int64_t value = 0;
    for (size_t i = 0; i < universe.size(); ++i) {
        const std::string& key = universe[i];
        EXPECT_EQ(d.insert(keyBytes(key), Dynamic(value)).second, model.insert(key, value));
        ++value;
        if (i == Dictionary::kIndexThreshold - 2 || i == Dictionary::kIndexThreshold || i == 300 ||
            i + 1 == universe.size()) {
            SCOPED_TRACE("after " + std::to_string(i + 1) + " inserts");
            expectSameAsModel(d, model, universe);
        }
    }
    for (size_t i = 0; i < universe.size(); i += 3) {
        EXPECT_EQ(d.erase(keyBytes(universe[i])), model.erase(universe[i]));
    }
    // Some of the erased keys back, through the side index, without a lookup.
    for (size_t i = 0; i < universe.size(); i += 9) {
        d.insertMissing(DictionaryKey(keyBytes(universe[i])),
                        ArgRef<Dynamic>::copy(Dynamic(value)));
        EXPECT_TRUE(model.insert(universe[i], value++));
    }
    // Keys as bytes, through the side index: a present one keeps its value, a missing one is
    // added with a NIL to fill.
    for (size_t i = 1; i < universe.size(); i += 7) {
        const std::string& key = universe[i];
        const auto [slot, added] =
            d.findOrAdd(key.data(), key.size(), Dictionary::hash(key.data(), key.size()));
        EXPECT_EQ(added, model.insert(key, value));
        if (added) {
            EXPECT_EQ(slot->kind(), Dynamic::NIL);
            *slot = Dynamic(value);
        } else {
            EXPECT_EQ(slot, d.findValue(keyBytes(key)));
        }
        ++value;
    }
    for (size_t i = 0; i < universe.size(); i += 6) {
        d.insertOrAssign(DictionaryKey(keyBytes(universe[i])), Dynamic(value));
        model.assign(universe[i], value++);
        d[keyBytes(universe[i + 1])] = Dynamic(value);
        model.assign(universe[i + 1], value++);
    }
    expectSameAsModel(d, model, universe);

    const Dictionary copy = d;
    EXPECT_EQ(keysInOrder(copy), model.order());
    EXPECT_TRUE(copy == d);

    d.eraseKeysStartingWith('$');
    model.eraseStartingWith('$');
    expectSameAsModel(d, model, universe);
    EXPECT_FALSE(copy == d);

    // Erasing down below the threshold, then clearing and filling again.
    for (const std::string& key : universe) {
        if (d.count() < Dictionary::kIndexThreshold / 2) break;
        EXPECT_EQ(d.erase(keyBytes(key)), model.erase(key));
    }
    expectSameAsModel(d, model, universe);
    d.clear();
    model = ChainModel();
    for (size_t i = 0; i < 200; ++i) {
        d.insert(keyBytes(universe[i]), Dynamic(int64_t(i)));
        model.insert(universe[i], int64_t(i));
    }
    expectSameAsModel(d, model, universe);
}

// A key of the differential run below: its bytes, and the key hashed once as the program's fixed
// names are (over the literal's own bytes for a constant).
struct RunKey {
    std::string bytes;
    DictionaryKey hashed;
};

// NUL bytes shown as \0.
std::string shown(const std::string& key) {
    std::string text;
    for (const char c : key) text += c == '\0' ? std::string("\\0") : std::string(1, c);
    return text;
}

// Every store, lookup and erase entry point of a dictionary, taken at random over keys of every
// shape and values of every kind, run beside a ChainModel. The record grows past the side index's
// threshold, shrinks below it (the index stays) and grows again.
class ModelRun {
  public:
    explicit ModelRun(uint32_t seed) : random_(seed) {
        static constexpr char kTaxonomy[] = "taxonomy_version";
        static constexpr char kLongLiteral[] = "a constant key past the inline bytes";
        static constexpr char kDollarLiteral[] = "$a constant key that starts with a dollar";
        static constexpr char kShortConstant[] = "cnst";
        std::vector<RunKey> shapes[5];
        // Inline, some crowding one bucket.
        for (const std::string& key : keysOfBucket(5, 8)) shapes[0].push_back(runKey(key));
        for (int i = 0; i < 40; ++i) shapes[0].push_back(runKey("s" + std::to_string(i)));
        shapes[0].push_back(runKey(""));
        shapes[0].push_back(runKey(std::string(15, 'f')));
        // Past the inline bytes.
        for (int i = 0; i < 20; ++i) {
            shapes[1].push_back(runKey("a key past the inline bytes " + std::to_string(i)));
        }
        shapes[1].push_back(runKey(std::string(16, 'f')));
        // Constants: literals that lend their bytes, a short literal (inline), a short text
        // that is not inline.
        shapes[2].push_back({kTaxonomy, DictionaryKey::literal(kTaxonomy)});
        shapes[2].push_back({kLongLiteral, DictionaryKey::literal(kLongLiteral)});
        shapes[2].push_back({kDollarLiteral, DictionaryKey::literal(kDollarLiteral)});
        shapes[2].push_back({"type", DictionaryKey::literal("type")});
        shapes[2].push_back({kShortConstant, DictionaryKey(S::constant(kShortConstant, 4))});
        // With a NUL inside, some equal to an inline key up to it.
        for (int i = 0; i < 12; ++i) {
            shapes[3].push_back(runKey(std::string("n\0", 2) + std::to_string(i)));
            shapes[3].push_back(runKey("s" + std::to_string(i) + std::string(1, '\0') + "x"));
        }
        for (int i = 0; i < 6; ++i) {
            shapes[3].push_back(
                runKey(std::string("a long key with a NUL") + '\0' + char('0' + i)));
        }
        // "$" keys.
        shapes[4].push_back(runKey("$"));
        for (int i = 0; i < 12; ++i) shapes[4].push_back(runKey("$" + std::to_string(i)));
        for (int i = 0; i < 4; ++i) {
            shapes[4].push_back(
                runKey("$a long key that starts with a dollar " + std::to_string(i)));
        }
        for (auto& shape : shapes) {
            shapeEnds_.push_back(keys_.size() + shape.size());
            keys_.insert(keys_.end(), shape.begin(), shape.end());
        }
    }

    uint64_t count() const { return d_.count(); }

    // One entry point at random, most often a store while `growing`, an erase otherwise.
    void step(bool growing) {
        const uint32_t r = random_() % 1000;
        if (r < (growing ? 550u : 200u)) {
            store(pickKey());
        } else if (r < (growing ? 780u : 450u)) {
            lookUp(pickKey());
        } else if (r < 996) {
            erase(pickKey(random_() % 4 != 0));
        } else {
            replace();
        }
    }

    // The dictionary against the model: the same entries in the same buckets and order, each
    // found again by a key that is not inline (through the side index when there is one, so that
    // a node missing from the index fails here, before an erase can probe for it).
    ::testing::AssertionResult agrees() {
        auto it = d_.begin();
        bool dollar = false;
        for (const auto& [bucket, entry] : model_.entries()) {
            const std::string& key = entry->first;
            dollar |= !key.empty() && key[0] == '$';
            if (it == d_.end()) return ::testing::AssertionFailure() << shown(key) << " missing";
            if (it->key != keyBytes(key) || it.bucket() != bucket) {
                return ::testing::AssertionFailure()
                       << shown(std::string(it->key.view())) << " in bucket " << it.bucket()
                       << " where " << shown(key) << " in bucket " << bucket << " was expected";
            }
            if (it->value != entry->second) {
                return ::testing::AssertionFailure() << shown(key) << " holds another value";
            }
            if (d_.findValue(S::constant(key.data(), key.size())) != &it->value) {
                return ::testing::AssertionFailure() << shown(key) << " is not found";
            }
            ++it;
        }
        if (it != d_.end()) {
            return ::testing::AssertionFailure()
                   << shown(std::string(it->key.view())) << " is not in the model";
        }
        if (d_.count() != model_.size()) return ::testing::AssertionFailure() << "count";
        if (d_.hasKeyStartingWith('$') != dollar) {
            return ::testing::AssertionFailure() << "hasKeyStartingWith";
        }
        return ::testing::AssertionSuccess();
    }

    const std::string& lastStep() const { return lastStep_; }

  private:
    static RunKey runKey(const std::string& bytes) {
        return {bytes, DictionaryKey(keyBytes(bytes))};
    }

    // A shape first, then a key of that shape (a present one when asked and there is one), so
    // that the few constants come up as often as the others.
    const RunKey& pickKey(bool present = false) {
        const size_t shape = random_() % shapeEnds_.size();
        const size_t begin = shape == 0 ? 0 : shapeEnds_[shape - 1];
        const size_t size = shapeEnds_[shape] - begin;
        const size_t start = random_() % size;
        for (size_t i = 0; present && i < size; ++i) {
            const RunKey& key = keys_[begin + (start + i) % size];
            if (model_.find(key.bytes) != nullptr) return key;
        }
        return keys_[begin + start];
    }

    // A value of every kind, some owning memory (heap text, dictionary, list), some not.
    Dynamic nextValue() {
        static constexpr char kConstantText[] = "a constant text longer than fifteen bytes";
        const int64_t n = ++values_;
        switch (random_() % 8) {
            case 0:
                return Dynamic();
            case 1:
                return Dynamic(n % 2 == 0);
            case 2:
                return Dynamic(n);
            case 3:
                return Dynamic(S("v" + std::to_string(n)));
            case 4:
                return Dynamic(S::constant(kConstantText, sizeof kConstantText - 1));
            case 5:
                return Dynamic(S(std::string(30, 'h') + std::to_string(n)));
            case 6:
                return Dynamic(build({S("p" + std::to_string(n))}));
            default:
                return Dynamic(Dynamic::List{Dynamic(n)});
        }
    }

    // The key's text as a store takes it: its bytes, or the hashed key's text (a constant's
    // borrowed bytes).
    S keyText(const RunKey& key) {
        return random_() % 2 == 0 ? keyBytes(key.bytes) : key.hashed.text();
    }

    void store(const RunKey& key) {
        const Dynamic value = nextValue();
        Dynamic offered = value;
        const Dynamic* before = model_.find(key.bytes);
        const bool present = before != nullptr;
        const Dynamic old = present ? *before : Dynamic();
        const bool move = random_() % 2 == 0;
        const ArgRef<Dynamic> argument =
            move ? ArgRef<Dynamic>::move(offered) : ArgRef<Dynamic>::copy(offered);
        S text = keyText(key);
        const uint32_t entry = random_() % 16;
        lastStep_ = "store " + std::to_string(entry) + " " + shown(key.bytes);
        if (entry < 4) {
            // insert, all four ways: a present key keeps its value and the offered one stays.
            std::pair<Dictionary::iterator, bool> result;
            if (entry == 0) {
                result = d_.insert(move ? ArgRef<S>::move(text) : ArgRef<S>::copy(text), argument);
            } else if (entry == 1) {
                result = d_.insert(key.hashed, argument);
            } else if (entry == 2) {
                result = d_.insert(std::as_const(text), std::as_const(offered));
            } else {
                result = d_.insert(std::move(text), std::move(offered));
            }
            EXPECT_EQ(result.second, !present);
            EXPECT_EQ(result.first->key, keyBytes(key.bytes));
            EXPECT_EQ(result.first.bucket(), bucketReference(key.bytes));
            EXPECT_TRUE(result.first->value == (present ? old : value));
            if (present) {
                EXPECT_TRUE(offered == value);
            }
            model_.insert(key.bytes, value);
        } else if (entry < 7) {
            // operator[]: NIL under a missing key, then sometimes a value through the reference.
            Dynamic& slot = entry == 4   ? d_[key.hashed]
                            : entry == 5 ? d_[ArgRef<S>::move(text)]
                                         : d_[std::as_const(text)];
            EXPECT_TRUE(slot == old);
            model_.insert(key.bytes, Dynamic());
            if (random_() % 2 == 0) {
                slot = value;
                model_.assign(key.bytes, value);
            }
        } else if (entry < 12) {
            // The store of the program's fixed names (by hashed key) comes up most often.
            Dynamic& stored = entry == 7   ? d_.insertOrAssign(ArgRef<S>::copy(text), argument)
                              : entry < 10 ? d_.insertOrAssign(key.hashed, argument)
                                           : d_.insertOrAssign(key.hashed, std::move(offered));
            EXPECT_TRUE(stored == value);
            model_.assign(key.bytes, value);
        } else if (entry == 12 && !present) {
            // Only under a missing key; a present one goes on to findOrAdd.
            EXPECT_TRUE(d_.insertMissing(key.hashed, argument) == value);
            model_.insert(key.bytes, value);
        } else if (entry < 14) {
            const auto [slot, added] =
                d_.findOrAdd(key.bytes.data(), key.bytes.size(),
                             Dictionary::hash(key.bytes.data(), key.bytes.size()));
            EXPECT_EQ(added, !present);
            EXPECT_TRUE(*slot == old);
            if (added) *slot = value;
            model_.insert(key.bytes, value);
        } else {
            // Texts of up to 15 bytes and longer.
            static const std::string kText = "captured text of forty bytes, or a part.";
            const size_t length =
                random_() % 2 == 0 ? random_() % 16 : random_() % (kText.size() + 1);
            const auto [slot, added] = d_.findOrAddText(key.hashed, kText.data(), length);
            EXPECT_EQ(added, !present);
            const Dynamic expected = present ? old : Dynamic(S(kText.data(), length));
            EXPECT_TRUE(*slot == expected);
            model_.insert(key.bytes, expected);
        }
    }

    // Every lookup entry point, for a present key and a missing one.
    void lookUp(const RunKey& key) {
        lastStep_ = "look up " + shown(key.bytes);
        const Dynamic* expected = model_.find(key.bytes);
        const S text = keyText(key);
        const Dictionary& constant = d_;
        const Dictionary::iterator byText = d_.find(text);
        const Dictionary::const_iterator byConstText = constant.find(text);
        const Dictionary::iterator byKey = d_.find(key.hashed);
        for (const Dictionary::const_iterator found :
             {Dictionary::const_iterator(byText), byConstText, Dictionary::const_iterator(byKey)}) {
            EXPECT_EQ(found.bucket(), bucketReference(key.bytes));
            EXPECT_EQ(found == constant.end(), expected == nullptr);
            if (expected != nullptr) {
                EXPECT_EQ(found->key, keyBytes(key.bytes));
            }
        }
        const Dynamic* values[] = {d_.findValue(text), constant.findValue(text),
                                   d_.findValue(key.hashed), constant.findValue(key.hashed)};
        for (const Dynamic* value : values) {
            EXPECT_EQ(value == nullptr, expected == nullptr);
            EXPECT_EQ(value, expected == nullptr ? nullptr : &byText->value);
        }
        EXPECT_EQ(d_.contains(text), expected != nullptr);
    }

    void erase(const RunKey& key) {
        const uint32_t entry = random_() % 20;
        lastStep_ = "erase " + std::to_string(entry) + " " + shown(key.bytes);
        if (entry < 8) {
            EXPECT_EQ(d_.erase(keyText(key)), model_.erase(key.bytes));
        } else if (entry < 16) {
            EXPECT_EQ(d_.erase(key.hashed), model_.erase(key.bytes));
        } else if (entry < 19) {
            // By position: the position after it is the model's next entry.
            const auto it = entry == 16 ? d_.find(keyText(key)) : d_.find(key.hashed);
            if (model_.find(key.bytes) == nullptr) {
                EXPECT_TRUE(it == d_.end());
                return;
            }
            ASSERT_FALSE(it == d_.end());
            const std::vector<std::string> order = model_.order();
            const auto next = std::find(order.begin(), order.end(), key.bytes) + 1;
            const auto after = d_.erase(it);
            if (next == order.end()) {
                EXPECT_TRUE(after == d_.end());
            } else {
                EXPECT_EQ(after->key, keyBytes(*next));
            }
            model_.erase(key.bytes);
        } else {
            const char first = random_() % 2 == 0 ? '$' : 'n';
            lastStep_ = std::string("erase keys starting with ") + first;
            d_.eraseKeysStartingWith(first);
            model_.eraseStartingWith(first);
        }
    }

    // Rarely: the whole dictionary cleared, or replaced by a copy, an assigned copy or a move.
    void replace() {
        const uint32_t way = random_() % 5;
        lastStep_ = "replace " + std::to_string(way);
        if (way == 0) {
            d_.clear();
            model_.clear();
        } else if (way == 1) {
            Dictionary copy(d_);
            EXPECT_TRUE(copy == d_);
            d_.swap(copy);
        } else if (way == 2) {
            Dictionary target;
            target.insert(S("a key the assignment drops"), Dynamic(S(std::string(20, 'x'))));
            target = d_;
            EXPECT_TRUE(target == d_);
            d_ = std::move(target);
        } else if (way == 3) {
            d_ = Dictionary(d_);
        } else {
            Dictionary moved(std::move(d_));
            d_ = std::move(moved);
        }
    }

    std::mt19937 random_;
    std::vector<RunKey> keys_;
    std::vector<size_t> shapeEnds_;
    Dictionary d_;
    ChainModel model_;
    int64_t values_ = 0;
    std::string lastStep_;
};

TEST(DictionaryTest, EveryEntryPointAgreesWithThePlainChainsThroughGrowingAndShrinking) {
    for (const uint32_t seed : {1678u, 31u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelRun run(seed);
        bool growing = true;
        uint64_t bound = 60;
        for (int i = 0; i < 4000; ++i) {
            run.step(growing);
            // Checked after every step, so that a fault stops the run before it can hang it.
            ASSERT_TRUE(run.agrees()) << "after step " << i << ": " << run.lastStep();
            ASSERT_FALSE(HasFailure()) << "step " << i << ": " << run.lastStep();
            if (growing && run.count() >= bound) {
                growing = false;
                bound = 5 + i % 30;
            } else if (!growing && run.count() <= bound) {
                growing = true;
                bound = Dictionary::kIndexThreshold + 2 + i % 16;
            }
        }
    }
}

TEST(DictionaryTest, HashedKeysActAsTheirTexts) {
    const S nul = keyBytes("x\0y", 3);
    const S texts[] = {
        "", "a", "abc", "body", "type", "taxonomy_version", nul, keyBytes("x\0z", 3)};
    Dictionary byText;
    Dictionary byKey;
    Dictionary byMissingKey;  // the texts are distinct: insertMissing may skip the lookup
    int64_t n = 0;
    for (const S& text : texts) {
        const DictionaryKey key{S(text)};
        EXPECT_EQ(key.text(), text);
        const uint64_t hash = Dictionary::hash(text.data(), text.length());
        EXPECT_EQ(key.indexHash(), Dictionary::indexHash(text.data(), text.length(), hash));
        EXPECT_EQ(key.bucket(), Dictionary::bucketOf(text));
        byText.insert(text, Dynamic(n));
        byKey.insert(key, ArgRef<Dynamic>::copy(Dynamic(n)));
        EXPECT_EQ(byMissingKey.insertMissing(key, ArgRef<Dynamic>::copy(Dynamic(n))).asNumber(), n);
        EXPECT_FALSE(byKey.insert(key, ArgRef<Dynamic>::copy(Dynamic(n + 100))).second);
        ++n;
    }
    // Keys given as bytes: added once, with a NIL to fill; found again afterwards.
    Dictionary byBytes;
    n = 0;
    for (const S& text : texts) {
        const uint64_t hash = Dictionary::hash(text.data(), text.length());
        const auto [slot, added] = byBytes.findOrAdd(text.data(), text.length(), hash);
        ASSERT_TRUE(added);
        EXPECT_EQ(slot->kind(), Dynamic::NIL);
        *slot = Dynamic(n++);
        const auto [again, addedAgain] = byBytes.findOrAdd(text.data(), text.length(), hash);
        EXPECT_FALSE(addedAgain);
        EXPECT_EQ(again, slot);
    }
    EXPECT_TRUE(byBytes == byText);
    EXPECT_EQ(keysInOrder(byBytes), keysInOrder(byText));
    EXPECT_EQ(keysInOrder(byKey), keysInOrder(byText));
    EXPECT_EQ(keysInOrder(byMissingKey), keysInOrder(byText));
    EXPECT_TRUE(byKey == byText);
    EXPECT_TRUE(byMissingKey == byText);
    for (const S& text : texts) {
        const DictionaryKey key{S(text)};
        EXPECT_EQ(byKey.find(key).node(), byKey.find(text).node());
        EXPECT_EQ(byKey[key].asNumber(), byText.findValue(text)->asNumber());
        EXPECT_TRUE(byKey.erase(key));
        EXPECT_FALSE(byKey.erase(key));
        EXPECT_EQ(byKey.find(key).bucket(), key.bucket());
    }
    EXPECT_TRUE(byKey.empty());
}

// A text store: the first store of a key adds the text, built in the entry; a later one finds the
// entry and leaves it as it is. The order is that of inserts. In a new dictionary, in one with
// free nodes, and in one that keeps a side index below the threshold.
TEST(DictionaryTest, FindOrAddTextAddsOnlyMissingKeys) {
    const std::string longText(40, 't');
    const S keys[] = {"a", "body", S(std::string(20, 'k')), keyBytes("x\0y", 3), "$pid", "seven"};
    const size_t lengths[] = {2, 30, 5, 6, 8, 15};  // texts of 15 bytes and less, and more
    for (const int64_t filled : {int64_t{0}, int64_t{10}, int64_t{60}}) {
        Dictionary byText;
        Dictionary byInsert;
        for (int64_t i = 0; i < filled; ++i) byText.insert(S(std::to_string(i)), Dynamic(i));
        if (filled == 10) byText.clear();  // free nodes to take
        for (int64_t i = 20; i < filled; ++i) byText.erase(S(std::to_string(i)));
        for (int64_t i = 0; i < std::min<int64_t>(filled, 20) && filled != 10; ++i) {
            byInsert.insert(S(std::to_string(i)), Dynamic(i));
        }
        for (size_t k = 0; k < std::size(keys); ++k) {
            const S& key = keys[k];
            const DictionaryKey hashed{S(key)};
            const size_t length = lengths[k];
            const auto [value, added] = byText.findOrAddText(hashed, longText.data(), length);
            ASSERT_TRUE(added);
            EXPECT_EQ(value->asString().view(), longText.substr(0, length));
            byInsert.insert(key, Dynamic(S(longText.substr(0, length))));
            const auto [again, addedAgain] = byText.findOrAddText(hashed, "other", 5);
            EXPECT_FALSE(addedAgain);
            EXPECT_EQ(again, value);
        }
        EXPECT_TRUE(byText == byInsert);
        EXPECT_EQ(keysInOrder(byText), keysInOrder(byInsert));
        for (const S& key : keys) EXPECT_NE(byText.findValue(DictionaryKey(S(key))), nullptr);
        EXPECT_TRUE(byText.hasKeyStartingWith('$'));
    }
}

// Keys of at most 15 bytes that are not inline (a constant's borrowed bytes, a heap text cut
// short) are found by inline keys of the same text, and find them; a lookup reads no byte past a
// short literal.
TEST(DictionaryTest, ShortKeysOutsideInlineStorageAreFound) {
    static const char kShort[] = "ab";
    S cut(std::string(40, 'c'));
    cut.erase(5);
    ASSERT_FALSE(cut.isInline());
    Dictionary d;
    d.insert(ArgRef<S>::copy(S::constant(kShort, 2)), ArgRef<Dynamic>::copy(Dynamic(int64_t{1})));
    d.insert(ArgRef<S>::move(cut), ArgRef<Dynamic>::copy(Dynamic(int64_t{2})));
    EXPECT_FALSE(d.find(S("ab"))->key.isInline());
    EXPECT_EQ(d.findValue(S("ab"))->asNumber(), 1);
    EXPECT_EQ(d.findValue(DictionaryKey("ab"))->asNumber(), 1);
    EXPECT_EQ(d.findValue(DictionaryKey("ccccc"))->asNumber(), 2);
    EXPECT_EQ(d.findValue(DictionaryKey("ccccd")), nullptr);
    const DictionaryKey shortConstant{S::constant(kShort, 2)};
    EXPECT_EQ(d.findValue(shortConstant)->asNumber(), 1);
    Dictionary inlineKeys;
    inlineKeys.insert(S("ab"), Dynamic(int64_t{3}));
    EXPECT_EQ(inlineKeys.findValue(shortConstant)->asNumber(), 3);
}

// A key over a literal too long for inline storage lends the literal's bytes to every node it
// is stored in; a short one is inline. Both act as their texts.
TEST(DictionaryTest, LiteralKeysLendTheirBytes) {
    static constexpr char kLong[] = "taxonomy_version";
    const DictionaryKey longKey = DictionaryKey::literal(kLong);
    const DictionaryKey shortKey = DictionaryKey::literal("type");
    EXPECT_EQ(longKey.text(), S(kLong));
    EXPECT_EQ(longKey.indexHash(), DictionaryKey(kLong).indexHash());
    EXPECT_TRUE(shortKey.text().isInline());
    Dictionary d;
    d.insert(longKey, ArgRef<Dynamic>::copy(Dynamic(int64_t{1})));
    d.insert(shortKey, ArgRef<Dynamic>::copy(Dynamic(int64_t{2})));
    const Dictionary copy = d;
    for (const Dictionary* each : {static_cast<const Dictionary*>(&d), &copy}) {
        EXPECT_EQ(each->find(S(kLong))->key.data(), kLong);
        EXPECT_FALSE(each->find(S(kLong))->key.ownsBlock());
        EXPECT_EQ(each->findValue(S(kLong))->asNumber(), 1);
        EXPECT_EQ(each->findValue(S("type"))->asNumber(), 2);
    }

    // Stored over and over with free nodes to take, beside another key of its length in its
    // bucket: the literal's own entry is found and assigned, the other stays.
    std::string other;
    for (int i = 0; other.empty(); ++i) {
        const std::string candidate = "taxonomy_" + std::to_string(1000000 + i);
        if (Dictionary::bucketOf(S(candidate)) == longKey.bucket()) other = candidate;
    }
    ASSERT_EQ(other.size(), sizeof kLong - 1);
    Dictionary record;
    for (int64_t line = 0; line < 3; ++line) {
        record.clear();
        record.insert(S(other), Dynamic(S(std::string(20, 'o'))));
        record.insertOrAssign(longKey, ArgRef<Dynamic>::copy(Dynamic(line)));
        record.insertOrAssign(longKey, ArgRef<Dynamic>::copy(Dynamic(line + 10)));
        EXPECT_EQ(record.count(), 2u);
        EXPECT_EQ(record.findValue(S(kLong))->asNumber(), line + 10);
        EXPECT_EQ(record.findValue(S(other))->asString().view(), std::string(20, 'o'));
        EXPECT_EQ(std::as_const(record).find(S(kLong))->key.data(), kLong);
        for (int k = 0; k < 4; ++k) record.insert(S("filler" + std::to_string(k)), Dynamic());
    }
}

TEST(DictionaryTest, InsertOrAssignLooksUpOnceAndReplaces) {
    Dictionary d = build({"a", "body"});
    Dynamic moved(S("a value long enough for the heap"));
    EXPECT_EQ(d.insertOrAssign(ArgRef<S>::copy(S("type")), ArgRef<Dynamic>::move(moved)).asString(),
              "a value long enough for the heap");
    EXPECT_EQ(keysInOrder(d), (std::vector<std::string>{"a", "type", "body"}));
    EXPECT_TRUE(moved.asString().empty());  // moved into the new entry

    const Dynamic kept(S("copied, the source stays as it was"));
    d.insertOrAssign(DictionaryKey("body"), ArgRef<Dynamic>::copy(kept));
    EXPECT_EQ(d.findValue(S("body"))->asString(), kept.asString());
    EXPECT_EQ(kept.asString(), "copied, the source stays as it was");

    // The stored value offered back to itself stays.
    Dynamic& stored = *d.findValue(S("a"));
    d.insertOrAssign(DictionaryKey("a"), ArgRef<Dynamic>::move(stored));
    EXPECT_EQ(d.findValue(S("a"))->asNumber(), 0);
    // A value taken from inside the replaced value itself.
    d.insertOrAssign(DictionaryKey("n"), Dynamic(build({"inner"})));
    Dynamic& nested = *d.findValue(S("n"));
    d.insertOrAssign(DictionaryKey("n"),
                     ArgRef<Dynamic>::copy(*nested.asDictionary().findValue(S("inner"))));
    EXPECT_EQ(d.findValue(S("n"))->asNumber(), 0);
    EXPECT_EQ(keysInOrder(d), (std::vector<std::string>{"n", "a", "type", "body"}));
}

// Every kind stored over every kind under a fixed key, copied and moved, with a free node to
// take, in a small dictionary and in one with a side index: the entry holds the value, every
// entry is found again, and each value keeps memory of its own.
TEST(DictionaryTest, InsertOrAssignStoresEveryKindOverEveryKind) {
    static const char kConstant[] = "a constant text longer than fifteen bytes";
    const auto values = [] {
        std::vector<Dynamic> all;
        all.emplace_back();
        all.emplace_back(true);
        all.emplace_back(int64_t{7});
        all.emplace_back(S("inline"));
        all.emplace_back(S::constant(kConstant, sizeof kConstant - 1));
        all.emplace_back(S(std::string(40, 'h')));
        all.emplace_back(build({"p"}));
        all.emplace_back(Dynamic::List{Dynamic(S(std::string(30, 'l')))});
        return all;
    };
    const std::string longKey(30, 'K');
    const DictionaryKey keys[] = {DictionaryKey("k"), DictionaryKey(longKey.c_str()),
                                  DictionaryKey::literal("a literal key of 30 bytes long")};
    const size_t count = values().size();
    // Filling keys outside the buckets of the stored keys, so that a stored key meets an empty
    // bucket in a dictionary with a side index too.
    std::vector<std::string> filling;
    for (int64_t i = 0; filling.size() < 60; ++i) {
        const S text(std::to_string(i));
        bool apart = true;
        for (const DictionaryKey& key : keys)
            apart = apart && Dictionary::bucketOf(text) != key.bucket();
        if (apart) filling.push_back(std::to_string(i));
    }
    for (const int64_t fill : {int64_t{0}, int64_t{60}}) {
        const int64_t kept = fill == 0 ? 0 : 40;
        for (const DictionaryKey& key : keys) {
            for (size_t before = 0; before < count; ++before) {
                for (size_t after = 0; after < count; ++after) {
                    for (const bool move : {false, true}) {
                        Dictionary d;
                        for (int64_t i = 0; i < fill; ++i) d.insert(S(filling[i]), Dynamic(i));
                        // Down below the threshold again: the side index stays.
                        for (int64_t i = kept; i < fill; ++i) d.erase(S(filling[i]));
                        d.insert(S("gone"), Dynamic());
                        d.erase(S("gone"));  // a free node to take
                        d.insertOrAssign(key, ArgRef<Dynamic>::move(values()[before]));
                        std::vector<Dynamic> offered = values();
                        d.insertOrAssign(key, move ? ArgRef<Dynamic>::move(offered[after])
                                                   : ArgRef<Dynamic>::copy(offered[after]));
                        ASSERT_TRUE(*d.findValue(key.text()) == values()[after]) << before << after;
                        if (!move) {
                            EXPECT_TRUE(offered[after] == values()[after]);
                        }
                        ASSERT_EQ(d.count(), static_cast<uint64_t>(kept) + 1);
                        for (int64_t i = 0; i < kept; ++i) {
                            ASSERT_EQ(d.findValue(DictionaryKey(filling[i].c_str()))->asNumber(),
                                      i);
                        }
                        const Dictionary copy = d;
                        EXPECT_TRUE(copy == d);
                    }
                }
            }
        }
    }
}

TEST(DictionaryTest, KeysStartingWithAByteGoInOnePass) {
    struct Case {
        std::vector<S> inserted;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {{"$a", "a", "$", "", "a$", "$body", "body"}, {"", "a$", "a", "body"}},
        {{"$x"}, {}},
        {{"x", "y"}, {"y", "x"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Dictionary d = build(c.inserted);
        EXPECT_EQ(d.hasKeyStartingWith('$'), keysInOrder(d).size() != c.left.size());
        d.eraseKeysStartingWith('$');
        EXPECT_FALSE(d.hasKeyStartingWith('$'));
        EXPECT_EQ(keysInOrder(d), c.left);
        EXPECT_EQ(d.count(), c.left.size());
        d.insert(S("$again"), Dynamic());
        EXPECT_TRUE(d.contains(S("$again")));
        EXPECT_TRUE(d.hasKeyStartingWith('$'));
        d.erase(S("$again"));
        EXPECT_FALSE(d.hasKeyStartingWith('$'));
        d.insert(S("$again"), Dynamic());
        // A copy, an assigned copy, and the dictionary cleared and filled again lose theirs too.
        Dictionary copy = d;
        Dictionary assigned;
        assigned.insert(S("z"), Dynamic());
        assigned.clear();
        assigned = d;
        for (Dictionary* other : {&copy, &assigned}) {
            EXPECT_TRUE(other->hasKeyStartingWith('$'));
            other->eraseKeysStartingWith('$');
            EXPECT_EQ(keysInOrder(*other), c.left);
        }
        d.clear();
        EXPECT_FALSE(d.hasKeyStartingWith('$'));
        d.insert(S("$late"), Dynamic());
        EXPECT_TRUE(d.hasKeyStartingWith('$'));
        d.eraseKeysStartingWith('$');
        EXPECT_TRUE(d.empty());
    }
}

TEST(DictionaryTest, EmptyDictionaryHoldsNoTableAndClearKeepsIt) {
    Dictionary d;
    EXPECT_EQ(d.table(), nullptr);
    EXPECT_EQ(d.findValue(S("a")), nullptr);
    EXPECT_TRUE(d.begin() == d.end());
    d.clear();
    d.insert(S("a"), Dynamic());
    const auto* table = d.table();
    ASSERT_NE(table, nullptr);
    d.clear();
    EXPECT_EQ(d.table(), table);
    EXPECT_EQ(table->occupied, 0u);
    EXPECT_TRUE(d.begin() == d.end());
}

}  // namespace
}  // namespace zv::siem::utils
