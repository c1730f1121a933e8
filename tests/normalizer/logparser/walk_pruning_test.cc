// The walk that skips given-up (token, position) pairs against the plain recursive walk: on many
// generated trees (cycles, tokens that match without consuming, siblings that match the same text)
// and bodies, both reach the same END token, store the same values in the same order, and the walk
// over a tree that reports its attempts makes exactly the attempts of the plain walk. The pruned
// walk's match calls stay within (child links) x (positions) + 1; the hostile trees of the
// regression rows show it on bodies where the plain walk takes exponential time.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "normalizer/logparser/blank_bytes.h"
#include "normalizer/logparser/tokens/csv_token.h"
#include "normalizer/logparser/tokens/end_token.h"
#include "normalizer/logparser/tokens/format_token.h"
#include "normalizer/logparser/tokens/hostname_token.h"
#include "normalizer/logparser/tokens/number_token.h"
#include "normalizer/logparser/tokens/pattern_tokens.h"
#include "normalizer/logparser/tokens/rest_token.h"
#include "normalizer/logparser/tokens/string_token.h"
#include "normalizer/logparser/tokens/token_test_support.h"
#include "normalizer/logparser/tokens/until_token.h"
#include "normalizer/logparser/tokens/word_token.h"
#include "normalizer/support/fake_formula.h"
#include "normalizer/support/record_context.h"
#include "values/value_text.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using normalizer::testing::FakeFormula;
using normalizer::testing::RecordContext;
using utils::Dynamic;

// What one walk did: its match attempts and stores, in order, as "id@offset" texts.
struct Log {
    std::vector<std::string> attempts;
    std::vector<std::string> stores;
    // A walk that makes more attempts than this is stopped (the plain walk can be exponential).
    size_t attemptLimit = SIZE_MAX;
};

struct TooLong {};

// A token of the tree under test: it forwards to a real token, logs each attempt and store, and
// says that it reports its attempts when the shared flag is set (as a tracer does).
class LoggedToken : public TextParseTreeNode {
  public:
    LoggedToken(int id, std::unique_ptr<TextParseTreeNode> inner, Log*& log, const bool& reports)
        : id_(id), inner_(std::move(inner)), log_(log), reports_(reports) {}

    MatchResult match(const char* begin, const char* end,
                      AbstractNormalizationContext& context) const override {
        if (log_->attempts.size() == log_->attemptLimit) throw TooLong{};
        log_->attempts.push_back(tag(begin));
        return inner_->match(begin, end, context);
    }
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override {
        log_->stores.push_back(tag(begin) + "-" + std::to_string(end - begin));
        inner_->store(begin, end, context);
    }
    bool hasReference() const override { return inner_->hasReference(); }
    const FormulaProgram* formula() const override { return inner_->formula(); }
    bool reportsMatchAttempts() const override { return reports_; }

    // The body the walk is over; offsets in the log are counted from it.
    static inline const char* body = nullptr;

  private:
    std::string tag(const char* at) const {
        return std::to_string(id_) + "@" + std::to_string(at - body);
    }

    int id_;
    std::unique_ptr<TextParseTreeNode> inner_;
    Log*& log_;
    const bool& reports_;
};

// The walk as first written: recursive, one call per token tried, the path kept for the re-entry
// rule only, nothing remembered between tries.
const FormulaProgram* plainParse(
    const TextParseTreeNode& node, const char* from, const char* end,
    AbstractNormalizationContext& context,
    std::vector<std::pair<const TextParseTreeNode*, const char*>>& path) {
    const char* at = skipBlanks(from, end);
    for (const auto& [onPath, position] : path)
        if (onPath == &node && position == at) return nullptr;
    const MatchResult result = node.match(at, end, context);
    if (!result.matched) return nullptr;
    if (node.children().empty()) return node.formula();
    path.emplace_back(&node, at);
    for (const TextParseTreeNode* child : node.children()) {
        if (const FormulaProgram* program =
                plainParse(*child, result.position, end, context, path)) {
            if (node.hasReference()) node.store(at, result.position, context);
            path.pop_back();
            return program;
        }
    }
    path.pop_back();
    return nullptr;
}

