#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "normalizer/logparser/text_parse_tree.h"
#include "normalizer/logparser/tokens/csv_token.h"
#include "normalizer/logparser/tokens/end_token.h"
#include "normalizer/logparser/tokens/format_token.h"
#include "normalizer/logparser/tokens/pattern_tokens.h"
#include "normalizer/logparser/tokens/rest_token.h"
#include "normalizer/logparser/tokens/until_token.h"
#include "normalizer/logparser/tokens/word_token.h"
#include "normalizer/support/fake_formula.h"
#include "normalizer/support/record_context.h"
#include "values/json_reader.h"
#include "values/value_text.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using normalizer::testing::FakeFormula;
using normalizer::testing::RecordContext;
using utils::Dynamic;

// Matches a fixed text ("" matches everywhere without consuming) and stores it through
// storeCapturedText; counts its stores so a test can see which tokens stored.
class FixedToken : public TextParseTreeNode {
  public:
    FixedToken(std::string text, std::string reference, std::vector<std::string>* log = nullptr)
        : text_(std::move(text)), reference_(reference.c_str()), log_(log) {}

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext&) const override {
        if (static_cast<size_t>(end - begin) < text_.size() ||
            std::string(begin, text_.size()) != text_)
            return {false, begin};
        return {true, begin + text_.size()};
    }
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override {
        if (log_) log_->push_back(text_);
        storeCapturedText(context, reference_, begin, end);
    }
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    std::string text_;
    utils::DictionaryKey reference_;
    std::vector<std::string>* log_;
};

class ThrowingToken : public FixedToken {
  public:
    ThrowingToken() : FixedToken("", "") {}
    MatchResult match(const char*, const char*, AbstractNormalizationContext&) const override {
        throw std::runtime_error("boom");
    }
};

// Matches like FixedToken and throws when it stores.
class ThrowingStoreToken : public FixedToken {
  public:
    explicit ThrowingStoreToken(std::string text) : FixedToken(std::move(text), "z") {}
    void store(const char*, const char*, AbstractNormalizationContext&) const override {
        throw std::runtime_error("store");
    }
};

// Builds small trees by hand: tokens are owned here, linked with link().
class WalkTest : public ::testing::Test {
  protected:
    TextParseTreeNode& add(std::unique_ptr<TextParseTreeNode> token) {
        tokens.push_back(std::move(token));
        return *tokens.back();
    }
    TextParseTreeNode& format() { return add(std::make_unique<FormatToken>()); }
    TextParseTreeNode& fixed(std::string text, std::string reference = "") {
        return add(std::make_unique<FixedToken>(std::move(text), std::move(reference), &stores));
    }
    TextParseTreeNode& end(const char* name) {
        Dynamic::Dictionary properties;
        Dynamic::Dictionary formula;
        formula.insert(Dynamic::String("name"), Dynamic(name));
        properties.insert(Dynamic::String("formula"), Dynamic(std::move(formula)));
        return add(
            std::make_unique<EndToken>(&properties, normalizer::testing::fakeFormulaMaker()));
    }
    // A real token made from JSON properties.
    template <class Token>
    TextParseTreeNode& token(const std::string& json) {
        Dynamic seed;
        const Dynamic props = utils::parseJson(json.data(), json.size(), seed, false);
        return add(std::make_unique<Token>(&props.asDictionary()));
    }
    static void link(TextParseTreeNode& parent, TextParseTreeNode& child) {
        parent.addChild(child);
    }

    // The name of the END token reached, or "none".
    std::string walk(const TextParseTreeNode& root, const std::string& body) {
        RecordContext context(record);
        const FormulaProgram* program = root.parse(body.data(), body.data() + body.size(), context);
        if (!program) return "none";
        return static_cast<const FakeFormula*>(program)
            ->value.asDictionary()
            .findValue(Dynamic::String("name"))
            ->asString()
            .toStdString();
    }
    std::string recordText() const { return utils::toStdString(record); }

    std::vector<std::unique_ptr<TextParseTreeNode>> tokens;
    std::vector<std::string> stores;
    Dynamic::Dictionary record;
};

