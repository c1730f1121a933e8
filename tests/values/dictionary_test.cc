#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "values/dynamic.h"

namespace zv::siem::utils {
namespace {

using S = DynamicString;
using Dictionary = DynamicDictionary;

S bytes(const char* data, size_t size) { return S(data, size); }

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
        {bytes("a\0zz", 4), 0xaf63dc4c8601ec8cull, 34},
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
    const S x1 = bytes(
                "x\0"
                "1",
                3),
            x2 = bytes(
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

}  // namespace
}  // namespace zv::siem::utils
