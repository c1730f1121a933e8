/*
 * Checks the word, number, rest, until and string tokens. Tables of texts give what each match
 * consumes and what store leaves under "r". Separate tests cover how store treats an entry that
 * already exists and which properties the until token refuses at construction. Word tokens run in
 * literal mode when "value" is a string and in pattern mode otherwise.
 */
#include "normalizer/logparser/tokens/number_token.h"
#include "normalizer/logparser/tokens/rest_token.h"
#include "normalizer/logparser/tokens/string_token.h"
#include "normalizer/logparser/tokens/until_token.h"
#include "normalizer/logparser/tokens/word_token.h"
#include "token_test_support.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using utils::Dynamic;

// Like checkPattern, but the properties are given per test. A row's third string, when present, is
// the stored text wherever it differs from the consumed text.
template <class Token>
void check(const std::string& json, const std::vector<TokenRow>& rows) {
    const Dynamic props = properties(json);
    Token token(&props.asDictionary());
    checkRows(token, rows);
}

TEST(WordTokenTest, LiteralModeComparesExactBytes) {
    // Literal mode is a case-sensitive prefix test with no word boundary: abcdef gives abc, and a
    // text shorter than the literal fails.
    check<WordToken>(R"({"value":"abc","reference":"r"})", {
                                                               {"abc def", "abc"},
                                                               {"abcdef", "abc"},
                                                               {"ab", std::nullopt},
                                                               {"ABC", std::nullopt},
                                                               {"", std::nullopt},
                                                           });
    // The literal may be punctuation as well as letters.
    check<WordToken>(R"({"value":"]:","reference":"r"})", {{"]: x", "]:"}});
    // Up to 8 bytes are compared at once where 8 bytes of text are left: literals around that
    // length, texts that end at or just after the literal, a difference in each part.
    check<WordToken>(R"({"value":"password","reference":"r"})", {
                                                                    {"password", "password"},
                                                                    {"password for", "password"},
                                                                    {"passwore for", std::nullopt},
                                                                    {"Password for", std::nullopt},
                                                                    {"passwor", std::nullopt},
                                                                });
    // This literal is seven bytes, one short of eight. invalidate still yields invalid, since only
    // the prefix is compared.
    check<WordToken>(R"({"value":"invalid","reference":"r"})", {
                                                                   {"invalid", "invalid"},
                                                                   {"invalid user", "invalid"},
                                                                   {"invalidate", "invalid"},
                                                                   {"invaliD user", std::nullopt},
                                                               });
    // This literal is twelve bytes, longer than one block of eight. A text one byte short fails,
    // as does a text that differs at the first or the last byte.
    check<WordToken>(R"({"value":"disconnected","reference":"r"})",
                     {
                         {"disconnected", "disconnected"},
                         {"disconnected by", "disconnected"},
                         {"disconnecteD by", std::nullopt},
                         {"disconnectes", std::nullopt},
                         {"Disconnected by", std::nullopt},
                         {"disconnecte", std::nullopt},
                     });
    // A one-byte literal is followed by more than eight bytes, both where it matches and where it
    // doesn't.
    check<WordToken>(R"({"value":"x","reference":"r"})",
                     {{"x", "x"}, {"x and more than 8", "x"}, {"y and more than 8", std::nullopt}});
}

TEST(WordTokenTest, PatternModeTakesUnicodeLettersNumbersAndUnderscore) {
    // A word may start with an underscore or a letter but not with a dash.
    const std::vector<TokenRow> rows = {
        {"h\xC3\xA9llo w\xC3\xB6rld", "h\xC3\xA9llo"},
        {"_a1-b", "_a1"},
        {"ab\xE2\x82\xAC", "ab"},                      // the euro sign is no letter
        {"\xD9\xA1\xD9\xA2x y", "\xD9\xA1\xD9\xA2x"},  // Arabic-Indic digits are numbers
        {"ab\x80", "ab"},                              // a stray continuation byte
        {"-x", std::nullopt},
        {"", std::nullopt},
    };
    // Pattern mode is chosen both without a value and with a value that is not a string, so both
    // calls share one table.
    check<WordToken>(R"({"reference":"r"})", rows);
    check<WordToken>(R"({"value":5,"reference":"r"})", rows);
}

