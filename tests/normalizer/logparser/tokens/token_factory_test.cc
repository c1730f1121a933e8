/*
 * Checks how TokenFactory and buildTextParseTree turn a parse graph read from JSON into linked
 * tokens. Build owns the JSON, the loaded graph and the factory, runs the build from one FORMAT
 * vertex and turns any exception into its text. The factory's tokens map, keyed by vertex id, is
 * then inspected for shared vertices, child links, tracer wrapping at trace level 1 and refusals.
 * The last tests check makeTracedToken's id rule and the trace line that a level-1 tree writes
 * while parsing one body.
 */
#include "normalizer/logparser/tokens/token_factory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "normalizer/context/tracing_normalization_context.h"
#include "normalizer/logparser/datetime/date_time_tokens.h"
#include "normalizer/logparser/tokens/end_token.h"
#include "normalizer/logparser/tokens/token_tracer.h"
#include "normalizer/logparser/tokens/word_token.h"
#include "normalizer/support/fake_formula.h"
#include "values/json_reader.h"

namespace zv::siem::normalizer::logparser::core {
namespace {

using details::BaseTokenTracer;
using details::TokenTracer;
using normalizer::testing::fakeFormulaMaker;
using utils::Dynamic;

// A graph from compact text: vertices "id:TOKEN" (a bare id has no "token"), edges "id>child".
// Vertex 1 is the root (BEGIN is not needed: the build starts at the FORMAT vertex given).
Dynamic graphJson(const std::string& json) {
    Dynamic seed;
    Dynamic graph = utils::parseJson(json.data(), json.size(), seed, false);
    // Anything but a JSON object at the top is thrown with the fixture's text, so a malformed
    // fixture stops the test visibly.
    if (graph.kind() != Dynamic::DICTIONARY) throw std::runtime_error("bad JSON: " + json);
    return graph;
}

// Builds the tree of the graph from vertex `formatId`; returns the error text, or "" on success.
struct Build {
    // Members are initialized in declaration order, and graph is loaded from json, so json must
    // stay declared first.
    Dynamic json;
    ParseGraph graph;
    // After run, factory.tokens maps each vertex id the build reached to its token; the tests read
    // it and later move it out.
    TokenFactory factory;

    Build(const std::string& text, TraceLevel level)
        : json(graphJson(text)), graph(loadParseGraph(json)), factory(level, fakeFormulaMaker()) {}

