/*
 * Checks splitCsv, which cuts a text into a list of fields using a separator and a quote of any
 * length, and gives NIL for empty or blank text and for unbalanced quotes. Also checks CsvToken,
 * which reads its separator and quote from its properties and matches a text only when splitCsv
 * accepts it. The rows come from the shared token test support.
 */
#include "normalizer/logparser/csv_token.h"
#include "normalizer/logparser/split_csv.h"

#include "token_test_support.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using utils::Dynamic;

// The fields as compact JSON, "null" for NIL.
std::string split(const std::string& text, const char* comma = ",", const char* quote = "\"") {
    const Dynamic fields =
        splitCsv(text.data(), text.data() + text.size(), Dynamic::String(comma), Dynamic::String(quote));
    return std::string(utils::toText(fields).view());
}

TEST(SplitCsvTest, DefaultSeparatorAndQuote) {
    struct Case {
        std::string text;
        const char* fields;
    };
    // Empty or blank-only text and an unbalanced quote give null, not an empty list.
    const Case cases[] = {
        {"a,b,c", R"(["a","b","c"])"},
        {"a,,b", R"(["a","","b"])"},
        {",", R"(["",""])"},
        {",,", R"(["","",""])"},
        {" a , b ", R"(["a ","b "])"},
        {"a,", R"(["a",""])"},
        {"a, ", R"(["a"])"},
        {"\"a,b\",c", R"(["a,b","c"])"},
        {"\"a\" , \"b\" ", R"(["a","b"])"},
        {"x \"y\"", R"(["x y"])"},
        {"\"a\"\"b\",c", R"(["ab","c"])"},
        {"\"\"\"\"", R"(["\"\""])"},
        {"\"\"", R"(["\""])"},
        {"x\"\",y", R"(["x\"","y"])"},
        {"x\"y\"z,w", R"(["xy","w"])"},
        {"\" a \t\"", R"([" a \t"])"},
        {"", "null"},
        {" \t\r\n", "null"},
        {"a,\"b", "null"},
        {"a\"", "null"},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text), c.fields) << c.text;
}

TEST(SplitCsvTest, LongSeparatorsAndQuotes) {
    EXPECT_EQ(split("a::b", "::"), R"(["a","b"])");
    // Worked example: in "a:::b" the first "::" ends at index 2, so the second field keeps the
    // remaining ":" and becomes ":b".
    EXPECT_EQ(split("a:::b", "::"), R"(["a",":b"])");
    EXPECT_EQ(split("xaab", "ab"), R"(["xa",""])");
    EXPECT_EQ(split("''a::b''::c", "::", "''"), R"(["a::b","c"])");
    // The occurrence that ends first wins; on a tie the separator.
    EXPECT_EQ(split("xab", "ab", "b"), R"(["x",""])");
}

TEST(SplitCsvTest, EmptySeparatorOrQuoteNeverOccurs) {
    // An empty separator or quote is never found, so the whole text stays one field or is never
    // quoted.
    EXPECT_EQ(split("a,b", ""), R"(["a,b"])");
    EXPECT_EQ(split("a\"b,c", ",", ""), R"(["a\"b","c"])");
    EXPECT_EQ(split("a b", "", ""), R"(["a b"])");
}

TEST(CsvTokenTest, MatchesTheWholeRestWhenQuotesAreBalanced) {
    const Dynamic props = properties(R"({"reference":"r"})");
    CsvToken token(&props.asDictionary());
    checkRows(token, {
        {"a,b", "a,b", R"(["a","b"])"},
        {"a,\"b\"", "a,\"b\"", R"(["a","b"])"},
        {"", "", "null"},
        {"a,\"b", std::nullopt},
    });
}

TEST(CsvTokenTest, ReadsItsPropertiesLeniently) {
    const Dynamic semicolons = properties(R"({"csv_comma":";","csv_quote":"'","reference":"r"})");
    checkRows(CsvToken(&semicolons.asDictionary()),
              {{"a;'b;c'", "a;'b;c'", R"(["a","b;c"])"}, {"a;'b", std::nullopt}});
    const Dynamic wrongKinds = properties(R"({"csv_comma":1,"csv_quote":2,"reference":"r"})");
    // Properties of the wrong kind fall back to the default comma and double quote, as the split
    // of "a,\"b,c\"" shows.
    checkRows(CsvToken(&wrongKinds.asDictionary()), {{"a,\"b,c\"", "a,\"b,c\"", R"(["a","b,c"])"}});
    // An empty quote counts zero times: the token matches and splits without quoting.
    const Dynamic emptyQuote = properties(R"({"csv_quote":"","reference":"r"})");
    checkRows(CsvToken(&emptyQuote.asDictionary()), {{"a\",b", "a\",b", R"(["a\"","b"])"}});
    // A token built without properties has no reference.
    EXPECT_FALSE(CsvToken(nullptr).hasReference());
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