TEST(NumberTokenTest, TakesOptionalMinusAndAsciiDigits) {
    // Only ASCII digits after an optional leading minus are taken. 3.14 stops at the dot, a bare
    // minus or a plus fails, and leading zeros are kept.
    check<NumberToken>(R"({"reference":"r"})", {
                                                   {"-12ab", "-12"},
                                                   {"3.14", "3"},
                                                   {"007", "007"},
                                                   {"-", std::nullopt},
                                                   {"+5", std::nullopt},
                                                   {"-x", std::nullopt},
                                                   {"\xD9\xA3", std::nullopt},
                                                   {"", std::nullopt},
                                               });
}

TEST(RestTokenTest, TakesEverythingAndStoresItWithoutTrailingBlanks) {
    // Rest consumes everything, NUL included. From what it stores it strips trailing space, tab,
    // CR, LF and NUL, but it keeps a vertical tab. An empty text still matches and stores the
    // empty string.
    check<RestToken>(R"({"reference":"r"})",
                     {
                         {std::string("abc \t\r\n\0", 8), std::string("abc \t\r\n\0", 8), "abc"},
                         {"", "", ""},
                         {"abc\v", "abc\v"},
                         {"a b", "a b"},
                     });
}

TEST(RestTokenTest, EmptyRestBeforeAnExistingStringLeavesASpace) {
    // Storing an empty rest where "r" already holds old leaves " old": the existing string gets a
    // leading space instead of being replaced.
    const Dynamic props = properties(R"({"reference":"r"})");
    RestToken token(&props.asDictionary());
    Dynamic::Dictionary record;
    record.insert(Dynamic::String("r"), Dynamic("old"));
    normalizer::testing::RecordContext context(record);
    const char* empty = "";
    token.store(empty, empty, context);
    EXPECT_EQ(record.findValue(Dynamic::String("r"))->asString().view(), " old");
}

TEST(UntilTokenTest, ConsumesTheStopStringAndStoresWhatPrecedesIt) {
    // Until matches only if the stop string occurs. It consumes through the first occurrence and
    // stores the text before it, blanks kept; a stop at the very start stores nothing at all.
    check<UntilToken>(R"({"value":";","reference":"r"})", {
                                                              {"key;rest", "key;", "key"},
                                                              {";rest", ";", "<none>"},
                                                              {"a b ;", "a b ;", "a b "},
                                                              {"abc", std::nullopt},
                                                              {"", std::nullopt},
                                                          });
    // The first :: in a:::b starts at offset 1, so a:: is consumed, a is stored and :b is left.
    check<UntilToken>(R"({"value":"::","reference":"r"})", {{"a:::b", "a::", "a"}});
}

TEST(UntilTokenTest, OverwritesTheEntry) {
    // Unlike the empty rest above, until replaces the old value outright.
    const Dynamic props = properties(R"({"value":";","reference":"r"})");
    UntilToken token(&props.asDictionary());
    Dynamic::Dictionary record;
    record.insert(Dynamic::String("r"), Dynamic("old"));
    normalizer::testing::RecordContext context(record);
    const std::string text = "new;";
    token.store(text.data(), text.data() + text.size(), context);
    EXPECT_EQ(record.findValue(Dynamic::String("r"))->asString().view(), "new");
}

// A missing reference is accepted. {"reference":5} fails on the reference cast even though value
// is missing too, so the reference is read before the value.
TEST(UntilTokenTest, RefusesMissingOrBadProperties) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"reference":"r"})",
         "QZ Linq: can't query element: value, reason: LinqCollection<Dynamic::Dictionary>: the "
         "element doesn't exist."},
        {R"({"value":5})", "Can't cast from NUMBER to STRING"},
        {R"({"value":""})", "Token UNTIL must be parametrized with non-empty stop-string."},
        {R"({"reference":5})", "Can't cast from NUMBER to STRING"},
        {R"({"value":";"})", "no error"},
    };
    for (const Case& c : cases) {
        const Dynamic props = properties(c.json);
        // buildError returns the runtime_error text that the construction throws, or "no error".
        EXPECT_EQ(buildError([&] { UntilToken token(&props.asDictionary()); }), c.error) << c.json;
    }
}

TEST(StringTokenTest, RunsToTheNextTerminator) {
    // Space, form feed and NUL end the string, but a vertical tab does not. Invalid UTF-8 bytes
    // are kept, and a leading space gives no match.
    check<StringToken>(R"({"reference":"r"})", {
                                                   {"abc def", "abc"},
                                                   {"a\vb c", "a\vb"},
                                                   {"a\fb", "a"},
                                                   {"\xC3\xA9\xFF x", "\xC3\xA9\xFF"},
                                                   {std::string("ab\0c", 4), "ab"},
                                                   {" a", std::nullopt},
                                                   {"", std::nullopt},
                                               });
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
