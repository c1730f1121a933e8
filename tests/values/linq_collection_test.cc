/*
 * Tests LinqCollection::at on a dictionary and on a Dynamic that holds one, with keys given as C
 * strings and as Dynamic::String, through const and non-const references. The builder is a functor
 * that counts its calls, and the tests show that it is called only when a lookup fails, and that
 * its returned text becomes the message of the std::runtime_error thrown. Lookups that succeed
 * return a reference that can be assigned through.
 */
#include "values/linq_collection.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/thrown_text.h"

namespace zv::siem::utils {
namespace {

// Records every call and words the message from the name and the reason.
struct RecordingBuilder {
    // Points at the fixture's counter, so every copy of the builder adds to the same count.
    int* calls;
    // One overload per key type, so both kinds of key reach the builder; the message is the name,
    // " | ", then the reason.
    std::string operator()(const Dynamic::String& name, const char* reason) const {
        ++*calls;
        return name.toStdString() + " | " + reason;
    }
    std::string operator()(const char* name, const char* reason) const {
        ++*calls;
        return std::string(name) + " | " + reason;
    }
};

// The message of the std::runtime_error thrown by the lookup, or "no error".
template <class Lookup>
std::string thrownText(Lookup&& lookup) {
    // Fixes the shared helper to std::runtime_error, so a lookup that throws any other type is not
    // caught here.
    return zv::siem::testing::thrownText<std::runtime_error>(lookup);
}

class LinqCollectionTest : public ::testing::Test {
  protected:
    LinqCollectionTest() {
        // The empty key is stored too, so a lookup of "" is an ordinary hit rather than a failure.
        dictionary.insert(Dynamic::String("a"), Dynamic(int64_t{1}));
        dictionary.insert(Dynamic::String(""), Dynamic("empty"));
    }

    Dynamic::Dictionary dictionary;
    int calls = 0;
    RecordingBuilder builder{&calls};
};

TEST_F(LinqCollectionTest, FindsEntriesWithoutCallingTheBuilder) {
    using Lookup = LinqCollection<Dynamic::Dictionary>;
    // The returned reference is writable: assigning through it replaces the stored value, which
    // findValue then sees.
    Lookup::at(dictionary, "a", builder) = Dynamic(int64_t{2});
    EXPECT_EQ(dictionary.findValue("a")->asNumber(), 2);
    EXPECT_EQ(Lookup::at(dictionary, Dynamic::String("a"), builder).asNumber(), 2);
    const Dynamic::Dictionary& constant = dictionary;
    EXPECT_EQ(Lookup::at(constant, "", builder).asString().view(), "empty");
    EXPECT_EQ(Lookup::at(constant, Dynamic::String(""), builder).asString().view(), "empty");

    Dynamic value(dictionary);
    LinqCollection<Dynamic>::at(value, "a", builder) = Dynamic(int64_t{3});
    EXPECT_EQ(value.asDictionary().findValue("a")->asNumber(), 3);
    const Dynamic& constantValue = value;
    EXPECT_EQ(LinqCollection<Dynamic>::at(constantValue, "a", builder).asNumber(), 3);
    // No call at all on any of the hits, const or not.
    EXPECT_EQ(calls, 0);
}

TEST_F(LinqCollectionTest, FailuresThrowTheBuildersTextForEachReason) {
    Dynamic value(dictionary);
    Dynamic list(Dynamic::List{Dynamic(int64_t{1})});
    Dynamic text("a");
    Dynamic number(int64_t{1});
    Dynamic nil;
    // Each row runs its lookup while the array is being built, so all seven failures happen before
    // the checks.
    const struct {
        std::string actual;
        const char* expected;
    } cases[] = {
        {thrownText([&] { LinqCollection<Dynamic::Dictionary>::at(dictionary, "b", builder); }),
         "b | LinqCollection<Dynamic::Dictionary>: the element doesn't exist."},
        {thrownText([&] {
             LinqCollection<Dynamic::Dictionary>::at(dictionary, Dynamic::String("b"), builder);
         }),
         "b | LinqCollection<Dynamic::Dictionary>: the element doesn't exist."},
        {thrownText([&] { LinqCollection<Dynamic>::at(value, "b", builder); }),
         "b | LinqCollection<Dynamic::Dictionary>: the element doesn't exist."},
        {thrownText([&] { LinqCollection<Dynamic>::at(list, "a", builder); }),
         "a | LinqCollection<Dynamic::List>: provided key type isn't supported."},
        {thrownText([&] { LinqCollection<Dynamic>::at(text, "a", builder); }),
         "a | LinqCollection<Dynamic>: subtype can't be subscripted."},
        {thrownText([&] { LinqCollection<Dynamic>::at(number, "a", builder); }),
         "a | LinqCollection<Dynamic>: subtype can't be subscripted."},
        {thrownText([&] { LinqCollection<Dynamic>::at(nil, "a", builder); }),
         "a | LinqCollection<Dynamic>: subtype can't be subscripted."},
    };
    for (const auto& row : cases) EXPECT_EQ(row.actual, row.expected);
    // Seven failing rows, one builder call each.
    EXPECT_EQ(calls, 7);
    // Failed lookups add nothing: the dictionary still holds only "a" and the empty key.
    EXPECT_EQ(dictionary.count(), 2u);
}

}  // namespace
}  // namespace zv::siem::utils
