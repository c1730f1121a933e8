// Glob patterns of the replace builtin: their regular-expression text, their load-time errors, and
// replacement through the linear-time engine checked against the standard engine's iterator over
// the same regular-expression text.
#include "qzinterpreter/vm/glob_pattern.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "support/thrown_text.h"

namespace zv::siem::qzinterpreter {
namespace {

using utils::DynamicString;

struct GlobCase {
    const char* glob;
    const char* regexOrError;
};

const GlobCase kGlobCases[] = {
    {"a*", "a.+"},
    {"*a", ".*?a"},
    {"a?c", "a.c"},
    {"a.b", "a\\.b"},
    {"[!abc]", "[^abc]"},
    {"[abc]x", "[abc]x"},
    {"[]x]", "[]x]"},
    {"[!]", "[^]"},
    {"[a", "\\[a"},
    {"a[", "a\\["},
    {"\\*", "\\*"},
    {"\\]", "\\]"},
    {"$(+^{|})", "\\$\\(\\+\\^\\{\\|\\}\\)"},
    {"a-]", "a-]"},
    {"[a\\]b]", "[a\\]b]"},
    {"ab\\", "error: Unexpected end of Glob Expression: unescaped backslash is encountered."},
    {"\\a", "error: Only Glob Special Charactiers may be esacped."},
};

TEST(GlobPatternTest, TranslatesGlobsIntoRegexText) {
    for (const GlobCase& c : kGlobCases) {
        std::string got;
        try {
            got = GlobPattern(DynamicString(c.glob)).regexText();
        } catch (const std::runtime_error& e) {
            got = std::string("error: ") + e.what();
        }
        EXPECT_EQ(got, c.regexOrError) << c.glob;
    }
}

TEST(GlobPatternTest, BackwardRangeRaisesTheLibraryError) {
    std::string expected = "no error";
    try {
        std::regex("[z-a]", std::regex::ECMAScript | std::regex::nosubs | std::regex::optimize);
    } catch (const std::regex_error& e) {
        expected = e.what();
    }
    EXPECT_NE(expected, "no error");
    EXPECT_EQ(zv::siem::testing::thrownText<std::regex_error>(
                  [] { GlobPattern{DynamicString("[z-a]")}; }),
              expected);
}

TEST(GlobPatternTest, TextEndsAtTheFirstNul) {
    const DynamicString glob("a\0*", 3);
    EXPECT_EQ(GlobPattern(glob).regexText(), "a");
}

// The standard library's own iteration over the regex text: the reference for every result.
std::string replaceByStandardEngine(const std::string& glob, const std::string& text,
                                    const std::string& replacement, uint64_t limit) {
    const std::regex re(globToRegexText(glob.data(), glob.size()),
                        std::regex::ECMAScript | std::regex::nosubs | std::regex::optimize);
    std::string out;
    size_t copied = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; limit > 0 && it != end;
         ++it, --limit) {
        out.append(text, copied, it->position(0) - copied);
        out += replacement;
        copied = it->position(0) + it->length(0);
    }
    return out + text.substr(copied);
}

std::string replace(const GlobPattern& pattern, const std::string& text, uint64_t limit) {
    return std::string(
        pattern.replace(DynamicString(text.data(), text.size()), DynamicString("<>"), limit)
            .view());
}

struct ReplaceCase {
    const char* glob;
    const char* text;
    uint64_t limit;
    const char* expected;
};

const ReplaceCase kReplaceCases[] = {
    {"-", "a-b-c", 5, "a<>b<>c"},        {"-", "a-b-c", 1, "a<>b-c"},
    {"", "abc", 3, "<>a<>b<>c"},         {"*", "ab\ncd", 5, "<>\n<>"},
    {"a*b", "xaybzb", 5, "x<>zb"},       {"a*", "xa12\nab", 5, "x<>\n<>"},
    {"?", "a\r\xc3\xa9", 9, "<>\r<><>"}, {"[!a]", "abca", 9, "a<><>a"},
    {"[!]", "a\n", 9, "<><>"},           {"[]x]", "]x]", 9, "]x]"},
    {"[[:digit:]]", "a1]", 9, "a<>]"},   {"x", "none here", 9, "none here"},
};

TEST(GlobPatternTest, ReplacesMatchesLeftToRight) {
    for (const ReplaceCase& c : kReplaceCases) {
        const GlobPattern pattern{DynamicString(c.glob)};
        EXPECT_EQ(replace(pattern, c.text, c.limit), c.expected) << c.glob << " on " << c.text;
        EXPECT_EQ(replace(pattern, c.text, c.limit),
                  replaceByStandardEngine(c.glob, c.text, "<>", c.limit))
            << c.glob;
    }
}

TEST(GlobPatternTest, PlainGlobsUseTheLinearEngine) {
    for (const char* glob : {"a*b*c", "[!a-c]?*", "", "[^]", "\\[x\\]"}) {
        EXPECT_TRUE(GlobPattern(DynamicString(glob)).isLinear()) << glob;
    }
    // Classes the standard grammar reads with another shape than the glob.
    for (const char* glob : {"[]x]", "[[:alpha:]]", "[a\\\\]b]"}) {
        EXPECT_FALSE(GlobPattern(DynamicString(glob)).isLinear()) << glob;
    }
}

// Random globs and texts over a small alphabet, line ends and a high byte included; the glob's
// classes, stars and marks meet texts where matches overlap, nest and cross lines.
TEST(GlobPatternTest, LinearEngineAgreesWithTheStandardOne) {
    const std::string globBytes = "ab*?-\n[]!\\\xe9";
    const std::string textBytes = "ab-\n\r\xe9]";
    std::mt19937 random(20261214);
    int compared = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string glob;
        for (int i = random() % 7; i > 0; --i) glob += globBytes[random() % globBytes.size()];
        std::string text;
        for (int i = random() % 12; i > 0; --i) text += textBytes[random() % textBytes.size()];
        std::unique_ptr<GlobPattern> pattern;
        try {
            pattern = std::make_unique<GlobPattern>(DynamicString(glob.data(), glob.size()));
        } catch (const std::exception&) {
            continue;
        }
        const uint64_t limit = 1 + random() % 4;
        ASSERT_EQ(replace(*pattern, text, limit), replaceByStandardEngine(glob, text, "<>", limit))
            << "glob '" << glob << "' text '" << text << "'";
        ++compared;
    }
    EXPECT_GT(compared, 1000);
}

// The standard engine recurses once per character and would overflow the stack here.
TEST(GlobPatternTest, LongTextMatchesWithoutRecursion) {
    const GlobPattern pattern{DynamicString("a*b")};
    std::string text(1 << 20, 'a');
    text += 'b';
    EXPECT_EQ(replace(pattern, text, 1), "<>");
    const GlobPattern stars{DynamicString("*a*b*c*d*")};
    EXPECT_EQ(replace(stars, std::string(100000, 'x'), 1), std::string(100000, 'x'));
    // One match per byte: the result grows geometrically, not by one copy per match.
    const GlobPattern empty{DynamicString("")};
    EXPECT_EQ(replace(empty, std::string(200000, 'x'), 200000).size(), 600000u);
}

}  // namespace
}  // namespace zv::siem::qzinterpreter