// One tree of logged tokens, built by hand.
class Tree {
  public:
    TextParseTreeNode& add(std::unique_ptr<TextParseTreeNode> inner) {
        tokens_.push_back(std::make_unique<LoggedToken>(static_cast<int>(tokens_.size()),
                                                        std::move(inner), log_, reports_));
        return *tokens_.back();
    }
    template <class Token>
    TextParseTreeNode& token(const std::string& json) {
        const Dynamic props = properties(json);
        return add(std::make_unique<Token>(&props.asDictionary()));
    }
    TextParseTreeNode& end(const std::string& name) {
        const Dynamic props = properties(R"({"formula":{"name":")" + name + R"("}})");
        return add(std::make_unique<EndToken>(&props.asDictionary(),
                                              normalizer::testing::fakeFormulaMaker()));
    }
    void link(TextParseTreeNode& parent, TextParseTreeNode& child) {
        parent.addChild(child);
        ++links_;
    }
    TextParseTreeNode& root() { return *tokens_.front(); }
    size_t links() const { return links_; }
    size_t size() const { return tokens_.size(); }
    TextParseTreeNode& at(size_t i) { return *tokens_[i]; }

    // What a walk over the body left: the END reached, the record, and the log.
    struct Outcome {
        std::string reached;
        std::string record;
        Log log;
        bool stopped = false;
    };
    Outcome walk(const std::string& body, bool reports, bool plain,
                 size_t attemptLimit = SIZE_MAX) {
        Outcome outcome;
        outcome.log.attemptLimit = attemptLimit;
        log_ = &outcome.log;
        reports_ = reports;
        LoggedToken::body = body.data();
        Dynamic::Dictionary record;
        record.insert(Dynamic::String("x"), Dynamic("old"));
        RecordContext context(record);
        const char* begin = body.data();
        const char* end = begin + body.size();
        const FormulaProgram* program = nullptr;
        try {
            std::vector<std::pair<const TextParseTreeNode*, const char*>> path;
            program = plain ? plainParse(root(), begin, end, context, path)
                            : root().parse(begin, end, context);
        } catch (const TooLong&) {
            outcome.stopped = true;
        }
        outcome.reached = program ? static_cast<const FakeFormula*>(program)
                                        ->value.asDictionary()
                                        .findValue(Dynamic::String("name"))
                                        ->asString()
                                        .toStdString()
                                  : "none";
        outcome.record = utils::toStdString(record);
        return outcome;
    }

  private:
    std::vector<std::unique_ptr<LoggedToken>> tokens_;
    size_t links_ = 0;
    Log* log_ = nullptr;
    bool reports_ = false;
};

// The bound of the pruned walk: each (token, position) pair joins the path at most once and then
// tries each of its children once.
size_t attemptBound(const Tree& tree, const std::string& body) {
    return 1 + tree.links() * (body.size() + 1);
}

// A token that matches everywhere without consuming and stores the empty text.
class EmptyToken : public TextParseTreeNode {
  public:
    explicit EmptyToken(const char* reference) : reference_(reference) {}
    MatchResult match(const char* begin, const char*,
                      AbstractNormalizationContext&) const override {
        return {true, begin};
    }
    void store(const char* begin, const char* end,
               AbstractNormalizationContext& context) const override {
        storeCapturedText(context, reference_, begin, end);
    }
    bool hasReference() const override { return !reference_.text().empty(); }

  private:
    utils::DictionaryKey reference_;
};

// A random tree: FORMAT, a few tokens of kinds that overlap and loop, one or two END tokens.
void generate(Tree& tree, std::mt19937& random) {
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    const char* references[] = {"", "x", "y"};
    tree.add(std::make_unique<FormatToken>());
    const size_t count = 2 + pick(6);
    for (size_t i = 0; i < count; ++i) {
        const std::string ref = std::string(R"({"reference":")") + references[pick(3)] + "\"";
        switch (pick(12)) {
            case 0:
                tree.token<WordToken>(ref + R"(,"value":"a"})");
                break;
            case 1:
                tree.token<WordToken>(ref + "}");
                break;
            case 2:
                tree.token<StringToken>(ref + "}");
                break;
            case 3:
                tree.token<HostnameToken>(ref + "}");
                break;
            case 4:
                tree.token<WordDashToken>(ref + "}");
                break;
            case 5:
                tree.token<LiteralToken>(ref + "}");
                break;
            case 6:
                tree.token<NumberToken>(ref + "}");
                break;
            case 7:
                tree.token<UntilToken>(ref + R"(,"value":";"})");
                break;
            case 8:
                tree.token<RestToken>(ref + "}");
                break;
            case 9:
                tree.token<CsvToken>(ref + "}");
                break;
            default:
                tree.add(std::make_unique<EmptyToken>(references[pick(3)]));
                break;
        }
    }
    tree.end("e1");
    if (pick(2) == 0) tree.end("e2");
    const size_t firstEnd = 1 + count;
    // The root and every token get children among the tokens and END tokens, sometimes the root.
    for (size_t parent = 0; parent < firstEnd; ++parent) {
        const size_t children = 1 + pick(4);
        for (size_t c = 0; c < children; ++c) {
            const size_t child = pick(8) == 0 ? 0 : 1 + pick(tree.size() - 1);
            tree.link(tree.at(parent), tree.at(child));
        }
    }
}

