/*
 * Tests splitKeyValues in the three modes that its delimiter byte selects: 255 for nearest
 * separator, 0 for next key, and any other byte as a value delimiter. KeyValueToken is tested
 * after that, for matching and for refusing bad properties. The helper split sorts the pairs by
 * key, so each row is stable text.
 */
#include <map>

#include "normalizer/logparser/split_key_values.h"
#include "normalizer/logparser/tokens/key_value_token.h"
#include "token_test_support.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using utils::Dynamic;

// The pairs in key order, so that rows do not depend on the dictionary's bucket order.
std::string split(const std::string& text, const char* external, const char* internal,
                  uint8_t delimiter) {
    // The external separator joins pairs and the internal one splits key from value.
    const Dynamic::Dictionary pairs =
        splitKeyValues(text.data(), text.data() + text.size(), Dynamic::String(external),
                       Dynamic::String(internal), delimiter);
    std::map<std::string, std::string> sorted;
    for (const auto& entry : pairs)
        sorted[std::string(entry.key.view())] = std::string(entry.value.asString().view());
    std::string out;
    for (const auto& [key, value] : sorted) out += key + ":'" + value + "' ";
    return out;
}

struct Case {
    std::string text;
    const char* pairs;
};

// A value ends at the nearest external separator, and the first of two duplicate keys is kept.
// Text without '=' joins the next key: "a=1 2 b=3" gives the key "2 b". Pairs with an empty key or
// an empty value are dropped, as with "a=" and "a= 1".
TEST(SplitKeyValuesTest, NearestSeparatorMode) {
    const Case cases[] = {
        {"a=1 b=2", "a:'1' b:'2' "},
        {"a=1 a=2", "a:'1' "},
        {"a=1=2 b=3", "a:'1=2' b:'3' "},
        {"a=1 b", "a:'1' "},
        {"x a=1", "x a:'1' "},
        {"a=1 2 b=3", "2 b:'3' a:'1' "},
        {"=1 b=2", "b:'2' "},
        {"a=", ""},
        {"a= 1", ""},
        {"a =  1  b=2", "1  b:'2' "},
        {"abc", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text, " ", "=", 255), c.pairs) << c.text;
    // Separators are matched as whole strings. With ", ", the text "a=1,b=2, c=3" keeps ",b=2"
    // inside a's value.
    EXPECT_EQ(split("a=1, b=2", ", ", "=", 255), "a:'1' b:'2' ");
    EXPECT_EQ(split("a=1,b=2, c=3", ", ", "=", 255), "a:'1,b=2' c:'3' ");
    EXPECT_EQ(split("a.1", ",", ".", 255), "a:'1' ");
}

// A value runs up to the separator before the next key: "a=1 2 b=3" gives a as "1 2". A trailing
// separator is trimmed off the value, and quotes stay as text.
TEST(SplitKeyValuesTest, NextKeyModeWithoutDelimiter) {
    const Case cases[] = {
        {"a=1 b", "a:'1 b' "},
        {"a=1 2 b=3", "a:'1 2' b:'3' "},
        {"a=1 b=2 c", "a:'1' b:'2 c' "},
        {"a=1 b=2 ", "a:'1' b:'2' "},
        {"a=1 b= ", "a:'1' "},
        {"a=\"x y\" b=2", "a:'\"x y\"' b:'2' "},
        {"a=1 a=2", "a:'1' "},
        {"a=", ""},
        {"abc", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text, " ", "=", 0), c.pairs) << c.text;
    EXPECT_EQ(split("a=1,", ",", "=", 0), "a:'1' ");
}

// A quoted value is taken without its quotes, after skipping blanks that follow '='. An escaped
// quote does not close it, and text after the closing quote is dropped. An unclosed quote takes
// the rest, and an empty quoted value drops the pair.
TEST(SplitKeyValuesTest, NextKeyModeWithDelimiter) {
    const Case cases[] = {
        {"a=\"x y\" b=2", "a:'x y' b:'2' "},
        {"a=  \"x y\" b=2", "a:'x y' b:'2' "},
        {R"(a="x \" y" b=2)", R"(a:'x \" y' b:'2' )"},
        {"a=\"x\"junk b=2", "a:'x' b:'2' "},
        {"a=\"x b=2", "a:'x b=2' "},
        {"a=\"x\\", "a:'x\\' "},
        {"a=\"\" b=2", "b:'2' "},
        {"a=\"x\"", "a:'x' "},
        {"a=1 b=2", "a:'1' b:'2' "},
        {"a=", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text, " ", "=", '"'), c.pairs) << c.text;
}