    // Errors come back as text so that one table can compare messages; an empty string means the
    // build finished.
    std::string run(int64_t formatId = 1) {
        try {
            buildTextParseTree(graph, graph.vertex(formatId), factory);
            return "";
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // at throws when the vertex got no token, which fails the calling test.
    TextParseTreeNode& token(int64_t id) { return *factory.tokens.at(id); }
};

// {"vertices":[...], "adjacency_list":[...], "root_vertex":1} from vertex and edge lists.
std::string graph(const std::string& vertices, const std::string& adjacency) {
    // Every graph here names vertex 1 as its root.
    return R"({"vertices":[)" + vertices + R"(],"adjacency_list":[)" + adjacency +
           R"(],"root_vertex":1})";
}

// Vertex 4 is reached from 2 and, twice, from 3. Vertex 9 names an unknown token, but no edge
// leads to it.
const std::string kShared = graph(
    R"({"id":1,"token":"FORMAT"},{"id":2,"token":"WORD","value":"a"},
       {"id":3,"token":"WORD"},{"id":4,"token":"NUMBER"},{"id":5,"token":"END","formula":{}},
       {"id":9,"token":"no such token"})",
    R"({"vertex_id":1,"adjacent_vertices":[2,3]},{"vertex_id":2,"adjacent_vertices":[4]},
       {"vertex_id":3,"adjacent_vertices":[4,4]},{"vertex_id":4,"adjacent_vertices":[5]},
       {"vertex_id":9,"adjacent_vertices":[5]})");

TEST(TokenFactory, SharedVerticesGiveOneTokenAndKeepTheirLinks) {
    // Both trace levels must give the same tree shape.
    for (const TraceLevel level : {0, 1}) {
        Build b(kShared, level);
        ASSERT_EQ(b.run(), "");
        // The unreachable vertex 9 gets no token, and its bad keyword is never read.
        ASSERT_EQ(b.factory.tokens.size(), 5u);
        const auto& children = b.token(1).children();
        ASSERT_EQ(children.size(), 2u);
        EXPECT_EQ(children[0], &b.token(2));
        EXPECT_EQ(children[1], &b.token(3));
        ASSERT_EQ(b.token(2).children().size(), 1u);
        EXPECT_EQ(b.token(2).children()[0], &b.token(4));
        // Listed twice, linked twice.
        ASSERT_EQ(b.token(3).children().size(), 2u);
        EXPECT_EQ(b.token(3).children()[1], &b.token(4));
        EXPECT_EQ(b.token(4).children()[0], &b.token(5));
        // At level 1 each token is wrapped in a TokenTracer of its own type; at level 0 it is not.
        EXPECT_EQ(level == 1, dynamic_cast<TokenTracer<WordToken>*>(&b.token(3)) != nullptr);
        EXPECT_EQ(level == 1, dynamic_cast<TokenTracer<EndToken>*>(&b.token(5)) != nullptr);
        if (level == 1) {
            // childIds keeps the child ids in list order, duplicates included.
            EXPECT_EQ(dynamic_cast<BaseTokenTracer&>(b.token(3)).childIds(),
                      (std::vector<int64_t>{4, 4}));
        }
    }
}

TEST(TokenFactory, EveryKeywordMakesItsToken) {
    // The list holds 29 keywords; together with FORMAT they make the 30 tokens expected below.
    const char* keywords[] = {"IPV4",
                              "IPV6",
                              "HOSTNAME",
                              "KEYVALUE",
                              "LITERAL",
                              "NUMBER",
                              "WORD",
                              "DATE_MMDDYYYY",
                              "DURATION",
                              "TIME_HHMMSS",
                              "REST",
                              "NTUSER",
                              "WORDDASH",
                              "DATETIME_SYSLOG",
                              "DATETIME_WINDOWS_CIM",
                              "DATETIME_ISO8601",
                              "DATETIME_MMDDYYYY_HHMMSS",
                              "DATETIME_YYYYMMDD_HHMMSS",
                              "DATETIME_SAP",
                              "DATETIME_SYSLOG_NEXUS",
                              "DATETIME_SYSLOG_HUAWEI",
                              "DATETIME_CHECKPOINT_OPSEC",
                              "DATETIME_SEDO",
                              "DATETIME_DDMMYYYY_HHMMSS",
                              "DATETIME_SAP_PO",
                              "MACADDR",
                              "STRING",
                              "CSV",
                              "UNTIL"};
    // Vertex 2 is never linked, so no END token is made and the count is the 29 keywords plus
    // FORMAT.
    std::string vertices = R"({"id":1,"token":"FORMAT"},{"id":2,"token":"END","formula":{}})";
    std::string firstList;
    // Keyword vertices take ids from 10 on, clear of 1 and 2; after the loop id is 39.
    int64_t id = 10;
    for (const char* keyword : keywords) {
        // UNTIL and KEYVALUE need their parameters.
        vertices += R"(,{"id":)" + std::to_string(id) + R"(,"token":")" + keyword +
                    R"(","value":",","external_separator":";","internal_separator":"="})";
        // firstList becomes the comma-separated ids 10 to 38, which all become children of FORMAT.
        if (!firstList.empty()) firstList += ',';
        firstList += std::to_string(id);
        ++id;
    }
    for (const TraceLevel level : {0, 1}) {
        Build b(graph(vertices, R"({"vertex_id":1,"adjacent_vertices":[)" + firstList + "]}"),
                level);
        ASSERT_EQ(b.run(), "") << level;
        EXPECT_EQ(b.factory.tokens.size(), 30u);
        // id - 5 is 34, the 25th keyword, DATETIME_SAP_PO, so its tracer must carry that exact
        // token type.
        EXPECT_EQ(level == 1,
                  dynamic_cast<TokenTracer<DateTimeSapPoToken>*>(&b.token(id - 5)) != nullptr);
    }
}