std::string randomBody(std::mt19937& random) {
    const char* pieces[] = {"a", "b", "1", "-", ".", ";", ",", " ", "\f", "ab", "a.b", "\""};
    std::string body;
    const size_t length = random() % 12;
    for (size_t i = 0; i < length; ++i) body += pieces[random() % std::size(pieces)];
    return body;
}

TEST(WalkPruningTest, PrunedWalkFindsWhatThePlainWalkFindsWithinTheBound) {
    std::mt19937 random(20240611);
    size_t compared = 0;
    size_t pruned = 0;
    size_t stopped = 0;
    for (int graph = 0; graph < 400; ++graph) {
        Tree tree;
        generate(tree, random);
        for (int b = 0; b < 12; ++b) {
            const std::string body = randomBody(random);
            SCOPED_TRACE("graph " + std::to_string(graph) + ", body '" + body + "'");
            const Tree::Outcome plain = tree.walk(body, false, true, 20000);
            const Tree::Outcome fast = tree.walk(body, false, false);
            ASSERT_LE(fast.log.attempts.size(), attemptBound(tree, body));
            if (plain.stopped) {
                ++stopped;
                continue;
            }
            ++compared;
            ASSERT_EQ(fast.reached, plain.reached);
            ASSERT_EQ(fast.record, plain.record);
            ASSERT_EQ(fast.log.stores, plain.log.stores);
            if (fast.log.attempts.size() < plain.log.attempts.size()) ++pruned;
            // A tree that reports its attempts is walked in full, attempt for attempt.
            const Tree::Outcome reported = tree.walk(body, true, false);
            ASSERT_EQ(reported.log.attempts, plain.log.attempts);
            ASSERT_EQ(reported.log.stores, plain.log.stores);
            ASSERT_EQ(reported.record, plain.record);
        }
    }
    // The table is worth something only when most cases compare and many of them prune.
    EXPECT_GT(compared, 4000u);
    EXPECT_GT(pruned, 200u);
    EXPECT_LT(stopped, 300u);
}

// Regression rows: trees on which the plain walk takes time exponential in the body, each with a
// body long enough to show it; the pruned walk stays within the bound and finds no path.
TEST(WalkPruningTest, HostileTreesStayWithinTheBound) {
    {
        // Two LITERAL tokens, each a child of FORMAT, of itself and of the other; no END.
        Tree tree;
        auto& root = tree.add(std::make_unique<FormatToken>());
        auto& a = tree.token<LiteralToken>("{}");
        auto& b = tree.token<LiteralToken>("{}");
        for (auto* parent : {&root, &a, &b}) {
            tree.link(*parent, a);
            tree.link(*parent, b);
        }
        for (const size_t n : {24, 2000}) {
            const std::string body(n, 'x');
            const Tree::Outcome outcome = tree.walk(body, false, false);
            EXPECT_EQ(outcome.reached, "none");
            EXPECT_LE(outcome.log.attempts.size(), attemptBound(tree, body)) << n;
        }
    }
    {
        // STRING, HOSTNAME and WORDDASH all take each word; the form feed at the end stops END.
        Tree tree;
        auto& root = tree.add(std::make_unique<FormatToken>());
        auto& string = tree.token<StringToken>(R"({"reference":"x"})");
        auto& host = tree.token<HostnameToken>(R"({"reference":"x"})");
        auto& dash = tree.token<WordDashToken>(R"({"reference":"x"})");
        auto& end = tree.end("e");
        for (auto* parent : {&root, &string, &host, &dash})
            for (auto* child : {&string, &host, &dash}) tree.link(*parent, *child);
        for (auto* parent : {&string, &host, &dash}) tree.link(*parent, end);
        std::string body;
        for (int i = 0; i < 400; ++i) body += "word" + std::to_string(i % 10) + " ";
        body += "last\f";
        const Tree::Outcome outcome = tree.walk(body, false, false);
        EXPECT_EQ(outcome.reached, "none");
        EXPECT_LE(outcome.log.attempts.size(), attemptBound(tree, body));
        // Without the form feed the first path reaches END, and STRING takes every word.
        body.back() = ' ';
        const Tree::Outcome matched = tree.walk(body, false, false);
        EXPECT_EQ(matched.reached, "e");
        EXPECT_EQ(matched.log.stores.size(), 401u);
    }
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
