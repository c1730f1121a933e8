/*
 * Checks the pattern tokens one table at a time. Each token is built from properties that name the
 * reference "r" and is matched against the start of every text. When it matches, checkRows stores
 * the result and compares both the consumed and the stored text with the row. The last test covers
 * references that are missing, empty or not strings, and properties that are absent.
 */
#include "normalizer/logparser/tokens/pattern_tokens.h"

#include "token_test_support.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using utils::Dynamic;

// The properties stay alive until checkRows returns, and the reference "r" makes checkRows store
// every match and read it back under that key.
template <class Token>
void checkPattern(const std::vector<TokenRow>& rows) {
    const Dynamic props = properties(R"({"reference":"r"})");
    Token token(&props.asDictionary());
    checkRows(token, rows);
}

TEST(PatternTokenTest, LiteralConsumesOneCharacter) {
    // Each row consumes exactly one character, from one byte up to four; a newline or an empty
    // text is refused.
    checkPattern<LiteralToken>({
        {"ab", "a"},
        {"[x", "["},
        {",", ","},
        {"\xC3\xA9x", "\xC3\xA9"},                  // two-byte character
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},           // three bytes
        {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80"},  // four bytes
        {"\n", std::nullopt},
        {"", std::nullopt},
    });
}

TEST(PatternTokenTest, TimeAndDateTakeFixedDigitGroups) {
    // Digits are not range-checked, so 99:99:99 passes. Each group needs exactly two digits, and
    // in 12:34:567 the ninth byte is left over.
    checkPattern<TimeHHMMSSToken>({
        {"12:34:567", "12:34:56"},
        {"99:99:99", "99:99:99"},
        {"1:02:03", std::nullopt},
        {"12:34", std::nullopt},
    });
    checkPattern<DateMMDDYYYYToken>({
        {"12/31/2018 x", "12/31/2018"},
        {"99/99/0000", "99/99/0000"},
        {"1/31/2018", std::nullopt},
        {"12-31-2018", std::nullopt},
    });
}

TEST(PatternTokenTest, DurationHasOptionalDaysAndUnits) {
    // The first group takes up to five digits, so 12345 passes and 123456 is refused; two groups
    // are too few.
    checkPattern<DurationToken>({
        {"3d 12:30:45", "3d 12:30:45"},
        {"12h:30m:45s", "12h:30m:45s"},
        {"0:0:0", "0:0:0"},
        {"12345:1:1", "12345:1:1"},
        {"12:30", std::nullopt},
        {"123456:1:1", std::nullopt},
    });
}

TEST(PatternTokenTest, MacAddressKeepsOneSeparator) {
    // Mixed separators and non-hex digits are refused, and a seventh group is left unconsumed.
    checkPattern<MacAddrToken>({
        {"0011.2233.4455", "0011.2233.4455"},
        {"00-11-22-33-44-55", "00-11-22-33-44-55"},
        {"00:1a:2B:33:44:55", "00:1a:2B:33:44:55"},
        {"00:11:22:33:44:55:66", "00:11:22:33:44:55"},
        {"00:11-22-33-44-55", std::nullopt},
        {"0g:11:22:33:44:55", std::nullopt},
    });
}

TEST(PatternTokenTest, NtUserTakesDomainForms) {
    // A name needs two characters and can't start with a dash. An @ with nothing after it isn't
    // consumed, and three backslashes stop the match at DOM.
    checkPattern<NtUserToken>({
        {"a", std::nullopt},
        {"ab", "ab"},
        {"a-b c", "a-b"},
        {"ab@", "ab"},
        {"ab@ x", "ab"},
        {"user@corp.example.com x", "user@corp.example.com"},
        {R"(DOM\user x)", R"(DOM\user)"},
        {R"(DOM\\user)", R"(DOM\\user)"},
        {R"(DOM\\\user)", "DOM"},
        {"-ab", std::nullopt},
    });
}

TEST(PatternTokenTest, WordDashTakesLettersOfAnyScript) {
    // The dot ends the word while dash and underscore don't, so .e is left over; Cyrillic letters
    // count as letters.
    checkPattern<WordDashToken>({
        {"ab-c_d.e", "ab-c_d"},
        {"ab c", "ab"},
        {"ab/c", "ab"},
        {"\xD0\xBF\xD1\x80\xD0\xB8-1 x", "\xD0\xBF\xD1\x80\xD0\xB8-1"},
        {".a", std::nullopt},
    });
}

TEST(PatternTokenTest, ReferenceThatIsNotAStringStoresNothing) {
    // An empty or numeric reference counts as none, as does a null properties pointer.
    for (const char* json : {"{}", R"({"reference":""})", R"({"reference":5})"}) {
        const Dynamic props = properties(json);
        LiteralToken token(&props.asDictionary());
        EXPECT_FALSE(token.hasReference()) << json;
    }
    LiteralToken withoutProperties(nullptr);
    EXPECT_FALSE(withoutProperties.hasReference());
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
