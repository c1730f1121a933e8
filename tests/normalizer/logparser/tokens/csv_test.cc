/*
 * Tests splitCsv on hand-written rows, long separators and quotes, empty separators, and four
 * thousand random rows compared against naiveSplit. naiveSplit restates the rules byte by byte.
 * CsvToken is tested after that, for matching and for reading its properties. The helper split
 * renders splitCsv's result as compact JSON, so every expectation is plain text.
 */
#include <random>

#include "normalizer/logparser/split_csv.h"
#include "normalizer/logparser/tokens/csv_token.h"
#include "token_test_support.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using utils::Dynamic;

// The fields as compact JSON, "null" for NIL.
std::string split(const std::string& text, const char* comma = ",", const char* quote = "\"") {
    // Separator and quote are passed as Dynamic strings of any length.
    const Dynamic fields = splitCsv(text.data(), text.data() + text.size(), Dynamic::String(comma),
                                    Dynamic::String(quote));
    return std::string(utils::toText(fields).view());
}

TEST(SplitCsvTest, DefaultSeparatorAndQuote) {
    struct Case {
        std::string text;
        const char* fields;
    };
    // Blanks before a field are skipped but trailing ones kept, as in " a , b ". A final separator
    // adds an empty field, but "a, " gives only "a". Quoted runs join the unquoted text next to
    // them: "\"a\"\"b\"" gives "ab". An empty quoted pair gives one quote. An unclosed quote, or a
    // blank row, gives null.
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

// For "xaab" with "ab", the separator ends at the last byte, so the fields are "xa" and an empty
// one. In "xab", the separator "ab" and the quote "b" both end at byte 2, and the separator wins.
TEST(SplitCsvTest, LongSeparatorsAndQuotes) {
    EXPECT_EQ(split("a::b", "::"), R"(["a","b"])");
    EXPECT_EQ(split("a:::b", "::"), R"(["a",":b"])");
    EXPECT_EQ(split("xaab", "ab"), R"(["xa",""])");
    EXPECT_EQ(split("''a::b''::c", "::", "''"), R"(["a::b","c"])");
    // The occurrence that ends first wins; on a tie the separator.
    EXPECT_EQ(split("xab", "ab", "b"), R"(["x",""])");
}

// An empty separator or quote is never found, so a row with an empty separator is one field.
TEST(SplitCsvTest, EmptySeparatorOrQuoteNeverOccurs) {
    EXPECT_EQ(split("a,b", ""), R"(["a,b"])");
    EXPECT_EQ(split("a\"b,c", ",", ""), R"(["a\"b","c"])");
    EXPECT_EQ(split("a b", "", ""), R"(["a b"])");
}