// Keywords are case-sensitive and must be present strings. BEGIN and a second FORMAT are refused,
// END takes no child at either level, a formula must be an object, and only levels 0 and 1 are
// accepted. Unknown-token messages echo the vertex properties.
TEST(TokenFactory, Refusals) {
    struct Case {
        std::string graph;
        TraceLevel level;
        std::string error;
    };
    const std::string format = R"({"id":1,"token":"FORMAT"})";
    const std::string toTwo = R"({"vertex_id":1,"adjacent_vertices":[2]})";
    // clang-format off
    const std::vector<Case> cases = {
        {graph(format + R"(,{"id":2,"token":"word"})", toTwo), 0,
         R"(parse-graph, unknown token: {"token":"word","id":2})"},
        {graph(format + R"(,{"id":2,"token":5})", toTwo), 1,
         R"(parse-graph, unknown token: {"token":5,"id":2})"},
        {graph(format + R"(,{"id":2})", toTwo), 0,
         R"(parse-graph, unknown token: {"id":2})"},
        {graph(format + R"(,{"id":2,"token":"BEGIN"})", toTwo), 0,
         R"(parse-graph, unknown token: {"token":"BEGIN","id":2})"},
        {graph(format + R"(,{"id":2,"token":"FORMAT"})", toTwo), 0,
         "parse-graph node, token 'FORMAT' appears more than one times"},
        // A second FORMAT reached only through a cycle.
        {graph(format + R"(,{"id":2,"token":"WORD"},{"id":3,"token":"FORMAT"})",
               toTwo + R"(,{"vertex_id":2,"adjacent_vertices":[3]},{"vertex_id":3,"adjacent_vertices":[2]})"),
         1, "parse-graph node, token 'FORMAT' appears more than one times"},
        {graph(format + R"(,{"id":2,"token":"END","formula":{}},{"id":3,"token":"WORD"})",
               toTwo + R"(,{"vertex_id":2,"adjacent_vertices":[3]})"), 0,
         "EndToken::addChild, EndToken should not have any child."},
        {graph(format + R"(,{"id":2,"token":"END","formula":{}},{"id":3,"token":"WORD"})",
               toTwo + R"(,{"vertex_id":2,"adjacent_vertices":[3]})"), 1,
         "EndToken::addChild, EndToken should not have any child."},
        {graph(format + R"(,{"id":2,"token":"END","formula":5})", toTwo), 0,
         "makeFormulaAst, formula has inacceptable format: 'NUMBER', expected type: 'Dictionary'"},
        {graph(format, ""), 2, "Unsupported TraceLevel has been encountered."},
        {graph(format, ""), -1, "Unsupported TraceLevel has been encountered."},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Each case carries its own trace level, so the refusals are checked both with and without
        // tracers.
        Build b(c.graph, c.level);
        EXPECT_EQ(b.run(), c.error) << c.graph;
    }
}

TEST(TokenFactory, AcceptedShapes) {
    const std::string format = R"({"id":1,"token":"FORMAT"})";
    // A vertex that lists the FORMAT vertex: the FORMAT token becomes its child.
    Build cycle(
        graph(format + R"(,{"id":2,"token":"WORD"})",
              R"({"vertex_id":1,"adjacent_vertices":[2]},{"vertex_id":2,"adjacent_vertices":[1]})"),
        1);
    // The link back to vertex 1 reuses the existing FORMAT token rather than counting a second
    // FORMAT, so the build succeeds.
    ASSERT_EQ(cycle.run(), "");
    EXPECT_EQ(cycle.token(2).children()[0], &cycle.token(1));
    // An END vertex with an empty list.
    Build end(
        graph(format + R"(,{"id":2,"token":"END","formula":{}})",
              R"({"vertex_id":1,"adjacent_vertices":[2]},{"vertex_id":2,"adjacent_vertices":[]})"),
        0);
    EXPECT_EQ(end.run(), "");
    // The END vertex's child was built before the refusal.
    Build endChild(
        graph(format + R"(,{"id":2,"token":"END","formula":{}},{"id":3,"token":"WORD"})",
              R"({"vertex_id":1,"adjacent_vertices":[2]},{"vertex_id":2,"adjacent_vertices":[3]})"),
        0);
    EXPECT_NE(endChild.run(), "");
    // A failed build leaves the tokens it already made in the factory, here the WORD of vertex 3.
    EXPECT_EQ(endChild.factory.tokens.count(3), 1u);
    // Trace level 2 fails before anything is made.
    Build level(graph(format, ""), 2);
    EXPECT_NE(level.run(), "");
    // The level is checked before any vertex is read, so the map stays empty.
    EXPECT_TRUE(level.factory.tokens.empty());
}

