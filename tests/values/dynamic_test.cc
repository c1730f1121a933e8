/*
 * Tests Dynamic, a value that holds one of nine kinds: nil, bool, 64-bit integer, float, string,
 * byte slice, dictionary, list or date-time. They check kind names and cast texts, and that typed
 * readers throw std::runtime_error with that text on the wrong kind. They also cover copy, move,
 * swap and self-assignment, lists shared until one copy changes, readers that take a default,
 * pushBack through ArgRef, and equality for each kind. The helpers dict and keysOf build and
 * inspect dictionaries, and oneOfEachKind feeds the loops that must cover every kind.
 */
#include "values/dynamic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/thrown_text.h"

namespace zv::siem::utils {
namespace {

using S = DynamicString;
using List = Dynamic::List;
using Dictionary = Dynamic::Dictionary;

// Inserts the entries in the order given, turning each key into a DynamicString, so a test can
// write a dictionary literal inline.
Dictionary dict(std::initializer_list<std::pair<const char*, Dynamic>> entries) {
    Dictionary d;
    for (const auto& [key, value] : entries) d.insert(S(key), value);
    return d;
}

// Lists keys in the dictionary's own iteration order, so comparing two results checks that a copy
// iterates like its source; asDictionary throws if the value is not a dictionary.
std::vector<std::string> keysOf(const Dynamic& value) {
    std::vector<std::string> keys;
    for (const auto& entry : value.asDictionary()) keys.emplace_back(entry.key.view());
    return keys;
}

// One value of every kind; the string is long enough to live on the heap.
std::vector<Dynamic> oneOfEachKind() {
    // Static so the bytes outlive the returned vector; the slice covers the six letters without
    // the terminating NUL.
    static const char bytes[] = "viewed";
    return {
        Dynamic(),
        Dynamic(true),
        Dynamic(int64_t{-7}),
        Dynamic(2.5),
        Dynamic(S("a text that does not fit inline")),
        Dynamic(Slice(bytes, 6)),
        Dynamic(dict({{"body", 1}, {"type", "t"}, {"a", List{1, 2}}})),
        Dynamic(List{Dynamic("x"), Dynamic(dict({{"k", true}}))}),
        Dynamic(DateTime(1000, 3600)),
    };
}

TEST(DynamicTest, KindNamesAndCastTexts) {
    // Kinds 0 to 8 have names; any other number, above or below, reads as UNKNOWN.
    const std::pair<int32_t, const char*> names[] = {
        {0, "NIL"},      {1, "BOOL"},    {2, "NUMBER"},     {3, "FLOAT"},
        {4, "STRING"},   {5, "SLICE"},   {6, "DICTIONARY"}, {7, "LIST"},
        {8, "DATETIME"}, {9, "UNKNOWN"}, {-1, "UNKNOWN"},
    };
    for (const auto& [kind, name] : names) EXPECT_STREQ(kindName(kind), name);
    // The text is built from kindName of both kinds, so an unknown source kind still gives a full
    // message.
    EXPECT_EQ(castErrorText(Dynamic::NUMBER, Dynamic::STRING), "Can't cast from NUMBER to STRING");
    EXPECT_EQ(castErrorText(9, Dynamic::LIST), "Can't cast from UNKNOWN to LIST");
}

TEST(DynamicTest, TypedAccessThrowsTheCastText) {
    // Each case pairs a value with a read of the wrong kind and the exact message that read must
    // throw.
    struct Case {
        Dynamic value;
        std::function<void(const Dynamic&)> read;
        const char* error;
    };
    const Case cases[] = {
        {Dynamic(int64_t{1}), [](const Dynamic& v) { (void)v.asBool(); },
         "Can't cast from NUMBER to BOOL"},
        {Dynamic(1.0), [](const Dynamic& v) { (void)v.asNumber(); },
         "Can't cast from FLOAT to NUMBER"},
        {Dynamic(), [](const Dynamic& v) { (void)v.asDictionary(); },
         "Can't cast from NIL to DICTIONARY"},
        {Dynamic(int64_t{1}), [](const Dynamic& v) { (void)v.asString(); },
         "Can't cast from NUMBER to STRING"},
        {Dynamic(Slice()), [](const Dynamic& v) { (void)v.asString(); },
         "Can't cast from SLICE to STRING"},
        {Dynamic("s"), [](const Dynamic& v) { (void)v.asList(); },
         "Can't cast from STRING to LIST"},
        {Dynamic(List{}), [](const Dynamic& v) { (void)v.asFloat(); },
         "Can't cast from LIST to FLOAT"},
        {Dynamic(true), [](const Dynamic& v) { (void)v.asDateTime(); },
         "Can't cast from BOOL to DATETIME"},
        {Dynamic(DateTime()), [](const Dynamic& v) { (void)v.asNumber(); },
         "Can't cast from DATETIME to NUMBER"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(testing::thrownText<std::runtime_error>([&] { c.read(c.value); }), c.error);
    }
    // NIL reads as false instead of throwing, unlike a NUMBER read as BOOL above.
    EXPECT_FALSE(Dynamic().asBool());
    EXPECT_TRUE(Dynamic(true).asBool());
    Dynamic number(int64_t{4});
    // The non-const asNumber returns a reference, so += changes the stored 4 to 5.
    number.asNumber() += 1;
    EXPECT_EQ(number.asNumber(), 5);
}

TEST(DynamicTest, ConstructorsPickTheKind) {
    EXPECT_EQ(Dynamic("text").kind(), Dynamic::STRING);
    // Plain int and unsigned both become NUMBER.
    EXPECT_EQ(Dynamic(3).kind(), Dynamic::NUMBER);
    EXPECT_EQ(Dynamic(3u).kind(), Dynamic::NUMBER);
    EXPECT_EQ(Dynamic(false).kind(), Dynamic::BOOL);
    EXPECT_EQ(Dynamic(0.0).kind(), Dynamic::FLOAT);
    // List(3) uses the list's size constructor, giving three elements rather than a NUMBER.
    EXPECT_EQ(Dynamic(List(3)).asList().size(), 3u);
}

TEST(DynamicTest, CopiesAreDeepAndMovesTakeThePayload) {
    const std::vector<Dynamic> values = oneOfEachKind();
    for (const Dynamic& value : values) {
        SCOPED_TRACE(kindName(value.kind()));
        Dynamic copy(value);
        EXPECT_TRUE(copy == value);
        Dynamic moved(std::move(copy));
        EXPECT_EQ(moved.kind(), value.kind());
        // A moved-from value keeps its kind; for a list it is left empty, as checked below.
        EXPECT_EQ(copy.kind(), value.kind());  // the source keeps its kind
        copy = value;                          // and may be assigned again
        EXPECT_EQ(copy.kind(), value.kind());
        EXPECT_TRUE(copy == moved);
    }

    Dynamic source(dict({{"a", 1}, {"b", 2}, {"c", 3}}));
    Dynamic copy(source);
    EXPECT_EQ(keysOf(copy), keysOf(source));
    // Inserting into the copy leaves the source at three entries, which shows the copy is deep.
    copy.asDictionary()[S("d")] = Dynamic(4);
    EXPECT_EQ(source.asDictionary().count(), 3u);

    Dynamic list(List{1, 2, 3});
    Dynamic taken(std::move(list));
    EXPECT_EQ(list.kind(), Dynamic::LIST);
    EXPECT_TRUE(list.asList().empty());
    EXPECT_EQ(taken.asList().size(), 3u);
}

TEST(DynamicTest, SharedListCopiesShareUntilOneIsChanged) {
    const S heapText("an element long enough to live on the heap");
    // The string is long enough for the heap, so the later reads show whether its storage is still
    // held.
    Dynamic shared = Dynamic::sharedList(List{Dynamic(heapText), Dynamic(2)});
    const Dynamic& constant = shared;
    const List& before = constant.asList();
    Dynamic copy(shared);
    // std::as_const picks the const asList, which keeps both copies on one element store.
    EXPECT_EQ(&std::as_const(copy).asList(), &before);  // one set of elements
    EXPECT_TRUE(copy == Dynamic(List{Dynamic(heapText), Dynamic(2)}));

    // Changing a copy gives it elements of its own; the others and earlier views stay as they were.
    copy.asList().push_back(Dynamic(3));
    // The non-const asList gave the copy elements of its own before push_back: three here, two
    // still seen through before.
    EXPECT_EQ(copy.asList().size(), 3u);
    EXPECT_EQ(before.size(), 2u);
    EXPECT_EQ(constant.asList().size(), 2u);
    const Dynamic third(shared);
    // Writing through shared detaches it, so third and the earlier reference before still hold the
    // heap string.
    shared.asList()[0] = Dynamic(1);
    EXPECT_EQ(before[0].asString(), heapText);  // kept by the third holder
    EXPECT_EQ(third.asList()[0].asString(), heapText);
    EXPECT_EQ(shared.asList()[0].asNumber(), 1);

    // A moved-from shared list is an empty list; copies outlive the value they came from.
    auto made = std::make_unique<Dynamic>(Dynamic::sharedList(List{Dynamic(heapText)}));
    Dynamic second(*made);
    Dynamic last;
    last = *made;
    Dynamic taken(std::move(*made));
    // Moving out of a shared list leaves an empty LIST behind, not a NIL.
    EXPECT_EQ(made->kind(), Dynamic::LIST);
    EXPECT_TRUE(made->asList().empty());
    made.reset();
    taken = Dynamic(4);
    // second still reads the element after made is destroyed and taken is reassigned, so the
    // shared store lives as long as any holder.
    EXPECT_EQ(second.asList()[0].asString(), heapText);
    second = last;
    last = std::move(second);
    EXPECT_TRUE(last == Dynamic(List{Dynamic(heapText)}));
    // last is the only holder, so its element must be taken before the list it lives in is
    // released.
    last = last.asList()[0];  // from an own element, the last holder
    EXPECT_EQ(last.asString(), heapText);
}

// Self copy-assignment, self-swap and self-move must leave every kind equal to a copy taken first.
TEST(DynamicTest, SelfAssignmentAndSelfSwapChangeNothing) {
    for (Dynamic& value : oneOfEachKind()) {
        SCOPED_TRACE(kindName(value.kind()));
        const Dynamic before(value);
        Dynamic& alias = value;
        value = alias;
        EXPECT_TRUE(value == before);
        value.swap(value);
        EXPECT_TRUE(value == before);
        value = std::move(alias);
        EXPECT_TRUE(value == before);
    }
}

TEST(DynamicTest, AssignmentFromAnOwnElement) {
    Dynamic list(List{Dynamic(S("an element long enough to live on the heap")), Dynamic(1)});
    // The right side lives inside the list it replaces.
    list = list.asList()[0];
    EXPECT_EQ(list.asString(), "an element long enough to live on the heap");

    Dynamic nested(dict({{"inner", Dynamic(dict({{"x", "a value long enough for the heap"}}))}}));
    // Moves from an entry of nested's own dictionary into nested itself.
    nested = std::move(*nested.asDictionary().findValue(S("inner")));
    EXPECT_EQ(nested.asDictionary().findValue(S("x"))->asString(),
              "a value long enough for the heap");
}

TEST(DynamicTest, SwapExchangesKindsAndPayloads) {
    Dynamic text(S("a string that lives on the heap"));
    Dynamic number(int64_t{42});
    // Swap works across kinds, moving the heap string into the former NUMBER.
    text.swap(number);
    EXPECT_EQ(text.asNumber(), 42);
    EXPECT_EQ(number.asString(), "a string that lives on the heap");
}

TEST(DynamicTest, ReadingWithDefaults) {
    const S fallback("x");
    // stringOr gives the fallback for a non-STRING value instead of throwing.
    EXPECT_EQ(Dynamic(int64_t{1}).stringOr(fallback), "x");
    EXPECT_EQ(Dynamic("abc").stringOr(fallback), "abc");
    // A null pointer and a non-string both give the fallback.
    EXPECT_EQ(lookupStringOr(nullptr, fallback), "x");
    const Dynamic text("abc");
    EXPECT_EQ(lookupStringOr(&text, fallback), "abc");
    const Dynamic number(int64_t{3});
    EXPECT_EQ(lookupStringOr(&number, fallback), "x");

    EXPECT_EQ(lookupValueOr(nullptr, Dynamic(int64_t{5})).asNumber(), 5);
    const Dynamic d(dict({{"k", 1}}));
    Dynamic copy = lookupValueOr(&d, Dynamic());
    // Changing the returned value leaves d with its single entry.
    copy.asDictionary()[S("other")] = Dynamic();
    EXPECT_EQ(d.asDictionary().count(), 1u);
}

TEST(DynamicTest, PushBackMovesOrCopiesAsAsked) {
    List list;
    Dynamic kept(S("a string long enough for the heap"));
    // copy leaves kept whole; move leaves it a STRING of unspecified text, which may still be
    // assigned.
    pushBack(list, ArgRef<Dynamic>::copy(kept));
    EXPECT_EQ(kept.asString(), "a string long enough for the heap");
    pushBack(list, ArgRef<Dynamic>::move(kept));
    EXPECT_EQ(kept.kind(), Dynamic::STRING);
    EXPECT_EQ(list.size(), 2u);
    // Both pushes carried the same string, so the two elements compare equal.
    EXPECT_TRUE(list[0] == list[1]);
    kept = Dynamic(int64_t{1});  // a moved-from value may be assigned
    EXPECT_EQ(kept.asNumber(), 1);

    ArgStorage<Dynamic> storage;
    // emplaceList builds the list inside storage, and pushBack appends it as the third element.
    pushBack(list, storage.emplaceList(List{1, 2}));
    EXPECT_EQ(list[2].asList().size(), 2u);
}

TEST(DynamicTest, EqualityOfValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const char bytes[] = "abab";
    const int64_t min = std::numeric_limits<int64_t>::min();
    const int64_t max = std::numeric_limits<int64_t>::max();
    const DateTime invalid(DateTime::kInvalid, DateTime::kInvalid);
    struct Case {
        const char* name;
        Dynamic a, b;
        bool equal;
    };
    // NUMBER 1 and FLOAT 1.0 differ by kind. NaN is never equal, while signed zeros are. A NUL
    // inside a string counts toward its length. Lists compare in order and dictionaries without
    // regard to order. Slices compare by address and length, not by bytes: "ab" at bytes and again
    // at bytes + 2 are unequal.
    const Case cases[] = {
        {"number and float", Dynamic(int64_t{1}), Dynamic(1.0), false},
        {"numbers", Dynamic(int64_t{1}), Dynamic(int64_t{1}), true},
        {"NaN", Dynamic(nan), Dynamic(nan), false},
        {"signed zeros", Dynamic(0.0), Dynamic(-0.0), true},
        {"string with NUL", Dynamic(S("ab")), Dynamic(S("ab\0cd", 5)), false},
        {"nils", Dynamic(), Dynamic(), true},
        {"nil and false", Dynamic(), Dynamic(false), false},
        {"bools", Dynamic(false), Dynamic(false), true},
        {"lists in other order", Dynamic(List{1, 2}), Dynamic(List{2, 1}), false},
        {"lists", Dynamic(List{1, "x"}), Dynamic(List{1, "x"}), true},
        {"dictionaries in other order", Dynamic(dict({{"b", 1}, {"a", true}})),
         Dynamic(dict({{"a", true}, {"b", 1}})), true},
        {"slices at one place", Dynamic(Slice(bytes, 2)), Dynamic(Slice(bytes, 2)), true},
        {"slices of equal bytes elsewhere", Dynamic(Slice(bytes, 2)), Dynamic(Slice(bytes + 2, 2)),
         false},
        {"slices of other length", Dynamic(Slice(bytes, 2)), Dynamic(Slice(bytes, 3)), false},
        {"same instant, other offsets", Dynamic(DateTime(12 * 3600000, 3 * 3600)),
         Dynamic(DateTime(9 * 3600000, 0)), true},
        {"other instants", Dynamic(DateTime(0, 0)), Dynamic(DateTime(0, 60)), false},
        {"invalid date-times", Dynamic(invalid), Dynamic(invalid), true},
        {"invalid and valid", Dynamic(invalid), Dynamic(DateTime(0, 0)), false},
        {"extreme fields", Dynamic(DateTime(max, min)), Dynamic(DateTime(min + 1, max)), false},
        {"invalid millis only", Dynamic(DateTime(DateTime::kInvalid, 0)), Dynamic(invalid), true},
    };
    // Each case is checked in both orders and through !=, so equality must be symmetric and !=
    // must agree with it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    EXPECT_TRUE(listEquals(List{}, List{}));
    // Lists of different sizes are unequal.
    EXPECT_FALSE(listEquals(List{1}, List{}));
}

}  // namespace
}  // namespace zv::siem::utils