// The splitting rules read literally, byte by byte, with no search shortcuts.
std::string naiveSplit(const std::string& text, const std::string& comma,
                       const std::string& quote) {
    // An empty needle never occurs, which matches splitCsv's handling of empty separators and
    // quotes.
    auto occursAt = [&](size_t i, const std::string& needle) {
        return !needle.empty() && text.compare(i, needle.size(), needle) == 0 &&
               i + needle.size() <= text.size();
    };
    // NUL counts as a blank along with tab, newline, carriage return and space.
    auto blank = [](char c) {
        return c == '\0' || c == '\t' || c == '\n' || c == '\r' || c == ' ';
    };
    if (text.empty()) return "null";
    std::vector<std::string> fields;
    std::string pieces;
    bool hasPieces = false;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && blank(text[pos])) ++pos;
        // The first byte at which an occurrence starting at or after pos ends.
        size_t d = std::string::npos;
        bool separator = false;
        // Walks the candidate end byte forward and tests the separator before the quote. So the
        // occurrence that ends first wins, with the separator taking ties, and it must start at or
        // after pos.
        for (size_t last = pos; last < text.size() && d == std::string::npos; ++last) {
            if (comma.size() && last + 1 >= pos + comma.size() &&
                occursAt(last + 1 - comma.size(), comma)) {
                d = last + 1 - comma.size();
                separator = true;
            } else if (quote.size() && last + 1 >= pos + quote.size() &&
                       occursAt(last + 1 - quote.size(), quote)) {
                d = last + 1 - quote.size();
            }
        }
        // When nothing more occurs, the pending pieces or the rest of the text become the last
        // field.
        if (d == std::string::npos) {
            if (hasPieces) {
                fields.push_back(pieces);
                hasPieces = false;
            } else if (pos < text.size()) {
                fields.push_back(text.substr(pos));
            }
            pos = text.size();
            break;
        }
        if (separator) {
            // Pending quoted pieces replace the text before the separator. In "x\"y\"z,w" the
            // pieces are "xy" and the "z" is dropped.
            fields.push_back(hasPieces ? pieces : text.substr(pos, d - pos));
            pieces.clear();
            hasPieces = false;
            pos = d + comma.size();
            // A separator at the very end adds an empty last field, as in "a,".
            if (pos == text.size()) fields.emplace_back();
            continue;
        }
        size_t c = d + quote.size();
        while (c < text.size() && !occursAt(c, quote)) ++c;
        // An opening quote with no closing one makes the whole row null.
        if (c >= text.size()) return "null";
        pieces += text.substr(pos, d - pos);
        // An empty quoted pair contributes the quote string itself: "\"\"" gives "\"".
        pieces +=
            c == d + quote.size() ? quote : text.substr(d + quote.size(), c - d - quote.size());
        hasPieces = true;
        pos = c + quote.size();
    }
    if (hasPieces) fields.push_back(pieces);
    // A row of blanks gives no fields and so gives null.
    if (fields.empty()) return "null";
    Dynamic::List list;
    for (const std::string& field : fields)
        list.emplace_back(Dynamic::String(field.data(), field.size()));
    return std::string(utils::toText(Dynamic(std::move(list))).view());
}

TEST(SplitCsvTest, AgreesWithTheLiteralRulesOnRandomRows) {
    // A fixed seed keeps the rows the same on every run. Rows are up to 11 bytes drawn from an
    // alphabet rich in separator and quote bytes.
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'b', ',', '"', ' ', '\t', ':', '\''};
    // Includes pairs whose occurrences overlap: the quote "b" ends the separator "ab", and the
    // quote "::" contains the separator ":".
    const std::pair<const char*, const char*> texts[] = {
        {",", "\""}, {"::", "\""}, {",", "''"}, {"ab", "b"}, {":", "::"}};
    for (int round = 0; round < 4000; ++round) {
        std::string row(random() % 12, ' ');
        for (char& c : row) c = alphabet[random() % sizeof alphabet];
        for (const auto& [comma, quote] : texts)
            ASSERT_EQ(split(row, comma, quote), naiveSplit(row, comma, quote))
                << "row '" << row << "' comma '" << comma << "' quote '" << quote << "'";
    }
}

// Each row lists the text, the matched part and the value as JSON. Balanced quotes take the whole
// rest, empty text matches with a null value, and an unclosed quote does not match.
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

// csv_comma and csv_quote replace the separator and quote. Non-string values fall back to ',' and
// '"', as the quoted "b,c" shows.
TEST(CsvTokenTest, ReadsItsPropertiesLeniently) {
    const Dynamic semicolons = properties(R"({"csv_comma":";","csv_quote":"'","reference":"r"})");
    checkRows(CsvToken(&semicolons.asDictionary()),
              {{"a;'b;c'", "a;'b;c'", R"(["a","b;c"])"}, {"a;'b", std::nullopt}});
    const Dynamic wrongKinds = properties(R"({"csv_comma":1,"csv_quote":2,"reference":"r"})");
    checkRows(CsvToken(&wrongKinds.asDictionary()), {{"a,\"b,c\"", "a,\"b,c\"", R"(["a","b,c"])"}});
    // An empty quote counts zero times: the token matches and splits without quoting.
    const Dynamic emptyQuote = properties(R"({"csv_quote":"","reference":"r"})");
    checkRows(CsvToken(&emptyQuote.asDictionary()), {{"a\",b", "a\",b", R"(["a\"","b"])"}});
    // A token built without properties has no reference.
    EXPECT_FALSE(CsvToken(nullptr).hasReference());
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