TEST_F(WalkTest, FormatThenEndMatchesOnlyBlankBodies) {
    auto& root = format();
    link(root, end("e"));
    struct Case {
        std::string body;
        std::string reached;
    };
    const Case cases[] = {
        {"", "e"},        {"  \t\r\n", "e"}, {std::string("\0\0", 2), "e"},
        {"x", "none"},    {" \v", "none"},   {" \f", "none"},
        {"\x80", "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(walk(root, c.body), c.reached) << c.body;
}

TEST_F(WalkTest, PathMustEndInAnEndToken) {
    auto& root = format();
    link(root, fixed("ab", "x"));
    EXPECT_EQ(walk(root, "ab"), "none");
    EXPECT_EQ(recordText(), "{}");
}

TEST_F(WalkTest, FirstChildReachingAnEndWinsAndFailedBranchesStoreNothing) {
    auto& root = format();
    auto& a = fixed("ab", "first");
    auto& deadEnd = fixed("cd", "dead");
    auto& a2 = fixed("ab", "second");
    auto& c = fixed("cd", "c");
    auto& later = fixed("ab", "later");
    link(root, a);
    link(a, deadEnd);  // matches but has no END below it
    link(root, a2);
    link(a2, c);
    link(c, end("second"));
    link(root, later);
    link(later, end("later"));
    EXPECT_EQ(walk(root, "ab cd"), "second");
    EXPECT_EQ(recordText(), R"({"second":"ab","c":"cd"})");
    // Stores run from the END token upward.
    EXPECT_EQ(stores, (std::vector<std::string>{"cd", "ab"}));
}

TEST_F(WalkTest, SharedReferenceJoinsTextsInMessageOrder) {
    auto& root = format();
    auto& first = fixed("one", "x");
    auto& second = fixed("two", "x");
    link(root, first);
    link(first, second);
    link(second, end("e"));

    EXPECT_EQ(walk(root, " one  two "), "e");
    EXPECT_EQ(recordText(), R"({"x":"one two"})");

    record.clear();
    record.insert(Dynamic::String("x"), Dynamic("old"));
    EXPECT_EQ(walk(root, "one two"), "e");
    EXPECT_EQ(recordText(), R"({"x":"one two old"})");

    record.clear();
    record.insert(Dynamic::String("x"), Dynamic(int64_t{5}));
    EXPECT_EQ(walk(root, "one two"), "e");
    EXPECT_EQ(recordText(), R"({"x":"one two"})");
}

TEST_F(WalkTest, LoopingTokenJoinsItsTextsAsStoresOneByOneWould) {
    // WORD loops over the words of the body; UNTIL takes a piece WORD cannot and overwrites what
    // the words after it stored, and the words before it join in front of its text.
    auto& root = format();
    auto& word = token<WordToken>(R"({"reference":"x"})");
    auto& until = token<UntilToken>(R"({"value":";","reference":"x"})");
    link(root, word);
    link(word, word);
    link(word, until);
    link(until, word);
    link(word, end("e"));
    std::string words;
    for (int i = 0; i < 30000; ++i) words += std::string(1, static_cast<char>('a' + i % 26)) + " ";
    struct Case {
        std::string body;
        const char* old;  // the STRING "x" holds before the walk, or null
        std::string expected;
    };
    const Case cases[] = {
        {"a b c", nullptr, "a b c"},
        {"a -b; c", "old", "a -b"},
        {words, nullptr, words.substr(0, words.size() - 1)},
        {words, "old", words + "old"},
        {words + "-q; w v", "old", words + "-q"},
    };
    for (const Case& c : cases) {
        record.clear();
        if (c.old) record.insert(Dynamic::String("x"), Dynamic(c.old));
        ASSERT_EQ(walk(root, c.body), "e");
        const auto text = record.findValue(Dynamic::String("x"))->asString().view();
        // Compared as a whole, reported by size and tail: the texts are long.
        EXPECT_TRUE(text == c.expected)
            << text.size() << " bytes ending '"
            << text.substr(text.size() - std::min<size_t>(12, text.size())) << "', body ending '"
            << c.body.substr(c.body.size() - 8) << "'";
    }
}

TEST_F(WalkTest, TokenWithoutReferenceMatchesAndStoresNothing) {
    auto& root = format();
    auto& word = fixed("ab");
    link(root, word);
    link(word, end("e"));
    EXPECT_EQ(walk(root, "ab"), "e");
    EXPECT_TRUE(stores.empty());
    EXPECT_EQ(recordText(), "{}");
}

// The walk's root is asked whether it stores (no parent added it); the tokens below it answered
// when they were added, each for itself.
TEST_F(WalkTest, WalkFromACapturingTokenStoresItAndOnlyTheCapturingOnesBelow) {
    auto& root = fixed("ab", "x");
    auto& plain = fixed("cd");
    auto& capturing = fixed("ef", "y");
    link(root, plain);
    link(plain, capturing);
    link(capturing, end("e"));
    EXPECT_EQ(walk(root, "ab cd ef"), "e");
    EXPECT_EQ(recordText(), R"({"y":"ef","x":"ab"})");
    EXPECT_EQ(stores, (std::vector<std::string>{"ef", "ab"}));
}

TEST_F(WalkTest, TokenReenteredAtTheSamePositionCountsAsNotMatched) {
    // An empty-matching token that lists itself first would otherwise recurse forever.
    auto& root = format();
    auto& loop = fixed("", "x");
    link(root, loop);
    link(loop, loop);
    link(loop, end("e"));
    EXPECT_EQ(walk(root, "  "), "e");
    EXPECT_EQ(recordText(), R"({"x":""})");

    // A zero-consuming cycle through two tokens and back to the root, with no way out.
    auto& root2 = format();
    auto& a = fixed("");
    auto& b = fixed("");
    link(root2, a);
    link(a, b);
    link(b, a);
    link(b, root2);
    EXPECT_EQ(walk(root2, "abc"), "none");
}

TEST_F(WalkTest, ConsumingCycleIsFollowedEveryTurn) {
    // Re-entering a token at a later position is allowed: the cycle consumes input.
    auto& root = format();
    auto& ab = fixed("ab", "x");
    link(root, ab);
    link(ab, ab);
    link(ab, end("e"));
    EXPECT_EQ(walk(root, "ab ab ab"), "e");
    EXPECT_EQ(recordText(), R"({"x":"ab ab ab"})");
}

TEST_F(WalkTest, LargestBodyThroughASelfLoopDoesNotExhaustTheStack) {
    // One LITERAL per byte: the path grows to one token per byte of the largest accepted body.
    auto& root = format();
    auto& one = token<LiteralToken>("{}");
    link(root, one);
    link(one, one);
    link(one, end("e"));
    const std::string body(59999, 'x');
    EXPECT_EQ(walk(root, body), "e");
    // Without an END token the walk backtracks through the whole path and fails.
    auto& root2 = format();
    auto& loop = token<LiteralToken>("{}");
    link(root2, loop);
    link(loop, loop);
    EXPECT_EQ(walk(root2, body), "none");
}

TEST_F(WalkTest, AssigningTokensLeaveTheEarliestValue) {
    // Stores run from the END token upward and UNTIL overwrites, so the first UNTIL wins.
    auto& root = format();
    auto& first = token<UntilToken>(R"({"value":";","reference":"x"})");
    auto& second = token<UntilToken>(R"({"value":";","reference":"x"})");
    auto& word = token<WordToken>(R"({"reference":"w"})");
    link(root, first);
    link(first, second);
    link(second, word);
    link(word, end("e"));
    EXPECT_EQ(walk(root, "a; b; c"), "e");
    EXPECT_EQ(recordText(), R"({"x":"a","w":"c"})");
}

TEST_F(WalkTest, SelfListingTokensThatMatchAnEmptyRestEnd) {
    auto& root = format();
    auto& rest = token<RestToken>(R"({"reference":"x"})");
    auto& csv = token<CsvToken>(R"({"reference":"x"})");
    link(root, rest);
    link(rest, rest);
    link(rest, csv);
    link(csv, csv);
    link(csv, rest);
    EXPECT_EQ(walk(root, "a,b"), "none");
    // The inner REST (at the end) and CSV each take an empty rest; a REST or CSV already on the
    // path at that position is not tried again.
    link(csv, end("e"));
    EXPECT_EQ(walk(root, "a,b"), "e");
    // CSV stores NIL, the inner REST turns it into "", the outer one puts "a,b" and a space before.
    EXPECT_EQ(recordText(), R"({"x":"a,b "})");
}

TEST_F(WalkTest, ExceptionsOfTokensPassThrough) {
    auto& root = format();
    link(root, add(std::make_unique<ThrowingToken>()));
    EXPECT_THROW(walk(root, "a"), std::runtime_error);
}

TEST_F(WalkTest, StoresMadeBeforeAStoreThrowsStay) {
    // The stores run from the END token upward: "b" and "a" are stored (and joined in front of
    // the old text) before the token nearest FORMAT throws.
    auto& root = format();
    auto& first = add(std::make_unique<ThrowingStoreToken>("t"));
    auto& a = fixed("a", "x");
    auto& b = fixed("b", "x");
    link(root, first);
    link(first, a);
    link(a, b);
    link(b, end("e"));
    record.insert(Dynamic::String("x"), Dynamic("old"));
    EXPECT_THROW(walk(root, "t a b"), std::runtime_error);
    EXPECT_EQ(recordText(), R"({"x":"a b old"})");
}

TEST_F(WalkTest, EndTokenRefusesChildrenAndBadFormulas) {
    auto& e = end("e");
    try {
        e.addChild(format());
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "EndToken::addChild, EndToken should not have any child.");
    }
    try {
        EndToken token(nullptr, normalizer::testing::fakeFormulaMaker());
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "makeFormulaAst, formula has inacceptable format: 'NIL', expected type: "
                     "'Dictionary'");
    }
}

TEST(TextParseTreeTest, RootMustBeInTheMap) {
    TokenMap tokens;
    tokens.emplace(1, std::make_unique<FormatToken>());
    TextParseTree tree(std::move(tokens), 1);
    EXPECT_EQ(&tree.root(), tree.tokens().at(1).get());
    try {
        TextParseTree missing(TokenMap{}, 1);
        FAIL() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid map<K, T> key");
    }
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