// makeTracedToken refuses an id given as a JSON string, and its message quotes the whole property
// set.
TEST(TokenTracer, NeedsANumberId) {
    Dynamic::Dictionary properties;
    properties.insert(Dynamic::String("token"), Dynamic("END"));
    properties.insert(Dynamic::String("id"), Dynamic("7"));
    bool compiled = false;
    // The maker only records that it was called, then hands the formula to the fake maker.
    const FormulaProgramMaker maker = [&](const Dynamic& f) {
        compiled = true;
        return fakeFormulaMaker()(f);
    };
    try {
        makeTracedToken(
            properties, [] {}, maker);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "TokenTracer: can't determine the token id from properties set:\n"
                  R"({"token":"END","id":"7"})");
    }
    // The id is checked before the formula is compiled.
    EXPECT_FALSE(compiled);
}

// The trace line of one walk over a tree built at trace level 1.
std::string traceLine(Build& b, const std::string& body) {
    // The tree takes the tokens map by move together with trace level 1, so b is spent after one
    // walk.
    TextParseTree tree(std::move(b.factory.tokens), 1);
    Dynamic::Dictionary record;
    std::ostringstream out;
    // The tracing context writes the trace to out while the record collects stores.
    utils::TracingNormalizationContext context(record, out);
    tree.parse(body.data(), body.data() + body.size(), context);
    return out.str();
}

// Each trace entry is an attempted token id, prefixed with ! when it matched. A matched token with
// children adds a colon, the bytes it consumed and its child ids in list order. In wordEnd on abc,
// FORMAT consumes 0 with child 2, WORD consumes 3 with child 3, and END matches; with def left
// over, END appears without the !.
TEST(TokenTracer, TraceLineOfASmallGraph) {
    struct Case {
        std::string graph;
        std::string body;
        std::string line;
    };
    const std::string wordEnd = graph(
        R"({"id":1,"token":"FORMAT"},{"id":2,"token":"WORD"},{"id":3,"token":"END","formula":{}})",
        R"({"vertex_id":1,"adjacent_vertices":[2]},{"vertex_id":2,"adjacent_vertices":[3]})");
    // Negative ids, a shared END listed twice, a token that matches without children (NUMBER).
    const std::string branches = graph(
        R"({"id":1,"token":"FORMAT"},{"id":-5,"token":"NUMBER"},{"id":2,"token":"WORD"},
           {"id":-3,"token":"END","formula":{}},{"id":4,"token":"DATETIME_ISO8601"})",
        R"({"vertex_id":1,"adjacent_vertices":[-5,4,2]},{"vertex_id":2,"adjacent_vertices":[-3,-3]},
           {"vertex_id":4,"adjacent_vertices":[-3]})");
    // Token 4 is given up under 2 and met again under 5: the trace shows it tried both times.
    const std::string givenUp = graph(
        R"({"id":1,"token":"FORMAT"},{"id":2,"token":"WORD"},{"id":5,"token":"WORD"},
           {"id":4,"token":"WORD"},{"id":6,"token":"NUMBER"})",
        R"({"vertex_id":1,"adjacent_vertices":[2,5]},{"vertex_id":2,"adjacent_vertices":[4]},
           {"vertex_id":5,"adjacent_vertices":[4]},{"vertex_id":4,"adjacent_vertices":[6]})");
    // clang-format off
    const std::vector<Case> cases = {
        {givenUp, "abc def", "!1:0,2,5;!2:3,4;!4:3,6;6;!5:3,4;!4:3,6;6;"},
        {wordEnd, "abc", "!1:0,2;!2:3,3;!3;"},
        {wordEnd, "abc def", "!1:0,2;!2:3,3;3;"},
        {wordEnd, "  \tabc  ", "!1:0,2;!2:3,3;!3;"},
        {branches, "abc", "!1:0,-5,4,2;-5;4;!2:3,-3,-3;!-3;"},
        {branches, "2019-03-12T10:11:12Z", "!1:0,-5,4,2;!-5:4;!4:20,-3;!-3;"},
        {branches, "2019-03-12T10:11:12Z+", "!1:0,-5,4,2;!-5:4;!4:20,-3;-3;!2:4,-3,-3;-3;-3;"},
        {branches, "abc x", "!1:0,-5,4,2;-5;4;!2:3,-3,-3;-3;-3;"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Leading blanks are not counted in the consumed length, which is 3 for the blank-padded
        // abc, and trailing blanks still let END match. With the trailing +, the ISO datetime
        // consumes 20 bytes but END fails, so WORD takes 2019 (4 bytes) and END fails twice more.
        Build b(c.graph, 1);
        ASSERT_EQ(b.run(), "");
        EXPECT_EQ(traceLine(b, c.body), c.line) << c.body;
    }
}

}  // namespace
}  // namespace zv::siem::normalizer::logparser::core