TEST(SplitKeyValuesTest, EmptySeparatorsNeverOccur) {
    // With an empty internal separator no pair forms. With an empty external one, the first value
    // takes the whole rest.
    for (uint8_t delimiter : {uint8_t{255}, uint8_t{0}, uint8_t{'"'}}) {
        EXPECT_EQ(split("a=1 b=2", "", "", delimiter), "");
        EXPECT_EQ(split("a=1 b=2", " ", "", delimiter), "");
        EXPECT_EQ(split("a=1 b=2", "", "=", delimiter), "a:'1 b=2' ");
    }
}

// A match takes the whole rest whenever the internal separator occurs in it, even if no pair
// survives, as "a= 1" giving {} shows.
TEST(KeyValueTokenTest, MatchesWhenTheRestHoldsTheInternalSeparator) {
    const Dynamic props = properties(R"({"kv_comma":" ","kv_equals":"=","reference":"r"})");
    KeyValueToken token(&props.asDictionary());
    checkRows(token, {
                         {"a=1", "a=1", R"({"a":"1"})"},
                         {"a= 1", "a= 1", "{}"},
                         {"abc", std::nullopt},
                         {"", std::nullopt},
                     });
    const Dynamic defaults = properties(R"({"reference":"r"})");
    // Without kv_comma or kv_equals the separators are ',' and '=', so "a=1,b" keeps only a.
    checkRows(KeyValueToken(&defaults.asDictionary()), {{"a=1,b", "a=1,b", R"({"a":"1"})"}});
    // An empty value_delimiter selects the next-key mode.
    const Dynamic nextKey = properties(
        R"({"external_separator":" ","internal_separator":"=","value_delimiter":"","reference":"r"})");
    checkRows(KeyValueToken(&nextKey.asDictionary()), {{"a=1 b", "a=1 b", R"({"a":"1 b"})"}});
    // The byte 255 as delimiter selects the nearest-separator mode.
    const Dynamic byte255 = properties(
        "{\"external_separator\":\" \",\"internal_separator\":\"=\",\"value_delimiter\":\"\xFF\","
        "\"reference\":\"r\"}");
    checkRows(KeyValueToken(&byte255.asDictionary()), {{"a=1 b", "a=1 b", R"({"a":"1"})"}});
    const Dynamic emptyEquals = properties(R"({"kv_equals":"","reference":"r"})");
    // An empty kv_equals never occurs, so the text does not match.
    checkRows(KeyValueToken(&emptyEquals.asDictionary()), {{"a=1", std::nullopt}});
}

// Once value_delimiter is present, even as null, both external_separator and internal_separator
// must exist and be strings. The delimiter itself must be a string of at most one character.
// Non-string kv_comma or kv_equals fail with the cast message, while a numeric reference is
// accepted.
TEST(KeyValueTokenTest, RefusesBadProperties) {
    struct Row {
        const char* json;
        const char* error;
    };
    const Row rows[] = {
        {R"({"value_delimiter":"ab","external_separator":" ","internal_separator":"="})",
         "KEYVALUE token: value_delimiter property must be string containing only one "
         "character."},
        {R"({"value_delimiter":5,"external_separator":" ","internal_separator":"="})",
         "Invalid KEYVALUE token: the property 'value_delimiter' must be string."},
        {R"({"value_delimiter":"","internal_separator":"="})",
         "Invalid KEYVALUE token: the property 'external_separator' is not found."},
        {R"({"value_delimiter":"","external_separator":" "})",
         "Invalid KEYVALUE token: the property 'internal_separator' is not found."},
        {R"({"value_delimiter":"","external_separator":1,"internal_separator":"="})",
         "Invalid KEYVALUE token: the property 'external_separator' must be string."},
        {R"({"value_delimiter":null})",
         "Invalid KEYVALUE token: the property 'external_separator' is not found."},
        {R"({"kv_comma":1})", "Can't cast from NUMBER to STRING"},
        {R"({"kv_equals":[]})", "Can't cast from LIST to STRING"},
        {R"({"reference":5})", "no error"},
    };
    for (const Row& row : rows) {
        const Dynamic props = properties(row.json);
        // buildError returns the text thrown while the token is built, or "no error".
        EXPECT_EQ(buildError([&] { KeyValueToken token(&props.asDictionary()); }), row.error)
            << row.json;
    }
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
